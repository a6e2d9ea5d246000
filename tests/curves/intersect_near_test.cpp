// The next meeting point beyond a parameter, and the snapping of a crossing
// found next to both starts (or ends) onto a shared end point.
#include <gtest/gtest.h>

#include "curve_test_support.h"
#include "curves/intersect_near.h"

namespace Lattix {
namespace {

using namespace curve_test;

// S: y = (t - 0.2)(t - 0.5)(t - 0.8) on x = t; it crosses the x axis at
// t = 0.2, 0.5, 0.8 (segment (-1,0)-(2,0) parameters 0.4, 0.5, 0.6).
TBezier3 SCurve() { return Cubic(0, -0.08, 1.0 / 3.0, 0.14, 2.0 / 3.0, -0.14, 1, 0.08); }

TEST(NextIntersectionAfter, ForwardAndBackwardFromAMeetingPoint) {
  const TBezier3 s = SCurve();
  const TSegment axis = Seg(-1, 0, 2, 0);
  EV tA, tB;
  ASSERT_TRUE(NextIntersectionAfter(s, axis, EV(0.5, 0.0), false, tA, tB));
  EXPECT_NEAR(tA.v, 0.8, 1e-12);
  EXPECT_NEAR(tB.v, 0.6, 1e-12);
  ASSERT_TRUE(NextIntersectionAfter(s, axis, EV(0.5, 0.0), true, tA, tB));
  EXPECT_NEAR(tA.v, 0.2, 1e-12);
  EXPECT_NEAR(tB.v, 0.4, 1e-12);
  // Segment first: the parameters still go to their own curves.
  ASSERT_TRUE(NextIntersectionAfter(axis, s, EV(0.45, 0.0), false, tA, tB));
  EXPECT_NEAR(tA.v, 0.5, 1e-12);
  EXPECT_NEAR(tB.v, 0.5, 1e-12);
  // Nothing beyond the last one.
  EXPECT_FALSE(NextIntersectionAfter(s, axis, EV(0.8, 0.0), false, tA, tB));
}

TEST(NextIntersectionAfter, TwoCurvesGoThroughTheExactRoutines) {
  // S against the flat quadratic F (three crossings near 0.2, 0.5, 0.8).
  const TBezier3 s = SCurve();
  const TBezier2 f = Quad(-1, 0, 0.5, 1e-6, 2, 0);
  EV tA, tB;
  ASSERT_TRUE(NextIntersectionAfter(s, f, EV(0.3, 0.0), false, tA, tB));
  EXPECT_NEAR(tA.v, 0.5, 1e-4);
  const LPoint p = Reference(s, tA.v);
  const LPoint q = Reference(f, tB.v);
  EXPECT_LT(static_cast<double>(std::hypot(p.x - q.x, p.y - q.y)), 1e-12);
  ASSERT_TRUE(NextIntersectionAfter(s, f, EV(0.3, 0.0), true, tA, tB));
  EXPECT_NEAR(tA.v, 0.2, 1e-4);
}

TEST(NextIntersectionAfter, NoMeetingLeavesTheOutputs) {
  const TBezier3 s = SCurve();
  EV tA{7.0, 0.0}, tB{8.0, 0.0};
  EXPECT_FALSE(NextIntersectionAfter(s, Seg(0, 1, 1, 1), EV(0.0, 0.0), false, tA, tB));
  EXPECT_FALSE(NextIntersectionAfter(s, Quad(0, 1, 0.5, 2, 1, 1), EV(0.0, 0.0), false, tA, tB));
  EXPECT_EQ(tA.v, 7.0);
  EXPECT_EQ(tB.v, 8.0);
}

struct SnapCase {
  const char* what;
  double a[4];
  double b[4];
  EV tA, tB;
  double px, py;
  bool moves;
  double tA2, tB2, px2, py2;  // after the move
};

constexpr double kEps = 0x1p-52;

const SnapCase kSnapCases[] = {
    // A along the x axis, B starting at (0.001, 0) on A.
    {"b's start lies on a", {0, 0, 1, 0}, {0.001, 0, 1, 1}, {0.004, 0.004 * kEps},
     {0.003, 0.003 * kEps}, 0.004, 0, true, 0.001, 0.0, 0.001, 0},
    // The same seen from the other side: a's start on b.
    {"a's start lies on b", {0.001, 0, 1, 1}, {0, 0, 1, 0}, {0.003, 0.003 * kEps},
     {0.004, 0.004 * kEps}, 0.004, 0, true, 0.0, 0.001, 0.001, 0},
    // Near both ends: b ends at (0.999, 0) on a.
    {"b's end lies on a", {0, 0, 1, 0}, {0, 1, 0.999, 0}, {0.996, 0.996 * kEps},
     {0.997, 0.997 * kEps}, 0.996, 0, true, 0.999, 1.0, 0.999, 0},
    {"only one parameter near an end", {0, 0, 1, 0}, {0.001, 0, 1, 1}, {0.004, 0.004 * kEps},
     {0.5, 0.5 * kEps}, 0.004, 0, false, 0, 0, 0, 0},
    {"not loosely inside (0, 1)", {0, 0, 1, 0}, {0.001, 0, 1, 1}, {1e-14, 1e-16},
     {0.003, 0.003 * kEps}, 0.004, 0, false, 0, 0, 0, 0},
    // The point is not on the line through the two starts.
    {"not collinear", {0, 0, 1, 0}, {0.001, 0, 1, 1}, {0.004, 0.004 * kEps},
     {0.003, 0.003 * kEps}, 0.004, 1e-9, false, 0, 0, 0, 0},
    // Collinear, but neither start lies on the other segment.
    {"no start on the other", {0, 0, 1, 0}, {-0.001, 0.5, 1, 1}, {0.004, 0.004 * kEps},
     {0.003, 0.003 * kEps}, 0.004, 0, false, 0, 0, 0, 0},
};

void PrintTo(const SnapCase& c, std::ostream* os) { *os << c.what; }

class SnapEndpoint : public ::testing::TestWithParam<SnapCase> {};

TEST_P(SnapEndpoint, MovesOnlyOntoAnEndLyingOnTheOtherCurve) {
  const SnapCase& c = GetParam();
  const TSegment a = Seg(c.a[0], c.a[1], c.a[2], c.a[3]);
  const TSegment b = Seg(c.b[0], c.b[1], c.b[2], c.b[3]);
  EV tA = c.tA, tB = c.tB;
  EPoint p = P(c.px, c.py);
  const bool moved = SnapEndpointIntersection(a, b, tA, tB, p);
  ASSERT_EQ(moved, c.moves) << c.what;
  if (!moved) {
    EXPECT_EQ(tA.v, c.tA.v);
    EXPECT_EQ(tB.v, c.tB.v);
    EXPECT_EQ(p.x.v, c.px);
    EXPECT_EQ(p.y.v, c.py);
    return;
  }
  EXPECT_NEAR(tA.v, c.tA2, 1e-15) << c.what;
  EXPECT_NEAR(tB.v, c.tB2, 1e-15) << c.what;
  EXPECT_EQ(p.x.v, c.px2) << c.what;
  EXPECT_EQ(p.y.v, c.py2) << c.what;
  // The parameter set to an end is the exact constant.
  EXPECT_TRUE((tA.v == 0.0 || tA.v == 1.0 || tB.v == 0.0 || tB.v == 1.0));
}

INSTANTIATE_TEST_SUITE_P(Cases, SnapEndpoint, ::testing::ValuesIn(kSnapCases));

TEST(SnapEndpoint, WorksOnCurvedPieces) {
  // A quadratic whose start lies on a segment, crossing it next to that
  // start: the crossing moves onto the quadratic's start.
  const TSegment a = Seg(0, 0, 1, 0);
  const TBezier2 b = Quad(0.001, 0, 0.3, 0.3, 1, 1);
  EV tA{0.004, 0.004 * kEps}, tB{0.003, 0.003 * kEps};
  EPoint p = P(0.004, 0);
  ASSERT_TRUE(SnapEndpointIntersection(a, b, tA, tB, p));
  EXPECT_NEAR(tA.v, 0.001, 1e-15);
  EXPECT_EQ(tB.v, 0.0);
  EXPECT_EQ(p.x.v, 0.001);
}

}  // namespace
}  // namespace Lattix
