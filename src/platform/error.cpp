#include "platform/error.h"

namespace Lattix {

HRESULT MakeError(HRESULT code) noexcept {
  // Keep the call observable to debuggers even at high optimisation levels.
  asm volatile("" ::: "memory");
  return code;
}

}  // namespace Lattix
