// Overlap of the boxes of two error-bounded points.
#ifndef LATTIX_SRC_PATH_POINT_BOXES_H
#define LATTIX_SRC_PATH_POINT_BOXES_H

#include "curves/evalue.h"

#include <cmath>

namespace Lattix {

// Each point read as the box value +- error along x and along y.  True when
// the boxes overlap or touch: |p.x - q.x| <= p.ex + q.ex and likewise for y
// (equality of the two points with factor 1 on their bounds; the loose
// factor-1000 form is PointsEqualWithin).  A NaN anywhere gives false.
inline bool BoxesOverlap(const TPoint2D<EValue<double, ECoordBoolOpLimit>>& p,
                         const TPoint2D<EValue<double, ECoordBoolOpLimit>>& q) noexcept {
  return std::fabs(p.x.v - q.x.v) <= p.x.e + q.x.e &&
         std::fabs(p.y.v - q.y.v) <= p.y.e + q.y.e;
}

inline bool BoxesApart(const TPoint2D<EValue<double, ECoordBoolOpLimit>>& p,
                       const TPoint2D<EValue<double, ECoordBoolOpLimit>>& q) noexcept {
  return !BoxesOverlap(p, q);
}

}  // namespace Lattix

#endif  // LATTIX_SRC_PATH_POINT_BOXES_H
