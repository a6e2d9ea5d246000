/*
 * Reference counting on an atomic: the Release that takes the count to zero deletes the object.
 */
#include <lattix/cancel_tracker.h>
#include <lattix/memory.h>

namespace Lattix {

void* CancelTracker::operator new(std::size_t size) noexcept {
  return TCPPAlloc::MyAlloc(size);
}

void CancelTracker::operator delete(void* p) noexcept { TCPPAlloc::MyFree(p); }

std::int32_t CancelTracker::AddRef() noexcept {
  return m_refCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::int32_t CancelTracker::Release() noexcept {
  // Acquire-release ordering makes other threads' earlier writes visible before the delete.
  const std::int32_t n = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (n == 0) delete this;
  return n;
}

}  // namespace Lattix
