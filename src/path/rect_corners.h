// The rectangle test shared by both path containers.
#ifndef LATTIX_SRC_PATH_RECT_CORNERS_H
#define LATTIX_SRC_PATH_RECT_CORNERS_H

#include <lattix/geometry.h>

#include <cmath>

namespace Lattix::path_detail {

// |u - v| <= (|u| relTol + absTol) + (|v| relTol + absTol).
inline bool NearlyEqual(double u, double v, double relTol, double absTol) noexcept {
  return std::fabs(u - v) <=
         (std::fabs(u) * relTol + absTol) + (std::fabs(v) * relTol + absTol);
}

// Whether p[0], p[1], p[2], p[3] are, in turn, the corners of an axis-parallel
// rectangle (its first edge vertical or horizontal) within the tolerances;
// when they are, rect spans p[0] and p[2].
inline bool AxisRectangleCorners(const DPoint p[4], double relTol, double absTol,
                                 DRect& rect) noexcept {
  auto eq = [&](double u, double v) { return NearlyEqual(u, v, relTol, absTol); };
  const bool verticalFirst =
      eq(p[0].x, p[1].x) && eq(p[1].y, p[2].y) && eq(p[2].x, p[3].x) && eq(p[3].y, p[0].y);
  const bool horizontalFirst =
      eq(p[0].y, p[1].y) && eq(p[1].x, p[2].x) && eq(p[2].y, p[3].y) && eq(p[3].x, p[0].x);
  if (!verticalFirst && !horizontalFirst) return false;
  rect.SetCorners(p[0].x, p[0].y, p[2].x, p[2].y);
  return true;
}

}  // namespace Lattix::path_detail

#endif  // LATTIX_SRC_PATH_RECT_CORNERS_H
