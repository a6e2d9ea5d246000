// The library allocator: 34 size classes with a bounded LIFO block cache over
// the private heap, and large blocks straight from the heap.
#include <lattix/memory.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "memory/allocator_internal.h"
#include "platform/assert.h"
#include "platform/fault_injection.h"
#include "platform/lock.h"
#include "platform/system.h"

namespace Lattix {

using namespace AllocatorInternal;

namespace {

// Entry j is the index of the smallest class whose size is at least j.  Built
// at compile time, so the allocator needs no initialiser and works from other
// units' static initialisers.  One byte per entry keeps the table at 16 KiB.
constexpr std::array<std::uint8_t, kMaxClassSize + 1> BuildSizeClassIndex() {
  std::array<std::uint8_t, kMaxClassSize + 1> table{};
  std::uint32_t k = 0;
  for (std::size_t j = 0; j <= kMaxClassSize; ++j) {
    if (j > kSizeClassSizes[k]) ++k;  // classes are >= 16 bytes apart
    table[j] = static_cast<std::uint8_t>(k);
  }
  return table;
}
constexpr std::array<std::uint8_t, kMaxClassSize + 1> kSizeClassIndex =
    BuildSizeClassIndex();
static_assert(kSizeClassIndex[0] == 0 && kSizeClassIndex[48] == 0 &&
              kSizeClassIndex[49] == 1 && kSizeClassIndex[16384] == 33);

// A cached block keeps its header and holds four links in its user area: its
// class list (LIFO) and the age list across all classes.
struct CachedBlock {
  BlockHeader header;
  CachedBlock* next;   // within the class list, towards older
  CachedBlock* prev;   // within the class list, towards the head
  CachedBlock* older;  // age list
  CachedBlock* newer;  // age list
};
static_assert(sizeof(CachedBlock) - kHeaderSize <= kSizeClassSizes[0] - kHeaderSize);

// The cache lives on cache lines of its own, the lock beside the list ends and
// counters it guards (one line for the holder to own), and nothing else of
// the process shares them: a thread that only reads a flag or bumps a counter
// elsewhere never pulls these lines away from the lock holder.
struct alignas(64) BlockCache {
  Platform::Lock lock;
  CachedBlock* newest = nullptr;
  CachedBlock* oldest = nullptr;
  std::uint64_t cachedBytes = 0;
  std::uint64_t limit = 0;  // 0 until first needed
  std::uint64_t cachedCount = 0;
  CachedBlock* heads[kClassCount] = {};
};

// Constant-initialised and never destroyed: the allocator must keep working
// during static destruction, and its memory is left to the process exit.
union CacheHolder {
  constexpr CacheHolder() : cache() {}
  ~CacheHolder() {}
  BlockCache cache;
};
constinit CacheHolder g_holder;

// Block counts for the leak checks of the tests, changed only where the heap
// is called (never on a cache hit), on a line of their own.
struct alignas(64) BlockCounts {
  std::atomic<std::uint64_t> classBlocks{0};  // class blocks from the heap, live or cached
  std::atomic<std::uint64_t> largeBlocks{0};  // live large blocks
};
constinit BlockCounts g_counts;

BlockCache& Cache() noexcept { return g_holder.cache; }

[[noreturn]] [[gnu::noinline]] void HeapFatal() noexcept {
  FatalError("heap corruption: block freed twice or not from Lattix::Malloc");
}

inline BlockHeader* Header(void* p) noexcept {
  return reinterpret_cast<BlockHeader*>(static_cast<unsigned char*>(p) - kHeaderSize);
}
inline void* UserOf(void* block) noexcept {
  return static_cast<unsigned char*>(block) + kHeaderSize;
}

// A header is sound when it is live and its size is 0 or a class size.
inline void CheckHeader(const BlockHeader* h) noexcept {
  if (__builtin_expect(h->magic != kBlockMagic, 0)) HeapFatal();
  if (h->size != 0 &&
      (h->size > kMaxClassSize || kSizeClassSizes[kSizeClassIndex[h->size]] != h->size)) {
    HeapFatal();
  }
}

std::uint64_t ComputeLimit() noexcept {
  const std::uint64_t physical = Platform::TotalPhysicalMemory();
  const std::uint64_t share = 5 * (physical >> 8);
  return share > 0x100000 ? share : 0x100000;
}

// The limit from physical memory, asked of the system once.  The first heap
// allocation of a class block asks, outside the lock, so that the first Free
// that needs the limit makes no system call while holding it.
std::uint64_t DefaultLimit() noexcept {
  static const std::uint64_t limit = ComputeLimit();
  return limit;
}

inline std::uint64_t LimitLocked(BlockCache& c) noexcept {
  if (c.limit == 0) c.limit = DefaultLimit();
  return c.limit;
}

// Unlinks b from the age list and its class list (lock held).
inline void UnlinkCached(BlockCache& c, CachedBlock* b, std::uint32_t k) noexcept {
  if (b->prev) {
    b->prev->next = b->next;
  } else {
    c.heads[k] = b->next;
  }
  if (b->next) b->next->prev = b->prev;
  if (b->older) {
    b->older->newer = b->newer;
  } else {
    c.oldest = b->newer;
  }
  if (b->newer) {
    b->newer->older = b->older;
  } else {
    c.newest = b->older;
  }
  c.cachedBytes -= b->header.size;
  --c.cachedCount;
}

// Unlinks cached blocks, oldest first, until at most target bytes stay
// cached (lock held).  The blocks are chained through their next links and
// returned, for FreeChain to give back to the heap once the lock is released.
CachedBlock* TrimLocked(BlockCache& c, std::uint64_t target) noexcept {
  CachedBlock* chain = nullptr;
  while (c.cachedBytes > target && c.oldest != nullptr) {
    CachedBlock* b = c.oldest;
    UnlinkCached(c, b, kSizeClassIndex[b->header.size]);
    b->next = chain;
    chain = b;
  }
  return chain;
}

void FreeChain(CachedBlock* chain) noexcept {
  while (chain != nullptr) {
    CachedBlock* next = chain->next;
    Platform::HeapFree(chain);
    g_counts.classBlocks.fetch_sub(1, std::memory_order_relaxed);
    chain = next;
  }
}

// Puts a class block (magic already cleared) into the cache (lock held).
inline void PushCached(BlockCache& c, CachedBlock* b, std::uint32_t k) noexcept {
  b->prev = nullptr;
  b->next = c.heads[k];
  if (b->next) b->next->prev = b;
  c.heads[k] = b;
  b->newer = nullptr;
  b->older = c.newest;
  if (c.newest) {
    c.newest->newer = b;
  } else {
    c.oldest = b;
  }
  c.newest = b;
  c.cachedBytes += b->header.size;
  ++c.cachedCount;
}

// No object may exceed PTRDIFF_MAX bytes; refusing such sizes up front also
// keeps n + 8 from wrapping.
constexpr std::size_t kMaxRequest = static_cast<std::size_t>(PTRDIFF_MAX) - kHeaderSize;

void* MallocLarge(std::size_t n) noexcept {
  if (n > kMaxRequest) return nullptr;
  if (ShouldInjectFault(kFaultHeap)) return nullptr;
  void* block = Platform::HeapAlloc(n + kHeaderSize);
  if (block == nullptr) return nullptr;
  BlockHeader* h = static_cast<BlockHeader*>(block);
  h->size = 0;
  h->magic = kBlockMagic;
  g_counts.largeBlocks.fetch_add(1, std::memory_order_relaxed);
  return UserOf(block);
}

inline void* MallocClass(std::uint32_t k) noexcept {
  BlockCache& c = Cache();
  CachedBlock* b;
  {
    Platform::LockGuard guard(c.lock);
    b = c.heads[k];
    if (b != nullptr) UnlinkCached(c, b, k);
  }
  if (b != nullptr) {
    b->header.magic = kBlockMagic;
    return UserOf(b);
  }
  // A miss goes to the heap, which is thread-safe: no lock needed.
  DefaultLimit();
  void* block = Platform::HeapAlloc(kSizeClassSizes[k]);
  if (block == nullptr) return nullptr;
  g_counts.classBlocks.fetch_add(1, std::memory_order_relaxed);
  BlockHeader* h = static_cast<BlockHeader*>(block);
  h->size = kSizeClassSizes[k];
  h->magic = kBlockMagic;
  return UserOf(block);
}

// Releases a block whose header has been checked.
inline void FreeChecked(BlockHeader* h) noexcept {
  h->magic = 0;
  if (h->size == 0) {
    g_counts.largeBlocks.fetch_sub(1, std::memory_order_relaxed);
    Platform::HeapFree(h);
    return;
  }
  const std::uint32_t k = kSizeClassIndex[h->size];
  BlockCache& c = Cache();
  CachedBlock* trimmed = nullptr;
  {
    Platform::LockGuard guard(c.lock);
    PushCached(c, reinterpret_cast<CachedBlock*>(h), k);
    if (c.cachedBytes > LimitLocked(c)) trimmed = TrimLocked(c, c.limit);
  }
  FreeChain(trimmed);
}

}  // namespace

void* Malloc(std::size_t n) noexcept {
  if (n > kMaxClassRequest) return MallocLarge(n);
  if (ShouldInjectFault(kFaultHeap)) return nullptr;
  return MallocClass(kSizeClassIndex[n + kHeaderSize]);
}

void Free(void* p) noexcept {
  if (p == nullptr) return;
  BlockHeader* h = Header(p);
  CheckHeader(h);
  FreeChecked(h);
}

void* Realloc(void* p, std::size_t n) noexcept {
  if (p == nullptr) return Malloc(n);
  if (n == 0) {
    Free(p);
    return nullptr;
  }
  BlockHeader* h = Header(p);
  CheckHeader(h);
  if (n > kMaxClassRequest) {
    if (n > kMaxRequest) return nullptr;
    if (ShouldInjectFault(kFaultHeap)) return nullptr;
    const bool wasClass = h->size != 0;
    void* block = Platform::HeapReAlloc(h, n + kHeaderSize);
    if (block == nullptr) return nullptr;
    BlockHeader* nh = static_cast<BlockHeader*>(block);
    nh->size = 0;
    if (wasClass) {
      g_counts.classBlocks.fetch_sub(1, std::memory_order_relaxed);
      g_counts.largeBlocks.fetch_add(1, std::memory_order_relaxed);
    }
    return UserOf(block);
  }
  const std::uint32_t k = kSizeClassIndex[n + kHeaderSize];
  if (kSizeClassSizes[k] == h->size) return p;
  void* q = Malloc(n);
  if (q == nullptr) return nullptr;
  const std::size_t newSize = kSizeClassSizes[k];
  const std::size_t copy =
      (h->size == 0 ? newSize : (h->size < newSize ? h->size : newSize)) - kHeaderSize;
  std::memcpy(q, p, copy);
  CheckHeader(h);
  FreeChecked(h);
  return q;
}

void* DefaultFastArrayAllocator::Malloc(std::size_t n) noexcept {
  if (ShouldInjectFault(kFaultHeap)) return nullptr;
  return std::malloc(n);
}

void* DefaultFastArrayAllocator::Realloc(void* p, std::size_t n) noexcept {
  if (n != 0 && ShouldInjectFault(kFaultHeap)) return nullptr;
  return std::realloc(p, n);
}

void DefaultFastArrayAllocator::Free(void* p) noexcept { std::free(p); }

// ---------------------------------------------------------------------------
// Observers for tests.

namespace AllocatorInternal {

std::uint32_t SizeClassIndex(std::size_t s) noexcept {
  return s <= kMaxClassSize ? kSizeClassIndex[s] : kClassCount;
}

std::uint64_t CachedBytes() noexcept {
  BlockCache& c = Cache();
  Platform::LockGuard guard(c.lock);
  return c.cachedBytes;
}

std::size_t CachedBlockCount() noexcept {
  BlockCache& c = Cache();
  Platform::LockGuard guard(c.lock);
  return static_cast<std::size_t>(c.cachedCount);
}

std::uint64_t CacheLimit() noexcept {
  BlockCache& c = Cache();
  Platform::LockGuard guard(c.lock);
  return LimitLocked(c);
}

std::uint64_t DefaultCacheLimit() noexcept { return ComputeLimit(); }

std::uint64_t SetCacheLimit(std::uint64_t limit) noexcept {
  BlockCache& c = Cache();
  CachedBlock* trimmed;
  std::uint64_t old;
  {
    Platform::LockGuard guard(c.lock);
    old = LimitLocked(c);
    c.limit = limit == 0 ? 1 : limit;  // 0 stands for "not computed yet"
    trimmed = TrimLocked(c, c.limit);
  }
  FreeChain(trimmed);
  return old;
}

void TrimBlockCache(std::uint64_t target) noexcept {
  BlockCache& c = Cache();
  CachedBlock* trimmed;
  {
    Platform::LockGuard guard(c.lock);
    trimmed = TrimLocked(c, target);
  }
  FreeChain(trimmed);
}

bool IsCached(const void* p) noexcept {
  BlockCache& c = Cache();
  Platform::LockGuard guard(c.lock);
  for (CachedBlock* b = c.newest; b; b = b->older) {
    if (UserOf(b) == p) return true;
  }
  return false;
}

std::size_t CacheAgeOrder(const void** out, std::size_t max) noexcept {
  BlockCache& c = Cache();
  Platform::LockGuard guard(c.lock);
  std::size_t n = 0;
  for (CachedBlock* b = c.oldest; b && n < max; b = b->newer) out[n++] = UserOf(b);
  return n;
}

bool ValidateCache() noexcept {
  BlockCache& c = Cache();
  Platform::LockGuard guard(c.lock);
  std::uint64_t bytes = 0, count = 0;
  const CachedBlock* prev = nullptr;
  for (CachedBlock* b = c.oldest; b; b = b->newer) {
    if (b->older != prev || b->header.magic != 0) return false;
    if (b->header.size > kMaxClassSize ||
        kSizeClassSizes[kSizeClassIndex[b->header.size]] != b->header.size) {
      return false;
    }
    bytes += b->header.size;
    ++count;
    prev = b;
  }
  if (prev != c.newest || bytes != c.cachedBytes || count != c.cachedCount) return false;
  std::uint64_t classCount = 0;
  for (std::size_t k = 0; k < kClassCount; ++k) {
    const CachedBlock* p = nullptr;
    for (CachedBlock* b = c.heads[k]; b; b = b->next) {
      if (b->prev != p || b->header.size != kSizeClassSizes[k]) return false;
      ++classCount;
      p = b;
    }
  }
  return classCount == count;
}

std::uint64_t LiveBlockCount() noexcept {
  BlockCache& c = Cache();
  std::uint64_t cached;
  {
    Platform::LockGuard guard(c.lock);
    cached = c.cachedCount;
  }
  return g_counts.classBlocks.load(std::memory_order_relaxed) - cached +
         g_counts.largeBlocks.load(std::memory_order_relaxed);
}

}  // namespace AllocatorInternal
}  // namespace Lattix
