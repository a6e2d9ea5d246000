#include <gtest/gtest.h>

#include <lattix/memory.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "memory/allocator_internal.h"
#include "platform/fault_injection.h"

namespace Lattix {
namespace {

using namespace AllocatorInternal;

std::uint32_t HeaderSize(const void* p) { return HeaderOf(p)->size; }

// The class sizes follow their rule: steps of 16 from 48 to 128, then four
// equal steps per doubling up to 16384.
TEST(Allocator, ClassSizesFollowTheirRule) {
  std::vector<std::uint32_t> expected;
  for (std::uint32_t s = 48; s <= 128; s += 16) expected.push_back(s);
  for (std::uint32_t base = 128; base < 16384; base *= 2) {
    for (std::uint32_t i = 1; i <= 4; ++i) expected.push_back(base + i * base / 4);
  }
  ASSERT_EQ(expected.size(), kClassCount);
  for (std::size_t k = 0; k < kClassCount; ++k) EXPECT_EQ(kSizeClassSizes[k], expected[k]);
}

// The index agrees with a linear search for the smallest class that fits.
TEST(Allocator, ClassIndexIsTheSmallestFittingClass) {
  for (std::size_t j = 0; j <= kMaxClassSize; ++j) {
    std::uint32_t k = 0;
    while (kSizeClassSizes[k] < j) ++k;
    ASSERT_EQ(SizeClassIndex(j), k) << "total size " << j;
  }
  EXPECT_EQ(SizeClassIndex(kMaxClassSize + 1), kClassCount);
}

struct ClassCase {
  std::size_t request;
  std::uint32_t headerSize;  // 0: a large block
};

class AllocatorClassOfRequest : public ::testing::TestWithParam<ClassCase> {};

TEST_P(AllocatorClassOfRequest, HeaderShowsTheClass) {
  const ClassCase c = GetParam();
  unsigned char* p = static_cast<unsigned char*>(Malloc(c.request));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(HeaderSize(p), c.headerSize);
  EXPECT_EQ(HeaderOf(p)->magic, kBlockMagic);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
  // Every usable byte can be written (the sanitizer build checks the bounds).
  const std::size_t usable = c.headerSize ? c.headerSize - kHeaderSize : c.request;
  std::memset(p, 0x5A, usable);
  Free(p);
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, AllocatorClassOfRequest,
    ::testing::Values(ClassCase{0, 48}, ClassCase{40, 48}, ClassCase{41, 64},
                      ClassCase{120, 128}, ClassCase{121, 160}, ClassCase{1016, 1024},
                      ClassCase{1017, 1280}, ClassCase{16375, 16384},
                      ClassCase{16376, 16384}, ClassCase{16377, 0},
                      ClassCase{100000, 0}));

void Fill(void* p, std::size_t n, std::uint8_t seed) {
  auto* b = static_cast<std::uint8_t*>(p);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
}
bool Holds(const void* p, std::size_t n, std::uint8_t seed) {
  auto* b = static_cast<const std::uint8_t*>(p);
  for (std::size_t i = 0; i < n; ++i) {
    if (b[i] != static_cast<std::uint8_t>(seed + i * 7)) return false;
  }
  return true;
}

struct ReallocCase {
  const char* name;
  std::size_t from;
  std::size_t to;
  std::uint32_t headerSize;  // expected after the resize
  bool samePointer;          // in place (else a new block)
};

class AllocatorRealloc : public ::testing::TestWithParam<ReallocCase> {};

TEST_P(AllocatorRealloc, KeepsContentsAndPicksTheClass) {
  const ReallocCase c = GetParam();
  void* p = Malloc(c.from);
  ASSERT_NE(p, nullptr);
  Fill(p, c.from, 3);
  void* q = Realloc(p, c.to);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q == p, c.samePointer);
  EXPECT_EQ(HeaderSize(q), c.headerSize);
  EXPECT_EQ(HeaderOf(q)->magic, kBlockMagic);
  EXPECT_TRUE(Holds(q, c.from < c.to ? c.from : c.to, 3));
  Free(q);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, AllocatorRealloc,
    ::testing::Values(
        ReallocCase{"WithinClass", 100, 104, 112, true},
        ReallocCase{"WithinClassShrink", 104, 97, 112, true},
        ReallocCase{"ToLargerClass", 100, 300, 320, false},
        ReallocCase{"ToSmallerClass", 300, 20, 48, false},
        ReallocCase{"LargeToClass", 20000, 100, 112, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Resizes into the large range may or may not move the block (the heap
// decides): only the header and the contents are checked.
TEST(Allocator, ResizeIntoTheLargeRangeMarksTheHeaderLarge) {
  const std::uint64_t live = LiveBlockCount();
  for (std::size_t from : {std::size_t{1000}, std::size_t{20000}}) {
    void* p = Malloc(from);
    Fill(p, from, 9);
    void* q = Realloc(p, 1 << 20);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(HeaderSize(q), 0u);
    EXPECT_EQ(HeaderOf(q)->magic, kBlockMagic);
    EXPECT_TRUE(Holds(q, from, 9));
    Free(q);
  }
  EXPECT_EQ(LiveBlockCount(), live);
}

TEST(Allocator, ReallocOfNullAndToZero) {
  void* p = Realloc(nullptr, 10);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(HeaderSize(p), 48u);
  const std::uint64_t live = LiveBlockCount();
  EXPECT_EQ(Realloc(p, 0), nullptr);
  EXPECT_EQ(LiveBlockCount(), live - 1);
  EXPECT_EQ(HeaderOf(p)->magic, 0u);  // cached, not handed out
  Free(nullptr);
  EXPECT_EQ(LiveBlockCount(), live - 1);
}

TEST(Allocator, ReuseIsLastInFirstOutWithinAClass) {
  void* a = Malloc(50);       // class 64
  void* b = Malloc(52);       // class 64
  void* other = Malloc(500);  // class 512
  Free(a);
  Free(other);
  Free(b);
  EXPECT_EQ(Malloc(55), b);
  EXPECT_EQ(Malloc(50), a);
  EXPECT_EQ(Malloc(490), other);
  Free(a);
  Free(b);
  Free(other);
  EXPECT_TRUE(ValidateCache());
}

// Huge requests whose size plus header would wrap get null, not a small block.
TEST(Allocator, HugeRequestsFail) {
  const std::uint64_t live = LiveBlockCount();
  const std::size_t maxObject = PTRDIFF_MAX;
  for (std::size_t n : {SIZE_MAX, SIZE_MAX - 7, SIZE_MAX - 8, maxObject, maxObject - 7}) {
    EXPECT_EQ(Malloc(n), nullptr) << n;
  }
  void* p = Malloc(100);
  Fill(p, 100, 1);
  EXPECT_EQ(Realloc(p, SIZE_MAX), nullptr);
  EXPECT_EQ(Realloc(p, SIZE_MAX - 4), nullptr);
  EXPECT_EQ(Realloc(p, maxObject), nullptr);
  EXPECT_EQ(HeaderOf(p)->magic, kBlockMagic);
  EXPECT_TRUE(Holds(p, 100, 1));
  Free(p);
  EXPECT_EQ(LiveBlockCount(), live);
}

TEST(Allocator, DefaultCacheLimitIsAShareOfPhysicalMemory) {
  const std::uint64_t physical = static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) *
                                 static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  const std::uint64_t expected = std::max<std::uint64_t>(1u << 20, 5 * (physical >> 8));
  EXPECT_EQ(DefaultCacheLimit(), expected);
}

// A cache with a 1 MiB limit that is first emptied.
class BlockCacheTrim : public ::testing::Test {
 protected:
  void SetUp() override {
    m_oldLimit = SetCacheLimit(kLimit);
    TrimBlockCache(0);
  }
  void TearDown() override { SetCacheLimit(m_oldLimit); }
  static constexpr std::uint64_t kLimit = 1u << 20;
  std::uint64_t m_oldLimit = 0;
};

// Blocks of three classes freed in turn: once past the limit the oldest go
// back to the heap, across classes, and exactly the newest stay.
TEST_F(BlockCacheTrim, OldestFirstAcrossClassesDownToTheLimit) {
  const std::size_t sizes[3] = {16376, 10000, 3000};
  std::vector<void*> blocks;
  std::vector<std::uint32_t> classSizes;  // trimmed blocks cannot be read
  std::uint64_t total = 0;
  while (total <= 2 * kLimit) {
    const std::size_t n = sizes[blocks.size() % 3];
    void* p = Malloc(n);
    ASSERT_NE(p, nullptr);
    total += HeaderSize(p);
    blocks.push_back(p);
    classSizes.push_back(HeaderSize(p));
  }
  for (void* p : blocks) {
    Free(p);
    ASSERT_LE(CachedBytes(), kLimit);
  }
  EXPECT_TRUE(ValidateCache());
  // The cache holds a suffix of the freeing order, oldest first, as large as
  // fits under the limit.
  std::vector<const void*> order(blocks.size());
  const std::size_t n = CacheAgeOrder(order.data(), order.size());
  ASSERT_GT(n, 0u);
  ASSERT_LT(n, blocks.size());
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_EQ(order[i], blocks[blocks.size() - n + i]);
    bytes += HeaderSize(order[i]);
  }
  EXPECT_EQ(bytes, CachedBytes());
  EXPECT_GT(bytes + classSizes[blocks.size() - n - 1], kLimit);
  // Hot classes still serve from the cache, LIFO: the 3072 class hands out
  // its block freed last.
  std::size_t last3000 = blocks.size() - 1;
  while (last3000 % 3 != 2) --last3000;
  void* again = Malloc(3000);
  EXPECT_EQ(again, blocks[last3000]);
  Free(again);
}

TEST_F(BlockCacheTrim, LoweringTheLimitTrimsAtOnce) {
  std::vector<void*> blocks;
  for (int i = 0; i < 40; ++i) blocks.push_back(Malloc(16000));
  for (void* p : blocks) Free(p);
  EXPECT_EQ(CachedBytes(), 40u * 16384);
  SetCacheLimit(100000);
  EXPECT_EQ(CachedBytes(), 6u * 16384);
  EXPECT_TRUE(IsCached(blocks.back()));
  EXPECT_FALSE(IsCached(blocks.front()));
  EXPECT_TRUE(ValidateCache());
}

TEST(AllocatorDeathTest, DoubleFreeStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        void* p = Malloc(32);
        Free(p);
        Free(p);
      },
      "lattix: fatal: heap corruption");
}

TEST(AllocatorDeathTest, ForeignPointerStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        alignas(8) unsigned char buffer[64] = {};
        Free(buffer + 8);
      },
      "lattix: fatal: heap corruption");
}

TEST(AllocatorDeathTest, ReallocOfAFreedBlockStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        void* p = Malloc(100);
        Free(p);
        void* q = Realloc(p, 104);  // same class: would hand out a cached block
        Free(q);
      },
      "lattix: fatal: heap corruption");
}

// Every allocating path fails cleanly under the heap budget: null, the old
// block intact, nothing leaked.
TEST(Allocator, OutOfMemoryLeavesEverythingIntact) {
  void* small = Malloc(100);
  void* large = Malloc(30000);
  Fill(small, 100, 5);
  Fill(large, 30000, 6);
  const std::uint64_t live = LiveBlockCount();
  {
    ScopedFaultBudget budget(0, kFaultHeap);
    EXPECT_EQ(Malloc(10), nullptr);
    EXPECT_EQ(Malloc(20000), nullptr);
    EXPECT_EQ(Realloc(nullptr, 10), nullptr);
    EXPECT_EQ(Realloc(small, 1000), nullptr);    // to another class
    EXPECT_EQ(Realloc(small, 50000), nullptr);   // to large
    EXPECT_EQ(Realloc(large, 100), nullptr);     // large into a class
    EXPECT_EQ(Realloc(large, 90000), nullptr);   // large resize
    EXPECT_EQ(Realloc(small, 104), small);       // same class needs nothing
    EXPECT_EQ(DefaultFastArrayAllocator::Malloc(8), nullptr);
    EXPECT_EQ(budget.Injected(), 8u);
  }
  EXPECT_EQ(LiveBlockCount(), live);
  EXPECT_TRUE(Holds(small, 100, 5));
  EXPECT_TRUE(Holds(large, 30000, 6));
  Free(small);
  Free(large);
}

TEST(Allocator, TCPPAllocAndFastArrayAllocator) {
  void* p = TCPPAlloc::MyAlloc(24);
  EXPECT_EQ(HeaderSize(p), 48u);
  TCPPAlloc::MyFree(p);
  void* f = DefaultFastArrayAllocator::Malloc(10);
  ASSERT_NE(f, nullptr);
  Fill(f, 10, 2);
  f = DefaultFastArrayAllocator::Realloc(f, 100000);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(Holds(f, 10, 2));
  DefaultFastArrayAllocator::Free(f);
}

// Eight threads allocate, resize and free blocks of all sizes, each block
// stamped with its owner and checked before every change.
TEST(AllocatorStress, EightThreadsKeepTheirContents) {
  const std::uint64_t live = LiveBlockCount();
  constexpr int kThreads = 8;
  constexpr int kSteps = 20000;
  std::atomic<int> failures{0};
  auto work = [&](int id) {
    std::mt19937 rng(1000 + id);
    struct Slot {
      void* p = nullptr;
      std::size_t n = 0;
    };
    std::vector<Slot> slots(64);
    const auto seed = static_cast<std::uint8_t>(id * 31);
    for (int step = 0; step < kSteps; ++step) {
      Slot& s = slots[rng() % slots.size()];
      if (s.p && !Holds(s.p, s.n, seed)) failures.fetch_add(1);
      const unsigned r = rng() % 8;
      // Mostly small sizes, sometimes up to 40000 bytes (large blocks).
      const std::size_t n = (rng() % 16 == 0) ? rng() % 40000 : rng() % 600;
      if (r < 3) {
        Free(s.p);
        s.p = Malloc(n);
        s.n = s.p ? n : 0;
      } else if (r < 6) {
        void* q = Realloc(s.p, n);
        if (s.p == nullptr) {  // exactly Malloc(n), even for n == 0
          s.p = q;
          s.n = q ? n : 0;
        } else if (n == 0) {
          s.p = nullptr;
          s.n = 0;
        } else if (q != nullptr) {
          s.p = q;
          s.n = n;
        }
      } else {
        Free(s.p);
        s.p = nullptr;
        s.n = 0;
      }
      if (s.p) Fill(s.p, s.n, seed);
    }
    for (Slot& s : slots) {
      if (s.p && !Holds(s.p, s.n, seed)) failures.fetch_add(1);
      Free(s.p);
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back(work, i);
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(LiveBlockCount(), live);
  EXPECT_TRUE(ValidateCache());
}

// The allocator works before main: a block taken by a static initialiser of
// this unit is valid and still owned by the allocator.
struct EarlyUser {
  EarlyUser() : block(Malloc(64)) {
    if (block) std::memset(block, 0x11, 64);
  }
  ~EarlyUser() { Free(block); }  // runs during static destruction
  void* block;
};
EarlyUser g_earlyUser;

TEST(Allocator, UsableFromStaticInitialisers) {
  ASSERT_NE(g_earlyUser.block, nullptr);
  EXPECT_EQ(HeaderSize(g_earlyUser.block), 80u);
  EXPECT_EQ(HeaderOf(g_earlyUser.block)->magic, kBlockMagic);
  EXPECT_EQ(static_cast<unsigned char*>(g_earlyUser.block)[63], 0x11);
}

}  // namespace
}  // namespace Lattix
