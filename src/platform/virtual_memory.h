// Virtual memory: reserve address space, commit pages of it, release it.
//
// A reservation is address space without backing (inaccessible until
// committed); committing makes pages readable and writable.  Release takes only
// the base address: the layer remembers the size of every reservation.
// Every call is thread-safe.  Reservations and commits consult the test-only
// fault budget (platform/fault_injection.h).
#ifndef LATTIX_SRC_PLATFORM_VIRTUAL_MEMORY_H
#define LATTIX_SRC_PLATFORM_VIRTUAL_MEMORY_H

#include <cstddef>

namespace Lattix::Platform {

// The unit in which address space is reserved.  Fixed at 64 KiB whatever the
// system page size: the pool arithmetic (chunk = one granule) is laid out
// for it.
inline constexpr std::size_t kAllocationGranularity = 0x10000;

// The system page size (read once).
std::size_t PageSize() noexcept;

// Reserves `bytes` (rounded up to the allocation granularity) of address
// space; with commit the pages are committed (read-write) at once.  topDown is
// a placement hint that this platform ignores.  Returns the base, or null when
// the system refuses, bytes is 0, or the rounding would overflow.
void* ReserveMemory(std::size_t bytes, bool commit, bool topDown) noexcept;

// Commits `bytes` (rounded up to the page size) at `address`, which must lie
// in a reservation of this layer and be page aligned.  Committing pages that
// are committed already is allowed and keeps their contents.  Returns
// address, or null on failure.
void* CommitMemory(void* address, std::size_t bytes) noexcept;

// Releases the whole reservation that starts at base.  Null is ignored; a
// base that is not the start of a reservation of this layer is ignored too.
void ReleaseMemory(void* base) noexcept;

// The reserved size of the reservation at base, or 0 if base starts none.
std::size_t ReservedSize(const void* base) noexcept;

// Number of live reservations and the sum of their sizes (for leak checks).
std::size_t ReservationCount() noexcept;
std::size_t ReservedBytes() noexcept;

}  // namespace Lattix::Platform

#endif  // LATTIX_SRC_PLATFORM_VIRTUAL_MEMORY_H
