#include "platform/text_file.h"

#include <cwchar>

namespace Lattix {

bool WideFileNameToNative(const wchar_t* name, char* out,
                          std::size_t capacity) noexcept {
  if (name == nullptr || out == nullptr || capacity == 0) return false;
  // Measure first with a private conversion state, so that a name that does
  // not fit is refused without writing a truncated prefix.
  std::mbstate_t state{};
  const wchar_t* src = name;
  const std::size_t needed = std::wcsrtombs(nullptr, &src, 0, &state);
  if (needed == static_cast<std::size_t>(-1)) return false;  // unencodable
  if (needed >= capacity) return false;
  state = std::mbstate_t{};
  src = name;
  const std::size_t written = std::wcsrtombs(out, &src, capacity, &state);
  if (written != needed) return false;
  out[written] = '\0';
  return true;
}

std::FILE* OpenTextFileForAppend(const wchar_t* name) noexcept {
  char native[kMaxNativeFileName];
  if (!WideFileNameToNative(name, native, sizeof native)) return nullptr;
  if (native[0] == '\0') return nullptr;
  return std::fopen(native, "a");
}

}  // namespace Lattix
