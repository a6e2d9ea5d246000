#include "curves/rational.h"

#include <lattix/memory.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace Lattix {

namespace {

using Digit = TBigUnsigned::Digit;

// Two's complement over the digits in use: every digit inverted, then 1
// added with carry (a carry out of the top digit is dropped).
void TwosComplement(TBigUnsigned& x) noexcept {
  Digit* d = x.Data();
  const std::size_t n = x.Length();
  std::uint32_t carry = 1;
  for (std::size_t i = 0; i < n; ++i) {
    // The inner cast cuts the inverted digit back to 16 bits after integer promotion, so the carry
    // is 0 or 1. Digits {0, 1} (65536) become {0, 0xFFFF}, which is -65536 in 32 bits.
    const std::uint32_t v = static_cast<std::uint32_t>(static_cast<Digit>(~d[i])) + carry;
    d[i] = static_cast<Digit>(v);
    carry = v >> 16;
  }
}

// Index of the most significant non-zero digit, or 0 when all are zero.
std::size_t TopDigitIndex(const TBigUnsigned& x) noexcept {
  std::size_t i = x.Length();
  if (i == 0) return 0;
  --i;
  const Digit* d = x.Data();
  while (i > 0 && d[i] == 0) --i;
  return i;
}

// Compares the magnitudes of two numbers (leading zero digits ignored).
int CompareMagnitude(const TBigUnsigned& x, const TBigUnsigned& y) noexcept {
  std::size_t lx = x.Length(), ly = y.Length();
  const Digit* dx = x.Data();
  const Digit* dy = y.Data();
  while (lx > 0 && dx[lx - 1] == 0) --lx;
  while (ly > 0 && dy[ly - 1] == 0) --ly;
  // With leading zeros skipped, the longer number is the larger; only equal lengths need the digit
  // loop from the top.
  if (lx != ly) return lx < ly ? -1 : 1;
  for (std::size_t i = lx; i-- > 0;) {
    if (dx[i] != dy[i]) return dx[i] < dy[i] ? -1 : 1;
  }
  return 0;
}

// The top digit and up to four below it, combined in doubles; *lowest gets
// the index of the lowest digit taken.
double TopDigits(const TBigUnsigned& x, std::ptrdiff_t* lowest) noexcept {
  if (x.Length() == 0) {
    *lowest = 0;
    return 0.0;
  }
  const std::size_t top = TopDigitIndex(x);
  // Five digits with a non-zero top one hold at least 65 bits, more than the 53 of a double, so
  // the digits left out matter only near the last place.
  const std::size_t low = top >= 4 ? top - 4 : 0;
  const Digit* d = x.Data();
  double h = 0.0;
  for (std::size_t i = top + 1; i-- > low;) h = h * 65536.0 + d[i];
  *lowest = static_cast<std::ptrdiff_t>(low);
  return h;
}

// Removes leading zero digits, keeping at least one (a number of length 0
// is left alone).
void TrimLeadingZeros(TBigUnsigned& x) noexcept {
  std::size_t n = x.Length();
  const Digit* d = x.Data();
  while (n > 1 && d[n - 1] == 0) --n;
  x.SetLength(n);
}

// Sets x to the single digit d.
void SetSingleDigit(TBigUnsigned& x, Digit d) noexcept {
  x.SetLength(0);
  x.PushDigit(d);  // never grows: capacity is at least 2048
}

// Removes the n lowest digits.
void DropLowDigits(TBigUnsigned& x, std::size_t n) noexcept {
  if (n == 0) return;
  x.ShiftRight(16 * n);
}

}  // namespace

// Delegates to the default constructor first, so that Assign works on constructed members. Its
// result can be dropped because a failure stays recorded in failed_.
TRational::TRational(const TRational& other) noexcept : TRational() { Assign(other); }

bool TRational::Assign(const TRational& other) noexcept {
  if (&other == this) return true;
  const bool okN = numerator_.Assign(other.numerator_);
  const bool okD = denominator_.Assign(other.denominator_);
  normalized_ = other.normalized_;
  negative_ = other.negative_;
  // Overwrites the old failure state instead of adding to it: assigning a good number to a failed
  // one clears this flag.
  failed_ = other.failed_ || !okN || !okD;
  return okN && okD;
}

// Reads sign, exponent and fraction from the bits. For 1.5 the numerator is 3*2^51 and e is -52,
// so the denominator gets three zero digits and then 1 << 4, which is 2^52; Normalize strips the
// three common zero digits and leaves 24/16.
void TRational::FromDouble(double x) noexcept {
  numerator_.Clear();
  denominator_.Clear();
  normalized_ = false;
  failed_ = false;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  negative_ = (bits >> 63) != 0;
  const unsigned E = static_cast<unsigned>((bits >> 52) & 0x7FF);
  const std::uint64_t F = bits & ((std::uint64_t{1} << 52) - 1);
  auto pushFour = [this](std::uint64_t m) {
    for (int i = 0; i < 4; ++i) numerator_.PushDigit(static_cast<Digit>(m >> (16 * i)));
  };
  // Returns before Normalize, so the zero denominator that marks an infinity or a NaN stays as
  // pushed.
  if (E == 2047) {
    numerator_.PushDigit(F == 0 ? 1 : 0);
    denominator_.PushDigit(0);
    return;
  }
  if (E == 0 && F == 0) {
    numerator_.PushDigit(0);
    denominator_.PushDigit(1);
    return;
  }
  if (E == 0) {
    // Subnormal: F / 2^1074, 1074 = 16*67 + 2.
    pushFour(F);
    for (int i = 0; i < 67; ++i) denominator_.PushDigit(0);
    denominator_.PushDigit(4);
  } else {
    pushFour(F | (std::uint64_t{1} << 52));
    // 1075 is the exponent bias 1023 plus the 52 fraction bits, since the mantissa is taken as an
    // integer.
    const int e = static_cast<int>(E) - 1075;
    if (e > 0) {
      denominator_.PushDigit(1);
      numerator_.ShiftLeft(static_cast<std::size_t>(e));
    } else {
      const int ne = -e;
      for (int i = 0; i < ne / 16; ++i) denominator_.PushDigit(0);
      denominator_.PushDigit(static_cast<Digit>(1u << (ne % 16)));
    }
  }
  Normalize();
}

double TRational::ToDouble() const noexcept {
  if (Failed()) return std::numeric_limits<double>::quiet_NaN();
  std::ptrdiff_t ln = 0, ld = 0;
  const double hn = TopDigits(numerator_, &ln);
  const double hd = TopDigits(denominator_, &ld);
  double q = (negative_ ? -hn : hn) / hd;
  // The scale 65536^k by one exponent adjustment: exact wherever the result
  // is a normal double, and free of the spurious overflow of building the
  // power on its own.
  std::ptrdiff_t k16 = (ln - ld) * 16;
  // A finite non-zero q lies between 2^-80 and 2^80, so at a shift of 4000 the result has already
  // overflowed or vanished. The clamp changes no result and keeps the cast to int in range.
  if (k16 > 4000) k16 = 4000;
  if (k16 < -4000) k16 = -4000;
  return std::ldexp(q, static_cast<int>(k16));
}

// Cross-multiplies, then adds in two's complement so that mixed signs need no magnitude
// comparison. For 1/2 + (-3/4) the products are 4 and 6; 4 plus the complement of 6 has its top
// bit set, is complemented back to 2 and gives -2/8. The sign arrives by value, so it survives the
// change of negative_ when the operand is this object.
void TRational::AddParts(const TBigUnsigned& num, const TBigUnsigned& den, bool neg) noexcept {
  normalized_ = false;
  const bool na = negative_;
  // t = b.num * a.den before a.num changes, so that b may be a itself.
  TBigUnsigned t(num);
  t.Multiply(denominator_);
  numerator_.Multiply(den);
  // The extra zero digit on top leaves room for the carry and the sign bit. Without it a large sum
  // would be read as negative.
  bool ok = !t.Failed() && TBigUnsigned::PadToSameLength(numerator_, t) &&
            numerator_.PushDigit(0) && t.PushDigit(0);
  if (!ok) {
    failed_ = true;
    return;
  }
  if (na) TwosComplement(numerator_);
  if (neg) TwosComplement(t);
  Digit* a = numerator_.Data();
  const Digit* b = t.Data();
  const std::size_t n = numerator_.Length();
  std::uint32_t carry = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t v = static_cast<std::uint32_t>(a[i]) + b[i] + carry;
    a[i] = static_cast<Digit>(v);
    carry = v >> 16;
  }
  // The top bit is the sign of the sum. A zero sum has it clear, so x - x ends with negative_
  // false.
  if ((a[n - 1] & 0x8000u) != 0) {
    TwosComplement(numerator_);
    negative_ = true;
  } else {
    negative_ = false;
  }
  // Comes last because both cross products read the old denominators, and den may be denominator_
  // itself.
  denominator_.Multiply(den);
  Normalize();
}

void TRational::Add(const TRational& other) noexcept {
  // AddParts sees only the two parts and the sign, so the operand's own failure flag has to be
  // taken over here.
  if (other.Failed()) failed_ = true;
  AddParts(other.numerator_, other.denominator_, other.negative_);
}

void TRational::Subtract(const TRational& other) noexcept {
  if (other.Failed()) failed_ = true;
  AddParts(other.numerator_, other.denominator_, !other.negative_);
}

void TRational::MultiplyBy(const TRational& other) noexcept {
  if (other.Failed()) failed_ = true;
  normalized_ = false;
  numerator_.Multiply(other.numerator_);
  denominator_.Multiply(other.denominator_);
  // For x.MultiplyBy(x) the flag is compared with itself and becomes false, the right sign for a
  // square.
  negative_ = negative_ != other.negative_;
  Normalize();
}

void TRational::Divide(const TRational& other) noexcept {
  // Dividing by itself needs a copy, as the second product would read the numerator already
  // changed by the first: 2/3 would give 6/18 instead of 6/6.
  if (&other == this) {
    const TRational copy(other);
    Divide(copy);
    return;
  }
  if (other.Failed()) failed_ = true;
  normalized_ = false;
  numerator_.Multiply(other.denominator_);
  denominator_.Multiply(other.numerator_);
  negative_ = negative_ != other.negative_;
  Normalize();
}

void TRational::MultiplyDouble(double x) noexcept {
  TRational t;
  t.FromDouble(x);
  MultiplyBy(t);
}

void TRational::SubtractDouble(double x) noexcept {
  TRational t;
  t.FromDouble(x);
  Subtract(t);
}

void TRational::DivideDouble(double x) noexcept {
  TRational t;
  t.FromDouble(x);
  Divide(t);
}

void TRational::Halve() noexcept {
  denominator_.ShiftLeft(1);
  normalized_ = false;
  Normalize();
}

void TRational::Negate() noexcept {
  // A zero may carry a set flag too; Sign tests the numerator first and still returns 0.
  negative_ = !negative_;
  normalized_ = false;
}

TRational TRational::Multiply(const TRational& a, const TRational& b) noexcept {
  TRational r(a);
  r.MultiplyBy(b);
  return r;
}

TRational TRational::Quotient(const TRational& a, const TRational& b) noexcept {
  TRational r(a);
  r.Divide(b);
  return r;
}

// Strips whole digits only and leaves the sign flag alone. The scan stops one digit short of the
// shorter part, so neither part loses its last digit.
void TRational::Normalize() noexcept {
  if (normalized_) return;
  const std::size_t ln = numerator_.Length();
  const std::size_t ld = denominator_.Length();
  if (ln != 0 && ld != 0) {
    // Common low zero digits, never passing the top digit of either.
    const Digit* n = numerator_.Data();
    const Digit* d = denominator_.Data();
    std::size_t k = 0;
    while (k + 1 < ln && k + 1 < ld && n[k] == 0 && d[k] == 0) ++k;
    DropLowDigits(numerator_, k);
    DropLowDigits(denominator_, k);
  }
  TrimLeadingZeros(numerator_);
  TrimLeadingZeros(denominator_);
  // The test of the denominator keeps 0/0 from turning into an ordinary zero.
  if (numerator_.Length() != 0 && numerator_.IsZero() && !denominator_.IsZero()) {
    SetSingleDigit(denominator_, 1);
  }
  normalized_ = true;
}

// Shifting both parts equally roughly keeps the ratio: with bits = 4, 1000/300 has 10 and 9 bits,
// is shifted by 5 and becomes 31/9. Each part keeps at least bits bits, so the denominator cannot
// become zero here.
void TRational::Truncate(std::size_t bits) noexcept {
  if (bits < 1) bits = 1;
  Normalize();
  const std::size_t n = numerator_.BitLength();
  const std::size_t d = denominator_.BitLength();
  if (n > bits && d > bits) {
    const std::size_t shift = (n < d ? n : d) - bits;
    numerator_.ShiftRight(shift);
    denominator_.ShiftRight(shift);
    normalized_ = false;
  }
}

bool TRational::IsZero() const noexcept {
  return numerator_.IsZero() && !denominator_.IsZero();
}

int TRational::Sign() const noexcept {
  if (numerator_.IsZero()) return 0;
  return negative_ ? -1 : 1;
}

// Different signs decide without any multiplication. For equal signs the cross products are
// compared, and the answer is turned round for negatives: -1/2 against -1/3 gives 3 against 2,
// hence -1. On false, *result is not written.
bool TRational::Compare(const TRational& a, const TRational& b, int* result) noexcept {
  if (a.Failed() || b.Failed()) return false;
  const int sa = a.Sign();
  const int sb = b.Sign();
  if (sa != sb) {
    *result = sa < sb ? -1 : 1;
    return true;
  }
  if (sa == 0) {
    *result = 0;
    return true;
  }
  // Same sign: compare |a.num|*b.den with |b.num|*a.den (denominators are
  // non-negative by construction).
  TBigUnsigned x(a.numerator_);
  x.Multiply(b.denominator_);
  TBigUnsigned y(b.numerator_);
  y.Multiply(a.denominator_);
  if (x.Failed() || y.Failed()) return false;
  const int m = CompareMagnitude(x, y);
  *result = sa > 0 ? m : -m;
  return true;
}

bool TRational::Less(const TRational& a, const TRational& b) noexcept {
  int r = 0;
  return Compare(a, b, &r) && r < 0;
}

bool TRational::GreaterEqual(const TRational& a, const TRational& b) noexcept {
  // An undecided comparison makes Less false and therefore this true.
  return !Less(a, b);
}

namespace {
// The element count sits in front of the elements, in a header of 16 bytes
// so that the elements keep the block's alignment.
constexpr std::size_t kArrayHeader = 16;
}  // namespace

TRational* NewRationalArray(std::size_t count) noexcept {
  // Rejects counts whose byte size would wrap around and yield a block too small for the elements.
  if (count > (std::numeric_limits<std::size_t>::max() - kArrayHeader) / sizeof(TRational))
    return nullptr;
  void* block = Malloc(kArrayHeader + count * sizeof(TRational));
  if (block == nullptr) return nullptr;
  *static_cast<std::size_t*>(block) = count;
  TRational* elems =
      reinterpret_cast<TRational*>(static_cast<unsigned char*>(block) + kArrayHeader);
  // The block is raw memory, so each element must be constructed in place before use.
  for (std::size_t i = 0; i < count; ++i) new (elems + i) TRational();
  return elems;
}

// Steps back over the header to find the count, so the pointer must be exactly the one
// NewRationalArray returned.
void DeleteRationalArray(TRational* array) noexcept {
  if (array == nullptr) return;
  unsigned char* block = reinterpret_cast<unsigned char*>(array) - kArrayHeader;
  const std::size_t count = *reinterpret_cast<std::size_t*>(block);
  for (std::size_t i = 0; i < count; ++i) array[i].~TRational();
  Free(block);
}

}  // namespace Lattix
