// Every out-of-memory path of the allocator, the buffers, the pools and the
// pooled lists, driven by the fault budget: for n = 0, 1, 2, ... the n-th
// system call (reservation, commit or heap allocation) and all later ones
// fail.  Each run must end without a crash, with consistent structures and
// with every block and reservation given back.
#include <gtest/gtest.h>

#include <lattix/local_list.h>
#include <lattix/memory.h>

#include <cstring>

#include "memory/allocator_internal.h"
#include "platform/fault_injection.h"
#include "platform/virtual_memory.h"

namespace Lattix {
namespace {

struct Elem {
  double x, y;
  std::uint64_t tag;
};
using List = TLocalList<Elem>;

// Counts the nodes both ways and compares with the count; false on mismatch.
bool Consistent(const List& list) {
  std::size_t n = 0;
  List::TListIterator prev;
  for (auto it = list.Begin(); it != list.End(); ++it, ++n) {
    if (it.Prev() != prev) return false;
    prev = it;
  }
  return n == list.Count() && list.End().Prev() == prev;
}

// Returns false when a structure was found inconsistent or a value lost.
bool Workload() {
  bool ok = true;
  // Allocator: class, large and every kind of resize.
  void* a = Malloc(100);
  if (a) std::memset(a, 1, 100);
  void* b = Malloc(40000);
  if (a) {
    void* a2 = Realloc(a, 3000);
    if (a2) {
      ok &= static_cast<unsigned char*>(a2)[99] == 1;
      a = a2;
    }
    void* a3 = Realloc(a, 70000);
    if (a3) a = a3;
    void* a4 = Realloc(a, 10);
    if (a4) a = a4;
    ok &= static_cast<unsigned char*>(a)[9] == 1;
  }
  // Buffers on both paths.
  MemoryBuffer* small = MemoryBuffer::New(1000);
  MemoryBuffer* big = MemoryBuffer::New(1 << 20);
  if (big) std::memset(big->GetPtr(), 2, big->GetSize());
  // Lists over a lazily created pool, sharing it, spanning several regions.
  {
    List list;
    for (int i = 0; i < 6000; ++i) list.PushBack(Elem{double(i), 0, 0});
    ok &= Consistent(list);
    ok &= list.NotEnoughMemory() || list.Count() == 6000;
    List copy(list.GetPool());
    copy.CopyRangeBefore(copy.End(), list.Begin(), list.End());
    ok &= Consistent(copy);
    List adopted;
    adopted.Splice(adopted.End(), copy);
    ok &= Consistent(adopted) && copy.Count() == 0;
    double expect = 0;
    for (const Elem& e : adopted) ok &= e.x == expect++;
    List own;
    own.PushBack(Elem{-1, 0, 0});
    own.Splice(own.Begin(), adopted);  // different pools: copies
    ok &= Consistent(own) && Consistent(adopted);
  }
  // A pool used through resets and a restart.
  {
    THeapMngr<Elem> pool(0);
    Elem* objs[5000];
    int n = 0;
    for (int i = 0; i < 5000; ++i) {
      objs[n] = pool.Allocate();
      if (objs[n]) objs[n++]->tag = 7;
    }
    for (int i = 0; i < n; ++i) pool.Deallocate(objs[i]);
    pool.Reset(true);
    for (int i = 0; i < 100; ++i) pool.Allocate();
    pool.Reset(false);  // deferred: 100 live
    pool.RestartFromFirstRegion();
    for (int i = 0; i < 3000; ++i) pool.Allocate();
  }
  if (small) small->Release();
  if (big) big->Release();
  Free(a);
  Free(b);
  return ok;
}

TEST(OutOfMemory, EveryFailurePointIsSurvivedWithoutLeaks) {
  ASSERT_TRUE(Workload());  // warm up: the cache may hold blocks now
  const std::uint64_t blocks = AllocatorInternal::LiveBlockCount();
  const std::size_t reservations = Platform::ReservationCount();
  std::uint64_t n = 0;
  for (;; ++n) {
    SetFaultBudget(n);
    const bool ok = Workload();
    const std::uint64_t injected = FaultsInjected();
    const std::uint64_t calls = FaultBudgetCalls();
    ClearFaultBudget();
    ASSERT_TRUE(ok) << "budget " << n;
    ASSERT_EQ(AllocatorInternal::LiveBlockCount(), blocks) << "budget " << n;
    ASSERT_EQ(Platform::ReservationCount(), reservations) << "budget " << n;
    ASSERT_TRUE(AllocatorInternal::ValidateCache());
    if (injected == 0) {
      EXPECT_EQ(calls, n);  // the whole workload made exactly n calls
      break;
    }
  }
  EXPECT_GT(n, 20u);
}

// The same with only one kind failing at a time, so that each kind's
// failure meets the others succeeding.
TEST(OutOfMemory, EachKindAloneIsSurvived) {
  const std::uint64_t blocks = AllocatorInternal::LiveBlockCount();
  const std::size_t reservations = Platform::ReservationCount();
  for (unsigned kind : {kFaultReserve, kFaultCommit, kFaultHeap}) {
    for (std::uint64_t n = 0;; ++n) {
      SetFaultBudget(n, kind);
      const bool ok = Workload();
      const std::uint64_t injected = FaultsInjected();
      ClearFaultBudget();
      ASSERT_TRUE(ok) << "kind " << kind << " budget " << n;
      ASSERT_EQ(AllocatorInternal::LiveBlockCount(), blocks);
      ASSERT_EQ(Platform::ReservationCount(), reservations);
      if (injected == 0) break;
    }
  }
}

}  // namespace
}  // namespace Lattix
