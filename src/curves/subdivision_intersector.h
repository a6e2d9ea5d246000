// Where two curves of any classes meet, and how two partly coincident curves
// are cut into the pieces before, along and after their common stretch.
//
// IntersectCurves is the one question the overlay engine asks about two
// edges.  In full mode it lets the segment routines answer when a segment
// takes part; otherwise it looks at exactly shared end points first (a shared
// end with the two curves on opposite sides of it is their only meeting
// point; a tangency at a shared end goes to the exact routines), then runs a
// recursive subdivision of both curves on error-bounded values, and falls
// back to the exact algebraic routines (intersect_exact.h) when subdivision
// cannot decide.
#ifndef LATTIX_SRC_CURVES_SUBDIVISION_INTERSECTOR_H
#define LATTIX_SRC_CURVES_SUBDIVISION_INTERSECTOR_H

#include <cstddef>
#include <cstdint>

#include "curves/curve.h"
#include "curves/evalue.h"
#include "curves/segment.h"

namespace Lattix {

class TCurvePool;

// IntersectCurves modes.
inline constexpr int kIntersectFull = 0;
inline constexpr int kIntersectSharedEnds = 1;

// Calls of SubdivideIntersect one query may make before it hands the pair to
// the exact routines.
inline constexpr std::uint32_t kSubdivisionCallLimit = 1000;

// Finds the meeting points of curves a and b.
//   mode      kIntersectFull (0): full search; kIntersectSharedEnds (1): only
//             end points that the two curves share exactly (values equal).
//   capacity  entries of *paramsA and *paramsB (callers pass at least 2).
//   paramsA, paramsB  in/out: the caller's result arrays.  When a result does
//             not fit and allowGrow is set, they are replaced by new arrays
//             of exactly the needed length from the library allocator; the
//             caller frees an array that differs from the one it passed
//             (FreeReplacedParamArray).  The caller's arrays are never freed.
//   countA, countB  receive the number of pairs (always equal).  When the
//             result does not fit and growth is not allowed the counts still
//             give the full number; the subdivision result then holds the
//             first pairs that fit, an algebraic result nothing.
// True when at least one pair was found; false when none was found or the
// query failed (out of memory, a coordinate or weight that is not finite).
// On false the caller's arrays are left in place.
bool IntersectCurves(const TCurve& a, const TCurve& b, int mode, int capacity, EV*& paramsA,
                     EV*& paramsB, int& countA, int& countB, bool allowGrow) noexcept;

// Cuts two curves that share a stretch into before / common / after (the
// relation codes of curve.h, a being the receiver).  reversedA / reversedB:
// take that curve in reverse direction.  With exactOnly the curves must be
// exactly the same (Compare non-zero): common is then a copy of b, before and
// after are zero-length segments at a's start and end, and the code is 114.
// Otherwise the curve of the larger type rank (a on a tie) does the work with
// its SplitOverlap, and when b worked the halves of its code are swapped.
// The pieces are new curves from pools.  False when no split was made; then
// relation is 0, or kRelationNoMemory when a pool was exhausted (nothing is
// kept).  Both curves are as they were on return.
bool SplitCoincidentCurves(TCurve& a, bool reversedA, TCurve& b, bool reversedB, bool exactOnly,
                           TCurvePool& pools, TCurve*& before, TCurve*& common,
                           TCurve*& after, int& relation) noexcept;

// True when one curve runs along the other over a stretch, not just at a
// point: the ends of one lie on the other (loose GetParameter with the end
// range rule) and so do degA*degB - 1 probe points of the common stretch.
bool CurvesOverlap(const TCurve& a, const TCurve& b) noexcept;

// --- the pieces of the subdivision, reachable for the tests ----------------------

// One stretch of a curve under subdivision.  Besides its range and ends it
// keeps its own hull box and chord box: a piece found straight is never split
// or re-measured again, and sibling calls in between must not change what
// describes it.  A piece meets several pieces of the other curve, and what
// was measured of it once (the known bits) is not measured again.
struct TCurvePiece {
  EV t0;             // parameter of the piece's start on the whole curve
  EV t1;             // parameter of its end
  EPoint start;
  EPoint end;
  std::uint8_t straight = 0;    // found numerically straight (strict AsSegment)
  std::uint8_t sharedEnds = 0;  // bit 1: starts at an exactly shared end; bit 2: ends at one
  std::uint8_t known = 0;       // kPieceKnown* bits: hull, chord and straight are measured
  EValueRect hull{};            // hull box of the piece's control points
  EPoint chord[4]{};            // chord box (GetChordBox)
};
inline constexpr std::uint8_t kPieceKnownHull = 1;
inline constexpr std::uint8_t kPieceKnownChord = 2;
inline constexpr std::uint8_t kPieceKnownStraight = 4;

// One meeting point found by subdivision.
struct TCrossingCandidate {
  EV a;  // parameter on curve A
  EV b;  // parameter on curve B
};

// The state of one subdivision query.
class TSubdivisionIntersector {
 public:
  // a and b must stay alive and unchanged while the intersector lives.
  // Construct only through Create (the working curves live inline).
  TSubdivisionIntersector(const TCurve& a, const TCurve& b) noexcept;
  ~TSubdivisionIntersector();
  TSubdivisionIntersector(const TSubdivisionIntersector&) = delete;
  TSubdivisionIntersector& operator=(const TSubdivisionIntersector&) = delete;

  // The caller's arrays (not owned) and their capacities.
  void SetResultArrays(EV* a, int capacityA, EV* b, int capacityB) noexcept {
    m_resultA = a;
    m_resultB = b;
    m_capacityA = capacityA;
    m_capacityB = capacityB;
  }

  // The root piece of the whole curve a (first) or b with the given
  // shared-end flags.
  TCurvePiece RootPiece(bool first, std::uint8_t sharedEnds) const noexcept;

  // One step of the recursion; true when it recorded at least one candidate.
  // The first call finishes the results (FinishSubdivisionResults) when it
  // succeeds.
  bool SubdivideIntersect(TCurvePiece& pieceA, TCurvePiece& pieceB) noexcept;
  // Groups, snaps and writes the candidates into the result arrays (see the
  // .cpp); may run twice on the same candidates.
  void FinishSubdivisionResults() noexcept;

  // How a chord crossing is recorded: true when (tA, tB) is accepted; the
  // accepted pair is then in AcceptedA/B.
  bool ConfirmCrossing(const EV& tA, const EV& tB) noexcept;
  // Newton steps on A(t) = B(s) from (tA, tB), staying near the two pieces:
  // true with the refined pair in tA and tB when the curves' points then
  // agree within tolerance.  A straight piece need not be parameterised
  // evenly, so the chord parameter can miss the curve's parameter of the
  // chord crossing by much more than its bound.
  bool RefineCrossing(const TCurvePiece& pieceA, const TCurvePiece& pieceB, EV& tA,
                      EV& tB) const noexcept;

  bool GaveUp() const noexcept { return m_gaveUp != 0; }
  bool NeedsExact() const noexcept { return m_needsExact != 0; }
  bool OutOfMemory() const noexcept { return m_outOfMemory != 0; }
  int CountA() const noexcept { return m_countA; }
  int CountB() const noexcept { return m_countB; }
  std::uint32_t Calls() const noexcept { return m_calls; }
  std::size_t CandidateCount() const noexcept { return m_candidateCount; }
  const EV& AcceptedA() const noexcept { return m_acceptedA; }
  const EV& AcceptedB() const noexcept { return m_acceptedB; }

 private:
  bool SubdivideBody(TCurvePiece& pieceA, TCurvePiece& pieceB) noexcept;
  void Measure(const TCurve& whole, TCurve& working, TCurvePiece& piece) noexcept;
  // The working curve of a (first) or b, holding piece.
  TCurve& Working(bool first, const TCurvePiece& piece) noexcept;
  bool AppendCandidate(const EV& a, const EV& b) noexcept;

  static constexpr std::size_t kInlineCandidates = 32;
  // Big enough for a curve of any class.
  static constexpr std::size_t kCurveStorage = 256;

  EV m_acceptedA{};
  EV m_acceptedB{};
  EV* m_resultA = nullptr;
  EV* m_resultB = nullptr;
  int m_capacityA = 0;
  int m_capacityB = 0;
  int m_countA = 0;
  int m_countB = 0;
  std::uint32_t m_calls = 0;
  const TCurve& m_a;
  const TCurve& m_b;
  std::uint8_t m_gaveUp = 0;
  std::uint8_t m_needsExact = 0;
  std::uint8_t m_outOfMemory = 0;
  std::uint8_t m_topLevel = 1;
  std::uint32_t m_depth = 0;
  TCurve* m_workA = nullptr;
  TCurve* m_workB = nullptr;
  // The pieces the working curves hold now (compared, never read: a piece
  // lives in its recursion frame, and one made later at the same address
  // starts with nothing known, so it is measured before it is compared).
  const TCurvePiece* m_workPieceA = nullptr;
  const TCurvePiece* m_workPieceB = nullptr;
  alignas(16) unsigned char m_storageA[kCurveStorage];
  alignas(16) unsigned char m_storageB[kCurveStorage];
  // Candidates: inline first, then a block of the library allocator.
  TCrossingCandidate* m_candidates;
  std::size_t m_candidateCount = 0;
  std::size_t m_candidateCapacity = kInlineCandidates;
  TCrossingCandidate m_inlineCandidates[kInlineCandidates];
};

// --- helpers of the subdivision, reachable for the tests ---------------------------

// The chords' crossing: -1 when they are parallel within 16 times the cross
// product's bound, 0 when the crossing lies certainly outside one of them, 1
// with the chord parameters in sA and sB otherwise.
int IntersectChordsE(const TSegment& chordA, const TSegment& chordB, EV& sA, EV& sB) noexcept;

// True when a and b, sharing the point named by endA (an end of a, zero or
// one) and endB, lie strictly on opposite sides of the line through it
// across the line between their control centroids: it is then their only
// common point.
bool SeparatedAtSharedEnd(const TCurve& a, const TCurve& b, const EV& endA,
                          const EV& endB) noexcept;

// True when at one of the n shared ends (parameters pa[i] on a, pb[i] on b)
// the two curves leave in the same direction within tolerance.
bool TangentAtSharedEnd(const TCurve& a, const TCurve& b, int n, const EV* pa,
                        const EV* pb) noexcept;

// Whether chord box q meets chord box p's extent along both of p's edge
// directions, with error-bounded margins (corner 1 lies between edges 0-1 and
// 2-1).  Degenerate edges are replaced by the other edge turned a right angle.
bool FatBoxesOverlap(const EPoint* p, const EPoint* q) noexcept;

// The axis box of four points; each bound is the coordinate (with its error)
// of the point that attains it, the earlier one on ties.
EValueRect ControlBox4(const EPoint* corners) noexcept;

}  // namespace Lattix

#endif  // LATTIX_SRC_CURVES_SUBDIVISION_INTERSECTOR_H
