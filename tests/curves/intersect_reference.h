// An independent reference for the meeting points of two curves, for the
// intersection tests: the curves are evaluated in quadruple precision (long
// double where the compiler has no __float128) from the
// double values of their defining points, and a meeting point is located as
// a sign change of the signed distance from a(t) to b (b's foot point found
// by Newton steps), bracketed outwards from a reported parameter and then
// bisected.  This works just as well for crossings at a very small angle,
// where Newton steps on the pair itself wander off along the curves.
#ifndef LATTIX_TESTS_CURVES_INTERSECT_REFERENCE_H
#define LATTIX_TESTS_CURVES_INTERSECT_REFERENCE_H

#include <cmath>

#include "curves/bezier2.h"
#include "curves/bezier3.h"
#include "curves/conic.h"
#include "curves/curve.h"
#include "curves/segment.h"

namespace Lattix::intersect_reference {

// Crossings at an angle of 1e-3 already need more than long double: the
// gap's rounding is divided by the angle.
#if defined(__SIZEOF_FLOAT128__)
using Real = __float128;
#else
using Real = long double;
#endif

inline Real Abs(Real v) { return v < 0 ? -v : v; }

struct RPoint {
  Real x, y;
};

// Point and first derivative of c at t.
inline void Evaluate(const TCurve& c, Real t, RPoint& p, RPoint& d) {
  const Real s = 1 - t;
  const Real ax = c.Start().x.v, ay = c.Start().y.v;
  const Real bx = c.End().x.v, by = c.End().y.v;
  switch (c.GetTypeRank()) {
    case kRankSegment:
      p = {s * ax + t * bx, s * ay + t * by};
      d = {bx - ax, by - ay};
      return;
    case kRankBezier2: {
      const EPoint& k = static_cast<const TBezier2&>(c).Control();
      const Real kx = k.x.v, ky = k.y.v;
      p = {s * s * ax + 2 * s * t * kx + t * t * bx, s * s * ay + 2 * s * t * ky + t * t * by};
      d = {2 * s * (kx - ax) + 2 * t * (bx - kx), 2 * s * (ky - ay) + 2 * t * (by - ky)};
      return;
    }
    case kRankConic: {
      const TConic& q = static_cast<const TConic&>(c);
      const Real w = q.Weight().v;
      const Real kx = q.Control().x.v, ky = q.Control().y.v;
      const Real nx = s * s * ax + 2 * s * t * w * kx + t * t * bx;
      const Real ny = s * s * ay + 2 * s * t * w * ky + t * t * by;
      const Real den = s * s + 2 * s * t * w + t * t;
      const Real dnx = -2 * s * ax + 2 * (s - t) * w * kx + 2 * t * bx;
      const Real dny = -2 * s * ay + 2 * (s - t) * w * ky + 2 * t * by;
      const Real dden = -2 * s + 2 * (s - t) * w + 2 * t;
      p = {nx / den, ny / den};
      d = {(dnx * den - nx * dden) / (den * den), (dny * den - ny * dden) / (den * den)};
      return;
    }
    default: {
      const TBezier3& q = static_cast<const TBezier3&>(c);
      const Real c1x = q.Control1().x.v, c1y = q.Control1().y.v;
      const Real c2x = q.Control2().x.v, c2y = q.Control2().y.v;
      p = {s * s * s * ax + 3 * s * s * t * c1x + 3 * s * t * t * c2x + t * t * t * bx,
           s * s * s * ay + 3 * s * s * t * c1y + 3 * s * t * t * c2y + t * t * t * by};
      d = {3 * s * s * (c1x - ax) + 6 * s * t * (c2x - c1x) + 3 * t * t * (bx - c2x),
           3 * s * s * (c1y - ay) + 6 * s * t * (c2y - c1y) + 3 * t * t * (by - c2y)};
      return;
    }
  }
}

// Signed distance (to first order) from a(t) to b near b's parameter s,
// which is moved to the foot point of a(t).
inline Real SignedGap(const TCurve& a, const TCurve& b, Real t, Real& s) {
  RPoint p, da, q, db;
  Evaluate(a, t, p, da);
  for (int i = 0; i < 60; ++i) {
    Evaluate(b, s, q, db);
    const Real step = ((p.x - q.x) * db.x + (p.y - q.y) * db.y) / (db.x * db.x + db.y * db.y);
    s += step;
    if (Abs(step) < static_cast<Real>(1e-33L)) break;
  }
  Evaluate(b, s, q, db);
  // The length only scales the gap: long double is precise enough for it.
  const long double len = std::sqrt(static_cast<long double>(db.x * db.x + db.y * db.y));
  return (db.x * (p.y - q.y) - db.y * (p.x - q.x)) / static_cast<Real>(len);
}

// The meeting point nearest to the pair (t0, s0), as the first sign change
// of the gap on brackets [t0 - r, t0] and [t0, t0 + r] growing from 1e-30
// to 0.5.  False when there is none (the curves only come close there, or
// touch without crossing).
inline bool NearestCrossing(const TCurve& a, const TCurve& b, double t0, double s0, Real& t,
                            Real& s) {
  Real sc = s0;
  const Real g0 = SignedGap(a, b, t0, sc);
  if (g0 == 0) {
    t = t0;
    s = sc;
    return true;
  }
  for (Real r = static_cast<Real>(1e-30L); r < static_cast<Real>(0.5L); r *= 2) {
    // Both sides at this radius, so that the nearer of two roots wins.
    bool found = false;
    for (int side = -1; side <= 1; side += 2) {
      const Real tr = static_cast<Real>(t0) + side * r;
      Real sr = sc;
      if ((SignedGap(a, b, tr, sr) > 0) == (g0 > 0)) continue;
      Real lo = t0, hi = tr, slo = sc;
      for (int i = 0; i < 120; ++i) {
        const Real m = (lo + hi) / 2;
        Real sm = slo;
        const Real gm = SignedGap(a, b, m, sm);
        if ((gm > 0) == (g0 > 0)) {
          lo = m;
          slo = sm;
        } else {
          hi = m;
        }
      }
      const Real root = (lo + hi) / 2;
      if (found && Abs(root - t0) >= Abs(t - t0)) continue;
      t = root;
      s = slo;
      SignedGap(a, b, t, s);
      found = true;
    }
    if (found) return true;
  }
  return false;
}

}  // namespace Lattix::intersect_reference

#endif  // LATTIX_TESTS_CURVES_INTERSECT_REFERENCE_H
