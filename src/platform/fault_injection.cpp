#include "platform/fault_injection.h"

namespace Lattix {

namespace detail {
constinit std::atomic<bool> g_faultBudgetArmed{false};
}  // namespace detail

namespace {
constinit std::atomic<std::uint64_t> g_remaining{0};
constinit std::atomic<unsigned> g_kinds{0};
constinit std::atomic<std::uint64_t> g_calls{0};
constinit std::atomic<std::uint64_t> g_injected{0};
}  // namespace

void SetFaultBudget(std::uint64_t successes, unsigned kinds) noexcept {
  detail::g_faultBudgetArmed.store(false, std::memory_order_seq_cst);
  g_remaining.store(successes, std::memory_order_relaxed);
  g_kinds.store(kinds & kFaultAny, std::memory_order_relaxed);
  g_calls.store(0, std::memory_order_relaxed);
  g_injected.store(0, std::memory_order_relaxed);
  detail::g_faultBudgetArmed.store(true, std::memory_order_seq_cst);
}

void ClearFaultBudget() noexcept {
  detail::g_faultBudgetArmed.store(false, std::memory_order_seq_cst);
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

bool detail::ConsumeFaultBudget(FaultKind kind) noexcept {
  if ((g_kinds.load(std::memory_order_relaxed) & kind) == 0) return false;
  g_calls.fetch_add(1, std::memory_order_relaxed);
  // Decrement while positive; once at zero every call fails.
  std::uint64_t left = g_remaining.load(std::memory_order_relaxed);
  while (left != 0) {
    if (g_remaining.compare_exchange_weak(left, left - 1,
                                          std::memory_order_relaxed)) {
      return false;
    }
  }
  g_injected.fetch_add(1, std::memory_order_relaxed);
  return true;
}

}  // namespace Lattix
