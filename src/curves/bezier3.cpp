// The cubic Bezier curve.
#include "curves/bezier3.h"

#include <lattix/memory.h>
#include <lattix/simple_path.h>

#include <cmath>
#include <new>
#include <utility>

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

namespace {
// Sorts n <= 3 roots ascending by value.
void SortRoots(EV* r, int n) noexcept {
  // An insertion sort that moves whole EV entries, so each root keeps its own error bound. The
  // strict comparison leaves equal values in the order they came, and n of 0 or 1 does nothing.
  for (int i = 1; i < n; ++i) {
    const EV key = r[i];
    int j = i - 1;
    while (j >= 0 && r[j].v > key.v) {
      r[j + 1] = r[j];
      --j;
    }
    r[j + 1] = key;
  }
}
}  // namespace

// The cast is unchecked, so dst must already be a TBezier3. Bounds are copied along with the
// values.
void TBezier3::CopyTo(TCurve& dst) const noexcept {
  TBezier3& d = static_cast<TBezier3&>(dst);
  d.m_start = m_start;
  d.m_end = m_end;
  d.m_c1 = m_c1;
  d.m_c2 = m_c2;
}

EPoint TBezier3::PointAt(const EV& t) const noexcept {
  // Only an exact parameter, with bound 0, takes the shortcut to a stored end. A t of 1 that
  // carries an error goes through the formula, so that its error reaches the result.
  if (t.e == 0.0) {
    if (t.v == 0.0) return m_start;
    if (t.v == 1.0) return m_end;
  }
  const EPoint a = m_c1 - m_start;
  const EPoint b = m_c2 - m_c1;
  // w is the cubic coefficient, and the two differences a and b give the rest in Horner form. On
  // one axis with start 0, controls 1 and 3, end 4 and t = 0.5: a = 1, b = 2, w = -2, so 0.5 * (3
  // + 0.5 * (3 - 1)) = 2.
  const EPoint w = (m_end - m_start) - kEvThree * b;
  const auto coord = [&t](const EV& p0, const EV& ac, const EV& bc, const EV& wc) {
    const EV a3 = kEvThree * ac;
    return p0 + t * (a3 + t * ((kEvThree * bc - a3) + t * wc));
  };
  return EPoint{coord(m_start.x, a.x, b.x, w.x), coord(m_start.y, a.y, b.y, w.y)};
}

// The joint is computed once and stored in both halves, so they meet in identical coordinates. The
// new controls come from plain values with fresh bounds, and the error of t enters only through
// the joint. Either output may be null.
void TBezier3::SplitAt(const EV& t, TCurve* first, TCurve* second) const noexcept {
  const EPoint p = Refreshed(PointAt(t));
  // Working on copies lets an output be this very curve: no member is read after the first Set.
  const EPoint p0 = m_start, p1 = m_end, c1 = m_c1, c2 = m_c2;
  const double tv = t.v;
  const double t2 = tv * tv;
  if (first != nullptr) {
    const EPoint n1 = FreshPoint(p0.x.v + tv * (c1.x.v - p0.x.v), p0.y.v + tv * (c1.y.v - p0.y.v));
    // The second control is the quadratic through start, c1 and c2, taken at t. For 0, 1, 3, 4 cut
    // at 0.5, the first half becomes 0, 0.5, 1.25, 2.
    const EPoint n2 =
        FreshPoint(p0.x.v + 2.0 * tv * (c1.x.v - p0.x.v) + t2 * (c2.x.v - 2.0 * c1.x.v + p0.x.v),
                   p0.y.v + 2.0 * tv * (c1.y.v - p0.y.v) + t2 * (c2.y.v - 2.0 * c1.y.v + p0.y.v));
    static_cast<TBezier3*>(first)->Set(p0, p, n1, n2);
  }
  if (second != nullptr) {
    // The mirror case: the quadratic through c1, c2 and end, taken at t. For 0, 1, 3, 4 cut at
    // 0.5, the second half becomes 2, 2.75, 3.5, 4.
    const EPoint n1 =
        FreshPoint(c1.x.v + 2.0 * tv * (c2.x.v - c1.x.v) + t2 * (p1.x.v - 2.0 * c2.x.v + c1.x.v),
                   c1.y.v + 2.0 * tv * (c2.y.v - c1.y.v) + t2 * (p1.y.v - 2.0 * c2.y.v + c1.y.v));
    const EPoint n2 = FreshPoint(c2.x.v + tv * (p1.x.v - c2.x.v), c2.y.v + tv * (p1.y.v - c2.y.v));
    static_cast<TBezier3*>(second)->Set(p, p1, n1, n2);
  }
}

void TBezier3::SubCurve(const EV& t0, const EV& t1, const EPoint& p0, const EPoint& p1,
                        TCurve& out) const noexcept {
  TBezier3 f;
  SplitAt(t1, &f, nullptr);
  TBezier3& o = static_cast<TBezier3&>(out);
  // The first cut maps [0, t1] onto [0, 1], so t0 must be rescaled: 0.25 within 0.5 becomes 0.5.
  // When t1 may be zero the division is avoided and the first part is taken whole.
  if (PossiblyZero(t1)) {
    o = f;
  } else {
    f.SplitAt(t0 / t1, nullptr, &o);
  }
  // The ends become the caller's points, so neighbouring pieces can share them exactly. The
  // controls stay as the cuts left them.
  o.m_start = p0;
  o.m_end = p1;
}

// Each control is measured against the chord from its nearer end, and counts as on the chord when
// the cross product is no larger than its own bound times k. Where along the chord the controls
// lie is not tested. out may be null and is written only on success.
bool TBezier3::AsSegment(TSegment* out, bool strict) const noexcept {
  const double k = strict ? 1.0 : kLooseFactor;
  // Ends that coincide within tolerance give no usable chord direction, so a closed or point-like
  // curve is not a segment.
  if (curve_detail::PointsEqualFactor(m_start, m_end, k)) return false;
  const EPoint chord = m_end - m_start;
  const EV x1 = Cross(m_c1 - m_start, chord);
  const EV x2 = Cross(m_c2 - m_end, chord);
  // The negated comparisons make a NaN fail the test instead of passing it.
  if (!(k * x1.e >= Abs(x1.v)) || !(k * x2.e >= Abs(x2.v))) return false;
  if (out != nullptr) out->Set(m_start, m_end);
  return true;
}

// The curve lies within the hull of its four points, so this box encloses it without solving for
// extremes; GetBounds does that work. Each side keeps the bound of the point that set it, and a
// tie keeps the earlier point.
void TBezier3::GetHullBounds(EValueRect& box) const noexcept {
  box.xmin = box.xmax = m_start.x;
  box.ymin = box.ymax = m_start.y;
  const EPoint* later[3] = {&m_c1, &m_c2, &m_end};
  for (const EPoint* q : later) {
    if (q->x.v < box.xmin.v) box.xmin = q->x;
    if (q->x.v > box.xmax.v) box.xmax = q->x;
    if (q->y.v < box.ymin.v) box.ymin = q->y;
    if (q->y.v > box.ymax.v) box.ymax = q->y;
  }
}

// Start 0, controls 1 and 3 and end 4 give differences 1, 2 and 4, hence a1 = 3, a2 = 3, a3 = -2.
// At t = 1 they sum to 0 + 3 + 3 - 2 = 4, the end.
void TBezier3::GetPowerCoefficients(EPoint& a3, EPoint& a2, EPoint& a1,
                                    EPoint& a0) const noexcept {
  const EPoint d1 = FreshDiff(m_c1, m_start);
  const EPoint d2 = FreshDiff(m_c2, m_c1);
  const EPoint d3 = FreshDiff(m_end, m_start);
  a1 = kEvThree * d1;
  a2 = kEvThree * d2 - a1;
  a3 = d3 - kEvThree * d2;
  a0 = m_start;
}

void TBezier3::GetBounds(EValueRect& box) const noexcept {
  curve_common::EndBox(m_start, m_end, box);
  EPoint a3, a2, a1, a0;
  GetPowerCoefficients(a3, a2, a1, a0);
  for (int axis = 0; axis < 2; ++axis) {
    const EV& c3 = axis == 0 ? a3.x : a3.y;
    const EV& c2 = axis == 0 ? a2.x : a2.y;
    const EV& c1 = axis == 0 ? a1.x : a1.y;
    EV roots[2];
    // Interior extremes of an axis are where its derivative 3*a3*t^2 + 2*a2*t + a1 vanishes, so
    // the ends plus these at most two parameters settle the box.
    const int n = TPolynomRootFinder::QuadraticRealRoots(kEvThree * c3, kEvTwo * c2, c1, roots, true);
    curve_common::ExtendAtRoots(*this, axis, roots, n, box);
  }
}

// Works in a frame with the start at the origin and the chord along the first axis, finds the
// extremes there and turns the box back. The direction is divided by the chord's length, so the
// ends must differ.
void TBezier3::GetChordBox(EPoint corners[4]) const noexcept {
  const EPoint chord = m_end - m_start;
  const EV len = EPoint::Length(chord);
  const EV cs = chord.x / len;
  const EV sn = chord.y / len;
  EPoint le = chord;
  EPoint l1 = m_c1 - m_start;
  EPoint l2 = m_c2 - m_start;
  EPoint::RotateBack(le, cs, sn);
  EPoint::RotateBack(l1, cs, sn);
  EPoint::RotateBack(l2, cs, sn);
  const TBezier3 local(EPoint{kEvZero, kEvZero}, le, l1, l2);
  EV alongLo = kEvZero, alongHi = kEvZero, acrossLo = kEvZero, acrossHi = kEvZero;
  // Extremes of one local coordinate: roots of its derivative divided by 3.
  const auto extremes = [&local](const EV& we, const EV& w1, const EV& w2, bool across, EV& lo,
                                 EV& hi) {
    const EV a = we - kEvThree * (w2 - w1);
    const EV b = kEvTwo * ((w2 - w1) - w1);
    EV roots[2];
    const int n = TPolynomRootFinder::QuadraticRealRoots(a, b, w1, roots, true);
    for (int i = 0; i < n; ++i) {
      if (!(roots[i].v > 0.0 && roots[i].v < 1.0)) continue;
      const EPoint q = local.PointAt(roots[i]);
      const EV& w = across ? q.y : q.x;
      // At the first root lo and hi are still the 0 of the start point, so the sign alone tells
      // which side to replace. Later values need a real comparison.
      if (i == 0) {
        if (w.v > 0.0) {
          hi = w;
        } else if (w.v < 0.0) {
          lo = w;
        }
      } else {
        Extend(lo, hi, w);
      }
    }
  };
  extremes(le.y, l1.y, l2.y, true, acrossLo, acrossHi);
  extremes(le.x, l1.x, l2.x, false, alongLo, alongHi);
  // The start is covered by the initial zeros, but the end must be added explicitly. Its across
  // coordinate is zero only up to rounding, so it is added there too.
  Extend(alongLo, alongHi, le.x);
  Extend(acrossLo, acrossHi, le.y);
  curve_common::FrameBoxCorners(alongLo, alongHi, acrossLo, acrossHi, cs, sn, m_start,
                                corners);
}

int TBezier3::FindParametersInBox(double px, double hx, double py, double hy,
                                  EV* t) const noexcept {
  return curve_common::BoxParametersBySides<3>(*this, px, hx, py, hy, t,
                                                IntersectSegmentBezier3);
}

int TBezier3::GetParameter(const EPoint& p, EV* t, int capacity, unsigned flags) const noexcept {
  const bool strict = (flags & kParamStrict) != 0;
  {
    const EPoint pts[4] = {m_start, m_end, m_c1, m_c2};
    const int n = curve_common::ParameterAtEndsOrInBox(*this, p, pts, 4, t, capacity, strict);
    // A count of zero or more from the shared test is final, including "not on the curve"; only a
    // negative one leads on to solving the cubic.
    if (n >= 0) return n;
  }
  EPoint a3, a2, a1, a0;
  GetPowerCoefficients(a3, a2, a1, a0);
  const EV cx = m_start.x - p.x;
  const EV cy = m_start.y - p.y;
  // Both coordinate equations are folded into one cubic, as their sum or their difference. The one
  // with larger coefficients is solved, because the other may cancel: on the line y = -x the sum
  // vanishes while the difference is 2x.
  const EV s3 = a3.x + a3.y, s2 = a2.x + a2.y, s1 = a1.x + a1.y, s0 = cx + cy;
  const EV d3 = a3.x - a3.y, d2 = a2.x - a2.y, d1 = a1.x - a1.y, d0 = cx - cy;
  const bool useSum = Abs(s3.v) + Abs(s2.v) + Abs(s1.v) + Abs(s0.v) >
                      Abs(d3.v) + Abs(d2.v) + Abs(d1.v) + Abs(d0.v);
  EV roots[3];
  const int n = useSum ? TPolynomRootFinder::CubicRealRoots(s3, s2, s1, s0, roots)
                       : TPolynomRootFinder::CubicRealRoots(d3, d2, d1, d0, roots);
  int written = 0;
  for (int i = 0; i < n && written < capacity; ++i) {
    const EV& r = roots[i];
    if (!AcceptableParameter(r)) continue;
    // A root of the combined equation need not solve x and y separately, so each candidate is put
    // back into both before it counts.
    const EV rx = ((a3.x * r + a2.x) * r + a1.x) * r + cx;
    const EV ry = ((a3.y * r + a2.y) * r + a1.y) * r + cy;
    if (PossiblyZero(rx) && PossiblyZero(ry)) t[written++] = r;
  }
  return written;
}

// Builds a default curve, not a copy of this one. The storage must be aligned and hold GetSize()
// bytes; null gives null.
TCurve* TBezier3::ConstructAt(void* storage) const noexcept {
  return storage != nullptr ? new (storage) TBezier3() : nullptr;
}

// Adds |dx| + |dy| over the three legs, which needs no square root and, rounding aside, is never
// below the arc length. A leg of (3, 4) counts 7 instead of 5.
double TBezier3::GetApproxLength() const noexcept {
  return Abs(m_start.x.v - m_c1.x.v) + Abs(m_start.y.v - m_c1.y.v) + Abs(m_c2.x.v - m_c1.x.v) +
         Abs(m_c2.y.v - m_c1.y.v) + Abs(m_c2.x.v - m_end.x.v) + Abs(m_c2.y.v - m_end.y.v);
}

EV TBezier3::GetApproxLengthE() const noexcept {
  // Each control belongs to two legs, so its bounds count twice; each end belongs to one.
  return EV(GetApproxLength(), 2.0 * (m_c1.x.e + m_c1.y.e + m_c2.x.e + m_c2.y.e) + m_start.x.e +
                                   m_start.y.e + m_end.x.e + m_end.y.e);
}

bool TBezier3::IsSameCurve(const TCurve& other) const noexcept {
  // The curve of higher rank decides, so a mixed pair runs the same code whichever side asks.
  if (other.GetTypeRank() > kRankBezier3) return other.IsSameCurve(*this);
  const bool direct = PointsEqualWithin(m_start, other.Start()) && PointsEqualWithin(m_end, other.End());
  const bool crosswise =
      PointsEqualWithin(m_start, other.End()) && PointsEqualWithin(m_end, other.Start());
  if (!direct && !crosswise) return false;
  if (other.GetTypeRank() == kRankBezier3) {
    // The controls pair up the way the ends did: mirrored S-curves share their
    // ends and their control set, but not the pairing.
    const TBezier3& o = static_cast<const TBezier3&>(other);
    if (direct && PointsEqualWithin(m_c1, o.m_c1) && PointsEqualWithin(m_c2, o.m_c2)) return true;
    if (crosswise && PointsEqualWithin(m_c1, o.m_c2) && PointsEqualWithin(m_c2, o.m_c1)) {
      return true;
    }
  }
  // A cubic and a curve of degree n without a common component meet in at most 3n points. The 3n -
  // 1 probes and the two matched ends make 3n + 1: for a quadratic, 5 probes and 2 ends exceed the
  // limit of 6.
  const int probes = 3 * other.GetDegree() - 1;
  for (int i = 0; i < probes; ++i) {
    EV t;
    if (GetParameter(other.PointAt(ProbeParameters[i]), &t, 1, kParamEndRange) == 0) return false;
  }
  return true;
}

// Returns 1 for the same stored points, -1 for the same points in reverse and 0 otherwise. Nothing
// is probed, unlike IsSameCurve, so 0 does not prove that the curves differ in shape.
int TBezier3::Compare(const TCurve& other) const noexcept {
  if (other.GetTypeRank() != kRankBezier3) return 0;
  const TBezier3& o = static_cast<const TBezier3&>(other);
  if (SameValues(m_start, o.m_start) && SameValues(m_end, o.m_end) && SameValues(m_c1, o.m_c1) &&
      SameValues(m_c2, o.m_c2)) {
    return 1;
  }
  if (SameValues(m_start, o.m_end) && SameValues(m_end, o.m_start) && SameValues(m_c1, o.m_c2) &&
      SameValues(m_c2, o.m_c1)) {
    return -1;
  }
  return 0;
}

// Returns 0 when no cut is made and -1 when memory runs out, leaving the outputs untouched in both
// cases. On 1 the caller takes over two or three pieces, in curve order, GetSize() bytes apart in
// one block.
int TBezier3::SplitYMonotone(TCurve** pieces, int* count) const noexcept {
  const double y0 = m_start.y.v, y1 = m_end.y.v, c1 = m_c1.y.v, c2 = m_c2.y.v;
  // Control ordinates in order between the ends guarantee a monotone y. The reverse does not hold,
  // so other curves still go to the root search.
  if ((y0 <= c1 && c1 <= c2 && c2 <= y1) || (y0 >= c1 && c1 >= c2 && c2 >= y1)) return 0;
  EPoint a3, a2, a1, a0;
  GetPowerCoefficients(a3, a2, a1, a0);
  EV roots[2];
  const int n = TPolynomRootFinder::QuadraticRealRoots(kEvThree * a3.y, kEvTwo * a2.y, a1.y,
                                                       roots, true);
  if (n <= 0) return 0;
  EV use[2];
  int q = 0;
  for (int i = 0; i < n; ++i) {
    // A root too close to 0 or 1 would only cut off a sliver, so it is dropped.
    if (CertainlyInsideUnit(roots[i])) use[q++] = roots[i];
  }
  if (q == 0) return 0;
  const int pieceCount = q + 1;
  const std::size_t stride = GetSize();
  void* block = Malloc(stride * static_cast<std::size_t>(pieceCount));
  if (block == nullptr) return -1;
  unsigned char* bytes = static_cast<unsigned char*>(block);
  TBezier3* p[3];
  for (int i = 0; i < pieceCount; ++i) p[i] = new (bytes + stride * static_cast<std::size_t>(i)) TBezier3();
  if (q == 1) {
    SplitAt(use[0], p[0], p[1]);
    // At an extreme of y the tangent is level, so the controls beside the cut have the cut's y.
    // Storing it exactly keeps rounding from pushing a piece slightly past its end.
    p[0]->m_c2.y = p[0]->m_end.y;
    p[1]->m_c1.y = p[1]->m_start.y;
  } else {
    TBezier3 rest;
    SplitAt(use[0], p[0], &rest);
    p[0]->m_c2.y = p[0]->m_end.y;
    // use[1] on the remainder, from its last leg: (r2 - r1)/(1 - r1).
    const EV restLeg = EPoint::Length(rest.m_end - rest.m_c2);
    // The quotient below divides by the remainder's last leg, so a leg that may be zero falls back
    // to the middle.
    EV s = kEvHalf;
    if (!PossiblyZero(restLeg)) {
      // Cutting at r1 shrinks the last leg by 1 - r1. With r1 = 0.25, r2 = 0.75 and a leg of 4,
      // the remainder's leg is 3 and s = (3 - 4 * 0.25) / 3 = 2/3, as 0.5 / 0.75 gives. This needs
      // use[0] below use[1].
      s = (restLeg - EPoint::Length(m_end - m_c2) * (kEvOne - use[1])) / restLeg;
    }
    rest.SplitAt(s, p[1], p[2]);
    // The middle piece runs from one extreme to the other, so both of its controls are levelled.
    p[1]->m_c1.y = p[1]->m_start.y;
    p[1]->m_c2.y = p[1]->m_end.y;
    p[2]->m_c1.y = p[2]->m_start.y;
  }
  *count = pieceCount;
  *pieces = p[0];
  return 1;
}

bool TBezier3::XAtY(const EPoint& p, EV& x) const noexcept {
  EPoint a3, a2, a1, a0;
  GetPowerCoefficients(a3, a2, a1, a0);
  EV roots[3];
  int n = TPolynomRootFinder::CubicRealRoots(a3.y, a2.y, a1.y, m_start.y - p.y, roots);
  // The code -1 is taken as a curve level at p.y, where no single parameter answers and x comes
  // from the ends and p instead.
  if (n == -1) {
    x = curve_common::LevelXAt(m_start, m_end, p);
    return true;
  }
  if (n <= 0) return false;
  // Sorting makes the loop below settle on the smallest acceptable parameter when the curve passes
  // this height more than once.
  SortRoots(roots, n);
  int pick = -1;
  for (int i = 0; i < n; ++i) {
    const EV& r = roots[i];
    // A root may lie outside [0, 1] by up to kLooseFactor times its own bound, so that a crossing
    // at an end is not lost to rounding.
    if (InRootWindow(r.v) && !(-r.v > kLooseFactor * r.e) && !(r.v - 1.0 > kLooseFactor * r.e)) {
      pick = i;
      break;
    }
  }
  if (pick < 0) return false;
  const EV& r = roots[pick];
  // Inside, the curve is evaluated. At an end the stored x is returned with its own bound, and x
  // stays unwritten when the root fits none of the cases.
  if (CertainlyInsideUnit(r)) {
    x = PointAt(r).x;
  } else if (ZeroWithin(r)) {
    x = m_start.x;
  } else if (EqualWithin(r, kEvOne)) {
    x = m_end.x;
  } else {
    return false;
  }
  return true;
}

int TBezier3::CrossAxisLine(bool horizontal, const double& c, EV* coord, EV* t) const noexcept {
  EPoint a3, a2, a1, a0;
  GetPowerCoefficients(a3, a2, a1, a0);
  const EV& k3 = horizontal ? a3.y : a3.x;
  const EV& k2 = horizontal ? a2.y : a2.x;
  const EV& k1 = horizontal ? a1.y : a1.x;
  // Only the start's value enters, not its bound. The constant c is taken as given.
  const EV k0((horizontal ? m_start.y.v : m_start.x.v) - c);
  EV roots[3];
  const int n = TPolynomRootFinder::CubicRealRoots(k3, k2, k1, k0, roots);
  // Zero and negative results of the root finder go to the caller unchanged, with coord and t
  // unwritten.
  if (n <= 0) return n;
  return curve_common::AxisLineCrossings(*this, horizontal, roots, n, coord, t);
}

void TBezier3::DerivativeAt(const EV& t, EPoint& d) const noexcept {
  EPoint a3, a2, a1, a0;
  GetPowerCoefficients(a3, a2, a1, a0);
  // With a1 = 3, a2 = 3, a3 = -2 and t = 0.5 this is 3 + 0.5 * (6 - 3) = 4.5.
  d.x = a1.x + t * (kEvTwo * a2.x + (kEvThree * t) * a3.x);
  d.y = a1.y + t * (kEvTwo * a2.y + (kEvThree * t) * a3.y);
}

void TBezier3::SecondDerivativeAt(const EV& t, EPoint& d) const noexcept {
  EPoint a3, a2, a1, a0;
  GetPowerCoefficients(a3, a2, a1, a0);
  d.x = kEvTwo * (a2.x + (kEvThree * t) * a3.x);
  d.y = kEvTwo * (a2.y + (kEvThree * t) * a3.y);
}

// The third derivative of a cubic is constant, so the parameter is ignored.
void TBezier3::ThirdDerivativeAt(const EV&, EPoint& d) const noexcept {
  EPoint a3, a2, a1, a0;
  GetPowerCoefficients(a3, a2, a1, a0);
  d.x = kEvSix * a3.x;
  d.y = kEvSix * a3.y;
}

void TBezier3::ResetErrors() noexcept {
  m_start = Refreshed(m_start);
  m_end = Refreshed(m_end);
  m_c1 = Refreshed(m_c1);
  m_c2 = Refreshed(m_c2);
}

EV TBezier3::GetAreaTerm() const noexcept {
  EPoint a3, a2, a1, a0;
  GetPowerCoefficients(a3, a2, a1, a0);
  const EV& e = a1.x;
  const EV& i = a2.x;
  const EV& h = a3.x;
  const EV& f = a1.y;
  const EV& k = a2.y;
  const EV& j = a3.y;
  const EV& y0 = m_start.y;
  // The result is the integral of y * x' over [0, 1], with x' = e + 2*i*t + 3*h*t^2; o, r and v
  // are the integrals of y times 1, 2t and 3t^2. A level curve at y = 2 from x = 0 to 3 gives 2 *
  // (h + i + e) = 6.
  const EV o = ((j * kEvQuarter + k * kEvThird) + f * kEvHalf) + y0;
  const EV r = ((j * kEv0_4 + k * kEvHalf) + f * kEvTwoThirds) + y0;
  const EV v = ((j * kEvHalf + k * kEv0_6) + f * kEv0_75) + y0;
  return (v * h + r * i) + o * e;
}

// Both pairs must swap together, so that m_c1 stays the neighbour of the start. The point at t is
// then found at 1 - t.
void TBezier3::Reverse() noexcept {
  std::swap(m_start, m_end);
  std::swap(m_c1, m_c2);
}

// Only the neighbouring control can follow the end. With start x 0 and m_c1 x 2, moving to 1
// leaves the control alone, while moving to 3 flips the side and sets it to 3.
void TBezier3::SetStartPoint(const EPoint& p) noexcept {
  quad_shared::SetEndKeepingMonotone(m_start, m_c1, p);
}

void TBezier3::SetEndPoint(const EPoint& p) noexcept {
  quad_shared::SetEndKeepingMonotone(m_end, m_c2, p);
}

// Per axis, neither control may lie behind its own end, seen in the direction of travel. From 0 to
// 10, c1 = 0 passes and c1 = -1 fails. The order of c1 and c2 does not enter.
bool TBezier3::IsMonotone() const noexcept {
  const auto axisOk = [](double p0, double c1, double c2, double p1) {
    if (p0 > p1) return !(c1 > p0) && !(c2 < p1);
    return !(c1 < p0) && !(c2 > p1);
  };
  return axisOk(m_start.x.v, m_c1.x.v, m_c2.x.v, m_end.x.v) &&
         axisOk(m_start.y.v, m_c1.y.v, m_c2.y.v, m_end.y.v);
}

// Moves exactly those control coordinates that IsMonotone rejects onto their own end, so
// IsMonotone holds afterwards. The ends never move, and the result tells whether anything changed.
bool TBezier3::ForceMonotone() noexcept {
  bool changed = false;
  const auto force = [&changed](const EV& p0, EV& c1, EV& c2, const EV& p1) {
    if (p0.v > p1.v) {
      if (c1.v > p0.v) {
        c1 = p0;
        changed = true;
      }
      if (c2.v < p1.v) {
        c2 = p1;
        changed = true;
      }
    } else {
      if (c1.v < p0.v) {
        c1 = p0;
        changed = true;
      }
      if (c2.v > p1.v) {
        c2 = p1;
        changed = true;
      }
    }
  };
  force(m_start.x, m_c1.x, m_c2.x, m_end.x);
  force(m_start.y, m_c1.y, m_c2.y, m_end.y);
  return changed;
}

TCurve* TBezier3::NewFromPool(TCurvePool& pools) const noexcept { return pools.NewBezier3(); }

// The object hands itself over, so the caller must not use it afterwards.
void TBezier3::ReleaseToPool(TCurvePool& pools) noexcept { pools.ReleaseBezier3(this); }

void TBezier3::SwapXY() noexcept {
  std::swap(m_start.x, m_start.y);
  std::swap(m_end.x, m_end.y);
  std::swap(m_c1.x, m_c1.y);
  std::swap(m_c2.x, m_c2.y);
}

// out needs room for two points, in the order SetControlPoints reads them.
int TBezier3::GetControlPoints(EPoint* out) const noexcept {
  out[0] = m_c1;
  out[1] = m_c2;
  return 2;
}

void TBezier3::SetControlPoints(const EPoint* in) noexcept {
  m_c1 = in[0];
  m_c2 = in[1];
}

// The start is not written, so the path must already stand at m_start. Error bounds are dropped.
void TBezier3::AppendToPath(SimplePath& path) const noexcept {
  path.BezierTo(DPoint{m_c1.x.v, m_c1.y.v}, DPoint{m_c2.x.v, m_c2.y.v},
                DPoint{m_end.x.v, m_end.y.v});
}

EPoint TBezier3::GetControlCentroid() const noexcept {
  return EPoint{(((m_start.x + m_end.x) + m_c1.x) + m_c2.x) * kEvQuarter,
                (((m_start.y + m_end.y) + m_c1.y) + m_c2.y) * kEvQuarter};
}

EV TBezier3::GetLength() const noexcept {
  const EV l1 = EPoint::Length(m_c1 - m_start);
  const EV l2 = EPoint::Length(m_c2 - m_c1);
  const EV l3 = EPoint::Length(m_end - m_c2);
  const EV l0 = EPoint::Length(m_end - m_start);
  {
    // Straight within its bounds: the mean of polygon and chord is exact.
    const double e = l1.e + l2.e + l3.e + l0.e;
    const EV s(l1.v + l2.v + l3.v, e);
    const EV g(s.v - l0.v, e);
    const double ag = Abs(g.v);
    // The arc lies between chord and polygon in length, so their gap g measures the bend. The left
    // side scales the error of g * g, which is (ag + e)^2 - ag^2; with e = 0 only a gap of exactly
    // 0 passes.
    if (kLooseFactor * ((ag + e) * e + ag * e) >= g.v * g.v) return EV((l0.v + s.v) * 0.5, 0.5 * e);
  }
  // Otherwise integrate the speed (halving until polygon and chord agree to
  // rounding would take some 10^4 pieces).  The pieces run between the
  // extremes of the dominant axis, so that a cusp, where the speed has a
  // kink, lies at a piece's end.
  const double sx = Abs(m_start.x.v - m_c1.x.v) + Abs(m_c1.x.v - m_c2.x.v) + Abs(m_c2.x.v - m_end.x.v);
  const double sy = Abs(m_start.y.v - m_c1.y.v) + Abs(m_c1.y.v - m_c2.y.v) + Abs(m_c2.y.v - m_end.y.v);
  EPoint a3, a2, a1, a0;
  GetPowerCoefficients(a3, a2, a1, a0);
  const bool useX = sx > sy;
  EV roots[2];
  const int n = TPolynomRootFinder::QuadraticRealRoots(kEvThree * (useX ? a3.x : a3.y),
                                                       kEvTwo * (useX ? a2.x : a2.y),
                                                       useX ? a1.x : a1.y, roots, true);
  // Room for 0, two interior extremes and 1. Roots on the ends are left out, since they would only
  // add empty pieces.
  double cuts[4];
  int count = 0;
  cuts[count++] = 0.0;
  for (int i = 0; i < n; ++i) {
    if (roots[i].v > 0.0 && roots[i].v < 1.0) cuts[count++] = roots[i].v;
  }
  cuts[count++] = 1.0;
  // B'(t) = 3 (d0 + t (2 q + t r)) with the legs d0, d1, d2, q = d1 - d0 and
  // r = d2 - 2 d1 + d0.
  const double d0x = m_c1.x.v - m_start.x.v, d0y = m_c1.y.v - m_start.y.v;
  const double d1x = m_c2.x.v - m_c1.x.v, d1y = m_c2.y.v - m_c1.y.v;
  const double d2x = m_end.x.v - m_c2.x.v, d2y = m_end.y.v - m_c2.y.v;
  const double qx = d1x - d0x, qy = d1y - d0y;
  const double rx = (d2x - d1x) - qx, ry = (d2y - d1y) - qy;
  // Plain doubles suffice here because the points' bounds are added at the end. Legs 1, 2, 1 on
  // one axis give q = 1 and r = -2, so at t = 0.5 the speed is 3 * 1.5 = 4.5.
  const auto speed = [=](double t) noexcept {
    const double dx = d0x + t * (2.0 * qx + t * rx), dy = d0y + t * (2.0 * qy + t * ry);
    return 3.0 * std::sqrt(dx * dx + dy * dy);
  };
  // B'/3 is a weighted mean of the legs, so three times the longest leg limits the speed. This
  // ties the tolerance to the size of the curve.
  double scale = Abs(d0x) + Abs(d0y);
  if (Abs(d1x) + Abs(d1y) > scale) scale = Abs(d1x) + Abs(d1y);
  if (Abs(d2x) + Abs(d2y) > scale) scale = Abs(d2x) + Abs(d2y);
  const double tolerance = curve_detail::kArcLengthTolerance * 3.0 * scale;
  double truncation = 0.0;
  double length = 0.0;
  for (int i = 0; i + 1 < count; ++i) {
    length += curve_detail::ArcLength(speed, cuts[i], cuts[i + 1], tolerance, truncation);
  }
  // Moving the points within their bounds changes the length by at most the
  // legs' bounds; the rest is integration and rounding.
  return EV(length, (((l1.e + l2.e) + l3.e) + truncation) + tolerance);
}

bool TBezier3::SplitOverlap(bool reverseThis, TCurve& other, bool reverseOther, bool,
                            TCurvePool& pools, TCurve*& before, TCurve*& common, TCurve*& after,
                            int& code) noexcept {
  code = 0;
  // The same count as in IsSameCurve: 5 for a quadratic, enough with the two ends to tell a shared
  // curve from separate crossings.
  const int probes = 3 * other.GetDegree() - 1;
  return curve_detail::SplitCurvedOverlap(*this, reverseThis, other, reverseOther, pools, probes,
                                          false, before, common, after, code);
}

}  // namespace Lattix
