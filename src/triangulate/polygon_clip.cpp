// Clipping a path read as filled figures to a rectangle, in place: four
// Sutherland-Hodgman passes, one per side, each cutting every figure to one
// half-plane.
//
// Within a pass the boundary of a figure alternates between stretches inside
// the half-plane, which stay, and outside stretches, which are replaced by a
// straight run along the side line from the point where the boundary leaves
// (the out-run start) to the point where it comes back.  Straight edges are
// cut by interpolation, curves by SplitCurveAtLine into pieces of their own
// class.  The walk keeps, for the figure being handled: its start S as read,
// its move node, whether S lies outside, whether the end of the element just
// handled lies outside, and the out-run start while the boundary is outside
// (the invariant: an out-run exists exactly while that end lies outside).
#include <lattix/rect_clip.h>
#include <lattix/simple_path.h>

#include <cstdint>

#include "path/path_walk.h"
#include "platform/assert.h"
#include "triangulate/clip_path_util.h"
#include "triangulate/curve_clip.h"

namespace Lattix {

namespace {

using clip_detail::SamePoint;

// One side pass.  kHorizontal: the side line is y = v (else x = v);
// kKeepGreater: the kept half-plane is coordinate >= v (else <= v).
template <bool kHorizontal, bool kKeepGreater>
class TSideClipper {
 public:
  TSideClipper(SimplePath& path, double v) noexcept
      : m_path(path), m_list(path.GetList()), m_v(v), m_temp(path.get_PathElementAllocatorPtr()) {}

  // 0, or -1 when an element is not preceded by a move.
  int Clip() noexcept;
  bool Changed() const noexcept { return m_changed; }
  std::uint32_t AddedTypes() const noexcept { return m_addedTypes; }

 private:
  static double& Coord(DPoint& p) noexcept { return kHorizontal ? p.y : p.x; }
  static double Coord(const DPoint& p) noexcept { return kHorizontal ? p.y : p.x; }
  static double Other(const DPoint& p) noexcept { return kHorizontal ? p.x : p.y; }
  // Strict: a point on the side line is inside.  NaN is never outside.
  bool Outside(const DPoint& p) const noexcept {
    return kKeepGreater ? Coord(p) < m_v : Coord(p) > m_v;
  }
  // The point where the segment a-b meets the side line.
  DPoint Crossing(const DPoint& a, const DPoint& b) const noexcept;
  // Puts the node's tested coordinate on the side line.
  void Slide(TListIterator node) noexcept {
    double& c = Coord(node->point);
    if (c != m_v) {
      c = m_v;
      m_changed = true;
    }
  }
  TListIterator Insert(TListIterator before, std::uint32_t type, const DPoint& p) noexcept {
    m_changed = true;
    m_addedTypes |= type & kPathTypeMask;
    return m_list.InsertBefore(before, PathElement{p, type, 0});
  }
  TListIterator Erase(TListIterator first, TListIterator last) noexcept {
    if (first != last) m_changed = true;
    return m_list.EraseRange(first, last);
  }
  // The boundary comes back into the half-plane at `node`: the outside
  // stretch after the out-run start up to it goes.
  void EndOutRun(TListIterator node) noexcept {
    if (node != m_outRunStart) Erase(m_outRunStart.Next(), node);
    m_outRun = false;
  }
  // The boundary comes back at the existing node `node` (the end of an
  // element judged outside that lies on the side line within error bounds):
  // it moves onto the line, and once the stretch before it has gone it is
  // reached by a straight run along the side, so it becomes a line node.
  void EnterAt(TListIterator node) noexcept {
    Slide(node);
    const bool alone = node != m_outRunStart;
    EndOutRun(node);
    if (alone) node->type = (node->type & ~kPathTypeMask) | PathElementLine;
  }
  void BeginOutRun(TListIterator node) noexcept {
    m_outRun = true;
    m_outRunStart = node;
  }

  void StartFigure(TListIterator move) noexcept;
  // Each handler returns the element's last node and leaves in m_endOutside
  // whether the element's end lies outside.
  TListIterator HandleLine(TListIterator node) noexcept;
  TListIterator HandleCurve(TListIterator first, std::uint32_t code,
                            const TListIterator nodes[path_walk::kMaxElementNodes],
                            int count) noexcept;
  // The closing step on a close-flagged last node; returns where the walk
  // goes on.
  TListIterator CloseFigure(TListIterator last) noexcept;
  // A figure reaches `pos` (a move or the end) without a close flag: a lone
  // move goes, anything else is closed.
  TListIterator FinishOpenFigure(TListIterator pos) noexcept;
  // After the outside start of a figure has gone, the first kept node takes
  // over as the figure's move.
  void RehomeMove() noexcept;

  SimplePath& m_path;
  PathElementList& m_list;
  const double m_v;
  SimplePath m_temp;
  bool m_changed = false;
  std::uint32_t m_addedTypes = 0;

  // Walk state.
  bool m_expectMove = true;
  DPoint m_start{0.0, 0.0};
  TListIterator m_moveNode;
  bool m_startOutside = false;
  bool m_endOutside = false;
  bool m_outRun = false;
  TListIterator m_outRunStart;
  TListIterator m_closingNode;
};

template <bool kH, bool kG>
DPoint TSideClipper<kH, kG>::Crossing(const DPoint& a, const DPoint& b) const noexcept {
  const double da = Coord(b) - Coord(a);
  double w = Other(a);
  if (da != 0.0) {
    w = (Other(b) - Other(a)) * (m_v - Coord(a)) / da + Other(a);
    // Keep the rounded crossing between the segment's ends.
    const double lo = Other(a) < Other(b) ? Other(a) : Other(b);
    const double hi = Other(a) < Other(b) ? Other(b) : Other(a);
    if (w < lo) w = lo;
    if (w > hi) w = hi;
  }
  return kH ? DPoint{w, m_v} : DPoint{m_v, w};
}

template <bool kH, bool kG>
void TSideClipper<kH, kG>::StartFigure(TListIterator move) noexcept {
  m_start = move->point;
  m_moveNode = move;
  m_startOutside = Outside(m_start);
  m_endOutside = m_startOutside;
  m_outRun = m_startOutside;
  m_outRunStart = move;
  m_closingNode = TListIterator();
  m_expectMove = false;
}

template <bool kH, bool kG>
TListIterator TSideClipper<kH, kG>::HandleLine(TListIterator node) noexcept {
  const TListIterator before = node.Prev();
  const bool aOut = m_endOutside;
  const bool bOut = Outside(node->point);
  if (aOut && bOut) {
    Slide(before);
  } else if (!aOut && bOut) {
    const TListIterator x = Insert(node, PathElementLine, Crossing(before->point, node->point));
    BeginOutRun(x.IsNull() ? before : x);
  } else if (aOut && !bOut) {
    const TListIterator x = Insert(node, PathElementLine, Crossing(before->point, node->point));
    Slide(before);
    EndOutRun(x.IsNull() ? before : x);
  }
  m_endOutside = bOut;
  return node;
}

template <bool kH, bool kG>
TListIterator TSideClipper<kH, kG>::HandleCurve(
    TListIterator first, std::uint32_t code,
    const TListIterator nodes[path_walk::kMaxElementNodes], int count) noexcept {
  const TListIterator end = nodes[count - 1];
  const TListIterator before = first.Prev();
  const DPoint a = before->point;

  // The curve lies in the hull of its start, control and end points, so
  // their plain values decide most curves (exactly as the split would).
  {
    const int firstPoint = code == PathElementConic ? 3 : 0;
    double lo = Coord(a), hi = lo;
    for (int i = firstPoint; i < count; ++i) {
      const double c = Coord(nodes[i]->point);
      if (c < lo) lo = c;
      if (c > hi) hi = c;
    }
    const bool inside = kG ? lo >= m_v : m_v >= hi;
    const bool outside = kG ? m_v > hi : lo > m_v;
    if (inside) {
      if (m_outRun) EnterAt(before);
      m_endOutside = false;
      return end;
    }
    if (outside) {
      if (!m_outRun) BeginOutRun(before);
      m_endOutside = true;
      return end;
    }
  }

  const clip_detail::TElementCurve curve(a, code, nodes);
  TCurveSlot storage[clip_detail::kMaxSplitPieces];
  TCurve* pieces[clip_detail::kMaxSplitPieces];
  for (int i = 0; i < clip_detail::kMaxSplitPieces; ++i) {
    pieces[i] = curve.Get().ConstructAt(storage[i].bytes);
  }
  const int n = SplitCurveAtLine(curve.Get(), m_v, kH, kG, pieces);

  if (n == 0) {
    // Wholly inside.  Its start was judged outside only when it lies on the
    // line within the error bounds: the boundary comes back there.
    if (m_outRun) EnterAt(before);
    m_endOutside = false;
  } else if (n < 0) {
    // Wholly outside: its nodes join the outside stretch.
    if (!m_outRun) BeginOutRun(before);
    m_endOutside = true;
  } else {
    Erase(first, end);
    const EPoint& firstStart = pieces[0]->Start();
    DPoint at = a;
    if (!SamePoint(firstStart, a)) {
      if (m_outRun) {
        // The stretch from the out-run start through A goes; the boundary
        // runs along the side line from there.
        EndOutRun(end);
        at = m_outRunStart->point;
      }
    } else if (m_outRun) {
      // The curve starts on the line within the error bounds: the boundary
      // comes back at A, which starts the piece.
      EnterAt(before);
    }
    for (int i = 0; i < n; ++i) {
      const TCurve& piece = *pieces[i];
      const DPoint start = clip_detail::Values(piece.Start());
      if (!SamePoint(start, at)) m_temp.AddElement(PathElementLine, start);
      piece.AppendToPath(m_temp);
      at = clip_detail::Values(piece.End());
    }
    const bool any = !m_temp.IsEmpty();
    m_addedTypes |= m_temp.get_CurveTypes() | (any ? PathElementLine : 0u);
    m_changed = true;
    m_path.MovePathBefore(end, m_temp);
    m_temp.Clear();
    if (any && SamePoint(at, end->point)) {
      // The last piece ends at the curve's end node, which keeps its flags
      // and ends the piece (a conic piece may have been written as a
      // quadratic or a line: the node takes the piece's code).
      const TListIterator pieceEnd = end.Prev();
      end->type = (end->type & ~kPathTypeMask) | pieceEnd->Code();
      m_list.Erase(pieceEnd);
      m_endOutside = false;
    } else {
      // The end node stays behind as an outside vertex (a move, its control
      // nodes being gone), to go with the outside stretch.
      end->type = PathElementMove | (end->type & kPathCloseFlag);
      BeginOutRun(end.Prev());
      m_endOutside = true;
    }
  }
  for (int i = 0; i < clip_detail::kMaxSplitPieces; ++i) pieces[i]->~TCurve();
  return end;
}

template <bool kH, bool kG>
void TSideClipper<kH, kG>::RehomeMove() noexcept {
  const TListIterator next = m_moveNode.Next();
  if (next != m_list.End() && !next->IsMove() && !path_walk::IsCurveCode(next->Code())) {
    // The first entry point takes the move's place (the move keeps its own
    // type word, marked bit included).
    m_moveNode->point = next->point;
    m_list.Erase(next);
    m_changed = true;
  } else {
    // The first kept element is a curve that starts where the move stands,
    // on the side line within error bounds.
    Slide(m_moveNode);
  }
  const TListIterator after = m_moveNode.Next();
  if (after == m_list.End() || after->IsMove()) Erase(m_moveNode, after);
}

template <bool kH, bool kG>
TListIterator TSideClipper<kH, kG>::CloseFigure(TListIterator last) noexcept {
  if (last == m_closingNode || SamePoint(last->point, m_start)) {
    m_expectMove = true;
    if (!m_endOutside) return last.Next();
    LATTIX_ASSERT(m_outRun);
    const TListIterator next = Erase(m_outRunStart.Next(), last.Next());
    m_outRun = false;
    if (m_outRunStart == m_moveNode) {
      // Nothing of the figure is left in the half-plane.
      Erase(m_moveNode, next);
      return next;
    }
    m_outRunStart->type |= kPathCloseFlag;
    // The closing edge now runs from the last exit back to S along the side
    // line; an outside S itself goes.
    if (m_startOutside) RehomeMove();
    return next;
  }
  // The closing edge from the last node back to S.  Wholly inside, it needs
  // no node of its own, and the figure stays as it is.
  if (!m_endOutside && !m_startOutside) {
    m_expectMove = true;
    return last.Next();
  }
  const TListIterator closing = Insert(last.Next(), PathElementLine | kPathCloseFlag, m_start);
  if (closing.IsNull()) {
    // No node to be had: the figure stays closed as it is.
    m_expectMove = true;
    return last.Next();
  }
  last->type &= ~kPathCloseFlag;
  m_closingNode = closing;
  return closing;
}

template <bool kH, bool kG>
TListIterator TSideClipper<kH, kG>::FinishOpenFigure(TListIterator pos) noexcept {
  const TListIterator last = pos.Prev();
  if (last == m_moveNode) {
    Erase(m_moveNode, pos);
    m_expectMove = true;
    return pos;
  }
  last->type |= kPathCloseFlag;
  m_changed = true;
  return CloseFigure(last);
}

template <bool kH, bool kG>
int TSideClipper<kH, kG>::Clip() noexcept {
  if (m_path.IsEmpty()) return 0;
  if (m_path.GetOpenFigureCntr() != 0) {
    m_path.CloseAllOpenFigures();
    m_changed = true;
  }
  const TListIterator listEnd = m_list.End();
  TListIterator it = m_list.Begin();
  for (;;) {
    if (it == listEnd) {
      if (m_expectMove) break;
      it = FinishOpenFigure(it);
      continue;
    }
    const std::uint32_t code = it->Code();
    if (code == PathElementMove) {
      if (!m_expectMove) {
        it = FinishOpenFigure(it);
        continue;
      }
      StartFigure(it);
      it = it.Next();
      continue;
    }
    if (m_expectMove) return -1;
    TListIterator last = it;
    if (path_walk::IsCurveCode(code)) {
      last = clip_detail::HandleCurveElement(
          it, listEnd, code, m_changed, m_addedTypes,
          [this](TListIterator first, std::uint32_t c,
                 const TListIterator nodes[path_walk::kMaxElementNodes],
                 int count) { return HandleCurve(first, c, nodes, count); },
          [this](TListIterator node) { return HandleLine(node); });
    } else {
      // Lines, and nodes of unknown kind read as vertices.
      last = HandleLine(it);
    }
    it = last->IsClosed() ? CloseFigure(last) : last.Next();
  }
  return 0;
}

template <bool kH, bool kG>
int RunSide(SimplePath& path, double v, bool& changed, std::uint32_t& types) noexcept {
  TSideClipper<kH, kG> side(path, v);
  const int r = side.Clip();
  changed = changed || side.Changed();
  types |= side.AddedTypes();
  return r;
}

}  // namespace

int ClipPolygon(SimplePath& path, const DRect& rect) noexcept {
  if (path.IsEmpty()) return 1;
  if (clip_detail::RectHasNaN(rect)) {
    clip_detail::EmptyClippedPath(path);
    return 0;
  }
  bool changed = false;
  std::uint32_t types = 0;
  int r = 0;
  for (int pass = 0; pass < 4; ++pass) {
    switch (pass) {
      case 0:
        r = RunSide<false, true>(path, rect.xmin, changed, types);
        break;
      case 1:
        r = RunSide<true, true>(path, rect.ymin, changed, types);
        break;
      case 2:
        r = RunSide<false, false>(path, rect.xmax, changed, types);
        break;
      default:
        r = RunSide<true, false>(path, rect.ymax, changed, types);
        break;
    }
    if (r < 0 || path.IsEmpty()) break;
  }
  if (changed) clip_detail::NoteClipChanges(path, types, true);
  if (r >= 0) path.SetOpenFigureCntr(0);
  return r;
}

}  // namespace Lattix
