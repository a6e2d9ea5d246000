// Paths from triangle lists, removal of zero-size curves, splitting figures
// at corners and by length, and the signed area of a figure.
#include <lattix/shapes.h>
#include <lattix/simple_path.h>
#include <lattix/triangle_list.h>

#include "platform/fault_injection.h"
#include "shapes_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Lattix {
namespace {

using shapes_test::ExpectPointNear;
using shapes_test::Nodes;

constexpr double kPi = 3.141592653589793;

struct Tri {
  DPoint p, q, r;
};

// The closed three-point figures of a path, in order.
std::vector<Tri> Triangles(const SimplePath& path) {
  const std::vector<PathElement> n = Nodes(path);
  std::vector<Tri> out;
  EXPECT_EQ(n.size() % 3, 0u);
  for (std::size_t i = 0; i + 2 < n.size(); i += 3) {
    EXPECT_EQ(n[i].type, 8u);
    EXPECT_EQ(n[i + 1].type, 1u);
    EXPECT_EQ(n[i + 2].type, 0x21u);
    out.push_back(Tri{n[i].point, n[i + 1].point, n[i + 2].point});
  }
  return out;
}

void PushRecord(TriangleList& list, std::uint32_t kind, const std::vector<DPoint>& pts,
                int extraCoords = 0) {
  list.Push_Back(kind, static_cast<std::uint32_t>(2 * pts.size() + extraCoords));
  for (const DPoint& p : pts) {
    list.Push_Back(p.x);
    list.Push_Back(p.y);
  }
  for (int i = 0; i < extraCoords; ++i) list.Push_Back(99.0);
}

void ExpectTriangle(const Tri& t, const DPoint& p, const DPoint& q, const DPoint& r) {
  ExpectPointNear(t.p, p, 0.0, "P");
  ExpectPointNear(t.q, q, 0.0, "Q");
  ExpectPointNear(t.r, r, 0.0, "R");
}

// Five points P0..P4 on a parabola, used as fan and as strip.
const std::vector<DPoint> kFive = {{0, 0}, {1, 1}, {2, 4}, {3, 9}, {4, 16}};

TEST(CreatePathFromTriangles, EveryRecordKind) {
  TriangleList list;
  PushRecord(list, TriangleList::kTriangles, {{0, 0}, {1, 0}, {0, 1}, {5, 5}, {6, 5}, {5, 6}},
             3);  // three coordinates left over
  PushRecord(list, TriangleList::kConvexPolygon, {{0, 0}, {9, 0}, {9, 9}, {0, 9}});
  PushRecord(list, TriangleList::kFan, kFive);
  PushRecord(list, TriangleList::kStrip, kFive, 1);
  PushRecord(list, 7, {{1, 1}, {2, 2}, {3, 3}});  // unknown kind
  PushRecord(list, TriangleList::kTriangles, {{-1, -1}, {-2, -1}, {-1, -2}});

  SimplePath path;
  ASSERT_TRUE(CreatePathFromTriangles(list, path));
  const std::vector<Tri> t = Triangles(path);
  ASSERT_EQ(t.size(), 2u + 3 + 3 + 1);
  ExpectTriangle(t[0], {0, 0}, {1, 0}, {0, 1});
  ExpectTriangle(t[1], {5, 5}, {6, 5}, {5, 6});
  // Fan: (P0, Pk-1, Pk).
  ExpectTriangle(t[2], kFive[0], kFive[1], kFive[2]);
  ExpectTriangle(t[3], kFive[0], kFive[2], kFive[3]);
  ExpectTriangle(t[4], kFive[0], kFive[3], kFive[4]);
  // Strip: (Pk-2, Pk-1, Pk).
  ExpectTriangle(t[5], kFive[0], kFive[1], kFive[2]);
  ExpectTriangle(t[6], kFive[1], kFive[2], kFive[3]);
  ExpectTriangle(t[7], kFive[2], kFive[3], kFive[4]);
  ExpectTriangle(t[8], {-1, -1}, {-2, -1}, {-1, -2});
  EXPECT_EQ(path.GetOpenFigureCntr(), 0u);
  EXPECT_EQ(path.get_CurveTypes(), 9u);
  EXPECT_EQ(path.get_CacheState(), 0u);
}

TEST(CreatePathFromTriangles, AppendsAfterATrailingMove) {
  TriangleList list;
  PushRecord(list, TriangleList::kTriangles, {{1, 2}, {3, 2}, {1, 4}});
  SimplePath path;
  path.MoveTo({50, 50});
  ASSERT_TRUE(CreatePathFromTriangles(list, path));
  ASSERT_EQ(path.get_Size(), 3u);
  ExpectPointNear(path.Front().point, {1, 2}, 0.0, "move replaced");
  EXPECT_EQ(path.GetOpenFigureCntr(), 0u);

  TriangleList empty;
  EXPECT_TRUE(CreatePathFromTriangles(empty, path));
  EXPECT_EQ(path.get_Size(), 3u);
}

// A record that claims more coordinates than the list holds ends the walk
// after its last whole triangle.
TEST(CreatePathFromTriangles, CountBeyondTheStoredCells) {
  TriangleList list;
  TriangleList::DataCoord* header = list.Push_Back(TriangleList::kTriangles, 6);
  for (double v : {0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 2.0, 2.0}) list.Push_Back(v);
  header->header.count = 4000000000u;
  SimplePath path;
  EXPECT_TRUE(CreatePathFromTriangles(list, path));
  EXPECT_EQ(Triangles(path).size(), 1u);
}

// A list that lost cells for lack of memory holds records cut short; it is
// refused rather than read out of step.
TEST(CreatePathFromTriangles, ListThatRanOutOfMemory) {
  TriangleList list;
  SetFaultBudget(0, kFaultAny);
  for (int i = 0; i < 3000; ++i) {
    list.Push_Back(TriangleList::kTriangles, 6);
    for (int k = 0; k < 6; ++k) list.Push_Back(static_cast<double>(k));
  }
  ClearFaultBudget();
  ASSERT_TRUE(list.NotEnoughMemory());
  SimplePath path;
  EXPECT_FALSE(CreatePathFromTriangles(list, path));
  EXPECT_TRUE(path.IsEmpty());
}

TEST(CreatePathFromTriangles, PathThatRunsOutOfMemory) {
  TriangleList list;
  for (int i = 0; i < 20000; ++i) {
    PushRecord(list, TriangleList::kTriangles, {{0, 0}, {1, 0}, {0, 1}});
  }
  SimplePath path;
  SetFaultBudget(0, kFaultAny);
  const bool ok = CreatePathFromTriangles(list, path);
  ClearFaultBudget();
  EXPECT_FALSE(ok);
  EXPECT_TRUE(path.NotEnoughMemory());
}

TEST(RemoveZeroSizeCurves, OpenFiguresOnly) {
  SimplePath path;
  EXPECT_EQ(RemoveZeroSizeCurves(path), 0);
  // Open: M(0,0) L(0,0) L(1,0) C(1,0)(1,0)(1,0) L(2,0); closed: the same.
  for (bool close : {false, true}) {
    path.MoveTo({0, 0});
    path.LineTo({0, 0});
    path.LineTo({1, 0});
    path.BezierTo({1, 0}, {1, 0}, {1, 0});
    path.LineTo({2, 0});
    if (close) path.CloseFigure();
  }
  EXPECT_EQ(RemoveZeroSizeCurves(path), 1);
  const std::vector<PathElement> n = Nodes(path);
  ASSERT_EQ(n.size(), 3u + 7u);
  ExpectPointNear(n[1].point, {1, 0}, 0.0, "open figure keeps its real lines");
  ExpectPointNear(n[2].point, {2, 0}, 0.0, "");
  EXPECT_EQ(n[3].type, 8u);
  EXPECT_EQ(n[9].type, 0x21u);
}

TEST(RemoveZeroSizeCurves, FigureThatVanishesToItsMove) {
  SimplePath path;
  path.MoveTo({3, 3});
  path.Bezier2To({3, 3}, {3, 3});
  path.LineTo({3, 3});
  path.MoveTo({0, 0});
  path.LineTo({1, 1});
  EXPECT_EQ(RemoveZeroSizeCurves(path), 1);
  const std::vector<PathElement> n = Nodes(path);
  ASSERT_EQ(n.size(), 3u);
  EXPECT_EQ(n[0].type, 8u);
  EXPECT_EQ(n[1].type, 8u);
}

// Lines appended after CloseFigure without a new move leave a close flag
// inside a figure that the walk takes as open.  A zero-length line ending at
// that close-flagged node, or a zero-length closing segment from it, owns no
// node that could be dropped without losing the close flag: both stay, and
// the walk goes on (it used to erase nothing and look at the same curve
// again, forever).
TEST(RemoveZeroSizeCurves, CloseFlagInsideAnOpenFigure) {
  struct Case {
    const char* name;
    std::vector<DPoint> closed;  // the figure up to its close flag
    std::vector<DPoint> after;   // lines appended after the close flag
  };
  const Case cases[] = {
      {"ZeroLineToTheCloseFlag", {{0, 0}, {1, 0}, {1, 0}}, {{3, 0}, {4, 0}}},
      {"ZeroClosingSegment", {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, {{2, 2}, {3, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimplePath path;
    path.MoveTo(c.closed[0]);
    for (std::size_t i = 1; i < c.closed.size(); ++i) path.LineTo(c.closed[i]);
    path.CloseFigure();
    for (const DPoint& p : c.after) path.LineTo(p);
    SimplePath split;
    EXPECT_EQ(SplitVertexManipulatorHelper(path, 0.0, 1.0, 3, split), 1);
    EXPECT_EQ(RemoveZeroSizeCurves(path), 1);
    const std::vector<PathElement> n = Nodes(path);
    ASSERT_GE(n.size(), c.closed.size());
    for (std::size_t i = 0; i < c.closed.size(); ++i) {
      ExpectPointNear(n[i].point, c.closed[i], 0.0, "closed part kept");
    }
    EXPECT_EQ(n[c.closed.size() - 1].type, 0x21u);
  }
}

// Figures of the result, each as its list of node points.
std::vector<std::vector<DPoint>> Figures(const SimplePath& path) {
  std::vector<std::vector<DPoint>> out;
  for (const PathElement& e : Nodes(path)) {
    if (e.IsMove() || out.empty()) out.emplace_back();
    out.back().push_back(e.point);
  }
  return out;
}

bool AnyClosed(const SimplePath& path) {
  for (const PathElement& e : Nodes(path)) {
    if (e.IsClosed()) return true;
  }
  return false;
}

SimplePath& Polyline(SimplePath& path, const std::vector<DPoint>& pts, bool close) {
  path.MoveTo(pts[0]);
  for (std::size_t i = 1; i < pts.size(); ++i) path.LineTo(pts[i]);
  if (close) path.CloseFigure();
  return path;
}

TEST(SplitVertexManipulatorHelper, LengthSplitting) {
  std::vector<DPoint> pts;
  for (int i = 0; i <= 20; ++i) pts.push_back({static_cast<double>(i), 0});
  SimplePath source, result;
  Polyline(source, pts, false);
  EXPECT_EQ(SplitVertexManipulatorHelper(source, 0.0, 10.0, 2, result), 1);
  EXPECT_EQ(result.get_Size(), 22u);
  const auto f = Figures(result);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].size(), 11u);
  ExpectPointNear(f[0].back(), {10, 0}, 0.0, "first ends at the split");
  ExpectPointNear(f[1].front(), {10, 0}, 0.0, "second starts there");
  EXPECT_EQ(result.GetOpenFigureCntr(), 2u);

  SimplePath shortSource, shortResult;
  pts.resize(11);
  Polyline(shortSource, pts, false);
  EXPECT_EQ(SplitVertexManipulatorHelper(shortSource, 0.0, 10.0, 2, shortResult), 1);
  EXPECT_EQ(Figures(shortResult).size(), 1u);
}

struct LengthCase {
  const char* name;
  std::vector<DPoint> pts;
  bool closed;
  double minLength;
  int mode;
  std::vector<std::vector<DPoint>> figures;  // expected node points
};

// Cut after every run of at least minLength; a closed figure is opened at
// its first cut.  With both modes a corner cut waits for the length.
TEST(SplitVertexManipulatorHelper, LengthSplittingTable) {
  const std::vector<DPoint> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::vector<LengthCase> cases = {
      {"ClosedSquare",
       square,
       true,
       1.5,
       2,
       {{{1, 1}, {0, 1}, {0, 0}}, {{0, 0}, {1, 0}, {1, 1}}}},
      {"OpenSquareEveryCorner", square, false, 0.0, 3, {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}},
                                                        {{1, 1}, {0, 1}}}},
      {"CornersOnceLongEnough",
       square,
       false,
       1.5,
       3,
       {{{0, 0}, {1, 0}, {1, 1}}, {{1, 1}, {0, 1}}}},
      {"NothingLongEnough", square, false, 10.0, 3, {square}},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.name);
    SimplePath source, result;
    Polyline(source, c.pts, c.closed);
    ASSERT_EQ(SplitVertexManipulatorHelper(source, 0.0, c.minLength, c.mode, result), 1);
    const auto f = Figures(result);
    ASSERT_EQ(f.size(), c.figures.size());
    for (std::size_t i = 0; i < f.size(); ++i) {
      ASSERT_EQ(f[i].size(), c.figures[i].size()) << "figure " << i;
      for (std::size_t j = 0; j < f[i].size(); ++j) {
        ExpectPointNear(f[i][j], c.figures[i][j], 0.0, "node");
      }
    }
    EXPECT_FALSE(AnyClosed(result));
    EXPECT_EQ(result.GetOpenFigureCntr(), f.size());
  }
}

// Without memory for a curve buffer nothing can be measured.
TEST(SplitVertexManipulatorHelper, NoCurveBuffer) {
  SimplePath source, result;
  Polyline(source, {{0, 0}, {1, 0}, {1, 1}}, false);
  source.CopyTo(&result);  // the result's node pool exists before the budget
  SetFaultBudget(0, kFaultHeap);
  const HRESULT split = SplitVertexManipulatorHelper(source, 0.0, 0.5, 2, result);
  const HRESULT removed = RemoveZeroSizeCurves(result);
  ClearFaultBudget();
  EXPECT_EQ(split, E_OUTOFMEMORY);
  EXPECT_EQ(removed, E_OUTOFMEMORY);
}

struct CornerCase {
  const char* name;
  std::vector<DPoint> pts;
  bool closed;
  double cosLimit;
  // Expected figures: first and last point of each, in order.
  std::vector<std::pair<DPoint, DPoint>> figures;
  bool resultOpen;  // every figure of the result is open
};

TEST(SplitVertexManipulatorHelper, CornerSplitting) {
  const double cos30 = std::cos(kPi / 6);
  const std::vector<CornerCase> cases = {
      // Zig-zag: sharp (< 30 degree) corners at (1,5) and (2,0), a wide one
      // at (3,5), straight on at (4,5.1).
      {"ZigZag",
       {{0, 0}, {1, 5}, {2, 0}, {3, 5}, {4, 5.1}, {5, 5.2}},
       false,
       cos30,
       {{{0, 0}, {1, 5}}, {{1, 5}, {2, 0}}, {{2, 0}, {5, 5.2}}},
       true},
      {"SquareEveryCorner",
       {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
       true,
       0.0,
       {{{1, 0}, {1, 1}}, {{1, 1}, {0, 1}}, {{0, 1}, {0, 0}}, {{0, 0}, {1, 0}}},
       true},
      // A thin spike at (4,1), the only corner sharper than 30 degrees.
      {"ClosedOneInteriorCorner",
       {{0, 0}, {4, 1}, {0, 2}, {-1, 1}},
       true,
       cos30,
       {{{4, 1}, {4, 1}}},
       true},
      // The same spike at the figure's first point: one figure from that
      // point back to it.
      {"ClosedCornerAtTheStart",
       {{4, 1}, {0, 2}, {-1, 1}, {0, 0}},
       true,
       cos30,
       {{{4, 1}, {4, 1}}},
       true},
      {"ClosedNoCorner", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true, cos30, {{{0, 0}, {0, 4}}}},
  };
  for (const CornerCase& c : cases) {
    SCOPED_TRACE(c.name);
    SimplePath source, result;
    Polyline(source, c.pts, c.closed);
    ASSERT_EQ(SplitVertexManipulatorHelper(source, c.cosLimit, 0.0, 1, result), 1);
    const auto f = Figures(result);
    ASSERT_EQ(f.size(), c.figures.size());
    for (std::size_t i = 0; i < f.size(); ++i) {
      ExpectPointNear(f[i].front(), c.figures[i].first, 0.0, "figure start");
      ExpectPointNear(f[i].back(), c.figures[i].second, 0.0, "figure end");
    }
    EXPECT_EQ(AnyClosed(result), !c.resultOpen);
    EXPECT_EQ(result.GetOpenFigureCntr(), c.resultOpen ? f.size() : 0u);
  }
}

// Opening a closed figure keeps every edge: the open figure from the corner
// back to it has the same (closed) polygon area as the source.
TEST(SplitVertexManipulatorHelper, OpenedFigureKeepsItsOutline) {
  const std::vector<std::vector<DPoint>> figures = {
      {{0, 0}, {4, 1}, {0, 2}, {-1, 1}},   // the spike inside the figure
      {{4, 1}, {0, 2}, {-1, 1}, {0, 0}}};  // the spike at the first point
  for (const auto& pts : figures) {
    SimplePath source, result;
    Polyline(source, pts, true);
    ASSERT_EQ(SplitVertexManipulatorHelper(source, std::cos(kPi / 6), 0.0, 1, result), 1);
    const std::vector<PathElement> n = Nodes(result);
    ASSERT_EQ(n.size(), pts.size() + 1);
    EXPECT_EQ(n.front().type, 8u);
    for (std::size_t i = 1; i < n.size(); ++i) EXPECT_EQ(n[i].type, 1u) << i;
    ExpectPointNear(n.front().point, {4, 1}, 0.0, "starts at the spike");
    ExpectPointNear(n.back().point, {4, 1}, 0.0, "ends at the spike");
    EXPECT_NEAR(shapes_test::PolygonArea(result), shapes_test::PolygonArea(source), 1e-12);
  }
}

TEST(SplitVertexManipulatorHelper, NoModeCopiesAndRemovesNothing) {
  SimplePath source, result;
  Polyline(source, {{0, 0}, {0, 0}, {1, 1}}, false);
  source.SetExactBounds({0, 0, 1, 1});
  result.MoveTo({9, 9});
  EXPECT_EQ(SplitVertexManipulatorHelper(source, 0.0, 0.0, 0, result), 0);
  EXPECT_TRUE(result.IsEqualTo(&source, false));
  EXPECT_EQ(result.get_CacheState(), 2u);
  EXPECT_EQ(result.GetOpenFigureCntr(), 1u);

  // A path that is empty after the clean-up.
  SimplePath dot, out;
  dot.MoveTo({1, 1});
  dot.LineTo({1, 1});
  EXPECT_EQ(SplitVertexManipulatorHelper(dot, 0.0, 0.0, 1, out), 1);
}

TEST(SplitVertexManipulatorHelper, InPlaceOnCurves) {
  // A quarter arc (leaving (0,1) to the left) then a line that turns back
  // sharply to the right.
  SimplePath path;
  path.MoveTo({1, 0});
  path.ArcTo({0, 1}, {1, 1}, {0, 0}, 0.0, false, SimplePath::ArcTypeDefault);
  path.LineTo({3, 1.2});
  ASSERT_EQ(SplitVertexManipulatorHelper(path, std::cos(kPi / 6), 0.0, 1, path), 1);
  const auto f = Figures(path);
  ASSERT_EQ(f.size(), 2u);
  ExpectPointNear(f[0].back(), {0, 1}, 0.0, "split at the arc's end");
  EXPECT_EQ(path.GetOpenFigureCntr(), 2u);
}

TEST(IsFigureCCWSimple, SignedAreaAndStop) {
  SimplePath path;
  Polyline(path, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
  path.MoveTo({5, 5});
  path.LineTo({6, 5});
  TListIterator stop;
  EXPECT_EQ(IsFigureCCWSimple(path.Begin(), path.End(), stop), -2.0);
  ASSERT_NE(stop, path.End());
  ExpectPointNear(stop->point, {5, 5}, 0.0, "stopped at the next move");
  EXPECT_EQ(IsFigureCCWSimple(stop, path.End(), stop), 0.0);
  EXPECT_EQ(stop, path.End());

  // A lone node: 0, stop untouched.
  SimplePath one;
  one.MoveTo({1, 1});
  TListIterator untouched = path.Begin();
  EXPECT_EQ(IsFigureCCWSimple(one.Begin(), one.End(), untouched), 0.0);
  EXPECT_EQ(untouched, path.Begin());
}

// Of a conic only its control point and end point are polygon vertices: the
// weight, centre and radii nodes do not count.
TEST(IsFigureCCWSimple, ConicCountsControlAndEnd) {
  SimplePath path;
  path.MoveTo({0, 0});
  path.LineTo({2, 0});
  path.NURBSArcToEx(0.5, {2, 2}, {0, 2}, 0.0, {100, 100}, {50, 50});
  TListIterator stop;
  // Polygon (0,0) (2,0) (2,2) (0,2): clockwise in y-down terms.
  EXPECT_EQ(IsFigureCCWSimple(path.Begin(), path.End(), stop), -8.0);
}

}  // namespace
}  // namespace Lattix
