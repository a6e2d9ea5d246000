// Two questions the overlay engine asks about a pair of curves once their
// meeting points are roughly known: where do they meet next beyond a
// parameter, and does a crossing found next to both starts (or both ends)
// really lie on a shared end point.
#ifndef LATTIX_SRC_CURVES_INTERSECT_NEAR_H
#define LATTIX_SRC_CURVES_INTERSECT_NEAR_H

#include "curves/curve.h"
#include "curves/evalue.h"

namespace Lattix {

// Among all meeting points of a and b (the exact routines for two curved
// pieces, the segment routine when a segment takes part), the one whose
// parameter on a lies nearest beyond t0: greater than t0 when backward is
// false, smaller when it is true, by the certain-order test.  Among distances
// equal within tolerance the first one found wins.  True with the pair in tA
// and tB; false (tA and tB untouched) when there is none or the exact routine
// failed.  Each call on two curved pieces costs an exact elimination.
bool NextIntersectionAfter(const TCurve& a, const TCurve& b, const EV& t0, bool backward, EV& tA,
                           EV& tB) noexcept;

// Moves a meeting point found at parameters clearly inside (0, 1) of both
// curves (by the loose factor), both below 0.01 or both above 0.99, onto the
// start (end) point of one curve when that point lies on the other curve
// (strict GetParameter) and the meeting point is exactly collinear (plain
// doubles) with the two starts (ends).  b's start (end) is tried on a first.
// True with the new tA, tB and p; false with nothing changed.
bool SnapEndpointIntersection(const TCurve& a, const TCurve& b, EV& tA, EV& tB,
                              EPoint& p) noexcept;

}  // namespace Lattix

#endif  // LATTIX_SRC_CURVES_INTERSECT_NEAR_H
