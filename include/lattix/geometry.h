// Plain value types passed around by every path operation, and the few
// operations on them that the whole library shares.
//
// None of these allocate or fail.  Coordinates may be any double, NaN and
// infinity included; a NaN coordinate never extends a box.
#ifndef LATTIX_GEOMETRY_H
#define LATTIX_GEOMETRY_H

#include <lattix/export.h>

#include <bit>
#include <cstdint>

namespace Lattix {

// A point of two doubles.
struct DPoint {
  double x;
  double y;
};

// An axis-aligned rectangle.
//
// Empty when xmin holds a quiet NaN with a non-zero payload: the bit pattern
// of xmin, sign ignored, is greater than 0x7FF8000000000000.  The library
// marks a rectangle empty by writing the pattern 0x7FF8000000000001 into xmin
// and leaves the other three fields as they are.  A plain quiet NaN
// (0x7FF8000000000000, as produced by 0.0/0.0 or std::nan("")) is therefore
// NOT the empty marker; it is a rectangle with an undefined side.
struct DRect {
  double xmin;
  double ymin;
  double xmax;
  double ymax;

  static constexpr std::uint64_t kEmptyBits = 0x7FF8000000000001ull;

  // True when v carries the empty marker (any quiet NaN with a payload).
  static constexpr bool IsEmptyMarker(double v) noexcept {
    return (std::bit_cast<std::uint64_t>(v) & 0x7FFFFFFFFFFFFFFFull) >
           0x7FF8000000000000ull;
  }
  static constexpr double EmptyMarker() noexcept {
    return std::bit_cast<double>(kEmptyBits);
  }
  // The empty rectangle, with the other three sides zero.
  static constexpr DRect Empty() noexcept {
    return DRect{EmptyMarker(), 0.0, 0.0, 0.0};
  }

  constexpr bool IsEmpty() const noexcept { return IsEmptyMarker(xmin); }
  // Writes the empty marker into xmin; the other sides keep their values.
  constexpr void SetEmpty() noexcept { xmin = EmptyMarker(); }

  // rect := (x0, y0, x1, y1); then, unless x0 is the empty marker, the sides
  // are swapped as needed so that xmin <= xmax and ymin <= ymax.
  constexpr void SetCorners(double x0, double y0, double x1,
                            double y1) noexcept {
    xmin = x0;
    ymin = y0;
    xmax = x1;
    ymax = y1;
    if (IsEmptyMarker(x0)) return;
    if (ymax < ymin) {
      double t = ymin;
      ymin = ymax;
      ymax = t;
    }
    if (xmax < xmin) {
      double t = xmin;
      xmin = xmax;
      xmax = t;
    }
  }

  // Extends a non-empty box so that it contains (x, y).  Per coordinate:
  // below the minimum moves the minimum, else above the maximum moves the
  // maximum; a NaN coordinate changes nothing.
  constexpr void Extend(double x, double y) noexcept {
    if (x < xmin) {
      xmin = x;
    } else if (x > xmax) {
      xmax = x;
    }
    if (y < ymin) {
      ymin = y;
    } else if (y > ymax) {
      ymax = y;
    }
  }

  // An empty rectangle becomes the zero-size box at p; otherwise the box is
  // extended to contain p.
  constexpr void AddPoint(const DPoint& p) noexcept {
    if (IsEmpty()) {
      xmin = xmax = p.x;
      ymin = ymax = p.y;
    } else {
      Extend(p.x, p.y);
    }
  }

  // AddPoint of the first point, then extension by the others.  count >= 1.
  constexpr void AddPoints(const DPoint* points, int count) noexcept {
    if (count < 1) return;
    AddPoint(points[0]);
    for (int i = 1; i < count; ++i) Extend(points[i].x, points[i].y);
  }

  // Grows the rectangle by d on every side.  An empty rectangle stays empty;
  // a negative d that inverts it (xmin > xmax or ymin > ymax afterwards)
  // makes it empty.
  constexpr void Inflate(double d) noexcept {
    if (IsEmpty()) return;
    xmin -= d;
    ymin -= d;
    xmax += d;
    ymax += d;
    if (xmin > xmax || ymax < ymin) SetEmpty();
  }

  // Empty-aware union: an empty other changes nothing; an empty this becomes
  // a copy of other; otherwise each side takes the min or max independently.
  constexpr void Union(const DRect& other) noexcept {
    if (other.IsEmpty()) return;
    if (IsEmpty()) {
      *this = other;
      return;
    }
    if (other.xmin < xmin) xmin = other.xmin;
    if (other.ymin < ymin) ymin = other.ymin;
    if (other.xmax > xmax) xmax = other.xmax;
    if (other.ymax > ymax) ymax = other.ymax;
  }
};

// Affine map (x, y) -> (a*x + b*y + c, d*x + e*y + f).
struct Transformation2D {
  double a;
  double b;
  double c;
  double d;
  double e;
  double f;

  static constexpr Transformation2D Identity() noexcept {
    return Transformation2D{1.0, 0.0, 0.0, 0.0, 1.0, 0.0};
  }
  static constexpr Transformation2D Translation(double dx, double dy) noexcept {
    return Transformation2D{1.0, 0.0, dx, 0.0, 1.0, dy};
  }

  // Exactly the identity (all six fields compared exactly).  Operations that
  // skip their work for the identity use this test.
  constexpr bool IsIdentity() const noexcept {
    return a == 1.0 && b == 0.0 && c == 0.0 && d == 0.0 && e == 1.0 &&
           f == 0.0;
  }
  // A pure translation: a = e = 1 and b = d = 0 exactly.
  constexpr bool IsTranslation() const noexcept {
    return a == 1.0 && b == 0.0 && d == 0.0 && e == 1.0;
  }

  constexpr DPoint Apply(const DPoint& p) const noexcept {
    return DPoint{a * p.x + b * p.y + c, d * p.x + e * p.y + f};
  }

  // The inverse map.  With det = a*e - b*d exactly 0, out is all zeros;
  // otherwise (a NaN det included) the closed form, which passes NaN on.
  // out may be *this.
  constexpr void Inverse(Transformation2D& out) const noexcept {
    const double det = a * e - b * d;
    if (det == 0.0) {
      out = Transformation2D{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
      return;
    }
    const Transformation2D r{e / det,  -b / det, (f * b - c * e) / det,
                             -d / det, a / det,  (d * c - f * a) / det};
    out = r;
  }
};

// out := the bounding box of points[0 .. count).  count must be at least 1;
// with count < 1 out is set to the empty rectangle.
LATTIX_API void GetPointArrayBounds(DRect& out, const DPoint* points,
                                    int count) noexcept;

// Maps every point in place by t, in array order.
LATTIX_API void TransformPoints(const Transformation2D& t, DPoint* points,
                                unsigned count) noexcept;

}  // namespace Lattix

#endif  // LATTIX_GEOMETRY_H
