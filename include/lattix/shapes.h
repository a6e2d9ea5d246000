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
#include <lattix/result.h>
#include <lattix/simple_path.h>

#include <cstddef>

namespace Lattix {

class TriangleList;

// The arc mode of SimplePath::ArcTo.
using enumArcType = SimplePath::enumArcType;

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

// --- paths from triangles, figure clean-up, orientation ----------------------

// Appends every triangle of the list's records of separate triangles, fans
// and strips (two coordinates per vertex) to path as a closed figure of
// three points: a move (replacing a trailing move), two lines, closed.
// Records of other kinds, and coordinates left over by a record's count, are
// passed over.  The path is not cleared; its curve types gain move and line
// and its bounds cache state becomes 0.  Returns false when the path ran out
// of memory, and (appending nothing) when the list itself did: such a list
// holds records cut short.  A record whose count exceeds the cells stored
// ends the walk.
LATTIX_API bool CreatePathFromTriangles(const TriangleList& list,
                                        SimplePath& path) noexcept;

// Removes the curves of open figures whose control polygon has no extent
// (all points at the curve's start); closed figures are left alone.  Returns
// 0 for an empty path, E_OUTOFMEMORY when no curve buffer could be had, else
// 1.
LATTIX_API HRESULT RemoveZeroSizeCurves(SimplePath& path) noexcept;

// result := a copy of source (nodes, flags, cached bounds, open-figure
// counter) whose figures are cut into separate open figures.  mode bit 0
// (1): at corners where the angle between the two curves is at most the
// angle whose cosine is cosLimit; bit 1 (2): after every run of curves whose
// arc length reaches minLength (with both bits, at corners met once the run
// is long enough).  Zero-size curves of open figures are removed first
// (RemoveZeroSizeCurves).  An open figure cut at a node ends there and a new
// figure starts at the same point; a closed figure is first opened at its
// first cut (it then starts and ends there), or at its first point when that
// is its only corner.  The open-figure counter grows by one per cut.
// Returns 0 when mode has neither bit (result is the copy) or the copy is
// empty after the clean-up, 1 after the cuts, E_OUTOFMEMORY when the copy or
// the opening of a closed figure ran out of memory.  result may be source.
LATTIX_API HRESULT SplitVertexManipulatorHelper(const SimplePath& source,
                                                double cosLimit,
                                                double minLength, int mode,
                                                SimplePath& result) noexcept;

// Twice the signed area of the control polygon of the figure that starts at
// first: the polygon through first's point and the points of the nodes after
// it up to end or the next move (of a conic's five nodes its control and
// end points), closed back to the start.  Positive for a figure that runs
// counter-clockwise when the y axis points down, 0 for a degenerate one.
// stop receives where the walk ended (end or the next figure's move node);
// it is not written when the node after first is end (result 0).
LATTIX_API double IsFigureCCWSimple(const TListIterator& first,
                                    const TListIterator& end,
                                    TListIterator& stop) noexcept;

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
