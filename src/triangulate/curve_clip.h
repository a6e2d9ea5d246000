// Cutting curves at axis-parallel side lines, the shared step of the
// rectangle clips.
//
// A side line is a value v, an axis (false: the vertical line x = v; true: the
// horizontal line y = v) and a kept side (true: keep the part whose tested
// coordinate is at least v; false: at most v).  Curves are the error-bounded
// curve objects of the curve geometry (segments, quadratic and cubic Beziers,
// conic arcs), whose coordinates carry the fresh bound |c| * 2^-52; the line
// value carries the same bound.  Everything here works through the curve's
// virtual operations only, so it serves every class alike, and allocates
// nothing except where TCurveRectClipper says so.
//
// Pieces are pieces of the same class as the curve they come from, in the
// order in which they occur along it.  A piece that begins or ends at a
// crossing has that end exactly on the side line (its tested coordinate is
// the line value), so that clipped pieces never stick out of the rectangle by
// a rounding error.
#ifndef LATTIX_SRC_TRIANGULATE_CURVE_CLIP_H
#define LATTIX_SRC_TRIANGULATE_CURVE_CLIP_H

#include <lattix/geometry.h>

#include <algorithm>
#include <cstddef>
#include <new>

#include "curves/bezier2.h"
#include "curves/bezier3.h"
#include "curves/conic.h"
#include "curves/curve.h"
#include "curves/segment.h"
#include "triangulate/clip_constants.h"

namespace Lattix {

// Storage for one curve object of any class, built in place with
// TCurve::ConstructAt and ended with its destructor only.
inline constexpr std::size_t kCurveSlotSize =
    std::max({sizeof(TSegment), sizeof(TBezier2), sizeof(TBezier3), sizeof(TConic)});
inline constexpr std::size_t kCurveSlotAlign =
    std::max({alignof(TSegment), alignof(TBezier2), alignof(TBezier3), alignof(TConic)});
// Overflow slots come from the library allocator, whose blocks are 8-byte
// aligned.
static_assert(kCurveSlotAlign <= 8);

struct alignas(kCurveSlotAlign) TCurveSlot {
  unsigned char bytes[kCurveSlotSize];
};

// Whether the curve lies on the kept side of the line: the midpoint of its
// tight box in the tested coordinate must lie beyond the line by more than
// the midpoint's error plus the line's.  Strict, so a piece lying on the line,
// or a piece of no extent at the line, is on neither side.  NaN: false.
bool CurveOnKeptSide(const TCurve& curve, double v, bool axis, bool keptSide) noexcept;

// Cuts the curve at the line and keeps what lies on the kept side.
//   -1: nothing of the curve is on the kept side;
//    0: the whole curve is (also when it lies along the line itself); the
//       pieces are not touched;
//    n (1 to 4): the n kept pieces are in pieces[0 .. n-1], in curve order.
// pieces are four constructed curves of the curve's own class; none may be
// the curve itself.  Crossings within error of the curve's ends are not cut
// at: the sliver beyond them is judged with the rest of the curve.
int SplitCurveAtLine(const TCurve& curve, double v, bool axis, bool keptSide,
                     TCurve* const pieces[clip_detail::kMaxSplitPieces]) noexcept;

// Cuts one curve against the four sides of a rectangle by running
// SplitCurveAtLine depth first, one pass per side (x <= xmax, x >= xmin,
// y <= ymax, y >= ymin), and keeps the pieces that survive all four.
//
// The pieces belong to the clipper: they stay valid until the next ClipCurve
// or the clipper's end.  The first kInlineCurvePieces live inside the clipper;
// any further ones go to a growable block from the library allocator (kept
// for later curves and released with the clipper).  If that block cannot
// grow, further pieces are dropped and LostPieces() tells.
//
// The rectangle must outlive the clipper.
class TCurveRectClipper {
 public:
  // inlineSlots (1 to kInlineCurvePieces) limits the pieces kept inside the
  // clipper; a smaller value only serves to exercise the overflow block.
  explicit TCurveRectClipper(const DRect& rect,
                             int inlineSlots = clip_detail::kInlineCurvePieces) noexcept
      : m_rect(&rect),
        m_inline(inlineSlots < 1 ? 1
                 : inlineSlots > clip_detail::kInlineCurvePieces
                     ? clip_detail::kInlineCurvePieces
                     : inlineSlots) {}
  ~TCurveRectClipper();
  TCurveRectClipper(const TCurveRectClipper&) = delete;
  TCurveRectClipper& operator=(const TCurveRectClipper&) = delete;

  // false: the curve lies outside the rectangle (no pieces).  true with no
  // pieces: the whole curve lies inside and stays as it is.  true with
  // pieces: the curve is to be replaced by the pieces, in curve order.
  // A curve that some pass drops without cutting is outside, never inside.
  bool ClipCurve(const TCurve& curve) noexcept;

  int PieceCount() const noexcept { return m_count; }
  const TCurve& Piece(int i) const noexcept { return *SlotCurve(i); }
  // Some pass cut the last curve.
  bool WasSplit() const noexcept { return m_split; }
  // Pieces of the last curve were dropped because the overflow block could
  // not grow.
  bool LostPieces() const noexcept { return m_lost; }

 private:
  void ClearPieces() noexcept;
  void RunPass(const TCurve& curve, int pass) noexcept;
  void Keep(const TCurve& curve) noexcept;
  TCurveSlot* SlotAt(int i) const noexcept;
  TCurve* SlotCurve(int i) const noexcept {
    return std::launder(reinterpret_cast<TCurve*>(SlotAt(i)->bytes));
  }
  // A free slot for piece m_count, growing the overflow block as needed;
  // null when it cannot grow.
  TCurveSlot* NextSlot() noexcept;

  const DRect* m_rect;
  const int m_inline;
  const TCurve* m_original = nullptr;
  bool m_split = false;
  bool m_keptWhole = false;
  bool m_lost = false;
  int m_count = 0;
  TCurveSlot* m_overflow = nullptr;
  int m_overflowCapacity = 0;
  TCurveSlot m_slots[clip_detail::kInlineCurvePieces];
};

// Error-bounded curves built from path coordinates (every coordinate and a
// conic's weight with the fresh bound |c| * 2^-52; a conic's rotation, centre
// and radii as they stand).
inline TBezier2 MakeClipBezier2(const DPoint& start, const DPoint& control,
                                const DPoint& end) noexcept {
  return TBezier2::FromPathPoints(start, control, end);
}
inline TBezier3 MakeClipBezier3(const DPoint& start, const DPoint& c1, const DPoint& c2,
                                const DPoint& end) noexcept {
  return TBezier3::FromPathPoints(start, c1, c2, end);
}
// data: the five conic nodes' points in path order ({weight, rotation},
// centre, radii, control, end).
inline TConic MakeClipConic(const DPoint& start, const DPoint data[5]) noexcept {
  TConic c(FreshPoint(start.x, start.y), FreshPoint(data[4].x, data[4].y),
           FreshPoint(data[3].x, data[3].y), EV(data[0].x));
  c.SetEllipseData(data[0].y, data[1], data[2]);
  return c;
}

}  // namespace Lattix

#endif  // LATTIX_SRC_TRIANGULATE_CURVE_CLIP_H
