// Clipping of a whole path to an axis-aligned rectangle, in place.
//
// SimplePath::Clip dispatches here once it has dealt with the empty
// rectangle itself.
#ifndef LATTIX_SRC_TRIANGULATE_RECT_CLIP_H
#define LATTIX_SRC_TRIANGULATE_RECT_CLIP_H

#include <lattix/export.h>
#include <lattix/geometry.h>

namespace Lattix {

class SimplePath;

// Treats every figure as an open polyline: each stretch inside rect becomes
// a figure of its own; cubic Beziers are cut at the side lines, other curves
// pass unclipped.  An empty path returns 0 at once; the result is 0.
LATTIX_API int ClipPolyline(SimplePath& path, const DRect& rect) noexcept;

// Treats every figure as a closed area, one pass per side (xmin, ymin,
// xmax, ymax), curves split at the side lines.  Open figures are closed
// first.  Returns 1 for a path that was empty on entry, -1 when a figure does
// not begin with a move (the path is then partly clipped), otherwise 0.
LATTIX_API int ClipPolygon(SimplePath& path, const DRect& rect) noexcept;

}  // namespace Lattix

#endif  // LATTIX_SRC_TRIANGULATE_RECT_CLIP_H
