// Exact signed fractions of two TBigUnsigned numbers.
//
// Every double converts without loss; addition, subtraction, multiplication
// and division are exact; ToDouble returns a double within a few units in
// the last place.  Fractions are not reduced by a greatest common divisor
// (only common factors of 65536 are stripped by Normalize), so digits grow
// with every product; Truncate cuts them back where the caller accepts an
// approximation.
//
// Failure is sticky, as for TBigUnsigned: when memory runs out the value is
// no longer exact and Failed() is set; it passes to every result computed
// from the number (copies, sums, products, quotients) and clears only when a
// new value is set by FromDouble.  ToDouble of a failed number is NaN, and
// the checked comparison reports it; the exact routines test Failed() and
// report failure instead of an answer.
//
// A denominator of zero arises only from an infinity (numerator 1), a NaN
// (numerator 0) or a division by zero; nothing checks for it, and ToDouble
// gives an infinity or a NaN.  A freshly constructed rational has no digits
// and is not zero by IsZero until a value is assigned.
//
// Any operand may alias the object operated on (x.Add(x), x.Divide(x)).
// About 8 KiB each: keep few on small thread stacks.
#ifndef LATTIX_SRC_CURVES_RATIONAL_H
#define LATTIX_SRC_CURVES_RATIONAL_H

#include <cstddef>

#include "curves/big_unsigned.h"

namespace Lattix {

class TRational {
 public:
  TRational() noexcept = default;
  TRational(const TRational& other) noexcept;
  TRational& operator=(const TRational& other) noexcept {
    Assign(other);
    return *this;
  }
  ~TRational() = default;

  // Copies digits, sign, normalized flag and failure state.  false when
  // memory ran out (this is then Failed()).
  bool Assign(const TRational& other) noexcept;
  // The value x exactly (infinity: 1/0, NaN: 0/0, kept unnormalized).
  void FromDouble(double x) noexcept;
  // Nearest double from the top five digits of each part (may differ from
  // the correctly rounded value in the last bits).  NaN when Failed().
  double ToDouble() const noexcept;

  void Add(const TRational& other) noexcept;       // this += other
  void Subtract(const TRational& other) noexcept;  // this -= other
  void MultiplyBy(const TRational& other) noexcept;  // this *= other
  void Divide(const TRational& other) noexcept;    // this /= other
  void MultiplyDouble(double x) noexcept;          // x converted exactly
  void SubtractDouble(double x) noexcept;
  void DivideDouble(double x) noexcept;
  void Negate() noexcept;
  // this /= 2 (the denominator shifted left by one bit).
  void Halve() noexcept;
  // |this|.
  void Abs() noexcept {
    negative_ = false;
    normalized_ = false;
  }
  static TRational Multiply(const TRational& a, const TRational& b) noexcept;
  static TRational Quotient(const TRational& a, const TRational& b) noexcept;

  // Drops low bits: when numerator and denominator both have more than bits
  // significant bits, both are shifted right until the smaller one has
  // exactly bits.  bits below 1 count as 1.
  void Truncate(std::size_t bits) noexcept;
  // Canonical digit form: common low zero digits removed, leading zero
  // digits removed (one kept), a zero numerator over 1.  Idempotent.
  void Normalize() noexcept;

  // Numerator zero and denominator non-zero.
  bool IsZero() const noexcept;
  // -1, 0 or +1 (0 for IsZero; by the sign flag otherwise).
  int Sign() const noexcept;
  bool IsNegative() const noexcept { return negative_; }
  bool IsNormalized() const noexcept { return normalized_; }
  bool Failed() const noexcept {
    return failed_ || numerator_.Failed() || denominator_.Failed();
  }
  void MarkFailed() noexcept { failed_ = true; }

  const TBigUnsigned& Numerator() const noexcept { return numerator_; }
  const TBigUnsigned& Denominator() const noexcept { return denominator_; }
  TBigUnsigned& Numerator() noexcept { return numerator_; }
  TBigUnsigned& Denominator() noexcept { return denominator_; }
  void SetNegative(bool negative) noexcept {
    negative_ = negative;
    normalized_ = false;
  }

  // a < b and a >= b (equal values: Less false, GreaterEqual true).  When
  // either operand is Failed() or memory runs out the answer means nothing:
  // exact routines use Compare.
  static bool Less(const TRational& a, const TRational& b) noexcept;
  static bool GreaterEqual(const TRational& a, const TRational& b) noexcept;
  // Sign of a - b (-1, 0, +1); false when it could not be decided exactly
  // (an operand Failed() or memory ran out).
  static bool Compare(const TRational& a, const TRational& b, int* result) noexcept;

 private:
  // this += (-1)^neg * num / den; num and den may belong to this.
  void AddParts(const TBigUnsigned& num, const TBigUnsigned& den, bool neg) noexcept;

  bool normalized_ = false;
  TBigUnsigned numerator_;
  TBigUnsigned denominator_;
  bool negative_ = false;
  bool failed_ = false;
};

// Rational arrays are plain arrays of TRational, each element constructed
// empty.  NewRationalArray returns null when memory runs out (or count is
// absurd); DeleteRationalArray releases every element and accepts null.
TRational* NewRationalArray(std::size_t count) noexcept;
void DeleteRationalArray(TRational* array) noexcept;

}  // namespace Lattix

#endif  // LATTIX_SRC_CURVES_RATIONAL_H
