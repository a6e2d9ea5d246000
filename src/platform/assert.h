// Invariant checks for the library's own data structures.  A caller's bad
// input never reaches these: it is answered with a result code instead.
#ifndef LATTIX_SRC_PLATFORM_ASSERT_H
#define LATTIX_SRC_PLATFORM_ASSERT_H

namespace Lattix {
// Prints "lattix: fatal: <what>" to stderr and aborts the process.
[[noreturn]] void FatalError(const char* what) noexcept;
}  // namespace Lattix

#if !defined(NDEBUG) || defined(LATTIX_EXPENSIVE_CHECKS)
#define LATTIX_ASSERT(cond) \
  ((cond) ? (void)0 : ::Lattix::FatalError("assertion failed: " #cond))
#else
#define LATTIX_ASSERT(cond) ((void)0)
#endif

#if defined(LATTIX_EXPENSIVE_CHECKS)
#define LATTIX_VALIDATE(obj) ((obj).Validate())
#else
#define LATTIX_VALIDATE(obj) ((void)0)
#endif

#endif  // LATTIX_SRC_PLATFORM_ASSERT_H
