// Curve flattening machinery: the fixed subdivision stack of the adaptive
// mode, its flatness tests and halvings, and the conic flattener.  Used by
// SimplePath::FlattenPath and by the polygon variant of the overlay engine,
// which flattens the curves it loads through the same routines.
//
// Every routine here inserts its points into a path before a given position
// as line nodes carrying the flattened flag (type word 0x41), never fails
// loudly on a dropped node (the path's NotEnoughMemory() tells), and polls
// the path's NotEnoughMemory() and CancelTracker every 32768 steps.  One curve
// never gives more than kMaxFlattenPieces pieces.
#ifndef LATTIX_SRC_PATH_FLATTEN_H
#define LATTIX_SRC_PATH_FLATTEN_H

#include <lattix/flatten.h>
#include <lattix/geometry.h>
#include <lattix/result.h>
#include <lattix/simple_path.h>

#include <cstdint>

namespace Lattix {

// Result of a flattening cancelled through the path's CancelTracker.
inline constexpr HRESULT kFlattenCancelled = MakeHResult(0x80040207u);

// Type word of a point inserted by flattening: a line with the flattened flag.
inline constexpr std::uint32_t kFlattenedLineType =
    PathElementLine | kPathFlattenedFlag;

// Deepest halving of the adaptive mode: 2^16 = kMaxFlattenPieces pieces.
inline constexpr std::uint32_t kMaxFlattenDepth = 16;
// Largest exponent of the conic's power-of-two step count.
inline constexpr std::uint32_t kMaxConicExponent = 16;
// Checks of NotEnoughMemory() and of the tracker are made when the step
// counter, before its increment, is a multiple of this.
inline constexpr std::uint32_t kFlattenCheckMask = 0x7FFF;

// One piece on the subdivision stack.  A quadratic keeps its start in p[0],
// its control point in p[1] and its end in p[3]; p[2] has no role for it.
struct TFlattenPiece {
  DPoint p[4];
  // 1 on the piece that ends at the pushed curve's end point, 0 on every
  // piece made by splitting off a first half.
  std::uint8_t lastPiece = 0;
  // Halvings that made this piece from the pushed curve.  The stack index
  // does not bound it: a second half stays in its parent's entry and may be
  // halved again from there, so without this count a piece that never turns
  // flat (a zero tolerance) would be halved without end.
  std::uint8_t depth = 0;
};

// The adaptive subdivision stack; lives on the caller's frame for one call.
// The caller fills the top entry (index capacity - 1) and runs it with
// RunCubicStack or RunQuadStack.
struct TFlattenStack {
  static constexpr std::uint32_t kCapacity = 32;

  double tolerance = 0.0;
  double length = 0.0;  // unused: this library inserts points, never measures
  std::uint32_t capacity = kCapacity;
  TFlattenPiece entries[kCapacity];
  SimplePath* path = nullptr;
  bool lengthMode = false;  // always false
  // The curve was pushed end first: each inserted point becomes the new
  // insert position, so the points still read in the curve's own order.
  bool reversed = false;
  TListIterator insertPos{};
  // Step counter of the periodic checks; callers start it at 1.
  std::uint32_t counter = 1;
};

// The uniform segment counts of <lattix/flatten.h> are also the answers of
// the flatness tests for a piece whose chord has length 0.

// 1 when the piece is flat within tolerance (both control points within the
// tolerance of the chord segment, equality counting as within), 2 to split.
// A zero chord answers CubicSegmentCount of the piece (split while above 1).
std::uint32_t IsCubicFlat(const TFlattenPiece& piece, double tolerance) noexcept;
// The same for a quadratic piece (control point p[1], chord p[0] to p[3]); a
// zero chord answers QuadSegmentCount.
std::uint32_t IsQuadFlat(const TFlattenPiece& piece, double tolerance) noexcept;

// Halving at t = 1/2 (de Casteljau): the first half goes to firstHalf (its
// lastPiece flag untouched), the second half stays in piece; both get the
// piece's depth plus one.
void SplitCubicHalf(TFlattenPiece& piece, TFlattenPiece& firstHalf) noexcept;
void SplitQuadHalf(TFlattenPiece& piece, TFlattenPiece& firstHalf) noexcept;

// Runs the stack whose top entry holds the curve (its depth 0): pieces are
// halved until flat (at most kMaxFlattenDepth times along any branch, so at
// most kMaxFlattenPieces pieces), and the end point of
// every accepted piece but the last is inserted before stack.insertPos.
// Returns 0, E_OUTOFMEMORY or kFlattenCancelled (periodic checks).
HRESULT RunCubicStack(TFlattenStack& stack);
HRESULT RunQuadStack(TFlattenStack& stack);

// Flattens the cubic P0..P3 (points as x, y pairs) into path before pos.  The
// cubic is pushed in canonical direction (end first when P0.y > P3.y; or
// P0.y = P3.y and P0.x > P3.x; or P0 = P3 and P1.y > P2.y; or P0 = P3,
// P1.y = P2.y and P1.x > P2.x), so the points inserted for a curve are the
// same whichever way it runs.  Only interior points are inserted: the curve's
// ends are the caller's.  Sets stack.tolerance unchanged; stack.counter runs
// on.
HRESULT FlattenCubicAdaptive(TFlattenStack& stack, const double points[8],
                             SimplePath* path, TListIterator pos);

// Flattens the quadratic P0, P1, P2 into path before pos, pushed in canonical
// direction (end first when P0.y > P2.y, or P0.y = P2.y and P0.x > P2.x).
// Interior points only.
HRESULT FlattenQuadAdaptive(TFlattenStack& stack, const DPoint& p0,
                            const DPoint& p1, const DPoint& p2,
                            SimplePath* path, TListIterator pos);

// Flattens one conic arc (rational quadratic with weight
// weightAndRotation[0]; the rotation is not used) from start to end with
// control point control, inserting before pos the interior points at 2^e
// uniform parameter steps and then the end point, with type word 0x21 when
// closeFlag is set, else 1.  e (1 <= e <= kMaxConicExponent) comes from the
// midpoint's distance to the chord and is raised, for a positive weight,
// until every piece lies within the tolerance of its chord.  A conic that
// lies strictly within the tolerance of its chord (its midpoint does, and
// its control point projects onto the chord; otherwise the control point
// must lie within the tolerance of the end beyond which it projects), or
// whose ends coincide, gives the end point only.  The points are the same for
// the conic and its reverse.
// Returns 0, E_OUTOFMEMORY (also when the path already reported a shortage)
// or kFlattenCancelled.
HRESULT FlattenConic(const DPoint& start, const DPoint& end,
                     const DPoint& control, const double weightAndRotation[2],
                     double tolerance, bool closeFlag, SimplePath* path,
                     TListIterator pos);

// FlattenConic without the end point: only the interior points are inserted
// before pos (what the path walk uses, keeping the conic's end node as it is).
// A periodic check that trips stops it with its code.
HRESULT FlattenConicInterior(const DPoint& start, const DPoint& end,
                             const DPoint& control, double weight,
                             double tolerance, SimplePath* path,
                             TListIterator pos);

// The exponent e of the conic's step count 2^e for c = tolerance^2 / d^2,
// d the distance of the conic's midpoint from its chord line: the least
// e >= 1 with 0.08^(e-1) <= c, at most kMaxConicExponent (a NaN c gives 1).
std::uint32_t ConicStepExponent(double c) noexcept;

}  // namespace Lattix

#endif  // LATTIX_SRC_PATH_FLATTEN_H
