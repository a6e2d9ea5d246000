/*
 * Checks MemoryBuffer through its public calls and through the platform's reservation counters. A
 * table of request sizes around the switch from heap to virtual memory fixes capacity, source and
 * alignment; separate tests cover the reference count, sizes near SIZE_MAX and injected failures.
 * Tests that watch for leaks read the reservation count first and compare it at the end, so
 * earlier reservations don't matter.
 */
#include <gtest/gtest.h>

#include <lattix/memory.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/virtual_memory.h"

namespace Lattix {
namespace {

struct BufferCase {
  std::size_t request;
  std::size_t capacity;
  bool heap;
  std::size_t reserved;  // bytes of virtual memory (0 on the heap path)
};

class MemoryBufferThresholds : public ::testing::TestWithParam<BufferCase> {};

TEST_P(MemoryBufferThresholds, CapacityAndSource) {
  const BufferCase c = GetParam();
  const std::size_t reservations = Platform::ReservationCount();
  MemoryBuffer* b = MemoryBuffer::New(c.request);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetSize(), c.capacity);
  EXPECT_EQ(b->IsHeapBuffer(), c.heap);
  EXPECT_EQ(static_cast<unsigned char*>(b->GetPtr()),
            reinterpret_cast<unsigned char*>(b) + 16);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b->GetPtr()) % 16, 0u);
  EXPECT_EQ(Platform::ReservedSize(b), c.reserved);
  // Writes the whole capacity, not just the request, so rounded-up bytes must be usable too.
  if (c.capacity) std::memset(b->GetPtr(), 0xC3, c.capacity);
  EXPECT_EQ(b->Release(), 0);
  EXPECT_EQ(Platform::ReservationCount(), reservations);
}

// Above the heap limit, the request plus the 16 bytes before the data is rounded up to 65536:
// 655345 + 16 = 655361 becomes 720896, leaving 720880. One byte less, 655344, fills 655360
// exactly.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, MemoryBufferThresholds,
    ::testing::Values(BufferCase{0, 0, true, 0}, BufferCase{100, 100, true, 0},
                      BufferCase{655343, 655343, true, 0},
                      BufferCase{655344, 655344, false, 655360},
                      BufferCase{655345, 720880, false, 720896},
                      BufferCase{3u << 20, (3u << 20) + 65536 - 16, false,
                                 (3u << 20) + 65536}));

TEST(MemoryBuffer, ReferenceCounts) {
  MemoryBuffer* b = MemoryBuffer::New(10);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->AddRef(), 2);
  EXPECT_EQ(b->Release(), 1);
  EXPECT_EQ(b->Release(), 0);  // freed (the sanitizer build checks)
}

// Eight threads share one buffer; the count ends where it began.
TEST(MemoryBuffer, CountIsAtomicAcrossThreads) {
  MemoryBuffer* b = MemoryBuffer::New(1 << 20);
  ASSERT_NE(b, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([b] {
      for (int i = 0; i < 100000; ++i) {
        // The creator's reference keeps the count at 1 or more, so no Release here can free the
        // buffer.
        b->AddRef();
        b->Release();
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(b->AddRef(), 2);
  b->Release();
  EXPECT_EQ(b->Release(), 0);
}

// Sizes whose total or rounding would wrap give null, never a small buffer
// that claims a huge capacity.
TEST(MemoryBuffer, HugeRequestsFail) {
  const std::size_t reservations = Platform::ReservationCount();
  // Adding 16 wraps for the first two sizes; the next two survive that but wrap when rounded to
  // 65536. The last two wrap in neither step, so the reservation itself has to fail.
  for (std::size_t n : {SIZE_MAX, SIZE_MAX - 15, SIZE_MAX - 16, SIZE_MAX - 0x10000,
                        SIZE_MAX - 0x1000F, SIZE_MAX / 2}) {
    EXPECT_EQ(MemoryBuffer::New(n), nullptr) << n;
  }
  EXPECT_EQ(Platform::ReservationCount(), reservations);
}

TEST(MemoryBuffer, OutOfMemoryOnBothPaths) {
  const std::size_t reservations = Platform::ReservationCount();
  {
    ScopedFaultBudget budget(0, kFaultHeap);
    EXPECT_EQ(MemoryBuffer::New(100), nullptr);
  }
  {
    // Only reservations fail in this scope, so a size above the heap limit is needed to meet the
    // fault.
    ScopedFaultBudget budget(0, kFaultReserve);
    EXPECT_EQ(MemoryBuffer::New(1 << 20), nullptr);
    MemoryBuffer* small = MemoryBuffer::New(100);  // the heap path is not affected
    ASSERT_NE(small, nullptr);
    small->Release();
  }
  EXPECT_EQ(Platform::ReservationCount(), reservations);
}

}  // namespace
}  // namespace Lattix
