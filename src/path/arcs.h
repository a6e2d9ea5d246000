// Internal pieces of the elliptic-arc construction, reachable by the tests.
#ifndef LATTIX_SRC_PATH_ARCS_H
#define LATTIX_SRC_PATH_ARCS_H

#include <lattix/geometry.h>
#include <lattix/simple_path.h>

#include "curves/evalue.h"

namespace Lattix {

// Finds the centre of the ellipse of radii (rx, ry), first axis turned by the
// angle whose cosine and sine are c and s, that runs from start to end, on
// the side that sweep and type select.  When the radii are certainly too
// small to span the end points they are enlarged, in equal proportion, just
// enough, and written back into radii.  Error-bounded throughout: a
// radicand that is negative only within its error counts as zero (the end
// points are then a diameter apart).  Fails, changing nothing, when both
// radii are zero within their error or the end points coincide within theirs.
bool SolveArcCentre(const DPoint& start, const DPoint& end, DPoint& radii,
                    const EV& c, const EV& s, bool sweep,
                    SimplePath::enumArcType type, DPoint& centre) noexcept;

// The cosine and sine of angle as error-bounded values: with o = |angle|*2^-52
// the errors (|sin| + |cos|*o/2)*o and (|cos| + |sin|*o/2)*o.
void RotationCosSin(double angle, EV& c, EV& s) noexcept;

}  // namespace Lattix

#endif  // LATTIX_SRC_PATH_ARCS_H
