// Library version, for callers that check it at run time.
#ifndef LATTIX_VERSION_H
#define LATTIX_VERSION_H

#include <lattix/export.h>

namespace Lattix {

inline constexpr int kVersionMajor = 0;
inline constexpr int kVersionMinor = 1;
inline constexpr int kVersionPatch = 0;

// The version string of the library actually loaded, e.g. "0.1.0".
LATTIX_API const char* GetVersionString() noexcept;

}  // namespace Lattix

#endif  // LATTIX_VERSION_H
