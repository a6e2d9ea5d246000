// Fixed-size object pools: regions of reserved address space, committed one
// chunk at a time, objects threaded into an intrusive free list.
#include <lattix/heap_mngr.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/virtual_memory.h"

namespace Lattix {

namespace {

// x rounded up to a multiple of unit (a power of two); false on overflow.
inline bool RoundUp(std::size_t x, std::size_t unit, std::size_t& out) noexcept {
  if (x > SIZE_MAX - (unit - 1)) return false;
  out = (x + unit - 1) & ~(unit - 1);
  return true;
}

inline unsigned char* Offset(const void* base, std::ptrdiff_t delta) noexcept {
  return reinterpret_cast<unsigned char*>(reinterpret_cast<std::uintptr_t>(base) +
                                          static_cast<std::uintptr_t>(delta));
}

}  // namespace

// ---------------------------------------------------------------------------
// Page source

thm_allocator::thm_allocator() noexcept
    : m_pageSize(Platform::PageSize()),
      m_regionSize(Platform::kAllocationGranularity) {}

void* thm_allocator::reserve(std::size_t bytes, bool commit, bool topdown) const noexcept {
  std::size_t size;
  if (bytes == 0 || !RoundUp(bytes, regionsize(), size)) return nullptr;
  return Platform::ReserveMemory(size, commit, topdown);
}

void* thm_allocator::commit(void* address, std::size_t bytes) const noexcept {
  std::size_t size;
  if (!RoundUp(bytes, pagesize(), size)) return nullptr;
  return Platform::CommitMemory(address, size);
}

void thm_allocator::release(void* address) const noexcept {
  Platform::ReleaseMemory(address);
}

std::size_t thm_allocator::queryreservedsize(void*, std::size_t bytes) const noexcept {
  std::size_t size;
  return RoundUp(bytes, regionsize(), size) ? size : 0;
}

std::size_t thm_allocator::querycommitedsize(void*, std::size_t bytes) const noexcept {
  std::size_t size;
  return RoundUp(bytes, pagesize(), size) ? size : 0;
}

// ---------------------------------------------------------------------------
// Pool

THeapMngrBase::THeapMngrBase(std::size_t elementSize, std::size_t initialCount,
                             std::size_t minimumCount, bool topDown, bool growable,
                             const thm_allocator& pageSource) noexcept
    : m_pageSource(pageSource),
      m_initialCount(initialCount),
      m_elementSize(elementSize < sizeof(void*) ? sizeof(void*) : elementSize),
      m_topDown(topDown),
      m_growable(growable) {
  // A chunk is one reservation granule; only an element larger than that
  // gets a chunk of several granules, so that every chunk holds one at least.
  m_chunkSize = m_pageSource.regionsize();
  if (m_elementSize > m_chunkSize && !RoundUp(m_elementSize, m_chunkSize, m_chunkSize)) {
    m_chunkSize = 0;  // cannot be represented: the pool never grows
  }
  m_objectsPerChunk = m_chunkSize ? m_chunkSize / m_elementSize : 0;
  if (m_objectsPerChunk == 0) {
    m_failed = true;
    return;
  }
  if (initialCount != 0) Init(initialCount, minimumCount);
}

THeapMngrBase::~THeapMngrBase() { ReleaseAll(); }

void THeapMngrBase::ThreadObjects(unsigned char* first, std::size_t count) noexcept {
  FreeObject* tail = m_freeList;
  const std::size_t stride = m_elementSize;
  for (std::size_t i = count; i-- > 0;) {
    FreeObject* obj = reinterpret_cast<FreeObject*>(first + i * stride);
    obj->next = tail;
    tail = obj;
  }
  m_freeList = tail;
}

bool THeapMngrBase::FailGrowth() noexcept {
  m_failed = true;
  return false;
}

bool THeapMngrBase::Init(std::size_t want, std::size_t minimum) noexcept {
  if (m_regionCount != 0 || m_objectsPerChunk == 0) return false;
  m_failed = true;
  m_resetPending = false;
  const std::size_t regionSize = m_pageSource.regionsize();
  if (m_regions == nullptr) {
    std::size_t tableBytes;
    if (!RoundUp(m_pageSource.pagesize(), regionSize, tableBytes)) return false;
    void* table = Platform::ReserveMemory(tableBytes, true, m_topDown);
    if (table == nullptr) return false;
    m_regions = static_cast<_allocregion*>(table);
    m_regionTableBytes = tableBytes;
  }
  std::size_t count = std::max(want, m_objectsPerChunk);
  const std::size_t floor = std::max(minimum, m_objectsPerChunk);
  void* base = nullptr;
  std::size_t size = 0;
  for (;;) {
    // A count whose byte size cannot be represented fails like a refused
    // reservation and backs off.
    if (count <= SIZE_MAX / m_elementSize &&
        RoundUp(count * m_elementSize, regionSize, size)) {
      base = Platform::ReserveMemory(size, false, m_topDown);
      if (base != nullptr) break;
    }
    if (count <= floor || count == 0) return false;
    const std::size_t nine10 = count / 10 * 9 + count % 10 * 9 / 10;
    count = std::max(floor, nine10);
  }
  m_regions[0] = _allocregion{base, size, 0, 0};
  m_regionCount = 1;
  m_currentRegion = 1;
  m_totalReserved = size;
  m_uncommittedBytes = size;
  m_commitCursor = Offset(base, -static_cast<std::ptrdiff_t>(m_chunkSize));
  m_committedChunks = 0;
  m_reusedChunks = 0;
  // On failure the cursor stays at the region's start, so that a later
  // growth (after a Reset) commits the right chunk.
  if (Grow(false)) m_failed = false;
  return !m_failed;
}

void* THeapMngrBase::AllocateSlow() noexcept {
  if (m_failed || !Grow(true) || m_freeList == nullptr) return nullptr;
  FreeObject* head = m_freeList;
  m_freeList = head->next;
  ++m_liveCount;
  return head;
}

void THeapMngrBase::RunPendingReset() noexcept {
  m_resetPending = false;
  Reset(m_pendingRebuild);
}

bool THeapMngrBase::NextChunk() noexcept {
  if (m_regionCount == 0) return false;
  std::size_t r = m_currentRegion;
  std::size_t used = m_reusedChunks;
  if (r == 0) {
    r = 1;
    used = 0;
  }
  // Only chunks that were committed are reused: a region may have been left
  // partly committed when a commit failed and a new region was added.
  while (used >= m_regions[r - 1].committed) {
    if (r >= m_regionCount) {
      m_currentRegion = r;
      m_reusedChunks = used;
      return false;
    }
    ++r;
    used = 0;
  }
  m_currentRegion = r;
  m_reusedChunks = used + 1;
  ThreadObjects(Offset(m_regions[r - 1].base,
                       static_cast<std::ptrdiff_t>(used * m_chunkSize)),
                m_objectsPerChunk);
  m_failed = false;
  return true;
}

bool THeapMngrBase::Grow(bool allowNewRegion) noexcept {
  if (NextChunk()) return true;
  if (m_regionCount != 0 && m_uncommittedBytes >= m_chunkSize) {
    unsigned char* next = Offset(m_commitCursor, static_cast<std::ptrdiff_t>(m_chunkSize));
    std::size_t bytes;
    if (RoundUp(m_chunkSize, m_pageSource.pagesize(), bytes) &&
        Platform::CommitMemory(next, bytes) != nullptr) {
      m_commitCursor = next;
      ++m_committedChunks;
      m_regions[m_regionCount - 1].committed = m_committedChunks;
      m_currentRegion = m_regionCount;
      m_reusedChunks = m_committedChunks;
      m_uncommittedBytes -= m_chunkSize;
      ThreadObjects(next, m_objectsPerChunk);
      m_failed = false;
      return true;
    }
  }
  if (allowNewRegion) return AddRegion();
  return FailGrowth();
}

bool THeapMngrBase::AddRegion() noexcept {
  if (m_regions == nullptr) return Init(0, 0);
  if (!m_growable) return FailGrowth();
  const std::size_t regionSize = m_pageSource.regionsize();
  if ((m_regionCount + 1) * sizeof(_allocregion) > m_regionTableBytes) {
    std::size_t bytes;
    if (m_regionTableBytes > SIZE_MAX / 2 ||
        !RoundUp(m_regionTableBytes * 2, regionSize, bytes)) {
      return FailGrowth();
    }
    void* table = Platform::ReserveMemory(bytes, true, m_topDown);
    if (table == nullptr) return FailGrowth();
    std::memcpy(table, m_regions, m_regionCount * sizeof(_allocregion));
    Platform::ReleaseMemory(m_regions);
    m_regions = static_cast<_allocregion*>(table);
    m_regionTableBytes = bytes;
  }
  // Each new region brings the reservation to about 4/3 of what it was:
  // floor(4T/3) - T == floor(T/3).
  std::size_t size;
  if (!RoundUp(m_totalReserved / 3, regionSize, size)) size = 0;
  size = std::max(m_chunkSize, size);
  void* base = Platform::ReserveMemory(size, false, m_topDown);
  if (base == nullptr && size > m_chunkSize && size > regionSize) {
    size = std::max(m_chunkSize, regionSize);
    base = Platform::ReserveMemory(size, false, m_topDown);
  }
  if (base == nullptr) return FailGrowth();
  m_regions[m_regionCount] = _allocregion{base, size, 0, 0};
  ++m_regionCount;
  m_currentRegion = m_regionCount;
  m_totalReserved += size;
  m_committedChunks = 0;
  m_reusedChunks = 0;
  m_uncommittedBytes = size;
  m_commitCursor = Offset(base, -static_cast<std::ptrdiff_t>(m_chunkSize));
  return Grow(false);
}

bool THeapMngrBase::Reset(bool rebuild) noexcept {
  if (m_liveCount != 0) {
    m_resetPending = true;
    m_pendingRebuild = rebuild;
    return false;
  }
  m_resetPending = false;
  m_freeList = nullptr;
  // Every committed chunk becomes usable again, so an earlier failed growth
  // no longer blocks allocation.
  m_failed = m_regionCount == 0;
  if (!rebuild) {
    m_currentRegion = 0;
    m_reusedChunks = 0;
    return true;
  }
  // One free list over the committed part of every region, in region order.
  FreeObject* head = nullptr;
  FreeObject** tail = &head;
  for (std::size_t r = 0; r < m_regionCount; ++r) {
    const std::size_t n = m_regions[r].committed * m_chunkSize / m_elementSize;
    unsigned char* p = static_cast<unsigned char*>(m_regions[r].base);
    for (std::size_t i = 0; i < n; ++i, p += m_elementSize) {
      FreeObject* obj = reinterpret_cast<FreeObject*>(p);
      *tail = obj;
      tail = &obj->next;
    }
  }
  *tail = nullptr;
  m_freeList = head;
  // Nothing is left to reuse chunk by chunk: every committed object is on
  // the list now, and a later growth commits fresh chunks.
  m_currentRegion = m_regionCount;
  m_reusedChunks = m_committedChunks;
  return true;
}

void THeapMngrBase::RestartFromFirstRegion() noexcept {
  for (std::size_t r = 1; r < m_regionCount; ++r) {
    Platform::ReleaseMemory(m_regions[r].base);
  }
  m_freeList = nullptr;
  m_liveCount = 0;
  m_resetPending = false;
  if (m_regionCount == 0) return;
  m_regionCount = 1;
  m_currentRegion = 1;
  m_committedChunks = 0;
  m_reusedChunks = 0;
  m_regions[0].committed = 0;
  m_totalReserved = m_regions[0].size;
  m_uncommittedBytes = m_regions[0].size;
  m_commitCursor = Offset(m_regions[0].base, -static_cast<std::ptrdiff_t>(m_chunkSize));
  Grow(false);
}

void THeapMngrBase::ResetHeader() noexcept {
  m_regions = nullptr;
  m_regionTableBytes = 0;
  m_regionCount = 0;
  m_currentRegion = 0;
  m_committedChunks = 0;
  m_reusedChunks = 0;
  m_freeList = nullptr;
  m_uncommittedBytes = 0;
  m_totalReserved = 0;
  m_commitCursor = nullptr;
  m_liveCount = 0;
  m_failed = m_objectsPerChunk == 0;
  m_resetPending = false;
}

void THeapMngrBase::ReleaseAll() noexcept {
  for (std::size_t r = 0; r < m_regionCount; ++r) {
    Platform::ReleaseMemory(m_regions[r].base);
  }
  if (m_regions != nullptr) Platform::ReleaseMemory(m_regions);
  ResetHeader();
}

void THeapMngrBase::SortAllocs(_allocregion* first, _allocregion* last) noexcept {
  std::sort(first, last, [](const _allocregion& a, const _allocregion& b) {
    return reinterpret_cast<std::uintptr_t>(a.base) <
           reinterpret_cast<std::uintptr_t>(b.base);
  });
}

}  // namespace Lattix
