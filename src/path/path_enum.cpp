// SimplePathEnum: a cursor over the figures and curves of a SimplePath.
//
// The two figure positions are caches filled lazily by LocateFigureStart and
// LocateNextFigureStart and trusted while their flags are set.  Every step
// over a curve's nodes goes through path_walk::CollectRun, so a curve cut
// short by the list's end, a move or a node of another code is reported as
// kResultBadElement instead of being read past.
#include <lattix/path_enum.h>

#include "path/path_walk.h"
#include "platform/error.h"

namespace Lattix {

namespace {

using path_walk::CollectRun;
using path_walk::IsNode;
using path_walk::kMaxElementNodes;
using path_walk::NodesOfCode;

constexpr DPoint kNoPoint{0.0, 0.0};

// The outcome of looking for the end node of the curve that starts at a
// node: the code of the node after it decides.
struct CurveEndSearch {
  enum Kind {
    kNone,     // the node after is the end of the list or a move: no curve
    kUnknown,  // the node after has an unknown code
    kCutShort, // a curve code, but its run breaks off early
    kFound,
  } kind;
  TListIterator after;  // the node after the start
  TListIterator end;    // kFound: the end node; kCutShort: the last node of the run
};

// The start node's own code belongs to the curve before it; this curve's code sits on the nodes
// after. A cubic wants 3 nodes: if a move follows the second, got is 2 and the result is kCutShort
// with end on that second node.
CurveEndSearch FindCurveEnd(TListIterator start) noexcept {
  CurveEndSearch r{CurveEndSearch::kNone, start.Next(), start};
  if (!IsNode(r.after)) return r;
  const std::uint32_t code = r.after->Code();
  if (code == PathElementMove) return r;
  const int want = NodesOfCode(code);
  if (want == 0) {
    r.kind = CurveEndSearch::kUnknown;
    return r;
  }
  TListIterator n[kMaxElementNodes];
  const int got = CollectRun(r.after, TListIterator(), code, want, n);
  r.end = n[got - 1];
  r.kind = got == want ? CurveEndSearch::kFound : CurveEndSearch::kCutShort;
  return r;
}

inline bool HasFlag(TListIterator it, std::uint32_t flag) noexcept {
  return (it->type & flag) != 0;
}

}  // namespace

// A cached position is copied only when its flag says it is valid. From a cursor without a path
// just the null path is taken and the rest stays.
SimplePathEnum& SimplePathEnum::operator=(const SimplePathEnum& other) noexcept {
  if (this == &other) return *this;
  m_path = other.m_path;
  if (other.m_path == nullptr) return *this;
  m_figureStartKnown = other.m_figureStartKnown;
  if (m_figureStartKnown) m_figureStart = other.m_figureStart;
  m_nextFigureKnown = other.m_nextFigureKnown;
  if (m_nextFigureKnown) m_nextFigureStart = other.m_nextFigureStart;
  m_current = other.m_current;
  return *this;
}

bool SimplePathEnum::PathEmpty() const noexcept {
  return m_path == nullptr || m_path->IsEmpty();
}

// Walks back from the current node to the nearest move, or to the list's first node if there is
// none, and remembers the result. Code that moves the cursor to another figure must therefore set
// or clear the flag.
TListIterator SimplePathEnum::LocateFigureStart() noexcept {
  if (m_figureStartKnown) return m_figureStart;
  if (PathEmpty()) return m_path != nullptr ? m_path->End() : TListIterator();
  const TListIterator first = m_path->Begin();
  TListIterator n = m_current;
  if (!IsNode(n)) n = m_path->End().Prev();  // current at the end: the last node
  while (n != first && n->Code() != PathElementMove) n = n.Prev();
  m_figureStart = n;
  m_figureStartKnown = true;
  return n;
}

// The search starts behind the current node, as the current one may be this figure's own move.
TListIterator SimplePathEnum::LocateNextFigureStart() noexcept {
  if (m_nextFigureKnown) return m_nextFigureStart;
  if (PathEmpty()) return m_path != nullptr ? m_path->End() : TListIterator();
  const TListIterator end = m_path->End();
  TListIterator n = IsNode(m_current) ? m_current.Next() : end;
  while (n != end && n->Code() != PathElementMove) n = n.Next();
  m_nextFigureStart = n;
  m_nextFigureKnown = true;
  return n;
}

// ---- positioning --------------------------------------------------------------

HRESULT SimplePathEnum::Init(const SimplePath& path) noexcept {
  // The path is only borrowed and must outlive the cursor; MarkCurve can change its nodes although
  // it arrives as const.
  m_path = const_cast<SimplePath*>(&path);
  m_current = m_figureStart = path.Begin();
  m_figureStartKnown = true;
  m_nextFigureKnown = false;
  return path.IsEmpty() ? S_FALSE : S_OK;
}

// An arbitrary position may lie in another figure, so both caches are dropped and searched anew on
// demand.
void SimplePathEnum::SetToCurve(TListIterator pos) noexcept {
  m_current = pos;
  m_figureStartKnown = false;
  m_nextFigureKnown = false;
  m_atEnd = m_path != nullptr && pos == m_path->End();
}

// The position is taken as a figure start without a check; it must be one, or later calls trust a
// wrong cache.
void SimplePathEnum::SetToFigure(TListIterator pos) noexcept {
  m_current = m_figureStart = pos;
  m_figureStartKnown = true;
  m_nextFigureKnown = false;
  m_atEnd = m_path != nullptr && pos == m_path->End();
}

// ---- figures ------------------------------------------------------------------

HRESULT SimplePathEnum::FirstFigure() noexcept {
  if (m_path == nullptr) return S_FALSE;
  return Init(*m_path);
}

HRESULT SimplePathEnum::NextFigure() noexcept {
  if (PathEmpty()) return S_FALSE;
  const TListIterator next = LocateNextFigureStart();
  if (next == m_path->End()) return S_FALSE;
  m_current = m_figureStart = next;
  m_figureStartKnown = true;
  m_nextFigureKnown = false;
  return S_OK;
}

// This figure's start is the end of the one before, so it is stored as the next-figure cache and
// LastCurve works back from it. The cursor thus lands on the last curve of the previous figure,
// not its first.
HRESULT SimplePathEnum::PrevFigure() noexcept {
  if (PathEmpty() || m_current == m_path->Begin()) return S_FALSE;
  const TListIterator start = LocateFigureStart();
  if (start == m_path->Begin()) return S_FALSE;
  m_nextFigureStart = start;
  m_nextFigureKnown = true;
  m_figureStartKnown = false;
  return LastCurve();
}

HRESULT SimplePathEnum::LastFigure() noexcept {
  if (PathEmpty()) return S_FALSE;
  m_nextFigureStart = m_path->End();
  m_nextFigureKnown = true;
  m_figureStartKnown = false;
  return LastCurve();
}

// LastCurve moves the cursor, so it is saved and restored; both caches stay valid, as the figure
// does not change. A closed figure has the flag on its last node, where LastCurve stops.
HRESULT SimplePathEnum::IsFigureClosed() noexcept {
  if (PathEmpty()) return MakeError(E_FAIL);
  const TListIterator saved = m_current;
  const HRESULT hr = LastCurve();
  const bool closed = hr >= 0 && IsNode(m_current) && HasFlag(m_current, kPathCloseFlag);
  m_current = saved;
  if (hr < 0) return hr;
  return closed ? S_OK : S_FALSE;
}

HRESULT SimplePathEnum::IsFirstFigure() noexcept {
  if (PathEmpty()) return S_FALSE;
  return LocateFigureStart() == m_path->Begin() ? S_OK : S_FALSE;
}

HRESULT SimplePathEnum::IsLastFigure() noexcept {
  if (PathEmpty()) return S_FALSE;
  return LocateNextFigureStart() == m_path->End() ? S_OK : S_FALSE;
}

TListIterator SimplePathEnum::FigureBegin() noexcept {
  if (PathEmpty()) return m_path != nullptr ? m_path->End() : TListIterator();
  return LocateFigureStart();
}

TListIterator SimplePathEnum::FigureEnd() noexcept {
  if (PathEmpty()) return m_path != nullptr ? m_path->End() : TListIterator();
  return LocateNextFigureStart();
}

HRESULT SimplePathEnum::CopyCurrentFigureToPath(SimplePath& target) noexcept {
  std::uint32_t codes = 0;
  if (!PathEmpty()) {
    const TListIterator first = LocateFigureStart();
    const TListIterator stop = LocateNextFigureStart();
    // Count first, so that copying a figure into its own path (whose end the
    // copies extend) copies it exactly once.
    std::size_t count = 0;
    for (TListIterator it = first; it != stop && IsNode(it); it = it.Next()) ++count;
    TListIterator it = first;
    for (std::size_t i = 0; i < count; ++i, it = it.Next()) {
      // The type goes over whole, close flag included, while the bare codes are gathered to update
      // the target's curve types once at the end.
      codes |= it->Code();
      target.InsertElement(target.End(), it->type, it->point);
    }
    if (IsFigureClosed() == S_FALSE) {
      target.SetOpenFigureCntr(target.GetOpenFigureCntr() + 1);
    }
  }
  target.AddCurveTypes(codes);
  target.Modified();
  target.ResetCachedBounds();
  return target.NotEnoughMemory() ? MakeError(E_OUTOFMEMORY) : S_OK;
}

// ---- curves -------------------------------------------------------------------

HRESULT SimplePathEnum::FirstCurve() noexcept {
  if (PathEmpty()) return S_FALSE;
  m_current = LocateFigureStart();
  if (!IsNode(m_current)) return MakeError(kResultBadElement);
  return m_current->Code() == PathElementMove ? S_OK : MakeError(kResultBadElement);
}

// The cursor stands on a curve's start node, so a closed node stands for the closing segment. For
// move A, line B, line C closed it goes A, B, C and then S_FALSE, three curves; without the close
// flag it stops at B, since nothing starts at C. On S_FALSE the cursor stays, and the next
// figure's start, if found on the way, is cached.
HRESULT SimplePathEnum::NextCurve() noexcept {
  if (PathEmpty() || !IsNode(m_current)) return S_FALSE;
  if (HasFlag(m_current, kPathCloseFlag)) {
    m_nextFigureStart = m_current.Next();
    m_nextFigureKnown = true;
    return S_FALSE;
  }
  const CurveEndSearch s = FindCurveEnd(m_current);
  switch (s.kind) {
    case CurveEndSearch::kNone:
      m_nextFigureStart = s.after;
      m_nextFigureKnown = true;
      return S_FALSE;
    case CurveEndSearch::kUnknown:
    case CurveEndSearch::kCutShort:
      return MakeError(kResultBadElement);
    case CurveEndSearch::kFound:
      break;
  }
  const TListIterator after = s.end.Next();
  if (HasFlag(s.end, kPathCloseFlag)) {
    m_nextFigureStart = after;
    m_nextFigureKnown = true;
    m_current = s.end;
    return S_OK;
  }
  // The end node is the figure's last and does not close it, so no further curve starts there.
  if (!IsNode(after) || after->Code() == PathElementMove) {
    m_nextFigureStart = after;
    m_nextFigureKnown = true;
    return S_FALSE;
  }
  m_current = s.end;
  return S_OK;
}

// For a move followed by three cubic nodes, standing on the third steps back two and then one more
// to the move. The cursor changes only once the whole run has been checked.
HRESULT SimplePathEnum::PrevCurve() noexcept {
  if (PathEmpty() || !IsNode(m_current) || m_current == m_path->Begin() ||
      m_current->Code() == PathElementMove) {
    return S_FALSE;
  }
  const std::uint32_t code = m_current->Code();
  const int back = NodesOfCode(code);
  if (back == 0) return MakeError(kResultBadElement);
  // The current node ends the previous curve: it and the back - 1 nodes
  // before it carry that curve's code, and the node before them starts it.
  const TListIterator first = m_path->Begin();
  TListIterator n = m_current;
  for (int i = 1; i < back; ++i) {
    if (n == first) return MakeError(kResultBadElement);
    n = n.Prev();
    if (n->Code() != code) return MakeError(kResultBadElement);
  }
  if (n == first) return MakeError(kResultBadElement);
  m_current = n.Prev();
  return S_OK;
}

// A close flag on the figure's last node means the closing segment is the last curve and starts
// right there. Otherwise that node only ends a curve, and PrevCurve goes back to its start; a lone
// move gives S_FALSE.
HRESULT SimplePathEnum::LastCurve() noexcept {
  if (PathEmpty()) return S_FALSE;
  const TListIterator next = LocateNextFigureStart();
  if (next == m_path->Begin()) return S_FALSE;  // stale cache: nothing before it
  m_current = next.Prev();
  if (HasFlag(m_current, kPathCloseFlag)) return S_OK;
  return PrevCurve();
}

// Wraps round to the figure's first curve on S_FALSE; errors pass through and do not wrap.
HRESULT SimplePathEnum::NextCurveLoop() noexcept {
  const HRESULT hr = NextCurve();
  return hr == S_FALSE ? FirstCurve() : hr;
}

HRESULT SimplePathEnum::PrevCurveLoop() noexcept {
  const HRESULT hr = PrevCurve();
  return hr == S_FALSE ? LastCurve() : hr;
}

HRESULT SimplePathEnum::IsFirstCurve() noexcept {
  return m_current == LocateFigureStart() ? S_OK : S_FALSE;
}

HRESULT SimplePathEnum::IsLastCurve() noexcept {
  if (PathEmpty()) return MakeError(E_FAIL);
  const TListIterator next = LocateNextFigureStart();
  if (!IsNode(m_current)) return S_OK;
  if (HasFlag(m_current, kPathCloseFlag)) {
    return m_current.Next() == next ? S_OK : S_FALSE;
  }
  const CurveEndSearch s = FindCurveEnd(m_current);
  if (s.kind == CurveEndSearch::kCutShort) return MakeError(kResultBadElement);
  // Lines, moves and unknown codes leave the end at the node after current.
  const TListIterator endNode = s.kind == CurveEndSearch::kFound ? s.end : s.after;
  if (!IsNode(endNode)) return S_OK;  // current is the list's last node
  // An end node with the close flag still starts the closing segment, so the current curve is the
  // last but one.
  if (HasFlag(endNode, kPathCloseFlag)) return S_FALSE;
  return endNode.Next() == next ? S_OK : S_FALSE;
}

HRESULT SimplePathEnum::IsCurveCloseFigure() const noexcept {
  return IsNode(m_current) && HasFlag(m_current, kPathCloseFlag) ? S_OK : S_FALSE;
}

HRESULT SimplePathEnum::IsCurveMarked() const noexcept {
  return IsNode(m_current) && HasFlag(m_current, kPathMarkedFlag) ? S_OK : S_FALSE;
}

// The mark is stored in the path's node, so other cursors on the path see it. At the list's end
// nothing is done and the result is still S_OK.
HRESULT SimplePathEnum::MarkCurve(bool mark) noexcept {
  if (IsNode(m_current)) {
    if (mark) {
      m_current->type |= kPathMarkedFlag;
    } else {
      m_current->type &= ~kPathMarkedFlag;
    }
  }
  return S_OK;
}

// Gives the position behind the curve's nodes, except that a closing end node is returned itself,
// because the closing segment starts there.
TListIterator SimplePathEnum::CurveEnd() noexcept {
  if (!IsNode(m_current)) return m_current;
  if (HasFlag(m_current, kPathCloseFlag)) return m_current.Next();
  const CurveEndSearch s = FindCurveEnd(m_current);
  if (s.kind == CurveEndSearch::kCutShort) return s.end.Next();
  const TListIterator endNode = s.kind == CurveEndSearch::kFound ? s.end : s.after;
  if (!IsNode(endNode)) return endNode;
  return HasFlag(endNode, kPathCloseFlag) ? endNode : endNode.Next();
}

const DPoint& SimplePathEnum::CurveStartPoint() const noexcept {
  return IsNode(m_current) ? m_current->point : kNoPoint;
}

// The closing segment ends at the figure's start; the same point is returned when no complete
// curve follows the current node.
const DPoint& SimplePathEnum::CurveEndPoint() noexcept {
  if (!IsNode(m_current)) return kNoPoint;
  if (!HasFlag(m_current, kPathCloseFlag)) {
    const CurveEndSearch s = FindCurveEnd(m_current);
    if (s.kind == CurveEndSearch::kFound) return s.end->point;
  }
  const TListIterator start = LocateFigureStart();
  return IsNode(start) ? start->point : kNoPoint;
}

HRESULT SimplePathEnum::CurrentCurve(SimplePathCurve& curve) noexcept {
  if (!IsNode(m_current)) return MakeError(kResultBadElement);
  DPoint closePoint{0.0, 0.0};
  if (HasFlag(m_current, kPathCloseFlag)) {
    if (!m_figureStartKnown) {
      const TListIterator saved = m_current;
      // FirstCurve is called to fill m_figureStart and to check that it is a move; the cursor it
      // moves is put back.
      const HRESULT hr = FirstCurve();
      m_current = saved;
      if (hr != S_OK) return hr;
    }
    if (!IsNode(m_figureStart)) return MakeError(kResultBadElement);
    closePoint = m_figureStart->point;
  }
  return curve.Init(closePoint, m_current);
}

// Success is S_FALSE, since the loop ends when NextCurve finds no further curve; an error leaves
// the sums gathered so far. A closed 3-4-5 triangle adds 3, 4 and the closing 5 to 12, and the
// error bounds are summed alike.
HRESULT SimplePathEnum::CalculateFigureLength(double& length, double& error) noexcept {
  length = 0.0;
  error = 0.0;
  const TListIterator saved = m_current;
  HRESULT hr = FirstCurve();
  if (hr == S_OK) {
    // A figure that is a lone move has no curve: length 0, complete.
    const TListIterator after = m_current.Next();
    if (!IsNode(after) || after->Code() == PathElementMove) hr = S_FALSE;
  }
  if (hr == S_OK) {
    SimplePathCurve curve;
    while (hr == S_OK) {
      hr = CurrentCurve(curve);
      if (hr != S_OK) break;
      double err = 0.0;
      length += curve.Length(err);
      error += err;
      hr = NextCurve();
    }
  }
  m_current = saved;
  return hr;
}

}  // namespace Lattix
