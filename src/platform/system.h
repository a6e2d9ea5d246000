// The few system services the library needs besides virtual memory: a
// thread-safe private heap, total physical memory and the debugger query.
#ifndef LATTIX_SRC_PLATFORM_SYSTEM_H
#define LATTIX_SRC_PLATFORM_SYSTEM_H

#include <cstddef>
#include <cstdint>

namespace Lattix::Platform {

// The private heap of the library allocator.  Thread-safe; blocks are at
// least 16-byte aligned.  These do not consult the fault budget (the
// allocator does, once per request).
void* HeapAlloc(std::size_t bytes) noexcept;
// Resizes keeping the contents (it may move); null on failure with block
// still valid.  bytes must not be 0.
void* HeapReAlloc(void* block, std::size_t bytes) noexcept;
void HeapFree(void* block) noexcept;

// Total physical memory in bytes; 0 when the system cannot tell.
std::uint64_t TotalPhysicalMemory() noexcept;

// Whether a debugger is attached.  This platform always answers false, so
// the private heap is always left to the process exit.
bool IsDebuggerPresent() noexcept;

}  // namespace Lattix::Platform

#endif  // LATTIX_SRC_PLATFORM_SYSTEM_H
