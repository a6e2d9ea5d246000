// Clipping of a whole path to an axis-aligned rectangle, in place.
//
// SimplePath::Clip dispatches here once it has dealt with the empty
// rectangle itself.  The declarations are public: <lattix/rect_clip.h>.
#ifndef LATTIX_SRC_TRIANGULATE_RECT_CLIP_H
#define LATTIX_SRC_TRIANGULATE_RECT_CLIP_H

#include <lattix/rect_clip.h>

#endif  // LATTIX_SRC_TRIANGULATE_RECT_CLIP_H
