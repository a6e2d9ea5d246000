// Umbrella header: everything a caller of Lattix uses.
#ifndef LATTIX_LATTIX_H
#define LATTIX_LATTIX_H

#include <lattix/export.h>
#include <lattix/result.h>
#include <lattix/version.h>
#include <lattix/geometry.h>
#include <lattix/memory.h>
#include <lattix/heap_mngr.h>
#include <lattix/local_list.h>
#include <lattix/cancel_tracker.h>
#include <lattix/simple_path.h>
#include <lattix/linear_path.h>
#include <lattix/path_enum.h>
#include <lattix/flatten.h>
#include <lattix/pen.h>
#include <lattix/triangle_list.h>
#include <lattix/evalue.h>
#include <lattix/root_finder.h>
#include <lattix/shapes.h>
#include <lattix/rect_clip.h>

#endif  // LATTIX_LATTIX_H
