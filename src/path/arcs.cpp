// Elliptic arcs and rational quadratic Beziers appended to paths.
#include "path/arcs.h"

#include "curves/conic.h"

#include <lattix/shapes.h>
#include <lattix/simple_path.h>

#include <cmath>

namespace Lattix {
namespace {

constexpr double kTwoPi = 6.283185307179586;
// Arc pieces are at most a third of a turn, so that the tangents at their
// ends always meet well away from the arc.
constexpr double kOneThirdTurn = 2.0943951023931953;   // 2*pi/3
constexpr double kTwoThirdsTurn = 4.1887902047863905;  // 4*pi/3
constexpr double kThird = 0.3333333333333333;
// Sweeps within this many radians of a full turn or of zero are taken as
// exactly that.
constexpr double kSweepTolerance = 0.001;
// Weights within this many ulps (relative) of 1 make parabolas.
constexpr double kWeightTolerance = 1000.0;

// Both coordinates equal with factor 1 on their bounds.
bool SameWithinBounds(const EPoint& p, const EPoint& q) noexcept {
  return std::fabs(p.x.v - q.x.v) <= p.x.e + q.x.e &&
         std::fabs(p.y.v - q.y.v) <= p.y.e + q.y.e;
}

// True when the unit-circle point p is off the circle: |x^2 + y^2 - 1|
// exceeds the bound of x^2 + y^2.  A NaN coordinate counts as off.
bool OffUnitCircle(const EPoint& p) noexcept {
  const EV r2 = p.x * p.x + p.y * p.y;
  return !(std::fabs(r2.v - 1.0) <= r2.e);
}

// A radius of no extent: |r*2^-52| >= |r| holds only for 0; NaN and infinite
// radii cannot make an ellipse either.
bool DegenerateRadius(double r) noexcept {
  return !std::isfinite(r) || std::fabs(r * kEpsilon) >= std::fabs(r);
}

void AppendConicNodes(SimplePath& path, double w, double rotation,
                      const DPoint& centre, const DPoint& radii,
                      const DPoint& control, const DPoint& end) noexcept {
  path.AddElement(PathElementConic, DPoint{w, rotation});
  path.AddElement(PathElementConic, centre);
  path.AddElement(PathElementConic, radii);
  path.AddElement(PathElementConic, control);
  path.AddElement(PathElementConic, end);
}

}  // namespace

void RotationCosSin(double angle, EV& c, EV& s) noexcept {
  const double cv = std::cos(angle);
  const double sv = std::sin(angle);
  const double o = std::fabs(angle * kEpsilon);
  c = EV(cv, (std::fabs(sv) + std::fabs(cv) * o / 2.0) * o);
  s = EV(sv, (std::fabs(cv) + std::fabs(sv) * o / 2.0) * o);
}

bool SolveArcCentre(const DPoint& start, const DPoint& end, DPoint& radii,
                    const EV& c, const EV& s, bool sweep,
                    SimplePath::enumArcType type, DPoint& centre) noexcept {
  EV rx(radii.x);
  EV ry(radii.y);
  EV rx2 = rx * rx;
  EV ry2 = ry * ry;
  // Both radii must have extent: each is a divisor below.
  if (PossiblyZero(rx2 + ry2) || PossiblyZero(rx2) || PossiblyZero(ry2)) return false;

  // Half the chord, in the ellipse's axes.
  EPoint h{(EV(end.x) - EV(start.x)) * EV(0.5), (EV(end.y) - EV(start.y)) * EV(0.5)};
  EPoint::RotateBack(h, c, s);
  const EV x2 = h.x * h.x;
  const EV y2 = h.y * h.y;
  if (PossiblyZero(x2 + y2)) return false;  // the end points coincide

  // Lambda > 1: the radii cannot span the chord; scale them up to fit.
  const EV lambda = x2 / rx2 + y2 / ry2;
  if (lambda.v - 1.0 > (lambda - kEvOne).e) {
    const EV scale = Sqrt(lambda);
    rx = rx * scale;
    ry = ry * scale;
    rx2 = rx * rx;
    ry2 = ry * ry;
    radii = DPoint{rx.v, ry.v};
  }

  const EV denom = rx2 * y2 + ry2 * x2;
  const EV q = (rx2 * ry2 - denom) / denom;
  // q zero within its bound: the chord is a diameter (radii that just fit,
  // or were just enlarged), and the centre is the chord's midpoint.  The
  // square root of such a q would only carry the rounding of the enlargement
  // into the centre (sqrt(1e-16) = 1e-8).  A q certainly negative (rounding
  // alone can leave one there) is taken as 0 too, rather than a NaN centre.
  EV k = CertainlyPositive(q) ? Sqrt(q) : kEvZero;
  if ((!sweep && type == SimplePath::ArcTypeOtherSide) ||
      (sweep && type != SimplePath::ArcTypeOtherSide)) {
    k = -k;
  }
  EPoint offset{k * rx * h.y / ry, -k * ry * h.x / rx};
  EPoint::Rotate(offset, c, s);
  centre = DPoint{offset.x.v + (start.x + end.x) * 0.5,
                  offset.y.v + (start.y + end.y) * 0.5};
  return true;
}

bool SimplePath::ArcTo(const DPoint& end, const DPoint& radii,
                       const DPoint& centre, double rotation, bool sweep,
                       enumArcType type) noexcept {
  ResetCachedBounds();
  if (IsEmpty()) {
    MoveTo(end);
    return false;
  }
  const DPoint start = Back().point;
  const double phi = rotation;

  // A zero radius (either one: a zero second radius would divide by zero
  // below) or a rotation without a cosine gives a line.
  if (DegenerateRadius(radii.x) || DegenerateRadius(radii.y) || !std::isfinite(phi)) {
    LineTo(end);
    return false;
  }

  EV c;
  EV n;
  RotationCosSin(phi, c, n);
  EPoint e{EV(end.x) - EV(centre.x), EV(end.y) - EV(centre.y)};
  EPoint s{EV(start.x) - EV(centre.x), EV(start.y) - EV(centre.y)};
  EPoint::RotateBack(e, c, n);
  EPoint::RotateBack(s, c, n);

  if (type != ArcTypeFullTurn && SameWithinBounds(e, s)) {
    LineTo(end);
    return false;
  }

  const EV erx(radii.x);
  const EV ery(radii.y);
  e.x = e.x / erx;
  s.x = s.x / erx;
  e.y = e.y / ery;
  s.y = s.y / ery;
  if (PossiblyZero(e.x) && PossiblyZero(e.y) && PossiblyZero(s.x) && PossiblyZero(s.y)) {
    LineTo(end);
    return false;
  }

  bool onGivenCentre = true;
  DPoint r = radii;
  DPoint ctr = centre;
  double xs = s.x.v, ys = s.y.v, xe = e.x.v, ye = e.y.v;
  if (OffUnitCircle(e) || OffUnitCircle(s)) {
    if (!SolveArcCentre(start, end, r, c, n, sweep, type, ctr)) {
      LineTo(end);
      return false;
    }
    onGivenCentre = false;
    const double cp = std::cos(phi);
    const double sp = std::sin(phi);
    xs = ((start.x - ctr.x) * cp + (start.y - ctr.y) * sp) / r.x;
    ys = ((start.y - ctr.y) * cp - (start.x - ctr.x) * sp) / r.y;
    xe = ((end.x - ctr.x) * cp + (end.y - ctr.y) * sp) / r.x;
    ye = ((end.y - ctr.y) * cp - (end.x - ctr.x) * sp) / r.y;
  }

  const double angleEnd0 = std::atan2(ye, xe);
  const double angleStart0 = std::atan2(ys, xs);
  double angleStart = angleStart0;
  double angleEnd = angleEnd0;
  if (sweep && angleEnd > angleStart) angleStart += kTwoPi;
  if (!sweep && angleEnd < angleStart) angleEnd += kTwoPi;
  double sweepAngle = angleEnd - angleStart;
  double size = std::fabs(sweepAngle);

  if (type == ArcTypeOtherSide && std::fabs(size - kTwoPi) < kSweepTolerance) {
    LineTo(end);
    return onGivenCentre;
  }
  if (type == ArcTypeFullTurn && size <= kSweepTolerance) {
    sweepAngle += sweep ? -kTwoPi : kTwoPi;
    size = std::fabs(sweepAngle);
  }
  if (!std::isfinite(sweepAngle)) {  // only NaN input reaches this
    LineTo(end);
    return false;
  }

  int pieces = 1;
  if (size > kTwoThirdsTurn) {
    pieces = 3;
    sweepAngle *= kThird;
  } else if (size > kOneThirdTurn) {
    pieces = 2;
    sweepAngle *= 0.5;
  }
  const double w = std::cos(sweepAngle / 2.0);

  const double rx = r.x;
  const double ry = r.y;
  const double cphi = std::cos(phi);
  const double sphi = std::sin(phi);
  auto pointAt = [&](double a) {
    const double ca = std::cos(a);
    const double sa = std::sin(a);
    return DPoint{ctr.x + (ca * rx * cphi - sa * ry * sphi),
                  ctr.y + (ca * rx * sphi + sa * ry * cphi)};
  };
  auto tangentAt = [&](double a) {
    const double ca = std::cos(a);
    const double sa = std::sin(a);
    return DPoint{-sa * rx * cphi - ca * ry * sphi, -sa * rx * sphi + ca * ry * cphi};
  };

  DPoint z = start;
  DPoint t0 = tangentAt(angleStart);
  double a = angleStart;
  for (int i = 0; i < pieces; ++i) {
    DPoint p;
    if (i + 1 < pieces) {
      a += sweepAngle;
      p = pointAt(a);
    } else {
      a = angleEnd;
      p = end;
    }
    const DPoint t1 = tangentAt(a);
    // The control point is where the end tangents meet.
    const double lambda = ((p.y - z.y) * t1.x - (p.x - z.x) * t1.y) /
                          (t0.y * t1.x - t1.y * t0.x);
    DPoint control{z.x + lambda * t0.x, z.y + lambda * t0.y};
    if (!std::isfinite(control.x) || !std::isfinite(control.y)) {
      // Parallel tangents: a piece of no sweep, straight from z to p.
      control = DPoint{(z.x + p.x) * 0.5, (z.y + p.y) * 0.5};
    }
    AppendConicNodes(*this, w, phi, ctr, r, control, p);
    z = p;
    t0 = t1;
  }
  AddCurveTypes(PathElementConic);
  ResetCachedBounds();
  return onGivenCentre;
}

void SimplePath::NURBSArcToEx(double w, const DPoint& control, const DPoint& end,
                              double rotation, const DPoint& centre,
                              const DPoint& radii) noexcept {
  const double a = std::fabs(w * kEpsilon);
  if (1.0 - w <= kWeightTolerance * (a + kEpsilon)) {
    Bezier2To(control, end);  // a parabola (or a hyperbola, taken as one)
  } else if (w > kWeightTolerance * a) {
    AppendConicNodes(*this, w, rotation, centre, radii, control, end);
    AddCurveTypes(PathElementConic);
    ResetCachedBounds();
  } else {
    LineTo(end);
  }
}

void SimplePath::NURBSArcTo(double w, const DPoint& control, const DPoint& end) noexcept {
  NURBSArcToEx(w, control, end, 0.0, DPoint{0.0, 0.0}, DPoint{-1.0, -1.0});
}

void SimplePath::NURBSArcTo(const DPoint pts[3]) noexcept {
  NURBSArcTo(pts[0].x, pts[1], pts[2]);
}

void GetEllipticArcPoint(const DPoint& start, const DPoint& control,
                         const DPoint& end, const double& w, const double& t,
                         DPoint& out) noexcept {
  const TConic conic(FreshPoint(start.x, start.y), FreshPoint(end.x, end.y),
                     FreshPoint(control.x, control.y), EV(w));
  const EPoint p = conic.PointAt(EV(t));
  out = DPoint{p.x.v, p.y.v};
}

bool CalcEllipticArcParams(const DPoint& start, const DPoint& control,
                           const DPoint& end, const double& w, DPoint& centre,
                           DPoint& radii, double& rotation,
                           bool& orientation) noexcept {
  TConic conic(FreshPoint(start.x, start.y), FreshPoint(end.x, end.y),
               FreshPoint(control.x, control.y), EV(w));
  conic.SetEllipseData(rotation, centre, radii);
  EPoint c;
  EPoint r;
  EV angle;
  bool clockwise = false;
  if (!GetConicArcParams(conic, c, r, angle, clockwise)) return false;
  centre = DPoint{c.x.v, c.y.v};
  radii = DPoint{r.x.v, r.y.v};
  rotation = angle.v;
  orientation = clockwise;
  return true;
}

void RecalcBezierQuadraticToCubic(const DPoint& start, const DPoint& control,
                                  const DPoint& end, DPoint& c1,
                                  DPoint& c2) noexcept {
  const DPoint s = start;
  const DPoint k = control;
  const DPoint e = end;
  const DPoint first{(s.x + 2.0 * k.x) * kThird, (s.y + 2.0 * k.y) * kThird};
  c1 = first;
  c2 = DPoint{first.x + (e.x - s.x) * kThird, first.y + (e.y - s.y) * kThird};
}

}  // namespace Lattix
