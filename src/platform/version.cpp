#include <lattix/version.h>

namespace Lattix {

namespace {

constexpr char kVersionString[] = "0.1.0";

// The string and the numeric constants must name the same release.
constexpr bool MatchesConstants(const char* s) {
  const int parts[3] = {kVersionMajor, kVersionMinor, kVersionPatch};
  for (int i = 0; i < 3; ++i) {
    int value = 0;
    bool digits = false;
    while (*s >= '0' && *s <= '9') value = value * 10 + (*s++ - '0'), digits = true;
    if (!digits || value != parts[i]) return false;
    if (i < 2 && *s++ != '.') return false;
  }
  return *s == '\0';
}
static_assert(MatchesConstants(kVersionString), "version string out of step with version.h");

}  // namespace

const char* GetVersionString() noexcept { return kVersionString; }

}  // namespace Lattix
