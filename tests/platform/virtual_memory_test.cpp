/*
 * Exercises reserving, committing and releasing address space, along with the bookkeeping that
 * records the size of each reservation. Memory is reserved in whole granules, must be committed
 * before it is touched unless the reservation asks for that at once, and is given back by its base
 * address. The bookkeeping is shared by the whole process, so the tests compare its totals with a
 * value read at their start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/system.h"
#include "platform/virtual_memory.h"

namespace Lattix::Platform {
namespace {

TEST(VirtualMemory, ReserveCommitWriteRelease) {
  const std::size_t before = ReservationCount();
  const std::size_t beforeBytes = ReservedBytes();
  // 100000 bytes round up to two 64 KiB granules.
  unsigned char* base = static_cast<unsigned char*>(ReserveMemory(100000, false, true));
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(ReservedSize(base), 2 * kAllocationGranularity);
  EXPECT_EQ(ReservationCount(), before + 1);
  EXPECT_EQ(ReservedBytes(), beforeBytes + 2 * kAllocationGranularity);
  // Commit the second granule only and use all of it.
  ASSERT_EQ(CommitMemory(base + kAllocationGranularity, kAllocationGranularity),
            base + kAllocationGranularity);
  std::memset(base + kAllocationGranularity, 0xA5, kAllocationGranularity);
  // Committing again keeps the contents.
  ASSERT_NE(CommitMemory(base + kAllocationGranularity, 1), nullptr);
  EXPECT_EQ(base[kAllocationGranularity + 17], 0xA5);
  ReleaseMemory(base);
  EXPECT_EQ(ReservationCount(), before);
  EXPECT_EQ(ReservedBytes(), beforeBytes);
  // The released address serves only as a lookup key here and is not read through; an unknown
  // address has size 0.
  EXPECT_EQ(ReservedSize(base), 0u);
}

TEST(VirtualMemory, CommittedReservationIsZeroFilledAndWritable) {
  unsigned char* p = static_cast<unsigned char*>(ReserveMemory(1, true, false));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ReservedSize(p), kAllocationGranularity);
  EXPECT_EQ(p[0], 0);
  // One byte was asked for, yet the whole granule has to be committed, up to its last byte.
  EXPECT_EQ(p[kAllocationGranularity - 1], 0);
  p[kAllocationGranularity - 1] = 7;
  ReleaseMemory(p);
}

TEST(VirtualMemory, RefusesWhatCannotBeRepresented) {
  EXPECT_EQ(ReserveMemory(0, false, false), nullptr);
  EXPECT_EQ(ReserveMemory(SIZE_MAX, false, false), nullptr);
  // This size is one byte past the largest multiple of the granule that size_t can hold, so
  // rounding it up would wrap to 0.
  EXPECT_EQ(ReserveMemory(SIZE_MAX - kAllocationGranularity + 2, true, false), nullptr);
  const std::size_t before = ReservationCount();
  ReleaseMemory(nullptr);
  int local = 0;
  ReleaseMemory(&local);  // not a reservation: ignored
  EXPECT_EQ(ReservationCount(), before);
}

TEST(VirtualMemory, PageSizeIsAPowerOfTwoWithinAGranule) {
  const std::size_t page = PageSize();
  EXPECT_GE(page, 4096u);
  EXPECT_EQ(page & (page - 1), 0u);
  EXPECT_EQ(kAllocationGranularity % page, 0u);
}

// The size table survives many reservations released in random order (table
// growth and deletion inside probe runs).
TEST(VirtualMemory, ManyReservationsKeepTheirSizes) {
  const std::size_t before = ReservationCount();
  std::vector<std::pair<void*, std::size_t>> live;
  for (std::size_t i = 0; i < 3000; ++i) {
    // Sizes cycle through one, two and three granules, so an entry mixed up with its neighbour
    // tends to show. The 3000 reservations take 6000 granules, 375 MiB of address space, and none
    // of it is committed.
    const std::size_t granules = 1 + i % 3;
    void* p = ReserveMemory(granules * kAllocationGranularity, false, false);
    ASSERT_NE(p, nullptr);
    live.emplace_back(p, granules * kAllocationGranularity);
  }
  std::mt19937 rng(12345);
  std::shuffle(live.begin(), live.end(), rng);
  while (!live.empty()) {
    ReleaseMemory(live.back().first);
    live.pop_back();
    // Checking all survivors after each release would take about 4.5 million lookups, so it is
    // done at every 97th size.
    if (live.size() % 97 == 0) {
      for (const auto& [p, size] : live) ASSERT_EQ(ReservedSize(p), size);
    }
  }
  EXPECT_EQ(ReservationCount(), before);
}

TEST(VirtualMemory, ReserveAndCommitFailUnderTheBudget) {
  const std::size_t before = ReservationCount();
  {
    ScopedFaultBudget budget(0, kFaultReserve);
    EXPECT_EQ(ReserveMemory(1, false, false), nullptr);
    EXPECT_EQ(ReserveMemory(1, true, false), nullptr);
    EXPECT_EQ(budget.Injected(), 2u);
  }
  EXPECT_EQ(ReservationCount(), before);
  void* base = ReserveMemory(1, false, false);
  ASSERT_NE(base, nullptr);
  {
    ScopedFaultBudget budget(0, kFaultCommit);
    EXPECT_EQ(CommitMemory(base, 1), nullptr);
  }
  // The failed commit must leave the reservation usable, so the same call succeeds once the budget
  // has gone out of scope.
  EXPECT_EQ(CommitMemory(base, 1), base);
  ReleaseMemory(base);
}

TEST(SystemInfo, PhysicalMemoryAndDebugger) {
  EXPECT_GT(TotalPhysicalMemory(), 0u);
  // This expectation fails when the tests are run under a debugger.
  EXPECT_FALSE(IsDebuggerPresent());
  void* p = HeapAlloc(10);
  ASSERT_NE(p, nullptr);
  p = HeapReAlloc(p, 100000);
  ASSERT_NE(p, nullptr);
  HeapFree(p);
}

}  // namespace
}  // namespace Lattix::Platform
