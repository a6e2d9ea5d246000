// Plain value types passed around by every path operation.
#ifndef LATTIX_GEOMETRY_H
#define LATTIX_GEOMETRY_H

#include <lattix/export.h>

namespace Lattix {

// A point of two doubles.
struct DPoint {
  double x;
  double y;
};

// An axis-aligned rectangle.  Empty when xmin holds a quiet NaN with a
// non-zero payload; the library writes the bit pattern 0x7FF8000000000001.
struct DRect {
  double xmin;
  double ymin;
  double xmax;
  double ymax;
};

// Affine map (x, y) -> (a*x + b*y + c, d*x + e*y + f).
struct Transformation2D {
  double a;
  double b;
  double c;
  double d;
  double e;
  double f;
};

}  // namespace Lattix

#endif  // LATTIX_GEOMETRY_H
