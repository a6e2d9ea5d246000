// Reading a fuzzer's bytes as the values the targets need.
//
// Reads past the end give zeros, so every input decodes to something and a
// target's decisions depend only on the bytes.  Doubles are drawn mostly from
// small integers and a table of hostile values (NaN, infinities, the largest
// and smallest magnitudes, subnormals, signed zeros), and sometimes from raw
// bit patterns: small integers make the degenerate geometry (coincident,
// collinear, tangent) that breaks robust code, the table makes the
// arithmetic extremes.
#ifndef LATTIX_TESTS_FUZZ_FUZZ_INPUT_H
#define LATTIX_TESTS_FUZZ_FUZZ_INPUT_H

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace lattix_fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) noexcept : m_data(data), m_size(size) {}

  bool Empty() const noexcept { return m_pos >= m_size; }
  std::size_t Remaining() const noexcept { return m_pos < m_size ? m_size - m_pos : 0; }

  std::uint8_t U8() noexcept { return m_pos < m_size ? m_data[m_pos++] : 0; }
  std::uint16_t U16() noexcept { return static_cast<std::uint16_t>(U8() | (U8() << 8)); }
  std::uint32_t U32() noexcept {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(U8()) << (8 * i);
    return v;
  }
  std::uint64_t U64() noexcept {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(U8()) << (8 * i);
    return v;
  }
  bool Bool() noexcept { return (U8() & 1) != 0; }
  // A value in [0, n) (n > 0).
  unsigned Below(unsigned n) noexcept { return U8() % n; }

  // A double as described at the top of the file.
  double Double() noexcept {
    const std::uint8_t sel = U8();
    if (sel < 128) {
      // Small integers and halves: -32 .. 31.5.
      return static_cast<double>(static_cast<int>(sel) - 64) * 0.5;
    }
    if (sel < 160) return Special(sel - 128);
    if (sel < 192) {
      // A "normal" coordinate: an integer scaled by a power of two.
      const int mant = static_cast<std::int16_t>(U16());
      const int exp = static_cast<int>(U8() % 64) - 32;
      return std::ldexp(static_cast<double>(mant), exp);
    }
    if (sel < 224) {
      // A value near a small integer: exercises nearly degenerate cases.
      const double base = static_cast<double>(static_cast<int>(U8() % 16) - 8);
      const int ulps = static_cast<std::int8_t>(U8());
      double v = base;
      const double dir = ulps < 0 ? -std::numeric_limits<double>::infinity()
                                  : std::numeric_limits<double>::infinity();
      for (int i = 0; i < (ulps < 0 ? -ulps : ulps) && i < 8; ++i) v = std::nextafter(v, dir);
      return v;
    }
    return std::bit_cast<double>(U64());
  }

  // A double that is finite (used where a target checks an invariant that
  // only holds on finite values).
  double FiniteDouble() noexcept {
    const double v = Double();
    return std::isfinite(v) ? v : 0.0;
  }

  static double Special(unsigned i) noexcept {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kTable[32] = {
        0.0,
        -0.0,
        1.0,
        -1.0,
        kNaN,
        -kNaN,
        kInf,
        -kInf,
        std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(),
        std::numeric_limits<double>::min(),
        -std::numeric_limits<double>::min(),
        std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::denorm_min(),
        1e300,
        -1e300,
        1e-300,
        1e-17,
        0x1p53,
        0x1p-52,
        1e154,  // squares overflow near here
        1e-160, // squares underflow near here
        0.5,
        1.0 / 3.0,
        1e10,
        -1e10,
        1e-10,
        std::numeric_limits<double>::signaling_NaN(),
        0.001,
        1000.0,
        3.141592653589793,
        -3.141592653589793,
    };
    return kTable[i % 32];
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
};

// The library's empty-rectangle marker, as a raw value for rectangles.
inline double EmptyMarkerValue() noexcept { return std::bit_cast<double>(0x7FF8000000000001ull); }

// Stops the run with a message: libFuzzer records the input as a crash.
[[noreturn]] inline void Fail(const char* what) noexcept {
  std::fprintf(stderr, "fuzz invariant violated: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

#define LATTIX_FUZZ_CHECK(cond) \
  ((cond) ? (void)0 : ::lattix_fuzz::Fail(#cond " (" __FILE__ ":" LATTIX_FUZZ_STR(__LINE__) ")"))
#define LATTIX_FUZZ_STR(x) LATTIX_FUZZ_STR2(x)
#define LATTIX_FUZZ_STR2(x) #x

// Faults already reported are stepped around while they are open, so that
// the CI run finds what is new; each skip names the regression test that
// shows the fault.  Build with -DLATTIX_FUZZ_KNOWN_FAULTS=0 to run into them.
#ifndef LATTIX_FUZZ_KNOWN_FAULTS
#define LATTIX_FUZZ_KNOWN_FAULTS 1
#endif
inline constexpr bool kSkipKnownFaults = LATTIX_FUZZ_KNOWN_FAULTS != 0;

// Bitwise equality of two doubles (NaN payloads included).
inline bool SameBits(double a, double b) noexcept {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace lattix_fuzz

#endif  // LATTIX_TESTS_FUZZ_FUZZ_INPUT_H
