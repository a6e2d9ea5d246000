// The abstract curve of the robust geometry and the vocabulary its
// operations share: parameter-pair result arrays, the relation code of an
// overlap split, the type ranks and the flags of the parameter search.
//
// A curve is one piece of a path from a start point to an end point with
// coordinates that are error-bounded values (EV, EPoint).  Its parameter t runs
// over [0, 1], 0 at the start and 1 at the end; parameters passed in and out
// are EVs.  Four classes implement the interface: TSegment (segment.h),
// TBezier2 (bezier2.h), TBezier3 (bezier3.h) and TConic (conic.h), all derived
// from TCurve directly.
//
// Storage: every class stores its points in the order start, end, then its
// control points (for the conic followed by the weight and the ellipse data).
// A curve owns no resource: it may live in a pool (TCurvePool, curve_pool.h),
// in a caller's buffer, on the stack or in a block of the library allocator,
// and its destructor releases nothing.  A default-constructed curve holds
// zeros (a conic: unset ellipse data); the operations that build curves write
// every field they need.
//
// Aliasing: SplitAt and SubCurve read everything they need before writing, so
// an output may be the receiver itself.
//
// Threads: curves are plain values used by one thread at a time; SplitOverlap
// reverses its two arguments while it works and restores them before it
// returns.
#ifndef LATTIX_SRC_CURVES_CURVE_H
#define LATTIX_SRC_CURVES_CURVE_H

#include <cstddef>

#include "curves/evalue.h"

namespace Lattix {

class SimplePath;
class TCurvePool;
class TSegment;

// --- type ranks ---------------------------------------------------------------
// Order the classes for double dispatch: where two curves meet in an operation
// defined once per pair (IsSameCurve, SplitOverlap) the curve of the higher
// rank does the work.  Note that a rank is not a path element code (there 2 is
// a cubic and 16 a conic).
inline constexpr int kRankSegment = 0;
inline constexpr int kRankBezier2 = 1;
inline constexpr int kRankConic = 2;
inline constexpr int kRankBezier3 = 16;

// --- flags of TCurve::GetParameter ----------------------------------------------
// Bit 0: the segment accepts a parameter outside [0, 1] only when its end on
// that side coincides with the point found (the curved classes search within
// the root window |t - 0.5| < 0.501 and ignore the bit).
inline constexpr unsigned kParamEndRange = 1u;
// Bit 1: coincidences are decided within the bounds (factor 1) instead of
// within tolerance (factor 1000).
inline constexpr unsigned kParamStrict = 2u;

// --- relation code of an overlap split ------------------------------------------
// Two 4-bit halves: the low half describes the receiver A, the high half the
// other curve B.  In each half bit 1 = the curve has a piece before the common
// stretch, bit 2 = it has the common stretch, bit 4 = it has a piece after it
// (before and after in the common direction of travel).
//
//   code  (B, A)  meaning                       before         common         after
//   39    2, 7    B lies wholly inside A         A0 .. B0 (A)   B0 .. B1       B1 .. A1 (A)
//   114   7, 2    A lies wholly inside B         B0 .. A0 (B)   A0 .. A1       A1 .. B1 (B)
//   99    6, 3    A starts first, B ends last    A0 .. B0 (A)   B0 .. A1       A1 .. B1 (B)
//   54    3, 6    B starts first, A ends last    B0 .. A0 (B)   A0 .. B1       B1 .. A1 (A)
//
// Swapping the roles of A and B swaps the halves (39 <-> 114, 99 <-> 54).
inline constexpr int kRelationBInsideA = 39;
inline constexpr int kRelationAInsideB = 114;
inline constexpr int kRelationAStartsFirst = 99;
inline constexpr int kRelationBStartsFirst = 54;
// Written by SplitOverlap when the pools could not give a piece: the call
// returns false, hands back what it had taken and leaves both curves as they
// were.  The caller reports out of memory.  (Never a valid relation code.)
inline constexpr int kRelationNoMemory = -1;

// The relation code with A and B exchanged (for the four codes above; test for
// kRelationNoMemory first).
constexpr int SwapRelationHalves(int code) noexcept {
  return ((code & 0x0f) << 4) | ((code >> 4) & 0x0f);
}

// --- parameter-pair result arrays -------------------------------------------------
// Every intersection routine of the curve geometry reports its findings as two
// parallel arrays of EV, one per curve: entry i of the first array is the
// parameter on the first curve and entry i of the second the parameter on the
// second curve of the same meeting point; both counts are equal.  The caller
// supplies both arrays with a capacity.  Where a result needs more room and the
// caller allows it, the routine replaces the caller's arrays by new arrays from
// the library allocator of exactly the needed length (ReplaceParamArrays), and
// the caller frees an array that differs from the one it passed
// (FreeReplacedParamArray).  The algebraic routines report at most 9 pairs.
inline constexpr int kMaxAlgebraicPairs = 9;

// Allocates two arrays of `needed` entries from the library allocator and
// stores them in first and second.  The old arrays are NOT freed (they belong
// to the caller).  False, with first and second unchanged, when an allocation
// fails or needed <= 0.
bool ReplaceParamArrays(EV*& first, EV*& second, int needed) noexcept;
// Frees array when it is not the caller's own callerArray (null is ignored).
void FreeReplacedParamArray(EV* array, const EV* callerArray) noexcept;

// --- the curve interface ------------------------------------------------------------
// The 41 virtual operations, in this fixed order.  EV and point arguments are
// passed by reference; a box is an EValueRect (xmin, ymin, xmax, ymax).
class TCurve {
 public:
  TCurve() noexcept = default;
  TCurve(const EPoint& start, const EPoint& end) noexcept : m_start(start), m_end(end) {}

  // 1. Ends the curve; releases nothing.
  virtual ~TCurve() = default;
  // 2. Copies all points (values and errors) and further fields into dst, a
  //    constructed curve of the same class.
  virtual void CopyTo(TCurve& dst) const noexcept = 0;
  // 3. The point at t with its propagated error bound.  At t = {0, 0} and
  //    t = {1, 0} the stored start and end points are returned exactly.
  virtual EPoint PointAt(const EV& t) const noexcept = 0;
  // 4. The piece over [0, t] into first and over [t, 1] into second (either
  //    may be null; both are constructed curves of this class).  The split
  //    point is PointAt(t) with fresh errors; new control points get fresh
  //    errors.
  virtual void SplitAt(const EV& t, TCurve* first, TCurve* second) const noexcept = 0;
  // 5. The piece over [t0, t1] into out (same class), whose ends are then set
  //    to p0 and p1 exactly.
  virtual void SubCurve(const EV& t0, const EV& t1, const EPoint& p0, const EPoint& p1,
                        TCurve& out) const noexcept = 0;
  // 6. True when the curve is straight within its bounds (strict: factor 1,
  //    else factor 1000); then start and end are written into out (if given).
  virtual bool AsSegment(TSegment* out, bool strict) const noexcept = 0;
  // 7. Box of all the curve's points (each bound one of their coordinate EVs).
  virtual void GetHullBounds(EValueRect& box) const noexcept = 0;
  // 8. Tight box of the curve itself.
  virtual void GetBounds(EValueRect& box) const noexcept = 0;
  // 9. Four corners of a rectangle aligned with the chord that encloses the
  //    curve: (low along, low across), (low along, high across), (high along,
  //    high across), (high along, low across).  Undefined (NaN) for a curve
  //    whose ends coincide.
  virtual void GetChordBox(EPoint corners[4]) const noexcept = 0;
  // 10. Storage size of an object of the class.
  virtual std::size_t GetSize() const noexcept = 0;
  // 11. Always 0.
  virtual int Reserved() const noexcept = 0;
  // 12. The parameters at which the curve passes through p: the number found
  //     (0 when p is not on the curve); at most capacity of them are written.
  //     flags: kParamStrict, kParamEndRange (see above).
  virtual int GetParameter(const EPoint& p, EV* t, int capacity,
                           unsigned flags) const noexcept = 0;
  // 13. Constructs an empty curve of the same class in storage (GetSize()
  //     bytes, suitably aligned); null storage gives null.
  virtual TCurve* ConstructAt(void* storage) const noexcept = 0;
  // 14. L1 length of the control polygon (sum of |dx| + |dy| over its legs).
  virtual double GetApproxLength() const noexcept = 0;
  // 15. The same with the sum of the coordinates' errors, each counted once
  //     per leg that uses it.
  virtual EV GetApproxLengthE() const noexcept = 0;
  // 16. Geometric equality within error bounds, in either direction.
  virtual bool IsSameCurve(const TCurve& other) const noexcept = 0;
  // 17. Exact equality of all point values: 1 same curve and direction, -1
  //     reversed, 0 otherwise (also when the classes differ).
  virtual int Compare(const TCurve& other) const noexcept = 0;
  // 18. kRankSegment, kRankBezier2, kRankConic or kRankBezier3.
  virtual int GetTypeRank() const noexcept = 0;
  // 19. 1, 2, 2 or 3.
  virtual int GetDegree() const noexcept = 0;
  // 20. 0: monotone in y already (or not decidable), nothing allocated.
  //     1: split at its interior y extremes into *count pieces stored one after
  //     another, at a stride of this curve's GetSize(), in a new block from the
  //     library allocator; *pieces points at the first.  Pieces of a conic may
  //     have become quadratics (in conic-sized slots).  The caller ends and
  //     frees them with FreeCurveBlock.  -1: out of memory, nothing allocated.
  virtual int SplitYMonotone(TCurve** pieces, int* count) const noexcept = 0;
  // 21. x of the curve at the height of p; false when it does not reach it.
  virtual bool XAtY(const EPoint& p, EV& x) const noexcept = 0;
  // 22. Crossings with y = c (horizontal) or x = c: the other coordinate into
  //     coord[i], the parameter into t[i] (t may be null), in the root
  //     finder's order; the count (at most 3, arrays need room for 3), or -1
  //     when the curve lies on the line.
  virtual int CrossAxisLine(bool horizontal, const double& c, EV* coord,
                            EV* t) const noexcept = 0;
  // 23-25. Derivatives with respect to t.  The base bodies of 24 and 25 leave
  //     d untouched; every class overrides them.
  virtual void DerivativeAt(const EV& t, EPoint& d) const noexcept = 0;
  virtual void SecondDerivativeAt(const EV& t, EPoint& d) const noexcept;
  virtual void ThirdDerivativeAt(const EV& t, EPoint& d) const noexcept;
  // 26. Every coordinate error (weight included) := |v|*2^-52.
  virtual void ResetErrors() noexcept = 0;
  // 27. Integral of y dx from start to end; over a closed contour the sum is
  //     the negated signed area.
  virtual EV GetAreaTerm() const noexcept = 0;
  // 28. Exchanges start and end and reverses the order of the control points.
  virtual void Reverse() noexcept = 0;
  // 29-30. Replace an end point; the curved classes keep the neighbouring
  //     control monotone (see the class headers).
  virtual void SetStartPoint(const EPoint& p) noexcept = 0;
  virtual void SetEndPoint(const EPoint& p) noexcept = 0;
  // 31. A test on the control points that the curve runs monotonically in x
  //     and y (the cubic's rule is only a necessary condition, see bezier3.h).
  virtual bool IsMonotone() const noexcept = 0;
  // 32. Moves control coordinates that break the rule onto an end's
  //     coordinate; true when anything changed.
  virtual bool ForceMonotone() noexcept = 0;
  // 33. A new empty curve of the same class from the pools; null when the
  //     pool is exhausted.
  virtual TCurve* NewFromPool(TCurvePool& pools) const noexcept = 0;
  // 34. Ends this curve and returns its storage to its pool.
  virtual void ReleaseToPool(TCurvePool& pools) noexcept = 0;
  // 35. Exchanges x and y of every point (base body: start and end).
  virtual void SwapXY() noexcept;
  // 36. Copies the control points in order (out needs room for 2); returns
  //     their number (0, 1 or 2).
  virtual int GetControlPoints(EPoint* out) const noexcept = 0;
  // 37. Sets the control points from in.
  virtual void SetControlPoints(const EPoint* in) noexcept = 0;
  // 38. Appends the curve after the path's current point (taken to be the
  //     curve's start), values only; sets the path's flag for the curve type
  //     and its bounds cache state to none.  A node that cannot be allocated
  //     is missing from the path (the path's NotEnoughMemory reports it).
  virtual void AppendToPath(SimplePath& path) const noexcept = 0;
  // 39. Mean of the curve's points.
  virtual EPoint GetControlCentroid() const noexcept = 0;
  // 40. Arc length with its error bound (the effect of the points' bounds
  //     plus the integration's own).  A curve with a NaN coordinate gives
  //     NaN; a conic of weight -1 or less (through infinity) gives infinity.
  virtual EV GetLength() const noexcept = 0;
  // 41. For two curves of which other's rank is not higher and whose ends lie
  //     on each other: cuts them into before / common / after (new curves from
  //     pools, oriented in the common direction of travel, each curve taken
  //     with its reversal flag applied) and reports the arrangement in code
  //     (this curve is A).  False when they do not overlap (code 0, the three
  //     outputs untouched) or when a pool is exhausted (code
  //     kRelationNoMemory, nothing kept).  Both curves are as they were on
  //     return.  reserved is not read.
  virtual bool SplitOverlap(bool reverseThis, TCurve& other, bool reverseOther, bool reserved,
                            TCurvePool& pools, TCurve*& before, TCurve*& common,
                            TCurve*& after, int& code) noexcept = 0;

  // --- non-virtual access to the end points (no monotone side effects) ---
  const EPoint& Start() const noexcept { return m_start; }
  const EPoint& End() const noexcept { return m_end; }
  EPoint& Start() noexcept { return m_start; }
  EPoint& End() noexcept { return m_end; }

 protected:
  TCurve(const TCurve&) noexcept = default;
  TCurve& operator=(const TCurve&) noexcept = default;

  EPoint m_start{};
  EPoint m_end{};
};

// The i-th curve of a block laid out at the given stride (SplitYMonotone).
inline TCurve* CurveInBlock(TCurve* block, std::size_t stride, int i) noexcept {
  return reinterpret_cast<TCurve*>(reinterpret_cast<unsigned char*>(block) +
                                   stride * static_cast<std::size_t>(i));
}
// Ends the count curves of a SplitYMonotone block (stride = GetSize() of the
// curve that was split) and frees the block.  Null is ignored.
void FreeCurveBlock(TCurve* block, int count, std::size_t stride) noexcept;

// Adds offset to the four corners (values and errors both add).
void TranslateControlPoints4(EPoint corners[4], const EPoint& offset) noexcept;

// Small decisions shared by the curve classes.
namespace curve_detail {

// Both coordinates equal with the given factor: |dx| <= k*(ex1 + ex2), and y.
constexpr bool PointsEqualFactor(const EPoint& p, const EPoint& q, double k) noexcept {
  return EqualWithin(p.x, q.x, k) && EqualWithin(p.y, q.y, k);
}
// Loose (factor 1000) or strict (factor 1) point equality.
constexpr bool PointsMatch(const EPoint& p, const EPoint& q, bool strict) noexcept {
  return PointsEqualFactor(p, q, strict ? 1.0 : kLooseFactor);
}
// The root window |t - 0.5| < 0.501 and not certainly outside [0, 1].
constexpr bool AcceptableParameter(const EV& t) noexcept {
  const double d = t.v - 0.5;
  return (d < 0.0 ? -d : d) < 0.501 && !CertainlyLess(t, kEvZero) && !CertainlyGreater(t, kEvOne);
}
// Certainly inside (0, 1).
constexpr bool CertainlyInsideUnit(const EV& t) noexcept {
  return CertainlyGreater(t, kEvZero) && CertainlyLess(t, kEvOne);
}
// 0 <= t <= 1 on the value.
constexpr bool InUnitPlain(const EV& t) noexcept { return t.v >= 0.0 && t.v <= 1.0; }
// -1, 0 or +1 by plain comparison.
constexpr int Sign(double v) noexcept { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); }

// Half-sizes of the box in which the loose parameter search looks for p:
// 1000 times p's errors, but never below 1000 times the largest coordinate
// error of the curve's own points (or 1000*2^-52 times their largest
// coordinate when all their errors are 0).  The floor keeps the box from
// collapsing to a point for a p whose coordinates are exactly 0 (errors 0),
// which would otherwise never be found on the curve.
void LooseSearchHalfSizes(const EPoint& p, const EPoint* points, int count, double& hx,
                          double& hy) noexcept;

// The walk of the box search shared by the curved classes: given the curve
// parameters of the n crossings of the box's sides (any order; sorted in
// place), writes the parameters that stand for the stretches of the curve
// inside the box and returns their number (at most n + 1).
int WalkBoxCrossings(const TCurve& curve, EV* crossings, int n, const EValueRect& box,
                     EV* out) noexcept;

// --- arc length -------------------------------------------------------------------
// Arc lengths are integrals of the speed |P'(t)| by 8-point Gauss-Legendre on
// adaptively halved parameter intervals.  An interval is accepted when its
// two halves together agree with it within kArcLengthTolerance * scale *
// width, where scale bounds the magnitude of the terms of the speed (so the
// test sits a safe factor above the rounding noise of the evaluation and
// never asks for more than the doubles hold).  The speed is smooth between
// its zeros, where Gauss-Legendre converges fast: a curve takes a handful of
// intervals, and one whose speed vanishes (a cusp or a turning point of a
// folded curve) is halved towards that point only, at most
// kArcLengthMaxDepth times.  A NaN anywhere ends the halving at once.
inline constexpr int kArcLengthMaxDepth = 20;
inline constexpr double kArcLengthTolerance = 64.0 * kEpsilon;
inline constexpr double kGaussNodes8[4] = {0.18343464249564980, 0.52553240991632899,
                                           0.79666647741362674, 0.96028985649753623};
inline constexpr double kGaussWeights8[4] = {0.36268378337836198, 0.31370664587788729,
                                             0.22238103445337447, 0.10122853629037626};

template <class Speed>
double GaussLegendre8(const Speed& speed, double a, double b) noexcept {
  const double m = 0.5 * (a + b);
  const double h = 0.5 * (b - a);
  double s = 0.0;
  for (int k = 0; k < 4; ++k) {
    s += kGaussWeights8[k] * (speed(m - h * kGaussNodes8[k]) + speed(m + h * kGaussNodes8[k]));
  }
  return s * h;
}

template <class Speed>
double ArcLengthStep(const Speed& speed, double a, double b, double whole, double tolerance,
                     int depth, double& truncation) noexcept {
  const double m = 0.5 * (a + b);
  const double left = GaussLegendre8(speed, a, m);
  const double right = GaussLegendre8(speed, m, b);
  const double d = (left + right) - whole;
  const double ad = d < 0.0 ? -d : d;
  if (!(ad > tolerance * (b - a)) || depth >= kArcLengthMaxDepth) {
    truncation += ad;
    return left + right;
  }
  return ArcLengthStep(speed, a, m, left, tolerance, depth + 1, truncation) +
         ArcLengthStep(speed, m, b, right, tolerance, depth + 1, truncation);
}

// The integral of speed over [a, b]; truncation accumulates the differences
// of the accepted intervals (an estimate, generous for smooth speeds, of the
// integration error).  tolerance is per unit of parameter.
template <class Speed>
double ArcLength(const Speed& speed, double a, double b, double tolerance,
                 double& truncation) noexcept {
  return ArcLengthStep(speed, a, b, GaussLegendre8(speed, a, b), tolerance, 1, truncation);
}

}  // namespace curve_detail

}  // namespace Lattix

#endif  // LATTIX_SRC_CURVES_CURVE_H
