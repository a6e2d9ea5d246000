// Exact (tight) bounds of a run of path elements, curves by their extremes.
#include <lattix/path_enum.h>

#include "curves/bezier2.h"
#include "curves/bezier3.h"
#include "curves/conic.h"
#include "path/path_walk.h"
#include "platform/error.h"

namespace Lattix {

namespace {

struct IdentityMap {
  DPoint operator()(const DPoint& p) const noexcept { return p; }
};

struct AffineMap {
  const Transformation2D& t;
  DPoint operator()(const DPoint& p) const noexcept { return t.Apply(p); }
};

inline EPoint Fresh(const DPoint& p) noexcept { return FreshPoint(p.x, p.y); }

inline void ExtendByBox(DRect& bounds, const EValueRect& box) noexcept {
  bounds.Extend(box.xmin.v, box.ymin.v);
  bounds.Extend(box.xmax.v, box.ymax.v);
}

// One walk for both forms; map is applied to every point read from a node.
// The curves live on the stack, one at a time; nothing is allocated.
template <class Map>
HRESULT ExactBoundsWalk(TListIterator first, TListIterator end, DRect& bounds,
                        const Map& map) noexcept {
  if (first == end || !path_walk::IsNode(first)) {
    bounds = DRect::Empty();
    return S_OK;
  }
  HRESULT hr = S_OK;
  DPoint p = map(first->point);
  bounds = DRect{p.x, p.y, p.x, p.y};
  TListIterator it = first.Next();
  // A range end that is not reachable from first stops the walk at the
  // list's own end.
  while (it != end && path_walk::IsNode(it)) {
    const std::uint32_t code = it->Code();
    if (code == PathElementLine || code == PathElementMove) {
      p = map(it->point);
      bounds.Extend(p.x, p.y);
      it = it.Next();
      continue;
    }
    const int want = path_walk::NodesOfCode(code);
    if (want == 0) {  // unknown code: the node is skipped
      hr = kResultBadElement;
      it = it.Next();
      continue;
    }
    TListIterator n[path_walk::kMaxElementNodes];
    const int got = path_walk::CollectRun(it, end, code, want, n);
    it = n[got - 1].Next();
    if (got != want) {
      // Cut short: its nodes count as plain points.
      hr = kResultBadElement;
      for (int i = 0; i < got; ++i) {
        p = map(n[i]->point);
        bounds.Extend(p.x, p.y);
      }
      continue;
    }
    EValueRect box;
    if (code == PathElementCubic) {
      const DPoint c1 = map(n[0]->point);
      const DPoint c2 = map(n[1]->point);
      const DPoint e = map(n[2]->point);
      TBezier3(Fresh(p), Fresh(e), Fresh(c1), Fresh(c2)).GetBounds(box);
      p = e;
    } else if (code == PathElementQuadratic) {
      const DPoint k = map(n[0]->point);
      const DPoint e = map(n[1]->point);
      TBezier2(Fresh(p), Fresh(e), Fresh(k)).GetBounds(box);
      p = e;
    } else {  // conic: weight in the first node, no ellipse data
      const double w = n[0]->point.x;
      const DPoint k = map(n[3]->point);
      const DPoint e = map(n[4]->point);
      TConic(Fresh(p), Fresh(e), Fresh(k), EV(w)).GetBounds(box);
      p = e;
    }
    ExtendByBox(bounds, box);
  }
  return hr == S_OK ? S_OK : MakeError(hr);
}

}  // namespace

HRESULT GetExactBoundsOfRange(TListIterator first, TListIterator end, DRect& bounds) noexcept {
  return ExactBoundsWalk(first, end, bounds, IdentityMap{});
}

HRESULT GetTransformedExactBounds(TListIterator first, TListIterator end, DRect& bounds,
                                  const Transformation2D& t) noexcept {
  return ExactBoundsWalk(first, end, bounds, AffineMap{t});
}

}  // namespace Lattix
