// The format-size estimate against the real length of the formatted text.
#include <lattix/shapes.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace Lattix {
namespace {

// One argument slot as the estimate reads it: 8 bytes, ints in the low half.
template <class A>
std::uint64_t ToSlot(A a) {
  std::uint64_t slot = 0;
  if constexpr (std::is_floating_point_v<A>) {
    double d = a;
    std::memcpy(&slot, &d, sizeof d);
  } else if constexpr (std::is_pointer_v<A> || std::is_null_pointer_v<A>) {
    const void* p = a;
    std::memcpy(&slot, &p, sizeof p);
  } else if constexpr (sizeof(A) <= 4) {
    std::int32_t v = static_cast<std::int32_t>(a);
    std::memcpy(&slot, &v, sizeof v);
  } else {
    std::memcpy(&slot, &a, sizeof a);
  }
  return slot;
}

// A format in the estimate's dialect (%s wide, %S narrow, %I64d), the same
// format for this platform's swprintf (%ls wide, %s narrow, %lld), and the
// arguments.
struct FormatCase {
  std::wstring format;
  std::vector<std::uint64_t> slots;
  std::function<int(wchar_t*, std::size_t)> print;
};

template <class... A>
FormatCase Case(const wchar_t* format, const wchar_t* native, A... args) {
  return FormatCase{format, {ToSlot(args)...},
                    [native, args...](wchar_t* buf, std::size_t n) {
                      return std::swprintf(buf, n, native, args...);
                    }};
}

std::size_t Estimate(const FormatCase& c) {
  std::vector<std::uint64_t> slots = c.slots;
  slots.push_back(0);  // never read when the walk keeps to the argument list
  return EstimateFormatReqiredSize(c.format.c_str(),
                                   reinterpret_cast<char*>(slots.data()));
}

int Printed(const FormatCase& c) {
  std::vector<wchar_t> buf(8192);
  return c.print(buf.data(), buf.size());
}

const wchar_t kHello[] = L"hello";
const char kNarrow[] = "narrow text";
const wchar_t kLong[] =
    L"a wide string of some length, longer than any of the widths used here";

TEST(FormatEstimate, NeverBelowTheFormattedLength) {
  const std::vector<FormatCase> cases = {
      Case(L"abc", L"abc"),
      Case(L"%%", L"%%"),
      Case(L"%d", L"%d", INT_MIN),
      Case(L"%i|%u|%o|%x|%X", L"%i|%u|%o|%x|%X", -7, 4000000000u, 0777, 255, 255),
      Case(L"%#o %#x", L"%#o %#x", 0777, 0xabc),
      Case(L"%I64d%s", L"%lld%ls", static_cast<long long>(LLONG_MIN), L"ab"),
      Case(L"%.40d", L"%.40d", -12345),
      Case(L"%+.40d", L"%+.40d", 12345),
      Case(L"%-45d|", L"%-45d|", 1),
      Case(L"%*d", L"%*d", -40, 3),
      Case(L"%*.*d", L"%*.*d", 10, 35, 3),
      Case(L"%p", L"%p", static_cast<const void*>(kHello)),
      Case(L"%5.2f", L"%5.2f", DBL_MAX),
      Case(L"%f", L"%f", -DBL_MAX),
      Case(L"%.0f", L"%.0f", -DBL_MAX),
      Case(L"%400f", L"%400f", 1.5),
      Case(L"%#.0f", L"%#.0f", -DBL_MAX),
      Case(L"%e %E", L"%e %E", -DBL_MAX, -DBL_MIN),
      Case(L"%E%s", L"%E%ls", 1e300, kLong),
      Case(L"%.150e", L"%.150e", -1.2345e-300),
      Case(L"%.150g", L"%.150g", -1.2345e-300),
      Case(L"%#.150G", L"%#.150G", -DBL_MAX),
      Case(L"%200g", L"%200g", 0.5),
      Case(L"%a %A", L"%a %A", -DBL_MAX, -4.9e-324),
      Case(L"%.140a", L"%.140a", -DBL_MAX),
      Case(L"%e %f %g", L"%e %f %g", -1.0 / 0.0, 0.0 / 0.0, -0.0),
      Case(L"%c%C%hc%lc", L"%lc%c%c%lc", L'x', 'y', 'z', L'w'),
      Case(L"%10c|%-12C", L"%10lc|%-12c", L'q', 'r'),
      Case(L"%s", L"%ls", kHello),
      Case(L"%s", L"%ls", static_cast<const wchar_t*>(nullptr)),
      Case(L"%10s|%.2s|%-8.3s", L"%10ls|%.2ls|%-8.3ls", kHello, kHello, kHello),
      Case(L"%S|%hs|%hS", L"%s|%s|%s", kNarrow, kNarrow, kNarrow),
      Case(L"%ls|%lS", L"%ls|%ls", kLong, kHello),
      Case(L"%*s|%.*s", L"%*ls|%.*ls", -30, kHello, 3, kLong),
      Case(L"%s", L"%ls", L""),
      Case(L"%F", L"%F", -DBL_MAX),
      Case(L"%Fs", L"%ls", kHello),
      Case(L"%lld|%hhd", L"%lld|%hhd", LLONG_MIN, 100),
      // The standard size prefixes z, j and t, and the 32-bit, pointer-size
      // and wide ones of the dialect (I32, I, w): each conversion still
      // consumes its one slot.
      Case(L"%zu|%s", L"%zu|%ls", std::size_t{0}, kLong),
      Case(L"%zu %jd %td", L"%zu %jd %td", SIZE_MAX, INTMAX_MIN, PTRDIFF_MIN),
      Case(L"%Iu|%I32d|%ws|%wc", L"%zu|%d|%ls|%lc", SIZE_MAX, INT_MIN, kHello, L'x'),
      Case(L"x%", L"x"),
  };
  for (const FormatCase& c : cases) {
    const int printed = Printed(c);
    ASSERT_GE(printed, 0) << "swprintf failed for " << testing::PrintToString(c.format);
    EXPECT_GE(Estimate(c), static_cast<std::size_t>(printed))
        << "format " << testing::PrintToString(c.format);
  }
}

TEST(FormatEstimate, DocumentedFigures) {
  struct Row {
    FormatCase c;
    std::size_t expected;
  };
  const std::vector<Row> rows = {
      {Case(L"abc", L""), 3},
      {Case(L"%%", L""), 1},
      {Case(L"%d", L"", 1), 32},
      {Case(L"%5.2f", L"", 1.0), 314},
      {Case(L"%s", L"", kHello), 5},
      {Case(L"%s", L"", static_cast<const wchar_t*>(nullptr)), 6},
      {Case(L"%10s", L"", kHello), 10},
      {Case(L"%.2s", L"", kHello), 2},
      {Case(L"%#x", L"", 1), 34},
      // The 64-bit prefix consumes exactly one slot: the string still reads.
      {Case(L"%I64d%s", L"", 42LL, L"ab"), 34},
      {Case(L"%zu%s", L"", std::size_t{42}, L"ab"), 34},
      {Case(L"%S", L"", kNarrow), sizeof kNarrow - 1},
      {Case(L"%s", L"", L""), 1},
      {Case(L"%c", L"", L'x'), 2},
      {Case(L"%n", L"", nullptr), 0},
      {Case(L"%e", L"", 1.0), 128},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Estimate(r.c), r.expected) << testing::PrintToString(r.c.format);
  }
}

// A floating conversion spelt in upper case consumes its argument, so the
// string after it is read from the right slot.
TEST(FormatEstimate, UpperCaseExponentKeepsSlotsAligned) {
  const FormatCase c = Case(L"%E%s", L"", 2.5, kLong);
  EXPECT_EQ(Estimate(c), 128 + std::wcslen(kLong));
}

// Width counts for every conversion (fixed and character ones included) and
// a negative '*' width counts by its magnitude.
TEST(FormatEstimate, WidthIsAFloor) {
  EXPECT_EQ(Estimate(Case(L"%400f", L"", 1.0)), 400u);
  EXPECT_EQ(Estimate(Case(L"%10c", L"", L'x')), 10u);
  EXPECT_EQ(Estimate(Case(L"%*d", L"", -40, 1)), 40u);
}

TEST(FormatEstimate, NullFormatAndTruncatedSpecs) {
  EXPECT_EQ(EstimateFormatReqiredSize(nullptr, nullptr), 0u);
  // Conversions cut off by the end of the format end the scan.
  EXPECT_EQ(EstimateFormatReqiredSize(L"ab%", nullptr), 2u);
  EXPECT_EQ(EstimateFormatReqiredSize(L"ab%-5", nullptr), 2u);
  EXPECT_EQ(EstimateFormatReqiredSize(L"ab%.3l", nullptr), 2u);
  EXPECT_EQ(EstimateFormatReqiredSize(L"ab%I64", nullptr), 2u);
  // A null argument list reads as zeros: a string is the null string.
  EXPECT_EQ(EstimateFormatReqiredSize(L"%s", nullptr), 6u);
}

}  // namespace
}  // namespace Lattix
