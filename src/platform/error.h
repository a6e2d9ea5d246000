// One place where internal failures begin, so that a single breakpoint on
// MakeError finds the origin of any error code.
#ifndef LATTIX_SRC_PLATFORM_ERROR_H
#define LATTIX_SRC_PLATFORM_ERROR_H

#include <lattix/result.h>

namespace Lattix {

// Returns code unchanged.  Never inlined.
[[gnu::noinline]] HRESULT MakeError(HRESULT code) noexcept;

}  // namespace Lattix

#endif  // LATTIX_SRC_PLATFORM_ERROR_H
