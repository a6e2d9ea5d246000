// The lock of the library's shared structures (the allocator's block cache).
//
// A std::mutex (futex based: an uncontended lock and unlock stay in user
// space).  Constant-initialisable, so a lock with static storage is usable
// before any dynamic initialiser runs; it is never destroyed by its users, so
// it keeps working during static destruction.  (A hand-written futex lock
// that spins before sleeping measured slower, alone and under contention.)
#ifndef LATTIX_SRC_PLATFORM_LOCK_H
#define LATTIX_SRC_PLATFORM_LOCK_H

#include <mutex>

namespace Lattix::Platform {

class Lock {
 public:
  constexpr Lock() noexcept = default;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  void lock() noexcept { m_mutex.lock(); }
  bool try_lock() noexcept { return m_mutex.try_lock(); }
  void unlock() noexcept { m_mutex.unlock(); }

 private:
  std::mutex m_mutex;
};

using LockGuard = std::lock_guard<Lock>;

}  // namespace Lattix::Platform

#endif  // LATTIX_SRC_PLATFORM_LOCK_H
