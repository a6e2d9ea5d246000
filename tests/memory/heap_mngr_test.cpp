#include <gtest/gtest.h>

#include <lattix/heap_mngr.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "memory/allocator_internal.h"
#include "platform/fault_injection.h"
#include "platform/virtual_memory.h"

namespace Lattix {
namespace {

// 48-byte objects: a 64 KiB chunk holds 1365 of them (16 bytes stay unused).
struct Obj48 {
  std::uint64_t w[6];
};
using Pool48 = THeapMngr<Obj48>;
constexpr std::size_t kChunk = 65536;
constexpr std::size_t kPerChunk = kChunk / sizeof(Obj48);
static_assert(kPerChunk == 1365);

std::uintptr_t Addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

std::size_t RoundUp(std::size_t x, std::size_t unit) { return (x + unit - 1) / unit * unit; }

// Every test leaves the address space as it found it.
class HeapMngr : public ::testing::Test {
 protected:
  void SetUp() override { m_reservations = Platform::ReservationCount(); }
  void TearDown() override {
    ClearFaultBudget();
    EXPECT_EQ(Platform::ReservationCount(), m_reservations);
  }
  // Allocates n objects, writing into each.
  static std::vector<Obj48*> Take(Pool48& pool, std::size_t n) {
    std::vector<Obj48*> out;
    for (std::size_t i = 0; i < n; ++i) {
      Obj48* p = pool.Allocate();
      if (p == nullptr) break;
      std::memset(p, 0x3C, sizeof(Obj48));
      out.push_back(p);
    }
    return out;
  }
  std::size_t m_reservations = 0;
};

TEST_F(HeapMngr, WithoutACountNothingIsReservedUntilTheFirstAllocate) {
  Pool48 pool(0);
  EXPECT_EQ(pool.GetRegionCount(), 0u);
  EXPECT_EQ(Platform::ReservationCount(), m_reservations);
  EXPECT_EQ(pool.GetObjectsPerChunk(), kPerChunk);
  std::vector<Obj48*> objs = Take(pool, kPerChunk);
  ASSERT_EQ(objs.size(), kPerChunk);
  ASSERT_EQ(pool.GetRegionCount(), 1u);
  EXPECT_EQ(pool.GetRegion(0).size, kChunk);  // one chunk
  EXPECT_EQ(Platform::ReservationCount(), m_reservations + 2);  // table + region
  // A fresh chunk is handed out in address order from the region's base.
  for (std::size_t i = 0; i < objs.size(); ++i) {
    ASSERT_EQ(Addr(objs[i]), Addr(pool.GetRegion(0).base) + i * sizeof(Obj48));
  }
  EXPECT_EQ(pool.GetLiveCount(), kPerChunk);
}

// Within a region of several chunks, object k+1 opens the second chunk; the
// tail of the first chunk is never used.
TEST_F(HeapMngr, NextObjectAfterAFullChunkOpensTheNextChunk) {
  Pool48 pool(3 * kPerChunk, 100);
  ASSERT_EQ(pool.GetRegionCount(), 1u);
  EXPECT_EQ(pool.GetRegion(0).size, 3 * kChunk);
  EXPECT_EQ(pool.GetCommittedChunks(), 1u);
  std::vector<Obj48*> objs = Take(pool, kPerChunk + 1);
  EXPECT_EQ(pool.GetCommittedChunks(), 2u);
  EXPECT_EQ(Addr(objs.back()), Addr(pool.GetRegion(0).base) + kChunk);
}

class HeapMngrRegionRule : public HeapMngr,
                           public ::testing::WithParamInterface<std::size_t> {};

// Each new region brings the reservation to about 4/3 of the total so far:
// max(one chunk, floor(total / 3) rounded up to 64 KiB).
TEST_P(HeapMngrRegionRule, NewRegionsAddAThirdOfTheTotal) {
  const std::size_t chunks = GetParam();
  Pool48 pool(chunks * kPerChunk, 100);
  std::vector<Obj48*> all;
  std::size_t total = chunks * kChunk;
  ASSERT_EQ(pool.GetTotalReserved(), total);
  for (std::size_t region = 1; region < 5; ++region) {
    // Fill every chunk of the regions so far, then one more object.
    const std::size_t capacity = total / kChunk * kPerChunk;
    std::vector<Obj48*> more = Take(pool, capacity - all.size() + 1);
    all.insert(all.end(), more.begin(), more.end());
    ASSERT_EQ(all.size(), capacity + 1);
    ASSERT_EQ(pool.GetRegionCount(), region + 1);
    const std::size_t expected = std::max(kChunk, RoundUp(total / 3, kChunk));
    EXPECT_EQ(pool.GetRegion(region).size, expected) << "region " << region;
    total += expected;
    EXPECT_EQ(pool.GetTotalReserved(), total);
  }
  const std::set<Obj48*> distinct(all.begin(), all.end());
  EXPECT_EQ(distinct.size(), all.size());
  for (Obj48* p : all) pool.Deallocate(p);
  EXPECT_EQ(pool.GetLiveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(FirstRegionChunks, HeapMngrRegionRule,
                         ::testing::Values(1, 2, 3, 6, 10));

TEST_F(HeapMngr, GivenBackObjectComesOutFirst) {
  Pool48 pool(100, 100);
  Obj48* a = pool.Allocate();
  Obj48* b = pool.Allocate();
  pool.Deallocate(a);
  pool.Deallocate(nullptr);
  EXPECT_EQ(pool.GetLiveCount(), 1u);
  EXPECT_EQ(pool.Allocate(), a);
  pool.Deallocate(b);
  pool.Deallocate(a);
  EXPECT_EQ(pool.Allocate(), a);
  EXPECT_EQ(pool.Allocate(), b);
}

// Reset while objects are live is recorded and runs when the last one comes
// back; afterwards the committed chunks are used again from the first.
TEST_F(HeapMngr, DeferredResetRunsWhenTheLastObjectReturns) {
  for (const bool rebuild : {false, true}) {
    Pool48 pool(4 * kPerChunk, 100);  // one region of four chunks
    std::vector<Obj48*> objs = Take(pool, 2 * kPerChunk + 10);  // 3 chunks committed
    ASSERT_EQ(pool.GetCommittedChunks(), 3u);
    Obj48* last = objs.back();
    objs.pop_back();
    for (Obj48* p : objs) pool.Deallocate(p);
    EXPECT_FALSE(pool.Reset(rebuild));
    EXPECT_TRUE(pool.IsResetPending());
    pool.Deallocate(last);
    EXPECT_FALSE(pool.IsResetPending());
    // Every object of the committed chunks, from the region's base up.
    const std::size_t reusable = rebuild ? 3 * kChunk / sizeof(Obj48) : 3 * kPerChunk;
    std::vector<Obj48*> again = Take(pool, reusable);
    ASSERT_EQ(again.size(), reusable);
    EXPECT_EQ(again.front(), pool.GetRegion(0).base) << "rebuild " << rebuild;
    EXPECT_TRUE(std::is_sorted(again.begin(), again.end()));
    EXPECT_EQ(pool.GetCommittedChunks(), 3u);
    for (Obj48* p : again) {
      ASSERT_LT(Addr(p) + sizeof(Obj48), Addr(pool.GetRegion(0).base) + 3 * kChunk + 1);
    }
    // The next object needs a fresh chunk.
    Obj48* fresh = pool.Allocate();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(pool.GetCommittedChunks(), 4u) << "rebuild " << rebuild;
    EXPECT_EQ(std::count(again.begin(), again.end(), fresh), 0);
  }
}

// A chunk-by-chunk reuse interrupted by a rebuilding reset must not thread
// the remaining chunks again: they are already on the rebuilt free list.
TEST_F(HeapMngr, RebuildAfterAnUnfinishedReuseNeverHandsOutTwice) {
  Pool48 pool(4 * kPerChunk, 100);
  std::vector<Obj48*> objs = Take(pool, 3 * kPerChunk);
  ASSERT_EQ(pool.GetCommittedChunks(), 3u);
  for (Obj48* p : objs) pool.Deallocate(p);
  ASSERT_TRUE(pool.Reset(false));
  std::vector<Obj48*> some = Take(pool, 10);  // reuse has started with chunk 1
  for (Obj48* p : some) pool.Deallocate(p);
  ASSERT_TRUE(pool.Reset(true));
  std::vector<Obj48*> all = Take(pool, 4 * kPerChunk);
  ASSERT_EQ(all.size(), 4 * kPerChunk);
  const std::set<Obj48*> distinct(all.begin(), all.end());
  EXPECT_EQ(distinct.size(), all.size());
}

// A region left partly committed (a commit failed, and so did the commit in
// the region added next) is reused only as far as it was committed.
TEST_F(HeapMngr, ReuseSkipsChunksThatWereNeverCommitted) {
  Pool48 pool(4 * kPerChunk, 100);
  std::vector<Obj48*> objs = Take(pool, kPerChunk);
  {
    ScopedFaultBudget budget(0, kFaultCommit);
    EXPECT_EQ(pool.Allocate(), nullptr);
  }
  EXPECT_TRUE(pool.IsFailed());
  ASSERT_EQ(pool.GetRegionCount(), 2u);
  EXPECT_EQ(pool.GetRegion(0).committed, 1u);
  EXPECT_EQ(pool.GetRegion(1).committed, 0u);
  EXPECT_EQ(pool.Allocate(), nullptr);  // failed: no new attempt
  for (Obj48* p : objs) pool.Deallocate(p);
  ASSERT_TRUE(pool.Reset(false));
  EXPECT_FALSE(pool.IsFailed());
  // The one committed chunk of region 1, then fresh chunks of region 2.
  std::vector<Obj48*> again = Take(pool, 3 * kPerChunk);
  ASSERT_EQ(again.size(), 3 * kPerChunk);
  const std::uintptr_t base0 = Addr(pool.GetRegion(0).base);
  const std::uintptr_t base1 = Addr(pool.GetRegion(1).base);
  for (std::size_t i = 0; i < again.size(); ++i) {
    const std::uintptr_t a = Addr(again[i]);
    const bool inFirstChunk = a >= base0 && a + sizeof(Obj48) <= base0 + kChunk;
    const bool inRegion2 = a >= base1 && a + sizeof(Obj48) <= base1 + pool.GetRegion(1).size;
    ASSERT_TRUE(inFirstChunk || inRegion2) << i;
  }
}

TEST_F(HeapMngr, RestartKeepsOnlyTheFirstRegion) {
  Pool48 pool(kPerChunk, 100);
  std::vector<Obj48*> objs = Take(pool, 5 * kPerChunk);
  ASSERT_GT(pool.GetRegionCount(), 2u);
  const std::size_t firstSize = pool.GetRegion(0).size;
  pool.RestartFromFirstRegion();
  EXPECT_EQ(pool.GetRegionCount(), 1u);
  EXPECT_EQ(pool.GetLiveCount(), 0u);
  EXPECT_EQ(pool.GetTotalReserved(), firstSize);
  EXPECT_EQ(Platform::ReservationCount(), m_reservations + 2);
  EXPECT_EQ(pool.Allocate(), pool.GetRegion(0).base);
}

TEST_F(HeapMngr, ReleaseAllGivesBackEverythingAndThePoolStartsOver) {
  Pool48 pool(kPerChunk, 100);
  Take(pool, 3 * kPerChunk);
  pool.ReleaseAll();
  EXPECT_EQ(Platform::ReservationCount(), m_reservations);
  EXPECT_EQ(pool.GetRegionCount(), 0u);
  ASSERT_NE(pool.Allocate(), nullptr);
  EXPECT_EQ(pool.GetRegion(0).size, kChunk);
}

TEST_F(HeapMngr, SharedByReferenceCount) {
  const std::uint64_t liveBlocks = AllocatorInternal::LiveBlockCount();
  Pool48* pool = Pool48::Create(1000, 100);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->GetRefCount(), 1u);
  EXPECT_EQ(pool->AddRef(), 2u);
  Obj48* p = pool->Allocate();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(pool->Release(), 1u);  // the other owner still uses it
  p->w[0] = 1;
  pool->Deallocate(p);
  EXPECT_EQ(pool->Release(), 0u);
  EXPECT_EQ(AllocatorInternal::LiveBlockCount(), liveBlocks);
}

TEST_F(HeapMngr, DefaultPoolHoldsAGranuleOrAtLeast100) {
  Pool48* pool = Pool48::CreateDefault();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->GetInitialCount(), kPerChunk);
  EXPECT_TRUE(pool->IsTopDown());
  EXPECT_TRUE(pool->IsGrowable());
  pool->Release();
  struct Big {
    unsigned char b[1000];
  };
  auto* big = THeapMngr<Big>::CreateDefault();
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->GetInitialCount(), 100u);
  EXPECT_EQ(big->GetRegion(0).size, RoundUp(100 * 1000, kChunk));
  big->Release();
}

// The first reservation backs off by tenths while the system refuses it.
TEST_F(HeapMngr, FirstReservationBacksOffByTenths) {
  SetFaultBudget(1, kFaultReserve, 3);  // the region table, then three refusals
  Pool48 pool(100000, 100);
  ClearFaultBudget();
  ASSERT_FALSE(pool.IsFailed());
  // 100000 -> 90000 -> 81000 -> 72900 objects.
  EXPECT_EQ(pool.GetRegion(0).size, RoundUp(72900 * sizeof(Obj48), kChunk));
}

TEST_F(HeapMngr, FirstReservationGivesUpAtTheFloor) {
  std::size_t attempts = 0;
  for (std::size_t count = 100000;; count = std::max<std::size_t>(2000, count * 9 / 10)) {
    ++attempts;
    if (count <= 2000) break;
  }
  SetFaultBudget(1, kFaultReserve);
  Pool48 pool(100000, 2000);
  EXPECT_EQ(FaultBudgetCalls(), 1 + attempts);
  ClearFaultBudget();
  EXPECT_TRUE(pool.IsFailed());
  EXPECT_EQ(pool.GetRegionCount(), 0u);
  EXPECT_EQ(pool.Allocate(), nullptr);
}

// A pool whose first commit failed keeps its region; after a reset the
// next allocation commits the region's first chunk (not some address before
// it).
TEST_F(HeapMngr, FirstCommitFailureRecoversAfterReset) {
  SetFaultBudget(0, kFaultCommit);
  Pool48 pool(1000, 100);
  ClearFaultBudget();
  EXPECT_TRUE(pool.IsFailed());
  ASSERT_EQ(pool.GetRegionCount(), 1u);
  EXPECT_EQ(pool.Allocate(), nullptr);
  ASSERT_TRUE(pool.Reset(true));
  EXPECT_FALSE(pool.IsFailed());
  Obj48* p = pool.Allocate();
  ASSERT_EQ(p, pool.GetRegion(0).base);
  p->w[5] = 1;
  EXPECT_EQ(pool.GetRegionCount(), 1u);
  EXPECT_EQ(pool.GetCommittedChunks(), 1u);
}

// A refused new region is retried once with a single chunk.
TEST_F(HeapMngr, NewRegionFallsBackToOneChunk) {
  Pool48 pool(6 * kPerChunk, 100);
  Take(pool, 6 * kPerChunk);
  {
    ScopedFaultBudget budget(0, kFaultReserve, 1);
    ASSERT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(budget.Injected(), 1u);
  }
  ASSERT_EQ(pool.GetRegionCount(), 2u);
  EXPECT_EQ(pool.GetRegion(1).size, kChunk);
}

// Past 2048 regions the region table (one granule of records) doubles and
// keeps every record.  Regions are forced to one chunk each by refusing the
// first try of every new region, so that the count grows quickly.
TEST_F(HeapMngr, RegionTableGrowsPastItsFirstGranule) {
  struct Half {
    std::uint64_t w[kChunk / 2 / 8];  // two per chunk; only their links are touched
  };
  THeapMngr<Half> pool(2, 2);
  std::vector<Half*> objs;
  auto takeTwo = [&] {
    for (int i = 0; i < 2; ++i) {
      Half* p = pool.Allocate();
      if (p == nullptr) return false;
      p->w[1] = objs.size();
      objs.push_back(p);
    }
    return true;
  };
  // Four regions of one chunk each come from the 4/3 rule itself; from then
  // on a third of the total is more than a chunk.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(takeTwo());
  ASSERT_EQ(pool.GetRegionCount(), 4u);
  const std::size_t tableRecords = kChunk / sizeof(_allocregion);
  while (pool.GetRegionCount() < tableRecords + 2) {
    // The first try of the new region is refused, the one-chunk retry is
    // granted; when the table is full its doubling goes first.
    const bool tableFull = pool.GetRegionCount() == tableRecords;
    SetFaultBudget(tableFull ? 1 : 0, kFaultReserve, 1);
    const bool ok = takeTwo();
    ClearFaultBudget();
    ASSERT_TRUE(ok) << pool.GetRegionCount();
  }
  std::set<const void*> bases;
  for (std::size_t r = 0; r < pool.GetRegionCount(); ++r) {
    EXPECT_EQ(pool.GetRegion(r).size, kChunk);
    EXPECT_EQ(pool.GetRegion(r).committed, 1u);
    bases.insert(pool.GetRegion(r).base);
  }
  EXPECT_EQ(bases.size(), pool.GetRegionCount());
  for (std::size_t i = 0; i < objs.size(); ++i) ASSERT_EQ(objs[i]->w[1], i);
  EXPECT_EQ(Platform::ReservationCount(), m_reservations + 1 + pool.GetRegionCount());
}

// Once growth has failed the pool asks the system no more, but objects given
// back are still handed out.
TEST_F(HeapMngr, FailedPoolStopsAskingTheSystem) {
  Pool48 pool(kPerChunk, 100);
  std::vector<Obj48*> objs = Take(pool, kPerChunk);
  {
    ScopedFaultBudget budget(0, kFaultReserve | kFaultCommit);
    EXPECT_EQ(pool.Allocate(), nullptr);
  }
  EXPECT_TRUE(pool.IsFailed());
  SetFaultBudget(1000000);  // count calls without failing any
  EXPECT_EQ(pool.Allocate(), nullptr);
  EXPECT_EQ(FaultBudgetCalls(), 0u);
  pool.Deallocate(objs[7]);
  EXPECT_EQ(pool.Allocate(), objs[7]);
  ClearFaultBudget();
}

TEST_F(HeapMngr, NotGrowablePoolStopsAtItsFirstRegion) {
  Pool48 pool(kPerChunk, 100, true, false);
  EXPECT_EQ(Take(pool, kPerChunk + 5).size(), kPerChunk);
  EXPECT_TRUE(pool.IsFailed());
  EXPECT_EQ(pool.GetRegionCount(), 1u);
}

// Objects larger than a granule get chunks of several granules.
TEST_F(HeapMngr, ObjectsLargerThanAChunk) {
  struct Huge {
    std::uint64_t w[70000 / 8];
  };
  THeapMngr<Huge> pool(0);
  std::vector<Huge*> objs;
  for (int i = 0; i < 5; ++i) {
    Huge* p = pool.Allocate();
    ASSERT_NE(p, nullptr);
    std::memset(p, i, sizeof(Huge));
    objs.push_back(p);
  }
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(reinterpret_cast<unsigned char*>(objs[i])[sizeof(Huge) - 1], i);
  }
  EXPECT_GE(pool.GetChunkSize(), sizeof(Huge));
}

TEST(HeapMngrBase, SortAllocsOrdersByBase) {
  alignas(8) static unsigned char space[4];
  _allocregion r[4] = {{space + 3, 1, 0, 0}, {space, 2, 0, 0}, {space + 2, 3, 0, 0},
                       {space + 1, 4, 0, 0}};
  THeapMngrBase::SortAllocs(r, r + 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r[i].base, space + i);
  EXPECT_EQ(r[0].size, 2u);
}

TEST(PageSource, SizesAndRounding) {
  const thm_allocator source;
  EXPECT_EQ(source.regionsize(), 65536u);
  EXPECT_EQ(source.pagesize(), Platform::PageSize());
  EXPECT_EQ(source.queryreservedsize(nullptr, 1), 65536u);
  EXPECT_EQ(source.queryreservedsize(nullptr, 65537), 131072u);
  EXPECT_EQ(source.querycommitedsize(nullptr, 1), source.pagesize());
  const thm_allocator copy = source;
  EXPECT_EQ(copy.pagesize(), source.pagesize());
  const std::size_t before = Platform::ReservationCount();
  unsigned char* p = static_cast<unsigned char*>(source.reserve(70000, false, true));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Platform::ReservedSize(p), 131072u);
  ASSERT_EQ(source.commit(p + 65536, 10), p + 65536);
  p[65536 + 9] = 1;
  source.release(p);
  source.release(nullptr);
  EXPECT_EQ(Platform::ReservationCount(), before);
}

}  // namespace
}  // namespace Lattix
