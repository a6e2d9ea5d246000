// Small bodies the curved classes (quadratic, conic, cubic) and the segment
// have in common.  Internal to the curve sources; the templates take the
// concrete class so that each call binds as the member call it replaces.
#ifndef LATTIX_SRC_CURVES_CURVE_COMMON_H
#define LATTIX_SRC_CURVES_CURVE_COMMON_H

#include "curves/curve.h"
#include "curves/polynom_root_finder.h"
#include "curves/segment.h"

namespace Lattix {
namespace curve_common {

inline double Abs(double v) noexcept { return v < 0.0 ? -v : v; }

// Both coordinate differences with fresh bounds.
inline EPoint FreshDiff(const EPoint& a, const EPoint& b) noexcept {
  return EPoint{EV(a.x.v - b.x.v), EV(a.y.v - b.y.v)};
}

// Both coordinate values equal (errors ignored).
inline bool SameValues(const EPoint& a, const EPoint& b) noexcept {
  return a.x.v == b.x.v && a.y.v == b.y.v;
}

// Extends [lo, hi] by v: replaces hi when greater, else lo when smaller.
inline void Extend(EV& lo, EV& hi, const EV& v) noexcept {
  if (v.v > hi.v) {
    hi = v;
  } else if (v.v < lo.v) {
    lo = v;
  }
}

// The corners of the box [alongLo, alongHi] x [acrossLo, acrossHi] of a
// frame turned by (cs, sn) and placed at origin.
inline void FrameBoxCorners(const EV& alongLo, const EV& alongHi, const EV& acrossLo,
                            const EV& acrossHi, const EV& cs, const EV& sn,
                            const EPoint& origin, EPoint corners[4]) noexcept {
  corners[0] = EPoint{alongLo, acrossLo};
  corners[1] = EPoint{alongLo, acrossHi};
  corners[2] = EPoint{alongHi, acrossHi};
  corners[3] = EPoint{alongHi, acrossLo};
  for (int i = 0; i < 4; ++i) EPoint::Rotate(corners[i], cs, sn);
  TranslateControlPoints4(corners, origin);
}

// A control coordinate k beyond both end coordinates e0 and e1 (on their
// values) moves onto the nearer of them (e0 on a tie); true when it moved.
inline bool PullBetween(const EV& e0, const EV& e1, EV& k) noexcept {
  const double d0 = e0.v - k.v;
  const double d1 = e1.v - k.v;
  if ((d0 > 0.0 && d1 > 0.0) || (d0 < 0.0 && d1 < 0.0)) {
    k = Abs(d1) < Abs(d0) ? e1 : e0;
    return true;
  }
  return false;
}

// The ends of a and b match within tolerance, directly or crosswise.
inline bool EndsMatch(const TCurve& a, const TCurve& b) noexcept {
  return (PointsEqualWithin(a.Start(), b.Start()) && PointsEqualWithin(a.End(), b.End())) ||
         (PointsEqualWithin(a.Start(), b.End()) && PointsEqualWithin(a.End(), b.Start()));
}

// other's points at the first count probe parameters all lie on curve.
template <class Curve>
bool ProbesOn(const TCurve& other, const Curve& curve, int count) noexcept {
  for (int i = 0; i < count; ++i) {
    EV t;
    if (curve.GetParameter(other.PointAt(ProbeParameters[i]), &t, 1, kParamEndRange) == 0) {
      return false;
    }
  }
  return true;
}

// The box of the two ends, per axis the smaller and the larger (p0's on ties).
inline void EndBox(const EPoint& p0, const EPoint& p1, EValueRect& box) noexcept {
  box.xmin = box.xmax = p0.x;
  box.ymin = box.ymax = p0.y;
  if (p1.x.v < box.xmin.v) box.xmin = p1.x;
  if (p1.x.v > box.xmax.v) box.xmax = p1.x;
  if (p1.y.v < box.ymin.v) box.ymin = p1.y;
  if (p1.y.v > box.ymax.v) box.ymax = p1.y;
}

// Extends box on one axis (0: x, 1: y) by the curve's points at those of the
// n roots whose values lie inside (0, 1).
template <class Curve>
void ExtendAtRoots(const Curve& curve, int axis, const EV* roots, int n, EValueRect& box) noexcept {
  for (int i = 0; i < n; ++i) {
    if (!(roots[i].v > 0.0 && roots[i].v < 1.0)) continue;
    const EPoint q = curve.PointAt(roots[i]);
    if (axis == 0) {
      Extend(box.xmin, box.xmax, q.x);
    } else {
      Extend(box.ymin, box.ymax, q.y);
    }
  }
}

// The start of every curved GetParameter: p at either end gives 0 or 1; when
// not strict, the box search around p (its half-sizes from the curve's
// points).  Returns the count found, or -1 when the strict solve of the
// curve itself must follow.
template <class Curve>
int ParameterAtEndsOrInBox(const Curve& curve, const EPoint& p, const EPoint* points, int count,
                           EV* t, int capacity, bool strict) noexcept {
  if (curve_detail::PointsMatch(p, curve.Start(), strict)) {
    if (capacity > 0) t[0] = kEvZero;
    return 1;
  }
  if (curve_detail::PointsMatch(p, curve.End(), strict)) {
    if (capacity > 0) t[0] = kEvOne;
    return 1;
  }
  if (!strict) {
    double hx, hy;
    curve_detail::LooseSearchHalfSizes(p, points, count, hx, hy);
    EV found[Curve::kMaxBoxParameters];
    const int n = curve.FindParametersInBox(p.x.v, hx, p.y.v, hy, found);
    for (int i = 0; i < n && i < capacity; ++i) t[i] = found[i];
    return n;
  }
  return -1;
}

// The box search of the Bezier curves: the parameters at which the curve runs
// inside [px - hx, px + hx] x [py - hy, py + hy], from its crossings of the
// four sides (each side met by meet(side, curve, sp, cp), which writes at
// most kSideRoots parameters).  t needs Curve::kMaxBoxParameters entries.
template <int kSideRoots, class Curve, class MeetSide>
int BoxParametersBySides(const Curve& curve, double px, double hx, double py, double hy, EV* t,
                         MeetSide meet) noexcept {
  const EValueRect box{EV(px - hx), EV(py - hy), EV(px + hx), EV(py + hy)};
  EValueRect hull;
  curve.GetHullBounds(hull);
  if (!IntersectsEValueRect(hull, box)) return 0;
  const EPoint lolo{box.xmin, box.ymin};
  const EPoint hilo{box.xmax, box.ymin};
  const EPoint hihi{box.xmax, box.ymax};
  const EPoint lohi{box.xmin, box.ymax};
  const TSegment sides[4] = {TSegment(lolo, hilo), TSegment(hihi, hilo), TSegment(hihi, lohi),
                             TSegment(lolo, lohi)};
  EV crossings[4 * kSideRoots];
  int n = 0;
  for (const TSegment& side : sides) {
    EV sp[kSideRoots], cp[kSideRoots];
    const int k = meet(side, curve, sp, cp);
    for (int i = 0; i < k; ++i) crossings[n++] = cp[i];
  }
  return curve_detail::WalkBoxCrossings(curve, crossings, n, box, t);
}

// The end of CrossAxisLine: of the n (> 0) roots where the curve meets the
// line, those in the root window, with the curve's other coordinate there
// (x on a horizontal line, else y) into coord and the parameter into t (if
// given).  Returns the number written.
template <class Curve>
int AxisLineCrossings(const Curve& curve, bool horizontal, const EV* roots, int n, EV* coord,
                      EV* t) noexcept {
  int found = 0;
  for (int i = 0; i < n; ++i) {
    if (!curve_detail::AcceptableParameter(roots[i])) continue;
    if (t != nullptr) t[found] = roots[i];
    const EPoint q = curve.PointAt(roots[i]);
    coord[found] = horizontal ? q.x : q.y;
    ++found;
  }
  return found;
}

// The strict point search of the quadratic and the conic: the roots of the
// sum or of the difference of the equations c2.x t^2 + c1.x t + c0.x = 0 and
// the same in y, whichever has the larger coefficients.
inline int RootsOfSumOrDifference(const EPoint& c2, const EPoint& c1, const EPoint& c0,
                                  EV roots[2]) noexcept {
  const EV sa = c2.x + c2.y, sb = c1.x + c1.y, sc = c0.x + c0.y;
  const EV da = c2.x - c2.y, db = c1.x - c1.y, dc = c0.x - c0.y;
  const bool useSum = Abs(sa.v) + Abs(sb.v) + Abs(sc.v) > Abs(da.v) + Abs(db.v) + Abs(dc.v);
  return useSum ? TPolynomRootFinder::QuadraticRealRoots(sa, sb, sc, roots, true)
                : TPolynomRootFinder::QuadraticRealRoots(da, db, dc, roots, true);
}

// x for XAtY where the curve runs level at p's height: the left end unless
// p lies clearly right of it, then p itself unless it lies clearly right of
// the right end.
inline EV LevelXAt(const EPoint& start, const EPoint& end, const EPoint& p) noexcept {
  const bool startFirst = !(start.x.v > end.x.v);
  const EPoint& lo = startFirst ? start : end;
  const EPoint& hi = startFirst ? end : start;
  if (!(p.x.v - lo.x.v > kLooseFactor * (p.x.e + lo.x.e))) return lo.x;
  if (hi.x.v - p.x.v > kLooseFactor * (p.x.e + hi.x.e)) return p.x;
  return hi.x;
}

// The end of XAtY for the quadratic and the conic: of the n (> 0) roots of
// y(t) = p.y, the first one not clearly outside [0, 1] (else the second),
// then x there: from the curve inside, an end's own x at an end.
template <class Curve>
bool XAtQuadraticRoot(const Curve& curve, const EV* roots, int n, EV& x) noexcept {
  EV r = roots[0];
  if (!InRootWindow(r.v) || -r.v > kLooseFactor * r.e || r.v - 1.0 > kLooseFactor * r.e) {
    if (n < 2) return false;
    r = roots[1];
  }
  if (!InRootWindow(r.v)) return false;
  if (curve_detail::CertainlyInsideUnit(r)) {
    x = curve.PointAt(r).x;
  } else if (ZeroWithin(r)) {
    x = curve.Start().x;
  } else if (EqualWithin(r, kEvOne)) {
    x = curve.End().x;
  } else {
    return false;
  }
  return true;
}

}  // namespace curve_common
}  // namespace Lattix

#endif  // LATTIX_SRC_CURVES_CURVE_COMMON_H
