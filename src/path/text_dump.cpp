// The path text dump and the size estimate of formatted text.
#include <lattix/shapes.h>
#include <lattix/simple_path.h>

#include "platform/text_file.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace Lattix {
namespace {

// Default estimates of one integer and one floating conversion.
constexpr std::size_t kIntegerEstimate = 32;
constexpr std::size_t kFloatEstimate = 128;
// Fixed notation: the largest double has 309 digits before the point; with
// its sign and the point %f needs at most precision + 311 characters.
constexpr std::size_t kFixedOverhead = 312;
// The precision a floating conversion uses when the format gives none.
constexpr std::size_t kDefaultFloatPrecision = 6;
// Other floating notations beyond their precision: sign, "0x1." (or "d."),
// the exponent letter, its sign and up to four exponent digits; the longest
// is %a's "-0x1.<p digits>p+1023", p + 11 characters (%e needs p + 8, %g at
// most p + 7).
constexpr std::size_t kFloatOverhead = 11;
// An integer beyond its precision: the sign (the '#' prefixes are counted by
// the flag itself).
constexpr std::size_t kIntegerOverhead = 1;
// Text of a null string pointer, "(null)".
constexpr std::size_t kNullStringLength = 6;
// Widths and precisions are read as ints, saturating.
constexpr std::size_t kMaxField = 0x7fffffff;

// The argument list: one 8-byte slot per argument.  A null list reads as
// zeros, so a format that does not match at least cannot crash here.
class SlotReader {
 public:
  explicit SlotReader(const char* args) : m_next(args) {}

  int NextInt() {
    std::int32_t v = 0;
    if (m_next != nullptr) std::memcpy(&v, m_next, sizeof v);
    Skip();
    return v;
  }
  const void* NextPointer() {
    const void* p = nullptr;
    if (m_next != nullptr) std::memcpy(&p, m_next, sizeof p);
    Skip();
    return p;
  }
  void Skip() {
    if (m_next != nullptr) m_next += 8;
  }

 private:
  const char* m_next;
};

std::size_t Larger(std::size_t a, std::size_t b) { return a > b ? a : b; }

std::size_t Magnitude(int v) {
  const std::int64_t w = v;
  return static_cast<std::size_t>(w < 0 ? -w : w);
}

// Reads a run of decimal digits at p (0 when there are none), advancing p
// past all of them.
std::size_t ReadNumber(const wchar_t*& p) {
  std::size_t n = 0;
  while (*p >= L'0' && *p <= L'9') {
    n = n * 10 + static_cast<std::size_t>(*p - L'0');
    if (n > kMaxField) n = kMaxField;
    ++p;
  }
  return n;
}

bool IsConversionOrPrefix(wchar_t c) {
  return c != 0 && std::wcschr(L"cCsSdioxXupeEfFgGaAnhlILNzjtw", c) != nullptr;
}

std::size_t NarrowLength(const void* s) {
  return std::strlen(static_cast<const char*>(s));
}
std::size_t WideLength(const void* s) {
  return std::wcslen(static_cast<const wchar_t*>(s));
}

}  // namespace

std::size_t EstimateFormatReqiredSize(const wchar_t* format,
                                      char* args) noexcept {
  if (format == nullptr) return 0;
  SlotReader slots(args);
  std::size_t total = 0;
  const wchar_t* p = format;
  while (*p != 0) {
    if (*p != L'%') {
      ++total;
      ++p;
      continue;
    }
    const wchar_t* const spec = p;
    ++p;
    if (*p == L'%') {
      ++total;
      ++p;
      continue;
    }
    if (*p == 0) break;  // a '%' that is the last character ends the scan

    std::size_t width = 0;
    std::size_t precision = 0;
    bool hasPrecision = false;
    for (;; ++p) {
      const wchar_t c = *p;
      if (c == L'#') {
        total += 2;
      } else if (c == L'*') {
        // A negative width means left alignment in a field of its magnitude.
        width = Magnitude(slots.NextInt());
      } else if (c != L'-' && c != L'+' && c != L'0' && c != L' ') {
        break;
      }
    }
    if (width == 0) width = ReadNumber(p);
    if (*p == L'.') {
      ++p;
      if (*p == L'*') {
        ++p;
        const int v = slots.NextInt();
        // A negative precision counts as none.
        if (v >= 0) {
          precision = static_cast<std::size_t>(v);
          hasPrecision = true;
        }
      } else {
        precision = ReadNumber(p);
        hasPrecision = true;
      }
    }

    // Size prefixes; a repeated one ("ll", "hh") is read as one.  Besides
    // I64, h, l, F, L and N these are the standard z, j and t and the I32,
    // I (pointer size) and w (wide) of the wide printf dialect: each leaves
    // its conversion one slot.  'F' is a prefix only when a conversion or
    // another prefix follows it; on its own it is the upper-case fixed
    // conversion.
    bool narrow = false;
    bool wide = false;
    for (;;) {
      if (p[0] == L'I' && ((p[1] == L'6' && p[2] == L'4') || (p[1] == L'3' && p[2] == L'2'))) {
        p += 3;
      } else if (*p == L'h') {
        narrow = true;
        wide = false;
        ++p;
      } else if (*p == L'l' || *p == L'w') {
        wide = true;
        narrow = false;
        ++p;
      } else if (*p == L'L' || *p == L'N' || *p == L'I' || *p == L'z' || *p == L'j' ||
                 *p == L't' || (*p == L'F' && IsConversionOrPrefix(p[1]))) {
        ++p;
      } else {
        break;
      }
    }

    const wchar_t conversion = *p;
    if (conversion == 0) break;
    ++p;
    std::size_t item = 0;
    switch (conversion) {
      case L'c':
      case L'C':
        slots.Skip();
        item = 2;
        break;
      case L's':
      case L'S': {
        const void* s = slots.NextPointer();
        const bool isWide = wide || (!narrow && conversion == L's');
        std::size_t length;
        if (s == nullptr) {
          length = kNullStringLength;
        } else {
          length = isWide ? WideLength(s) : NarrowLength(s);
          if (length == 0) length = 1;
        }
        if (hasPrecision && length >= precision) length = precision;
        item = length;
        break;
      }
      case L'd':
      case L'i':
      case L'o':
      case L'u':
      case L'x':
      case L'X':
      case L'p':
        slots.Skip();
        item = Larger(kIntegerEstimate,
                      Larger(width + precision, precision + kIntegerOverhead));
        break;
      case L'e':
      case L'E':
      case L'g':
      case L'G':
      case L'a':
      case L'A':
        slots.Skip();
        item = Larger(kFloatEstimate,
                      Larger(width + precision, precision + kFloatOverhead));
        break;
      case L'f':
      case L'F':
        slots.Skip();
        // Without a precision six digits follow the point.
        item = Larger(kFloatEstimate,
                      (hasPrecision ? precision : kDefaultFloatPrecision) +
                          kFixedOverhead);
        break;
      case L'n':
        slots.Skip();
        item = 0;
        break;
      default:
        // Not a conversion: it may come out as written, '%' to here.
        item = static_cast<std::size_t>(p - spec);
        break;
    }
    total += Larger(item, width);
  }
  return total;
}

namespace {

// Significant digits of every coordinate in the dump ("%0.22lg").
constexpr int kDumpDigits = 22;
// The dump is formatted into this buffer and written in chunks.
constexpr std::size_t kDumpBuffer = 16384;
// Longest line: "b2 " and two numbers of at most 30 characters each
// ("-1.234567890123456789012e-308"), separators and "h\n".
constexpr std::size_t kLongestLine = 80;

// The line tag of a node's type code, or null for a code that gets no line.
const char* DumpTag(std::uint32_t code) noexcept {
  switch (code) {
    case PathElementMove:
      return "m";
    case PathElementLine:
      return "l";
    case PathElementCubic:
      return "b";
    case PathElementQuadratic:
      return "b2";
    case PathElementConic:
      return "c";
    default:
      return nullptr;
  }
}

class DumpWriter {
 public:
  explicit DumpWriter(std::FILE* file) noexcept : m_file(file) {}

  void Text(const char* s) noexcept {
    while (*s != 0) m_buffer[m_used++] = *s++;
  }
  // The conversion "%.22g": general format, 22 significant digits (the same
  // digits as printf gives, without its format parsing).
  void Number(double v) noexcept {
    const std::to_chars_result r =
        std::to_chars(m_buffer + m_used, m_buffer + kDumpBuffer, v,
                      std::chars_format::general, kDumpDigits);
    m_used = static_cast<std::size_t>(r.ptr - m_buffer);
  }
  // Makes room for one more line.
  void Reserve() noexcept {
    if (m_used > kDumpBuffer - kLongestLine) Flush();
  }
  void Flush() noexcept {
    if (m_used != 0) std::fwrite(m_buffer, 1, m_used, m_file);
    m_used = 0;
  }

 private:
  std::FILE* m_file;
  std::size_t m_used = 0;
  char m_buffer[kDumpBuffer];
};

}  // namespace

void SimplePath::SaveToTextFile(const wchar_t* fileName) const noexcept {
  if (IsEmpty()) return;
  std::FILE* file = OpenTextFileForAppend(fileName);
  if (file == nullptr) return;
  DumpWriter out(file);
  for (TListIterator it = Begin(); it != End(); ++it) {
    out.Reserve();
    const PathElement& node = *it;
    if (const char* tag = DumpTag(node.Code())) {
      out.Text(tag);
      out.Text(" ");
      out.Number(node.point.x);
      out.Text(" ");
      out.Number(node.point.y);
      out.Text("\n");
    }
    if (node.IsClosed()) out.Text("h\n");
  }
  out.Reserve();
  out.Text("*\n");
  out.Flush();
  std::fclose(file);
}

}  // namespace Lattix
