#include "platform/error.h"

#include <lattix/version.h>

namespace Lattix {

HRESULT MakeError(HRESULT code) noexcept {
  // Keep the call observable to debuggers even at high optimisation levels.
  asm volatile("" ::: "memory");
  return code;
}

const char* GetVersionString() noexcept { return "0.1.0"; }

}  // namespace Lattix
