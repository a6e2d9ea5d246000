// Node-level helpers shared by the code that walks a path's element list
// curve by curve: how many nodes each element kind owns, and the checked
// collection of a curve's nodes that never steps past the list's end, a
// range end, or into a run of another code.
#ifndef LATTIX_SRC_PATH_PATH_WALK_H
#define LATTIX_SRC_PATH_PATH_WALK_H

#include <lattix/simple_path.h>

#include <cstdint>

namespace Lattix::path_walk {

// The largest number of nodes one element owns (a conic).
inline constexpr int kMaxElementNodes = 5;

// Nodes owned by an element of the given code: line 1, quadratic 2, cubic 3,
// conic 5; 0 for a move and for unknown codes.
constexpr int NodesOfCode(std::uint32_t code) noexcept {
  switch (code) {
    case PathElementLine:
      return 1;
    case PathElementQuadratic:
      return 2;
    case PathElementCubic:
      return 3;
    case PathElementConic:
      return 5;
    default:
      return 0;
  }
}

// Cubic, quadratic or conic.
constexpr bool IsCurveCode(std::uint32_t code) noexcept { return NodesOfCode(code) > 1; }

// A node holding an element: not null and not a list's end sentinel (the
// sentinel is the only position whose next link is null).
inline bool IsNode(TListIterator it) noexcept {
  return !it.IsNull() && !it.Next().IsNull();
}

// Collects up to `want` nodes starting at `first` into out[] as long as each
// is a node (IsNode), is not `stop`, and carries `code`.  Returns how many
// were collected; the curve is complete when that equals `want`.
inline int CollectRun(TListIterator first, TListIterator stop, std::uint32_t code, int want,
                      TListIterator* out) noexcept {
  int got = 0;
  TListIterator it = first;
  while (got < want && it != stop && IsNode(it) && it->Code() == code) {
    out[got++] = it;
    it = it.Next();
  }
  return got;
}

// Walks the points that quick bounds count: the first node's point whatever
// its code, then every further node's point except the weight, centre and
// radii nodes of a complete conic (whose control and end points count).  The
// nodes of a conic cut short count as plain points, as do nodes of unknown
// code.  f(const DPoint&) is called for each; returns whether any curve node
// (cubic, quadratic or conic) was met.
template <class F>
bool ForEachCountedPoint(const SimplePath& path, F&& f) noexcept {
  const TListIterator end = path.End();
  TListIterator it = path.Begin();
  if (it == end) return false;
  bool curves = IsCurveCode(it->Code());
  f(it->point);
  it = it.Next();
  while (it != end) {
    const std::uint32_t code = it->Code();
    if (code == PathElementConic) {
      curves = true;
      TListIterator n[kMaxElementNodes];
      const int got = CollectRun(it, end, PathElementConic, kMaxElementNodes, n);
      if (got == kMaxElementNodes) {
        f(n[3]->point);
        f(n[4]->point);
      } else {
        for (int i = 0; i < got; ++i) f(n[i]->point);
      }
      it = n[got - 1].Next();
      continue;
    }
    if (IsCurveCode(code)) curves = true;
    f(it->point);
    it = it.Next();
  }
  return curves;
}

}  // namespace Lattix::path_walk

#endif  // LATTIX_SRC_PATH_PATH_WALK_H
