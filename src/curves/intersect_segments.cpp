#include "curves/intersect_segments.h"

#include <cmath>

#include "curves/bezier2.h"
#include "curves/bezier3.h"
#include "curves/conic.h"
#include "curves/intersect_exact.h"
#include "curves/rational.h"
#include "curves/segment_curve_intersect.h"

namespace Lattix {
namespace {

bool IsFinitePoint(const EPoint& p) noexcept {
  return std::isfinite(p.x.v) && std::isfinite(p.y.v);
}

// t certainly below zero or certainly above one.
bool CertainlyOutsideUnit(const EV& t) noexcept {
  return CertainlyGreater(t, kEvOne) || CertainlyLess(t, kEvZero);
}

// q to a double within half a unit in its last place (and a little):
// ToDouble reads only the top digits of each part and can be off by more
// than the bound |t|*2^-52 that the result claims, so the exact remainder
// adds one correction.  scratch is overwritten.
double NearestDouble(const TRational& q, TRational& scratch) noexcept {
  const double t = q.ToDouble();
  if (!std::isfinite(t)) return t;
  scratch.Assign(q);
  scratch.SubtractDouble(t);
  const double r = scratch.ToDouble();
  if (scratch.Failed() || !std::isfinite(r)) return t;
  return t + r;
}

}  // namespace

int IntersectSegmentSegmentE(const TSegment& a, const TSegment& b, EV& tA, EV& tB) noexcept {
  const EPoint& a0 = a.Start();
  const EPoint& a1 = a.End();
  const EPoint& b0 = b.Start();
  const EPoint& b1 = b.End();
  if (!IsFinitePoint(a0) || !IsFinitePoint(a1) || !IsFinitePoint(b0) || !IsFinitePoint(b1)) {
    return 0;
  }

  // Directions and offset from the double differences, each with the fresh
  // bound |d|*2^-52.
  const EV dAx(a1.x.v - a0.x.v);
  const EV dAy(a1.y.v - a0.y.v);
  const EV dBx(b1.x.v - b0.x.v);
  const EV dBy(b1.y.v - b0.y.v);
  const EV d0x(b0.x.v - a0.x.v);
  const EV d0y(b0.y.v - a0.y.v);

  const EV cross = dBx * dAy - dBy * dAx;
  if (PossiblyZero(cross)) {
    // Parallel within the bounds: only a shared end point counts.
    const EPoint* ends[4][2] = {{&a0, &b0}, {&a0, &b1}, {&a1, &b1}, {&a1, &b0}};
    const EV params[4][2] = {{kEvZero, kEvZero}, {kEvZero, kEvOne}, {kEvOne, kEvOne},
                             {kEvOne, kEvZero}};
    for (int i = 0; i < 4; ++i) {
      if (PointsEqualWithin(*ends[i][0], *ends[i][1])) {
        tA = params[i][0];
        tB = params[i][1];
        return 1;
      }
    }
    return 0;
  }

  const EV inv = kEvOne / cross;
  tA = inv * (d0y * dBx - d0x * dBy);
  tB = inv * (d0y * dAx - d0x * dAy);
  if (CertainlyOutsideUnit(tA) || CertainlyOutsideUnit(tB)) return 0;

  if (cross.e / std::fabs(cross.v) <= kSegmentCrossRelativeLimit &&
      tA.e <= kSegmentParameterErrorLimit && tB.e <= kSegmentParameterErrorLimit) {
    return 1;
  }

  // Ill-conditioned: the exact parameters replace the error-bounded ones
  // (which stay when the exact cross product turns out zero).
  IntersectSegmentSegmentExact(a, b, tA, tB);
  if (CertainlyOutsideUnit(tA) || CertainlyOutsideUnit(tB)) return 0;
  return 1;
}

int IntersectSegmentSegmentExact(const TSegment& a, const TSegment& b, EV& tA, EV& tB) noexcept {
  intersect_detail::Count(intersect_detail::ECount::kSegmentExact);
  const EPoint& a0 = a.Start();
  const EPoint& a1 = a.End();
  const EPoint& b0 = b.Start();
  const EPoint& b1 = b.End();

  // Every value below is a sum or product of at most four doubles, far inside
  // the rationals' inline digits: nothing is allocated.
  TRational dAx, dAy, dBx, dBy, d0x, d0y;
  dAx.FromDouble(a1.x.v);
  dAx.SubtractDouble(a0.x.v);
  dAy.FromDouble(a1.y.v);
  dAy.SubtractDouble(a0.y.v);
  dBx.FromDouble(b1.x.v);
  dBx.SubtractDouble(b0.x.v);
  dBy.FromDouble(b1.y.v);
  dBy.SubtractDouble(b0.y.v);
  d0x.FromDouble(b0.x.v);
  d0x.SubtractDouble(a0.x.v);
  d0y.FromDouble(b0.y.v);
  d0y.SubtractDouble(a0.y.v);

  // X = dB.x*dA.y - dA.x*dB.y.
  TRational cross = TRational::Multiply(dBx, dAy);
  {
    const TRational t = TRational::Multiply(dAx, dBy);
    cross.Subtract(t);
  }
  if (cross.Failed() || cross.IsZero()) return 0;

  // tA = (dB.x*d0.y - d0.x*dB.y) / X; tB = (dA.x*d0.y - d0.x*dA.y) / X.
  TRational numA = TRational::Multiply(dBx, d0y);
  {
    const TRational t = TRational::Multiply(d0x, dBy);
    numA.Subtract(t);
  }
  TRational numB = TRational::Multiply(dAx, d0y);
  {
    const TRational t = TRational::Multiply(d0x, dAy);
    numB.Subtract(t);
  }
  numA.Divide(cross);
  numB.Divide(cross);
  if (numA.Failed() || numB.Failed()) return 0;

  // cross is no longer needed: it serves as the scratch of the conversion.
  const double ta = NearestDouble(numA, cross);
  const double tb = NearestDouble(numB, cross);
  tA = EV(ta);
  tB = EV(tb);
  return 1;
}

int IntersectWithSegment(const TCurve& a, const TCurve& b, EV* pa, EV* pb) noexcept {
  const TCurve* first = &a;
  const TCurve* other = &b;
  EV* pFirst = pa;
  EV* pOther = pb;
  if (a.GetTypeRank() != kRankSegment) {
    if (b.GetTypeRank() != kRankSegment) return -1;
    first = &b;
    other = &a;
    pFirst = pb;
    pOther = pa;
  }
  const TSegment& segment = static_cast<const TSegment&>(*first);
  switch (other->GetTypeRank()) {
    case kRankSegment:
      return IntersectSegmentSegmentE(segment, static_cast<const TSegment&>(*other), pFirst[0],
                                      pOther[0]);
    case kRankBezier2:
      return IntersectSegmentBezier2(segment, static_cast<const TBezier2&>(*other), pFirst,
                                     pOther);
    case kRankConic:
      return IntersectSegmentConic(segment, static_cast<const TConic&>(*other), pFirst, pOther);
    case kRankBezier3:
      return IntersectSegmentBezier3(segment, static_cast<const TBezier3&>(*other), pFirst,
                                     pOther);
    default:
      return -1;
  }
}

}  // namespace Lattix
