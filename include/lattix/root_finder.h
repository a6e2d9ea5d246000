// Real roots of quadratic and cubic polynomials with error-bounded
// coefficients.
//
// Coefficients are passed highest power first and each is an EValue (value
// and absolute error bound).  Every root comes back as an EValue whose bound
// covers the rounding of the computation and the propagation of the
// coefficients' bounds.  Neither function allocates, throws or keeps state;
// any thread may call them.
#ifndef LATTIX_ROOT_FINDER_H
#define LATTIX_ROOT_FINDER_H

#include <lattix/evalue.h>
#include <lattix/export.h>

namespace Lattix {

class TPolynomRootFinder {
 public:
  // Real roots of a*t^2 + b*t + c.
  //
  // Returns -1 when a, b and c are all possibly zero (every t is a root);
  // otherwise the number of roots written to roots[0..] (0, 1 or 2), two
  // distinct roots in ascending order of value.  When the two roots collapse
  // onto zero within their bounds, mergeZeroPair reports them once (1);
  // otherwise twice (2, equal).  roots needs room for two; null is accepted
  // (the count is still returned).  Coefficients holding a NaN give 0.
  LATTIX_API static int QuadraticRealRoots(const EV& a, const EV& b, const EV& c,
                                           EV* roots, bool mergeZeroPair) noexcept;

  // Real roots of a*t^3 + b*t^2 + c*t + d that lie in the parameter window
  // |t - 0.5| < 0.501, each refined by Newton's method against the cubic.
  //
  // When a is possibly zero the quadratic b*t^2 + c*t + d is solved instead
  // (its -1 and 0 included), with no window filter, each root refined against
  // the full cubic.  Returns -1 when the polynomial is possibly zero
  // everywhere, otherwise the number of roots counted (0 to 3), ascending
  // except in that degenerate case.  roots must have room for THREE entries
  // even when fewer are counted: a root outside the window may be written to
  // a slot it does not count.  Null roots is accepted (the count is still
  // returned).
  LATTIX_API static int CubicRealRoots(const EV& a, const EV& b, const EV& c, const EV& d,
                                       EV* roots) noexcept;

 private:
  friend struct TPolynomRootFinderInternals;
  static bool RefineCubicRootNewton(const EV& start, const EV& a, const EV& b, const EV& c,
                                    const EV& d, EV* out) noexcept;
  static int FindCubicRootInInterval(const EV& a, const EV& b, const EV& c, const EV& d,
                                     EV* roots) noexcept;
};

}  // namespace Lattix

#endif  // LATTIX_ROOT_FINDER_H
