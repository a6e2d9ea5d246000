// Cancellation of long operations: a reference-counted wrapper of a caller's
// callback that the library polls.
#ifndef LATTIX_CANCEL_TRACKER_H
#define LATTIX_CANCEL_TRACKER_H

#include <lattix/export.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Lattix {

// The caller's callback: receives the user data given at construction and
// returns true when the running operation is to stop.
using CancelCallback = bool (*)(void* userData);

// Reference counted (the count changes atomically, so a tracker may be shared
// by paths used on different threads and polled from any of them).  Create it
// with new: its allocation functions are the library allocator's, and the
// Release() that brings the count to 0 deletes it.  A new tracker holds one
// reference, owned by its creator.
class LATTIX_API CancelTracker {
 public:
  // callback must not be null.
  CancelTracker(CancelCallback callback, void* userData) noexcept
      : m_userData(userData), m_callback(callback) {}

  CancelTracker(const CancelTracker&) = delete;
  // Copies the callback and the user data only; the reference count of this
  // tracker stays its own (other holders keep their references).
  CancelTracker& operator=(const CancelTracker& other) noexcept {
    m_userData = other.m_userData;
    m_callback = other.m_callback;
    return *this;
  }

  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p) noexcept;

  // Calls the callback with the user data and returns its answer.
  bool Canceled() const { return m_callback(m_userData); }
  bool operator()() const { return Canceled(); }

  // Returns the new count.
  std::int32_t AddRef() noexcept;
  // Returns the new count; at 0 the tracker deletes itself.
  std::int32_t Release() noexcept;

  void* GetUserData() const noexcept { return m_userData; }
  CancelCallback GetCallback() const noexcept { return m_callback; }

 private:
  ~CancelTracker() = default;

  std::atomic<std::int32_t> m_refCount{1};
  void* m_userData;
  CancelCallback m_callback;
};

}  // namespace Lattix

#endif  // LATTIX_CANCEL_TRACKER_H
