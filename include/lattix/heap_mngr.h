// Fixed-size object pools over reserved virtual memory, and their page source.
//
// A pool (THeapMngr<T>) hands out storage for objects of one type.  It reserves
// large regions of address space, commits them one chunk (64 KiB) at a time
// and threads each chunk's objects into an intrusive free list; freed objects
// go back on that list and are handed out again last in, first out.
// Allocation and deallocation are a pointer pop and push.
//
// A pool is NOT thread-safe: all its operations, including the changes of its
// reference count, must come from one thread at a time.
#ifndef LATTIX_HEAP_MNGR_H
#define LATTIX_HEAP_MNGR_H

#include <lattix/export.h>
#include <lattix/memory.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace Lattix {

// The page source of the pools: the system page size and the size in which
// address space is reserved (64 KiB).  Copies are cheap (two words).
class LATTIX_API thm_allocator {
 public:
  // Reads both sizes from the system.
  thm_allocator() noexcept;
  thm_allocator(const thm_allocator&) noexcept = default;
  thm_allocator& operator=(const thm_allocator&) noexcept = default;

  std::size_t pagesize() const noexcept { return static_cast<std::size_t>(m_pageSize); }
  std::size_t regionsize() const noexcept { return static_cast<std::size_t>(m_regionSize); }

  // Address space of bytes rounded up to the region size: reserved only
  // (commit false, inaccessible until committed) or reserved and committed
  // read-write.  topdown is a placement hint.  Null on failure or bytes 0.
  void* reserve(std::size_t bytes, bool commit, bool topdown) const noexcept;
  // Commits bytes rounded up to the page size at address (inside a
  // reservation), read-write.  Returns address, or null on failure.
  void* commit(void* address, std::size_t bytes) const noexcept;
  // Releases the whole reservation that starts at address; null is ignored.
  void release(void* address) const noexcept;
  // bytes rounded up to the region size, and to the page size.
  std::size_t queryreservedsize(void* address, std::size_t bytes) const noexcept;
  std::size_t querycommitedsize(void* address, std::size_t bytes) const noexcept;

 private:
  std::uint64_t m_pageSize;
  std::uint64_t m_regionSize;
};

// One record of a pool's region table.
struct _allocregion {
  void* base;               // start of the reservation
  std::uint64_t size;       // its reserved size in bytes
  std::uint64_t committed;  // chunks committed in it so far, from its base
  std::uint64_t reserved;   // always 0
};

// The type-independent part of a pool; THeapMngr<T> below is the interface to
// use.  Storage handed out is uninitialised and aligned to the element size's
// natural alignment (elements sit at element-size stride from page-aligned
// chunk starts).
class LATTIX_API THeapMngrBase {
 public:
  // elementSize >= sizeof(void*).  With initialCount non-zero the first region
  // is reserved at once (Init); otherwise nothing is reserved until the first
  // Allocate.  minimumCount is the floor to which a failing first reservation
  // backs off.  growable: further regions may be added when one is used up.
  THeapMngrBase(std::size_t elementSize, std::size_t initialCount,
                std::size_t minimumCount, bool topDown, bool growable,
                const thm_allocator& pageSource) noexcept;
  // Releases every region (ReleaseAll).
  ~THeapMngrBase();
  THeapMngrBase(const THeapMngrBase&) = delete;
  THeapMngrBase& operator=(const THeapMngrBase&) = delete;

  // Storage for one element, or null when no memory can be had.  Once a
  // growth has failed the pool is "failed" and an empty free list is not
  // grown again (objects given back are still handed out) until a Reset,
  // RestartFromFirstRegion or ReleaseAll.
  void* AllocateRaw() noexcept {
    FreeObject* head = m_freeList;
    if (__builtin_expect(head != nullptr, 1)) {
      m_freeList = head->next;
      ++m_liveCount;
      return head;
    }
    return AllocateSlow();
  }

  // Gives storage back; null is ignored.  A pending Reset runs when the live
  // count reaches 0.
  void DeallocateRaw(void* object) noexcept {
    if (object == nullptr) return;
    FreeObject* node = static_cast<FreeObject*>(object);
    node->next = m_freeList;
    m_freeList = node;
    --m_liveCount;
    if (__builtin_expect(m_resetPending, 0) && m_liveCount == 0) {
      RunPendingReset();
    }
  }

  // Reserves the first region for max(want, objects per chunk) objects,
  // backing off by tenths down to max(minimum, objects per chunk), and commits
  // its first chunk.  Returns whether the pool is ready.  (Run by the
  // constructor and by the first growth of a pool built without a count.)
  bool Init(std::size_t want, std::size_t minimum) noexcept;

  // While objects are live: records the request and returns false; it runs
  // when the last live object is given back.  Otherwise every object becomes
  // free: rebuild false hands the committed chunks out again one at a time as
  // allocation needs them; rebuild true lays one free list over all committed
  // memory at once.  Returns true when it ran.
  bool Reset(bool rebuild) noexcept;

  // Releases every region but the first and starts the first over, as if
  // freshly reserved; every object is free afterwards.
  void RestartFromFirstRegion() noexcept;

  // Releases every region and the region table.  The pool is empty afterwards
  // and would start over with a first region of one chunk.
  void ReleaseAll() noexcept;

  std::uint64_t AddRef() noexcept { return ++m_refCount; }
  std::uint64_t GetRefCount() const noexcept { return m_refCount; }

  // Sorts region records by base address, ascending.
  static void SortAllocs(_allocregion* first, _allocregion* last) noexcept;

  // Observers.
  bool IsFailed() const noexcept { return m_failed; }
  bool IsGrowable() const noexcept { return m_growable; }
  bool IsTopDown() const noexcept { return m_topDown; }
  bool IsResetPending() const noexcept { return m_resetPending; }
  std::size_t GetElementSize() const noexcept { return m_elementSize; }
  std::size_t GetChunkSize() const noexcept { return m_chunkSize; }
  std::size_t GetObjectsPerChunk() const noexcept { return m_objectsPerChunk; }
  std::size_t GetInitialCount() const noexcept { return m_initialCount; }
  std::size_t GetLiveCount() const noexcept { return m_liveCount; }
  std::size_t GetRegionCount() const noexcept { return m_regionCount; }
  // i in [0, GetRegionCount()).
  const _allocregion& GetRegion(std::size_t i) const noexcept { return m_regions[i]; }
  std::size_t GetTotalReserved() const noexcept { return m_totalReserved; }
  std::size_t GetUncommittedBytes() const noexcept { return m_uncommittedBytes; }
  // Chunks committed so far in the last region.
  std::size_t GetCommittedChunks() const noexcept { return m_committedChunks; }
  const thm_allocator& GetPageSource() const noexcept { return m_pageSource; }

 protected:
  // Drops one reference; true when it was the last.
  bool DropRef() noexcept { return --m_refCount == 0; }

 private:
  struct FreeObject {
    FreeObject* next;
  };

  // Reached from the inline fast paths, so exported.
  void* AllocateSlow() noexcept;
  void RunPendingReset() noexcept;
  // Internal to the library.
  [[gnu::visibility("hidden")]] bool Grow(bool allowNewRegion) noexcept;
  [[gnu::visibility("hidden")]] bool NextChunk() noexcept;
  [[gnu::visibility("hidden")]] bool AddRegion() noexcept;
  [[gnu::visibility("hidden")]] bool FailGrowth() noexcept;
  [[gnu::visibility("hidden")]] void ThreadObjects(unsigned char* first,
                                                   std::size_t count) noexcept;
  [[gnu::visibility("hidden")]] void ResetHeader() noexcept;

  thm_allocator m_pageSource;
  std::uint64_t m_refCount = 1;
  _allocregion* m_regions = nullptr;
  std::size_t m_regionTableBytes = 0;
  std::size_t m_regionCount = 0;
  std::size_t m_currentRegion = 0;  // 1-based; 0 none
  std::size_t m_committedChunks = 0;
  std::size_t m_reusedChunks = 0;
  FreeObject* m_freeList = nullptr;
  std::size_t m_uncommittedBytes = 0;
  std::size_t m_totalReserved = 0;
  unsigned char* m_commitCursor = nullptr;
  std::size_t m_chunkSize;
  std::size_t m_objectsPerChunk;
  std::size_t m_initialCount;
  std::size_t m_liveCount = 0;
  std::size_t m_elementSize;
  bool m_failed = false;
  bool m_topDown;
  bool m_growable;
  bool m_resetPending = false;
  bool m_pendingRebuild = false;
};

// A pool of storage for objects of type T.  Allocate returns uninitialised
// storage: construct with placement new, destroy before Deallocate.
template <class T, class PageSource = thm_allocator>
class THeapMngr : public THeapMngrBase {
  static_assert(sizeof(T) >= sizeof(void*),
                "pool elements hold the free-list link");

 public:
  using value_type = T;

  explicit THeapMngr(std::size_t initialCount = 0, std::size_t minimumCount = 0,
                     bool topDown = true, bool growable = true,
                     const PageSource& pageSource = PageSource()) noexcept
      : THeapMngrBase(sizeof(T), initialCount, minimumCount, topDown, growable,
                      pageSource) {}

  T* Allocate() noexcept { return static_cast<T*>(AllocateRaw()); }
  void Deallocate(T* object) noexcept { DeallocateRaw(object); }

  // A pool whose header comes from Malloc, holding one reference; null when
  // the header cannot be had.  (The first region may still have failed:
  // IsFailed() tells.)  Drop it with Release().
  static THeapMngr* Create(std::size_t initialCount, std::size_t minimumCount,
                           bool topDown = true, bool growable = true) noexcept {
    void* mem = Lattix::Malloc(sizeof(THeapMngr));
    if (mem == nullptr) return nullptr;
    return new (mem) THeapMngr(initialCount, minimumCount, topDown, growable);
  }

  // The pool a list creates for itself on first use: a first reservation of
  // max(100, one granule's worth of objects), back-off floor 100, top-down.
  static THeapMngr* CreateDefault() noexcept {
    const PageSource source;
    const std::size_t perGranule = source.regionsize() / sizeof(T);
    return Create(perGranule > 100 ? perGranule : 100, 100, true, true);
  }

  // For pools made by Create: drops one reference; the last one releases
  // every region and frees the header.  Returns the new count.
  std::uint64_t Release() noexcept {
    if (!DropRef()) return GetRefCount();
    this->~THeapMngr();
    Lattix::Free(this);
    return 0;
  }
};

}  // namespace Lattix

#endif  // LATTIX_HEAP_MNGR_H
