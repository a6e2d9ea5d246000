/*
 * Reports a broken invariant and aborts, flushing first because abort() need not flush streams.
 */
#include "platform/assert.h"

#include <cstdio>
#include <cstdlib>

namespace Lattix {

void FatalError(const char* what) noexcept {
  std::fputs("lattix: fatal: ", stderr);
  std::fputs(what, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace Lattix
