// The curve pools of one engine run: four fixed-size object pools, one per
// curve class, with their free lists, counts of objects out, no-grow flags
// and pending resets (heap_mngr.h).  The overlay engine and the intersection
// code take their curves from here and give them back with
// TCurve::ReleaseToPool; a pool whose reset was asked for while curves were
// out resets when the last one comes back.
//
// Single-threaded: a TCurvePool belongs to one engine run.
#ifndef LATTIX_SRC_CURVES_CURVE_POOL_H
#define LATTIX_SRC_CURVES_CURVE_POOL_H

#include <lattix/heap_mngr.h>

#include "curves/bezier2.h"
#include "curves/bezier3.h"
#include "curves/conic.h"
#include "curves/curve.h"
#include "curves/segment.h"

namespace Lattix {

class TCurvePool {
 public:
  using SegmentPool = THeapMngr<TSegment, thm_allocator>;
  using Bezier2Pool = THeapMngr<TBezier2, thm_allocator>;
  using Bezier3Pool = THeapMngr<TBezier3, thm_allocator>;
  using ConicPool = THeapMngr<TConic, thm_allocator>;

  // First reservation of the segment pool and its back-off floor; the other
  // three pools reserve their first region on first use.
  static constexpr std::size_t kSegmentInitialCount = 10000;
  static constexpr std::size_t kSegmentMinimumCount = 100;

  // No pools yet: every allocation returns null until InitCurvePools.
  TCurvePool() noexcept = default;
  // Releases the regions of the conic, cubic, quadratic and segment pools, in
  // that order.  Curves still out become invalid.
  ~TCurvePool();
  TCurvePool(const TCurvePool&) = delete;
  TCurvePool& operator=(const TCurvePool&) = delete;

  // Creates the four pools (segments: 10000 objects at once, floor 100; the
  // others on first use; all top-down and growable), first releasing any
  // pools this set already holds.  False when a pool header cannot be had;
  // a pool whose first reservation failed is created failed, and its first
  // allocation returns null.
  bool InitCurvePools() noexcept;
  // Releases all four pools (as the destructor); allocations then return
  // null until the next InitCurvePools.
  void ReleaseCurvePools() noexcept;

  // A new empty curve of the class, or null when its pool is exhausted (or
  // was never created).  Once a growth has failed, an empty free list is not
  // grown again.
  TSegment* NewSegment() noexcept;
  TBezier2* NewBezier2() noexcept;
  TBezier3* NewBezier3() noexcept;
  TConic* NewConic() noexcept;

  // Ends the curve and pushes its storage on the pool's free list; a pending
  // reset runs when the count out reaches 0.  Null is ignored.  Called by the
  // classes' ReleaseToPool.
  void ReleaseSegment(TSegment* curve) noexcept;
  void ReleaseBezier2(TBezier2* curve) noexcept;
  void ReleaseBezier3(TBezier3* curve) noexcept;
  // Takes a pointer into the conic pool: a TConic, or a quadratic demoted in
  // a conic slot (DemoteToBezier2).
  void ReleaseConicSlot(TCurve* curve) noexcept;

  // Replaces a conic that is not elliptic by a TBezier2 with the same three
  // points (values and errors): the new curve comes from the quadratic pool,
  // the conic goes back to the conic pool and curve points at the
  // replacement.  When the quadratic pool is exhausted the conic is demoted in
  // its own slot instead (it stays in the conic pool).  False, changing
  // nothing, for any other curve (not a conic, or elliptic).
  bool ReplaceConicByBezier2(TCurve*& curve) noexcept;

  // The pools themselves (null before InitCurvePools).
  SegmentPool* GetSegmentPool() const noexcept { return m_segments; }
  Bezier2Pool* GetBezier2Pool() const noexcept { return m_bezier2; }
  Bezier3Pool* GetBezier3Pool() const noexcept { return m_bezier3; }
  ConicPool* GetConicPool() const noexcept { return m_conics; }

 private:
  SegmentPool* m_segments = nullptr;
  Bezier2Pool* m_bezier2 = nullptr;
  Bezier3Pool* m_bezier3 = nullptr;
  ConicPool* m_conics = nullptr;
};

namespace curve_detail {
// The overlap split of the curved classes, with a the receiver and b the
// other curve (b's rank not higher): the cases and relation codes of
// TCurve::SplitOverlap.  Each stretch found common is confirmed by probing
// the first probeCount probe parameters; with replaceConics every conic piece
// that is not elliptic is replaced by a quadratic.
bool SplitCurvedOverlap(TCurve& a, bool reverseA, TCurve& b, bool reverseB, TCurvePool& pools,
                        int probeCount, bool replaceConics, TCurve*& before, TCurve*& common,
                        TCurve*& after, int& code) noexcept;
}  // namespace curve_detail

}  // namespace Lattix

#endif  // LATTIX_SRC_CURVES_CURVE_POOL_H
