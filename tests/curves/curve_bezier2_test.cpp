// The quadratic Bezier curve: monotone split, axis crossings, the box search
// behind the loose parameter search, straightness, length, end replacement
// and elevation.
#include <gtest/gtest.h>

#include <cmath>

#include "curve_test_support.h"
#include "curves/curve_pool.h"
#include "curves/segment_curve_intersect.h"
#include "platform/fault_injection.h"

namespace Lattix {
namespace {

using namespace curve_test;

// The arch (0,0) -> (2,0) with control (1,2): apex (1,1) at t = 0.5.
TBezier2 Arch() { return Quad(0, 0, 1, 2, 2, 0); }

TEST(CurveBezier2, ArchSplitsIntoTwoMonotonePiecesAtItsApex) {
  const TBezier2 q = Arch();
  TCurve* block = nullptr;
  int count = 0;
  ASSERT_EQ(q.SplitYMonotone(&block, &count), 1);
  ASSERT_EQ(count, 2);
  const TBezier2* a = static_cast<const TBezier2*>(CurveInBlock(block, q.GetSize(), 0));
  const TBezier2* b = static_cast<const TBezier2*>(CurveInBlock(block, q.GetSize(), 1));
  EXPECT_EQ(a->End().x.v, 1.0);
  EXPECT_EQ(a->End().y.v, 1.0);
  EXPECT_EQ(a->Control().y.v, 1.0);
  EXPECT_EQ(b->Control().y.v, 1.0);
  EXPECT_TRUE(a->IsMonotone());
  EXPECT_TRUE(b->IsMonotone());
  FreeCurveBlock(block, count, q.GetSize());
}

TEST(CurveBezier2, SplitYMonotoneReportsOutOfMemory) {
  ScopedFaultBudget budget(0, kFaultHeap);
  TCurve* block = nullptr;
  int count = 0;
  EXPECT_EQ(Arch().SplitYMonotone(&block, &count), -1);
  EXPECT_EQ(block, nullptr);
}

TEST(CurveBezier2, XAtYAndCrossAxisLineOfTheArch) {
  const TBezier2 q = Arch();
  EV x;
  ASSERT_TRUE(q.XAtY(P(0, 1), x));  // the double root at the apex
  EXPECT_NEAR(x.v, 1.0, 1e-15);
  EV c[3], t[3];
  ASSERT_EQ(q.CrossAxisLine(true, 0.5, c, t), 2);
  EXPECT_NEAR(t[0].v, 0.1464466094067262, 1e-15);
  EXPECT_NEAR(t[1].v, 0.8535533905932738, 1e-15);
  EXPECT_NEAR(c[0].v, 0.2928932188134524, 1e-15);
  EXPECT_NEAR(c[1].v, 1.7071067811865476, 1e-15);
  EValueRect box;
  q.GetBounds(box);
  EXPECT_EQ(box.xmin.v, 0.0);
  EXPECT_EQ(box.ymin.v, 0.0);
  EXPECT_EQ(box.xmax.v, 2.0);
  EXPECT_NEAR(box.ymax.v, 1.0, 1e-15);
}

TEST(CurveBezier2, XAtYOfALevelCurve) {
  // The straight quadratic (0,1) -> (4,1) lying on y = 1.
  const TBezier2 q = Quad(0, 1, 2, 1, 4, 1);
  EV x;
  ASSERT_TRUE(q.XAtY(P(-3, 1), x));
  EXPECT_EQ(x.v, 0.0);
  ASSERT_TRUE(q.XAtY(P(1.5, 1), x));
  EXPECT_EQ(x.v, 1.5);
  ASSERT_TRUE(q.XAtY(P(9, 1), x));
  EXPECT_EQ(x.v, 4.0);
}

TEST(CurveBezier2, LooseParameterSearch) {
  const TBezier2 q = Arch();
  EV t[4];
  ASSERT_EQ(q.GetParameter(q.PointAt(T(0.3)), t, 4, 0), 1);
  EXPECT_NEAR(t[0].v, 0.3, 1e-12);
  ASSERT_EQ(q.GetParameter(P(0, 0), t, 4, 0), 1);
  EXPECT_EQ(t[0].v, 0.0);
  EXPECT_EQ(t[0].e, 0.0);
}

TEST(CurveBezier2, BoxSearchCases) {
  const TBezier2 q = Arch();
  EV t[TBezier2::kMaxBoxParameters];
  // A box the curve does not reach.
  EXPECT_EQ(q.FindParametersInBox(5, 0.1, 5, 0.1, t), 0);
  EXPECT_EQ(q.FindParametersInBox(1, 0.1, 0.5, 0.1, t), 0);  // under the arch
  // A small box around an interior point: two crossings, their mid-parameter.
  const EPoint p = q.PointAt(T(0.4));
  ASSERT_EQ(q.FindParametersInBox(p.x.v, 1e-6, p.y.v, 1e-6, t), 1);
  EXPECT_NEAR(t[0].v, 0.4, 1e-6);
  // A box around the start, crossed once: the start itself.
  ASSERT_EQ(q.FindParametersInBox(0, 1e-3, 0, 1e-3, t), 1);
  EXPECT_EQ(t[0].v, 0.0);
  // A box around the end.
  ASSERT_EQ(q.FindParametersInBox(2, 1e-3, 0, 1e-3, t), 1);
  EXPECT_EQ(t[0].v, 1.0);
  // A wide box across the arch's two legs: one stretch per leg.
  ASSERT_EQ(q.FindParametersInBox(1, 2, 0.25, 0.05, t), 2);
  EXPECT_LT(t[0].v, 0.5);
  EXPECT_GT(t[1].v, 0.5);
}

// The loose search of a point whose coordinates are exactly zero (errors 0)
// used to look in a box of zero size, whose sides are points, and never
// found it.  The box now never collapses below the curve's own precision.
TEST(CurveBezier2, LooseSearchFindsTheOriginOnTheCurve) {
  // (-1,1) -> (1,1), control (0,-1): passes through (0,0) at t = 0.5.
  const TBezier2 q = Quad(-1, 1, 0, -1, 1, 1);
  EV t[4];
  ASSERT_EQ(q.GetParameter(EPoint{EV(0, 0), EV(0, 0)}, t, 4, kParamEndRange), 1);
  EXPECT_NEAR(t[0].v, 0.5, 1e-9);
  // A curve lying on y = 0 and a point on it with y error 0.
  const TBezier2 flat = Quad(0, 0, 1, 0, 2, 0);
  ASSERT_GE(flat.GetParameter(P(1.5, 0), t, 4, kParamEndRange), 1);
  EXPECT_NEAR(t[0].v, 0.75, 1e-9);
  // Points near, not on, stay off.
  EXPECT_EQ(q.GetParameter(P(0, 1e-9), t, 4, 0), 0);
}

// A quadratic folded back onto its line passes every point of its return
// stretch twice, at the same place: the box search must keep both passes
// apart rather than average them into the turning point.
TEST(CurveBezier2, LooseSearchOnAFoldedCurveFindsBothPasses) {
  // Down the line x = -2 from y = 2 to the turning point y = 2/3 at t = 2/3,
  // then back up to y = 1: y(t) = 2 - 4t + 3t^2 takes its value at t = 0.37
  // again at t = 4/3 - 0.37.
  const TBezier2 q = Quad(-2, 2, -2, 0, -2, 1);
  EV t[4];
  ASSERT_EQ(q.GetParameter(q.PointAt(T(0.37)), t, 4, kParamEndRange), 2);
  EXPECT_NEAR(t[0].v, 0.37, 1e-6);
  EXPECT_NEAR(t[1].v, 4.0 / 3 - 0.37, 1e-6);
}

TEST(CurveBezier2, StraightnessAndLength) {
  const TBezier2 straight = Quad(0, 0, 1, 0, 2, 0);
  TSegment s;
  ASSERT_TRUE(straight.AsSegment(&s, true));
  EXPECT_EQ(s.End().x.v, 2.0);
  EXPECT_DOUBLE_EQ(straight.GetLength().v, 2.0);
  EXPECT_FALSE(Arch().AsSegment(nullptr, false));
  EXPECT_FALSE(Quad(0, 0, 1, 1, 0, 0).AsSegment(nullptr, false));  // ends coincide
  // Nearly straight: loose but not strict.
  const TBezier2 near = Quad(0, 1, 1, 1 + 4e-14, 2, 1);
  EXPECT_TRUE(near.AsSegment(nullptr, false));
  EXPECT_FALSE(near.AsSegment(nullptr, true));
}

TEST(CurveBezier2, SetEndPointKeepsTheControlMonotone) {
  // (0,0) -> (2,2), control (1,1.5): the new end (3,1) lies below the
  // control in y, the old one above: the control's y moves onto the end's.
  TBezier2 q = Quad(0, 0, 1, 1.5, 2, 2);
  q.SetEndPoint(P(3, 1));
  EXPECT_EQ(q.Control().y.v, 1.0);
  EXPECT_EQ(q.Control().x.v, 1.0);  // x keeps its side
  EXPECT_TRUE(q.IsMonotone());
  // An end moved level with the control keeps the control.
  TBezier2 r = Quad(0, 0, 1, 1.5, 2, 2);
  r.SetStartPoint(P(0, 1.5));
  EXPECT_EQ(r.Control().y.v, 1.5);
}

TEST(CurveBezier2, ForceMonotoneMovesTheControlToTheNearerEnd) {
  TBezier2 q = Quad(0, 0, 1, 2, 2, 0.5);
  EXPECT_FALSE(q.IsMonotone());
  EXPECT_TRUE(q.ForceMonotone());
  EXPECT_EQ(q.Control().y.v, 0.5);
  EXPECT_TRUE(q.IsMonotone());
  EXPECT_FALSE(q.ForceMonotone());
}

TEST(CurveBezier2, ElevateToCubicKeepsTheCurve) {
  const TBezier2 q = Arch();
  TBezier3 c;
  q.ElevateToCubic(c);
  EXPECT_NEAR(c.Control1().x.v, 2.0 / 3, 1e-15);
  EXPECT_NEAR(c.Control1().y.v, 4.0 / 3, 1e-15);
  EXPECT_NEAR(c.Control2().x.v, 4.0 / 3, 1e-15);
  EXPECT_NEAR(c.Control2().y.v, 4.0 / 3, 1e-15);
  for (double t : {0.1, 0.5, 0.7}) {
    EXPECT_TRUE(NearReference(q, t, c.PointAt(T(t)), 1e-15));
  }
  EXPECT_TRUE(c.IsSameCurve(q));
  EXPECT_TRUE(q.IsSameCurve(c));
}

TEST(CurveBezier2, ClosedArchAreaIsFourThirds) {
  const TBezier2 q = Arch();
  const double sum = q.GetAreaTerm().v + Seg(2, 0, 0, 0).GetAreaTerm().v;
  EXPECT_NEAR(sum, 4.0 / 3, 1e-14);
}

TEST(CurveBezier2, CompareIsExactAndKnowsTheClass) {
  const TBezier2 q = Arch();
  TBezier2 r = Quad(2, 0, 1, 2, 0, 0);
  EXPECT_EQ(q.Compare(r), -1);
  TBezier2 bit = Quad(0, 0, 1, std::nextafter(2.0, 3.0), 2, 0);
  EXPECT_EQ(q.Compare(bit), 0);
  EXPECT_TRUE(q.IsSameCurve(bit));
  TBezier3 c;
  q.ElevateToCubic(c);
  EXPECT_EQ(q.Compare(c), 0);
}

TEST(CurveBezier2, IsSameCurveWithAStraightSegment) {
  const TBezier2 straight = Quad(0, 0, 1, 0, 2, 0);
  EXPECT_TRUE(straight.IsSameCurve(Seg(0, 0, 2, 0)));
  EXPECT_TRUE(Seg(2, 0, 0, 0).IsSameCurve(straight));
  EXPECT_FALSE(Arch().IsSameCurve(Seg(0, 0, 2, 0)));
}

TEST(CurveBezier2, TangentSegmentAtTheApexMeetsOnce) {
  EV s[2], t[2];
  ASSERT_EQ(IntersectSegmentBezier2(Seg(0, 1, 2, 1), Arch(), s, t), 1);
  EXPECT_NEAR(t[0].v, 0.5, 1e-7);
  EXPECT_NEAR(s[0].v, 0.5, 1e-7);
}

TEST(CurveBezier2, SegmentAlongAStraightCurveMeetsNothing) {
  EV s[2], t[2];
  EXPECT_EQ(IntersectSegmentBezier2(Seg(-1, 0, 3, 0), Quad(0, 0, 1, 0, 2, 0), s, t), 0);
  EXPECT_EQ(IntersectSegmentBezier2(Seg(1, 1, 1, 1), Arch(), s, t), 0);  // no length
}

}  // namespace
}  // namespace Lattix
