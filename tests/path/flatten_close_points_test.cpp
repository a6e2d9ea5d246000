// Close-point filtering and grid snapping of LinearPath and SimplePath.
#include <lattix/linear_path.h>
#include <lattix/simple_path.h>

#include "path/model_test_util.h"
#include "platform/fault_injection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Lattix {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::uint32_t kSC = 0x30000;

struct Figure {
  std::vector<DPoint> pts;
  bool closed = false;
};

void Fill(LinearPath& path, const std::vector<Figure>& figures) {
  unsigned points = 0;
  for (const Figure& f : figures) points += static_cast<unsigned>(f.pts.size());
  ASSERT_EQ(path.ReserveMemory(points, static_cast<unsigned>(figures.size()), false), S_OK);
  unsigned n = 0;
  for (std::size_t i = 0; i < figures.size(); ++i) {
    path.FigureIndexBegin()[i] = n;
    path.CloseFlagsBegin()[i] = figures[i].closed;
    for (const DPoint& p : figures[i].pts) path.Begin()[n++] = p;
  }
  path.SetPointCount(n);
  path.SetFigureCount(static_cast<unsigned>(figures.size()));
}

std::vector<Figure> Read(const LinearPath& path) {
  std::vector<Figure> out;
  for (unsigned i = 0; i < path.FigureCount(); ++i) {
    const unsigned first = path.FigureIndexBegin()[i];
    const unsigned last =
        i + 1 < path.FigureCount() ? path.FigureIndexBegin()[i + 1] : path.PointCount();
    Figure f;
    f.closed = path.CloseFlagsBegin()[i];
    for (unsigned j = first; j < last; ++j) f.pts.push_back(path.Begin()[j]);
    out.push_back(f);
  }
  return out;
}

bool operator==(const Figure& a, const Figure& b) {
  return a.closed == b.closed && a.pts == b.pts;
}
void PrintTo(const Figure& f, std::ostream* os) {
  *os << (f.closed ? "closed[" : "open[");
  for (const DPoint& p : f.pts) {
    PrintTo(p, os);
    *os << " ";
  }
  *os << "]";
}

// ---- LinearPath filters ---------------------------------------------------------

TEST(FlattenLinearFilter, TestIsToleranceAtMostDifference) {
  // Middle point (0.5, 0) from its reference (0, 0).
  const std::vector<Figure> src = {{{{0, 0}, {0.5, 0}, {3, 0}}, false}};
  LinearPath path, kept, dropped;
  Fill(path, src);
  ASSERT_EQ(path.FilterClosePoints(0.5, false, kept), S_OK);
  EXPECT_EQ(Read(kept), src);
  ASSERT_EQ(path.FilterClosePoints(0.5000001, false, dropped), S_OK);
  EXPECT_EQ(Read(dropped), (std::vector<Figure>{{{{0, 0}, {3, 0}}, false}}));
}

// Three figures: a wiggle that all lies within tol of its first point, a
// closed square with a near-duplicate corner, and a single point.
TEST(FlattenLinearFilter, FiguresKeepEndsStartsAndCloseFlags) {
  const std::vector<Figure> src = {
      {{{0, 0}, {0.1, 0.1}, {-0.1, 0.2}, {0.2, -0.1}, {0.05, 0.05}}, false},
      {{{10, 10}, {20, 10}, {20.01, 10.01}, {20, 20}, {10, 20}}, true},
      {{{5, 5}}, true},
  };
  LinearPath path, out;
  Fill(path, src);
  path.put_Flags(path.get_Flags() | 0x130000);
  path.SetExactBounds(DRect{-0.1, -0.1, 20.01, 20.01});
  ASSERT_EQ(path.FilterClosePoints(0.5, false, out), S_OK);
  EXPECT_EQ(Read(out), (std::vector<Figure>{
                           {{{0, 0}, {0.05, 0.05}}, false},
                           {{{10, 10}, {20, 10}, {20, 20}, {10, 20}}, true},
                           {{{5, 5}}, true},
                       }));
  // Points went: simple and convex go, the bounds grow by the tolerance.
  EXPECT_EQ(out.get_Flags(), (path.get_Flags() & ~kSC));
  EXPECT_EQ(out.get_CacheState(), 2u);
  EXPECT_TRUE(SameRect(out.get_CachedBounds(),
                       DRect{-0.1 - 0.5, -0.1 - 0.5, 20.01 + 0.5, 20.01 + 0.5}));

  LinearPath reset;
  ASSERT_EQ(path.FilterClosePoints(0.5, true, reset), S_OK);
  EXPECT_EQ(reset.get_CacheState(), 0u);

  // Nothing close: flags and bounds as they were.
  LinearPath same;
  ASSERT_EQ(path.FilterClosePoints(0.001, false, same), S_OK);
  EXPECT_EQ(Read(same), src);
  EXPECT_EQ(same.get_Flags(), path.get_Flags());
  EXPECT_TRUE(SameRect(same.get_CachedBounds(), path.get_CachedBounds()));
}

// Filtering into itself gives what filtering into another path gives.
TEST(FlattenLinearFilter, FilteringIntoItself) {
  std::vector<Figure> src;
  for (int f = 0; f < 20; ++f) {
    Figure fig;
    fig.closed = f % 2;
    for (int i = 0; i < 3 + f; ++i) fig.pts.push_back({f * 10.0 + (i % 4) * 0.3, i * 0.25});
    src.push_back(fig);
  }
  LinearPath a, b;
  Fill(a, src);
  Fill(b, src);
  LinearPath expected;
  ASSERT_EQ(a.FilterClosePoints(0.4, false, expected), S_OK);
  ASSERT_EQ(b.FilterClosePoints(0.4, false, b), S_OK);
  EXPECT_EQ(Read(b), Read(expected));
  EXPECT_LT(b.PointCount(), a.PointCount());

  const Transformation2D t{2, 0, 1, 0, 2, -1};
  LinearPath c, expectedT;
  Fill(c, src);
  ASSERT_EQ(a.TransformAndFilterClosePoints(t, 0.4, false, expectedT), S_OK);
  ASSERT_EQ(c.TransformAndFilterClosePoints(t, 0.4, false, c), S_OK);
  EXPECT_EQ(Read(c), Read(expectedT));

  const Transformation2D grid{0.5, 0, 0, 0, 0.5, 0};
  LinearPath d, expectedG;
  Fill(d, src);
  ASSERT_EQ(a.TransformToGrid(t, grid, 2, true, expectedG), S_OK);
  ASSERT_EQ(d.TransformToGrid(t, grid, 2, true, d), S_OK);
  EXPECT_EQ(Read(d), Read(expectedG));
}

// A NaN tolerance, or a NaN point, never makes points vanish.
TEST(FlattenLinearFilter, NaNDropsNothing) {
  const std::vector<Figure> src = {{{{0, 0}, {0.1, 0}, {kNaN, 0}, {0.2, 0}, {0.3, 0}}, false}};
  LinearPath path, out, out2;
  Fill(path, src);
  path.SetExactBounds(DRect{0, 0, 0.3, 0});
  ASSERT_EQ(path.FilterClosePoints(kNaN, false, out), S_OK);
  EXPECT_EQ(out.PointCount(), 5u);
  EXPECT_TRUE(SameRect(out.get_CachedBounds(), path.get_CachedBounds()));
  ASSERT_EQ(path.FilterClosePoints(1.0, false, out2), S_OK);
  // (0.1, 0) is close to (0, 0); the NaN point and the points after it are
  // compared with a NaN and kept.
  EXPECT_EQ(out2.PointCount(), 4u);
}

TEST(FlattenLinearFilter, TransformedFilterBoundsAndCloseness) {
  // Points 0.05 apart: close at tol 0.1, far apart after scaling by 10.
  const std::vector<Figure> src = {{{{0, 0}, {0.05, 0}, {0.1, 0}, {1, 0}}, false}};
  LinearPath path;
  Fill(path, src);
  path.put_Flags(path.get_Flags() | kSC);
  path.SetExactBounds(DRect{0, 0, 1, 0});

  LinearPath same;
  ASSERT_EQ(path.TransformAndFilterClosePoints(Transformation2D::Identity(), 0.01,
                                               false, same),
            S_OK);
  EXPECT_EQ(same.get_Flags(), path.get_Flags());
  EXPECT_EQ(same.get_CacheState(), 2u);
  EXPECT_TRUE(SameRect(same.get_CachedBounds(), path.get_CachedBounds()));

  LinearPath thin;
  ASSERT_EQ(path.TransformAndFilterClosePoints(Transformation2D::Identity(), 0.1,
                                               false, thin),
            S_OK);
  EXPECT_EQ(thin.PointCount(), 3u);
  EXPECT_EQ(thin.get_Flags() & kSC, 0u);
  EXPECT_EQ(thin.get_CacheState(), 0u);

  LinearPath scaled;
  const Transformation2D ten{10, 0, 5, 0, 10, 0};
  ASSERT_EQ(path.TransformAndFilterClosePoints(ten, 0.1, false, scaled), S_OK);
  EXPECT_EQ(Read(scaled),
            (std::vector<Figure>{{{{5, 0}, {5.5, 0}, {6, 0}, {15, 0}}, false}}));
  EXPECT_EQ(scaled.get_Flags() & kSC, 0u);
  EXPECT_EQ(scaled.get_CacheState(), 0u);
}

// ---- LinearPath into SimplePath ---------------------------------------------------

TEST(FlattenLinearFilter, IntoSimplePath) {
  // An open one-point figure (replaced by the next figure's move), a closed
  // triangle with a near-duplicate, and a closed one-point figure at the end
  // (a lone move, counted open).
  const std::vector<Figure> src = {
      {{{1, 1}}, false},
      {{{0, 0}, {4, 0}, {4.01, 0.01}, {4, 3}}, true},
      {{{7, 7}}, true},
  };
  LinearPath path;
  Fill(path, src);
  path.put_Flags(9 | kSC);
  SimplePath target;
  target.MoveTo({100, 100});
  target.LineTo({101, 100});  // old contents and a stale counter of 1
  ASSERT_EQ(path.TransformAndFilterClosePoints(Transformation2D::Translation(1, 0),
                                               0.1, false, target),
            S_OK);
  EXPECT_EQ(Nodes(target), (std::vector<NodeView>{
                               {8, 1, 0},
                               {1, 5, 0},
                               {0x21, 5, 3},
                               {8, 8, 7},
                           }));
  EXPECT_EQ(target.GetOpenFigureCntr(), 1u);
  EXPECT_EQ(target.get_Flags(), 9u);
  EXPECT_EQ(target.get_CacheState(), 0u);
}

TEST(FlattenLinearFilter, IntoSimplePathKeepsShapeFlagsWhenUnchanged) {
  const std::vector<Figure> src = {{{{0, 0}, {4, 0}, {4, 3}}, true}};
  LinearPath path;
  Fill(path, src);
  path.put_Flags(9 | kSC);
  SimplePath target;
  ASSERT_EQ(path.TransformAndFilterClosePoints(Transformation2D::Identity(), 0.1,
                                               false, target),
            S_OK);
  EXPECT_EQ(target.get_Flags(), 9u | kSC);
  EXPECT_TRUE(target.IsEveryFigureClosed());
}

// ---- grid snapping ------------------------------------------------------------------

TEST(FlattenGridSnap, LinearShiftThree) {
  const std::vector<Figure> src = {{{{0, 0}, {1.06, 2.99}, {5, 5}}, false}};
  LinearPath path, units, back;
  Fill(path, src);
  const Transformation2D id = Transformation2D::Identity();
  ASSERT_EQ(path.TransformToGrid(id, id, 3, false, units), S_OK);
  EXPECT_EQ(Read(units),
            (std::vector<Figure>{{{{0, 0}, {1, 2.875}, {5, 5}}, false}}));
  // With a grid of half units the snapped points map back through its
  // inverse: (1.06, 2.99) -> grid (0.53, 1.495) -> 8ths (4, 11) -> (1, 2.75).
  const Transformation2D half{0.5, 0, 0, 0, 0.5, 0};
  ASSERT_EQ(path.TransformToGrid(id, half, 3, true, back), S_OK);
  EXPECT_EQ(Read(back),
            (std::vector<Figure>{{{{0, 0}, {1, 2.75}, {5, 5}}, false}}));
}

// A figure that falls into one grid cell: one point, or two equal points
// when it is the target's first figure.
TEST(FlattenGridSnap, LinearCollapsedFigures) {
  const std::vector<Figure> src = {
      {{{0.1, 0.1}, {0.2, 0.3}, {0.4, 0.2}}, true},
      {{{5, 5}, {9, 5}}, false},
      {{{2.1, 2.2}, {2.3, 2.4}, {2.9, 2.1}}, true},
  };
  LinearPath path, out;
  Fill(path, src);
  const Transformation2D id = Transformation2D::Identity();
  ASSERT_EQ(path.TransformToGrid(id, id, 0, true, out), S_OK);
  EXPECT_EQ(Read(out), (std::vector<Figure>{
                           {{{0, 0}, {0, 0}}, true},
                           {{{5, 5}, {9, 5}}, false},
                           {{{2, 2}}, true},
                       }));
}

// Snapping clears simple and convex even when the back map is the identity.
TEST(FlattenGridSnap, AlwaysClearsSimpleAndConvex) {
  const std::vector<Figure> src = {{{{0, 0}, {4, 0}, {4, 4}}, true}};
  LinearPath path, out;
  Fill(path, src);
  path.put_Flags(9 | kSC | 0x100000);
  path.SetExactBounds(DRect{0, 0, 4, 4});
  const Transformation2D id = Transformation2D::Identity();
  ASSERT_EQ(path.TransformToGrid(id, id, 0, true, out), S_OK);
  EXPECT_EQ(Read(out), src);
  EXPECT_EQ(out.get_Flags(), 9u | 0x100000u);
  EXPECT_EQ(out.get_CacheState(), 0u);

  SimplePath sp;
  sp.MoveTo({0, 0});
  sp.LineTo({4, 0});
  sp.LineTo({4, 4});
  sp.CloseFigure();
  sp.put_IsConvex(true);
  ASSERT_EQ(sp.TransformToGrid(id, id, 0, true), S_OK);
  EXPECT_EQ(sp.get_Flags() & kSC, 0u);
}

// In place on a SimplePath: (1.06, 2.99) with shift 3 comes back as
// (1, 2.875); a collapsed open figure keeps a move and a line at one point,
// a collapsed closed one its move and a closing line, the last figure stays
// a lone move; lines keep only the flattened flag.
TEST(FlattenGridSnap, SimplePathInPlace) {
  SimplePath p;
  p.MoveTo({0, 0});
  p.LineTo({1.06, 2.99});
  p.AddElement(PathElementLine | kPathFlattenedFlag | kPathMarkedFlag, {3.3, 0.1});
  p.MoveTo({10.01, 10.02});  // open, collapses
  p.LineTo({10.05, 10.06});
  p.LineTo({10.1, 10.1});
  p.MoveTo({20, 20});  // closed, collapses
  p.LineTo({20.1, 20.1});
  p.CloseFigure();
  p.MoveTo({30, 30});  // last figure, collapses
  p.LineTo({30.1, 30.1});
  const std::size_t before = p.get_Size();
  const Transformation2D id = Transformation2D::Identity();
  {
    // No node is allocated on the way.
    ScopedFaultBudget faults(0);
    ASSERT_EQ(p.TransformToGrid(id, id, 3, true), S_OK);
  }
  EXPECT_FALSE(p.NotEnoughMemory());
  EXPECT_LE(p.get_Size(), before);
  EXPECT_EQ(Nodes(p), (std::vector<NodeView>{
                          {8, 0, 0},
                          {1, 1, 2.875},
                          {0x41, 3.25, 0},
                          {8, 10, 10},
                          {1, 10, 10},
                          {8, 20, 20},
                          {0x21, 20, 20},
                          {8, 30, 30},
                      }));
  EXPECT_EQ(p.get_CacheState(), 0u);
}

// Snapping back through a non-trivial grid: the points end in t's
// coordinates, on the grid's lattice, and no consecutive pair is equal.
TEST(FlattenGridSnap, SimplePathThroughGrid) {
  SimplePath p;
  p.MoveTo({0.3, 0.3});
  for (int i = 1; i < 50; ++i) p.LineTo({0.3 + i * 0.37, 0.3 + std::sin(i) * 5});
  const Transformation2D t = Transformation2D::Translation(100, 0);
  const Transformation2D grid{4, 0, 0, 0, 4, 0};  // quarter units
  ASSERT_EQ(p.TransformToGrid(t, grid, 1, true), S_OK);
  DPoint prev{kNaN, kNaN};
  for (const NodeView& n : Nodes(p)) {
    EXPECT_EQ(n.x * 8, std::floor(n.x * 8));  // eighths: quarter units * 2^1
    EXPECT_EQ(n.y * 8, std::floor(n.y * 8));
    EXPECT_GE(n.x, 100.0);
    EXPECT_FALSE(n.x == prev.x && n.y == prev.y);
    prev = {n.x, n.y};
  }
}

}  // namespace
}  // namespace Lattix
