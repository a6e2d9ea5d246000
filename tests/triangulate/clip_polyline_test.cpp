// ClipPolyline and SimplePath::Clip(rect, true): paths read as open strokes
// clipped to the rectangle (0, 0)-(10, 10).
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

std::uint64_t CountOpenFigures(const SimplePath& p) {
  std::uint64_t n = 0;
  for (const SampledFigure& f : SampleFigures(p, 1)) n += f.closed ? 0 : 1;
  return n;
}

void ExpectOnCurvePointsInside(const SimplePath& p, double tol = 1e-9) {
  ForEachOnCurvePoint(p, [&](const DPoint& q) {
    EXPECT_TRUE(InRect(q, kRect, tol)) << q.x << ", " << q.y << " in " << Dump(p);
  });
}

struct PolylineCase {
  const char* what;
  std::vector<RawNode> input;
  std::vector<NodeView> expected;
};

const PolylineCase kCases[] = {
    // Closed triangle with its apex above the top edge: two open figures.
    {"triangle with the apex outside",
     {{M, 1, 1}, {L, 9, 1}, {L | CL, 5, 15}},
     {{M, 1, 1}, {L, 9, 1}, {L, 6.428571428571429, 10}, {M, 3.571428571428571, 10}, {L, 1, 1}}},
    // Zig-zag leaving and re-entering through the top, ending outside right.
    {"zig-zag",
     {{M, 1, 5}, {L, 5, 15}, {L, 9, 5}, {L, 13, 15}},
     {{M, 1, 5}, {L, 3, 10}, {M, 7, 10}, {L, 9, 5}, {L, 10, 7.5}}},
    // A closed square larger than the rectangle, centred on it.
    {"square around the rectangle",
     {{M, -5, -5}, {L, 15, -5}, {L, 15, 15}, {L | CL, -5, 15}},
     {}},
    {"two moves collapse to the later one; a trailing move goes",
     {{M, 1, 1}, {M, 2, 2}, {L, 3, 3}, {M, 4, 4}},
     {{M, 2, 2}, {L, 3, 3}}},
    // Closed square straddling the left side: the closing segment is cut too.
    {"closed square over the left side",
     {{M, -5, 2}, {L, 5, 2}, {L, 5, 8}, {L | CL, -5, 8}},
     {{M, 0, 2}, {L, 5, 2}, {L, 5, 8}, {L, 0, 8}}},
    // A closed figure already ending at its start gets no extra segment.
    {"explicit closing node",
     {{M, 5, 5}, {L, 15, 5}, {L, 5, 8}, {L | CL, 5, 5}},
     {{M, 5, 5}, {L, 10, 5}, {M, 10, 6.5}, {L, 5, 8}, {L, 5, 5}}},
    {"wholly outside, open",
     {{M, 11, 1}, {L, 12, 5}, {L, 20, 5}},
     {}},
};

class ClipPolylineTable : public ::testing::TestWithParam<PolylineCase> {};

TEST_P(ClipPolylineTable, Nodes) {
  const PolylineCase& c = GetParam();
  SimplePath p;
  AppendRaw(p, c.input);
  ASSERT_EQ(ClipPolyline(p, kRect), 0) << c.what;
  const std::vector<NodeView> got = Nodes(p);
  ASSERT_EQ(got.size(), c.expected.size()) << c.what << ": " << Dump(p);
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].type, c.expected[i].type) << c.what << " node " << i;
    EXPECT_NEAR(got[i].x, c.expected[i].x, 1e-12) << c.what << " node " << i;
    EXPECT_NEAR(got[i].y, c.expected[i].y, 1e-12) << c.what << " node " << i;
  }
  EXPECT_EQ(p.GetOpenFigureCntr(), CountOpenFigures(p)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipPolylineTable, ::testing::ValuesIn(kCases));

// A closed square inside and an open line leaving through the right side:
// the square keeps its nodes and close flag, and only the line counts as an
// open figure.
TEST(ClipPolyline, UntouchedFiguresKeepTheirCloseFlagsAndAreNotCountedOpen) {
  SimplePath p;
  p.MoveTo({2, 2});
  p.LineTo({8, 2});
  p.LineTo({8, 8});
  p.LineTo({2, 8});
  p.CloseFigure();
  p.MoveTo({1, 1});
  p.LineTo({20, 1});
  const std::vector<NodeView> before = Nodes(p);
  ASSERT_EQ(ClipPolyline(p, kRect), 0);
  const std::vector<NodeView> after = Nodes(p);
  ASSERT_EQ(after.size(), 6u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(after[i], before[i]);
  EXPECT_EQ(after[5], (NodeView{L, 10, 1}));
  EXPECT_EQ(p.GetOpenFigureCntr(), 1u);

  SimplePath inside;
  AppendRaw(inside, {{M, 2, 2}, {C, 3, 9}, {C, 7, 9}, {C, 8, 2}, {Q, 9, 5}, {Q | CL, 5, 5}});
  const std::vector<NodeView> raw = Nodes(inside);
  ASSERT_EQ(ClipPolyline(inside, kRect), 0);
  EXPECT_EQ(Nodes(inside), raw);
  EXPECT_EQ(inside.GetOpenFigureCntr(), 0u);
}

// Arches over the top edge, one per curve kind: each becomes two pieces of
// its own kind, the second starting with a move on y = 10 and ending at the
// arch's own end node.
TEST(ClipPolyline, CurveArchesThroughTheTopBecomeTwoPiecesOfTheirKind) {
  for (const std::uint32_t kind : {C, Q, K}) {
    SimplePath p;
    p.MoveTo({2, 5});
    if (kind == C) {
      p.BezierTo({4, 15}, {6, 15}, {8, 5});
    } else if (kind == Q) {
      p.Bezier2To({5, 20}, {8, 5});
    } else {
      p.NURBSArcTo(0.7, {5, 20}, {8, 5});
    }
    SCOPED_TRACE(kind);
    ASSERT_EQ(ClipPolyline(p, kRect), 0);
    const std::vector<NodeView> n = Nodes(p);
    const std::size_t per = kind == C ? 3 : kind == Q ? 2 : 5;
    ASSERT_EQ(n.size(), 2 + 2 * per) << Dump(p);
    EXPECT_EQ(n[0], (NodeView{M, 2, 5}));
    for (std::size_t i = 1; i <= per; ++i) EXPECT_EQ(n[i].type, kind);
    EXPECT_EQ(n[per].y, 10.0);
    EXPECT_EQ(n[per + 1].type, M);
    EXPECT_EQ(n[per + 1].y, 10.0);
    for (std::size_t i = per + 2; i < n.size(); ++i) EXPECT_EQ(n[i].type, kind);
    EXPECT_EQ(n.back(), (NodeView{kind, 8, 5}));
    // Every point of the pieces lies in the rectangle.
    for (const SampledFigure& f : SampleFigures(p, 32)) {
      for (const DPoint& q : f.points) EXPECT_LE(q.y, 10.0 + 1e-9);
    }
    EXPECT_EQ(p.GetOpenFigureCntr(), 2u);
  }
}

// A quadratic leaving through the right side and ending outside, then a
// line back in: the curve is cut on x = 10, and the line starts a new figure
// on the boundary.
TEST(ClipPolyline, CurveEndingOutsideIsCutAndTheNextStretchStartsOnTheBoundary) {
  SimplePath p;
  p.MoveTo({5, 5});
  p.Bezier2To({12, 5}, {14, 8});
  p.LineTo({5, 8});
  ASSERT_EQ(ClipPolyline(p, kRect), 0);
  const std::vector<NodeView> n = Nodes(p);
  ASSERT_EQ(n.size(), 5u) << Dump(p);
  EXPECT_EQ(n[0], (NodeView{M, 5, 5}));
  EXPECT_EQ(n[1].type, Q);
  EXPECT_EQ(n[2].type, Q);
  EXPECT_EQ(n[2].x, 10.0);
  EXPECT_EQ(n[3], (NodeView{M, 10, 8}));
  EXPECT_EQ(n[4], (NodeView{L, 5, 8}));
}

// A straight cubic from above the top edge to below the bottom: one piece
// from y = 10 to y = 0, started by the figure's own move (no lone move is
// left before it, none after it).
TEST(ClipPolyline, CubicStartingOutsideReusesItsMove) {
  SimplePath p;
  p.MoveTo({5, 15});
  p.BezierTo({5, 8}, {5, 2}, {5, -5});
  ASSERT_EQ(ClipPolyline(p, kRect), 0);
  const std::vector<NodeView> n = Nodes(p);
  ASSERT_EQ(n.size(), 4u) << Dump(p);
  EXPECT_EQ(n[0], (NodeView{M, 5, 10}));
  EXPECT_EQ(n[1].type, C);
  EXPECT_EQ(n[2].type, C);
  EXPECT_EQ(n[3], (NodeView{C, 5, 0}));
  EXPECT_EQ(p.GetOpenFigureCntr(), 1u);
}

// A closed figure whose closing segment is a cubic's close flag: touched by
// the clip, it opens and its closing segment is clipped as a line.
TEST(ClipPolyline, ClosedCurvedFigureOpensWithAnExplicitClosingSegment) {
  SimplePath p;
  p.MoveTo({2, 2});
  p.LineTo({8, 2});
  p.BezierTo({12, 4}, {12, 6}, {8, 8});
  p.CloseFigure();
  ASSERT_EQ(ClipPolyline(p, kRect), 0);
  const std::vector<NodeView> n = Nodes(p);
  for (const NodeView& v : n) EXPECT_EQ(v.type & CL, 0u);
  ASSERT_GE(n.size(), 4u);
  EXPECT_EQ(n.back(), (NodeView{L, 2, 2}));
  ExpectOnCurvePointsInside(p);
  EXPECT_EQ(p.GetOpenFigureCntr(), CountOpenFigures(p));
}

TEST(ClipPolyline, PathsThatCannotBeClippedAreLeftAlone) {
  SimplePath empty;
  EXPECT_EQ(ClipPolyline(empty, kRect), 0);
  EXPECT_TRUE(empty.IsEmpty());
  // No move before the first segment: nothing to clip from.
  SimplePath noMove;
  AppendRaw(noMove, {{L, 20, 20}, {L, 5, 5}});
  const std::vector<NodeView> before = Nodes(noMove);
  EXPECT_EQ(ClipPolyline(noMove, kRect), -1);
  EXPECT_EQ(Nodes(noMove), before);
}

TEST(ClipPolyline, NaNCoordinatesAndTruncatedCurvesEndCleanly) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  SimplePath p;
  AppendRaw(p, {{M, 1, 1}, {L, nan, 5}, {L, 20, 5}, {C, 5, 5}, {C, 6, 6}, {M, 30, 30},
                {L, 5, 5}, {C, 8, 8}});
  EXPECT_EQ(ClipPolyline(p, kRect), 0);
  // The truncated cubic runs became lines; nothing outside is left.
  for (TListIterator it = p.Begin(); it != p.End(); it = it.Next()) {
    EXPECT_NE(it->Code(), C);
    if (!std::isnan(it->point.x) && !std::isnan(it->point.y)) {
      EXPECT_TRUE(InRect(it->point, kRect)) << Dump(p);
    }
  }
  // A rectangle with a NaN side holds nothing.
  SimplePath q;
  q.MoveTo({1, 1});
  q.LineTo({2, 2});
  EXPECT_EQ(ClipPolyline(q, DRect{0, 0, nan, 10}), 0);
  EXPECT_TRUE(q.IsEmpty());
}

// Seeded random open and closed polylines in [-10, 20]^2: the length inside
// the rectangle is kept exactly, every point lies in the rectangle, and the
// open-figure counter counts the open figures.
TEST(ClipPolyline, RandomPolylinesKeepExactlyTheLengthInside) {
  std::mt19937 rng(4113);
  std::uniform_real_distribution<double> c(-10.0, 20.0);
  std::uniform_int_distribution<int> count(1, 12);
  std::bernoulli_distribution coin(0.5);
  for (int iter = 0; iter < 200; ++iter) {
    SimplePath p;
    const int figures = 1 + iter % 3;
    for (int f = 0; f < figures; ++f) {
      p.MoveTo({c(rng), c(rng)});
      const int n = count(rng);
      for (int i = 0; i < n; ++i) p.LineTo({c(rng), c(rng)});
      if (coin(rng)) p.CloseFigure();
    }
    const double expected = ReferenceLengthInside(p, kRect);
    SCOPED_TRACE(::testing::Message() << "iteration " << iter << ": " << Dump(p));
    ASSERT_EQ(ClipPolyline(p, kRect), 0);
    EXPECT_NEAR(PathLength(p), expected, 1e-9 * (1.0 + expected));
    for (TListIterator it = p.Begin(); it != p.End(); it = it.Next()) {
      EXPECT_TRUE(InRect(it->point, kRect));
    }
    EXPECT_EQ(p.GetOpenFigureCntr(), CountOpenFigures(p));
    if (!p.IsEmpty()) {
      EXPECT_EQ(p.Front().Code(), M);
      EXPECT_NE(p.Back().Code(), M);
    }
  }
}

// Seeded random paths of every element kind: every on-curve point of the
// result lies in the rectangle, and the sampled length inside agrees with the
// reference clip of the sampled input within the sampling error.
TEST(ClipPolyline, RandomCurvedPathsAgreeWithTheirSampledClip) {
  std::mt19937 rng(41130);
  for (int iter = 0; iter < 60; ++iter) {
    SimplePath p;
    std::vector<RawNode> nodes = walk_test::RandomPathNodes(rng, 1 + iter % 3, 6);
    // Into [-10, 20]^2 (the random path spans [-100, 100]); a conic's
    // weight, centre and radii nodes stay as they are.
    std::size_t i = 0;
    while (i < nodes.size()) {
      if ((nodes[i].type & 0x1f) == K) {
        // weight, centre, radii stay; control and end are scaled.
        for (std::size_t k = i + 3; k < i + 5; ++k) {
          nodes[k].x = 5.0 + nodes[k].x * 0.15;
          nodes[k].y = 5.0 + nodes[k].y * 0.15;
        }
        i += 5;
        continue;
      }
      nodes[i].x = 5.0 + nodes[i].x * 0.15;
      nodes[i].y = 5.0 + nodes[i].y * 0.15;
      ++i;
    }
    AppendRaw(p, nodes);
    const double expected = ReferenceLengthInside(p, kRect, 256);
    SCOPED_TRACE(::testing::Message() << "iteration " << iter << ": " << Dump(p));
    ASSERT_EQ(ClipPolyline(p, kRect), 0);
    ExpectOnCurvePointsInside(p);
    EXPECT_NEAR(PathLength(p, 256), expected, 2e-3 * (1.0 + expected));
    EXPECT_EQ(p.GetOpenFigureCntr(), CountOpenFigures(p));
  }
}

// Through SimplePath::Clip: the shape hints go once the clip changed the
// path, and stay when it did not; the bounds cache is reset.
TEST(ClipPolyline, ClipDispatchesAndUpdatesTheHeader) {
  SimplePath p;
  p.AddRect(DRect{-5, 2, 5, 8}, false);  // flagged simple and convex
  ASSERT_TRUE(p.get_IsConvex());
  DRect b;
  p.GetBounds(b);
  ASSERT_EQ(p.get_CacheState(), SimplePathData::kBoundsExact);
  ASSERT_EQ(p.Clip(kRect, true), 0);
  EXPECT_FALSE(p.get_IsGeomSimple());
  EXPECT_FALSE(p.get_IsConvex());
  EXPECT_FALSE(p.get_IsGraphicallySimple());
  EXPECT_EQ(p.get_CacheState(), SimplePathData::kBoundsNone);
  ForEachOnCurvePoint(p, [](const DPoint& q) { EXPECT_GE(q.x, 0.0); });

  SimplePath inside;
  inside.AddRect(DRect{2, 2, 5, 8}, false);
  const std::uint32_t flags = inside.get_Flags();
  ASSERT_EQ(inside.Clip(kRect, true), 0);
  EXPECT_EQ(inside.get_Flags(), flags);
}

}  // namespace
}  // namespace Lattix
