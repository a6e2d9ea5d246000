// Named limits and tolerances of the rectangle clips.
#ifndef LATTIX_SRC_TRIANGULATE_CLIP_CONSTANTS_H
#define LATTIX_SRC_TRIANGULATE_CLIP_CONSTANTS_H

#include <limits>

namespace Lattix::clip_detail {

// Rounds of the segment clip before it gives up and rejects the segment.
// Each round clears one of at most four outcode bits for good, so four
// rounds always suffice; the rest is a margin for arithmetic surprises.
inline constexpr int kMaxSegmentClipRounds = 8;

// Relative error of a coordinate read from a path: the machine epsilon in
// the sense of std::numeric_limits (the gap between 1 and the next double,
// 2^-52), as every error-bounded value read from input carries it.
inline constexpr double kCoordRelError = std::numeric_limits<double>::epsilon();

// Pieces a curve clipper keeps in its own storage.  A cubic meets each side
// line at most three times, so at most seven of its pieces lie inside the
// rectangle; near-tangent crossings judged within error bounds may add a
// few.  Further pieces go to a growable block from the library allocator.
inline constexpr int kInlineCurvePieces = 15;

// Crossings a curve may have with one axis-parallel line (a cubic's three)
// and so the pieces a single split may keep (one more than the crossings).
inline constexpr int kMaxAxisCrossings = 3;
inline constexpr int kMaxSplitPieces = kMaxAxisCrossings + 1;

}  // namespace Lattix::clip_detail

#endif  // LATTIX_SRC_TRIANGULATE_CLIP_CONSTANTS_H
