// The straight segment: point location, axis crossings, area terms, exact
// comparison and the overlap split with its relation codes.
#include <gtest/gtest.h>

#include <cmath>

#include <lattix/simple_path.h>

#include <vector>

#include "curve_test_support.h"
#include "curves/curve_pool.h"
#include "platform/fault_injection.h"

namespace Lattix {
namespace {

using namespace curve_test;

TEST(CurveSegment, ZeroLengthSegmentFindsOnlyItsPoint) {
  // A segment whose ends coincide at (1, 1).
  const TSegment s = Seg(1, 1, 1, 1);
  EV t{7, 7};
  EXPECT_EQ(s.GetParameter(P(1, 1), &t, 1, 0), 1);
  EXPECT_EQ(t.v, 0.0);  // both ends match: the start wins
  EXPECT_EQ(t.e, 0.0);
  EXPECT_EQ(s.GetParameter(P(2, 2), &t, 1, 0), 0);
  EXPECT_EQ(s.GetParameter(P(2, 2), &t, 1, kParamStrict), 0);
}

TEST(CurveSegment, RangeRuleAcceptsBeyondTheEndOnlyWithinTolerance) {
  // The segment (0,0)-(2,0); points just beyond and clearly beyond its end.
  const TSegment s = Seg(0, 0, 2, 0);
  EV t;
  EXPECT_EQ(s.GetParameter(P(2 + 1e-13, 0), &t, 1, kParamEndRange), 1);
  EXPECT_GT(t.v, 1.0);
  EXPECT_EQ(s.GetParameter(P(2.1, 0), &t, 1, kParamEndRange), 0);
  EXPECT_EQ(s.GetParameter(P(-0.1, 0), &t, 1, kParamEndRange), 0);
  // Without the range rule a point on the line beyond the end is on it.
  EXPECT_EQ(s.GetParameter(P(2.1, 0), &t, 1, 0), 1);
  EXPECT_NEAR(t.v, 1.05, 1e-15);
  // Off the line.
  EXPECT_EQ(s.GetParameter(P(1, 1e-6), &t, 1, 0), 0);
}

TEST(CurveSegment, StrictSearchDecidesWithinBounds) {
  // (0,0)-(1,1) and a point 1e-13 off it: within tolerance, not within bounds.
  const TSegment s = Seg(0, 0, 1, 1);
  EV t;
  EXPECT_EQ(s.GetParameter(P(0.5, 0.5 + 1e-13), &t, 1, 0), 1);
  EXPECT_EQ(s.GetParameter(P(0.5, 0.5 + 1e-13), &t, 1, kParamStrict), 0);
  EXPECT_EQ(s.GetParameter(P(0.5, 0.5), &t, 1, kParamStrict), 1);
  EXPECT_EQ(t.v, 0.5);
}

TEST(CurveSegment, XAtYOfSlopedAndLevelSegments) {
  EV x;
  // (0,0)-(2,2): x = y inside, nothing outside.
  const TSegment d = Seg(0, 0, 2, 2);
  ASSERT_TRUE(d.XAtY(P(0, 1), x));
  EXPECT_DOUBLE_EQ(x.v, 1.0);
  EXPECT_FALSE(d.XAtY(P(0, 3), x));
  ASSERT_TRUE(d.XAtY(P(0, 2 + 1e-16), x));  // beyond the end within its bound
  EXPECT_EQ(x.v, 2.0);
  // The level segment (0,1)-(2,1) at its own height: the query's x between
  // the ends, the nearer end's x beyond them.
  const TSegment h = Seg(0, 1, 2, 1);
  ASSERT_TRUE(h.XAtY(P(0.5, 1), x));
  EXPECT_EQ(x.v, 0.5);
  ASSERT_TRUE(h.XAtY(P(2 + 1e-15, 1), x));
  EXPECT_EQ(x.v, 2.0);
  EXPECT_FALSE(h.XAtY(P(0.5, 1.5), x));
}

TEST(CurveSegment, CrossAxisLineCases) {
  EV c[3], t[3];
  const TSegment d = Seg(0, 0, 2, 2);
  ASSERT_EQ(d.CrossAxisLine(true, 1.0, c, t), 1);
  EXPECT_DOUBLE_EQ(c[0].v, 1.0);
  EXPECT_DOUBLE_EQ(t[0].v, 0.5);
  EXPECT_EQ(d.CrossAxisLine(true, 3.0, c, t), 0);
  ASSERT_EQ(d.CrossAxisLine(false, 0.5, c, nullptr), 1);
  EXPECT_DOUBLE_EQ(c[0].v, 0.5);
  const TSegment h = Seg(0, 1, 2, 1);
  EXPECT_EQ(h.CrossAxisLine(true, 1.0, c, t), -1);
  EXPECT_EQ(h.CrossAxisLine(true, 1.5, c, t), 0);
  const TSegment v = Seg(3, -1, 3, 4);
  EXPECT_EQ(v.CrossAxisLine(false, 3.0, c, t), -1);
}

TEST(CurveSegment, AreaTermsOfTheUnitSquareSumToMinusItsArea) {
  // The counter-clockwise unit square.
  const TSegment sides[4] = {Seg(0, 0, 1, 0), Seg(1, 0, 1, 1), Seg(1, 1, 0, 1), Seg(0, 1, 0, 0)};
  double sum = 0;
  for (const TSegment& s : sides) sum += s.GetAreaTerm().v;
  EXPECT_EQ(sum, -1.0);
}

TEST(CurveSegment, CompareIsExactWhileIsSameCurveUsesBounds) {
  const TSegment a = Seg(0, 0, 1, 1);
  const TSegment b = Seg(0, 0, 1, std::nextafter(1.0, 2.0));
  EXPECT_EQ(a.Compare(b), 0);
  EXPECT_TRUE(a.IsSameCurve(b));
  EXPECT_EQ(a.Compare(Seg(1, 1, 0, 0)), -1);
  EXPECT_EQ(a.Compare(Quad(0, 0, 0.5, 0.5, 1, 1)), 0);  // another class
  EXPECT_FALSE(a.IsSameCurve(Seg(0, 0, 1, 1.001)));
}

TEST(CurveSegment, SplitYMonotoneAllocatesNothing) {
  ScopedFaultBudget budget(0, kFaultHeap);
  TCurve* pieces = nullptr;
  int count = 0;
  EXPECT_EQ(Seg(0, 0, 1, 5).SplitYMonotone(&pieces, &count), 0);
  EXPECT_EQ(budget.Calls(), 0u);
  EXPECT_EQ(pieces, nullptr);
}

// --- overlap split --------------------------------------------------------------------

struct OverlapCase {
  const char* geometry;
  double a[4];  // A: x0, y0, x1, y1
  double b[4];
  bool reverseA, reverseB;
  int code;
  double before[4], common[4], after[4];
};

const OverlapCase kOverlaps[] = {
    {"B inside A", {0, 0, 4, 0}, {1, 0, 3, 0}, false, false, 39,
     {0, 0, 1, 0}, {1, 0, 3, 0}, {3, 0, 4, 0}},
    {"A inside B", {1, 0, 3, 0}, {0, 0, 4, 0}, false, false, 114,
     {0, 0, 1, 0}, {1, 0, 3, 0}, {3, 0, 4, 0}},
    {"A starts first", {0, 0, 2, 0}, {1, 0, 3, 0}, false, false, 99,
     {0, 0, 1, 0}, {1, 0, 2, 0}, {2, 0, 3, 0}},
    {"B starts first", {1, 0, 3, 0}, {0, 0, 2, 0}, false, false, 54,
     {0, 0, 1, 0}, {1, 0, 2, 0}, {2, 0, 3, 0}},
    // B given backwards and taken reversed.
    {"B inside A, B reversed", {0, 0, 4, 0}, {3, 0, 1, 0}, false, true, 39,
     {0, 0, 1, 0}, {1, 0, 3, 0}, {3, 0, 4, 0}},
    // Both given backwards and taken reversed, on a sloped line.
    {"A starts first, both reversed", {2, 2, 0, 0}, {3, 3, 1, 1}, true, true, 99,
     {0, 0, 1, 1}, {1, 1, 2, 2}, {2, 2, 3, 3}},
    // A and B the same segment.
    {"same segment", {0, 0, 2, 1}, {0, 0, 2, 1}, false, false, 39,
     {0, 0, 0, 0}, {0, 0, 2, 1}, {2, 1, 2, 1}},
};

class SegmentOverlap : public ::testing::TestWithParam<OverlapCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(pools.InitCurvePools()); }
  TCurvePool pools;
};

void ExpectSegment(const TCurve* c, const double* e, const char* what) {
  ASSERT_NE(c, nullptr) << what;
  EXPECT_EQ(c->GetTypeRank(), kRankSegment) << what;
  EXPECT_NEAR(c->Start().x.v, e[0], 1e-14) << what;
  EXPECT_NEAR(c->Start().y.v, e[1], 1e-14) << what;
  EXPECT_NEAR(c->End().x.v, e[2], 1e-14) << what;
  EXPECT_NEAR(c->End().y.v, e[3], 1e-14) << what;
}

TEST_P(SegmentOverlap, RelationCodeAndPieces) {
  const OverlapCase& k = GetParam();
  TSegment a = Seg(k.a[0], k.a[1], k.a[2], k.a[3]);
  TSegment b = Seg(k.b[0], k.b[1], k.b[2], k.b[3]);
  const TSegment a0 = a, b0 = b;
  TCurve *before = nullptr, *common = nullptr, *after = nullptr;
  int code = -7;
  ASSERT_TRUE(a.SplitOverlap(k.reverseA, b, k.reverseB, false, pools, before, common, after, code))
      << k.geometry;
  EXPECT_EQ(code, k.code) << k.geometry;
  ExpectSegment(before, k.before, "before");
  ExpectSegment(common, k.common, "common");
  ExpectSegment(after, k.after, "after");
  // The inputs are as they were.
  EXPECT_EQ(a.Compare(a0), 1);
  EXPECT_EQ(b.Compare(b0), 1);
  EXPECT_EQ(pools.GetSegmentPool()->GetLiveCount(), 3u);
  before->ReleaseToPool(pools);
  common->ReleaseToPool(pools);
  after->ReleaseToPool(pools);
  EXPECT_EQ(pools.GetSegmentPool()->GetLiveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(CurveSegment, SegmentOverlap, ::testing::ValuesIn(kOverlaps));

TEST(CurveSegment, SplitOverlapOfSegmentsThatOnlyTouchFails) {
  // (0,0)-(1,0) and (1,0)-(2,0) share an end and nothing else; a crossing
  // pair shares a point only.
  TCurvePool pools;
  ASSERT_TRUE(pools.InitCurvePools());
  TCurve *before = nullptr, *common = nullptr, *after = nullptr;
  int code = -7;
  TSegment a = Seg(0, 0, 1, 0), b = Seg(1, 0, 2, 0);
  EXPECT_FALSE(a.SplitOverlap(false, b, false, false, pools, before, common, after, code));
  EXPECT_EQ(code, 0);
  TSegment c = Seg(0, 0, 2, 2), d = Seg(0, 2, 2, 0);
  EXPECT_FALSE(c.SplitOverlap(false, d, false, false, pools, before, common, after, code));
  EXPECT_EQ(before, nullptr);
  EXPECT_EQ(pools.GetSegmentPool()->GetLiveCount(), 0u);
}

TEST(CurveSegment, SplitOverlapWithExhaustedPoolReportsAndKeepsInputs) {
  // B = (1,0)-(3,0) inside A = (0,0)-(4,0), with only two segments left to
  // be had.
  TCurvePool pools;
  ASSERT_TRUE(pools.InitCurvePools());
  std::vector<TSegment*> taken;
  {
    ScopedFaultBudget budget(0, kFaultReserve | kFaultCommit);
    while (TSegment* s = pools.NewSegment()) taken.push_back(s);
  }
  ASSERT_GE(taken.size(), 2u);
  pools.ReleaseSegment(taken.back());
  taken.pop_back();
  pools.ReleaseSegment(taken.back());
  taken.pop_back();
  const std::size_t live = pools.GetSegmentPool()->GetLiveCount();
  TSegment a = Seg(4, 0, 0, 0), b = Seg(1, 0, 3, 0);
  const TSegment a0 = a;
  TCurve *before = nullptr, *common = nullptr, *after = nullptr;
  int code = 0;
  ScopedFaultBudget budget(0, kFaultReserve | kFaultCommit);
  EXPECT_FALSE(a.SplitOverlap(true, b, false, false, pools, before, common, after, code));
  EXPECT_EQ(code, kRelationNoMemory);
  EXPECT_EQ(before, nullptr);
  EXPECT_EQ(a.Compare(a0), 1);  // the reversal was undone
  EXPECT_EQ(pools.GetSegmentPool()->GetLiveCount(), live);
  for (TSegment* s : taken) pools.ReleaseSegment(s);
}

TEST(CurveSegment, AppendToPathAddsALine) {
  SimplePath path;
  path.MoveTo(DPoint{0, 0});
  Seg(0, 0, 3, 4).AppendToPath(path);
  ASSERT_EQ(path.get_Size(), 2u);
  EXPECT_EQ(path.Back().type, 1u);
  EXPECT_EQ(path.Back().reserved, 0u);
  EXPECT_EQ(path.Back().point.x, 3.0);
  EXPECT_EQ(path.get_CurveTypes(), 1u | 8u);
}

TEST(CurveSegment, LengthCentroidAndDerivatives) {
  const TSegment s = Seg(1, 1, 4, 5);
  EXPECT_EQ(s.GetLength().v, 5.0);
  const EPoint c = s.GetControlCentroid();
  EXPECT_EQ(c.x.v, 2.5);
  EXPECT_EQ(c.y.v, 3.0);
  EPoint d;
  s.DerivativeAt(T(0.3), d);
  EXPECT_EQ(d.x.v, 3.0);
  EXPECT_EQ(d.y.v, 4.0);
  s.SecondDerivativeAt(T(0.3), d);
  EXPECT_EQ(d.x.v, 0.0);
  EXPECT_EQ(d.y.e, 0.0);
  EXPECT_TRUE(s.AsSegment(nullptr, true));
}

}  // namespace
}  // namespace Lattix
