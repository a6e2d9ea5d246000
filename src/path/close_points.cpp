// Close-point filtering and grid snapping of both path containers.
#include "platform/error.h"

#include <lattix/linear_path.h>
#include <lattix/simple_path.h>

#include <cmath>

namespace Lattix {

namespace {

constexpr std::uint32_t kShapeSimpleConvex =
    SimplePathData::kGeomSimple | SimplePathData::kConvex;

// Close: both coordinates differ by less than tol.  A NaN difference or a NaN
// tolerance is never close, so such points are kept.
inline bool IsClose(const DPoint& p, const DPoint& ref, double tol) noexcept {
  return std::fabs(p.x - ref.x) < tol && std::fabs(p.y - ref.y) < tol;
}

inline bool Differs(const DPoint& p, const DPoint& q) noexcept {
  return p.x != q.x || p.y != q.y;  // a NaN always differs
}

// [first, last) of figure i, clamped to the points in use.
inline void FigureBounds(const unsigned* starts, unsigned figures,
                         unsigned points, unsigned i, unsigned& first,
                         unsigned& last) noexcept {
  first = starts[i];
  last = i + 1 < figures ? starts[i + 1] : points;
  if (last > points) last = points;
  if (first > last) first = last;
}

// 2^shift for shift > 0, else 1.
inline double GridScale(int shift) noexcept {
  return shift > 0 ? std::ldexp(1.0, shift) : 1.0;
}

// The snapping map: t, then grid, then the scale, rounded down.
struct TGridSnap {
  const Transformation2D& t;
  const Transformation2D& grid;
  double scale;

  DPoint operator()(const DPoint& p) const noexcept {
    const DPoint g = grid.Apply(t.Apply(p));
    return DPoint{std::floor(g.x * scale), std::floor(g.y * scale)};
  }
};

// The map from grid integers back: 1/s, then (with mapBack) the inverse of
// grid.  The power-of-two scale folds into the linear part exactly.
Transformation2D GridBackMap(const Transformation2D& grid, double scale,
                             bool mapBack) noexcept {
  const double r = 1.0 / scale;
  if (!mapBack) return Transformation2D{r, 0.0, 0.0, 0.0, r, 0.0};
  Transformation2D inv;
  grid.Inverse(inv);
  return Transformation2D{inv.a * r, inv.b * r, inv.c,
                          inv.d * r, inv.e * r, inv.f};
}

struct TIdentityMap {
  const DPoint& operator()(const DPoint& p) const noexcept { return p; }
};

struct TAffineMap {
  const Transformation2D& t;
  DPoint operator()(const DPoint& p) const noexcept { return t.Apply(p); }
};

// Copies src into dst (which may be src: every figure writes at most as many
// points as it reads, and a figure's start is read before it is rewritten),
// each point through map.  Of each figure the start is kept, a middle point
// where keepMiddle(p, ref) holds for ref the last point kept, and the end
// where keepLast(p, ref, written) holds, written counting all points kept so
// far.
template <class Map, class KeepMiddle, class KeepLast>
HRESULT CompactFigures(const LinearPath& src, LinearPath& dst, const Map& map,
                       KeepMiddle keepMiddle, KeepLast keepLast) noexcept {
  const unsigned points = src.PointCount();
  const unsigned figures = src.FigureCount();
  if (&dst != &src) {
    const HRESULT hr = dst.ReserveMemory(points, figures, false);
    if (hr < 0) return hr;
  }
  const DPoint* in = src.Begin();
  const unsigned* startsIn = src.FigureIndexBegin();
  const bool* closedIn = src.CloseFlagsBegin();
  DPoint* out = dst.Begin();
  unsigned* startsOut = dst.FigureIndexBegin();
  bool* closedOut = dst.CloseFlagsBegin();
  unsigned w = 0;
  for (unsigned i = 0; i < figures; ++i) {
    unsigned first, last;
    FigureBounds(startsIn, figures, points, i, first, last);
    const bool closed = closedIn[i];
    startsOut[i] = w;
    closedOut[i] = closed;
    if (first == last) continue;
    DPoint ref = map(in[first]);
    out[w++] = ref;
    if (last - first < 2) continue;
    for (unsigned j = first + 1; j + 1 < last; ++j) {
      const DPoint p = map(in[j]);
      if (keepMiddle(p, ref)) {
        out[w++] = p;
        ref = p;
      }
    }
    const DPoint p = map(in[last - 1]);
    if (keepLast(p, ref, w)) out[w++] = p;
  }
  dst.SetPointCount(w);
  dst.SetFigureCount(figures);
  return S_OK;
}

// Drops the middle points of each figure that are close to the last kept
// one.  Returns whether a point was dropped through dropped.
template <class Map>
HRESULT FilterCopy(const LinearPath& src, LinearPath& dst, double tol,
                   const Map& map, bool& dropped) noexcept {
  dropped = false;
  return CompactFigures(
      src, dst, map,
      [&](const DPoint& p, const DPoint& ref) {
        if (!IsClose(p, ref, tol)) return true;
        dropped = true;
        return false;
      },
      [](const DPoint&, const DPoint&, unsigned) { return true; });
}

}  // namespace

// ---- LinearPath -----------------------------------------------------------------

HRESULT LinearPath::FilterClosePoints(double tol, bool resetBounds,
                                      LinearPath& target) const noexcept {
  bool dropped = false;
  const HRESULT hr = FilterCopy(*this, target, tol, TIdentityMap{}, dropped);
  if (hr < 0) return hr;
  target.put_Flags(get_Flags());
  CopyCachedBoundsTo(target);
  if (dropped) {
    if (resetBounds) {
      target.ResetCachedBounds();
    } else if (target.get_CacheState() != kBoundsNone) {
      DRect r = target.get_CachedBounds();
      r.Inflate(tol);
      target.SetCachedBounds(r, target.get_CacheState());
    }
    target.put_Flags(target.get_Flags() & ~kShapeSimpleConvex);
  }
  return S_OK;
}

HRESULT LinearPath::TransformAndFilterClosePoints(
    const Transformation2D& t, double tol, bool /*unused*/,
    LinearPath& target) const noexcept {
  bool dropped = false;
  const HRESULT hr = FilterCopy(*this, target, tol, TAffineMap{t}, dropped);
  if (hr < 0) return hr;
  target.put_Flags(get_Flags());
  if (t.IsIdentity() && !dropped) {
    CopyCachedBoundsTo(target);
  } else {
    target.put_Flags(target.get_Flags() & ~kShapeSimpleConvex);
    target.ResetCachedBounds();
  }
  return S_OK;
}

HRESULT LinearPath::TransformAndFilterClosePoints(
    const Transformation2D& t, double tol, bool /*unused*/,
    SimplePath& target) const noexcept {
  // Emptied, counter included: the counter is rebuilt from the figures
  // written here.
  target.Clear();
  target.SetOpenFigureCntr(0);
  const unsigned points = PointCount();
  const unsigned figures = FigureCount();
  const DPoint* in = Begin();
  const unsigned* starts = FigureIndexBegin();
  const bool* closed = CloseFlagsBegin();
  bool wrote = false;
  for (unsigned i = 0; i < figures; ++i) {
    unsigned first, last;
    FigureBounds(starts, figures, points, i, first, last);
    if (first == last) continue;
    wrote = true;
    const DPoint start = t.Apply(in[first]);
    if (!target.IsEmpty() && target.Back().IsMove()) {
      target.Back().point = start;
    } else {
      const std::size_t before = target.get_Size();
      target.AddElement(PathElementMove, start);
      // Without its move the figure's lines would join the previous figure.
      if (target.get_Size() == before) continue;
      target.SetOpenFigureCntr(target.GetOpenFigureCntr() + 1);
    }
    if (last - first < 2) continue;
    DPoint ref = start;
    for (unsigned j = first + 1; j + 1 < last; ++j) {
      const DPoint p = t.Apply(in[j]);
      if (!IsClose(p, ref, tol)) {
        target.AddElement(PathElementLine, p);
        ref = p;
      }
    }
    target.AddElement(PathElementLine, t.Apply(in[last - 1]));
    if (closed[i]) {
      PathElement& back = target.Back();
      const std::uint64_t open = target.GetOpenFigureCntr();
      if (back.IsMove()) {
        // The figure's lines were all dropped for lack of nodes.
        target.EraseElement(target.GetList().End().Prev());
        if (open != 0) target.SetOpenFigureCntr(open - 1);
      } else if (!back.IsClosed()) {
        back.type |= kPathCloseFlag;
        if (open != 0) target.SetOpenFigureCntr(open - 1);
      }
    }
  }
  std::uint32_t flags = get_Flags();
  if (!t.IsIdentity() || target.get_Size() != points) {
    flags &= ~kShapeSimpleConvex;
  }
  target.put_Flags(flags);
  if (wrote) target.ResetCachedBounds();
  return S_OK;
}

HRESULT LinearPath::TransformToGrid(const Transformation2D& t,
                                    const Transformation2D& grid, int shift,
                                    bool mapBack,
                                    LinearPath& target) const noexcept {
  const double scale = GridScale(shift);
  const TGridSnap snap{t, grid, scale};
  const HRESULT hr = CompactFigures(
      *this, target, snap,
      [](const DPoint& q, const DPoint& prev) { return Differs(q, prev); },
      [](const DPoint& q, const DPoint& prev, unsigned written) {
        return written < 2 || Differs(q, prev);
      });
  if (hr < 0) return hr;
  // Snapping moves points and can make edges cross: simple and convex go,
  // whatever the back map.
  target.put_Flags(get_Flags() & ~kShapeSimpleConvex);
  target.ResetCachedBounds();
  const Transformation2D back = GridBackMap(grid, scale, mapBack);
  if (!back.IsIdentity()) TransformPoints(back, target.Begin(), target.PointCount());
  return S_OK;
}

// ---- SimplePath -------------------------------------------------------------------

bool SimplePath::FilterClosePoints(double tol, bool resetBounds) noexcept {
  if (get_Size() <= 2) return false;
  PathElementList& list = GetList();
  const TListIterator lastNode = list.End().Prev();
  TListIterator it = list.Begin();
  DPoint ref = it->point;
  ++it;
  bool removed = false;
  while (it != lastNode) {
    PathElement& e = *it;
    const TListIterator next = it.Next();
    if (e.IsClosed()) {
      // kept; ref stays
    } else if (e.Code() == PathElementLine && IsClose(e.point, ref, tol)) {
      // Only line nodes go: a move starts a figure, and a curve node is
      // part of an element (the filter runs on flattened paths).
      if (!next->IsMove() && !next->IsClosed()) {
        list.Erase(it);
        removed = true;
      }
    } else {
      ref = e.point;
    }
    it = next;
  }
  if (removed && resetBounds) ResetCachedBounds();
  return removed;
}

HRESULT SimplePath::TransformToGrid(const Transformation2D& t,
                                    const Transformation2D& grid, int shift,
                                    bool mapBack) noexcept {
  if (IsEmpty()) return S_OK;
  const double scale = GridScale(shift);
  const TGridSnap snap{t, grid, scale};
  PathElementList& list = GetList();
  const TListIterator end = list.End();
  // The compaction runs in place.  A node that snaps onto the point written
  // before it is held back (pending) rather than given back at once: when
  // its figure ends having written only its move, the held node becomes the
  // line that keeps the figure at two nodes, so no node is ever allocated.
  TListIterator pending;
  DPoint lastWritten{0.0, 0.0};
  std::size_t read = 0;
  std::size_t written = 0;
  for (TListIterator it = list.Begin(); it != end;) {
    PathElement& e = *it;
    const TListIterator next = it.Next();
    const DPoint q = snap(e.point);
    const bool closed = e.IsClosed();
    if (e.IsMove()) {
      if (!pending.IsNull()) {
        if (read > 1 && written == 1) {
          pending->point = lastWritten;
          pending->type = PathElementLine;
        } else {
          list.Erase(pending);
        }
        pending = TListIterator();
      }
      e.type = PathElementMove | (closed ? kPathCloseFlag : 0u);
      e.point = q;
      lastWritten = q;
      read = 1;
      written = 1;
    } else {
      ++read;
      if (Differs(q, lastWritten) || closed) {
        if (!pending.IsNull()) {
          list.Erase(pending);
          pending = TListIterator();
        }
        // A dropped node with the close flag still closes the figure, as a
        // line at its snapped point.
        e.type = Differs(q, lastWritten)
                     ? (PathElementLine | (e.type & kPathFlattenedFlag))
                     : PathElementLine;
        if (closed) e.type |= kPathCloseFlag;
        e.point = q;
        lastWritten = q;
        ++written;
      } else {
        if (!pending.IsNull()) list.Erase(pending);
        pending = it;
      }
    }
    it = next;
  }
  if (!pending.IsNull()) list.Erase(pending);

  const Transformation2D back = GridBackMap(grid, scale, mapBack);
  if (!back.IsIdentity()) {
    for (TListIterator it = list.Begin(); it != end; ++it) {
      it->point = back.Apply(it->point);
    }
  }
  put_Flags(get_Flags() & ~kShapeSimpleConvex);
  ResetCachedBounds();
  return S_OK;
}

}  // namespace Lattix
