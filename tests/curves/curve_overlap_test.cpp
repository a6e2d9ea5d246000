// Overlap splits of the curved classes: for the four ways two stretches of one
// curve can overlap, the relation code and the before / common / after pieces
// (contiguous, on the source curve, in the common direction), with the inputs
// left as they were; and the behaviour when the pools run dry.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "curve_test_support.h"
#include "curves/curve_pool.h"
#include "platform/fault_injection.h"

namespace Lattix {
namespace {

using namespace curve_test;

// The stretch [t0, t1] of c as a curve of c's class.
CurvePtr Stretch(const TCurve& c, double t0, double t1) {
  CurvePtr out = Empty(c);
  c.SubCurve(T(t0), T(t1), c.PointAt(T(t0)), c.PointAt(T(t1)), *out);
  return out;
}

// A curve of another class running along the same points as c.
enum class Other { kSame, kElevated, kSegment };

CurvePtr Recast(CurvePtr c, Other how) {
  if (how == Other::kElevated) {
    TBezier3 e;
    static_cast<const TBezier2&>(*c).ElevateToCubic(e);
    return Clone(e);
  }
  if (how == Other::kSegment) return Clone(TSegment(c->Start(), c->End()));
  return c;
}

struct OverlapShape {
  const char* name;
  double a0, a1, b0, b1;  // stretches of the source curve
  int code;
};

// The four overlap shapes with A the receiver.
const OverlapShape kShapes[] = {
    {"BInsideA", 0, 1, 0.25, 0.75, kRelationBInsideA},
    {"AInsideB", 0.25, 0.75, 0, 1, kRelationAInsideB},
    {"AStartsFirst", 0, 0.7, 0.3, 1, kRelationAStartsFirst},
    {"BStartsFirst", 0.3, 1, 0, 0.7, kRelationBStartsFirst},
};

struct SourceCase {
  const char* name;
  std::function<CurvePtr()> source;
  Other otherKind;  // B's class relative to A's
};

const SourceCase kSources[] = {
    // The arch (0,0)-(2,0) with control (1,2), both quadratics.
    {"Quad", [] { return Clone(Quad(0, 0, 1, 2, 2, 0)); }, Other::kSame},
    // A skew cubic, both cubics.
    {"Cubic", [] { return Clone(Cubic(0, 0, 1, 3, 3, -1, 4, 2)); }, Other::kSame},
    // The quarter circle, both conics.
    {"Conic", [] { return Clone(QuarterCircle()); }, Other::kSame},
    // A cubic A against a quadratic B of the same arch.
    {"CubicWithQuad", [] { return Clone(Quad(0, 0, 1, 2, 2, 0)); }, Other::kElevated},
    // A straight quadratic A against a segment B on its line.
    {"QuadWithSegment", [] { return Clone(Quad(0, 0, 1, 1, 2, 2)); }, Other::kSegment},
    // A parabolic conic (weight 1) against itself: its pieces become quadratics.
    {"ParabolicConic", [] { return Clone(Conic(0, 0, 1, 2, 2, 0, 1.0)); }, Other::kSame},
};

struct OverlapParam {
  SourceCase source;
  OverlapShape shape;
  bool reverseB;
};

std::vector<OverlapParam> AllOverlaps() {
  std::vector<OverlapParam> v;
  for (const SourceCase& s : kSources) {
    for (const OverlapShape& sh : kShapes) {
      for (bool r : {false, true}) v.push_back({s, sh, r});
    }
  }
  return v;
}

std::string OverlapName(const ::testing::TestParamInfo<OverlapParam>& info) {
  return std::string(info.param.source.name) + "_" + info.param.shape.name +
         (info.param.reverseB ? "_BReversed" : "");
}

class CurveOverlap : public ::testing::TestWithParam<OverlapParam> {
 protected:
  void SetUp() override { ASSERT_TRUE(pools.InitCurvePools()); }
  std::size_t Live() const {
    return pools.GetSegmentPool()->GetLiveCount() + pools.GetBezier2Pool()->GetLiveCount() +
           pools.GetBezier3Pool()->GetLiveCount() + pools.GetConicPool()->GetLiveCount();
  }
  TCurvePool pools;
};

TEST_P(CurveOverlap, CodeAndPieces) {
  const OverlapParam& k = GetParam();
  CurvePtr src = k.source.source();
  // A keeps the source's class; B is recast.  The curve of the higher rank is
  // the receiver: for the mixed sources that is the recast one.
  CurvePtr a = Stretch(*src, k.shape.a0, k.shape.a1);
  CurvePtr b = Stretch(*src, k.shape.b0, k.shape.b1);
  if (k.source.otherKind == Other::kElevated) {
    a = Recast(std::move(a), Other::kElevated);
  } else if (k.source.otherKind == Other::kSegment) {
    b = Recast(std::move(b), Other::kSegment);
  }
  if (k.reverseB) b->Reverse();
  const CurvePtr a0 = Clone(*a), b0 = Clone(*b);
  TCurve *before = nullptr, *common = nullptr, *after = nullptr;
  int code = -5;
  ASSERT_TRUE(a->SplitOverlap(false, *b, k.reverseB, false, pools, before, common, after, code))
      << Describe(*a) << " / " << Describe(*b);
  EXPECT_EQ(code, k.shape.code);
  ASSERT_TRUE(before && common && after);
  EXPECT_EQ(Live(), 3u);
  // Contiguous, exactly, in the common direction of travel.
  EXPECT_EQ(before->End().x.v, common->Start().x.v);
  EXPECT_EQ(before->End().y.v, common->Start().y.v);
  EXPECT_EQ(common->End().x.v, after->Start().x.v);
  EXPECT_EQ(common->End().y.v, after->Start().y.v);
  const double first = std::min(k.shape.a0, k.shape.b0);
  const double last = std::max(k.shape.a1, k.shape.b1);
  EXPECT_TRUE(NearReference(*src, first, before->Start(), 1e-12));
  EXPECT_TRUE(NearReference(*src, last, after->End(), 1e-12));
  const double lo = std::max(k.shape.a0, k.shape.b0);
  const double hi = std::min(k.shape.a1, k.shape.b1);
  EXPECT_TRUE(NearReference(*src, lo, common->Start(), 1e-9));
  EXPECT_TRUE(NearReference(*src, hi, common->End(), 1e-9));
  for (const TCurve* piece : {before, common, after}) {
    for (double u : {0.3, 0.6}) {
      const EPoint p = piece->PointAt(T(u));
      EXPECT_LT(DistanceToCurve(*src, p.x.v, p.y.v), 1e-9) << Describe(*piece);
    }
    // A parabolic conic's pieces have become quadratics, except a common
    // piece that is a copy of a whole input.
    const bool copied = piece == common && (code == kRelationBInsideA || code == kRelationAInsideB);
    if (src->GetTypeRank() == kRankConic && !static_cast<const TConic&>(*src).IsElliptic() &&
        !copied) {
      EXPECT_EQ(piece->GetTypeRank(), kRankBezier2);
    }
  }
  // The inputs are unchanged (reversals undone).
  EXPECT_EQ(a->Compare(*a0), 1);
  EXPECT_EQ(b->Compare(*b0), 1);
  for (TCurve* piece : {before, common, after}) piece->ReleaseToPool(pools);
  EXPECT_EQ(Live(), 0u);
}

INSTANTIATE_TEST_SUITE_P(CurveClasses, CurveOverlap, ::testing::ValuesIn(AllOverlaps()),
                         OverlapName);

TEST(CurveOverlapCases, CurvesThatOnlyTouchOrCrossDoNotOverlap) {
  TCurvePool pools;
  ASSERT_TRUE(pools.InitCurvePools());
  TCurve *before = nullptr, *common = nullptr, *after = nullptr;
  int code = -5;
  // Two arches meeting end to start.
  TBezier2 a = Quad(0, 0, 1, 2, 2, 0), b = Quad(2, 0, 3, 2, 4, 0);
  EXPECT_FALSE(a.SplitOverlap(false, b, false, false, pools, before, common, after, code));
  EXPECT_EQ(code, 0);
  // An arch and its mirror image crossing it.
  TBezier2 m = Quad(0, 1, 1, -1, 2, 1);
  EXPECT_FALSE(a.SplitOverlap(false, m, false, false, pools, before, common, after, code));
  // A cubic S and its mirror image with the controls paired the other way.
  TBezier3 s = Cubic(0, 0, 1, 1, 2, -1, 3, 0), s2 = Cubic(0, 0, 2, -1, 1, 1, 3, 0);
  EXPECT_FALSE(s.SplitOverlap(false, s2, false, false, pools, before, common, after, code));
  EXPECT_EQ(before, nullptr);
  EXPECT_EQ(pools.GetBezier2Pool()->GetLiveCount() + pools.GetBezier3Pool()->GetLiveCount(), 0u);
}

TEST(CurveOverlapCases, ConicWithItsOwnCopy) {
  // The quarter circle against a copy of itself, then against its reversed
  // copy taken reversed: B fills A, with before and after of zero length.
  TCurvePool pools;
  ASSERT_TRUE(pools.InitCurvePools());
  for (bool reversed : {false, true}) {
    TConic a = QuarterCircle(), b = QuarterCircle();
    if (reversed) b.Reverse();
    TCurve *before = nullptr, *common = nullptr, *after = nullptr;
    int code = 0;
    ASSERT_TRUE(a.SplitOverlap(false, b, reversed, false, pools, before, common, after, code));
    EXPECT_EQ(code, kRelationBInsideA);
    EXPECT_EQ(before->GetApproxLength(), 0.0);
    EXPECT_EQ(after->GetApproxLength(), 0.0);
    EXPECT_EQ(common->Compare(QuarterCircle()), 1);
    for (TCurve* p : {before, common, after}) p->ReleaseToPool(pools);
  }
}

// When the pools cannot give all three pieces the split hands back what it
// took, reports kRelationNoMemory and leaves both curves as they were.
TEST(CurveOverlapCases, ExhaustedPoolIsReportedAndNothingLeaks) {
  TCurvePool pools;
  ASSERT_TRUE(pools.InitCurvePools());
  std::vector<TBezier2*> taken;
  {
    ScopedFaultBudget budget(0, kFaultReserve | kFaultCommit);
    while (TBezier2* q = pools.NewBezier2()) taken.push_back(q);
  }
  // No region could be had at all: the quadratic pool gives nothing.
  ASSERT_TRUE(taken.empty());
  TBezier2 a = Quad(0, 0, 1, 2, 2, 0);
  CurvePtr b = Stretch(a, 0.25, 0.75);
  b->Reverse();
  const TBezier2 a0 = a;
  const CurvePtr b0 = Clone(*b);
  TCurve *before = nullptr, *common = nullptr, *after = nullptr;
  int code = 0;
  EXPECT_FALSE(a.SplitOverlap(false, *b, true, false, pools, before, common, after, code));
  EXPECT_EQ(code, kRelationNoMemory);
  EXPECT_EQ(before, nullptr);
  EXPECT_EQ(common, nullptr);
  EXPECT_EQ(a.Compare(a0), 1);
  EXPECT_EQ(b->Compare(*b0), 1);
  EXPECT_EQ(pools.GetBezier2Pool()->GetLiveCount(), 0u);
  // A cubic receiver gets its own two pieces, then B's quadratic fails: the
  // cubics go back.
  TBezier3 c;
  a.ElevateToCubic(c);
  const TBezier3 c0 = c;
  EXPECT_FALSE(c.SplitOverlap(false, *b, true, false, pools, before, common, after, code));
  EXPECT_EQ(code, kRelationNoMemory);
  EXPECT_EQ(c.Compare(c0), 1);
  EXPECT_EQ(pools.GetBezier3Pool()->GetLiveCount(), 0u);
  EXPECT_NE(pools.GetBezier3Pool()->GetTotalReserved(), 0u);  // they were taken
}

}  // namespace
}  // namespace Lattix
