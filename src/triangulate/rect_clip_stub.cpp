// Placeholder definitions of the rectangle clippers.  They are weak, so the
// real clippers replace them at link time as soon as they are part of the
// library; until then a clip to a non-empty rectangle reports E_NOTIMPL and
// leaves the path as it is.
#include "triangulate/rect_clip.h"

#include <lattix/result.h>

namespace Lattix {

[[gnu::weak]] int ClipPolyline(SimplePath& /*path*/,
                               const DRect& /*rect*/) noexcept {
  return E_NOTIMPL;
}

[[gnu::weak]] int ClipPolygon(SimplePath& /*path*/,
                              const DRect& /*rect*/) noexcept {
  return E_NOTIMPL;
}

}  // namespace Lattix
