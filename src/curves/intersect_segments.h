// Where two straight segments meet, and the one dispatcher through which the
// intersection code reaches the segment routine of every curve class.
//
// Results are parameter-pair arrays (curve.h): entry i of the first curve's
// array and of the second curve's array are the parameters of one meeting
// point, each array with its own curve's parameters.
#ifndef LATTIX_SRC_CURVES_INTERSECT_SEGMENTS_H
#define LATTIX_SRC_CURVES_INTERSECT_SEGMENTS_H

#include "curves/curve.h"
#include "curves/evalue.h"
#include "curves/segment.h"

namespace Lattix {

// The error-bounded answer is taken as it stands when the cross product of
// the directions is known to this relative accuracy ...
inline constexpr double kSegmentCrossRelativeLimit = 1e-10;
// ... and both parameters carry at most this absolute error; otherwise the
// parameters are recomputed in exact rationals.
inline constexpr double kSegmentParameterErrorLimit = 1e-9;

// The meeting point of segments a and b: 1 with a's parameter in tA and b's in
// tB, 0 when they do not meet.  The outputs may have been written when the
// result is 0.
//
// The 2x2 system is solved in error-bounded values from the double
// differences of the coordinates, each with the fresh bound |d|*2^-52.  When
// the cross product of the directions is possibly zero the segments are
// taken as parallel and only a shared end point counts (equal within
// tolerance, tried in the order start-start, start-end, end-end, end-start;
// the parameters are then exactly 0 or 1).  Otherwise a parameter certainly
// outside [0, 1] answers 0; an ill-conditioned crossing (relative cross error
// above kSegmentCrossRelativeLimit or a parameter error above
// kSegmentParameterErrorLimit) is recomputed exactly and tested again.
//
// A coordinate that is not finite answers 0.
int IntersectSegmentSegmentE(const TSegment& a, const TSegment& b, EV& tA, EV& tB) noexcept;

// The meeting parameters of the carrier lines of a and b, computed in exact
// rationals from the coordinate values (their bounds play no part) and
// rounded to doubles with the bound |t|*2^-52.  0 when the exact cross product
// of the directions is zero (outputs untouched), 1 otherwise.  Nothing is
// allocated: the numbers fit the rationals' inline digits (about 80 KiB of
// stack for the ten rationals).
int IntersectSegmentSegmentExact(const TSegment& a, const TSegment& b, EV& tA, EV& tB) noexcept;

// The meeting points of a and b when at least one of them is a TSegment: the
// segment routine of the other curve's class (segment-segment, -quadratic,
// -conic, -cubic) with the segment first, each array receiving its own
// curve's parameters.  Both arrays need room for 3 pairs.  -1 when neither
// curve is a segment, or the other curve's type rank is unknown.
int IntersectWithSegment(const TCurve& a, const TCurve& b, EV* pa, EV* pb) noexcept;

}  // namespace Lattix

#endif  // LATTIX_SRC_CURVES_INTERSECT_SEGMENTS_H
