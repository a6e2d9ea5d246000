/*
 * Allocates reference-counted buffers as one block, header first and payload after it, from the
 * heap below a size threshold and from reserved memory above; the last Release returns the block
 * to its source.
 */
#include <lattix/memory.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/fault_injection.h"
#include "platform/virtual_memory.h"

namespace Lattix {

static_assert(sizeof(MemoryBuffer) == MemoryBuffer::kHeaderSize);

MemoryBuffer* MemoryBuffer::New(std::size_t size) noexcept {
  constexpr std::size_t kGranule = Platform::kAllocationGranularity;
  // size + 16, rounded up to a granule, must not wrap (and no object may
  // exceed PTRDIFF_MAX bytes).
  if (size > static_cast<std::size_t>(PTRDIFF_MAX) - kHeaderSize - (kGranule - 1)) {
    return nullptr;
  }
  const std::size_t total = size + kHeaderSize;
  if (total < kVirtualThreshold) {
    if (ShouldInjectFault(kFaultHeap)) return nullptr;
    // A size of 0 gives a total of 16, so 24 bytes are requested.
    void* mem = std::malloc(total < 24 ? 24 : total);
    if (mem == nullptr) return nullptr;
    return new (mem) MemoryBuffer(size, kFlagHeap);
  }
  const std::size_t rounded = (total + (kGranule - 1)) & ~(kGranule - 1);
  void* mem = Platform::ReserveMemory(rounded, true, false);
  if (mem == nullptr) return nullptr;
  // The recorded size includes the rounding slack, so it can exceed the request.
  return new (mem) MemoryBuffer(rounded - kHeaderSize, 0);
}

std::int32_t MemoryBuffer::Release() noexcept {
  const std::int32_t count = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0) Free();
  return count;
}

void MemoryBuffer::Free() noexcept {
  // Read before the destructor ends the lifetime of the object that holds it.
  const bool heap = IsHeapBuffer();
  this->~MemoryBuffer();
  if (heap) {
    std::free(this);
  } else {
    Platform::ReleaseMemory(this);
  }
}

}  // namespace Lattix
