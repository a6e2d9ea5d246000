// The cubic Bezier curve: monotone split into two or three pieces, exact
// comparison, coincidence tests (mirrored S-curves), length, end replacement
// and the meeting points with a segment.
#include <gtest/gtest.h>

#include <cmath>

#include "curve_test_support.h"
#include "curves/curve_pool.h"
#include "curves/segment_curve_intersect.h"
#include "platform/fault_injection.h"

namespace Lattix {
namespace {

using namespace curve_test;

// The S-curve (0,0) -> (3,0) with c1 (1,2), c2 (2,-2).
TBezier3 SCurve() { return Cubic(0, 0, 1, 2, 2, -2, 3, 0); }

TEST(CurveBezier3, SCurveSplitsIntoThreeMonotonePieces) {
  const TBezier3 c = SCurve();
  TCurve* block = nullptr;
  int count = 0;
  ASSERT_EQ(c.SplitYMonotone(&block, &count), 1);
  ASSERT_EQ(count, 3);
  const std::size_t stride = c.GetSize();
  // The y extremes of y(t) = 6t - 18t^2 + 12t^3 lie at (3 -+ sqrt 3)/6.
  const double r1 = (3 - std::sqrt(3.0)) / 6, r2 = (3 + std::sqrt(3.0)) / 6;
  const TBezier3* p0 = static_cast<const TBezier3*>(CurveInBlock(block, stride, 0));
  const TBezier3* p1 = static_cast<const TBezier3*>(CurveInBlock(block, stride, 1));
  EXPECT_TRUE(NearReference(c, r1, p0->End(), 1e-12));
  EXPECT_TRUE(NearReference(c, r2, p1->End(), 1e-12));
  for (int i = 0; i < 3; ++i) {
    const TBezier3& p = *static_cast<const TBezier3*>(CurveInBlock(block, stride, i));
    const double y0 = p.Start().y.v, a = p.Control1().y.v, b = p.Control2().y.v, y1 = p.End().y.v;
    EXPECT_TRUE((y0 <= a && a <= b && b <= y1) || (y0 >= a && a >= b && b >= y1)) << "piece " << i;
  }
  FreeCurveBlock(block, count, stride);
}

TEST(CurveBezier3, OrderedControlsNeedNoSplitAndNoAllocation) {
  ScopedFaultBudget budget(0, kFaultHeap);
  TCurve* block = nullptr;
  int count = 0;
  EXPECT_EQ(Cubic(0, 0, 1, 0.5, 2, 1.5, 3, 3).SplitYMonotone(&block, &count), 0);
  EXPECT_EQ(budget.Calls(), 0u);
}

TEST(CurveBezier3, CompareNeedsTheControlsExchangedToo) {
  const TBezier3 c = SCurve();
  TBezier3 r = c;
  r.Reverse();
  EXPECT_EQ(c.Compare(r), -1);
  // Only the ends exchanged: another curve.
  const TBezier3 endsOnly(c.End(), c.Start(), c.Control1(), c.Control2());
  EXPECT_EQ(c.Compare(endsOnly), 0);
}

// Mirrored S-curves share both ends and the set of their controls, with the
// controls paired the other way round.  They are different curves (y(0.25) is
// +0.28 on one and -0.28 on the other).
TEST(CurveBezier3, MirroredSCurvesAreNotTheSameCurve) {
  const TBezier3 a = Cubic(0, 0, 1, 1, 2, -1, 3, 0);
  const TBezier3 b = Cubic(0, 0, 2, -1, 1, 1, 3, 0);
  EXPECT_FALSE(a.IsSameCurve(b));
  EXPECT_FALSE(b.IsSameCurve(a));
  TBezier3 r = a;
  r.Reverse();
  EXPECT_TRUE(a.IsSameCurve(r));
  EXPECT_TRUE(r.IsSameCurve(a));
  // A copy with controls moved off but the same shape cannot be built; a
  // reparametrised copy (controls differ) is still recognised by probing.
  const TBezier2 q = Quad(0, 0, 1.5, 3, 3, 0);
  TBezier3 e;
  q.ElevateToCubic(e);
  EXPECT_TRUE(e.IsSameCurve(q));
}

TEST(CurveBezier3, IsSameCurveWithASegmentProbesTwoPoints) {
  const TBezier3 straight = Cubic(0, 0, 1, 1, 2, 2, 3, 3);
  EXPECT_TRUE(straight.IsSameCurve(Seg(0, 0, 3, 3)));
  EXPECT_TRUE(Seg(3, 3, 0, 0).IsSameCurve(straight));
  // Controls on the line but bunched: still straight, still the segment.
  EXPECT_TRUE(Cubic(0, 0, 2, 2, 2.5, 2.5, 3, 3).IsSameCurve(Seg(0, 0, 3, 3)));
  EXPECT_FALSE(SCurve().IsSameCurve(Seg(0, 0, 3, 0)));
}

TEST(CurveBezier3, LengthOfStraightAndRoundCubics) {
  EXPECT_DOUBLE_EQ(Cubic(0, 0, 1, 0, 2, 0, 3, 0).GetLength().v, 3.0);
  // The usual cubic approximation of a quarter circle.
  const double k = 0.5522847498307936;
  const TBezier3 arc = Cubic(0, 1, k, 1, 1, k, 1, 0);
  EXPECT_NEAR(arc.GetLength().v, M_PI / 2, 1e-3);
  EXPECT_NEAR(arc.GetLength().v, PolylineLength(arc), 1e-10);
  // Two x extremes: measured in three pieces, each once.
  const TBezier3 loop = Cubic(0, 0, 3, 1, -2, 2, 1, 3);
  EXPECT_NEAR(loop.GetLength().v, PolylineLength(loop), 1e-9);
}

TEST(CurveBezier3, SetEndPointDecidesEachAxisByItsOwnSigns) {
  // c2 = (3, 1) lies level with the old end (2, 1) in y and right of it in x.
  // The new end (3, 0): c2's x sign goes from + to 0 (x stays), its y sign
  // from 0 to + (y moves onto the new end's).
  TBezier3 c = Cubic(0, 0, 1, 0.5, 3, 1, 2, 1);
  c.SetEndPoint(P(3, 0));
  EXPECT_EQ(c.Control2().x.v, 3.0);
  EXPECT_EQ(c.Control2().y.v, 0.0);
  EXPECT_EQ(c.End().x.v, 3.0);
}

TEST(CurveBezier3, ForceMonotoneClampsTheControlsToTheirEnds) {
  TBezier3 c = Cubic(0, 0, -1, 0.5, 2, 3, 3, 2);
  EXPECT_FALSE(c.IsMonotone());
  EXPECT_TRUE(c.ForceMonotone());
  EXPECT_EQ(c.Control1().x.v, 0.0);
  EXPECT_EQ(c.Control2().y.v, 2.0);
  EXPECT_TRUE(c.IsMonotone());
}

TEST(CurveBezier3, ThirdDerivativeIsConstant) {
  const TBezier3 c = SCurve();
  EPoint d1, d2;
  c.ThirdDerivativeAt(T(0.1), d1);
  c.ThirdDerivativeAt(T(0.9), d2);
  // 6 * ((P1 - P0) - 3 (c2 - c1)) = 6 * (3 - 3, 0 - 3*(-4)).
  EXPECT_NEAR(d1.x.v, 0.0, 1e-14);
  EXPECT_NEAR(d1.y.v, 72.0, 1e-13);
  EXPECT_EQ(d1.y.v, d2.y.v);
}

TEST(CurveBezier3, SegmentCrossingTheSCurveThreeTimes) {
  // y = (t - 0.2)(t - 0.5)(t - 0.8) with x = t, crossed by y = 0.
  const TBezier3 s(P(0, -0.08), P(1, 0.08), P(1.0 / 3, 0.14), P(2.0 / 3, -0.14));
  EV sp[3], cp[3];
  ASSERT_EQ(IntersectSegmentBezier3(Seg(-1, 0, 2, 0), s, sp, cp), 3);
  const double ts[3] = {0.2, 0.5, 0.8};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(cp[i].v, ts[i], 1e-12);
    EXPECT_NEAR(sp[i].v, (ts[i] + 1) / 3, 1e-12);
  }
}

TEST(CurveBezier3, TripleRootYieldsOnePair) {
  // y = (t - 0.5)^3 with x = t: the line y = 0 meets it once, at the flat
  // inflection.
  const TBezier3 c(P(0, -0.125), P(1, 0.125), P(1.0 / 3, 0.125), P(2.0 / 3, -0.125));
  EV sp[3], cp[3];
  ASSERT_EQ(IntersectSegmentBezier3(Seg(-1, 0, 2, 0), c, sp, cp), 1);
  EXPECT_NEAR(cp[0].v, 0.5, 1e-4);
  EXPECT_NEAR(sp[0].v, 0.5, 1e-4);
}

TEST(CurveBezier3, LooseSearchFindsTheOriginOnTheCurve) {
  // (-1,1) -> (1,1) through (0, ~1e-17) at t = 0.5, searched with the exact
  // origin (errors 0).
  const TBezier3 c = Cubic(-1, 1, -0.5, -1.0 / 3, 0.5, -1.0 / 3, 1, 1);
  EV t[4];
  ASSERT_EQ(c.GetParameter(EPoint{EV(0, 0), EV(0, 0)}, t, 4, kParamEndRange), 1);
  EXPECT_NEAR(t[0].v, 0.5, 1e-9);
}

TEST(CurveBezier3, SearchAtASelfCrossingReturnsBothParameters) {
  // (0,0) -> (2,0) with c1 (3,2), c2 (-1,2): x = 14s^3 - 1.5s + 1 and
  // y = 6(1/4 - s^2) with s = t - 1/2, so the curve crosses itself at
  // (1, 6/7) for s = +-sqrt(1.5/14).
  const TBezier3 c = Cubic(0, 0, 3, 2, -1, 2, 2, 0);
  const double s0 = std::sqrt(1.5 / 14);
  const EPoint p = P(1, 6.0 / 7);
  for (unsigned flags : {0u, kParamStrict}) {
    EV t[4];
    ASSERT_EQ(c.GetParameter(p, t, 4, flags), 2) << flags;
    const double lo = std::min(t[0].v, t[1].v), hi = std::max(t[0].v, t[1].v);
    EXPECT_NEAR(lo, 0.5 - s0, 1e-6);
    EXPECT_NEAR(hi, 0.5 + s0, 1e-6);
    EXPECT_EQ(c.GetParameter(p, t, 1, flags), flags == 0 ? 2 : 1);  // loose counts all
  }
}

}  // namespace
}  // namespace Lattix
