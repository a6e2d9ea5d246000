/*
 * Reserves, commits and releases page ranges with mmap, mprotect and munmap. Since munmap needs a
 * length that ReleaseMemory is not given, ReserveMemory records each rounded size in a
 * process-wide table under the base address, and release looks it up there. CommitMemory leaves
 * the table alone: it only opens pages of a range that is already mapped. The table's mutex guards
 * both its slots and its totals.
 */
#include "platform/virtual_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>

#include "platform/fault_injection.h"

namespace Lattix::Platform {
namespace {

// The sizes of live reservations, keyed by base address: an open-addressing
// hash table (linear probing, backward-shift deletion) whose storage is
// mapped directly, so the table never calls the heap and never throws.  It is
// never destroyed: reservations may still be released by static destructors.
struct Reservation {
  std::uintptr_t base;  // 0 marks an empty slot
  std::size_t size;
};

// The methods do not lock: the caller holds lock during the call and for as long as it uses an
// index from Find, because Grow replaces slots and EraseAt moves entries.
struct ReservationTable {
  std::mutex lock;
  Reservation* slots = nullptr;
  std::size_t capacity = 0;  // a power of two, or 0
  std::size_t count = 0;
  std::size_t bytes = 0;

  static std::size_t Hash(std::uintptr_t base, std::size_t mask) {
    // Bases are page aligned: drop the low bits, then mix.
    std::uint64_t h = static_cast<std::uint64_t>(base >> 12);
    h *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 20) & mask;
  }

  bool Grow() {
    const std::size_t newCapacity = capacity ? capacity * 2 : 1024;
    void* mem = mmap(nullptr, newCapacity * sizeof(Reservation),
                     PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // The old table is still untouched here, so a failed Grow loses no entry.
    if (mem == MAP_FAILED) return false;
    Reservation* fresh = static_cast<Reservation*>(mem);  // zero filled
    const std::size_t mask = newCapacity - 1;
    for (std::size_t i = 0; i < capacity; ++i) {
      if (slots[i].base == 0) continue;
      std::size_t j = Hash(slots[i].base, mask);
      while (fresh[j].base != 0) j = (j + 1) & mask;
      fresh[j] = slots[i];
    }
    if (slots) munmap(slots, capacity * sizeof(Reservation));
    slots = fresh;
    capacity = newCapacity;
    return true;
  }

  bool Insert(std::uintptr_t base, std::size_t size) {
    // At most half the slots are ever used: 1024 slots take 512 entries, and the 513th insert
    // doubles the table first. The empty slots are what ends each probe loop.
    if ((count + 1) * 2 > capacity && !Grow()) return false;
    const std::size_t mask = capacity - 1;
    std::size_t j = Hash(base, mask);
    while (slots[j].base != 0) j = (j + 1) & mask;
    slots[j] = Reservation{base, size};
    ++count;
    bytes += size;
    return true;
  }

  std::size_t Find(std::uintptr_t base) const {
    // Base 0 must be turned away, as it would match an empty slot.
    if (capacity == 0 || base == 0) return SIZE_MAX;
    const std::size_t mask = capacity - 1;
    for (std::size_t j = Hash(base, mask);; j = (j + 1) & mask) {
      if (slots[j].base == base) return j;
      if (slots[j].base == 0) return SIZE_MAX;
    }
  }

  // Just emptying slot j would cut the probe run, and Find would stop there before reaching
  // entries stored further on.
  void EraseAt(std::size_t j) {
    const std::size_t mask = capacity - 1;
    --count;
    bytes -= slots[j].size;
    slots[j].base = 0;
    // Backward shift: move later entries of the probe run into the hole.
    for (std::size_t k = (j + 1) & mask; slots[k].base != 0; k = (k + 1) & mask) {
      // With j = 3 and k = 5, an entry with home 4 stays, since its probe never passes slot 3,
      // while one with home 3 moves. If the run wraps, as with j = 6 and k = 1 in 8 slots, homes
      // 7, 0 and 1 stay.
      const std::size_t home = Hash(slots[k].base, mask);
      // Entry k may fill the hole j when its home does not lie in (j, k].
      const bool between = (j < k) ? (home > j && home <= k)
                                   : (home > j || home <= k);
      if (!between) {
        slots[j] = slots[k];
        slots[k].base = 0;
        // The move opened a new hole at k, which the rest of the run must now be checked against.
        j = k;
      }
    }
  }
};

// A union does not destroy its members by itself, so the empty destructor leaves the table usable
// until the process ends.
union TableHolder {
  constexpr TableHolder() : table() {}
  ~TableHolder() {}
  ReservationTable table;
};
constinit TableHolder g_holder;

ReservationTable& Table() { return g_holder.table; }

}  // namespace

std::size_t PageSize() noexcept {
  static const std::size_t page = [] {
    const long v = sysconf(_SC_PAGESIZE);
    return v > 0 ? static_cast<std::size_t>(v) : std::size_t{4096};
  }();
  return page;
}

void* ReserveMemory(std::size_t bytes, bool commit, bool /*topDown*/) noexcept {
  // The upper limit keeps the rounding below from wrapping around to a tiny size.
  if (bytes == 0 || bytes > SIZE_MAX - (kAllocationGranularity - 1)) {
    return nullptr;
  }
  if (ShouldInjectFault(kFaultReserve)) return nullptr;
  const std::size_t size =
      (bytes + kAllocationGranularity - 1) & ~(kAllocationGranularity - 1);
  const int prot = commit ? (PROT_READ | PROT_WRITE) : PROT_NONE;
  int flags = MAP_PRIVATE | MAP_ANONYMOUS;
  // Uncommitted pages fault on access until CommitMemory opens them, and MAP_NORESERVE asks the
  // kernel not to set swap space aside for them.
  if (!commit) flags |= MAP_NORESERVE;
  void* base = mmap(nullptr, size, prot, flags, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  ReservationTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  // Without an entry ReleaseMemory could not find the size, so the mapping is given back and the
  // call fails.
  if (!t.Insert(reinterpret_cast<std::uintptr_t>(base), size)) {
    munmap(base, size);
    return nullptr;
  }
  return base;
}

void* CommitMemory(void* address, std::size_t bytes) noexcept {
  if (address == nullptr || bytes == 0) return nullptr;
  const std::size_t page = PageSize();
  if (bytes > SIZE_MAX - (page - 1)) return nullptr;
  if (ShouldInjectFault(kFaultCommit)) return nullptr;
  // With 4096-byte pages, 5000 bytes become 8192. Only the length is rounded: mprotect refuses an
  // address that is not page aligned, and the result is then null.
  const std::size_t size = (bytes + page - 1) & ~(page - 1);
  if (mprotect(address, size, PROT_READ | PROT_WRITE) != 0) return nullptr;
  return address;
}

void ReleaseMemory(void* base) noexcept {
  if (base == nullptr) return;
  ReservationTable& t = Table();
  std::size_t size = 0;
  {
    std::lock_guard<std::mutex> guard(t.lock);
    const std::size_t j = t.Find(reinterpret_cast<std::uintptr_t>(base));
    // An address that is not the base of a live reservation, such as one inside a range, is
    // ignored.
    if (j == SIZE_MAX) return;
    size = t.slots[j].size;
    t.EraseAt(j);
  }
  // The entry must be gone before this call: once unmapped, the same base may be handed to another
  // thread, whose Insert would then add a duplicate key.
  munmap(base, size);
}

std::size_t ReservedSize(const void* base) noexcept {
  ReservationTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  const std::size_t j = t.Find(reinterpret_cast<std::uintptr_t>(base));
  return j == SIZE_MAX ? 0 : t.slots[j].size;
}

std::size_t ReservationCount() noexcept {
  ReservationTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.count;
}

std::size_t ReservedBytes() noexcept {
  ReservationTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.bytes;
}

}  // namespace Lattix::Platform
