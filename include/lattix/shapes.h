// Free functions that build, inspect or rework paths: elliptic-arc helpers,
// paths from triangle lists, figure clean-up and splitting, orientation, and
// the size estimate of formatted text.
//
// The SimplePath members that append arcs, splines and closed shapes and the
// text dump are declared with SimplePath (<lattix/simple_path.h>).
#ifndef LATTIX_SHAPES_H
#define LATTIX_SHAPES_H

#include <lattix/export.h>
#include <lattix/geometry.h>

#include <cstddef>

namespace Lattix {

// --- elliptic arcs ---------------------------------------------------------

// The point at parameter t of the conic arc from start to end with the given
// control point and weight w: N(t)/D(t) with
//   N(t) = (1-t)^2 start + 2w t(1-t) control + t^2 end,
//   D(t) = 1 - 2(1-w) t(1-t),
// evaluated in error-bounded arithmetic; only the values are returned.
LATTIX_API void GetEllipticArcPoint(const DPoint& start, const DPoint& control,
                                    const DPoint& end, const double& w,
                                    const double& t, DPoint& out) noexcept;

// The ellipse of the conic arc (start, control, end, w).  On entry centre,
// radii and rotation are the arc's known ellipse data (radii (-1, -1) when
// none are known).  On success they receive the ellipse's centre, radii and
// the rotation of its first axis (radians, counter-clockwise from the
// x-axis), orientation receives true when the arc runs clockwise (the cross
// product of start - centre and end - centre is negative), and the result is
// true.  Returns false, leaving all outputs unchanged, when the weight does
// not describe an ellipse (w possibly 1 or larger, or not certainly positive)
// or the ellipse cannot be recovered from the points.
LATTIX_API bool CalcEllipticArcParams(const DPoint& start, const DPoint& control,
                                      const DPoint& end, const double& w,
                                      DPoint& centre, DPoint& radii,
                                      double& rotation,
                                      bool& orientation) noexcept;

// The two control points of the cubic Bezier that equals the quadratic
// (start, control, end): c1 = (start + 2 control)/3, c2 = c1 + (end - start)/3.
// The outputs may alias the inputs.
LATTIX_API void RecalcBezierQuadraticToCubic(const DPoint& start,
                                             const DPoint& control,
                                             const DPoint& end, DPoint& c1,
                                             DPoint& c2) noexcept;

// --- formatted text ----------------------------------------------------------

// An upper estimate of the number of characters (terminating NUL excluded)
// that a wide printf-style format produces with the given arguments, so that
// a buffer can be sized before formatting.  format is NUL-terminated (null
// gives 0); args holds one 8-byte slot per argument, in the order the format
// consumes them: ints in the low four bytes, doubles and pointers in all
// eight.  String arguments must be null or NUL-terminated; %s is a wide
// string, %S and %hs narrow ones, %ls wide.  The argument list must match the
// format (a null args reads every argument as zero).
//
// The name is spelt as the library has always exported it.
LATTIX_API std::size_t EstimateFormatReqiredSize(const wchar_t* format,
                                                 char* args) noexcept;

}  // namespace Lattix

#endif  // LATTIX_SHAPES_H
