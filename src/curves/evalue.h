// Error-bounded doubles, points and boxes of them, and the robust decisions
// made on them.
//
// An EValue is a double together with an absolute bound on how far it may lie
// from the exact result of the same computation on exact inputs.  Every
// operation carries the bound forward by a fixed rule; no operation adds a
// term for its own rounding: the rounding is covered by the |v|*2^-52 bound
// that every input and every literal carries.  Decisions downstream compare
// bounds against values, so each rule below must stay exactly the expression
// it is, in the same association (the library is built with
// -ffp-contract=off and without fast-math for the same reason).
//
// Two families of decision exist and each caller names the one it needs:
//   * certain order (strict, factor 1 on the summed bounds):
//     CertainlyGreater / CertainlyLess / CertainlyPositive / CertainlyNegative
//     and their complement PossiblyZero;
//   * equality or zero within tolerance (non-strict, factor 1000):
//     EqualWithin / ZeroWithin (a factor argument gives the strict variant).
// The families are independent: {1,0} and {1.5,0.001} are equal within
// tolerance and, at the same time, the second is certainly greater.
//
// Nothing here allocates, and nothing but sqrt is called.
#ifndef LATTIX_SRC_CURVES_EVALUE_H
#define LATTIX_SRC_CURVES_EVALUE_H

#include <lattix/evalue.h>

#include <cmath>
#include <limits>

namespace Lattix {

inline constexpr double kEpsilon = ECoordBoolOpLimit::kEpsilon;  // 2^-52
inline constexpr double kLooseFactor = ECoordBoolOpLimit::kLooseFactor;

// a*a: (|av| + ae)*ae + ae*|av|.
constexpr EV Square(const EV& a) noexcept { return a * a; }
// |a| keeping the bound.
constexpr EV Abs(const EV& a) noexcept { return EV(evalue_detail::Abs(a.v), a.e); }

// Square root of a = {v, e}:
//   v >= 0:  g = sqrt(v); error 0.5*e/g when v > 10e, else g - sqrt(v - e)
//            when v > e, else the larger of sqrt(v + e) - g and g;
//   -e <= v < 0 (negative, but not certainly): {0, sqrt(e)};
//   v < -e (certainly negative) or NaN: {NaN, NaN}, which stays NaN through
//   every later step.  Callers test the sign first where that can happen.
inline EV Sqrt(const EV& a) noexcept {
  if (a.v >= 0.0) {
    const double g = std::sqrt(a.v);
    double err;
    if (a.v > 10.0 * a.e) {
      err = 0.5 * a.e / g;
    } else if (a.v > a.e) {
      err = g - std::sqrt(a.v - a.e);
    } else {
      const double up = std::sqrt(a.v + a.e) - g;
      err = up > g ? up : g;
    }
    return EV(g, err);
  }
  if (a.v >= -a.e) return EV(0.0, std::sqrt(a.e));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return EV(nan, nan);
}

// --- certain order (factor 1, strict) ---------------------------------------
// a certainly greater than b: av - bv > ae + be.
constexpr bool CertainlyGreater(const EV& a, const EV& b) noexcept {
  return a.v - b.v > a.e + b.e;
}
// a certainly less than b: bv - av > ae + be.
constexpr bool CertainlyLess(const EV& a, const EV& b) noexcept {
  return b.v - a.v > a.e + b.e;
}
constexpr bool CertainlyPositive(const EV& a) noexcept { return a.v > a.e; }
constexpr bool CertainlyNegative(const EV& a) noexcept { return -a.v > a.e; }
// ae >= |av| (accepts equality).  A NaN value is not possibly zero.
constexpr bool PossiblyZero(const EV& a) noexcept {
  return a.e >= evalue_detail::Abs(a.v);
}
constexpr bool CertainlyNonZero(const EV& a) noexcept { return !PossiblyZero(a); }

// --- equality / zero within tolerance (factor 1000 unless given) -----------
// |av - bv| <= factor*(ae + be).
constexpr bool EqualWithin(const EV& a, const EV& b,
                           double factor = kLooseFactor) noexcept {
  return evalue_detail::Abs(a.v - b.v) <= factor * (a.e + b.e);
}
// |av| <= factor*ae.
constexpr bool ZeroWithin(const EV& a, double factor = kLooseFactor) noexcept {
  return evalue_detail::Abs(a.v) <= factor * a.e;
}

// --- named constants ---------------------------------------------------------
// Error 0 marks a constant taken as exact; the others carry |v|*2^-52, some
// although their double is exact (that is the bound their formulas assume).
inline constexpr EV kEvZero{0.0, 0.0};
inline constexpr EV kEvOne{1.0, 0.0};
inline constexpr EV kEvQuarter{0.25, 0.0};
inline constexpr EV kEvHalf{0.5, 0.0};
inline constexpr EV kEvTwo{2.0, 0.0};
inline constexpr EV kEvThree{3.0, 0.0};                    // exact three
inline constexpr EV kEvThreeInexact{3.0, 3.0 * kEpsilon};  // the root finder's three
inline constexpr EV kEvFour{4.0, 0.0};
inline constexpr EV kEvSix{6.0, 6.0 * kEpsilon};
inline constexpr EV kEvEight{8.0, 0.0};
inline constexpr EV kEvThird{1.0 / 3.0, kEpsilon / 3.0};
inline constexpr EV kEvTwoThirds{2.0 / 3.0, 2.0 * kEpsilon / 3.0};
inline constexpr EV kEv0_4{0.4, 0.4 * kEpsilon};
inline constexpr EV kEv0_6{0.6, 0.6 * kEpsilon};
inline constexpr EV kEv0_75{0.75, 0.75 * kEpsilon};
inline constexpr double kPiDouble = 3.141592653589793;
inline constexpr EV kEvPi{kPiDouble, kPiDouble * kEpsilon};
// Plain sqrt(2), read by the polygon offset.
inline constexpr double kSqrt2 = 1.4142135623730951;

// Parameters at which coincidence tests probe one curve against another, in
// this order.  0.25 and 0.5 are exact, the others carry |t|*2^-52.  A test
// between curves of degrees m and n takes at most m*n - 1 entries.
inline constexpr int kProbeParameterCount = 8;
inline constexpr EV ProbeParameters[kProbeParameterCount] = {
    kEvQuarter, EV(0.75), kEvHalf, EV(0.1), EV(0.9), EV(0.2), EV(0.6), EV(0.8)};

// --- points ------------------------------------------------------------------
// A point (or vector) of two error-bounded values, x then y.
template <class V>
struct TPoint2D {
  V x;
  V y;

  // Length of the vector p: sqrt of x*x + y*y by the square, sum and square
  // root rules.
  static V Length(const TPoint2D& p) noexcept { return Sqrt(p.x * p.x + p.y * p.y); }

  // Rotates p in place by the angle with cosine c and sine s:
  // x' = x*c - y*s, y' = x*s + y*c.  Returns p.
  static constexpr TPoint2D& Rotate(TPoint2D& p, const V& c, const V& s) noexcept {
    const V nx = p.x * c - p.y * s;
    const V ny = p.x * s + p.y * c;
    p.x = nx;
    p.y = ny;
    return p;
  }
  // Rotates p in place by the opposite angle: x' = x*c + y*s, y' = y*c - x*s.
  static constexpr TPoint2D& RotateBack(TPoint2D& p, const V& c, const V& s) noexcept {
    const V nx = p.x * c + p.y * s;
    const V ny = p.y * c - p.x * s;
    p.x = nx;
    p.y = ny;
    return p;
  }

  // Coordinate-wise sums and differences (errors add), negation, and the
  // product with one scalar (product rule per coordinate, point first).
  friend constexpr TPoint2D operator+(const TPoint2D& a, const TPoint2D& b) noexcept {
    return TPoint2D{a.x + b.x, a.y + b.y};
  }
  friend constexpr TPoint2D operator-(const TPoint2D& a, const TPoint2D& b) noexcept {
    return TPoint2D{a.x - b.x, a.y - b.y};
  }
  friend constexpr TPoint2D operator-(const TPoint2D& a) noexcept {
    return TPoint2D{-a.x, -a.y};
  }
  friend constexpr TPoint2D operator*(const TPoint2D& a, const V& s) noexcept {
    return TPoint2D{a.x * s, a.y * s};
  }
  friend constexpr TPoint2D operator*(const V& s, const TPoint2D& a) noexcept {
    return TPoint2D{s * a.x, s * a.y};
  }
};

using EPoint = TPoint2D<EV>;

// A point whose coordinates carry the fresh bound |v|*2^-52.
constexpr EPoint FreshPoint(double x, double y) noexcept { return EPoint{EV(x), EV(y)}; }
// The same point with fresh bounds in place of the propagated ones.
constexpr EPoint Refreshed(const EPoint& p) noexcept {
  return EPoint{p.x.Refreshed(), p.y.Refreshed()};
}

// a.x*b.y - a.y*b.x and a.x*b.x + a.y*b.y, by the product and sum rules.
constexpr EV Cross(const EPoint& a, const EPoint& b) noexcept { return a.x * b.y - a.y * b.x; }
constexpr EV Dot(const EPoint& a, const EPoint& b) noexcept { return a.x * b.x + a.y * b.y; }

// Both coordinates equal within tolerance (factor 1000).
constexpr bool PointsEqualWithin(const EPoint& p, const EPoint& q) noexcept {
  return EqualWithin(p.x, q.x) && EqualWithin(p.y, q.y);
}
constexpr bool PointsDiffer(const EPoint& p, const EPoint& q) noexcept {
  return !PointsEqualWithin(p, q);
}
// Both coordinates zero within tolerance (factor 1000).
constexpr bool IsZeroVector(const EPoint& p) noexcept {
  return ZeroWithin(p.x) && ZeroWithin(p.y);
}
// Both coordinates divided by d (x first, then y).  Returns p.
constexpr EPoint& DivideAssign(EPoint& p, const EV& d) noexcept {
  p.x = p.x / d;
  p.y = p.y / d;
  return p;
}
constexpr EPoint Divide(const EPoint& p, const EV& d) noexcept {
  return EPoint{p.x / d, p.y / d};
}

// --- boxes -------------------------------------------------------------------
struct EValueRect {
  EV xmin;
  EV ymin;
  EV xmax;
  EV ymax;
};

// True unless A and B are certainly apart along x or along y (strict
// factor-1 test).  Boxes that touch intersect.
constexpr bool IntersectsEValueRect(const EValueRect& a, const EValueRect& b) noexcept {
  if (CertainlyGreater(a.xmin, b.xmin)) {
    if (CertainlyGreater(a.xmin, b.xmax)) return false;
  } else if (CertainlyGreater(b.xmin, a.xmax)) {
    return false;
  }
  if (CertainlyGreater(a.ymin, b.ymin)) {
    if (CertainlyGreater(a.ymin, b.ymax)) return false;
  } else if (CertainlyGreater(b.ymin, a.ymax)) {
    return false;
  }
  return true;
}

}  // namespace Lattix

#endif  // LATTIX_SRC_CURVES_EVALUE_H
