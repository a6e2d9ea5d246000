// Internal pieces of the quadratic and cubic root finder, shared with the
// curve classes and reachable from the tests.
#ifndef LATTIX_SRC_CURVES_POLYNOM_ROOT_FINDER_H
#define LATTIX_SRC_CURVES_POLYNOM_ROOT_FINDER_H

#include <lattix/root_finder.h>

#include "curves/evalue.h"

namespace Lattix {

// Roots count as curve parameters only inside |t - 0.5| < 0.501, i.e.
// -0.001 < t < 1.001: a little slack around [0, 1] so that a root at an end
// point is not lost to rounding.  Double roots are looked for in the slightly
// wider |t - 0.5| < 0.503.
inline constexpr double kRootWindowHalfWidth = 0.501;
inline constexpr double kDoubleRootWindowHalfWidth = 0.503;
// Bracket of the interval search, the same window written as bounds.
inline constexpr double kRootSearchLow = -0.001;
inline constexpr double kRootSearchHigh = 1.001;
// Above this relative error of the leading cubic coefficient the closed
// forms are not trusted and the interval search is used.
inline constexpr double kCubicLeadRelativeErrorLimit = 1e-5;
// Newton refinement gives up after this many steps.
inline constexpr int kNewtonStepLimit = 100;
// |x| of the arc-cosine argument above which the first-order error rule of
// acos (whose derivative blows up at +-1) is replaced by direct evaluation.
inline constexpr double kAcosRuleSwitch = 0.8;

constexpr bool InRootWindow(double t) noexcept {
  const double d = t - 0.5;
  return (d < 0.0 ? -d : d) < kRootWindowHalfWidth;
}
constexpr bool InDoubleRootWindow(double t) noexcept {
  const double d = t - 0.5;
  return (d < 0.0 ? -d : d) < kDoubleRootWindowHalfWidth;
}
// Two roots coincide when |r1 - r2| <= r1.e + r2.e.
constexpr bool RootsCoincide(const EV& r1, const EV& r2) noexcept {
  const double d = r1.v - r2.v;
  return (d < 0.0 ? -d : d) <= r1.e + r2.e;
}

// ((a*t + b)*t + c)*t + d in plain doubles.
double EvaluateCubicPlain(double a, double b, double c, double d, double t) noexcept;

// Bisection of the plain cubic on [lo, hi].  True with the root in *out when
// f(lo) or f(hi) is exactly zero or f changes sign; false when it does not
// (or a value is NaN).  Halves until hi - lo <= 2^-52 (or the doubles between
// lo and hi run out).
bool BisectCubicRoot(double lo, double hi, double a, double b, double c, double d,
                     double* out) noexcept;

// Cube root of an error-bounded value (powers through exp(log(.)/3)).
EV CubeRootE(const EV& w) noexcept;
// Cosine of an error-bounded angle: value cos(v), error
// (|sin v| + 0.5*|cos v|*e)*e.
EV CosE(const EV& phi) noexcept;

// Access to the root finder's unexported steps for the curve code and tests.
struct TPolynomRootFinderInternals {
  static bool RefineCubicRootNewton(const EV& start, const EV& a, const EV& b, const EV& c,
                                    const EV& d, EV* out) noexcept {
    return TPolynomRootFinder::RefineCubicRootNewton(start, a, b, c, d, out);
  }
  static int FindCubicRootInInterval(const EV& a, const EV& b, const EV& c, const EV& d,
                                     EV* roots) noexcept {
    return TPolynomRootFinder::FindCubicRootInInterval(a, b, c, d, roots);
  }
};

}  // namespace Lattix

#endif  // LATTIX_SRC_CURVES_POLYNOM_ROOT_FINDER_H
