// ClipPolygon and SimplePath::Clip(rect, false): paths read as filled
// figures clipped to the rectangle (0, 0)-(10, 10).
#include <lattix/rect_clip.h>
#include <lattix/simple_path.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "triangulate/clip_test_support.h"

namespace Lattix {
namespace {

using namespace clip_test;  // NOLINT(google-build-using-namespace)

constexpr DRect kRect{0.0, 0.0, 10.0, 10.0};
constexpr double kPi = 3.141592653589793;

void ExpectNodes(const SimplePath& p, const std::vector<NodeView>& expected, double tol = 1e-12) {
  const std::vector<NodeView> got = Nodes(p);
  ASSERT_EQ(got.size(), expected.size()) << Dump(p);
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].type, expected[i].type) << "node " << i << ": " << Dump(p);
    EXPECT_NEAR(got[i].x, expected[i].x, tol) << "node " << i;
    EXPECT_NEAR(got[i].y, expected[i].y, tol) << "node " << i;
  }
}

// Every figure begins with a move and ends with a close flag, and nothing
// else is a move or closed.
void ExpectClosedFigures(const SimplePath& p) {
  bool first = true;
  for (TListIterator it = p.Begin(); it != p.End(); it = it.Next()) {
    const bool starts = first || it.Prev()->IsClosed();
    EXPECT_EQ(it->IsMove(), starts) << Dump(p);
    const bool ends = it.Next() == p.End() || it.Next()->IsMove();
    EXPECT_EQ(it->IsClosed(), ends && !it->IsMove()) << Dump(p);
    first = false;
  }
}

// Figures of a raw node list whose last node has no close flag.
std::uint64_t CountOpenFiguresRaw(const std::vector<RawNode>& nodes) {
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const bool last = i + 1 == nodes.size() || nodes[i + 1].type == M;
    if (last && (nodes[i].type & CL) == 0) ++n;
  }
  return n;
}

struct PolygonCase {
  const char* what;
  std::vector<RawNode> input;
  std::vector<NodeView> expected;
};

const PolygonCase kCases[] = {
    // Overlapping the left side: the left edge comes to lie on x = 0.
    {"square over the left side",
     {{M, -5, 2}, {L, 5, 2}, {L, 5, 8}, {L | CL, -5, 8}},
     {{M, 0, 2}, {L, 5, 2}, {L, 5, 8}, {L | CL, 0, 8}}},
    // Starting outside: the figure now starts at its first entry crossing and
    // closes along the side from its last exit crossing.
    {"triangle starting outside",
     {{M, -4, 5}, {L, 6, 1}, {L | CL, 6, 9}},
     {{M, 0, 3.4}, {L, 6, 1}, {L, 6, 9}, {L | CL, 0, 6.6}}},
    // Over the top-right corner, with an explicit closing node.
    {"square over a corner",
     {{M, 5, 5}, {L, 15, 5}, {L, 15, 15}, {L, 5, 15}, {L | CL, 5, 5}},
     {{M, 5, 5}, {L, 10, 5}, {L, 10, 10}, {L, 5, 10}, {L | CL, 5, 5}}},
    {"square wholly outside", {{M, 20, 20}, {L, 30, 20}, {L, 30, 30}, {L | CL, 20, 30}}, {}},
    // A point on a side line is inside and never moves.
    {"square on the left edge",
     {{M, 0, 2}, {L, 5, 2}, {L, 5, 8}, {L | CL, 0, 8}},
     {{M, 0, 2}, {L, 5, 2}, {L, 5, 8}, {L | CL, 0, 8}}},
    // A lone move in front of a figure goes.
    {"lone move",
     {{M, 1, 1}, {M, 2, 2}, {L, 5, 2}, {L | CL, 5, 5}},
     {{M, 2, 2}, {L, 5, 2}, {L | CL, 5, 5}}},
    // An open figure is closed (the counter is raised by MoveTo below).
    {"open figure",
     {{M, 2, 2}, {L, 8, 2}, {L, 8, 8}},
     {{M, 2, 2}, {L, 8, 2}, {L | CL, 8, 8}}},
};

class ClipPolygonTable : public ::testing::TestWithParam<PolygonCase> {};

TEST_P(ClipPolygonTable, Nodes) {
  const PolygonCase& c = GetParam();
  SimplePath p;
  AppendRaw(p, c.input);
  p.SetOpenFigureCntr(CountOpenFiguresRaw(c.input));
  ASSERT_EQ(ClipPolygon(p, kRect), 0) << c.what;
  SCOPED_TRACE(c.what);
  ExpectNodes(p, c.expected);
  EXPECT_EQ(p.GetOpenFigureCntr(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipPolygonTable, ::testing::ValuesIn(kCases));

TEST(ClipPolygon, EmptyPathAndMissingMoves) {
  SimplePath empty;
  EXPECT_EQ(ClipPolygon(empty, kRect), 1);
  SimplePath noMove;
  AppendRaw(noMove, {{L, 1, 1}, {L, 5, 5}, {L | CL, 1, 5}});
  EXPECT_EQ(ClipPolygon(noMove, kRect), -1);
  // A segment after a completed figure, without a move before it.
  SimplePath afterClose;
  AppendRaw(afterClose, {{M, 1, 1}, {L, 5, 1}, {L | CL, 5, 5}, {L, 2, 8}});
  EXPECT_EQ(ClipPolygon(afterClose, kRect), -1);
}

// A square built with MoveTo, LineTo and CloseFigure well inside: nodes,
// close flag and header stay exactly as they were.
TEST(ClipPolygon, FigureWhollyInsideIsUnchanged) {
  SimplePath p;
  p.AddRect(DRect{2, 2, 8, 8}, false);
  p.MoveTo({3, 3});
  p.BezierTo({4, 9}, {6, 9}, {7, 3});
  p.CloseFigure();
  const std::vector<NodeView> before = Nodes(p);
  const std::uint32_t flags = p.get_Flags();
  ASSERT_EQ(ClipPolygon(p, kRect), 0);
  EXPECT_EQ(Nodes(p), before);
  EXPECT_EQ(p.get_Flags(), flags);
}

// M(5, 2) L(5, 8) and a cubic back to (5, 2) bulging to x = -1: the part
// left of x = 0 is cut away, leaving two cubic pieces joined by one line on
// x = 0, symmetric about y = 5.
TEST(ClipPolygon, CubicDippingAcrossASideGivesTwoPiecesJoinedOnTheSide) {
  SimplePath p;
  p.MoveTo({5, 2});
  p.LineTo({5, 8});
  p.BezierTo({-3, 8}, {-3, 2}, {5, 2});
  p.CloseFigure();
  ASSERT_EQ(ClipPolygon(p, kRect), 0);
  const std::vector<NodeView> n = Nodes(p);
  ASSERT_EQ(n.size(), 9u) << Dump(p);
  EXPECT_EQ(n[0], (NodeView{M, 5, 2}));
  EXPECT_EQ(n[1], (NodeView{L, 5, 8}));
  for (int i : {2, 3, 4, 6, 7}) EXPECT_EQ(n[i].type, C) << i;
  EXPECT_EQ(n[4].x, 0.0);
  EXPECT_EQ(n[5].type, L);
  EXPECT_EQ(n[5].x, 0.0);
  EXPECT_NEAR(n[4].y + n[5].y, 10.0, 1e-12);
  EXPECT_EQ(n[8], (NodeView{C | CL, 5, 2}));
  for (const NodeView& v : n) EXPECT_GE(v.x, -1e-12);
}

// Cut once, a cubic ends (or starts) on the side line.
TEST(ClipPolygon, CubicCrossingOnceEndsOnTheSide) {
  SimplePath p;
  p.MoveTo({5, 2});
  p.BezierTo({5, 6}, {12, 8}, {14, 8});
  p.LineTo({5, 8});
  p.CloseFigure();
  ASSERT_EQ(ClipPolygon(p, kRect), 0);
  ExpectClosedFigures(p);
  const std::vector<NodeView> n = Nodes(p);
  ASSERT_EQ(n.size(), 6u) << Dump(p);
  EXPECT_EQ(n[3].type, C);
  EXPECT_EQ(n[3].x, 10.0);
  EXPECT_EQ(n[4], (NodeView{L, 10, 8}));
  EXPECT_EQ(n[5], (NodeView{L | CL, 5, 8}));
}

// A figure whose move lies outside and whose first element is a cubic
// entering through x = 0: the figure now starts where the cubic enters, and
// closes along x = 0.
TEST(ClipPolygon, FigureStartingOutsideWithACurveStartsAtTheCurvesEntry) {
  SimplePath p;
  p.MoveTo({-5, 5});
  p.BezierTo({-1, 9}, {3, 9}, {5, 5});
  p.LineTo({5, 2});
  p.CloseFigure();
  const double expected = ReferenceClippedArea(p, kRect, 4096);
  ASSERT_EQ(ClipPolygon(p, kRect), 0);
  const std::vector<NodeView> n = Nodes(p);
  ASSERT_EQ(n.size(), 6u) << Dump(p);
  EXPECT_EQ(n[0].type, M);
  EXPECT_EQ(n[0].x, 0.0);
  for (int i : {1, 2, 3}) EXPECT_EQ(n[i].type, C);
  EXPECT_EQ(n[3], (NodeView{C, 5, 5}));
  EXPECT_EQ(n[4], (NodeView{L, 5, 2}));
  EXPECT_EQ(n[5], (NodeView{L | CL, 0, 3.5}));
  EXPECT_NEAR(PathArea(p, 4096), expected, 1e-6);
}

TEST(ClipPolygon, OpenFiguresAreClosedEvenWithoutTheCounter) {
  // Built node by node, so the open-figure counter stays 0.
  SimplePath p;
  AppendRaw(p, {{M, -5, 2}, {L, 5, 2}, {L, 5, 8}});
  ASSERT_EQ(p.GetOpenFigureCntr(), 0u);
  ASSERT_EQ(ClipPolygon(p, kRect), 0);
  ExpectClosedFigures(p);
  // The triangle (-5, 2), (5, 2), (5, 8) right of x = 0: the quadrangle
  // (0, 2), (5, 2), (5, 8), (0, 5).
  EXPECT_NEAR(PathArea(p), 22.5, 1e-12);
}

// Several figures at once: one inside, one outside, one across a corner,
// one around the whole rectangle with a hole (two figures of opposite
// orientation).
TEST(ClipPolygon, MultiFigurePathsKeepEachFigureClosed) {
  SimplePath p;
  p.AddRect(DRect{1, 1, 3, 3}, false);
  p.AddRect(DRect{20, 1, 30, 3}, false);
  p.AddRect(DRect{8, 8, 12, 12}, false);
  p.AddRect(DRect{-5, -5, 15, 15}, false);
  p.AddRect(DRect{4, 4, 6, 6}, true);
  const double expected = ReferenceClippedArea(p, kRect);
  ASSERT_EQ(ClipPolygon(p, kRect), 0);
  ExpectClosedFigures(p);
  EXPECT_NEAR(PathArea(p), expected, 1e-12);
  EXPECT_NEAR(std::fabs(expected), 4 + 4 + 100 - 4, 1e-12);
  for (TListIterator it = p.Begin(); it != p.End(); it = it.Next()) {
    EXPECT_TRUE(InRect(it->point, kRect));
  }
}

// A figure eight touching itself at (5, 5), and a U shape whose arms leave
// through the top: the U becomes one figure with a bridge along y = 10.
TEST(ClipPolygon, SelfTouchingAndConcaveFigures) {
  SimplePath eight;
  AppendRaw(eight, {{M, -2, 2}, {L, 5, 5}, {L, 12, 2}, {L, 12, 8}, {L, 5, 5}, {L | CL, -2, 8}});
  const double e = ReferenceClippedArea(eight, kRect);
  ASSERT_EQ(ClipPolygon(eight, kRect), 0);
  ExpectClosedFigures(eight);
  EXPECT_NEAR(PathArea(eight), e, 1e-12);

  SimplePath u;
  u.MoveTo({2, 12});
  u.LineTo({2, 2});
  u.LineTo({8, 2});
  u.LineTo({8, 12});
  u.LineTo({6, 12});
  u.LineTo({6, 4});
  u.LineTo({4, 4});
  u.LineTo({4, 12});
  u.CloseFigure();
  u.put_IsGeomSimple(true);
  ASSERT_EQ(ClipPolygon(u, kRect), 0);
  ExpectClosedFigures(u);
  EXPECT_NEAR(PathArea(u), 6 * 8 - 2 * 6, 1e-12);
  // The bridge along the top makes the figure touch itself: not simple any
  // more.
  EXPECT_FALSE(u.get_IsGeomSimple());
  EXPECT_FALSE(u.get_IsGraphicallySimple());
}

TEST(ClipPolygon, ConvexFiguresStayConvexAndTheCacheIsReset) {
  SimplePath p;
  p.AddRect(DRect{-5, 2, 5, 8}, false);
  ASSERT_TRUE(p.get_IsConvex());
  DRect b;
  p.GetBounds(b);
  ASSERT_EQ(p.Clip(kRect, false), 0);
  EXPECT_TRUE(p.get_IsConvex());
  EXPECT_TRUE(p.get_IsGeomSimple());
  EXPECT_EQ(p.get_CacheState(), SimplePathData::kBoundsNone);
  p.GetBounds(b);
  EXPECT_EQ(b.xmin, 0.0);
  EXPECT_EQ(b.xmax, 5.0);
}

// Ellipses from conic quarters: one centred on the rectangle's corner keeps
// exactly a quarter; a circle of radius 6 centred on the rectangle loses four
// circular segments.  Both against the closed-form areas.
TEST(ClipPolygon, ConicEllipsesAgreeWithClosedFormAreas) {
  SimplePath quarter;
  quarter.AddEllipse({0, 0}, {5, 3}, 0.0, false);
  ASSERT_EQ(ClipPolygon(quarter, kRect), 0);
  ExpectClosedFigures(quarter);
  EXPECT_NEAR(std::fabs(PathArea(quarter, 2048)), kPi * 15 / 4, 1e-4);
  ForEachOnCurvePoint(quarter, [](const DPoint& q) { EXPECT_TRUE(InRect(q, kRect, 1e-12)); });

  SimplePath circle;
  circle.AddEllipse({5, 5}, {6, 6}, 0.0, false);
  ASSERT_EQ(ClipPolygon(circle, kRect), 0);
  ExpectClosedFigures(circle);
  const double segment = 36 * std::acos(5.0 / 6.0) - 5 * std::sqrt(11.0);
  EXPECT_NEAR(std::fabs(PathArea(circle, 2048)), kPi * 36 - 4 * segment, 1e-4);
  bool hasConic = false;
  for (TListIterator it = circle.Begin(); it != circle.End(); it = it.Next()) {
    hasConic = hasConic || it->Code() == K;
  }
  EXPECT_TRUE(hasConic);
}

// Oracle: seeded random polygons (crossing themselves or star-shaped,
// several per path) against random rectangles.  The signed area of the
// result equals that of an independent Sutherland-Hodgman clip, every point
// lies in the rectangle and every figure stays closed.
TEST(ClipPolygon, RandomPolygonsMatchAnIndependentClip) {
  std::mt19937 rng(4114);
  std::uniform_real_distribution<double> corner(-8.0, 8.0);
  std::uniform_real_distribution<double> size(0.5, 12.0);
  std::uniform_int_distribution<int> count(3, 40);
  for (int iter = 0; iter < 300; ++iter) {
    const double x0 = corner(rng), y0 = corner(rng);
    const DRect r{x0, y0, x0 + size(rng), y0 + size(rng)};
    SimplePath p;
    const int figures = 1 + iter % 3;
    for (int f = 0; f < figures; ++f) {
      AddClosedPolygon(p, iter % 2 == 0 ? RandomPolygon(rng, count(rng), 10.0)
                                        : RandomStar(rng, count(rng), 2.0, 12.0));
    }
    const double expected = ReferenceClippedArea(p, r);
    SCOPED_TRACE(::testing::Message() << "iteration " << iter << ": " << Dump(p));
    ASSERT_EQ(ClipPolygon(p, r), 0);
    EXPECT_NEAR(PathArea(p), expected, 1e-9 * (1.0 + std::fabs(expected)));
    ExpectClosedFigures(p);
    for (TListIterator it = p.Begin(); it != p.End(); it = it.Next()) {
      ASSERT_TRUE(InRect(it->point, r)) << it->point.x << ", " << it->point.y;
    }
  }
}

// Curved figures of every element kind: the area of the result, sampled
// densely, agrees with the independent clip of the densely sampled input
// within the sampling error, and every on-curve point lies in the rectangle.
TEST(ClipPolygon, RandomCurvedFiguresMatchTheClipOfTheirFlattening) {
  std::mt19937 rng(41140);
  for (int iter = 0; iter < 80; ++iter) {
    std::vector<RawNode> nodes = walk_test::RandomPathNodes(rng, 1 + iter % 3, 6);
    // Into [-10, 20]^2, conic weight, centre and radii nodes aside.
    for (std::size_t i = 0; i < nodes.size();) {
      const int skip = (nodes[i].type & 0x1f) == K ? 3 : 0;
      const int n = (nodes[i].type & 0x1f) == K ? 5 : 1;
      for (int k = skip; k < n; ++k) {
        nodes[i + k].x = 5.0 + nodes[i + k].x * 0.15;
        nodes[i + k].y = 5.0 + nodes[i + k].y * 0.15;
      }
      i += n;
    }
    SimplePath p;
    AppendRaw(p, nodes);
    p.SetOpenFigureCntr(1);  // figures left open are closed by the clip
    const double expected = ReferenceClippedArea(p, kRect, 512);
    SCOPED_TRACE(::testing::Message() << "iteration " << iter << ": " << Dump(p));
    ASSERT_EQ(ClipPolygon(p, kRect), 0);
    ExpectClosedFigures(p);
    EXPECT_NEAR(PathArea(p, 512), expected, 2e-3 * (1.0 + std::fabs(expected)));
    ForEachOnCurvePoint(p, [&](const DPoint& q) {
      EXPECT_TRUE(InRect(q, kRect, 1e-9)) << q.x << ", " << q.y;
    });
  }
}

TEST(ClipPolygon, NaNInputEndsCleanly) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  SimplePath p;
  AppendRaw(p, {{M, -5, 2}, {L, nan, 2}, {L, 5, 8}, {C, 7, nan}, {C, 8, 8},
                {C | CL, -2, 8}});
  EXPECT_EQ(ClipPolygon(p, kRect), 0);
  ExpectClosedFigures(p);
  SimplePath q;
  q.AddRect(DRect{1, 1, 2, 2}, false);
  EXPECT_EQ(ClipPolygon(q, DRect{nan, 0, 10, 10}), 0);
  EXPECT_TRUE(q.IsEmpty());
}

}  // namespace
}  // namespace Lattix
