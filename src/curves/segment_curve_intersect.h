// Where a straight segment meets a curved piece.
//
// Results are parameter-pair arrays (curve.h): entry i of segmentParams and
// of curveParams are the parameters on the segment and on the curve of one
// meeting point.  Pairs are accepted when both parameters lie in the root
// window |x - 0.5| < 0.501 and neither is certainly below 0 nor certainly above
// 1; two pairs whose segment parameters coincide within their bounds, and
// whose curve parameters are equal within tolerance, are merged into their
// average (a tangency counted twice).  Two passes of the curve through one
// point of the segment stay two pairs.  Returns the number of pairs (0 when the curve
// lies along the segment's line or the segment has zero length).
//
// Coordinate differences enter with fresh bounds (|d|*2^-52); the points' own
// bounds enter only the segment parameter of a curve point.  Each root's pair
// is then taken onto both curves by Newton steps, and its bounds widened to
// cover the crossing: along a shallow crossing the root finder's bounds say
// how close the pair is across the curves, not along them.  Merged pairs
// keep bounds that cover both.
#ifndef LATTIX_SRC_CURVES_SEGMENT_CURVE_INTERSECT_H
#define LATTIX_SRC_CURVES_SEGMENT_CURVE_INTERSECT_H

#include "curves/bezier2.h"
#include "curves/bezier3.h"
#include "curves/conic.h"
#include "curves/curve.h"
#include "curves/segment.h"

namespace Lattix {

// 0 to 2 pairs; both arrays need room for 2.
int IntersectSegmentBezier2(const TSegment& segment, const TBezier2& curve, EV* segmentParams,
                            EV* curveParams) noexcept;
// 0 to 3 pairs, in ascending curve parameter; both arrays need room for 3.
int IntersectSegmentBezier3(const TSegment& segment, const TBezier3& curve, EV* segmentParams,
                            EV* curveParams) noexcept;
// 0 to 2 pairs; both arrays need room for 2.  The conic's own point and weight
// bounds enter the polynomial.
int IntersectSegmentConic(const TSegment& segment, const TConic& conic, EV* segmentParams,
                          EV* curveParams) noexcept;

namespace segment_curve_detail {
// Keeps the candidate pairs (s[i], t[i]), i < n <= 3, whose parameters are
// both acceptable, in order, merges coincident ones (segment parameters equal
// within their bounds, curve parameters within tolerance) into their average and writes the result to
// segmentParams / curveParams.  Returns the number of pairs written.
int AcceptAndMerge(const EV* s, const EV* t, int n, EV* segmentParams, EV* curveParams) noexcept;
// The parameter on the segment (start s0, direction d with fresh bounds) of
// the point p: along x when |d.x| > |d.y|, else along y.
EV SegmentParameterOf(const EPoint& p, const EPoint& s0, const EPoint& d) noexcept;
}  // namespace segment_curve_detail

}  // namespace Lattix

#endif  // LATTIX_SRC_CURVES_SEGMENT_CURVE_INTERSECT_H
