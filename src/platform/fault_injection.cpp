/*
 * Decides which checked calls fail under a budget. Setting one disarms the flag, fills the
 * counters and arms it again; from then on ConsumeFaultBudget spends the successes, then the
 * failures. The counters are separate relaxed atomics, so they order no other memory between
 * threads.
 */
#include "platform/fault_injection.h"

namespace Lattix {

namespace detail {
constinit std::atomic<bool> g_faultBudgetArmed{false};
}  // namespace detail

namespace {
constinit std::atomic<std::uint64_t> g_remaining{0};
constinit std::atomic<std::uint64_t> g_failures{0};
constinit std::atomic<unsigned> g_kinds{0};
constinit std::atomic<std::uint64_t> g_calls{0};
constinit std::atomic<std::uint64_t> g_injected{0};
}  // namespace

void SetFaultBudget(std::uint64_t successes, unsigned kinds,
                    std::uint64_t failures) noexcept {
  detail::g_faultBudgetArmed.store(false, std::memory_order_seq_cst);
  g_remaining.store(successes, std::memory_order_relaxed);
  g_failures.store(failures, std::memory_order_relaxed);
  g_kinds.store(kinds & kFaultAny, std::memory_order_relaxed);
  g_calls.store(0, std::memory_order_relaxed);
  g_injected.store(0, std::memory_order_relaxed);
  detail::g_faultBudgetArmed.store(true, std::memory_order_seq_cst);
}

void ClearFaultBudget() noexcept {
  detail::g_faultBudgetArmed.store(false, std::memory_order_seq_cst);
  // An empty mask also stops a call that saw the flag armed just before it was cleared. The two
  // statistics keep their values and can still be read.
  g_kinds.store(0, std::memory_order_relaxed);
}

bool FaultBudgetActive() noexcept {
  return detail::g_faultBudgetArmed.load(std::memory_order_relaxed);
}

std::uint64_t FaultBudgetCalls() noexcept {
  return g_calls.load(std::memory_order_relaxed);
}

std::uint64_t FaultsInjected() noexcept {
  return g_injected.load(std::memory_order_relaxed);
}

// With 2 successes and 1 failure, calls one and two lower g_remaining to 0, call three lowers
// g_failures and fails, and call four finds both at 0 and succeeds.
bool detail::ConsumeFaultBudget(FaultKind kind) noexcept {
  if ((g_kinds.load(std::memory_order_relaxed) & kind) == 0) return false;
  g_calls.fetch_add(1, std::memory_order_relaxed);
  // Successes first, then failures; kFailForever failures never run out.
  std::uint64_t left = g_remaining.load(std::memory_order_relaxed);
  while (left != 0) {
    // A lost race reloads left, so two threads cannot spend the same success.
    if (g_remaining.compare_exchange_weak(left, left - 1,
                                          std::memory_order_relaxed)) {
      return false;
    }
  }
  std::uint64_t fails = g_failures.load(std::memory_order_relaxed);
  for (;;) {
    if (fails == 0) return false;
    if (fails == kFailForever) break;
    if (g_failures.compare_exchange_weak(fails, fails - 1,
                                         std::memory_order_relaxed)) {
      break;
    }
  }
  g_injected.fetch_add(1, std::memory_order_relaxed);
  return true;
}

}  // namespace Lattix
