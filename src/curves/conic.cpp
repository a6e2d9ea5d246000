// The conic arc: a rational quadratic Bezier curve, with the recovery of its
// ellipse and its meeting points with straight pieces.
#include "curves/conic.h"

#include <lattix/memory.h>
#include <lattix/simple_path.h>

#include <cmath>
#include <limits>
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
using curve_common::SameValues;

namespace {

// A weight above 1 becomes exactly 1 (its error kept).
EV ClampWeight(EV w) noexcept {
  if (w.v > 1.0) w.v = 1.0;
  return w;
}

// A quadratic demoted in the storage of a conic: the same curve in every
// respect, except that its storage goes back to the conic pool.
class TConicSlotBezier2 final : public TBezier2 {
 public:
  // The arguments keep the storage order start, end, control, as in TConic, so the control point
  // comes last.
  TConicSlotBezier2(const EPoint& start, const EPoint& end, const EPoint& control) noexcept
      : TBezier2(start, end, control) {}
  // The object still occupies a conic's slot, so it must go back through ReleaseConicSlot, just as
  // TConic does.
  void ReleaseToPool(TCurvePool& pools) noexcept override { pools.ReleaseConicSlot(this); }
};
// DemoteToBezier2 builds this type over a destroyed TConic in the same memory, so it may neither
// be larger nor need a stricter alignment.
static_assert(sizeof(TConicSlotBezier2) <= sizeof(TConic), "a demoted conic fits its slot");
static_assert(alignof(TConicSlotBezier2) <= alignof(TConic), "a demoted conic fits its slot");

}  // namespace

// dst must already be a TConic: the cast is not checked. The ellipse data travel with the points,
// so a copy does not have to recover them.
void TConic::CopyTo(TCurve& dst) const noexcept {
  TConic& d = static_cast<TConic&>(dst);
  d.m_start = m_start;
  d.m_end = m_end;
  d.m_control = m_control;
  d.m_weight = m_weight;
  d.m_rotation = m_rotation;
  d.m_centre = m_centre;
  d.m_radii = m_radii;
}

// N(t) in nested form. At t = 1 the 2B terms cancel and P0 + (P2 - P0) is left. On one axis with
// start 0, control 1, end 2 and weight 0.5, t = 0.5 gives 0.5 * (1 + 0.5 * (2 - 1)) = 0.75; D is
// 0.75 there too, so the point is 1.
EPoint TConic::RationalPointAt(const EV& t) const noexcept {
  const EPoint twoB = kEvTwo * (m_control * m_weight - m_start);
  const EPoint f = m_end - m_start;
  return EPoint{m_start.x + t * (twoB.x + t * (f.x - twoB.x)),
                m_start.y + t * (twoB.y + t * (f.y - twoB.y))};
}

// D is 1 at both ends and symmetric about t = 1/2, where it takes the value (1 + w) / 2. The
// weight's bound is left out here and enters a point through N alone.
EV TConic::RationalDenominatorAt(const EV& t) const noexcept {
  const EV omw(1.0 - m_weight.v);
  return kEvOne - t * ((kEvTwo * omw) * (kEvOne - t));
}

// An exact 0 or 1 returns the stored end with its own bound, so neighbouring curves keep meeting
// in identical points. A parameter that carries a bound goes through the division even when its
// value is 0 or 1.
EPoint TConic::PointAt(const EV& t) const noexcept {
  if (t.e == 0.0) {
    if (t.v == 0.0) return m_start;
    if (t.v == 1.0) return m_end;
  }
  return Divide(RationalPointAt(t), RationalDenominatorAt(t));
}

// De Casteljau's scheme on the homogeneous points (P0, 1), (wK, w), (P2, 1): a and b are the
// weights of the two new controls and d, equal to D(t), that of the split point. Either output may
// be null when that piece is not wanted.
void TConic::SplitAt(const EV& t, TCurve* first, TCurve* second) const noexcept {
  const EPoint q = Refreshed(PointAt(t));
  const EV& w = m_weight;
  const EV a = kEvOne + t * (w - kEvOne);
  const EV b = w + t * (kEvOne - w);
  const EV d = a + t * (b - a);
  const EV s = Sqrt(d);
  const EPoint wk = m_control * w;
  const EPoint p0 = m_start;
  const EPoint p2 = m_end;
  // The points are copied and a, b, s computed before anything is written, so first or second may
  // be this conic itself.
  const TConic self = *this;
  if (first != nullptr) {
    TConic* f = static_cast<TConic*>(first);
    f->m_start = p0;
    f->m_control = Refreshed(Divide(p0 + t * (wk - p0), a));
    // The piece has the homogeneous weights 1, a, d; bringing both end weights back to 1 turns the
    // middle one into a / sqrt(d). For w = 0.5 and t = 0.5, a = d = 0.75 and the new weight is
    // about 0.866: a circular arc of half-angle 60 degrees yields two of 30.
    f->m_weight = ClampWeight(a / s);
    f->m_end = q;
    f->SetEllipseData(self.m_rotation, self.m_centre, self.m_radii);
  }
  if (second != nullptr) {
    TConic* g = static_cast<TConic*>(second);
    g->m_start = q;
    g->m_control = Refreshed(Divide(wk + t * (p2 - wk), b));
    g->m_weight = ClampWeight(b / s);
    g->m_end = p2;
    g->SetEllipseData(self.m_rotation, self.m_centre, self.m_radii);
  }
}

namespace {
// A homogeneous point or direction (x*W, y*W, W).
struct HPoint {
  EV x, y, w;
};

// The meeting point of the lines h0 + a*d0 and h1 + b*d1 (solved on x and y).
// Each component is taken from whichever line gives it the smaller bound.
bool IntersectTangentLines(const HPoint& h0, const HPoint& d0, const HPoint& h1, const HPoint& d1,
                           HPoint& m) noexcept {
  // The cross product of the directions is the determinant of the system. When it may be zero the
  // lines are parallel within their bounds, and m is left untouched.
  const EV cross = d1.x * d0.y - d1.y * d0.x;
  if (PossiblyZero(cross)) return false;
  const EV dy = h1.y - h0.y;
  const EV dx = h1.x - h0.x;
  const EV alpha = (dy * d1.x - dx * d1.y) / cross;
  const EV beta = (dy * d0.x - dx * d0.y) / cross;
  const auto pick = [](const EV& viaOne, const EV& viaZero) {
    return viaZero.e < viaOne.e ? viaZero : viaOne;
  };
  m.x = pick(h1.x + beta * d1.x, h0.x + alpha * d0.x);
  m.y = pick(h1.y + beta * d1.y, h0.y + alpha * d0.y);
  // W takes no part in the solution. The homogeneous curve lies in one plane, so two of its
  // tangent lines that meet in x and y meet in W as well, and both expressions name the same
  // number.
  m.w = pick(h1.w + beta * d1.w, h0.w + alpha * d0.w);
  return true;
}
}  // namespace

void TConic::SubCurve(const EV& t0, const EV& t1, const EPoint& p0, const EPoint& p1,
                      TCurve& out) const noexcept {
  const EPoint n0 = RationalPointAt(t0);
  const EPoint n1 = RationalPointAt(t1);
  const EV d0 = RationalDenominatorAt(t0);
  const EV d1 = RationalDenominatorAt(t1);
  const EV& w = m_weight;
  const EPoint wk = m_control * w;
  // With N(t) = P0 + 2t lin + t^2 quad, and linW and quadW doing the same for D, the vectors lin +
  // t quad below are half the homogeneous derivative, that is, the tangent directions at t0 and
  // t1.
  const EPoint lin = wk - m_start;
  const EPoint quad = (m_start - kEvTwo * wk) + m_end;
  const EV linW = w - kEvOne;
  const EV quadW = kEvTwo - kEvTwo * w;
  const HPoint h0{n0.x, n0.y, d0};
  const HPoint h1{n1.x, n1.y, d1};
  const HPoint tan0{lin.x + t0 * quad.x, lin.y + t0 * quad.y, linW + t0 * quadW};
  const HPoint tan1{lin.x + t1 * quad.x, lin.y + t1 * quad.y, linW + t1 * quadW};
  // Keeps the ellipse data readable while out is being written, in case out is this same conic.
  const TConic self = *this;
  TConic& o = static_cast<TConic&>(out);
  HPoint m;
  // The control of the piece is where the tangents at its two ends meet. Over the whole range 0 to
  // 1 this gives back (wK, w), hence the old control and weight.
  if (IntersectTangentLines(h0, tan0, h1, tan1, m)) {
    const EV inv = kEvOne / m.w;
    o.m_control = Refreshed(EPoint{m.x * inv, m.y * inv});
    // Normalises both end weights to 1, as SplitAt does. For w = 0.5 and the range 0 to 0.5, m.w =
    // 0.75, d0 = 1 and d1 = 0.75, which gives about 0.866 again.
    EV weight = m.w / Sqrt(d0 * d1);
    // A weight of 1 belongs to a parabola, so ellipse data must not stay beside a clamped weight.
    if (weight.v > 1.0) {
      weight.v = 1.0;
      o.UnsetEllipseData();
    } else {
      o.SetEllipseData(self.m_rotation, self.m_centre, self.m_radii);
    }
    o.m_weight = weight;
  } else {
    // Parallel tangents give no control point. With weight 0 the control drops out of N(t) and the
    // piece runs along its chord, so the midpoint serves as a harmless control.
    o.m_control = (p0 + p1) * kEvHalf;
    o.m_weight = kEvZero;
    o.UnsetEllipseData();
  }
  // The ends are the caller's points, not points evaluated at t0 and t1, so the piece joins its
  // neighbours exactly.
  o.m_start = p0;
  o.m_end = p1;
}

bool TConic::AsSegment(TSegment* out, bool strict) const noexcept {
  return quad_shared::AsSegment(m_start, m_end, m_control, out, strict);
}

// With a weight of 0 or more, a point of the arc is a mean of the three points with no negative
// factor, so bounds on those points also hold the arc and the weight is not needed.
void TConic::GetHullBounds(EValueRect& box) const noexcept {
  quad_shared::GetHullBounds(m_start, m_end, m_control, box);
}

void TConic::GetBounds(EValueRect& box) const noexcept {
  curve_common::EndBox(m_start, m_end, box);
  const EV& w = m_weight;
  const EV wm1(w.v - 1.0);
  // The box starts from the two ends and grows where a coordinate turns, at the roots of the
  // derivative's numerator V(t). For start 0, control 1, end 0 and weight 0.5 the equation is 0.5
  // - t = 0, and at t = 0.5 the coordinate reaches 0.25 / 0.75 = 1/3, well short of the control.
  for (int axis = 0; axis < 2; ++axis) {
    const double p0 = axis == 0 ? m_start.x.v : m_start.y.v;
    const double k = axis == 0 ? m_control.x.v : m_control.y.v;
    const double p2 = axis == 0 ? m_end.x.v : m_end.y.v;
    const EV a(k - p0);
    const EV b(p2 - p0);
    const EV wa = w * a;
    EV roots[2];
    const int n =
        TPolynomRootFinder::QuadraticRealRoots(wm1 * b, b - kEvTwo * wa, wa, roots, true);
    curve_common::ExtendAtRoots(*this, axis, roots, n, box);
  }
}

// Works in a frame with the start at the origin and the chord along the first axis, then turns the
// box back through FrameBoxCorners.
void TConic::GetChordBox(EPoint corners[4]) const noexcept {
  const EPoint c = m_end - m_start;
  const EV len = EPoint::Length(c);
  const EPoint u = Divide(c, len);
  EPoint k = m_control - m_start;
  EPoint::RotateBack(k, u.x, u.y);
  const TConic local(EPoint{kEvZero, kEvZero}, EPoint{len, kEvZero}, k, m_weight);
  // In this frame both ends have height 0, so the height varies as t(1 - t) / D(t) and is extreme
  // at t = 1/2, with the value wk / (1 + w). For w = 0.5 and a control height of 3 that is 1.
  const EPoint mid = local.PointAt(kEvHalf);
  EV alongLo = kEvZero, alongHi = kEvZero;
  // Along the chord the range is widened to the control, which may lie before the start or past
  // the end; the arc itself need not reach that far.
  if (k.x.v > 0.0) {
    alongHi = k.x;
  } else if (k.x.v < 0.0) {
    alongLo = k.x;
  }
  Extend(alongLo, alongHi, len);
  EV acrossLo = kEvZero, acrossHi = kEvZero;
  if (mid.y.v > 0.0) {
    acrossHi = mid.y;
  } else if (mid.y.v < 0.0) {
    acrossLo = mid.y;
  }
  curve_common::FrameBoxCorners(alongLo, alongHi, acrossLo, acrossHi, u.x, u.y, m_start,
                                corners);
}

int TConic::FindParametersInBox(double px, double hx, double py, double hy,
                                EV* t) const noexcept {
  const EValueRect box{EV(px - hx), EV(py - hy), EV(px + hx), EV(py + hy)};
  EValueRect hull;
  GetHullBounds(hull);
  if (!IntersectsEValueRect(hull, box)) return 0;
  struct Side {
    bool vertical;
    const EV* h;
  };
  const Side sides[4] = {{false, &box.ymin}, {true, &box.xmax}, {false, &box.ymax},
                         {true, &box.xmin}};
  // Four sides with at most two crossings each. A crossing at a corner of the box can be reported
  // by both sides that share it.
  EV crossings[8];
  int n = 0;
  for (const Side& side : sides) {
    EV sp[2], cp[2];
    const EV& u0 = side.vertical ? box.ymin : box.xmin;
    const EV& u1 = side.vertical ? box.ymax : box.xmax;
    const int k = ConicCoordinateRoots(side.vertical, *side.h, u0, u1, *this, sp, cp);
    for (int i = 0; i < k; ++i) crossings[n++] = cp[i];
  }
  return curve_detail::WalkBoxCrossings(*this, crossings, n, box, t);
}

int TConic::GetParameter(const EPoint& p, EV* t, int capacity, unsigned flags) const noexcept {
  const bool strict = (flags & kParamStrict) != 0;
  {
    const EPoint pts[3] = {m_start, m_end, m_control};
    const int n = curve_common::ParameterAtEndsOrInBox(*this, p, pts, 3, t, capacity, strict);
    // A negative count means that the ends and the box did not settle the question, so the
    // equations below have to.
    if (n >= 0) return n;
  }
  // Nx(t) - p.x*D(t) = 0 and the same in y, as quadratics in t.
  const EV omw(1.0 - m_weight.v);
  const EPoint wk{EV(m_weight.v * m_control.x.v), EV(m_weight.v * m_control.y.v)};
  const EPoint b{EV(wk.x.v - m_start.x.v), EV(wk.y.v - m_start.y.v)};
  const EPoint f{EV(m_end.x.v - m_start.x.v), EV(m_end.y.v - m_start.y.v)};
  const EPoint pw{kEvTwo * (p.x * omw), kEvTwo * (p.y * omw)};
  const EPoint c2{(f.x - kEvTwo * b.x) - pw.x, (f.y - kEvTwo * b.y) - pw.y};
  const EPoint c1{kEvTwo * b.x + pw.x, kEvTwo * b.y + pw.y};
  // The constant terms carry the bounds of the start and of p, so that a
  // point on the curve within its own bound is on it.
  const EPoint c0{m_start.x - p.x, m_start.y - p.y};
  EV roots[2];
  // The two coordinate equations are merged for solving, and a root of a combination need not
  // solve both. Hence the test of each root in x and in y below.
  const int n = curve_common::RootsOfSumOrDifference(c2, c1, c0, roots);
  for (int i = 0; i < n; ++i) {
    const EV& r = roots[i];
    if (!AcceptableParameter(r)) continue;
    const EV ex = (c2.x * r + c1.x) * r + c0.x;
    const EV ey = (c2.y * r + c1.y) * r + c0.y;
    if (PossiblyZero(ex) && PossiblyZero(ey)) {
      // At most one parameter is returned. With a capacity of 0 nothing is written, but the result
      // still tells whether p is on the curve.
      if (capacity > 0) t[0] = r;
      return 1;
    }
  }
  return 0;
}

TCurve* TConic::ConstructAt(void* storage) const noexcept {
  return storage != nullptr ? new (storage) TConic() : nullptr;
}

double TConic::GetApproxLength() const noexcept {
  return quad_shared::GetApproxLength(m_start, m_end, m_control);
}

EV TConic::GetApproxLengthE() const noexcept {
  return quad_shared::GetApproxLengthE(m_start, m_end, m_control);
}

bool TConic::IsSameCurve(const TCurve& other) const noexcept {
  // The curve of higher rank decides, so a mixed pair is handled in one place whichever side is
  // asked.
  if (other.GetTypeRank() > kRankConic) return other.IsSameCurve(*this);
  if (!curve_common::EndsMatch(*this, other)) return false;
  if (other.GetDegree() == 1) {
    EV t;
    // A conic that is not straight meets a line in at most two points. With the ends already
    // matched, the segment's midpoint on the arc is a third common point, so the arc is straight.
    return GetParameter(other.PointAt(kEvHalf), &t, 1, kParamEndRange) > 0;
  }
  if (other.GetTypeRank() == kRankConic) {
    const TConic& o = static_cast<const TConic&>(other);
    if (PointsEqualWithin(o.m_control, m_control) && EqualWithin(o.m_weight, m_weight)) return true;
  }
  // Differing controls or weights do not yet prove different curves. Two ends and three probes
  // make five common points, and five points in general position determine a conic.
  return curve_common::ProbesOn(other, *this, 3);
}

// An exact test, unlike IsSameCurve: 1 for the same curve in the same direction, -1 for the
// reversed one, 0 for all else. The control and weight are compared first because reversing leaves
// them alone.
int TConic::Compare(const TCurve& other) const noexcept {
  if (other.GetTypeRank() != kRankConic) return 0;
  const TConic& o = static_cast<const TConic&>(other);
  if (!SameValues(o.m_control, m_control) || o.m_weight.v != m_weight.v) return 0;
  if (SameValues(m_start, o.m_start) && SameValues(m_end, o.m_end)) return 1;
  if (SameValues(m_start, o.m_end) && SameValues(m_end, o.m_start)) return -1;
  return 0;
}

// Returns 0 when there is nothing to split, -1 when memory runs out and 1 with two pieces. On 0
// and -1 the outputs are not written.
int TConic::SplitYMonotone(TCurve** pieces, int* count) const noexcept {
  const double y0 = m_start.y.v, y2 = m_end.y.v, ky = m_control.y.v;
  // A control level with or between the ends in y means the arc has no turn in y.
  if ((y0 <= ky && ky <= y2) || (y2 <= ky && ky <= y0)) return 0;
  const EV ay = m_control.y - m_start.y;
  const EV by = m_end.y - m_start.y;
  const EV& w = m_weight;
  // These are the coefficients of 2V(t) in y. For heights 0, 1, 0 and weight 0.5 they are 0, -2
  // and 1, which puts the turn at t = 0.5.
  const EV c2 = (kEvTwo * by) * (w - kEvOne);
  const EV c1 = kEvTwo * (by - (kEvTwo * w) * ay);
  const EV c0 = (kEvTwo * w) * ay;
  EV roots[2];
  const int n = TPolynomRootFinder::QuadraticRealRoots(c2, c1, c0, roots, true);
  if (n <= 0) return 0;
  int pick = -1;
  for (int i = 0; i < n; ++i) {
    // A root that might coincide with an end is passed over, since splitting there could leave a
    // piece without length.
    if (CertainlyInsideUnit(roots[i])) {
      pick = i;
      break;
    }
  }
  if (pick < 0) return 0;
  const std::size_t stride = GetSize();
  // Both pieces share one allocation, the second at an offset of GetSize(). The block is therefore
  // freed as a whole, through the pointer to the first piece.
  void* block = Malloc(2 * stride);
  if (block == nullptr) return -1;
  TConic* first = new (block) TConic();
  TConic* second = new (static_cast<unsigned char*>(block) + stride) TConic();
  SplitAt(roots[pick], first, second);
  // The tangent is horizontal at the turn, so each control has exactly the height of the split
  // point. Rounding in SplitAt could leave it slightly beyond, and the piece would not be
  // monotone.
  first->m_control.y = first->m_end.y;
  second->m_control.y = second->m_start.y;
  // Demotion comes last because it may end the life of the TConic at this address; first and
  // second must not be used as conics afterwards.
  DemoteToBezier2(*first);
  DemoteToBezier2(*second);
  *count = 2;
  *pieces = reinterpret_cast<TCurve*>(block);
  return 1;
}

// Solves Ny(t) - p.y D(t) = 0 for t and takes x there. When false is returned for want of a root,
// x is unchanged.
bool TConic::XAtY(const EPoint& p, EV& x) const noexcept {
  const EV& w = m_weight;
  const EV omw(1.0 - w.v);
  const EV ay = w * m_control.y - m_start.y;
  const EV py = (kEvTwo * p.y) * omw;
  const EV c2 = ((m_end.y - m_start.y) - kEvTwo * ay) - py;
  const EV c1 = kEvTwo * ay + py;
  const EV c0 = m_start.y - p.y;
  EV roots[2];
  const int n = TPolynomRootFinder::QuadraticRealRoots(c2, c1, c0, roots, true);
  // The solver's -1 stands for an equation that holds everywhere: the arc lies level at p.y. Then
  // p.x is the answer, pulled to the nearer end when it lies outside the arc's range or within
  // tolerance of that end.
  if (n == -1) {
    const bool startFirst = !(m_start.x.v > m_end.x.v);
    const EPoint& lo = startFirst ? m_start : m_end;
    const EPoint& hi = startFirst ? m_end : m_start;
    if (p.x.v - lo.x.v <= kLooseFactor * (p.x.e + lo.x.e)) {
      x = lo.x;
    } else if (hi.x.v - p.x.v <= kLooseFactor * (p.x.e + hi.x.e)) {
      x = hi.x;
    } else {
      x = p.x;
    }
    return true;
  }
  if (n <= 0) return false;
  return curve_common::XAtQuadraticRoot(*this, roots, n, x);
}

int TConic::CrossAxisLine(bool horizontal, const double& c, EV* coord, EV* t) const noexcept {
  const double u0 = horizontal ? m_start.y.v : m_start.x.v;
  const double uk = horizontal ? m_control.y.v : m_control.x.v;
  const double u2 = horizontal ? m_end.y.v : m_end.x.v;
  // The equation is N(t) - c D(t) = 0 on one axis, built from plain values. For coordinates 0, 1,
  // 2, weight 0.5 and c = 1 the coefficients are 0, 2 and -1, so t = 0.5.
  const EV wk(m_weight.v * uk);
  const EV e = kEvTwo * EV(wk.v - u0, wk.e);
  const EV omw(1.0 - m_weight.v);
  const EV gc = (kEvTwo * omw) * EV(c);
  const EV c2 = (EV(u2 - u0) - e) - gc;
  const EV c1 = e + gc;
  const EV c0(u0 - c);
  EV roots[2];
  const int n = TPolynomRootFinder::QuadraticRealRoots(c2, c1, c0, roots, true);
  // Passes on the solver's zero or negative answer as it is, with coord and t not written.
  if (n <= 0) return n;
  return curve_common::AxisLineCrossings(*this, horizontal, roots, n, coord, t);
}

namespace {
// V(t) and its derivative S(t) of the conic's first derivative 2V/D^2.
void DerivativeTerms(const TConic& c, const EV& t, EPoint& v, EPoint& s) noexcept {
  const EPoint a{EV(c.Control().x.v - c.Start().x.v), EV(c.Control().y.v - c.Start().y.v)};
  const EPoint f{EV(c.End().x.v - c.Start().x.v), EV(c.End().y.v - c.Start().y.v)};
  const EV& w = c.Weight();
  const EPoint wa = w * a;
  const EV wm1 = w - kEvOne;
  const EPoint lin = f - kEvTwo * wa;
  // At t = 0 V is w(K - P0), so the derivative at the start is 2w(K - P0): the arc leaves towards
  // its control, with a speed in proportion to the weight.
  v = EPoint{wa.x + t * (lin.x + t * (wm1 * f.x)), wa.y + t * (lin.y + t * (wm1 * f.y))};
  s = EPoint{lin.x + (kEvTwo * t) * (wm1 * f.x), lin.y + (kEvTwo * t) * (wm1 * f.y)};
}
}  // namespace

void TConic::DerivativeAt(const EV& t, EPoint& d) const noexcept {
  EPoint v, s;
  DerivativeTerms(*this, t, v, s);
  const EV den = RationalDenominatorAt(t);
  const EV den2 = den * den;
  d = EPoint{(kEvTwo * v.x) / den2, (kEvTwo * v.y) / den2};
}

void TConic::SecondDerivativeAt(const EV& t, EPoint& d) const noexcept {
  EPoint v, s;
  DerivativeTerms(*this, t, v, s);
  const EV den = RationalDenominatorAt(t);
  const EV den3 = (den * den) * den;
  // The quotient rule on 2V/D^2 gives (2SD - 4D'V) / D^3. As D' = 2(1 - w)(2t - 1), the factor 4D'
  // is this k.
  const EV k = (kEvEight * (kEvOne - m_weight)) * (kEvTwo * t - kEvOne);
  d = EPoint{((kEvTwo * s.x) * den - k * v.x) / den3, ((kEvTwo * s.y) * den - k * v.y) / den3};
}

void TConic::ThirdDerivativeAt(const EV&, EPoint& d) const noexcept {
  d = EPoint{kEvZero, kEvZero};
}

// The ellipse data are plain doubles without bounds, so there is nothing to refresh in them.
void TConic::ResetErrors() noexcept {
  m_start = Refreshed(m_start);
  m_end = Refreshed(m_end);
  m_control = Refreshed(m_control);
  m_weight = m_weight.Refreshed();
}

namespace {
// The area between the arc of weight w and its chord as a fraction of the
// area of its control triangle: w (acos w - w sqrt(1 - w^2)) / (1 - w^2)^1.5
// for |w| < 1 (a circular arc of half-angle acos w shows it), continued past
// 1 with acosh (a hyperbola); near 1 its series in x = 1 - w, which gives
// the parabola's 2/3 at w = 1.  0 at w = 0 (the arc is the chord), infinite
// at w = -1 and NaN below (the arc runs through infinity).
double ChordSegmentFraction(double w) noexcept {
  const double x = 1.0 - w;
  // Near w = 1 the closed forms below divide a difference of nearly equal numbers by a vanishing
  // cube. The series runs to x^7, so within this range its remainder is of the order of 1e-16.
  if (Abs(x) < 1e-2) {
    return 2.0 / 3 +
           x * (-4.0 / 15 +
                x * (-6.0 / 35 +
                     x * (-32.0 / 315 +
                          x * (-40.0 / 693 +
                               x * (-32.0 / 1001 + x * (-112.0 / 6435 + x * (-1024.0 / 109395)))))));
  }
  if (w < 1.0) {
    // The product form of sqrt(1 - w^2) keeps its digits near w = 1. For w = 0.5, s is about 0.866
    // and the result about 0.473.
    const double s = std::sqrt(x * (1.0 + w));
    return w * (std::acos(w) - w * s) / (s * s * s);
  }
  const double s = std::sqrt((w - 1.0) * (w + 1.0));
  return w * (w * s - std::acosh(w)) / (s * s * s);
}

// The area term from the weight alone: the chord's term, less the area
// between arc and chord (the control triangle's signed area times the
// fraction above).  Serves every weight above -1.
EV AreaTermFromWeight(const EPoint& p0, const EPoint& p2, const EPoint& k, const EV& w) noexcept {
  // The signed area between the chord and the x axis; the term as a whole is the integral of y dx
  // along the arc.
  const EV chord = kEvHalf * ((p2.x - p0.x) * (p0.y + p2.y));
  const EV triangle = kEvHalf * Cross(k - p0, p2 - p0);
  const double f = ChordSegmentFraction(w.v);
  // The fraction grows steadily with w, so its change across the weight's interval bounds what the
  // weight's error can do. The multiple of epsilon beside it allows for rounding in the formula.
  const double fw = ChordSegmentFraction(w.v + w.e) - ChordSegmentFraction(w.v - w.e);
  const EV fraction(f, 256.0 * kEpsilon * Abs(f) + Abs(fw));
  return chord - fraction * triangle;
}
}  // namespace

EV TConic::GetAreaTerm() const noexcept {
  EPoint c, radii;
  EV theta;
  bool clockwise;
  // Without an ellipse (a weight of 1 within tolerance, above 1, about 0, or
  // a degenerate arc), or beyond a half turn (a negative weight), which the
  // swept angle below cannot tell, the area term comes from the weight.
  if (m_weight.v < 0.0 || !GetConicArcParams(*this, c, radii, theta, clockwise)) {
    return AreaTermFromWeight(m_start, m_end, m_control, m_weight);
  }
  const double st = std::sin(theta.v);
  const double ct = std::cos(theta.v);
  const double et = theta.e;
  // The second-order bound |cos| e + |sin| e^2 / 2 for an angle with error e; the cosine below
  // follows the same pattern.
  const EV sn(st, (Abs(st) * 0.5 * et + Abs(ct)) * et);
  const EV cs(ct, (Abs(ct) * 0.5 * et + Abs(st)) * et);
  EPoint q0 = m_start - c;
  EPoint q2 = m_end - c;
  // Moves both ends into the frame of the ellipse's axes; the divisions by the radii then put them
  // on the unit circle, where the swept angle can be read off.
  EPoint::RotateBack(q0, cs, sn);
  EPoint::RotateBack(q2, cs, sn);
  const EV& rx = radii.x;
  const EV& ry = radii.y;
  q0.x = q0.x / rx;
  q2.x = q2.x / rx;
  q0.y = q0.y / ry;
  q2.y = q2.y / ry;
  // Overrides the quotients of a radius that may be zero, which mean nothing. This has to stay
  // after the divisions.
  if (PossiblyZero(ry)) q0.y = q2.y = kEvZero;
  if (PossiblyZero(rx)) q0.x = q2.x = kEvZero;
  const EV& x0 = q0.x;
  const EV& y0 = q0.y;
  const EV& x2 = q2.x;
  const EV& y2 = q2.y;
  const EV yy = x0 * y2 - x2 * y0;
  const EV xx = x0 * x2 + y0 * y2;
  // atan2 of the cross and dot products gives the signed sweep, at most half a turn either way.
  const double delta = std::atan2(yy.v, xx.v);
  const double deltaErr =
      (Abs(xx.v) * yy.e + Abs(yy.v) * xx.e) / (xx.v * xx.v + yy.v * yy.v);
  const EV d(delta, deltaErr);
  const EV first = (((rx * rx + ry * ry) * sn) * cs) * (y0 * y0 - y2 * y2);
  const EV second =
      (rx * ry) * ((x2 * y2 - x0 * y0) * (kEvOne - kEvTwo * (cs * cs)) + d);
  // The bracket is the area measured from the centre, and the last term shifts it to y = 0. For
  // the unit circle about the origin from (1, 0) to (0, 1), first is 0 and second is pi/2, so the
  // result is -pi/4, negative because x decreases.
  return kEvHalf * (first - second) + c.y * (m_end.x - m_start.x);
}

// Swapping the ends is enough: D(t) is symmetric in t and 1 - t, and the control, weight and
// ellipse serve both directions.
void TConic::Reverse() noexcept { std::swap(m_start, m_end); }

namespace {
// Replaces one end of a conic and keeps its control monotone against it; the
// ellipse data go when the control's side of the end changes.
void SetConicEnd(TConic& c, EPoint& end, const EPoint& p) noexcept {
  EPoint& k = c.Control();
  // The sides must be noted before the end is overwritten. With the end at 0 and the control at 1,
  // moving the end to 2 turns the sign from 1 to -1, and the control is pulled to 2.
  const int oldY = Sign(k.y.v - end.y.v);
  const int oldX = Sign(k.x.v - end.x.v);
  end = p;
  const int newY = Sign(k.y.v - p.y.v);
  const int newX = Sign(k.x.v - p.x.v);
  if (oldY != newY) {
    // When the new end has just reached the control's value, the control already agrees and keeps
    // its own bound. When the two were level before, the control follows the end, so the tangent
    // stays parallel to the axis.
    if (!(oldY != 0 && newY == 0)) k.y = p.y;
    c.UnsetEllipseData();
  }
  if (oldX != newX) {
    if (!(oldX != 0 && newX == 0)) k.x = p.x;
    c.UnsetEllipseData();
  }
}
}  // namespace

void TConic::SetStartPoint(const EPoint& p) noexcept { SetConicEnd(*this, m_start, p); }

void TConic::SetEndPoint(const EPoint& p) noexcept { SetConicEnd(*this, m_end, p); }

bool TConic::IsMonotone() const noexcept {
  return quad_shared::IsMonotone(m_start, m_end, m_control);
}

bool TConic::ForceMonotone() noexcept {
  bool changed = false;
  const auto force = [&](const EV& e0, const EV& e2, EV& k) {
    if (curve_common::PullBetween(e0, e2, k)) {
      // A control that has been pulled no longer belongs to the stored ellipse.
      UnsetEllipseData();
      changed = true;
    }
  };
  force(m_start.y, m_end.y, m_control.y);
  force(m_start.x, m_end.x, m_control.x);
  return changed;
}

TCurve* TConic::NewFromPool(TCurvePool& pools) const noexcept { return pools.NewConic(); }

void TConic::ReleaseToPool(TCurvePool& pools) noexcept { pools.ReleaseConicSlot(this); }

void TConic::SwapXY() noexcept {
  std::swap(m_start.x, m_start.y);
  std::swap(m_end.x, m_end.y);
  std::swap(m_control.x, m_control.y);
}

int TConic::GetControlPoints(EPoint* out) const noexcept {
  out[0] = m_control;
  return 1;
}

void TConic::SetControlPoints(const EPoint* in) noexcept { m_control = in[0]; }

// The start is not passed on, so the path's current point must already be there. Unset ellipse
// data go out as they are, with radii of -1.
void TConic::AppendToPath(SimplePath& path) const noexcept {
  path.NURBSArcToEx(m_weight.v, DPoint{m_control.x.v, m_control.y.v},
                    DPoint{m_end.x.v, m_end.y.v}, m_rotation, m_centre, m_radii);
}

EPoint TConic::GetControlCentroid() const noexcept {
  return quad_shared::GetControlCentroid(m_start, m_end, m_control);
}

EV TConic::GetLength() const noexcept {
  const EV legs = EPoint::Length(m_control - m_start) + EPoint::Length(m_end - m_control);
  const EV chord = EPoint::Length(m_end - m_start);
  const double w = m_weight.v;
  {
    // Straight within its bounds: legs and chord agree to rounding.  (With a
    // negative weight the arc leaves its control triangle, and the test says
    // nothing.)
    const EV b = legs - chord;
    const double ab = Abs(b.v);
    const double e = b.e;
    if (w >= 0.0 && ab * ab <= kLooseFactor * ((ab + e) * e + ab * e)) {
      // For a flat arc, a third of the legs plus two thirds of the chord lies between the two
      // lengths, which agree within their bounds here.
      return (legs + kEvTwo * chord) * kEvThird;
    }
  }
  // Otherwise integrate the speed 2 |V(t)| / D(t)^2 (halving until legs and
  // chord agree to rounding would take some 10^4 pieces).  D is least at
  // t = 1/2 for a weight below 1; at a weight of -1 or less it reaches 0 and
  // the arc runs through infinity.
  const double dMin = w < 1.0 ? 0.5 * (1.0 + w) : 1.0;
  if (dMin <= 0.0) {
    const double inf = std::numeric_limits<double>::infinity();
    return EV(inf, inf);
  }
  const double ax = m_control.x.v - m_start.x.v, ay = m_control.y.v - m_start.y.v;
  const double fx = m_end.x.v - m_start.x.v, fy = m_end.y.v - m_start.y.v;
  const double wax = w * ax, way = w * ay;
  const double lx = fx - 2.0 * wax, ly = fy - 2.0 * way;
  const double qx = (w - 1.0) * fx, qy = (w - 1.0) * fy;
  const double g = 2.0 * (1.0 - w);
  const auto speed = [=](double t) noexcept {
    const double vx = wax + t * (lx + t * qx), vy = way + t * (ly + t * qy);
    const double d = 1.0 - t * (g * (1.0 - t));
    return 2.0 * std::sqrt(vx * vx + vy * vy) / (d * d);
  };
  // The sizes of V's coefficients added up bound |V| on 0 to 1, and dMin bounds D from below. The
  // scale is thus an upper bound on the speed, and over a unit interval on the length too, which
  // makes the tolerance relative.
  const double scale =
      2.0 * (((Abs(wax) + Abs(way)) + (Abs(lx) + Abs(ly))) + (Abs(qx) + Abs(qy))) / (dMin * dMin);
  const double tolerance = curve_detail::kArcLengthTolerance * scale;
  double truncation = 0.0;
  const double length = curve_detail::ArcLength(speed, 0.0, 1.0, tolerance, truncation);
  // Moving the points within their bounds changes the length by at most the
  // legs' bounds, and the weight by at most legs / dMin^2 per unit.
  return EV(length, (((legs.e + m_weight.e * legs.v / (dMin * dMin)) + truncation) + tolerance));
}

bool TConic::SplitOverlap(bool reverseThis, TCurve& other, bool reverseOther, bool,
                          TCurvePool& pools, TCurve*& before, TCurve*& common, TCurve*& after,
                          int& code) noexcept {
  code = 0;
  if (other.GetTypeRank() > kRankConic) return false;
  // One probe settles a straight partner and three a curved one, for the reasons given in
  // IsSameCurve.
  const int probes = other.GetDegree() == 1 ? 1 : 3;
  return curve_detail::SplitCurvedOverlap(*this, reverseThis, other, reverseOther, pools, probes,
                                          true, before, common, after, code);
}

// --- free functions -------------------------------------------------------------------

bool GetConicArcParams(const TConic& conic, EPoint& centre, EPoint& radii, EV& rotation,
                       bool& clockwise) noexcept {
  if (conic.HasEllipseData()) {
    radii = FreshPoint(conic.Radii().x, conic.Radii().y);
    centre = FreshPoint(conic.Centre().x, conic.Centre().y);
    rotation = EV(conic.Rotation());
  } else {
    const EPoint& k = conic.Control();
    const EPoint a = conic.Start() - k;
    const EPoint b = conic.End() - k;
    const EV h = conic.Weight() * conic.Weight();
    // A square weight about 1 (a parabola) or above it (a hyperbola), or
    // about 0 (the chord): no ellipse.
    if (h.e >= Abs(h.v - 1.0) || !CertainlyPositive(h) || CertainlyGreater(h, kEvOne)) {
      return false;
    }
    // The centre lies on the line from the control through the chord's midpoint. For P0 = (2, 0),
    // K = (2, 1), P2 = (0, 1) and w^2 = 0.5, lambda is 1, a = (0, -1) and b = (-2, 0), so the
    // centre is (0, 0).
    const EV lambda = kEvHalf / (kEvOne - h);
    centre = k + lambda * (a + b);
    const EPoint amb = a - b;
    const EV bigA = amb.x * amb.x + amb.y * amb.y;
    const EV dt = Dot(a, b);
    const EV j = a.x * b.y - b.x * a.y;
    EV s[2];
    const int n = TPolynomRootFinder::QuadraticRealRoots(
        kEvTwo * (j * j), -(bigA / h + kEvFour * dt), (kEvTwo * (kEvOne - h)) / h, s, false);
    if (n != 2) return false;
    // Each root gives one radius. In the example above the equation is 8s^2 - 10s + 2 = 0 with the
    // roots 1 and 0.25, hence the radii 1 and 2.
    radii = EPoint{Sqrt(lambda / s[0]), Sqrt(lambda / s[1])};
    // Radii that agree within their bounds make a circle, which has no first axis; the direction
    // computed below would be noise.
    if (Abs(radii.x.v - radii.y.v) <= radii.x.e + radii.y.e) {
      rotation = kEvZero;
    } else {
      const EV x = kEvHalf / h;
      EV alpha = x - s[0] * (a.x * a.x + a.y * a.y);
      EV beta = x - s[0] * (b.x * b.x + b.y * b.y);
      // The larger factor is kept and the smaller one rebuilt from the dot product, so that v does
      // not shrink to rounding noise. With s[0] = 1 in the example, alpha is 0 and beta -3; v =
      // (0, 3) gives a rotation of pi/2, the axis of radius 1.
      if (Abs(beta.v) - Abs(alpha.v) > kLooseFactor * (alpha.e + beta.e)) {
        alpha = (s[0] * dt - x) + kEvOne;
      } else {
        beta = (s[0] * dt - x) + kEvOne;
      }
      const EPoint v = beta * a + alpha * b;
      const double r = std::atan2(v.y.v, v.x.v);
      rotation =
          EV(r, (Abs(v.x.v) * v.y.e + Abs(v.y.v) * v.x.e) / (v.x.v * v.x.v + v.y.v * v.y.v));
    }
  }
  const EPoint& p0 = conic.Start();
  const EPoint& p2 = conic.End();
  // The sign of the cross product of start and end seen from the centre. From (1, 0) to (0, 1)
  // about the origin it is 1, so not clockwise; an exact half turn gives 0 and also counts as not
  // clockwise.
  clockwise = (p2.y.v - centre.y.v) * (p0.x.v - centre.x.v) -
                  (p2.x.v - centre.x.v) * (p0.y.v - centre.y.v) <
              0.0;
  return true;
}

bool DemoteToBezier2(TCurve& curve) noexcept {
  if (curve.GetTypeRank() != kRankConic) return false;
  TConic& conic = static_cast<TConic&>(curve);
  if (conic.IsElliptic()) return false;
  // Copies, not references: the conic is destroyed before the new curve is built in its place.
  const EPoint p0 = conic.Start();
  const EPoint p2 = conic.End();
  const EPoint k = conic.Control();
  conic.~TConic();
  // The weight and ellipse data are gone from here on. The address stays valid as a TCurve, but
  // pointers of type TConic to it must no longer be used.
  new (static_cast<void*>(&curve)) TConicSlotBezier2(p0, p2, k);
  return true;
}

int ConicCoordinateRoots(bool verticalLine, const EV& h, const EV& u0, const EV& u1,
                         const TConic& conic, EV* sideParams, EV* conicParams) noexcept {
  if (u1.v == u0.v) return 0;  // a side of no length meets nothing
  const EV& c0 = verticalLine ? conic.Start().x : conic.Start().y;
  const EV& c1 = verticalLine ? conic.Control().x : conic.Control().y;
  const EV& c2 = verticalLine ? conic.End().x : conic.End().y;
  const EV& w = conic.Weight();
  // Coefficients of N(t) - h D(t) on the axis across the line, this time with the bounds of the
  // points, the weight and h carried along.
  const EV g1 = (c1 * w - c0) * kEvTwo;
  const EV g = (kEvOne - w) * kEvTwo;
  const EV a2 = ((c2 - g1) - c0) - g * h;
  const EV a1 = g1 + g * h;
  const EV a0 = c0 - h;
  EV roots[2];
  const int n = TPolynomRootFinder::QuadraticRealRoots(a2, a1, a0, roots, true);
  // Also turns the solver's negative answer into no crossings.
  if (n < 1) return 0;
  EV s[2];
  const EV span = u1 - u0;
  for (int i = 0; i < n; ++i) {
    const EPoint p = conic.PointAt(roots[i]);
    const EV& other = verticalLine ? p.y : p.x;
    // The position along the piece, 0 at u0 and 1 at u1: between 2 and 6, a crossing at 3 gives
    // 0.25. The roots belong to the whole line, so values outside 0 to 1 can occur. The early
    // return above keeps span from being zero.
    s[i] = (other - u0) / span;
  }
  return segment_curve_detail::AcceptAndMerge(s, roots, n, sideParams, conicParams);
}

}  // namespace Lattix
