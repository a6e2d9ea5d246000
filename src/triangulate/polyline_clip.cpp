// Clipping a path read as open polylines (strokes) to a rectangle, in place.
//
// The walk visits every element once.  It keeps the figure start S, whether
// the node before the current one is a move that has not started anything
// kept yet (pending), and whether the current figure has been changed
// (modified).  A changed closed figure becomes open: its closing segment is
// made an explicit line, which the walk then clips like any other.
#include <lattix/rect_clip.h>
#include <lattix/simple_path.h>

#include <cstdint>

#include "path/path_walk.h"
#include "triangulate/clip_path_util.h"
#include "triangulate/curve_clip.h"

namespace Lattix {

namespace {

using clip_detail::SamePoint;

class TPolylineClipper {
 public:
  TPolylineClipper(SimplePath& path, const DRect& rect) noexcept
      : m_path(path), m_list(path.GetList()), m_rect(rect), m_curveClipper(rect) {}

  void Run() noexcept;
  bool Changed() const noexcept { return m_changed; }
  std::uint32_t AddedTypes() const noexcept { return m_addedTypes; }

 private:
  // Each handler returns the element's last node.
  TListIterator HandleLine(TListIterator node) noexcept;
  TListIterator HandleCurve(TListIterator first, std::uint32_t code,
                            const TListIterator nodes[path_walk::kMaxElementNodes],
                            int count) noexcept;
  // Makes the closing segment of a closed figure an explicit line to S after
  // `last` (none when last already lies at S) and clears the close flag.
  void OpenFigureAt(TListIterator last) noexcept;
  // The node becomes a move starting the next stretch (its whole type word is
  // replaced, close flag and other bits included).
  void TurnIntoMove(TListIterator node) noexcept {
    node->type = PathElementMove;
    m_pending = true;
  }
  void Insert(TListIterator before, std::uint32_t type, const DPoint& p) noexcept {
    m_list.InsertBefore(before, PathElement{p, type, 0});
    m_addedTypes |= type & kPathTypeMask;
  }
  void SetCount(std::uint64_t n) noexcept { m_path.SetOpenFigureCntr(n); }

  SimplePath& m_path;
  PathElementList& m_list;
  const DRect& m_rect;
  TCurveRectClipper m_curveClipper;
  DPoint m_start{0.0, 0.0};
  bool m_pending = false;
  bool m_modified = false;
  bool m_changed = false;
  std::uint32_t m_addedTypes = 0;
};

void TPolylineClipper::OpenFigureAt(TListIterator last) noexcept {
  if (!SamePoint(last->point, m_start)) Insert(last.Next(), PathElementLine, m_start);
  last->type &= ~kPathCloseFlag;
}

TListIterator TPolylineClipper::HandleLine(TListIterator node) noexcept {
  m_pending = false;
  TListIterator before = node.Prev();
  DPoint a = before->point;
  DPoint b = node->point;
  const int r = ClipSegmentCS(a, b, m_rect);
  if (r == kClipSegmentInside) return node;

  m_modified = true;
  m_changed = true;
  if (node->IsClosed()) OpenFigureAt(node);
  if (r == kClipSegmentOutside) {
    // A move before it has drawn nothing yet.
    if (before->IsMove()) m_list.Erase(before);
    TurnIntoMove(node);
    return node;
  }
  if ((r & kClipSegmentStartMoved) != 0) {
    if (before->IsMove()) {
      before->point = a;
    } else {
      // The node before ends an element that was kept: a new stretch starts
      // here instead of moving that element's end.
      Insert(node, PathElementMove, a);
    }
  }
  if ((r & kClipSegmentEndMoved) != 0) {
    // The segment now ends on the boundary; the node's own point starts the
    // next stretch.
    Insert(node, PathElementLine, b);
    TurnIntoMove(node);
  }
  return node;
}

TListIterator TPolylineClipper::HandleCurve(TListIterator first, std::uint32_t code,
                                            const TListIterator nodes[path_walk::kMaxElementNodes],
                                            int count) noexcept {
  m_pending = false;
  const TListIterator end = nodes[count - 1];
  TListIterator before = first.Prev();
  const DPoint a = before->point;
  bool inside;
  {
    const clip_detail::TElementCurve curve(a, code, nodes);
    inside = m_curveClipper.ClipCurve(curve.Get());
  }
  const int pieces = m_curveClipper.PieceCount();
  if (inside && pieces == 0) return end;

  m_modified = true;
  m_changed = true;
  if (end->IsClosed()) OpenFigureAt(end);
  m_list.EraseRange(first, end);

  if (!inside) {
    if (before->IsMove()) m_list.Erase(before);
    TurnIntoMove(end);
    return end;
  }

  SimplePath temp(m_path.get_PathElementAllocatorPtr());
  const EPoint& firstStart = m_curveClipper.Piece(0).Start();
  if (!SamePoint(firstStart, a)) {
    // The curve enters the rectangle later: the stretch up to A ends there.
    // A move before the curve has started nothing and moves to the entry.
    if (before->IsMove()) {
      before->point = clip_detail::Values(firstStart);
    } else {
      temp.AddElement(PathElementMove, clip_detail::Values(firstStart));
    }
  }
  EPoint at = firstStart;
  for (int i = 0; i < pieces; ++i) {
    const TCurve& piece = m_curveClipper.Piece(i);
    // Pieces that meet (at a point where the curve touches a side from
    // inside) continue one stretch.
    if (i > 0 && !SamePoint(piece.Start(), at)) {
      temp.AddElement(PathElementMove, clip_detail::Values(piece.Start()));
    }
    piece.AppendToPath(temp);
    at = piece.End();
  }
  m_addedTypes |= temp.get_CurveTypes() | (temp.IsEmpty() ? 0u : PathElementMove);
  const bool joined = SamePoint(at, end->point) && !temp.IsEmpty();
  m_path.MovePathBefore(end, temp);
  if (joined) {
    // The last piece ends at the curve's own end node, which keeps its flags
    // and ends the piece (its code becomes the piece's, which differs when a
    // conic piece was written as a quadratic or a line).
    TListIterator pieceEnd = end.Prev();
    end->type = (end->type & ~kPathTypeMask) | pieceEnd->Code();
    m_list.Erase(pieceEnd);
  } else {
    TurnIntoMove(end);
  }
  return end;
}

void TPolylineClipper::Run() noexcept {
  const TListIterator listEnd = m_list.End();
  TListIterator it = m_list.Begin();
  while (it != listEnd) {
    const std::uint32_t code = it->Code();
    if (code == PathElementMove) {
      if (m_pending) m_list.Erase(it.Prev());
      m_start = it->point;
      m_pending = true;
      m_modified = false;
      it = it.Next();
      continue;
    }
    TListIterator last = it;
    if (code == PathElementLine) {
      last = HandleLine(it);
    } else if (path_walk::IsCurveCode(code)) {
      last = clip_detail::HandleCurveElement(
          it, listEnd, code, m_changed, m_addedTypes,
          [this](TListIterator first, std::uint32_t c,
                 const TListIterator nodes[path_walk::kMaxElementNodes],
                 int count) { return HandleCurve(first, c, nodes, count); },
          [this](TListIterator node) { return HandleLine(node); });
    } else {
      // A node of unknown kind is read as a vertex.
      last = HandleLine(it);
    }
    if (last->IsClosed() && m_modified) OpenFigureAt(last);
    it = last.Next();
  }
  if (m_pending) m_list.Erase(--m_list.End());

  // Open figures: those whose last node has no close flag.
  std::uint64_t open = 0;
  bool inFigure = false;
  bool lastClosed = false;
  for (TListIterator n = m_list.Begin(); n != listEnd; n = n.Next()) {
    if (n->IsMove()) {
      if (inFigure && !lastClosed) ++open;
      inFigure = true;
    }
    lastClosed = n->IsClosed();
  }
  if (inFigure && !lastClosed) ++open;
  SetCount(open);
}

}  // namespace

int ClipPolyline(SimplePath& path, const DRect& rect) noexcept {
  if (path.IsEmpty()) return 0;
  if (!path.Front().IsMove()) return -1;
  if (clip_detail::RectHasNaN(rect)) {
    clip_detail::EmptyClippedPath(path);
    return 0;
  }
  TPolylineClipper clipper(path, rect);
  clipper.Run();
  if (clipper.Changed()) clip_detail::NoteClipChanges(path, clipper.AddedTypes(), false);
  return 0;
}

}  // namespace Lattix
