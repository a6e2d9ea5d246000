// The quadratic Bezier curve, and the bodies it shares with the conic.
#include "curves/bezier2.h"

#include <lattix/memory.h>
#include <lattix/simple_path.h>

#include <cmath>
#include <new>
#include <utility>

#include "curves/bezier3.h"
#include "curves/curve_common.h"
#include "curves/curve_pool.h"
#include "curves/polynom_root_finder.h"
#include "curves/segment.h"
#include "curves/segment_curve_intersect.h"

namespace Lattix {

using curve_detail::AcceptableParameter;
using curve_detail::CertainlyInsideUnit;
using curve_detail::Sign;
using curve_common::Abs;
using curve_common::Extend;
using curve_common::FreshDiff;
using curve_common::SameValues;

// --- bodies shared with the conic ---------------------------------------------------

namespace quad_shared {

// Measures the control's distance from the chord by the cross product (K - P0) x (P1 - P0) and
// compares it with the error bound of that product. Ends (0,0) and (10,0) with control (5,0.5)
// give -5, far above any rounding-sized bound, so the answer is false. Coinciding ends are refused
// first, since they define no line. out may be null and is written only when the answer is true.
bool AsSegment(const EPoint& p0, const EPoint& p1, const EPoint& k, TSegment* out,
               bool strict) noexcept {
  const double f = strict ? 1.0 : kLooseFactor;
  if (curve_detail::PointsEqualFactor(p0, p1, f)) return false;
  const double kx = k.x.v - p0.x.v;
  const double ky = k.y.v - p0.y.v;
  const double dx = p1.x.v - p0.x.v;
  const double dy = p1.y.v - p0.y.v;
  const double x = kx * dy - ky * dx;
  // The error of a product a*b is taken as (|a| + ea) * eb + |b| * ea, once for kx * dy and once
  // for ky * dx. The bound of a difference is the sum of its two points' bounds.
  const double ex = (Abs(kx) + p0.x.e + k.x.e) * (p0.y.e + p1.y.e) + Abs(dy) * (p0.x.e + k.x.e) +
                    (Abs(ky) + p0.y.e + k.y.e) * (p0.x.e + p1.x.e) + Abs(dx) * (p0.y.e + k.y.e);
  if (f * ex >= Abs(x)) {
    if (out != nullptr) out->Set(p0, p1);
    return true;
  }
  return false;
}

// The box of the three points, which encloses the curve without solving for extrema. Comparisons
// use the values alone, but the whole coordinate is copied, so each side keeps the error bound of
// the point it came from.
void GetHullBounds(const EPoint& p0, const EPoint& p1, const EPoint& k, EValueRect& box) noexcept {
  box.xmin = box.xmax = p0.x;
  box.ymin = box.ymax = p0.y;
  const EPoint* later[2] = {&k, &p1};
  for (const EPoint* q : later) {
    if (q->x.v < box.xmin.v) box.xmin = q->x;
    if (q->x.v > box.xmax.v) box.xmax = q->x;
    if (q->y.v < box.ymin.v) box.ymin = q->y;
    if (q->y.v > box.ymax.v) box.ymax = q->y;
  }
}

// Sum of |dx| + |dy| over both legs. For the Bezier curve this is an upper bound of the arc length
// and needs no square root: ends (0,0) and (2,0) with control (1,1) give 4.
double GetApproxLength(const EPoint& p0, const EPoint& p1, const EPoint& k) noexcept {
  return Abs(p0.x.v - k.x.v) + Abs(p0.y.v - k.y.v) + Abs(k.x.v - p1.x.v) + Abs(k.y.v - p1.y.v);
}

EV GetApproxLengthE(const EPoint& p0, const EPoint& p1, const EPoint& k) noexcept {
  // The control belongs to both legs, so its bounds count twice, those of the ends once.
  return EV(GetApproxLength(p0, p1, k),
            2.0 * k.x.e + 2.0 * k.y.e + p0.x.e + p0.y.e + p1.x.e + p1.y.e);
}

// An axis fails when the control lies strictly beyond both ends: ends 0 and 10 with control 12
// give differences -12 and -2, the same sign. A control level with an end still passes.
bool IsMonotone(const EPoint& p0, const EPoint& p1, const EPoint& k) noexcept {
  const auto fails = [](double a, double b, double c) {
    const double d0 = a - c;
    const double d1 = b - c;
    return (d0 > 0.0 && d1 > 0.0) || (d0 < 0.0 && d1 < 0.0);
  };
  return !fails(p0.y.v, p1.y.v, k.y.v) && !fails(p0.x.v, p1.x.v, k.x.v);
}

EPoint GetControlCentroid(const EPoint& p0, const EPoint& p1, const EPoint& k) noexcept {
  return EPoint{((p0.x + p1.x) + k.x) * kEvThird, ((p0.y + p1.y) + k.y) * kEvThird};
}

// Moves one end to p and repairs the control per axis. The control stays if it is still on the
// same side of the end or now level with it; otherwise it takes p's coordinate. With end 0,
// control 4 and p 5 the sign turns from 1 to -1, so the control becomes 5. A control that was
// level with the end follows it, which keeps a horizontal or vertical tangent.
void SetEndKeepingMonotone(EPoint& end, EPoint& control, const EPoint& p) noexcept {
  // The old sides must be read before end is overwritten.
  const int oldX = Sign(control.x.v - end.x.v);
  const int oldY = Sign(control.y.v - end.y.v);
  end = p;
  const int newX = Sign(control.x.v - p.x.v);
  const int newY = Sign(control.y.v - p.y.v);
  if (!(oldX == newX || (oldX != 0 && newX == 0))) control.x = p.x;
  if (!(oldY == newY || (oldY != 0 && newY == 0))) control.y = p.y;
}

}  // namespace quad_shared

// --- TBezier2 ---------------------------------------------------------------------------

void TBezier2::CopyTo(TCurve& dst) const noexcept {
  // The cast is unchecked: dst must already be a TBezier2.
  TBezier2& d = static_cast<TBezier2&>(dst);
  d.m_start = m_start;
  d.m_end = m_end;
  d.m_control = m_control;
}

EPoint TBezier2::PointAt(const EV& t) const noexcept {
  // An exact 0 or 1 returns the stored end itself, with its own bound and no rounding. A parameter
  // that carries an error goes through the polynomial even if its value is 0 or 1.
  if (t.e == 0.0) {
    if (t.v == 0.0) return m_start;
    if (t.v == 1.0) return m_end;
  }
  // Power form evaluated by Horner's rule: b = 2(K - P0), a = P1 - b - P0. Coordinates 0, 1, 4
  // (start, control, end) give b = 2 and a = 2, so t = 0.5 yields 0.5 * (2 + 1) = 1.5.
  const EV bx = kEvTwo * (m_control.x - m_start.x);
  const EV by = kEvTwo * (m_control.y - m_start.y);
  const EV ax = (m_end.x - bx) - m_start.x;
  const EV ay = (m_end.y - by) - m_start.y;
  return EPoint{m_start.x + t * (bx + t * ax), m_start.y + t * (by + t * ay)};
}

// De Casteljau's cut; either target may be null. The cut point is computed once and given to both
// parts, so they meet exactly. The new controls lie at t on each leg: coordinates 0, 4, 8 cut at
// 0.25 give controls 1 and 5.
void TBezier2::SplitAt(const EV& t, TCurve* first, TCurve* second) const noexcept {
  const EPoint p = Refreshed(PointAt(t));
  // Local copies, so that writing first cannot disturb what second is computed from, even when a
  // target is this curve.
  const EPoint p0 = m_start;
  const EPoint p1 = m_end;
  const EPoint k = m_control;
  const double tv = t.v;
  if (first != nullptr) {
    const EPoint c = FreshPoint(p0.x.v + tv * (k.x.v - p0.x.v), p0.y.v + tv * (k.y.v - p0.y.v));
    static_cast<TBezier2*>(first)->Set(p0, p, c);
  }
  if (second != nullptr) {
    const EPoint c = FreshPoint(k.x.v + tv * (p1.x.v - k.x.v), k.y.v + tv * (p1.y.v - k.y.v));
    static_cast<TBezier2*>(second)->Set(p, p1, c);
  }
}

// Cuts off everything after t1, then everything before t0, which expects t0 not to exceed t1. p0
// and p1 must not refer to points inside out, because out is written before they are read.
void TBezier2::SubCurve(const EV& t0, const EV& t1, const EPoint& p0, const EPoint& p1,
                        TCurve& out) const noexcept {
  TBezier2 f;
  SplitAt(t1, &f, nullptr);
  TBezier2& o = static_cast<TBezier2&>(out);
  // A t1 that may be zero cannot be divided by; the part up to t1 is then taken whole.
  if (PossiblyZero(t1)) {
    o.Set(f.m_start, f.m_end, f.m_control);
  } else {
    // The remaining part runs over [0, t1], so t0 has to be rescaled: 0.25 within [0, 0.5] becomes
    // 0.5.
    f.SplitAt(t0 / t1, nullptr, &o);
  }
  // The caller's points replace the computed ends, so that neighbouring pieces given the same
  // point join without a gap.
  o.m_start = p0;
  o.m_end = p1;
  o.m_control = Refreshed(o.m_control);
}

bool TBezier2::AsSegment(TSegment* out, bool strict) const noexcept {
  return quad_shared::AsSegment(m_start, m_end, m_control, out, strict);
}

void TBezier2::GetHullBounds(EValueRect& box) const noexcept {
  quad_shared::GetHullBounds(m_start, m_end, m_control, box);
}

// Coefficients of a2 t^2 + a1 t + a0. The differences are formed from values alone, so the points'
// error bounds do not enter a1 and a2; a0 keeps the bounds of the start.
void TBezier2::GetPowerCoefficients(EPoint& a2, EPoint& a1, EPoint& a0) const noexcept {
  a1 = EPoint{kEvTwo * EV(m_control.x.v - m_start.x.v), kEvTwo * EV(m_control.y.v - m_start.y.v)};
  a2 = EPoint{EV(m_end.x.v - m_start.x.v) - a1.x, EV(m_end.y.v - m_start.y.v) - a1.y};
  a0 = m_start;
}

// Starts from the box of the ends and widens an axis by its extremum at t = -a1 / (2 a2) if that
// lies strictly inside (0, 1). Heights 0, 2, 0 give a1 = 4, a2 = -4, t = 0.5 and the extreme
// height 1. An axis whose a2 may be zero is treated as linear, where the ends are already extreme.
void TBezier2::GetBounds(EValueRect& box) const noexcept {
  curve_common::EndBox(m_start, m_end, box);
  EPoint a2, a1, a0;
  GetPowerCoefficients(a2, a1, a0);
  if (!PossiblyZero(a2.x)) {
    const EV t = ((-kEvHalf) * a1.x) / a2.x;
    if (t.v > 0.0 && t.v < 1.0) Extend(box.xmin, box.xmax, PointAt(t).x);
  }
  if (!PossiblyZero(a2.y)) {
    const EV t = ((-kEvHalf) * a1.y) / a2.y;
    if (t.v > 0.0 && t.v < 1.0) Extend(box.ymin, box.ymax, PointAt(t).y);
  }
}

// Builds a box aligned with the chord. In a frame with the start at the origin and the chord along
// the first axis, the end is (len, 0) and the control (u, v); the extents found there are turned
// back into corners. The ends must be distinct, because the direction comes from dividing by the
// chord's length.
void TBezier2::GetChordBox(EPoint corners[4]) const noexcept {
  const EPoint chord{m_end.x - m_start.x, m_end.y - m_start.y};
  const EV len = EPoint::Length(chord);
  const EV cs = chord.x / len;
  const EV sn = chord.y / len;
  EPoint uv = m_control - m_start;
  EPoint::RotateBack(uv, cs, sn);
  const EV& u = uv.x;
  const EV& v = uv.y;
  EV acrossLo = kEvZero, acrossHi = kEvZero;
  if (!PossiblyZero(v)) {
    // Across the chord the curve is 2t(1 - t)v, whose extreme is v / 2 at t = 0.5; the other side
    // stays at 0, the chord itself.
    const EV m = v * kEvHalf;
    if (m.v > 0.0) {
      acrossHi = m;
    } else {
      acrossLo = m;
    }
  }
  EV alongLo = kEvZero, alongHi = kEvZero;
  if (!PossiblyZero(u)) {
    // Along the chord the curve is 2ut - (2u - len)t^2, with its turning point at u / (2u - len).
    // It matters only if it is inside (0, 1) by more than its error: len 10 and u 15 give 0.75 and
    // a reach of 11.25, beyond the end.
    const EV den = kEvTwo * u - len;
    const EV ts = u / den;
    if (ts.v > ts.e && 1.0 - ts.v > ts.e) {
      const EV m = (kEvTwo * u - ts * den) * ts;
      if (m.v > 0.0) {
        alongHi = m;
      } else if (m.v < 0.0) {
        alongLo = m;
      }
    }
  }
  Extend(alongLo, alongHi, len);
  curve_common::FrameBoxCorners(alongLo, alongHi, acrossLo, acrossHi, cs, sn, m_start,
                                corners);
}

int TBezier2::FindParametersInBox(double px, double hx, double py, double hy,
                                  EV* t) const noexcept {
  return curve_common::BoxParametersBySides<2>(*this, px, hx, py, hy, t,
                                                IntersectSegmentBezier2);
}

// Reports at most one parameter: 1 when p is on the curve, else 0, unless the end and box test
// settles it first. With capacity 0 the answer is the same but t is not written by the root
// search.
int TBezier2::GetParameter(const EPoint& p, EV* t, int capacity, unsigned flags) const noexcept {
  const bool strict = (flags & kParamStrict) != 0;
  {
    const EPoint pts[3] = {m_start, m_end, m_control};
    const int n = curve_common::ParameterAtEndsOrInBox(*this, p, pts, 3, t, capacity, strict);
    // A negative result means undecided; anything else is the final answer.
    if (n >= 0) return n;
  }
  EPoint a2, a1, a0;
  GetPowerCoefficients(a2, a1, a0);
  // The constant terms carry the bounds of the start and of p (as the
  // cubic's do): a point that lies on the curve within its own bound, such
  // as a point of the curve's own evaluation, is on it.
  const EV cx0 = m_start.x - p.x;
  const EV cy0 = m_start.y - p.y;
  EV roots[2];
  const int n = curve_common::RootsOfSumOrDifference(a2, a1, EPoint{cx0, cy0}, roots);
  for (int i = 0; i < n; ++i) {
    const EV& r = roots[i];
    if (!AcceptableParameter(r)) continue;
    // The roots come from one equation combining both coordinates, so a root may satisfy the
    // combination and neither coordinate. Both residuals must vanish within their bounds before it
    // is accepted.
    const EV rx = r * (r * a2.x + a1.x) + cx0;
    const EV ry = r * (r * a2.y + a1.y) + cy0;
    if (PossiblyZero(rx) && PossiblyZero(ry)) {
      if (capacity > 0) t[0] = r;
      return 1;
    }
  }
  return 0;
}

TCurve* TBezier2::ConstructAt(void* storage) const noexcept {
  return storage != nullptr ? new (storage) TBezier2() : nullptr;
}

double TBezier2::GetApproxLength() const noexcept {
  return quad_shared::GetApproxLength(m_start, m_end, m_control);
}

EV TBezier2::GetApproxLengthE() const noexcept {
  return quad_shared::GetApproxLengthE(m_start, m_end, m_control);
}

// A curve of higher rank does the comparison itself, so each mixed pair is coded on one side. Past
// that check, other is either of degree 1 or a TBezier2, which the cast below relies on.
bool TBezier2::IsSameCurve(const TCurve& other) const noexcept {
  if (other.GetTypeRank() > kRankBezier2) return other.IsSameCurve(*this);
  if (!curve_common::EndsMatch(*this, other)) return false;
  if (other.GetDegree() == 1) {
    EV t;
    // With both ends matching, the midpoint is a third common point, and a line meets a parabola
    // in at most two.
    return GetParameter(other.PointAt(kEvHalf), &t, 1, kParamEndRange) > 0;
  }
  const TBezier2& q = static_cast<const TBezier2&>(other);
  if (PointsEqualWithin(q.m_control, m_control)) return true;
  // Differing controls do not settle it yet; points of the other curve are tested against this
  // one. Two ends and three probes make five common points, while two different parabolas share at
  // most four.
  return curve_common::ProbesOn(other, *this, 3);
}

// 1 for the same points in the same direction, -1 for the reversed curve, 0 otherwise. A 0 does
// not rule out IsSameCurve, which also accepts a segment.
int TBezier2::Compare(const TCurve& other) const noexcept {
  if (other.GetTypeRank() != kRankBezier2) return 0;
  const TBezier2& q = static_cast<const TBezier2&>(other);
  if (!SameValues(q.m_control, m_control)) return 0;
  if (SameValues(m_start, q.m_start) && SameValues(m_end, q.m_end)) return 1;
  if (SameValues(m_start, q.m_end) && SameValues(m_end, q.m_start)) return -1;
  return 0;
}

// Returns 1 after a split, 0 when none is needed or the turning point is not clearly inside, and
// -1 when memory runs out; pieces and count are written only for 1.
int TBezier2::SplitYMonotone(TCurve** pieces, int* count) const noexcept {
  const double y0 = m_start.y.v, y1 = m_end.y.v, cy = m_control.y.v;
  if ((y0 <= cy && cy <= y1) || (y1 <= cy && cy <= y0)) return 0;
  // The slope in y is b + e t, zero at -b / e. Heights 0, 2, 0 give b = 4, e = -8 and a cut at
  // 0.5.
  const EV b = kEvTwo * EV(cy - y0);
  const EV e = kEvTwo * (EV(y1 - y0) - b);
  if (PossiblyZero(e)) return 0;
  const EV ts = (-b) / e;
  if (!CertainlyInsideUnit(ts)) return 0;
  const std::size_t stride = GetSize();
  // Both pieces share one allocation, the second GetSize() bytes after the first, so they are
  // freed together through the first pointer.
  void* block = Malloc(2 * stride);
  if (block == nullptr) return -1;
  TBezier2* first = new (block) TBezier2();
  TBezier2* second = new (static_cast<unsigned char*>(block) + stride) TBezier2();
  SplitAt(ts, first, second);
  // The tangent at the turning point is horizontal. Copying the cut's height into both controls
  // removes rounding that could leave a control just beyond the end and the piece not monotone.
  first->m_control.y = first->m_end.y;
  second->m_control.y = second->m_start.y;
  *count = 2;
  *pieces = first;
  return 1;
}

// Solves y(t) = p.y and evaluates x there. The solver's -1 is answered from the ends and p alone;
// with no root the result is false and x is left as it was.
bool TBezier2::XAtY(const EPoint& p, EV& x) const noexcept {
  const EV b = kEvTwo * EV(m_control.y.v - m_start.y.v);
  const EV a = EV(m_end.y.v - m_start.y.v) - b;
  const EV c = m_start.y - p.y;
  EV roots[2];
  const int n = TPolynomRootFinder::QuadraticRealRoots(a, b, c, roots, true);
  if (n == -1) {
    x = curve_common::LevelXAt(m_start, m_end, p);
    return true;
  }
  if (n <= 0) return false;
  return curve_common::XAtQuadraticRoot(*this, roots, n, x);
}

// Solves the coordinate perpendicular to the line: y for a horizontal line, x for a vertical one.
// A solver result of 0 or -1 is passed on unchanged with coord and t unwritten, so callers must
// tell the two apart.
int TBezier2::CrossAxisLine(bool horizontal, const double& c, EV* coord, EV* t) const noexcept {
  const double u0 = horizontal ? m_start.y.v : m_start.x.v;
  const double u1 = horizontal ? m_end.y.v : m_end.x.v;
  const double uk = horizontal ? m_control.y.v : m_control.x.v;
  const EV b = kEvTwo * EV(uk - u0);
  const EV a = EV(u1 - u0) - b;
  const EV k(u0 - c);
  EV roots[2];
  const int n = TPolynomRootFinder::QuadraticRealRoots(a, b, k, roots, true);
  if (n <= 0) return n;
  return curve_common::AxisLineCrossings(*this, horizontal, roots, n, coord, t);
}

// The derivative by t, not normalised: 2(K - P0) + 2t((P1 - P0) - 2(K - P0)). Coordinates 0, 1, 4
// give 2 at the start and 6 at the end, twice each leg.
void TBezier2::DerivativeAt(const EV& t, EPoint& d) const noexcept {
  const EPoint kp = FreshDiff(m_control, m_start);
  const EPoint pp = FreshDiff(m_end, m_start);
  d.x = kEvTwo * kp.x + t * (kEvTwo * (pp.x - kEvTwo * kp.x));
  d.y = kEvTwo * kp.y + t * (kEvTwo * (pp.y - kEvTwo * kp.y));
}

// Constant along the curve, 2((P0 - K) + (P1 - K)), hence the unused parameter.
void TBezier2::SecondDerivativeAt(const EV&, EPoint& d) const noexcept {
  const EPoint a = FreshDiff(m_start, m_control);
  const EPoint b = FreshDiff(m_end, m_control);
  d.x = kEvTwo * (a.x + b.x);
  d.y = kEvTwo * (a.y + b.y);
}

void TBezier2::ThirdDerivativeAt(const EV&, EPoint& d) const noexcept {
  d = EPoint{kEvZero, kEvZero};
}

void TBezier2::ResetErrors() noexcept {
  m_start = Refreshed(m_start);
  m_end = Refreshed(m_end);
  m_control = Refreshed(m_control);
}

// The integral of y dx along the curve, so its sign depends on the direction. With y = b t^2 + a t
// + y0 and x' = 2u + 2d t, the first product collects the d part and the second the u part. Points
// (0,0), (1,1), (2,0) give a = 2, b = -2, u = 1, d = 0 and the result 2/3.
EV TBezier2::GetAreaTerm() const noexcept {
  const EV& x0 = m_start.x;
  const EV& y0 = m_start.y;
  const EV& x1 = m_end.x;
  const EV& y1 = m_end.y;
  const EV a = kEvTwo * (m_control.y - y0);
  const EV b = (y1 - a) - y0;
  const EV u = m_control.x - x0;
  const EV d = (x1 - kEvTwo * u) - x0;
  return ((b * kEvHalf + y0) + a * kEvTwoThirds) * d +
         ((b * kEvThird + a * kEvHalf) + y0) * (u * kEvTwo);
}

// The control plays the same role from either end, so it stays; a point at t is afterwards found
// at 1 - t.
void TBezier2::Reverse() noexcept { std::swap(m_start, m_end); }

void TBezier2::SetStartPoint(const EPoint& p) noexcept {
  quad_shared::SetEndKeepingMonotone(m_start, m_control, p);
}

void TBezier2::SetEndPoint(const EPoint& p) noexcept {
  quad_shared::SetEndKeepingMonotone(m_end, m_control, p);
}

bool TBezier2::IsMonotone() const noexcept {
  return quad_shared::IsMonotone(m_start, m_end, m_control);
}

bool TBezier2::ForceMonotone() noexcept {
  bool changed = false;
  // Two separate statements, because joining the calls with || would skip x once y had changed.
  if (curve_common::PullBetween(m_start.y, m_end.y, m_control.y)) changed = true;
  if (curve_common::PullBetween(m_start.x, m_end.x, m_control.x)) changed = true;
  return changed;
}

TCurve* TBezier2::NewFromPool(TCurvePool& pools) const noexcept { return pools.NewBezier2(); }

void TBezier2::ReleaseToPool(TCurvePool& pools) noexcept { pools.ReleaseBezier2(this); }

void TBezier2::SwapXY() noexcept {
  std::swap(m_start.x, m_start.y);
  std::swap(m_end.x, m_end.y);
  std::swap(m_control.x, m_control.y);
}

int TBezier2::GetControlPoints(EPoint* out) const noexcept {
  out[0] = m_control;
  return 1;
}

void TBezier2::SetControlPoints(const EPoint* in) noexcept { m_control = in[0]; }

// The start is not passed on, so the path must already stand at it. Error bounds are dropped here.
void TBezier2::AppendToPath(SimplePath& path) const noexcept {
  path.Bezier2To(DPoint{m_control.x.v, m_control.y.v}, DPoint{m_end.x.v, m_end.y.v});
}

EPoint TBezier2::GetControlCentroid() const noexcept {
  return quad_shared::GetControlCentroid(m_start, m_end, m_control);
}

// Takes a closed estimate for a curve that is straight within its bounds and integrates the speed
// numerically for others. A curve folded back on its own line has legs longer than its chord and
// is integrated.
EV TBezier2::GetLength() const noexcept {
  // Straight within its bounds (legs and chord agree to rounding): the
  // estimate from legs and chord is exact.
  const EV l1 = EPoint::Length(m_control - m_start);
  const EV l2 = EPoint::Length(m_control - m_end);
  const EV l0 = EPoint::Length(m_end - m_start);
  const EV g = (l1 + l2) - l0;
  const double ag = Abs(g.v);
  // The left side is the error bound of g squared, loosened by the factor, so this asks whether
  // the excess of the legs over the chord can be told from zero. Equality counts, which lets
  // coinciding points with zero bounds return here.
  if (kLooseFactor * ((ag + g.e) * g.e + ag * g.e) >= g.v * g.v) {
    return ((l1 + l2) + kEvTwo * l0) * kEvThird;
  }
  // Otherwise integrate the speed.  Halving until legs and chord agree to
  // rounding would take some 10^4 pieces for an ordinary curve, and the
  // rounding of that many splits costs more accuracy than it buys.
  // B'(t) = 2 (a + t (b - a)) with the legs a = K - P0 and b = P1 - K.
  const double ax = m_control.x.v - m_start.x.v, ay = m_control.y.v - m_start.y.v;
  const double bx = m_end.x.v - m_control.x.v, by = m_end.y.v - m_control.y.v;
  const double cx = bx - ax, cy = by - ay;
  const auto speed = [=](double t) noexcept {
    const double dx = ax + t * cx, dy = ay + t * cy;
    return 2.0 * std::sqrt(dx * dx + dy * dy);
  };
  // Twice the longer leg, measured as |x| + |y|, is at least the greatest speed, so the tolerance
  // scales with the size of the curve.
  const double la = Abs(ax) + Abs(ay), lb = Abs(bx) + Abs(by);
  const double tolerance = curve_detail::kArcLengthTolerance * 2.0 * (la > lb ? la : lb);
  double truncation = 0.0;
  double length;
  // Cut where the speed is least: a curve folded back onto its line turns
  // there, and its speed has a kink.
  const double cc = cx * cx + cy * cy;
  // The minimum of |a + t c|^2. Points 0, 20, 10 on a line give a = 20, c = -30 and t = 2/3, where
  // the curve stops and turns. A zero c means constant speed and needs no cut.
  const double tMin = cc > 0.0 ? -(ax * cx + ay * cy) / cc : 0.0;
  if (tMin > 0.0 && tMin < 1.0) {
    length = curve_detail::ArcLength(speed, 0.0, tMin, tolerance, truncation) +
             curve_detail::ArcLength(speed, tMin, 1.0, tolerance, truncation);
  } else {
    length = curve_detail::ArcLength(speed, 0.0, 1.0, tolerance, truncation);
  }
  // Moving the points within their bounds changes the length by at most the
  // legs' bounds; the rest is integration and rounding.
  return EV(length, ((l1.e + l2.e) + truncation) + tolerance);
}

// code is reset before anything else, so it is defined on the early return too. A curve of higher
// rank is declined with false, and the three output pieces are then left untouched.
bool TBezier2::SplitOverlap(bool reverseThis, TCurve& other, bool reverseOther, bool,
                            TCurvePool& pools, TCurve*& before, TCurve*& common, TCurve*& after,
                            int& code) noexcept {
  code = 0;
  if (other.GetTypeRank() > kRankBezier2) return false;
  // The same probe counts as in IsSameCurve: one against a line, three against another quadratic.
  const int probes = other.GetDegree() == 1 ? 1 : 3;
  return curve_detail::SplitCurvedOverlap(*this, reverseThis, other, reverseOther, pools, probes,
                                          false, before, common, after, code);
}

// Writes the same curve, parameter for parameter, as a cubic with controls (P0 + 2K) / 3 and (P1 +
// 2K) / 3; the second is derived from the first. Coordinates 0, 3, 9 give controls 2 and 3 + 2 =
// 5.
void TBezier2::ElevateToCubic(TBezier3& out) const noexcept {
  const EPoint c1 = (kEvTwo * m_control + m_start) * kEvThird;
  const EPoint c2 = (m_end - m_start) * kEvThird + c1;
  out.Set(m_start, m_end, c1, c2);
}

}  // namespace Lattix
