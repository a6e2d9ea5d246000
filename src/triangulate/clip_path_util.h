// Node-level helpers shared by the polyline and polygon clips.
#ifndef LATTIX_SRC_TRIANGULATE_CLIP_PATH_UTIL_H
#define LATTIX_SRC_TRIANGULATE_CLIP_PATH_UTIL_H

#include <lattix/simple_path.h>

#include <cmath>
#include <cstdint>
#include <new>

#include "path/path_walk.h"
#include "triangulate/curve_clip.h"

namespace Lattix::clip_detail {

// Exact equality of two points (a NaN coordinate never equals anything).
inline bool SamePoint(const DPoint& a, const DPoint& b) noexcept {
  return a.x == b.x && a.y == b.y;
}
inline bool SamePoint(const EPoint& a, const DPoint& b) noexcept {
  return a.x.v == b.x && a.y.v == b.y;
}
inline bool SamePoint(const EPoint& a, const EPoint& b) noexcept {
  return a.x.v == b.x.v && a.y.v == b.y.v;
}
inline DPoint Values(const EPoint& p) noexcept { return DPoint{p.x.v, p.y.v}; }

// A rectangle with a NaN side (the empty marker among them) contains nothing.
inline bool RectHasNaN(const DRect& r) noexcept {
  return std::isnan(r.xmin) || std::isnan(r.ymin) || std::isnan(r.xmax) || std::isnan(r.ymax);
}

// The nodes of the element that starts at `first` (of a curve code): true
// and the nodes in out[0 .. count) when the element is complete; false for a
// curve cut short by a move, another code or the end of the path.
inline bool CollectCurveNodes(TListIterator first, TListIterator end, std::uint32_t code,
                              TListIterator out[path_walk::kMaxElementNodes],
                              int& count) noexcept {
  count = path_walk::NodesOfCode(code);
  return path_walk::CollectRun(first, end, code, count, out) == count;
}

// A curve cut short is read as straight lines through its nodes: their codes
// become line, other bits stay.
inline void TruncatedCurveToLines(TListIterator first, TListIterator end,
                                  std::uint32_t code) noexcept {
  for (TListIterator it = first; it != end && it->Code() == code; it = it.Next()) {
    it->type = (it->type & ~kPathTypeMask) | PathElementLine;
  }
}

// The curve element that starts at `first`: a complete one goes to
// curve(first, code, nodes, count); one cut short becomes lines, noted in
// changed and addedTypes, and goes to line(first).  Returns the element's
// last node as the handler gives it.
template <class CurveHandler, class LineHandler>
TListIterator HandleCurveElement(TListIterator first, TListIterator end, std::uint32_t code,
                                 bool& changed, std::uint32_t& addedTypes, CurveHandler curve,
                                 LineHandler line) noexcept {
  TListIterator nodes[path_walk::kMaxElementNodes];
  int count = 0;
  if (CollectCurveNodes(first, end, code, nodes, count)) return curve(first, code, nodes, count);
  TruncatedCurveToLines(first, end, code);
  changed = true;
  addedTypes |= PathElementLine;
  return line(first);
}

// The error-bounded curve of a complete curve element whose start point is
// `start`, built in caller storage.  Ended by its destructor.
class TElementCurve {
 public:
  TElementCurve(const DPoint& start, std::uint32_t code,
                const TListIterator nodes[path_walk::kMaxElementNodes]) noexcept {
    switch (code) {
      case PathElementQuadratic:
        m_curve = ::new (m_slot.bytes)
            TBezier2(MakeClipBezier2(start, nodes[0]->point, nodes[1]->point));
        break;
      case PathElementCubic:
        m_curve = ::new (m_slot.bytes) TBezier3(
            MakeClipBezier3(start, nodes[0]->point, nodes[1]->point, nodes[2]->point));
        break;
      default: {
        const DPoint data[5] = {nodes[0]->point, nodes[1]->point, nodes[2]->point,
                                nodes[3]->point, nodes[4]->point};
        m_curve = ::new (m_slot.bytes) TConic(MakeClipConic(start, data));
        break;
      }
    }
  }
  ~TElementCurve() { m_curve->~TCurve(); }
  TElementCurve(const TElementCurve&) = delete;
  TElementCurve& operator=(const TElementCurve&) = delete;

  const TCurve& Get() const noexcept { return *m_curve; }
  TCurve& Get() noexcept { return *m_curve; }

 private:
  TCurveSlot m_slot;
  TCurve* m_curve;
};

// Clears the figure-shape hints after a clip changed the path and records
// the element codes it may have added.
inline void NoteClipChanges(SimplePath& path, std::uint32_t addedTypes, bool keepConvex) noexcept {
  path.AddCurveTypes(addedTypes);
  path.ResetCachedBounds();
  std::uint32_t flags = path.get_Flags();
  if (keepConvex && (flags & SimplePathData::kConvex) != 0) return;
  flags &= ~(SimplePathData::kGeomSimple | SimplePathData::kConvex |
             SimplePathData::kGraphicallySimple);
  path.put_Flags(flags);
}

// Gives every node back and leaves an empty path with no open figure; the
// fill mode stays.
inline void EmptyClippedPath(SimplePath& path) noexcept {
  const PathFillMode mode = path.get_FillMode();
  path.Clear();
  path.put_FillMode(mode);
  path.SetOpenFigureCntr(0);
}

}  // namespace Lattix::clip_detail

#endif  // LATTIX_SRC_TRIANGULATE_CLIP_PATH_UTIL_H
