// Quadratic and cubic root finding on error-bounded coefficients.
//
// The quadratic uses the cancellation-free q-form of the formula.  The cubic
// is reduced to its depressed form and solved in closed form (Cardano for one
// real root, the trigonometric form for three), every root in the parameter
// window then refined by Newton's method, whose final bound covers the
// coefficients' bounds.  Multiple roots and cubics whose leading coefficient
// is too uncertain for the closed forms go through a bracketing search
// between the derivative's roots.
#include "curves/polynom_root_finder.h"

#include <cmath>
#include <limits>

namespace Lattix {

namespace {

bool HasNaN(const EV& x) noexcept { return std::isnan(x.v) || std::isnan(x.e); }

// f(t) in error-bounded arithmetic, with t's own bound.
EV EvaluateCubicE(const EV& a, const EV& b, const EV& c, const EV& d, const EV& t) noexcept {
  return ((a * t + b) * t + c) * t + d;
}

// The derivative's roots, 3a*t^2 + 2b*t + c; the literals 3 and 2 carry
// 3*2^-52 and 2*2^-52 like every literal.
int DerivativeRoots(const EV& a, const EV& b, const EV& c, EV* droots) noexcept {
  return TPolynomRootFinder::QuadraticRealRoots(a * EV(3.0), b * EV(2.0), c, droots, true);
}

void SwapIfGreater(EV& x, EV& y) noexcept {
  if (x.v > y.v) {
    const EV t = x;
    x = y;
    y = t;
  }
}

}  // namespace

double EvaluateCubicPlain(double a, double b, double c, double d, double t) noexcept {
  return ((a * t + b) * t + c) * t + d;
}

bool BisectCubicRoot(double lo, double hi, double a, double b, double c, double d,
                     double* out) noexcept {
  const double flo = EvaluateCubicPlain(a, b, c, d, lo);
  if (flo == 0.0) {
    *out = lo;
    return true;
  }
  const double fhi = EvaluateCubicPlain(a, b, c, d, hi);
  if (fhi == 0.0) {
    *out = hi;
    return true;
  }
  // A NaN end shows no sign change; without this the loop below would never
  // move either end.
  if (std::isnan(flo) || std::isnan(fhi)) return false;
  if ((flo < 0.0 && fhi < 0.0) || (flo > 0.0 && fhi > 0.0)) return false;
  const bool rising = flo < 0.0;
  if (!(hi - lo > kEpsilon)) {
    *out = (lo + hi) * 0.5;
    return true;
  }
  while (hi - lo > kEpsilon) {
    const double m = (lo + hi) * 0.5;
    *out = m;
    // Outside [-2, 2] the spacing of doubles exceeds 2^-52, so the midpoint
    // can round onto an end; stop there rather than loop forever.
    if (!(m > lo && m < hi)) return true;
    const double fm = EvaluateCubicPlain(a, b, c, d, m);
    if (fm == 0.0) return true;
    if (std::isnan(fm)) return true;
    if (fm < 0.0) {
      if (rising) {
        lo = m;
      } else {
        hi = m;
      }
    } else {
      if (rising) {
        hi = m;
      } else {
        lo = m;
      }
    }
  }
  return true;
}

EV CubeRootE(const EV& w) noexcept {
  const double av = std::fabs(w.v);
  const double sign = w.v < 0.0 ? -1.0 : 1.0;
  if (av < kEpsilon || w.e >= av) {
    const double value = w.v == 0.0 ? 0.0 : sign * std::exp(std::log(av) / 3.0);
    const double lo = std::fabs(w.v - w.e);
    const double hi = std::fabs(w.v + w.e);
    const double m = lo > hi ? lo : hi;
    const double err = m == 0.0 ? 0.0 : std::exp(std::log(m) / 3.0);
    return EV(value, err);
  }
  const double r = w.e / av;
  const double rho = r * (1.0 + r / 2.0);
  const double L = std::log(av);
  const double g = std::exp(L / 3.0);
  const double err = g * (std::exp(((std::fabs(L) + rho) * kEpsilon + rho) / 3.0) - 1.0);
  return EV(sign * g, err);
}

EV CosE(const EV& phi) noexcept {
  const double c = std::cos(phi.v);
  const double s = std::sin(phi.v);
  return EV(c, (std::fabs(s) + 0.5 * std::fabs(c) * phi.e) * phi.e);
}

int TPolynomRootFinder::QuadraticRealRoots(const EV& a, const EV& b, const EV& c, EV* roots,
                                           bool mergeZeroPair) noexcept {
  EV scratch[2];
  if (roots == nullptr) roots = scratch;
  const EV D = b * b - EV(4.0) * (a * c);
  // NaN coefficients (or an overflow to inf - inf) match no branch of the
  // square root; report no root rather than NaN roots.
  if (HasNaN(D)) return 0;
  if (CertainlyNegative(D)) return 0;
  const EV S = Sqrt(D);
  const EV sgn(b.v >= 0.0 ? 1.0 : -1.0);
  const EV q = EV(-0.5) * (b + sgn * S);
  if (PossiblyZero(a)) {
    if (PossiblyZero(b)) return PossiblyZero(c) ? -1 : 0;
    roots[0] = c / q;
    return 1;
  }
  roots[0] = q / a;
  if (!PossiblyZero(q)) {
    const EV r = c / q;
    if (roots[0].v > r.v) {
      roots[1] = roots[0];
      roots[0] = r;
    } else {
      roots[1] = r;
    }
    return 2;
  }
  // Both roots collapse onto zero.
  if (mergeZeroPair) return 1;
  roots[1] = roots[0];
  return 2;
}

bool TPolynomRootFinder::RefineCubicRootNewton(const EV& start, const EV& a, const EV& b,
                                               const EV& c, const EV& d, EV* out) noexcept {
  double x = start.v;
  double f = EvaluateCubicPlain(a.v, b.v, c.v, d.v, x);
  EV F1;
  bool ok = false;
  for (int i = 0; i < kNewtonStepLimit; ++i) {
    EV X(x);
    F1 = (a * (X * kEvThreeInexact) + b * kEvTwo) * X + c;
    if (PossiblyZero(F1)) return false;
    x = x - f / F1.v;
    X = EV(x);
    const EV F = EvaluateCubicE(a, b, c, d, X);
    f = F.v;
    if (F.v == 0.0 || (i > 3 && PossiblyZero(F))) {
      ok = true;
      break;
    }
  }
  if (!ok) return false;
  const double ax = std::fabs(x);
  *out = EV(x, (((ax * a.e + b.e) * ax + c.e) * ax + d.e) / std::fabs(F1.v));
  return true;
}

int TPolynomRootFinder::FindCubicRootInInterval(const EV& a, const EV& b, const EV& c,
                                                const EV& d, EV* roots) noexcept {
  EV scratch[3];
  if (roots == nullptr) roots = scratch;
  EV droots[2];
  const int nd = DerivativeRoots(a, b, c, droots);
  if (nd < 0) return PossiblyZero(d) ? -1 : 0;
  double lo = kRootSearchLow;
  int n = 0;
  double root;
  for (int k = 0; k < nd; ++k) {
    const EV& t = droots[k];
    if (!(lo <= t.v && t.v < kRootSearchHigh)) continue;
    const EV F = EvaluateCubicE(a, b, c, d, t);
    if (PossiblyZero(F)) {
      // A double root at the derivative's root; the function is monotone from
      // there to the next derivative root and cannot cross zero again before.
      roots[n++] = t;
      if (k + 1 < nd) {
        lo = droots[k + 1].v;
        continue;
      }
      return n;
    }
    if (BisectCubicRoot(lo, t.v, a.v, b.v, c.v, d.v, &root)) roots[n++] = EV(root, kEpsilon);
    lo = t.v;
  }
  if (lo < kRootSearchHigh && BisectCubicRoot(lo, kRootSearchHigh, a.v, b.v, c.v, d.v, &root))
    roots[n++] = EV(root, kEpsilon);
  return n;
}

int TPolynomRootFinder::CubicRealRoots(const EV& a, const EV& b, const EV& c, const EV& d,
                                       EV* roots) noexcept {
  EV scratch[3];
  if (roots == nullptr) roots = scratch;

  // Degenerate leading coefficient: the quadratic of the others, each root
  // refined against the full cubic (a failed refinement keeps the root).
  if (PossiblyZero(a)) {
    const int n = QuadraticRealRoots(b, c, d, roots, true);
    EV refined;
    if (n >= 1 && RefineCubicRootNewton(roots[0], a, b, c, d, &refined)) roots[0] = refined;
    if (n == 2 && RefineCubicRootNewton(roots[1], a, b, c, d, &refined)) roots[1] = refined;
    return n;
  }

  // Uncertain (or NaN) leading coefficient: closed forms not trusted.
  if (!(a.e / std::fabs(a.v) <= kCubicLeadRelativeErrorLimit))
    return FindCubicRootInInterval(a, b, c, d, roots);

  // Double roots sit at roots of the derivative.
  EV droots[2];
  const int nd = DerivativeRoots(a, b, c, droots);
  for (int k = 0; k < nd; ++k) {
    const EV& t = droots[k];
    if (!InDoubleRootWindow(t.v)) continue;
    if (!PossiblyZero(EvaluateCubicE(a, b, c, d, t))) continue;
    roots[0] = t;
    // The third root, from the sum of the roots: -b/a = 2t + t3.
    roots[1] = (-b) / a - t * kEvTwo;
    if (!InRootWindow(roots[1].v)) return 1;
    SwapIfGreater(roots[0], roots[1]);
    if (RootsCoincide(roots[0], roots[1])) return 1;  // triple root
  }

  // Depressed cubic t = y - s: y^3 + 3p*y + 2q = 0.
  const EV B1 = b / a;
  const EV C1 = c / a;
  const EV D1 = d / a;
  const EV s = B1 * kEvThird;
  const EV p = (C1 - s * B1) * kEvThird;
  const EV q = (((s * kEvTwo) * s - C1) * s + D1) * kEvHalf;
  const EV delta = q * q + (p * p) * p;

  if (PossiblyZero(delta) || HasNaN(delta)) return FindCubicRootInInterval(a, b, c, d, roots);

  if (CertainlyPositive(delta)) {
    // One real root (Cardano).
    const EV R = Sqrt(delta);
    const EV u = -q + R;
    const EV v = -q - R;
    roots[0] = (CubeRootE(u) + CubeRootE(v)) - s;
    if (!InRootWindow(roots[0].v)) return 0;
    EV refined;
    if (RefineCubicRootNewton(roots[0], a, b, c, d, &refined)) roots[0] = refined;
    return 1;
  }

  // Three real roots (trigonometric form).
  const EV W = Sqrt(-(p * p * p));
  const EV x = (-q) / W;
  // |x| <= 1 holds for exact values; keep rounding from pushing acos into NaN.
  const double xv = x.v > 1.0 ? 1.0 : (x.v < -1.0 ? -1.0 : x.v);
  const double theta = std::acos(xv);
  double etheta;
  if (std::fabs(x.v) < kAcosRuleSwitch) {
    etheta = x.e / std::sqrt(1.0 - x.v * x.v);
  } else {
    const double lo = std::acos(std::fmax(x.v - x.e, -1.0));
    const double hi = std::acos(std::fmin(x.v + x.e, 1.0));
    const double d1 = std::fabs(lo - theta);
    const double d2 = std::fabs(hi - theta);
    etheta = d1 > d2 ? d1 : d2;
  }
  const EV m = Sqrt(-p);
  const EV M = m * kEvTwo;
  const EV Theta(theta, etheta);
  const EV phi0 = Theta * kEvThird;
  const EV phi1 = (Theta + kEvPi) * kEvThird;
  const EV phi2 = (Theta - kEvPi) * kEvThird;
  const EV candidates[3] = {M * CosE(phi0) - s, (-M) * CosE(phi1) - s, (-M) * CosE(phi2) - s};
  int n = 0;
  for (const EV& cand : candidates) {
    roots[n] = cand;
    if (!InRootWindow(cand.v)) continue;
    EV refined;
    if (RefineCubicRootNewton(roots[n], a, b, c, d, &refined)) roots[n] = refined;
    ++n;
  }
  if (n == 2) {
    SwapIfGreater(roots[0], roots[1]);
  } else if (n == 3) {
    SwapIfGreater(roots[0], roots[1]);
    SwapIfGreater(roots[1], roots[2]);
    SwapIfGreater(roots[0], roots[1]);
  }
  return n;
}

}  // namespace Lattix
