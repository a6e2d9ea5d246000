/*
 * Answers two separate questions about a pair of curves. The search gathers the full set of
 * meeting points into local arrays and selects one by its distance along the first curve. The snap
 * intersects nothing: it tests whether an end point can replace a point the caller already has.
 * Both assign their reference outputs only just before returning true.
 */
#include "curves/intersect_near.h"

#include "curves/intersect_exact.h"
#include "curves/intersect_segments.h"

namespace Lattix {
namespace {

// t.v - 0 > 1000*t.e and 1 - t.v > 1000*t.e.
bool LooselyInsideUnit(const EV& t) noexcept {
  return t.v - kEvZero.v > kLooseFactor * t.e && kEvOne.v - t.v > kLooseFactor * t.e;
}

// (p - q0) x (p - q1) in plain doubles, in the order of the collinearity
// test: (P.y - B.y)*(P.x - A.x) - (P.x - B.x)*(P.y - A.y).
double PlainCollinearity(const EPoint& p, const EPoint& a, const EPoint& b) noexcept {
  // Also exactly zero when a and b have equal coordinates, so coinciding ends pass.
  return (p.y.v - b.y.v) * (p.x.v - a.x.v) - (p.x.v - b.x.v) * (p.y.v - a.y.v);
}

}  // namespace

bool NextIntersectionAfter(const TCurve& a, const TCurve& b, const EV& t0, bool backward, EV& tA,
                           EV& tB) noexcept {
  EV pa[kMaxAlgebraicPairs];
  EV pb[kMaxAlgebraicPairs];
  int n;
  if (a.GetTypeRank() != kRankSegment && b.GetTypeRank() != kRankSegment) {
    n = IntersectCurvesExact(a, b, pa, pb);
  } else {
    n = IntersectWithSegment(a, b, pa, pb);
    if (n == -1) n = IntersectCurvesExact(a, b, pa, pb);
  }
  if (n <= 0) return false;

  int best = -1;
  EV bestDistance;
  for (int i = 0; i < n; ++i) {
    const EV d = backward ? t0 - pa[i] : pa[i] - t0;
    // Drops points behind t0 and those not certainly distinct from it, so t0's own meeting point
    // is not returned again.
    if (!CertainlyPositive(d)) continue;
    // With distances 0.5 then 0.4999 and bounds of 1e-7 each, the gain 1e-4 is below 1000 * 2e-7,
    // so the first stays.
    if (best < 0 || bestDistance.v - d.v > kLooseFactor * (d.e + bestDistance.e)) {
      best = i;
      bestDistance = d;
    }
  }
  if (best < 0) return false;
  tA = pa[best];
  tB = pb[best];
  return true;
}

bool SnapEndpointIntersection(const TCurve& a, const TCurve& b, EV& tA, EV& tB,
                              EPoint& p) noexcept {
  if (!LooselyInsideUnit(tA) || !LooselyInsideUnit(tB)) return false;
  const unsigned flags = kParamEndRange | kParamStrict;
  EV u;
  if (tA.v < 0.01 && tB.v < 0.01) {
    if (PlainCollinearity(p, a.Start(), b.Start()) != 0.0) return false;
    // u takes the result so that a miss leaves tA intact for the second attempt.
    if (a.GetParameter(b.Start(), &u, 1, flags) >= 1) {
      tA = u;
      tB = kEvZero;
      p = b.Start();
      return true;
    }
    if (b.GetParameter(a.Start(), &u, 1, flags) >= 1) {
      tB = u;
      tA = kEvZero;
      p = a.Start();
      return true;
    }
    return false;
  }
  if (tA.v > 0.99 && tB.v > 0.99) {
    if (PlainCollinearity(p, a.End(), b.End()) != 0.0) return false;
    if (a.GetParameter(b.End(), &u, 1, flags) >= 1) {
      tA = u;
      tB = kEvOne;
      p = b.End();
      return true;
    }
    if (b.GetParameter(a.End(), &u, 1, flags) >= 1) {
      tB = u;
      tA = kEvOne;
      p = a.End();
      return true;
    }
    return false;
  }
  // Mixed ends, such as 0.005 with 0.995, are not snapped.
  return false;
}

}  // namespace Lattix
