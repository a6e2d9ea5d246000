// The four curve pools of an engine run: allocation and release with counts,
// pending resets, failed growth, and the replacement of non-elliptic conics
// by quadratics without ever handing storage to the wrong pool.
#include <gtest/gtest.h>

#include <vector>

#include "curve_test_support.h"
#include "curves/curve_pool.h"
#include "platform/fault_injection.h"

namespace Lattix {
namespace {

using namespace curve_test;

// Gives each test a fresh, initialised pool set; the ASSERT in SetUp keeps the body from running
// if that fails. The tests take curves from the pools, release them through the base class, and
// read the live counts to see which pool a slot came from or went back to. Where memory must run
// out, a fault budget in a narrow scope refuses system calls, and normal behaviour returns when
// the scope ends.
class CurvePools : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pools.InitCurvePools()); }
  TCurvePool pools;
};

TEST_F(CurvePools, EachClassComesFromItsOwnPool) {
  TCurve* s = pools.NewSegment();
  TCurve* q = pools.NewBezier2();
  TCurve* c = pools.NewBezier3();
  TCurve* k = pools.NewConic();
  ASSERT_TRUE(s && q && c && k);
  EXPECT_EQ(s->GetTypeRank(), kRankSegment);
  EXPECT_EQ(q->GetTypeRank(), kRankBezier2);
  EXPECT_EQ(c->GetTypeRank(), kRankBezier3);
  EXPECT_EQ(k->GetTypeRank(), kRankConic);
  EXPECT_EQ(pools.GetSegmentPool()->GetLiveCount(), 1u);
  EXPECT_EQ(pools.GetConicPool()->GetLiveCount(), 1u);
  // NewFromPool gives the receiver's class.
  TCurve* k2 = k->NewFromPool(pools);
  ASSERT_NE(k2, nullptr);
  EXPECT_EQ(k2->GetTypeRank(), kRankConic);
  EXPECT_EQ(pools.GetConicPool()->GetLiveCount(), 2u);
  // The order matters: k2 is released after k, so its slot is the one the conic pool must hand out
  // next.
  for (TCurve* x : {s, q, c, k, k2}) x->ReleaseToPool(pools);
  EXPECT_EQ(pools.GetSegmentPool()->GetLiveCount(), 0u);
  EXPECT_EQ(pools.GetBezier2Pool()->GetLiveCount(), 0u);
  EXPECT_EQ(pools.GetBezier3Pool()->GetLiveCount(), 0u);
  EXPECT_EQ(pools.GetConicPool()->GetLiveCount(), 0u);
  // Freed storage is handed out again, last in first out.
  EXPECT_EQ(static_cast<TCurve*>(pools.NewConic()), k2);
}

TEST_F(CurvePools, OnlyTheSegmentPoolReservesAtCreation) {
  EXPECT_GT(pools.GetSegmentPool()->GetTotalReserved(), 0u);
  EXPECT_EQ(pools.GetSegmentPool()->GetInitialCount(), TCurvePool::kSegmentInitialCount);
  // The other three pools exist but hold no region until their first allocation, which is why a
  // first NewBezier2 can be made to fail by refusing memory.
  EXPECT_EQ(pools.GetBezier2Pool()->GetTotalReserved(), 0u);
  EXPECT_EQ(pools.GetBezier3Pool()->GetTotalReserved(), 0u);
  EXPECT_EQ(pools.GetConicPool()->GetTotalReserved(), 0u);
  EXPECT_TRUE(pools.GetConicPool()->IsTopDown());
}

TEST_F(CurvePools, PendingResetRunsWhenTheLastCurveComesBack) {
  TCurve* a = pools.NewBezier3();
  TCurve* b = pools.NewBezier3();
  // With two curves live the reset cannot run, so it returns false and stays pending; the first
  // release leaves one live and changes nothing.
  EXPECT_FALSE(pools.GetBezier3Pool()->Reset(false));
  EXPECT_TRUE(pools.GetBezier3Pool()->IsResetPending());
  a->ReleaseToPool(pools);
  EXPECT_TRUE(pools.GetBezier3Pool()->IsResetPending());
  b->ReleaseToPool(pools);
  EXPECT_FALSE(pools.GetBezier3Pool()->IsResetPending());
  EXPECT_EQ(pools.GetBezier3Pool()->GetLiveCount(), 0u);
  EXPECT_NE(pools.NewBezier3(), nullptr);
}

TEST_F(CurvePools, AfterAFailedGrowthAllocationFailsAtOnce) {
  ScopedFaultBudget budget(0, kFaultReserve | kFaultCommit);
  EXPECT_EQ(pools.NewBezier2(), nullptr);  // its first region cannot be had
  // Refused attempts count as calls too, so an unchanged count after the second NewBezier2 shows
  // that it failed from the pool's own state.
  const auto calls = budget.Calls();
  EXPECT_GT(calls, 0u);
  EXPECT_TRUE(pools.GetBezier2Pool()->IsFailed());
  EXPECT_EQ(pools.NewBezier2(), nullptr);
  EXPECT_EQ(budget.Calls(), calls);  // no second try at the system
}

TEST(CurvePoolSet, WithoutPoolsNothingIsHanded) {
  TCurvePool none;
  EXPECT_EQ(none.NewSegment(), nullptr);
  EXPECT_EQ(none.NewConic(), nullptr);
  TCurve* c = nullptr;
  EXPECT_FALSE(none.ReplaceConicByBezier2(c));
}

TEST(CurvePoolSet, InitFailsCleanlyWhenHeadersCannotBeHad) {
  TCurvePool pools;
  {
    // Two heap allocations succeed and the third fails, so initialisation stops part way. No pool
    // may stay visible after that, and the same object must accept a second try.
    ScopedFaultBudget budget(2, kFaultHeap);
    EXPECT_FALSE(pools.InitCurvePools());
  }
  EXPECT_EQ(pools.GetSegmentPool(), nullptr);
  EXPECT_EQ(pools.GetConicPool(), nullptr);
  EXPECT_TRUE(pools.InitCurvePools());
}

TEST_F(CurvePools, ReplaceConicByBezier2ByWeight) {
  for (double w : {1.0, 2.0, 1.0 - 1e-14}) {
    TConic* k = pools.NewConic();
    // Set takes start, end, then control, so (1,2) is the control point, and its y of 2 must
    // reappear in the quadratic.
    k->Set(P(0, 0), P(2, 0), P(1, 2), EV(w));
    TCurve* c = k;
    ASSERT_TRUE(pools.ReplaceConicByBezier2(c)) << w;
    EXPECT_EQ(c->GetTypeRank(), kRankBezier2);
    EXPECT_EQ(static_cast<TBezier2*>(c)->Control().y.v, 2.0);
    // The conic's slot has gone back to its pool, so k is dangling here and only c may be used.
    EXPECT_EQ(pools.GetConicPool()->GetLiveCount(), 0u);
    EXPECT_EQ(pools.GetBezier2Pool()->GetLiveCount(), 1u);
    c->ReleaseToPool(pools);
  }
  TConic* k = pools.NewConic();
  // A weight of 0.5 is elliptic: the call returns false and c still points to the conic.
  k->Set(P(0, 0), P(2, 0), P(1, 2), EV(0.5));
  TCurve* c = k;
  EXPECT_FALSE(pools.ReplaceConicByBezier2(c));
  EXPECT_EQ(c, k);
  TCurve* s = pools.NewSegment();
  EXPECT_FALSE(pools.ReplaceConicByBezier2(s));
  c->ReleaseToPool(pools);
  s->ReleaseToPool(pools);
}

// With the quadratic pool exhausted the conic is demoted in its own slot; the
// demoted curve must go back to the conic pool, never to the quadratic pool.
TEST_F(CurvePools, DemotedConicGoesBackToTheConicPool) {
  TConic* k = pools.NewConic();
  k->Set(P(0, 0), P(2, 0), P(1, 2), EV(1.0));
  TCurve* c = k;
  std::vector<TBezier2*> taken{pools.NewBezier2()};  // commits the first chunk
  ASSERT_NE(taken.front(), nullptr);
  {
    // With growth refused, the loop drains the slots already committed and ends at the first null,
    // so no quadratic is left for the replacement.
    ScopedFaultBudget budget(0, kFaultReserve | kFaultCommit);
    while (TBezier2* q = pools.NewBezier2()) taken.push_back(q);
    ASSERT_TRUE(pools.ReplaceConicByBezier2(c));
  }
  // Returning the drained slots makes room for the copy below and lets the live count show that
  // the demoted curve is not counted among the quadratics.
  for (TBezier2* q : taken) pools.ReleaseBezier2(q);
  EXPECT_EQ(c, static_cast<TCurve*>(k));  // same storage
  EXPECT_EQ(c->GetTypeRank(), kRankBezier2);
  // The type rank now says quadratic while the slot still belongs to the conic pool, so rank alone
  // cannot tell where to release a curve.
  EXPECT_EQ(pools.GetConicPool()->GetLiveCount(), 1u);
  EXPECT_EQ(pools.GetBezier2Pool()->GetLiveCount(), 0u);
  // A copy from the pools is a plain quadratic of the quadratic pool.
  TCurve* copy = c->NewFromPool(pools);
  ASSERT_NE(copy, nullptr);
  c->CopyTo(*copy);
  EXPECT_EQ(copy->Compare(*c), 1);
  EXPECT_EQ(pools.GetBezier2Pool()->GetLiveCount(), 1u);
  c->ReleaseToPool(pools);
  EXPECT_EQ(pools.GetConicPool()->GetLiveCount(), 0u);
  EXPECT_EQ(pools.GetBezier2Pool()->GetLiveCount(), 1u);
  copy->ReleaseToPool(pools);
  EXPECT_EQ(pools.GetBezier2Pool()->GetLiveCount(), 0u);
}

TEST(CurveBlocks, ParameterArraysAreReplacedNotFreed) {
  EV mine1[2], mine2[2];
  EV* a = mine1;
  EV* b = mine2;
  ASSERT_TRUE(ReplaceParamArrays(a, b, 9));
  EXPECT_NE(a, mine1);
  EXPECT_NE(b, mine2);
  // Index 8 is the last of the 9 elements asked for.
  a[8] = EV(1.0);
  b[8] = EV(2.0);
  FreeReplacedParamArray(a, mine1);
  FreeReplacedParamArray(b, mine2);
  FreeReplacedParamArray(mine1, mine1);  // the caller's own: left alone
  EV* c = mine1;
  EV* d = mine2;
  {
    // The first array is granted and the second refused; both pointers must still be the caller's,
    // so the replacement is all or nothing.
    ScopedFaultBudget budget(1, kFaultHeap);
    EXPECT_FALSE(ReplaceParamArrays(c, d, 4));
  }
  EXPECT_EQ(c, mine1);
  EXPECT_EQ(d, mine2);
  EXPECT_FALSE(ReplaceParamArrays(c, d, 0));
}

// Swapping exchanges the roles of A and B, so doing it twice gives back the first code.
TEST(CurveBlocks, RelationHalvesSwap) {
  EXPECT_EQ(SwapRelationHalves(kRelationBInsideA), kRelationAInsideB);
  EXPECT_EQ(SwapRelationHalves(kRelationAInsideB), kRelationBInsideA);
  EXPECT_EQ(SwapRelationHalves(kRelationAStartsFirst), kRelationBStartsFirst);
  EXPECT_EQ(SwapRelationHalves(kRelationBStartsFirst), kRelationAStartsFirst);
}

}  // namespace
}  // namespace Lattix
