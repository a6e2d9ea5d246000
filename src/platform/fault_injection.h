// Test-only fault injection for the out-of-memory paths.
//
// A budget counts the calls of selected kinds (virtual-memory reservations,
// commits, heap allocations).  The first `successes` calls after the budget is
// set succeed as usual; every later call of a selected kind fails as if the
// system had no memory left, until the budget is cleared.  Without a budget
// (the normal state) the check is one relaxed atomic load.
//
// What counts as a call:
//   kFaultReserve  every reservation of virtual memory (with or without commit):
//                  pool regions, pool region tables, large MemoryBuffers,
//                  thm_allocator::reserve.
//   kFaultCommit   every commit of reserved pages (one per pool chunk).
//   kFaultHeap     every allocating call of Malloc, of Realloc when it needs new
//                  memory (a resize within the block's own size class does not
//                  count), of MemoryBuffer::New on the run-time heap path, and of
//                  DefaultFastArrayAllocator::Malloc and ::Realloc.  A Malloc
//                  served from the block cache still counts, so that a run is
//                  reproducible whatever the cache holds.
//
// The budget is process-wide (atomic), so it also trips calls made on other
// threads; tests that use it run their own work on one thread.
#ifndef LATTIX_SRC_PLATFORM_FAULT_INJECTION_H
#define LATTIX_SRC_PLATFORM_FAULT_INJECTION_H

#include <atomic>
#include <cstdint>

namespace Lattix {

enum FaultKind : unsigned {
  kFaultReserve = 1u,
  kFaultCommit = 2u,
  kFaultHeap = 4u,
  kFaultAny = 7u,
};

inline constexpr std::uint64_t kFailForever = ~std::uint64_t{0};

// After `successes` further calls of the kinds in `kinds` (a mask of
// FaultKind), the next `failures` calls of those kinds fail (by default every
// later call); calls after those succeed again.  Replaces any earlier budget
// and resets the counters below.
void SetFaultBudget(std::uint64_t successes, unsigned kinds = kFaultAny,
                    std::uint64_t failures = kFailForever) noexcept;
// Back to normal: nothing fails.
void ClearFaultBudget() noexcept;
// Whether a budget is set.
bool FaultBudgetActive() noexcept;
// Calls of the selected kinds since the budget was set (failed ones included).
std::uint64_t FaultBudgetCalls() noexcept;
// Calls that were made to fail since the budget was set.
std::uint64_t FaultsInjected() noexcept;

namespace detail {
extern std::atomic<bool> g_faultBudgetArmed;
bool ConsumeFaultBudget(FaultKind kind) noexcept;
}  // namespace detail

// Called by the platform layer and the allocator before each call of `kind`:
// true means "fail this call".
inline bool ShouldInjectFault(FaultKind kind) noexcept {
  if (__builtin_expect(
          !detail::g_faultBudgetArmed.load(std::memory_order_relaxed), 1)) {
    return false;
  }
  return detail::ConsumeFaultBudget(kind);
}

// Sets a budget for its lifetime; clears it on destruction.
class ScopedFaultBudget {
 public:
  explicit ScopedFaultBudget(std::uint64_t successes, unsigned kinds = kFaultAny,
                             std::uint64_t failures = kFailForever) noexcept {
    SetFaultBudget(successes, kinds, failures);
  }
  ~ScopedFaultBudget() { ClearFaultBudget(); }
  ScopedFaultBudget(const ScopedFaultBudget&) = delete;
  ScopedFaultBudget& operator=(const ScopedFaultBudget&) = delete;

  std::uint64_t Calls() const noexcept { return FaultBudgetCalls(); }
  std::uint64_t Injected() const noexcept { return FaultsInjected(); }
};

}  // namespace Lattix

#endif  // LATTIX_SRC_PLATFORM_FAULT_INJECTION_H
