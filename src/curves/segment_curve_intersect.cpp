// Where a straight segment meets a quadratic, a cubic or a conic.
//
// Each routine builds the polynomial in the curve parameter whose roots are
// where the curve meets the segment's line, finds its roots, and maps every
// root's curve point to a parameter on the segment.
#include "curves/segment_curve_intersect.h"

#include <cmath>

#include "curves/intersect_exact.h"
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
  // The average of two parameters, with a bound that still covers what
  // either of them covered.
  const auto average = [](const EV& a, const EV& b) {
    EV m = (a + b) * kEvHalf;
    const double reach = Abs(a.v - b.v) * 0.5 + (a.e > b.e ? a.e : b.e);
    if (reach > m.e) m.e = reach;
    return m;
  };
  const auto merge = [&](int i, int j) {
    // Pair j joins pair i (their average takes i's place); later pairs move up.
    ks[i] = average(ks[i], ks[j]);
    kt[i] = average(kt[i], kt[j]);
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

// Newton steps of the pair refinement, and how far they may move a pair.
constexpr int kRefineSteps = 8;
constexpr double kRefineReach = 1e-3;

inline double Residual(const EPoint& p, const EPoint& q) noexcept {
  const double x = Abs(p.x.v - q.x.v);
  const double y = Abs(p.y.v - q.y.v);
  return x > y ? x : y;
}

// Newton steps on segment(s) = curve(t) from the pair's values, while they
// bring the two points closer; s and t take the values where they came
// closest (within reach of the start).  Nothing moves when the points
// already agree within their bounds: a step cannot tell more than that.
void RefinePair(const TSegment& segment, const TCurve& curve, double& s, double& t) noexcept {
  double best = 0.0;
  double cs = s, ct = t;
  for (int i = 0; i <= kRefineSteps; ++i) {
    const EPoint p = segment.PointAt(EV(cs, 0.0));
    const EPoint q = curve.PointAt(EV(ct, 0.0));
    const double fx = p.x.v - q.x.v;
    const double fy = p.y.v - q.y.v;
    if (i == 0) {
      if (Abs(fx) <= p.x.e + q.x.e && Abs(fy) <= p.y.e + q.y.e) return;
      best = Residual(p, q);
    } else {
      const double r = Residual(p, q);
      if (!(r < best)) return;
      best = r;
      s = cs;
      t = ct;
      if (Abs(fx) <= p.x.e + q.x.e && Abs(fy) <= p.y.e + q.y.e) return;
    }
    if (i == kRefineSteps) return;
    EPoint dp, dq;
    segment.DerivativeAt(EV(cs, 0.0), dp);
    curve.DerivativeAt(EV(ct, 0.0), dq);
    // segment'(s) ds - curve'(t) dt = -(segment(s) - curve(t)).
    const double det = dq.x.v * dp.y.v - dp.x.v * dq.y.v;
    if (!(Abs(det) > 0.0) || !std::isfinite(det)) return;
    cs += (fx * dq.y.v - dq.x.v * fy) / det;
    ct += (fx * dp.y.v - fy * dp.x.v) / det;
    if (!(Abs(cs - s) <= kRefineReach && Abs(ct - t) <= kRefineReach)) return;
  }
}

inline EV WithFreshFloor(double v, double e) noexcept {
  const double fresh = Abs(v) * kEpsilon;
  return EV(v, e > fresh ? e : fresh);
}

// How far a bracket around a root may grow before the pair is left alone.
constexpr double kBracketReach = 1e-3;

// The line of the segment: start s0 and slope k across the direction (see
// Across).
struct TSegmentLine {
  EPoint s0;
  EV k;
  bool alongX;
  // The curve point's offset across the line, with its bound.
  EV Offset(const EPoint& p) const noexcept {
    return Across(EPoint{p.x - s0.x, p.y - s0.y}, k, alongX);
  }
};

// The line through s0 along d, its slope taken against the larger of d's
// coordinates.
inline TSegmentLine LineAlong(const EPoint& s0, const EPoint& d) noexcept {
  const bool alongX = Abs(d.x.v) > Abs(d.y.v);
  return TSegmentLine{s0, alongX ? d.y / d.x : d.x / d.y, alongX};
}

// Where the crossing is too shallow for the second-order picture: curve
// points at doubling distances r from t on both sides.  When t's point lies
// certainly on one side of the segment's line, until one lies certainly on
// the other (a crossing lies between).  Else until both lie well clear of
// the line: within r of t the curve is within rounding of the line, and the
// crossings near t lie there (where the curve only touches the line, that
// stretch is where they meet within rounding).  t's bound becomes r, and
// s's covers the segment parameter of every curve point that near.  False,
// with nothing changed, when no r within reach will do.
template <class Curve>
bool BracketCrossing(const TSegmentLine& line, const EPoint& d, const Curve& curve, EV& s,
                     EV& t) noexcept {
  const double fresh = Abs(t.v) * kEpsilon;
  double r = t.e > fresh ? t.e : fresh;
  if (!(r > 0.0)) r = kEpsilon * kEpsilon;
  // -1 or 1 when the curve's point at t + h lies certainly below or above
  // the line by more than margin times its bound, else 0.
  const auto side = [&](double h, double margin) {
    const EV g = line.Offset(curve.PointAt(EV(t.v + h, 0.0)));
    const double e = g.e * margin;
    return g.v < -e ? -1 : g.v > e ? 1 : 0;
  };
  const int middle = side(0.0, 1.0);
  for (; r <= kBracketReach; r *= 2.0) {
    if (middle != 0) {
      if (side(-r, 1.0) == -middle || side(r, 1.0) == -middle) break;
    } else {
      // Well clear of the line on both sides, so that rounding alone does
      // not end the stretch.
      if (side(-r, 2.0) != 0 && side(r, 2.0) != 0) break;
    }
  }
  if (!(r <= kBracketReach)) return false;
  // The segment parameter moves by at most the curve's travel along the
  // measured coordinate, over |d| in that coordinate.
  EPoint dc, d2, d3;
  curve.DerivativeAt(EV(t.v, 0.0), dc);
  curve.SecondDerivativeAt(EV(t.v, 0.0), d2);
  curve.ThirdDerivativeAt(EV(t.v, 0.0), d3);
  const bool alongX = Abs(d.x.v) > Abs(d.y.v);
  const EV& v1 = alongX ? dc.x : dc.y;
  const EV& v2 = alongX ? d2.x : d2.y;
  const EV& v3 = alongX ? d3.x : d3.y;
  const double dLow = Abs(alongX ? d.x.v : d.y.v) * (1.0 - 4.0 * kEpsilon);
  // |c'| over the bracket, with a margin for the conic's higher terms.
  const double speed = Abs(v1.v) + v1.e + 2.0 * r * (Abs(v2.v) + v2.e + r * (Abs(v3.v) + v3.e));
  const double ds = s.e + speed * r / dLow * (1.0 + 8.0 * kEpsilon);
  if (!std::isfinite(ds)) return false;
  if (r > t.e) t.e = r;
  if (ds > s.e) s.e = ds;
  return true;
}

// The root's pair, taken onto both curves by Newton steps, with bounds that
// cover the meeting point: along a shallow crossing a root that is close
// across the curves can still be far along them, and the root finder's
// bounds do not say how far.  Where the crossing is too shallow for that,
// a bracket on the curve certifies it; where the curve only touches the
// line within rounding, the pair stays as the roots gave it.
template <class Curve>
void CoverMeetingPoint(const TSegment& segment, const TSegmentLine& line, const EPoint& d,
                       const Curve& curve, EV& s, EV& t) noexcept {
  double rs = s.v, rt = t.v;
  RefinePair(segment, curve, rs, rt);
  EV cs = WithFreshFloor(rs, s.e);
  EV ct = WithFreshFloor(rt, t.e);
  if (WidenCrossingBounds(segment, curve, cs, ct)) {
    s = cs;
    t = ct;
    return;
  }
  EV bt = WithFreshFloor(t.v, t.e);
  EV bs = WithFreshFloor(s.v, s.e);
  if (BracketCrossing(line, d, curve, bs, bt)) {
    s = bs;
    t = bt;
  }
}

// Roots this far outside [0, 1] are dropped whatever their bounds.
inline bool NearWindow(double v) noexcept { return Abs(v - 0.5) < 0.6; }

template <class Curve>
int MapRoots(const TSegment& segment, const Curve& curve, const EPoint& s0, const EPoint& d,
             const EV* roots, int n, EV* segmentParams, EV* curveParams) noexcept {
  const TSegmentLine line = LineAlong(s0, d);
  EV s[3], t[3];
  for (int i = 0; i < n; ++i) {
    t[i] = roots[i];
    s[i] = SegmentParameterOf(curve.PointAt(roots[i]), s0, d);
    if (NearWindow(s[i].v) && NearWindow(t[i].v)) {
      CoverMeetingPoint(segment, line, d, curve, s[i], t[i]);
    }
  }
  // Refinement may swap two nearly equal roots: keep the curve order.
  for (int i = 1; i < n; ++i) {
    for (int j = i; j > 0 && t[j].v < t[j - 1].v; --j) {
      const EV ts = t[j], ss = s[j];
      t[j] = t[j - 1];
      s[j] = s[j - 1];
      t[j - 1] = ts;
      s[j - 1] = ss;
    }
  }
  return AcceptAndMerge(s, t, n, segmentParams, curveParams);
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
  const TSegmentLine line = LineAlong(s0, d);
  const EV& k = line.k;
  const bool alongX = line.alongX;
  EV roots[2];
  const int n = TPolynomRootFinder::QuadraticRealRoots(Across(q2, k, alongX), Across(q1, k, alongX),
                                                       Across(q0, k, alongX), roots, true);
  if (n <= 0) return 0;
  return MapRoots(segment, curve, s0, d, roots, n, segmentParams, curveParams);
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
  const TSegmentLine line = LineAlong(s0, d);
  const EV& k = line.k;
  const bool alongX = line.alongX;
  EV roots[3];
  const int n = TPolynomRootFinder::CubicRealRoots(Across(q3, k, alongX), Across(q2, k, alongX),
                                                   Across(q1, k, alongX), Across(q0, k, alongX),
                                                   roots);
  if (n <= 0) return 0;
  return MapRoots(segment, curve, s0, d, roots, n, segmentParams, curveParams);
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
  return MapRoots(segment, conic, s0, d, roots, n, segmentParams, curveParams);
}

}  // namespace Lattix
