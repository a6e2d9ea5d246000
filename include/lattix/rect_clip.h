// Clipping of segments and whole paths to an axis-aligned rectangle.
//
// The rectangle is a DRect (xmin, ymin, xmax, ymax) that the caller supplies
// normalised (xmin <= xmax, ymin <= ymax); it is not checked.  Its edges
// belong to it: a point on an edge is inside.  A NaN coordinate is never
// outside any side.
//
// None of these functions throws.  The path clips edit the path in place
// through its own node pool; a node that the pool cannot supply is left out
// (the path's NotEnoughMemory() then reports the shortage), and the path
// stays well linked.
#ifndef LATTIX_RECT_CLIP_H
#define LATTIX_RECT_CLIP_H

#include <lattix/export.h>
#include <lattix/geometry.h>

namespace Lattix {

class SimplePath;

// Results of ClipSegmentCS.
inline constexpr int kClipSegmentOutside = 0;     // rejected; p1, p2 unusable
inline constexpr int kClipSegmentStartMoved = 1;  // bit: p1 was outside, now on the boundary
inline constexpr int kClipSegmentEndMoved = 2;    // bit: p2 was outside, now on the boundary
inline constexpr int kClipSegmentInside = 4;      // both inside; nothing changed

// Clips the segment p1-p2 to rect, in place (Cohen-Sutherland).
//   4: both points were inside; they are left bit for bit unchanged.
//   0: the segment misses the rectangle; p1 and p2 may have been partly moved
//      and must not be used.
//   1, 2, 3: the segment was clipped; bit 0 is set when p1 was outside on
//      entry (it now lies on the rectangle's boundary), bit 1 likewise for p2.
// A moved point takes the side's coordinate exactly.  p1 and p2 must not be
// the same object.
LATTIX_API int ClipSegmentCS(DPoint& p1, DPoint& p2, const DRect& rect) noexcept;

// Clips the path to rect in place, reading every figure as an open polyline
// (a stroke, not an area): what lies outside is removed and every stretch
// that stays inside becomes a figure of its own.  Lines, quadratic and cubic
// Beziers and conic arcs are all cut at the side lines; curve pieces stay
// curves of their own kind.  A closed figure that the clip touches becomes
// open, its closing segment clipped like any other; a figure that lies wholly
// inside is left as it is, close flag included.
//
// Afterwards the open-figure counter counts the figures whose last node has
// no close flag; when anything changed, the bounds cache state becomes none
// and the simple, convex and graphically simple flags are cleared.
//
// Returns 0; also 0 at once for an empty path.  Returns -1, with the path
// unchanged, when its first node is not a move.
LATTIX_API int ClipPolyline(SimplePath& path, const DRect& rect) noexcept;

// Clips the path to rect in place, reading every figure as a closed area: one
// pass per side (x >= xmin, y >= ymin, x <= xmax, y <= ymax).  Each pass cuts
// every figure to its half-plane and replaces the part of the boundary
// outside by a straight run along the side line, so each figure stays one
// closed figure whose filled area is its intersection with the rectangle.
// Concave figures may thus get zero-width bridges along a side.  Open figures
// are closed first.  Curves are cut into pieces of their own kind.  A figure
// that lies wholly inside is left unchanged, nodes and close flag included.
//
// When anything changed, the bounds cache state becomes none and the simple
// and graphically simple flags are cleared unless the path is flagged convex
// (the clip of a convex figure stays convex); the open-figure counter is 0.
//
// Returns 1 for a path that was empty on entry; 0 on success (also as soon as
// the path has become empty); -1 when a figure element is not preceded by a
// move: the path is then partly clipped (the figures before that point have
// been through the passes that ran).
LATTIX_API int ClipPolygon(SimplePath& path, const DRect& rect) noexcept;

}  // namespace Lattix

#endif  // LATTIX_RECT_CLIP_H
