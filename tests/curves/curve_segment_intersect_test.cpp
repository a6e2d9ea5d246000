// Meeting points of a segment with a quadratic, a cubic and a conic: every
// reported pair lies on both curves, the count agrees with an independent
// sign-change count on seeded random pairs, and tangencies, shared ends and
// curves along the segment's line give what they should.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "curve_test_support.h"
#include "curves/segment_curve_intersect.h"

namespace Lattix {
namespace {

using namespace curve_test;

int Intersect(const TSegment& s, const TCurve& c, EV* sp, EV* cp) {
  switch (c.GetTypeRank()) {
    case kRankBezier2: return IntersectSegmentBezier2(s, static_cast<const TBezier2&>(c), sp, cp);
    case kRankBezier3: return IntersectSegmentBezier3(s, static_cast<const TBezier3&>(c), sp, cp);
    default: return IntersectSegmentConic(s, static_cast<const TConic&>(c), sp, cp);
  }
}

// Crossings of the reference curve with the segment, found by sign changes
// of the cross product along the curve; a crossing counts when its segment
// parameter lies in [0, 1].  Returns -1 when a crossing lies too near an end
// of either curve, or two lie too close together, to be counted robustly.
int ReferenceCount(const TSegment& s, const TCurve& c) {
  const long double sx = s.Start().x.v, sy = s.Start().y.v;
  const long double dx = s.End().x.v - sx, dy = s.End().y.v - sy;
  const auto f = [&](long double t) {
    const LPoint p = Reference(c, t);
    return (p.x - sx) * dy - (p.y - sy) * dx;
  };
  const int n = 20000;
  int count = 0;
  long double prevT = 0, prev = f(0), lastRoot = -1;
  for (int i = 1; i <= n; ++i) {
    const long double t = static_cast<long double>(i) / n;
    const long double v = f(t);
    if ((prev < 0) != (v < 0)) {
      long double lo = prevT, hi = t;
      for (int k = 0; k < 80; ++k) {
        const long double m = (lo + hi) / 2;
        if ((f(lo) < 0) == (f(m) < 0)) lo = m; else hi = m;
      }
      const LPoint p = Reference(c, lo);
      const long double u = std::fabs(dx) > std::fabs(dy) ? (p.x - sx) / dx : (p.y - sy) / dy;
      if (lo < 1e-6L || lo > 1 - 1e-6L || std::fabs(u) < 1e-6L || std::fabs(u - 1) < 1e-6L ||
          lo - lastRoot < 1e-4L) {
        return -1;
      }
      lastRoot = lo;
      if (u >= 0 && u <= 1) ++count;
    }
    prevT = t;
    prev = v;
  }
  return count;
}

class SegmentCurveRandom : public ::testing::Test {
 protected:
  std::mt19937_64 rng{77031};
  double U(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
  EPoint RandomPoint() { return P(U(-5, 5), U(-5, 5)); }
};

// Seeded random segments against random curves of the three curved classes
// (coordinates in [-5, 5]).
TEST_F(SegmentCurveRandom, PairsLieOnBothCurvesAndCountsAgree) {
  int compared = 0;
  for (int iter = 0; iter < 1500; ++iter) {
    CurvePtr c;
    switch (iter % 3) {
      case 0: c = Clone(TBezier2(RandomPoint(), RandomPoint(), RandomPoint())); break;
      case 1: c = Clone(TBezier3(RandomPoint(), RandomPoint(), RandomPoint(), RandomPoint())); break;
      default: c = Clone(TConic(RandomPoint(), RandomPoint(), RandomPoint(), EV(U(0.1, 0.99)))); break;
    }
    const TSegment s(RandomPoint(), RandomPoint());
    EV sp[3], cp[3];
    const int n = Intersect(s, *c, sp, cp);
    ASSERT_GE(n, 0);
    ASSERT_LE(n, c->GetTypeRank() == kRankBezier3 ? 3 : 2);
    for (int i = 0; i < n; ++i) {
      const EPoint a = s.PointAt(sp[i]);
      const EPoint b = c->PointAt(cp[i]);
      EXPECT_LT(std::hypot(a.x.v - b.x.v, a.y.v - b.y.v), 1e-9)
          << Describe(*c) << " / " << Describe(s) << " pair " << i;
      EXPECT_TRUE(curve_detail::AcceptableParameter(sp[i]));
      EXPECT_TRUE(curve_detail::AcceptableParameter(cp[i]));
    }
    const int expect = ReferenceCount(s, *c);
    if (expect < 0) continue;
    ++compared;
    EXPECT_EQ(n, expect) << Describe(*c) << " / " << Describe(s);
  }
  EXPECT_GT(compared, 1300);
}

TEST(SegmentCurve, TangentSegmentsMeetOnce) {
  EV sp[3], cp[3];
  // The tangent at the apex of the arch (0,0)-(2,0) with control (1,2).
  ASSERT_EQ(Intersect(Seg(-1, 1, 3, 1), Quad(0, 0, 1, 2, 2, 0), sp, cp), 1);
  EXPECT_NEAR(cp[0].v, 0.5, 1e-7);
  // The tangent of the quarter circle at 45 degrees.
  const double r = std::sqrt(2.0);
  ASSERT_EQ(Intersect(Seg(0, r, r, 0), QuarterCircle(), sp, cp), 1);
  EXPECT_NEAR(cp[0].v, 0.5, 1e-6);
  // The tangent at the top of a cubic arch.
  ASSERT_EQ(Intersect(Seg(0, 1.5, 4, 1.5), Cubic(0, 0, 1, 2, 3, 2, 4, 0), sp, cp), 1);
  EXPECT_NEAR(cp[0].v, 0.5, 1e-6);
}

// A segment through the point where a loop crosses itself meets the curve
// there twice, at one segment parameter but far apart on the curve: both
// passes are reported, not one pair averaged onto another point.
TEST(SegmentCurve, SegmentThroughASelfCrossingMeetsBothPasses) {
  // (0,0) -> (2,0) with c1 (3,2), c2 (-1,2): x = 14s^3 - 1.5s + 1 and
  // y = 6(1/4 - s^2) with s = t - 1/2; the loop crosses itself at (1, 6/7)
  // for s = +-sqrt(1.5/14), and x = 1 again at its top (1, 1.5).
  const TBezier3 loop = Cubic(0, 0, 3, 2, -1, 2, 2, 0);
  const double s0 = std::sqrt(1.5 / 14);
  EV sp[3], cp[3];
  ASSERT_EQ(Intersect(Seg(1, 0, 1, 2), loop, sp, cp), 3);
  const double ts[3] = {0.5 - s0, 0.5, 0.5 + s0};
  const double ss[3] = {3.0 / 7, 0.75, 3.0 / 7};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(cp[i].v, ts[i], 1e-9) << i;
    EXPECT_NEAR(sp[i].v, ss[i], 1e-9) << i;
  }
}

TEST(SegmentCurve, SharedEndPoints) {
  EV sp[3], cp[3];
  // A segment leaving the arch's start downwards: the start only.
  ASSERT_EQ(Intersect(Seg(0, 0, 0, -1), Quad(0, 0, 1, 2, 2, 0), sp, cp), 1);
  EXPECT_NEAR(cp[0].v, 0.0, 1e-12);
  EXPECT_NEAR(sp[0].v, 0.0, 1e-12);
  // The chord of the arch: both ends.
  ASSERT_EQ(Intersect(Seg(0, 0, 2, 0), Quad(0, 0, 1, 2, 2, 0), sp, cp), 2);
  EXPECT_NEAR(cp[0].v, 0.0, 1e-12);
  EXPECT_NEAR(cp[1].v, 1.0, 1e-12);
  EXPECT_NEAR(sp[1].v, 1.0, 1e-12);
  // The chord of the quarter circle.
  ASSERT_EQ(Intersect(Seg(1, 0, 0, 1), QuarterCircle(), sp, cp), 2);
  EXPECT_NEAR(sp[0].v, 0.0, 1e-12);
  EXPECT_NEAR(sp[1].v, 1.0, 1e-12);
}

TEST(SegmentCurve, CurvesAlongTheSegmentLineMeetNothing) {
  EV sp[3], cp[3];
  EXPECT_EQ(Intersect(Seg(-1, 1, 5, 1), Quad(0, 1, 1, 1, 2, 1), sp, cp), 0);
  EXPECT_EQ(Intersect(Seg(-1, -1, 5, 5), Cubic(0, 0, 1, 1, 2, 2, 3, 3), sp, cp), 0);
  EXPECT_EQ(Intersect(Seg(-1, 0, 3, 0), Conic(0, 0, 1, 0, 2, 0, 0.5), sp, cp), 0);
}

TEST(SegmentCurve, SegmentsShortOfTheCurveMeetNothing) {
  EV sp[3], cp[3];
  // The line y = 0.5 crosses the arch twice, but the segment stops short.
  EXPECT_EQ(Intersect(Seg(0.5, 0.5, 1.5, 0.5), Quad(0, 0, 1, 2, 2, 0), sp, cp), 0);
  ASSERT_EQ(Intersect(Seg(0.5, 0.5, 3, 0.5), Quad(0, 0, 1, 2, 2, 0), sp, cp), 1);
  EXPECT_GT(cp[0].v, 0.5);
}

}  // namespace
}  // namespace Lattix
