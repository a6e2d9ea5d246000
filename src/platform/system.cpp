/*
 * Forwards heap requests to the C run-time heap and asks the system for its memory size, trying
 * sysinfo first and sysconf second.
 */
#include "platform/system.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdlib>

namespace Lattix::Platform {

void* HeapAlloc(std::size_t bytes) noexcept { return std::malloc(bytes); }

void* HeapReAlloc(void* block, std::size_t bytes) noexcept {
  return std::realloc(block, bytes);
}

void HeapFree(void* block) noexcept { std::free(block); }

std::uint64_t TotalPhysicalMemory() noexcept {
  struct sysinfo info{};
  if (sysinfo(&info) == 0 && info.totalram != 0) {
    // totalram counts units of mem_unit bytes, with 0 read as 1. Both factors are widened first so
    // that a 32-bit long cannot overflow the product.
    return static_cast<std::uint64_t>(info.totalram) *
           static_cast<std::uint64_t>(info.mem_unit ? info.mem_unit : 1);
  }
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page > 0) {
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page);
  }
  return 0;
}

bool IsDebuggerPresent() noexcept { return false; }

}  // namespace Lattix::Platform
