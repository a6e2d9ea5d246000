// SimplePath operations that look at or rewrite the whole path: bounds and
// their cache, affine transformation, reversal, the rectangle test, clipping
// to a rectangle, transformed bounds and arrays of paths.
#include <lattix/memory.h>
#include <lattix/path_enum.h>
#include <lattix/simple_path.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#include "path/path_walk.h"
#include "path/rect_corners.h"
#include "triangulate/rect_clip.h"

namespace Lattix {

namespace {

using path_walk::CollectRun;
using path_walk::ForEachCountedPoint;
using path_walk::kMaxElementNodes;
using path_walk::NodesOfCode;

constexpr std::uint32_t kSimpleConvex = SimplePathData::kGeomSimple | SimplePathData::kConvex;

// Quick bounds of the counted points (see path_walk::ForEachCountedPoint),
// each mapped by map.  Returns whether a curve node was met.
template <class Map>
bool CountedPointBounds(const SimplePath& path, DRect& r, const Map& map) noexcept {
  r = DRect::Empty();
  bool first = true;
  return ForEachCountedPoint(path, [&](const DPoint& q) {
    const DPoint p = map(q);
    if (first) {
      r = DRect{p.x, p.y, p.x, p.y};
      first = false;
    } else {
      r.Extend(p.x, p.y);
    }
  });
}

struct NoMap {
  const DPoint& operator()(const DPoint& p) const noexcept { return p; }
};

}  // namespace

// ---- bounds ---------------------------------------------------------------------

void SimplePath::GetBounds(DRect& r) const noexcept {
  if (get_CacheState() == kBoundsExact) {
    r = get_CachedBounds();
    return;
  }
  GetBoundsNoCache(r);
  SetExactBounds(r);
}

void SimplePath::GetBoundsNoCache(DRect& r) const noexcept {
  GetExactBoundsOfRange(Begin(), End(), r);
}

void SimplePath::QuickGetBounds(DRect& r) const noexcept {
  if (get_CacheState() != kBoundsNone) {
    r = get_CachedBounds();
    return;
  }
  QuickGetBoundsImpl(r);
}

void SimplePath::QuickGetBoundsImpl(DRect& r) const noexcept {
  if (get_CacheState() == kBoundsExact) {
    r = get_CachedBounds();
    return;
  }
  if (IsEmpty()) {
    r = DRect::Empty();
    SetExactBounds(r);
    return;
  }
  // A curve node met in the list counts as well as the header's curve types,
  // so that raw-built curves are never cached as exact.
  const bool curves = CountedPointBounds(*this, r, NoMap{});
  SetCachedBounds(r, (HasCurves() || curves) ? kBoundsQuick : kBoundsExact);
}

bool SimplePath::AreCachedQuickBoundsValid() const noexcept {
  if (get_CacheState() != kBoundsQuick) return true;
  const DRect& c = get_CachedBounds();
  if (IsEmpty()) return true;
  if (c.IsEmpty()) return false;
  bool inside = true;
  ForEachCountedPoint(*this, [&](const DPoint& p) {
    // Written so that a NaN coordinate counts as outside.
    if (!(p.x >= c.xmin && p.x <= c.xmax && p.y >= c.ymin && p.y <= c.ymax)) inside = false;
  });
  return inside;
}

bool SimplePath::AreCachedBoundsValid() const noexcept {
  if (get_CacheState() != kBoundsExact) return AreCachedQuickBoundsValid();
  const DRect& c = get_CachedBounds();
  if (!IsEmpty() && c.IsEmpty()) return false;
  DRect fresh;
  GetBoundsNoCache(fresh);
  if (fresh.IsEmpty() && c.IsEmpty()) return true;
  return fresh.xmin == c.xmin && fresh.ymin == c.ymin && fresh.xmax == c.xmax &&
         fresh.ymax == c.ymax;
}

void SimplePath::InflateBounds(double d) noexcept {
  const std::uint32_t state = get_CacheState();
  if (state == kBoundsNone) return;
  DRect r = get_CachedBounds();
  if (IsEmpty()) {
    r.SetEmpty();
  } else {
    r.Inflate(d);
  }
  SetCachedBounds(r, state);
}

HRESULT SimplePath::QueryTransformedBounds(const Transformation2D& t, DRect& rect) const noexcept {
  GetTransformedExactBounds(Begin(), End(), rect, t);
  return S_OK;
}

HRESULT SimplePath::QueryTransformedBoundsQuick(const Transformation2D& t,
                                                DRect& rect) const noexcept {
  CountedPointBounds(*this, rect, [&t](const DPoint& p) { return t.Apply(p); });
  return S_OK;
}

// ---- transforms -------------------------------------------------------------------

void SimplePath::Transform(const Transformation2D& t) noexcept {
  if (t.IsIdentity()) return;
  ResetCachedBounds();
  const bool translation = t.IsTranslation();
  const TListIterator end = End();
  // The nodes of every complete conic are treated apart whatever the curve
  // type bits say, so a conic built from raw nodes keeps its weight too.
  TListIterator it = Begin();
  while (it != end) {
    if (it->Code() == PathElementConic) {
      TListIterator n[kMaxElementNodes];
      const int got = CollectRun(it, end, PathElementConic, kMaxElementNodes, n);
      it = n[got - 1].Next();
      if (got == kMaxElementNodes) {
        // n[0]: {weight, rotation}, n[1]: centre, n[2]: radii.
        if (translation) {
          n[1]->point = t.Apply(n[1]->point);
        } else {
          n[0]->point.y = 0.0;
          n[1]->point = DPoint{0.0, 0.0};
          n[2]->point = DPoint{-1.0, -1.0};
        }
        n[3]->point = t.Apply(n[3]->point);
        n[4]->point = t.Apply(n[4]->point);
      } else {
        for (int i = 0; i < got; ++i) n[i]->point = t.Apply(n[i]->point);
      }
      continue;
    }
    it->point = t.Apply(it->point);
    it = it.Next();
  }
  put_Flags(get_Flags() & ~kSimpleConvex);
}

namespace {

// Reverses the contents of the count nodes from first to last (the nodes
// stay, their elements move).
void ReverseContents(TListIterator first, TListIterator last,
                     std::size_t count) noexcept {
  for (std::size_t i = 0; i < count / 2; ++i) {
    std::swap(*first, *last);
    first = first.Next();
    last = last.Prev();
  }
}

}  // namespace

void SimplePath::Reverse() noexcept {
  const std::size_t count = get_Size();
  if (count < 2) return;
  const TListIterator end = End();

  // 1. New type words, handed out in the old order.  The list falls into
  //    figures, each from a move (the first one from the list's first node)
  //    up to its first closing node, or else up to the next move or the
  //    list's end.  Reversed, a figure runs from its last node, which becomes
  //    a move, back to its start: every node that starts or ends an element
  //    takes the code of the element after it, the other nodes of a curve
  //    keep theirs, and the start takes the figure's close flag.  Of a type
  //    word only the code and the close flag remain.  A conic's data nodes
  //    exchange their points, so that once reversed they read weight, centre,
  //    radii, control point again.
  //    Nodes that follow a closing node before the next move belong to no
  //    figure; they are kept as they stand, after their figure.  Such a unit
  //    [figure, rest] is laid out here as [rest reversed, figure], so that
  //    step 2 turns it into [figure reversed, rest].
  for (TListIterator it = Begin(); it != end;) {
    const TListIterator start = it;
    std::uint32_t closeBit = start->type & kPathCloseFlag;
    std::uint32_t startType = start->Code();  // a lone node keeps its code
    TListIterator last = start;
    std::size_t nodes = 1;
    it = it.Next();
    while (closeBit == 0 && it != end && !it->IsMove()) {
      const std::uint32_t code = it->Code();
      const int want = NodesOfCode(code);
      if (want <= 1) {  // a line, or a node of unknown code
        if (last == start) {
          startType = code;
        } else {
          last->type = code;
        }
        closeBit |= it->type & kPathCloseFlag;
        last = it;
        ++nodes;
        it = it.Next();
        continue;
      }
      TListIterator n[kMaxElementNodes];
      const int got = CollectRun(it, end, code, want, n);
      if (last == start) {
        startType = code;
      } else {
        last->type = code;
      }
      for (int i = 0; i < got; ++i) {
        closeBit |= n[i]->type & kPathCloseFlag;
        if (i + 1 < got) n[i]->type = code;
      }
      if (code == PathElementConic && got == kMaxElementNodes) {
        std::swap(n[0]->point, n[3]->point);
        std::swap(n[1]->point, n[2]->point);
      }
      last = n[got - 1];
      nodes += static_cast<std::size_t>(got);
      it = last.Next();
    }
    if (last != start) last->type = PathElementMove;
    start->type = startType | closeBit;
    std::size_t rest = 0;
    TListIterator restLast = last;
    for (; it != end && !it->IsMove(); it = it.Next()) {
      restLast = it;
      ++rest;
    }
    if (rest != 0) {
      ReverseContents(start, restLast, nodes + rest);
      TListIterator figure = start;
      for (std::size_t i = 0; i < rest; ++i) figure = figure.Next();
      ReverseContents(figure, restLast, nodes);
    }
  }

  // 2. Reverse the order of the elements.  The nodes stay where they are and
  //    exchange their contents, so the list links need no surgery; every
  //    element keeps its reserved word.
  ReverseContents(Begin(), end.Prev(), count);

  // 3. Flags.  A reversed path keeps its shape: convex stays convex (and
  //    simple), simple stays simple (and graphically simple), graphically
  //    simple stays so; the reversed flag toggles.
  const std::uint32_t f = get_Flags();
  std::uint32_t g = f & ~kShapeFlags;
  if ((f & kConvex) != 0) {
    g |= kConvex | kGeomSimple;
  } else if ((f & kGeomSimple) != 0) {
    g |= kGeomSimple | kGraphicallySimple;
  }
  g |= f & kGraphicallySimple;
  g |= (f & kReversed) ^ kReversed;
  put_Flags(g);
}

// ---- whole-path queries --------------------------------------------------------------

bool SimplePath::IsRectangle(const Transformation2D& t, double relTol, double absTol,
                             DRect& rect) const noexcept {
  const std::size_t count = get_Size();
  if (count != 4 && count != 5) return false;
  TListIterator n[5];
  TListIterator it = Begin();
  for (std::size_t i = 0; i < count; ++i, it = it.Next()) n[i] = it;
  auto is = [](TListIterator e, std::uint32_t code, bool closed) {
    return e->Code() == code && e->IsClosed() == closed;
  };
  if (!is(n[0], PathElementMove, false) || !is(n[1], PathElementLine, false) ||
      !is(n[2], PathElementLine, false) || n[3]->Code() != PathElementLine) {
    return false;
  }
  DPoint p[4];
  for (int i = 0; i < 4; ++i) p[i] = t.Apply(n[i]->point);
  auto eq = [relTol, absTol](double u, double v) {
    return path_detail::NearlyEqual(u, v, relTol, absTol);
  };
  if (count == 5) {
    if (n[4]->type != (PathElementLine | kPathCloseFlag)) return false;
    const DPoint q = t.Apply(n[4]->point);
    if (!eq(q.x, p[0].x) || !eq(q.y, p[0].y)) return false;
  } else if (!n[3]->IsClosed()) {
    return false;
  }
  return path_detail::AxisRectangleCorners(p, relTol, absTol, rect);
}

int SimplePath::Clip(const DRect& rect, bool polyline) noexcept {
  ResetCachedBounds();
  if (rect.IsEmpty()) {
    Clear();
    // An empty path has no open figure.
    SetOpenFigureCntr(0);
    return 0;
  }
  return polyline ? ClipPolyline(*this, rect) : ClipPolygon(*this, rect);
}

// ---- arrays of paths -------------------------------------------------------------------

SimplePath* SimplePath::NewSimplePathArray(std::size_t count, PathElementPool* pool) noexcept {
  if (count > std::numeric_limits<std::size_t>::max() / sizeof(SimplePath)) return nullptr;
  void* block = Malloc(count * sizeof(SimplePath));
  if (block == nullptr) return nullptr;
  SimplePath* paths = static_cast<SimplePath*>(block);
  for (std::size_t i = 0; i < count; ++i) ::new (static_cast<void*>(paths + i)) SimplePath(pool);
  return paths;
}

void SimplePath::DeleteSimplePathArray(SimplePath* paths, std::size_t count) noexcept {
  if (paths == nullptr) return;
  for (std::size_t i = 0; i < count; ++i) paths[i].~SimplePath();
  Free(paths);
}

}  // namespace Lattix
