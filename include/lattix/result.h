// Result codes shared by the entry points of Lattix.
//
// HRESULT-style codes are 32-bit signed values: failures have the top bit set
// and therefore compare negative.  (`long` is 64 bits on LP64 systems and would
// turn 0x8004020B into a positive number, so it is never used for results.)
#ifndef LATTIX_RESULT_H
#define LATTIX_RESULT_H

#include <cstdint>

namespace Lattix {

using HRESULT = std::int32_t;

constexpr HRESULT MakeHResult(std::uint32_t bits) noexcept {
  return static_cast<HRESULT>(bits);
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001u);
inline constexpr HRESULT E_POINTER = MakeHResult(0x80004003u);
inline constexpr HRESULT E_FAIL = MakeHResult(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057u);

constexpr bool Succeeded(HRESULT hr) noexcept { return hr >= 0; }
constexpr bool Failed(HRESULT hr) noexcept { return hr < 0; }

}  // namespace Lattix

#endif  // LATTIX_RESULT_H
