/*
 * Finds the bounding box of a point array and applies an affine transform to points in place.
 */
#include <lattix/geometry.h>

namespace Lattix {

void GetPointArrayBounds(DRect& out, const DPoint* points, int count) noexcept {
  if (count < 1 || points == nullptr) {
    out = DRect::Empty();
    return;
  }
  out = DRect{points[0].x, points[0].y, points[0].x, points[0].y};
  for (int i = 1; i < count; ++i) out.Extend(points[i].x, points[i].y);
}

void TransformPoints(const Transformation2D& t, DPoint* points,
                     unsigned count) noexcept {
  const double a = t.a, b = t.b, c = t.c, d = t.d, e = t.e, f = t.f;
  for (unsigned i = 0; i < count; ++i) {
    // Both old coordinates are saved first, because the second row still needs x after points[i].x
    // is overwritten.
    const double x = points[i].x;
    const double y = points[i].y;
    points[i].x = a * x + b * y + c;
    points[i].y = d * x + e * y + f;
  }
}

}  // namespace Lattix
