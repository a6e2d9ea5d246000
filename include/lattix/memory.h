// The library allocator and the small memory helpers it exports.
//
// Malloc, Realloc and Free serve every variable-size allocation of the
// library.  Requests of up to 16376 bytes come from 34 size classes whose
// freed blocks are kept in a bounded process-wide cache (last in, first out
// per class; the oldest blocks go back to the heap first once the cache
// exceeds its limit, about 2% of physical memory and at least 1 MiB); larger
// requests go straight to the heap.  All three are safe from any thread, never
// throw, and may be called from static initialisers and static destructors of
// other units.
//
// Blocks are 8-byte aligned.  A block must be released with Free (or resized
// with Realloc) of this allocator, never with the run-time library's free;
// releasing a block twice, or a pointer that did not come from Malloc or
// Realloc, stops the process with a message on stderr.
#ifndef LATTIX_MEMORY_H
#define LATTIX_MEMORY_H

#include <lattix/export.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Lattix {

// n usable bytes, or null when memory is exhausted or n is too large to be
// represented with the block header.  Malloc(0) returns a valid block.
LATTIX_API void* Malloc(std::size_t n) noexcept;

// Resizes p to n usable bytes, keeping the contents up to the smaller size.
// p null: exactly Malloc(n).  n == 0: exactly Free(p), returns null.  A size
// within p's own size class returns p itself.  On failure returns null and p
// stays valid and unchanged.
LATTIX_API void* Realloc(void* p, std::size_t n) noexcept;

// Releases p; null is ignored.
LATTIX_API void Free(void* p) noexcept;

// Class-specific allocation functions over the library allocator: a class
// declares `static void* operator new(size_t s) { return TCPPAlloc::MyAlloc(s); }`
// and the matching operator delete.
struct TCPPAlloc {
  static void* MyAlloc(std::size_t n) noexcept { return Malloc(n); }
  static void MyFree(void* p) noexcept { Free(p); }
};

// The run-time library's own heap (malloc, realloc, free).  Its blocks carry
// no header and must never be passed to the library allocator, nor library
// blocks to it.
struct LATTIX_API DefaultFastArrayAllocator {
  static void* Malloc(std::size_t n) noexcept;
  static void* Realloc(void* p, std::size_t n) noexcept;
  static void Free(void* p) noexcept;
};

// A reference-counted raw buffer: one allocation holding a 16-byte header
// and the data area.  Buffers below 640 KiB (header included) come from the
// run-time heap; larger ones are whole 64 KiB granules of virtual memory, and
// their capacity is the rounded size.  The count changes atomically, so a
// buffer may be shared between threads; the Release() that brings it to 0
// frees the buffer.
class LATTIX_API MemoryBuffer {
 public:
  // A buffer of at least size data bytes with reference count 1, or null
  // when memory is exhausted or size is too large.
  static MemoryBuffer* New(std::size_t size) noexcept;

  // The data area (16 bytes after the start of the buffer, so 16-byte
  // aligned).
  void* GetPtr() const noexcept {
    return const_cast<unsigned char*>(
        reinterpret_cast<const unsigned char*>(this) + kHeaderSize);
  }
  // The capacity of the data area: the size asked for on the run-time heap
  // path, the rounded granules minus the header on the virtual-memory path.
  std::size_t GetSize() const noexcept { return m_size; }

  // Returns the new count.
  std::int32_t AddRef() noexcept {
    return m_refCount.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  // Returns the new count; at 0 the buffer is freed and must not be touched.
  std::int32_t Release() noexcept;

  // Whether the buffer lives on the run-time heap (else in virtual memory).
  bool IsHeapBuffer() const noexcept { return (m_flags & kFlagHeap) != 0; }

  static constexpr std::size_t kHeaderSize = 16;
  // Total sizes (data + header) from this one up use virtual memory.
  static constexpr std::size_t kVirtualThreshold = 0xA0000;

  MemoryBuffer(const MemoryBuffer&) = delete;
  MemoryBuffer& operator=(const MemoryBuffer&) = delete;

 private:
  static constexpr std::uint16_t kFlagHeap = 1;

  MemoryBuffer(std::size_t size, std::uint16_t flags) noexcept
      : m_size(size), m_flags(flags) {}
  ~MemoryBuffer() = default;
  [[gnu::visibility("hidden")]] void Free() noexcept;

  std::uint64_t m_size;
  std::atomic<std::int32_t> m_refCount{1};
  std::uint16_t m_flags;
};

}  // namespace Lattix

#endif  // LATTIX_MEMORY_H
