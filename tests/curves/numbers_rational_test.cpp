// Exact big integers and rationals, checked against GMP as an independent
// oracle: conversions, the four operations, comparison, truncation, the
// move from inline digits to the heap, aliasing, and the sticky failure
// state when memory runs out.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "curves/big_unsigned.h"
#include "curves/rational.h"
#include "platform/fault_injection.h"

#if defined(LATTIX_TEST_HAVE_GMP)
#include <gmp.h>
#endif

namespace Lattix {
namespace {

// TRational is 8 KiB: tests keep them on the heap where they hold several.
std::unique_ptr<TRational> R(double x) {
  auto r = std::make_unique<TRational>();
  r->FromDouble(x);
  return r;
}

// Copies the 16-bit digits, lowest first, into wider integers so that whole digit strings compare
// with one EXPECT_EQ and print as numbers. An empty number gives an empty vector, which differs
// from the single digit 0 of a stored zero.
std::vector<unsigned> Digits(const TBigUnsigned& b) {
  return std::vector<unsigned>(b.Data(), b.Data() + b.Length());
}

TEST(TRationalConvert, DocumentedForms) {
  auto r = R(0.75);
  // The form is not reduced to 3/4. 0.75 is 0x18000000000000 * 2^-53, and taking three zero digits
  // (48 bits) off both parts leaves 0x18 / 2^5, that is 24/32.
  EXPECT_EQ(Digits(r->Numerator()), std::vector<unsigned>{24});
  EXPECT_EQ(Digits(r->Denominator()), std::vector<unsigned>{32});
  EXPECT_EQ(r->ToDouble(), 0.75);

  // The sign of a negative zero survives in IsNegative(), while Sign() reports the value and so
  // gives 0.
  r = R(-0.0);
  EXPECT_EQ(Digits(r->Numerator()), std::vector<unsigned>{0});
  EXPECT_EQ(Digits(r->Denominator()), std::vector<unsigned>{1});
  EXPECT_TRUE(r->IsNegative());
  EXPECT_TRUE(r->IsZero());
  EXPECT_EQ(r->Sign(), 0);

  // The smallest subnormal is 2^-1074. Since 1074 = 67 * 16 + 2, the denominator is 67 zero digits
  // under a top digit of 2^2 = 4, which makes 68 digits and 1075 bits.
  r = R(std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(Digits(r->Numerator()), std::vector<unsigned>{1});
  ASSERT_EQ(r->Denominator().Length(), 68u);
  EXPECT_EQ(r->Denominator().Data()[67], 4u);
  EXPECT_EQ(r->Denominator().BitLength(), 1075u);  // 2^1074
  EXPECT_EQ(r->ToDouble(), std::numeric_limits<double>::denorm_min());

  // The two set bits are 52 places apart, so the sum fits a 53-bit significand exactly. The lowest
  // set bit is 18, which leaves digit 0 (bits 0 to 15) zero.
  const double big = std::ldexp(1.0, 70) + std::ldexp(1.0, 18);
  r = R(big);
  EXPECT_EQ(r->Numerator().Data()[0], 0u);
  EXPECT_EQ(r->ToDouble(), big);

  // Infinity is held as 1/0 with the sign kept apart, so a zero denominator is a legal state that
  // arithmetic on the digits has to expect.
  r = R(std::numeric_limits<double>::infinity());
  EXPECT_EQ(Digits(r->Numerator()), std::vector<unsigned>{1});
  EXPECT_EQ(Digits(r->Denominator()), std::vector<unsigned>{0});
  EXPECT_FALSE(r->IsZero());
  EXPECT_EQ(r->ToDouble(), std::numeric_limits<double>::infinity());
  r = R(-std::numeric_limits<double>::infinity());
  EXPECT_EQ(r->ToDouble(), -std::numeric_limits<double>::infinity());
  r = R(std::nan(""));
  EXPECT_FALSE(r->IsZero());
  EXPECT_TRUE(std::isnan(r->ToDouble()));

  // A number that was never set has no digits, and having no value is not the same as being zero.
  const TRational fresh;
  EXPECT_FALSE(fresh.IsZero());
}

TEST(TRationalConvert, RoundTripsEveryKindOfDouble) {
  std::mt19937_64 rng(12345);
  // The list includes both sides of the subnormal boundary (2.2250738585072014e-308 is the
  // smallest normal, the next entry the largest subnormal) and both ends of the exponent range.
  const double specials[] = {1.0, -1.0, 0.1, 1e-310, -4.9e-324, 2.2250738585072014e-308,
                             2.2250738585072009e-308, std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(), 0x1p-1074, 0x1p-1022,
                             0x1p1023, 65536.0, 1.0 / 3.0};
  for (double x : specials) EXPECT_EQ(R(x)->ToDouble(), x) << x;
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns spread the exponents evenly, which a uniform range of values would not
    // do. About one pattern in 1024 or fewer is an infinity or NaN and is skipped.
    const double x = std::bit_cast<double>(rng());
    if (!std::isfinite(x)) continue;
    const auto r = R(x);
    EXPECT_EQ(r->ToDouble(), x) << std::hexfloat << x;
  }
}

TEST(TBigUnsignedTest, ShiftsAndBitLength) {
  TBigUnsigned b;
  EXPECT_EQ(b.BitLength(), 0u);
  b.PushDigit(0x8001);
  EXPECT_EQ(b.BitLength(), 16u);
  ASSERT_TRUE(b.ShiftLeft(1));
  // 0x8001 << 1 is 0x10002: the carry out of the low digit becomes a new high digit.
  EXPECT_EQ(Digits(b), (std::vector<unsigned>{0x0002, 0x0001}));
  ASSERT_TRUE(b.ShiftLeft(35));
  EXPECT_EQ(b.BitLength(), 16u + 36u);
  b.ShiftRight(36);
  // Only the low digit and the bit length are checked, because the 52-bit number took four digits
  // and the right shift by 36 drops just two whole ones, leaving a zero digit on top.
  EXPECT_EQ(b.Data()[0], 0x8001u);
  EXPECT_EQ(b.BitLength(), 16u);  // leading zero digits kept, not counted
  b.ShiftRight(16 * 10);          // more digits than it has
  EXPECT_EQ(b.Length(), 0u);

  TBigUnsigned x, y;
  x.PushDigit(1);
  y.PushDigit(1);
  y.PushDigit(2);
  y.PushDigit(3);
  ASSERT_TRUE(TBigUnsigned::PadToSameLength(x, y));
  // Padding goes on the high end, so the value stays 1 while the lengths become equal.
  EXPECT_EQ(Digits(x), (std::vector<unsigned>{1, 0, 0}));
}

// A number of exactly 2048 digits still lives inline; the next digit moves
// it to the heap with its value intact, and so does a product that outgrows
// the inline digits.
TEST(TBigUnsignedTest, InlineToHeapAt2048Digits) {
  auto b = std::make_unique<TBigUnsigned>();
  // The pattern i * 7 + 1 gives a different value at each of the 2048 positions, so a digit lost
  // or moved during the change to the heap shows up below.
  for (unsigned i = 0; i < TBigUnsigned::kInlineDigits; ++i) b->PushDigit(static_cast<uint16_t>(i * 7 + 1));
  EXPECT_FALSE(b->IsOnHeap());
  EXPECT_EQ(b->Capacity(), 2048u);
  ASSERT_TRUE(b->PushDigit(0xBEEF));
  EXPECT_TRUE(b->IsOnHeap());
  EXPECT_EQ(b->Capacity(), 4096u);
  for (unsigned i = 0; i < TBigUnsigned::kInlineDigits; ++i) ASSERT_EQ(b->Data()[i], static_cast<uint16_t>(i * 7 + 1));
  EXPECT_EQ(b->Data()[2048], 0xBEEFu);

  // ShiftDigitsUp past the inline storage.
  auto c = std::make_unique<TBigUnsigned>();
  c->PushDigit(5);
  // Moving up by 3000 digits multiplies by 2^48000: the 5 lands at index 3000 and the digits below
  // it must be zeroed, not left as they were in the new storage.
  ASSERT_TRUE(c->ShiftDigitsUp(3000));
  EXPECT_TRUE(c->IsOnHeap());
  EXPECT_EQ(c->Length(), 3001u);
  EXPECT_EQ(c->Data()[3000], 5u);
  EXPECT_EQ(c->Data()[0], 0u);
  // The shift is a whole number of digits, so no zero digit remains on top and the full digit
  // string can be compared.
  c->ShiftRight(16 * 3000);
  EXPECT_EQ(Digits(*c), std::vector<unsigned>{5});
}

#if defined(LATTIX_TEST_HAVE_GMP)

// mpq of a TRational, built from its digits.
struct Mpq {
  mpq_t q;
  Mpq() { mpq_init(q); }
  explicit Mpq(double d) {
    mpq_init(q);
    // mpq_set_d converts without rounding, which makes it a fit reference, but it needs a finite
    // d.
    mpq_set_d(q, d);
  }
  ~Mpq() { mpq_clear(q); }
  // A copied mpq_t would share its memory with the source, and both destructors would clear it.
  Mpq(const Mpq&) = delete;
  Mpq& operator=(const Mpq&) = delete;
};

void ToMpz(const TBigUnsigned& b, mpz_t z) {
  if (b.Length() == 0) {
    mpz_set_ui(z, 0);
    return;
  }
  // The arguments mean: least significant digit first (-1), two bytes per digit, native byte order
  // (0) and no unused bits (0). Leading zero digits do no harm, as GMP drops them.
  mpz_import(z, b.Length(), -1, sizeof(uint16_t), 0, 0, b.Data());
}

// Needs a finite r: with the denominator 0 of an infinity, mpq_canonicalize would divide by zero.
void ToMpq(const TRational& r, Mpq& out) {
  mpz_t n, d;
  mpz_inits(n, d, nullptr);
  ToMpz(r.Numerator(), n);
  ToMpz(r.Denominator(), d);
  if (r.IsNegative()) mpz_neg(n, n);
  mpq_set_num(out.q, n);
  mpq_set_den(out.q, d);
  // mpq_equal is only meaningful on canonical fractions, and TRational does not reduce its own:
  // 24/32 has to become 3/4 here first.
  mpq_canonicalize(out.q);
  mpz_clears(n, d, nullptr);
}

::testing::AssertionResult SameValue(const TRational& r, const Mpq& expected) {
  // This comes first because a failed number still holds its old digits, which could match the
  // expected value by chance.
  if (r.Failed()) return ::testing::AssertionFailure() << "rational failed";
  Mpq got;
  ToMpq(r, got);
  if (mpq_equal(got.q, expected.q)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << mpq_get_d(got.q) << " expected "
                                       << mpq_get_d(expected.q);
}

// Doubles of every kind: wide-range normals, subnormals, zeros, powers of
// two, small integers and huge exponents.
double RandomDouble(std::mt19937_64& rng) {
  std::uniform_int_distribution<int> kind(0, 6);
  switch (kind(rng)) {
    case 0: return std::ldexp(std::uniform_real_distribution<double>(-1, 1)(rng),
                              std::uniform_int_distribution<int>(-1070, 1020)(rng));
    // The mask keeps the sign and the 52 fraction bits and clears the exponent, so the result is a
    // subnormal or, rarely, a zero.
    case 1: return std::bit_cast<double>(rng() & 0x800FFFFFFFFFFFFFull);  // subnormal
    case 2: return (rng() & 1) ? 0.0 : -0.0;
    case 3: return std::ldexp((rng() & 1) ? 1.0 : -1.0, std::uniform_int_distribution<int>(-1074, 1023)(rng));
    case 4: return static_cast<double>(std::uniform_int_distribution<int>(-100, 100)(rng));
    case 5: return std::uniform_real_distribution<double>(-4, 4)(rng);
    default: {
      double x = std::bit_cast<double>(rng());
      // Infinities and NaNs are replaced because GMP rationals cannot hold them.
      return std::isfinite(x) ? x : 1.5;
    }
  }
}

TEST(TRationalOracle, RandomOperationsMatchGmp) {
  std::mt19937_64 rng(20240601);
  auto a = std::make_unique<TRational>();
  auto b = std::make_unique<TRational>();
  int compared = 0;
  for (int i = 0; i < 3000; ++i) {
    const double x = RandomDouble(rng), y = RandomDouble(rng);
    Mpq qx(x), qy(y), want;
    a->FromDouble(x);
    b->FromDouble(y);
    // Checks the conversion before any arithmetic, so that a later mismatch points at the
    // operation and not at its input.
    ASSERT_TRUE(SameValue(*a, qx)) << x;

    // Add and Subtract change their object in place, so they work on copies and leave a and b
    // intact for the rest of the round.
    auto sum = std::make_unique<TRational>(*a);
    sum->Add(*b);
    mpq_add(want.q, qx.q, qy.q);
    ASSERT_TRUE(SameValue(*sum, want)) << x << " + " << y;

    auto diff = std::make_unique<TRational>(*a);
    diff->Subtract(*b);
    mpq_sub(want.q, qx.q, qy.q);
    ASSERT_TRUE(SameValue(*diff, want)) << x << " - " << y;

    auto prod = std::make_unique<TRational>(TRational::Multiply(*a, *b));
    mpq_mul(want.q, qx.q, qy.q);
    ASSERT_TRUE(SameValue(*prod, want)) << x << " * " << y;

    if (y != 0.0) {
      auto quot = std::make_unique<TRational>(TRational::Quotient(*a, *b));
      mpq_div(want.q, qx.q, qy.q);
      ASSERT_TRUE(SameValue(*quot, want)) << x << " / " << y;
      // ToDouble is within a few units in the last place of the exact value.
      const double exact = mpq_get_d(want.q);
      const double got = quot->ToDouble();
      // The relative bound is useless when the quotient overflows, is subnormal or is zero. For an
      // exact value in [1, 2) the bound below amounts to between 4 and 8 units in the last place.
      if (std::isnormal(exact)) {
        EXPECT_LE(std::fabs(got - exact), 4 * std::fabs(exact) * 0x1p-52) << x << " / " << y;
      }
    }

    const int cmp = mpq_cmp(qx.q, qy.q);
    EXPECT_EQ(TRational::Less(*a, *b), cmp < 0) << x << " < " << y;
    EXPECT_EQ(TRational::GreaterEqual(*a, *b), cmp >= 0) << x << " >= " << y;
    // 2 is not a possible outcome of a comparison, so an r that was left unwritten fails the next
    // check.
    int r = 2;
    ASSERT_TRUE(TRational::Compare(*a, *b, &r));
    // mpq_cmp promises only the sign of its result, so it is brought to -1, 0 or 1 first.
    EXPECT_EQ(r, (cmp > 0) - (cmp < 0));
    ++compared;

    auto md = std::make_unique<TRational>(*a);
    md->MultiplyDouble(y);
    // want has been overwritten by the earlier steps, so each expected value is computed again
    // from qx and qy.
    mpq_mul(want.q, qx.q, qy.q);
    ASSERT_TRUE(SameValue(*md, want));
    auto sd = std::make_unique<TRational>(*a);
    sd->SubtractDouble(y);
    mpq_sub(want.q, qx.q, qy.q);
    ASSERT_TRUE(SameValue(*sd, want));
    if (y != 0.0) {
      auto dd = std::make_unique<TRational>(*a);
      dd->DivideDouble(y);
      mpq_div(want.q, qx.q, qy.q);
      ASSERT_TRUE(SameValue(*dd, want));
    }
  }
  EXPECT_EQ(compared, 3000);
}

// Long chains of mixed operations let the digits grow (no gcd is taken),
// well past the inline storage, and stay exact.
TEST(TRationalOracle, GrowingChainsStayExact) {
  std::mt19937_64 rng(99);
  auto acc = std::make_unique<TRational>();
  auto t = std::make_unique<TRational>();
  Mpq want;
  acc->FromDouble(1.0);
  mpq_set_d(want.q, 1.0);
  bool sawHeap = false;
  for (int i = 0; i < 400; ++i) {
    // The magnitude stays within 0.5 and 2, so the operand is nonzero and the division step is
    // defined.
    const double y = std::uniform_real_distribution<double>(0.5, 2.0)(rng) * ((rng() & 1) ? 1 : -1);
    t->FromDouble(y);
    Mpq qy(y);
    switch (i % 4) {
      case 0: acc->Add(*t); mpq_add(want.q, want.q, qy.q); break;
      case 1: acc->MultiplyBy(*t); mpq_mul(want.q, want.q, qy.q); break;
      case 2: acc->Subtract(*t); mpq_sub(want.q, want.q, qy.q); break;
      case 3: acc->Divide(*t); mpq_div(want.q, want.q, qy.q); break;
    }
    ASSERT_TRUE(SameValue(*acc, want)) << "step " << i;
    // Square every so often to grow fast.
    if (i % 50 == 49) {
      // The operand is the object itself, so this also tests aliasing on large numbers. It happens
      // after steps 49, 99 and so on up to 399, eight times in all.
      acc->MultiplyBy(*acc);
      mpq_mul(want.q, want.q, want.q);
      ASSERT_TRUE(SameValue(*acc, want)) << "square at " << i;
    }
    sawHeap = sawHeap || acc->Numerator().IsOnHeap() || acc->Denominator().IsOnHeap();
  }
  EXPECT_TRUE(sawHeap);
}

// Repeated squaring of 3 crosses 2048 digits; shifting and dividing back
// recover the value exactly.
TEST(TRationalOracle, RepeatedSquaringMovesToHeapAndStaysExact) {
  auto x = R(3.0);
  Mpq want(3.0);
  // Sixteen squarings give 3^65536, which needs 103,873 bits, or 6493 digits. That is far beyond
  // the 2048 held inline.
  for (int k = 0; k < 16; ++k) {
    x->MultiplyBy(*x);
    mpq_mul(want.q, want.q, want.q);
  }
  ASSERT_TRUE(SameValue(*x, want));
  EXPECT_TRUE(x->Numerator().IsOnHeap());
  EXPECT_GT(x->Numerator().Length(), 2048u);

  TBigUnsigned n(x->Numerator());
  // 12345 = 771 * 16 + 9, so the shift combines a move by whole digits with a carry of 9 bits
  // between digits.
  ASSERT_TRUE(n.ShiftLeft(12345));
  n.ShiftRight(12345);
  mpz_t a, b;
  mpz_inits(a, b, nullptr);
  // The comparison goes through GMP because n may carry zero digits on top after the shift, which
  // would make the digit strings differ for equal values.
  ToMpz(n, a);
  ToMpz(x->Numerator(), b);
  EXPECT_EQ(mpz_cmp(a, b), 0);
  mpz_clears(a, b, nullptr);

  auto y = R(0.7);
  auto back = std::make_unique<TRational>(TRational::Multiply(*x, *y));
  back->Divide(*y);
  int c = 2;
  // Multiplying and dividing by 0.7 can leave a common factor in both parts, so the values are
  // compared and not the digits.
  ASSERT_TRUE(TRational::Compare(*back, *x, &c));
  EXPECT_EQ(c, 0);
}

TEST(TRationalOracle, TruncateKeepsShortPartsAndBoundsTheChange) {
  // Parts of at most 512 bits are left alone.
  auto small = R(0.1);
  small->MultiplyBy(*R(0.3));
  auto copy = std::make_unique<TRational>(*small);
  small->Truncate(512);
  int c = 2;
  ASSERT_TRUE(TRational::Compare(*small, *copy, &c));
  EXPECT_EQ(c, 0);
  // Equal values could still have different digits; this shows that the numerator's stored form
  // was not touched either.
  EXPECT_EQ(Digits(small->Numerator()), Digits(copy->Numerator()));

  // Parts of about 2000 bits: the smaller keeps exactly 512 bits, and the
  // value moves by less than 2^-500 relative.
  auto big = R(1.1);
  // Each factor brings about 50 significant bits, so forty of them build up roughly 2000 bits
  // while the value stays close to 1.1.
  for (int i = 0; i < 40; ++i) big->MultiplyBy(*R(1.0 + 0x1p-50 * (i + 3)));
  big->Divide(*R(0.7));
  big->Normalize();
  // Both parts must be longer than 512 bits here, or Truncate would have nothing to cut and the
  // checks below would prove little.
  ASSERT_GT(big->Numerator().BitLength(), 1900u);
  ASSERT_GT(big->Denominator().BitLength(), 512u);
  Mpq before, after, rel;
  ToMpq(*big, before);
  big->Truncate(512);
  const std::size_t n = big->Numerator().BitLength(), d = big->Denominator().BitLength();
  EXPECT_EQ(n < d ? n : d, 512u);
  ToMpq(*big, after);
  mpq_sub(rel.q, after.q, before.q);
  mpq_div(rel.q, rel.q, before.q);
  mpq_abs(rel.q, rel.q);
  Mpq limit;
  mpq_set_ui(limit.q, 1, 1);
  // Cutting low bits from a part that keeps 512 changes it by less than 2^-511 relative, so 2^-500
  // leaves ample room for both parts.
  mpq_div_2exp(limit.q, limit.q, 500);
  EXPECT_LT(mpq_cmp(rel.q, limit.q), 0);
}

#endif  // LATTIX_TEST_HAVE_GMP

// x op x with x itself as the operand.
TEST(TRationalAlias, OperandIsTheObjectItself) {
  struct Case {
    double x;
  };
  for (double x : {0.1, -3.75, 1e300, 5e-324, 0.0}) {
    auto a = R(x);
    a->Add(*a);
    EXPECT_EQ(a->ToDouble(), 2 * x) << x;
    a = R(x);
    // Reading the operand after the object's own digits have changed would give a wrong result
    // here, while two separate objects would hide it.
    a->Subtract(*a);
    EXPECT_TRUE(a->IsZero()) << x;
    EXPECT_EQ(a->Sign(), 0) << x;
    if (x != 0.0) {
      a = R(x);
      a->Divide(*a);
      EXPECT_EQ(a->ToDouble(), 1.0) << x;
    }
    a = R(x);
    a->MultiplyBy(*a);
    int c = 2;
    // The squares of 1e300 and 5e-324 lie outside the range of double, so the check compares
    // rationals, with a product of two separate objects as the reference.
    ASSERT_TRUE(TRational::Compare(*a, TRational::Multiply(*R(x), *R(x)), &c));
    EXPECT_EQ(c, 0) << x;
  }
}

TEST(TRationalCompare, EqualAndNearlyEqual) {
  auto a = R(0.1);
  EXPECT_FALSE(TRational::Less(*a, *a));
  EXPECT_TRUE(TRational::GreaterEqual(*a, *a));
  EXPECT_TRUE(TRational::Less(*R(0.1), *R(0.2)));
  // 1/3 * 3 == 1 exactly.
  auto third = std::make_unique<TRational>(TRational::Quotient(*R(1.0), *R(3.0)));
  third->MultiplyDouble(3.0);
  // Neither number being less than the other is how equality is shown with Less alone.
  EXPECT_FALSE(TRational::Less(*third, *R(1.0)));
  EXPECT_FALSE(TRational::Less(*R(1.0), *third));
  // (0.1 + 0.2) - 0.3 of the doubles is not zero, and positive.
  auto s = R(0.1);
  s->Add(*R(0.2));
  s->Subtract(*R(0.3));
  // The three doubles are themselves rounded, and their exact sum is 2^-55, about 2.8e-17.
  EXPECT_FALSE(s->IsZero());
  EXPECT_EQ(s->Sign(), 1);
  // Adjacent doubles compare in order; -0 equals +0.
  EXPECT_TRUE(TRational::Less(*R(1.0), *R(std::nextafter(1.0, 2.0))));
  EXPECT_TRUE(TRational::Less(*R(-std::nextafter(1.0, 2.0)), *R(-1.0)));
  EXPECT_FALSE(TRational::Less(*R(-0.0), *R(0.0)));
  EXPECT_FALSE(TRational::Less(*R(0.0), *R(-0.0)));
}

TEST(TRationalArray, ElementsStartEmptyAndAreReleased) {
  TRational* arr = NewRationalArray(5);
  ASSERT_NE(arr, nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(arr[i].Numerator().Length(), 0u);
  arr[4].FromDouble(1.1);
  // Ten squarings give 1.1^1024 for the double nearest 1.1, whose numerator needs over 52,000
  // bits, or more than 3200 digits.
  for (int i = 0; i < 10; ++i) arr[4].MultiplyBy(arr[4]);  // onto the heap
  EXPECT_TRUE(arr[4].Numerator().IsOnHeap());
  DeleteRationalArray(arr);
  DeleteRationalArray(nullptr);
  // At 8 KiB an element, the byte size of this count does not fit in size_t, so the request must
  // be refused and not wrap to a small block.
  EXPECT_EQ(NewRationalArray(std::numeric_limits<std::size_t>::max() / 4), nullptr);
}

// Out of memory: the number keeps its old value, reports Failed(), and the
// state sticks through later operations until a new value is set.
TEST(TRationalFailure, AllocationFailureIsStickyAndNeverWrong) {
  auto x = R(3.0);
  // 3^16384 has 25,969 bits, or 1624 digits. The next squaring needs 3247 digits and so cannot
  // stay inline.
  for (int k = 0; k < 14; ++k) x->MultiplyBy(*x);  // 3^16384: inline still
  ASSERT_FALSE(x->Failed());
  ASSERT_FALSE(x->Numerator().IsOnHeap());
  const std::vector<unsigned> before = Digits(x->Numerator());
  {
    // The budget lasts only for this block, so the later checks run with memory available and show
    // that the failed state persists without a new failure.
    ScopedFaultBudget budget(0, kFaultHeap);
    x->MultiplyBy(*x);  // needs the heap
    // Confirms that an allocation was really refused, so the test cannot pass on a multiplication
    // that never asked for memory.
    EXPECT_GT(budget.Injected(), 0u);
  }
  EXPECT_TRUE(x->Failed());
  EXPECT_EQ(Digits(x->Numerator()), before);  // old value kept
  EXPECT_TRUE(std::isnan(x->ToDouble()));
  int c = 0;
  EXPECT_FALSE(TRational::Compare(*x, *R(1.0), &c));
  // Sticky through later (successful) operations and copies.
  x->Add(*R(1.0));
  EXPECT_TRUE(x->Failed());
  auto y = R(2.0);
  // The failure also passes from the operand into a number that was good until then.
  y->MultiplyBy(*x);
  EXPECT_TRUE(y->Failed());
  auto z = std::make_unique<TRational>(*x);
  EXPECT_TRUE(z->Failed());
  // A new value clears it.
  x->FromDouble(0.5);
  EXPECT_FALSE(x->Failed());
  EXPECT_EQ(x->ToDouble(), 0.5);
}

TEST(TBigUnsignedFailure, GrowShiftAndAssignLeaveTheNumberUnchanged) {
  auto b = std::make_unique<TBigUnsigned>();
  for (unsigned i = 0; i < 2048; ++i) b->PushDigit(static_cast<uint16_t>(i));
  auto other = std::make_unique<TBigUnsigned>();
  other->PushDigit(9);
  // Done before the budget starts, because 5001 digits need the heap themselves.
  ASSERT_TRUE(other->ShiftDigitsUp(5000));
  {
    ScopedFaultBudget budget(0, kFaultHeap);
    EXPECT_FALSE(b->PushDigit(1));
    EXPECT_EQ(b->Length(), 2048u);
    EXPECT_FALSE(b->ShiftDigitsUp(10));
    EXPECT_EQ(b->Length(), 2048u);
    EXPECT_EQ(b->Data()[0], 0u);
    EXPECT_EQ(b->Data()[2047], 2047u);
    // 49 bits is three whole digits plus one bit. Digit 1 still being 1 shows that nothing was
    // moved before the allocation failed.
    EXPECT_FALSE(b->ShiftLeft(16 * 3 + 1));
    EXPECT_EQ(b->Data()[1], 1u);
    TBigUnsigned small;
    small.PushDigit(7);
    EXPECT_FALSE(small.Assign(*other));
    // Assign has to get its storage before it drops the old digits, or the 7 would be lost on
    // failure.
    EXPECT_EQ(Digits(small), std::vector<unsigned>{7});
    EXPECT_TRUE(small.Failed());
  }
  EXPECT_TRUE(b->Failed());
  EXPECT_FALSE(b->IsOnHeap());
}

}  // namespace
}  // namespace Lattix
