// Cohen-Sutherland clipping of one segment to a rectangle.
#include <lattix/rect_clip.h>

#include "triangulate/clip_constants.h"

namespace Lattix {

namespace {

// Outcode bits.  All tests are strict, so a point on an edge is inside; a NaN
// coordinate fails every comparison and sets no bit.
constexpr unsigned kLeft = 8;    // x < xmin
constexpr unsigned kRight = 4;   // x > xmax
constexpr unsigned kBottom = 2;  // y < ymin
constexpr unsigned kTop = 1;     // y > ymax
constexpr unsigned kVerticalSides = kLeft | kRight;
constexpr unsigned kHorizontalSides = kBottom | kTop;

unsigned ComputeOutCode(const DPoint& p, const DRect& r) noexcept {
  unsigned code = 0;
  if (p.x < r.xmin) {
    code |= kLeft;
  } else if (p.x > r.xmax) {
    code |= kRight;
  }
  if (p.y < r.ymin) {
    code |= kBottom;
  } else if (p.y > r.ymax) {
    code |= kTop;
  }
  return code;
}

// Moves p onto the vertical side its code names; multiplies before dividing.
void MoveToVerticalSide(DPoint& p, unsigned code, double dx, double dy,
                        const DRect& r) noexcept {
  const double x = (code & kLeft) != 0 ? r.xmin : r.xmax;
  p.y = (x - p.x) * dy / dx + p.y;
  p.x = x;
}

void MoveToHorizontalSide(DPoint& p, unsigned code, double dx, double dy,
                          const DRect& r) noexcept {
  const double y = (code & kBottom) != 0 ? r.ymin : r.ymax;
  p.x = (y - p.y) * dx / dy + p.x;
  p.y = y;
}

}  // namespace

int ClipSegmentCS(DPoint& p1, DPoint& p2, const DRect& rect) noexcept {
  unsigned c1 = ComputeOutCode(p1, rect);
  unsigned c2 = ComputeOutCode(p2, rect);
  if ((c1 & c2) != 0) return kClipSegmentOutside;
  if ((c1 | c2) == 0) return kClipSegmentInside;
  const int moved = (c1 != 0 ? kClipSegmentStartMoved : 0) | (c2 != 0 ? kClipSegmentEndMoved : 0);

  // Every round clears a side bit of one point for good (the moved point
  // takes the side coordinate exactly and the other coordinate only moves
  // towards the other point), so at most four rounds do any work; the cap
  // only guards against arithmetic this reasoning does not foresee.
  for (int round = 0; round < clip_detail::kMaxSegmentClipRounds; ++round) {
    if ((c1 & c2) != 0) return kClipSegmentOutside;
    if ((c1 | c2) == 0) return moved;
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    // The signed differences are compared, not their magnitudes.
    if (dx > dy) {
      if ((c1 & kVerticalSides) != 0) {
        MoveToVerticalSide(p1, c1, dx, dy, rect);
        c1 = ComputeOutCode(p1, rect);
      } else if ((c2 & kVerticalSides) != 0) {
        MoveToVerticalSide(p2, c2, dx, dy, rect);
        c2 = ComputeOutCode(p2, rect);
      } else if (c1 != 0) {
        MoveToHorizontalSide(p1, c1, dx, dy, rect);
        c1 = ComputeOutCode(p1, rect);
      } else {
        MoveToHorizontalSide(p2, c2, dx, dy, rect);
        c2 = ComputeOutCode(p2, rect);
      }
    } else {
      if ((c1 & kHorizontalSides) != 0) {
        MoveToHorizontalSide(p1, c1, dx, dy, rect);
        c1 = ComputeOutCode(p1, rect);
      } else if ((c2 & kHorizontalSides) != 0) {
        MoveToHorizontalSide(p2, c2, dx, dy, rect);
        c2 = ComputeOutCode(p2, rect);
      } else if (c1 != 0) {
        MoveToVerticalSide(p1, c1, dx, dy, rect);
        c1 = ComputeOutCode(p1, rect);
      } else {
        MoveToVerticalSide(p2, c2, dx, dy, rect);
        c2 = ComputeOutCode(p2, rect);
      }
    }
  }
  if ((c1 | c2) == 0) return moved;
  return kClipSegmentOutside;
}

}  // namespace Lattix
