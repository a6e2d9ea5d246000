// Exact intersection of two curved pieces.
//
// The meeting points of two curves are the real roots of one polynomial R(t)
// in the first curve's parameter, formed in exact rationals from the double
// values of the control points and weights (their error bounds play no part
// until the roots become error-bounded parameters again):
//   * two Bezier curves: the resultant of B.x(s) - A.x(t) and B.y(s) - A.y(t)
//     with respect to B's parameter s (EliminateVariable);
//   * a conic as the second curve: its implicit form F(x, y) at the first
//     curve's coordinate polynomials (homogeneous ones for two conics).
// The coefficients of R are rounded to at least 256 significant bits, its
// roots in [-1e-5, 1.00001] isolated exactly, each root turned into the
// parameter {t, (2t + 0.1)*2^-52} and the second curve's parameter found by
// its strict GetParameter (flags 3), or by the loose one (flags 1) when the
// strict search misses: the quadratic's and the conic's strict searches take
// the point's coordinates as exact, while the point carries the rounding of
// the first curve's evaluation.  What the loose search finds must still
// lie on the second curve within the bounds (factor 1) across it: a root of
// R can stand for a complex parameter of the second curve whose real part
// only comes close.  The second parameter's bound is widened to cover where the
// curve passes through the point's box (WidenParameterBound).  A root
// certainly outside [0, 1], or whose point has no parameter on the second
// curve that is not certainly outside [0, 1], is dropped.
//
// Two curves on one algebraic curve give R = 0: then only the first pair of
// coinciding end points is reported (overlaps are cut by SplitOverlap).
//
// Results are parameter-pair arrays (curve.h), each array receiving its own
// curve's parameters; each array needs room for the routine's maximum root
// count (kMaxAlgebraicPairs = 9 always suffices); the entry after the last
// kept pair may be written.  Results: the number of pairs, or
//   kExactUnsupported (-1) for a pair of classes the routine does not serve,
//   kExactFailed (-2) when memory ran out (nothing useful was written) or a
//     coordinate or weight is not finite.
// No exception leaves these routines.  They are the slowest operations of
// the library and run only when the error-bounded methods cannot decide.
#ifndef LATTIX_SRC_CURVES_INTERSECT_EXACT_H
#define LATTIX_SRC_CURVES_INTERSECT_EXACT_H

#include <cstdint>

#include "curves/bezier2.h"
#include "curves/bezier3.h"
#include "curves/conic.h"
#include "curves/curve.h"
#include "curves/evalue.h"

namespace Lattix {

class TRational;

inline constexpr int kExactUnsupported = -1;
inline constexpr int kExactFailed = -2;

// Window of the root search and tolerance of the isolated roots (2^-52/10).
inline constexpr double kExactRootLow = -1e-5;
inline constexpr double kExactRootHigh = 1.00001;
inline constexpr double kExactRootTolerance = 2.2204460492503132e-17;
// Coefficients of R keep at least this many significant bits.
inline constexpr unsigned kExactCoefficientBits = 256;

// Two cubics: up to 9 pairs.
int IntersectBezier3Bezier3(const TBezier3& a, const TBezier3& b, EV* pa, EV* pb) noexcept;
// Two quadratics: up to 4 pairs.
int IntersectBezier2Bezier2(const TBezier2& a, const TBezier2& b, EV* pa, EV* pb) noexcept;
// A cubic and a quadratic: up to 6 pairs.
int IntersectBezier3Bezier2(const TBezier3& a, const TBezier2& b, EV* pa, EV* pb) noexcept;
// A cubic and a conic (its implicit form): up to 6 pairs.
int IntersectBezier3Conic(const TBezier3& a, const TConic& b, EV* pa, EV* pb) noexcept;
// A quadratic and a conic: up to 4 pairs.
int IntersectBezier2Conic(const TBezier2& a, const TConic& b, EV* pa, EV* pb) noexcept;
// Two conics (b's implicit form at a's homogeneous polynomials): up to 4.
int IntersectConicConic(const TConic& a, const TConic& b, EV* pa, EV* pb) noexcept;

// The coefficients of x^2, y^2, xy, x, y and 1 (in this order) of a
// polynomial that vanishes exactly on the conic through its start and end
// with tangents towards its control and its weight:
// (D - Da - Db)^2 - 4w^2 Da Db with a = P0 - K, b = P2 - K, q = (x, y) - K,
// Da = q.x b.y - q.y b.x, Db = a.x q.y - a.y q.x, D = a.x b.y - a.y b.x.
// out needs six rationals.  False when memory ran out.
bool ConicImplicitForm(const TConic& conic, TRational* out) noexcept;

// Chooses the routine by the two classes, the curve of the higher rank
// first except that a quadratic goes before a conic, each array staying with
// its own curve.  kExactUnsupported when either curve is a segment or of an
// unknown class.  Both arrays need room for kMaxAlgebraicPairs.
int IntersectCurvesExact(const TCurve& a, const TCurve& b, EV* pa, EV* pb) noexcept;

// 1 with the first pair of coinciding end points (both coordinates equal
// within bounds, factor 1) in tA and tB, tried as (start, start), (start,
// end), (end, start), (end, end); the parameters are exactly 0 or 1.  0 when
// no end of a coincides with an end of b.
int OverlapEndpointPairs(const TCurve& a, const TCurve& b, EV& tA, EV& tB) noexcept;

// --- bounds that cover the meeting point ---------------------------------------
// A parameter pair found by a numerical method sits near a meeting point of
// the two curves, but how near depends on the angle at which they meet: the
// curves' points are known within their bounds, and along a shallow crossing
// a small error across the curves is a large one along them.  These two
// widen (never narrow) the bounds of such a pair so that they cover the
// parameters of a point where curves within the given points' bounds meet.

// tA, tB: a pair where a and b (nearly) meet.  From the residual
// a(tA) - b(tB) with both points' bounds and the Jacobian [a', -b'] at the
// pair, checked to second order over the region it claims (the map
// d -> -J^-1 (F + R(d)) must take that box into itself, so a meeting point
// lies in it).  False, with nothing changed, when the curves are so close to
// tangent there that the linear picture cannot be trusted.
bool WidenCrossingBounds(const TCurve& a, const TCurve& b, EV& tA, EV& tB) noexcept;

// s: a parameter on b of the point p (whose bound contains the true point);
// widens s's bound to cover where b passes through p's box, from the
// residual along b's tangent and checked to second order.  False, with s
// unchanged, when b's speed is too small there to say.
bool WidenParameterBound(const TCurve& b, const EPoint& p, EV& s) noexcept;

// --- escalation counts --------------------------------------------------------
// Process-wide counts of the runs of exact arithmetic, so that a weak
// error-bounded filter shows up in numbers (the benchmarks report them).
// Relaxed atomics, touched only on the escalation paths.
struct TExactIntersectionCounts {
  std::uint64_t segmentExact = 0;       // IntersectSegmentSegmentExact runs
  std::uint64_t curvesExact = 0;        // IntersectCurvesExact runs
  std::uint64_t subdivisionRuns = 0;    // subdivision queries started
  std::uint64_t subdivisionToExact = 0; // ... of which fell back to exact
  std::uint64_t tangentToExact = 0;     // tangency at a shared end sent to exact
};
TExactIntersectionCounts GetExactIntersectionCounts() noexcept;
void ResetExactIntersectionCounts() noexcept;

namespace intersect_detail {
enum class ECount { kSegmentExact, kCurvesExact, kSubdivisionRun, kSubdivisionToExact, kTangentToExact };
void Count(ECount what) noexcept;
}  // namespace intersect_detail

}  // namespace Lattix

#endif  // LATTIX_SRC_CURVES_INTERSECT_EXACT_H
