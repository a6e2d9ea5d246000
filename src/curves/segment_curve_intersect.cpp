// Where a straight segment meets a quadratic, a cubic or a conic.
//
// Each routine builds the polynomial in the curve parameter whose roots are
// where the curve meets the segment's line, finds its roots, and maps every
// root's curve point to a parameter on the segment.
#include "curves/segment_curve_intersect.h"

#include "curves/polynom_root_finder.h"

namespace Lattix {

namespace segment_curve_detail {

namespace {
inline double Abs(double v) noexcept { return v < 0.0 ? -v : v; }
bool Coincide(const EV& s1, const EV& s2) noexcept { return Abs(s1.v - s2.v) <= s1.e + s2.e; }
// Two pairs are one meeting point counted twice (a tangency) when they
// coincide on the segment and their curve parameters are equal within
// tolerance.  Pairs at one segment parameter but apart on the curve are the
// two passes of a curve through one point (a self-crossing, a curve folded
// back onto its line): their average would lie elsewhere on the curve.
bool SamePair(const EV* s, const EV* t, int i, int j) noexcept {
  return Coincide(s[i], s[j]) && EqualWithin(t[i], t[j]);
}
}  // namespace

EV SegmentParameterOf(const EPoint& p, const EPoint& s0, const EPoint& d) noexcept {
  if (Abs(d.x.v) > Abs(d.y.v)) return (p.x - s0.x) / d.x;
  return (p.y - s0.y) / d.y;
}

int AcceptAndMerge(const EV* s, const EV* t, int n, EV* segmentParams,
                   EV* curveParams) noexcept {
  EV ks[3], kt[3];
  int k = 0;
  for (int i = 0; i < n; ++i) {
    if (curve_detail::AcceptableParameter(t[i]) && curve_detail::AcceptableParameter(s[i])) {
      ks[k] = s[i];
      kt[k] = t[i];
      ++k;
    }
  }
  const auto merge = [&](int i, int j) {
    // Pair j joins pair i (their average takes i's place); later pairs move up.
    ks[i] = (ks[i] + ks[j]) * kEvHalf;
    kt[i] = (kt[i] + kt[j]) * kEvHalf;
    for (int m = j; m + 1 < k; ++m) {
      ks[m] = ks[m + 1];
      kt[m] = kt[m + 1];
    }
    --k;
  };
  if (k == 2) {
    if (SamePair(ks, kt, 0, 1)) merge(0, 1);
  } else if (k == 3) {
    if (SamePair(ks, kt, 0, 1)) {
      merge(0, 1);
    } else if (SamePair(ks, kt, 1, 2)) {
      merge(1, 2);
    } else if (SamePair(ks, kt, 0, 2)) {
      merge(0, 2);
    }
    if (k == 2 && SamePair(ks, kt, 0, 1)) merge(0, 1);
  }
  for (int i = 0; i < k; ++i) {
    segmentParams[i] = ks[i];
    curveParams[i] = kt[i];
  }
  return k;
}

}  // namespace segment_curve_detail

namespace {

using segment_curve_detail::AcceptAndMerge;
using segment_curve_detail::SegmentParameterOf;

inline double Abs(double v) noexcept { return v < 0.0 ? -v : v; }

// The segment's start and direction (fresh bounds); false when the segment
// has no length.
bool SegmentFrame(const TSegment& segment, EPoint& s0, EPoint& d) noexcept {
  s0 = segment.Start();
  const double dx = segment.End().x.v - s0.x.v;
  const double dy = segment.End().y.v - s0.y.v;
  if (dx == 0.0 && dy == 0.0) return false;
  d = EPoint{EV(dx), EV(dy)};
  return true;
}

// Reduces the vector coefficient c to a scalar one across the segment's
// direction: y - k*x along x (k = dy/dx), else x - k*y.
inline EV Across(const EPoint& c, const EV& k, bool alongX) noexcept {
  return alongX ? c.y - k * c.x : c.x - k * c.y;
}

template <class Curve>
int MapRoots(const Curve& curve, const EPoint& s0, const EPoint& d, const EV* roots, int n,
             EV* segmentParams, EV* curveParams) noexcept {
  EV s[3];
  for (int i = 0; i < n; ++i) s[i] = SegmentParameterOf(curve.PointAt(roots[i]), s0, d);
  return AcceptAndMerge(s, roots, n, segmentParams, curveParams);
}

}  // namespace

int IntersectSegmentBezier2(const TSegment& segment, const TBezier2& curve, EV* segmentParams,
                            EV* curveParams) noexcept {
  EPoint s0, d;
  if (!SegmentFrame(segment, s0, d)) return 0;
  const EPoint& p0 = curve.Start();
  const EPoint c1{EV(curve.Control().x.v - p0.x.v), EV(curve.Control().y.v - p0.y.v)};
  const EPoint c2{EV(curve.End().x.v - p0.x.v), EV(curve.End().y.v - p0.y.v)};
  const EPoint q2 = c2 - kEvTwo * c1;
  const EPoint q1 = kEvTwo * c1;
  const EPoint q0{EV(p0.x.v - s0.x.v), EV(p0.y.v - s0.y.v)};
  const bool alongX = Abs(d.x.v) > Abs(d.y.v);
  const EV k = alongX ? d.y / d.x : d.x / d.y;
  EV roots[2];
  const int n = TPolynomRootFinder::QuadraticRealRoots(Across(q2, k, alongX), Across(q1, k, alongX),
                                                       Across(q0, k, alongX), roots, true);
  if (n <= 0) return 0;
  return MapRoots(curve, s0, d, roots, n, segmentParams, curveParams);
}

int IntersectSegmentBezier3(const TSegment& segment, const TBezier3& curve, EV* segmentParams,
                            EV* curveParams) noexcept {
  EPoint s0, d;
  if (!SegmentFrame(segment, s0, d)) return 0;
  const EPoint& p0 = curve.Start();
  const EPoint dd{EV(curve.Control1().x.v - p0.x.v), EV(curve.Control1().y.v - p0.y.v)};
  const EPoint ff{EV(curve.Control2().x.v - curve.Control1().x.v),
                  EV(curve.Control2().y.v - curve.Control1().y.v)};
  const EPoint hh{EV(curve.End().x.v - p0.x.v), EV(curve.End().y.v - p0.y.v)};
  const EPoint q3 = hh - kEvThree * ff;
  const EPoint q2 = kEvThree * ff - kEvThree * dd;
  const EPoint q1 = kEvThree * dd;
  const EPoint q0{EV(p0.x.v - s0.x.v), EV(p0.y.v - s0.y.v)};
  const bool alongX = Abs(d.x.v) > Abs(d.y.v);
  const EV k = alongX ? d.y / d.x : d.x / d.y;
  EV roots[3];
  const int n = TPolynomRootFinder::CubicRealRoots(Across(q3, k, alongX), Across(q2, k, alongX),
                                                   Across(q1, k, alongX), Across(q0, k, alongX),
                                                   roots);
  if (n <= 0) return 0;
  return MapRoots(curve, s0, d, roots, n, segmentParams, curveParams);
}

int IntersectSegmentConic(const TSegment& segment, const TConic& conic, EV* segmentParams,
                          EV* curveParams) noexcept {
  EPoint s0, d;
  if (!SegmentFrame(segment, s0, d)) return 0;
  const EPoint& p0 = conic.Start();
  const EPoint& p2 = conic.End();
  const EV& w = conic.Weight();
  const EV q = s0.x * d.y - s0.y * d.x;
  const EV g = EV(1.0 - w.v) * kEvTwo;
  const EPoint l = (conic.Control() * w - p0) * kEvTwo;
  const EPoint m = EPoint{EV(p2.x.v - p0.x.v), EV(p2.y.v - p0.y.v)} - l;
  const EV a2 = (d.y * m.x - m.y * d.x) - q * g;
  const EV a1 = (d.y * l.x - d.x * l.y) + q * g;
  const EV a0 = (p0.x * d.y - p0.y * d.x) - q;
  EV roots[2];
  const int n = TPolynomRootFinder::QuadraticRealRoots(a2, a1, a0, roots, true);
  if (n <= 0) return 0;
  return MapRoots(conic, s0, d, roots, n, segmentParams, curveParams);
}

}  // namespace Lattix
