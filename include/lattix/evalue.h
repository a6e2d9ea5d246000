// The error-bounded double: a value with an absolute bound on how far it may
// lie from the exact result of the same computation on exact inputs.
//
// Each operation carries the bound forward by a fixed rule and adds no term
// for its own rounding; rounding is covered by the bound |v|*2^-52 that every
// input and literal carries.  The rules are exact expressions in a fixed
// association, so decisions taken on them are reproducible wherever the
// library and its callers are built without floating-point contraction.
//
// Plain value type; nothing here allocates or fails.  A divisor is not tested:
// dividing by a value that may be zero gives infinite or NaN results.
#ifndef LATTIX_EVALUE_H
#define LATTIX_EVALUE_H

#include <cmath>
#include <limits>
#include <type_traits>

namespace Lattix {

// Tag type of the one error model the library uses: initial error 2^-52 of
// the value, loose tolerance factor 1000.
struct ECoordBoolOpLimit {
  // The spacing of doubles at 1.0, 2^-52 (std::numeric_limits::epsilon), not
  // the unit roundoff 2^-53.
  static constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
  // Factor of the "equal / zero within tolerance" family.
  static constexpr double kLooseFactor = 1000.0;
};

static_assert(ECoordBoolOpLimit::kEpsilon == 0x1p-52);

namespace evalue_detail {
constexpr double Abs(double x) noexcept {
  if (std::is_constant_evaluated()) return x < 0.0 ? -x : (x == 0.0 ? 0.0 : x);
  return std::fabs(x);
}
}  // namespace evalue_detail

template <class T, class Limit>
struct EValue;

// The error-bounded double.  Field order (value, error) is relied upon.
template <>
struct EValue<double, ECoordBoolOpLimit> {
  double v = 0.0;  // value
  double e = 0.0;  // absolute error bound, never negative when built by the rules

  constexpr EValue() noexcept = default;
  // An explicit value with an explicit bound (e = 0 marks an exact constant).
  constexpr EValue(double value, double error) noexcept : v(value), e(error) {}
  // A plain double (input coordinate, literal inside a formula) carries
  // |x|*2^-52.  Implicit on purpose: `a * 4.0` means the literal 4 with error
  // 4*2^-52, which is the rule for literals.
  constexpr EValue(double x) noexcept  // NOLINT(google-explicit-constructor)
      : v(x), e(evalue_detail::Abs(x) * ECoordBoolOpLimit::kEpsilon) {}

  // The same as the one-argument constructor, spelled out.
  static constexpr EValue Fresh(double x) noexcept { return EValue(x); }
  static constexpr EValue Exact(double x) noexcept { return EValue(x, 0.0); }

  // This value with the fresh bound |v|*2^-52 in place of the propagated one
  // (for points an operation creates as new defining points of a curve).
  constexpr EValue Refreshed() const noexcept { return EValue(v); }

  // --- arithmetic (hidden friends, so a double converts on either side) ---
  friend constexpr EValue operator+(const EValue& a, const EValue& b) noexcept {
    return EValue(a.v + b.v, a.e + b.e);
  }
  friend constexpr EValue operator-(const EValue& a, const EValue& b) noexcept {
    return EValue(a.v - b.v, a.e + b.e);
  }
  friend constexpr EValue operator-(const EValue& a) noexcept { return EValue(-a.v, a.e); }
  // (|av| + ae)*be + ae*|bv|.  With b == a this is also the square rule.
  friend constexpr EValue operator*(const EValue& a, const EValue& b) noexcept {
    using evalue_detail::Abs;
    return EValue(a.v * b.v, (Abs(a.v) + a.e) * b.e + a.e * Abs(b.v));
  }
  // q = av/bv with error (|q|*be + ae)/|bv|; when the divisor's relative error
  // r = be/|bv| exceeds 1% the first-order bound is widened by r*(r+1) + 1.
  // The divisor is not tested: callers rule out a possibly-zero divisor.
  friend constexpr EValue operator/(const EValue& a, const EValue& b) noexcept {
    using evalue_detail::Abs;
    const double q = a.v / b.v;
    const double abv = Abs(b.v);
    double err = (Abs(q) * b.e + a.e) / abv;
    if (b.e > 0.01 * abv) {
      const double r = b.e / abv;
      err = err * (r * (r + 1.0) + 1.0);
    }
    return EValue(q, err);
  }
  constexpr EValue& operator+=(const EValue& b) noexcept { return *this = *this + b; }
  constexpr EValue& operator-=(const EValue& b) noexcept { return *this = *this - b; }
  constexpr EValue& operator*=(const EValue& b) noexcept { return *this = *this * b; }
  constexpr EValue& operator/=(const EValue& b) noexcept { return *this = *this / b; }
};

// Short name used throughout the library.
using EV = EValue<double, ECoordBoolOpLimit>;

}  // namespace Lattix

#endif  // LATTIX_EVALUE_H
