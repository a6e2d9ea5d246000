// Paths from triangle lists, removal of zero-size curves, splitting figures
// at corners or by length, and the orientation of a figure.
#include <lattix/path_enum.h>
#include <lattix/shapes.h>
#include <lattix/simple_path.h>
#include <lattix/triangle_list.h>

#include "path/path_walk.h"
#include "platform/error.h"

#include <cmath>
#include <utility>

namespace Lattix {
namespace {

using DataCoord = TriangleList::DataCoord;

// Reads the coordinate cells of one record through the iterator.  Once the
// list runs out (a count larger than the cells stored) every further read
// fails and the walk stops.
class RecordReader {
 public:
  explicit RecordReader(TriangleIterator& it) noexcept : m_it(it) {}

  bool Coordinate(double& v) noexcept {
    if (m_exhausted) return false;
    const DataCoord* cell = m_it.GetNext();
    if (cell == nullptr) {
      m_exhausted = true;
      return false;
    }
    v = cell->coord;
    return true;
  }
  bool Point(DPoint& p) noexcept { return Coordinate(p.x) && Coordinate(p.y); }
  bool Skip(std::uint64_t cells) noexcept {
    double unused;
    for (std::uint64_t i = 0; i < cells; ++i) {
      if (!Coordinate(unused)) return false;
    }
    return true;
  }
  bool Exhausted() const noexcept { return m_exhausted; }

 private:
  TriangleIterator& m_it;
  bool m_exhausted = false;
};

void AppendTriangle(SimplePath& path, const DPoint& p, const DPoint& q, const DPoint& r) {
  path.MoveTo(p);
  path.LineTo(q);
  path.LineTo(r);
  path.CloseFigure();
}

// Appends the triangles of one record of `count` coordinate cells.
void ConvertRecord(std::uint32_t kind, std::uint64_t count, RecordReader& in,
                   SimplePath& path) {
  switch (kind) {
    case TriangleList::kTriangles: {
      std::uint64_t left = count;
      for (; left >= 6; left -= 6) {
        DPoint p, q, r;
        if (!in.Point(p) || !in.Point(q) || !in.Point(r)) return;
        AppendTriangle(path, p, q, r);
      }
      in.Skip(left);
      return;
    }
    case TriangleList::kFan:
    case TriangleList::kStrip: {
      const std::uint64_t points = count / 2;
      if (points < 3) {
        in.Skip(count);
        return;
      }
      DPoint a, b;
      if (!in.Point(a) || !in.Point(b)) return;
      for (std::uint64_t k = 2; k < points; ++k) {
        DPoint c;
        if (!in.Point(c)) return;
        AppendTriangle(path, a, b, c);
        if (kind == TriangleList::kStrip) a = b;  // a fan keeps its first point
        b = c;
      }
      in.Skip(count % 2);
      return;
    }
    default:
      in.Skip(count);
      return;
  }
}

double Norm(const DPoint& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
double Dot(const DPoint& a, const DPoint& b) { return a.x * b.x + a.y * b.y; }

// A curve follows the node at pos (pos is not the figure's last node).
bool CurveFollows(const SimplePath& path, TListIterator pos) {
  const TListIterator next = pos.Next();
  return next != path.End() && !next->IsMove();
}

void IncrementOpenFigures(SimplePath& path) {
  path.SetOpenFigureCntr(path.GetOpenFigureCntr() + 1);
}

// Opens the closed figure [move, figureEnd) at its node v, which becomes
// the figure's move: the nodes before v go to the figure's end (the old move
// as a line), and a node at v's point with v's code ends the figure.
HRESULT OpenClosedFigureAt(SimplePath& path, TListIterator move, TListIterator figureEnd,
                           TListIterator v) {
  TListIterator last = figureEnd;
  --last;
  last->type &= ~kPathCloseFlag;
  const std::uint32_t vCode = v->Code();
  const DPoint vPoint = v->point;
  std::size_t moved = 0;
  for (TListIterator it = move; it != v; ++it) ++moved;
  if (path.GetList().CopyRangeBefore(figureEnd, move, v) != moved) {
    return MakeError(E_OUTOFMEMORY);
  }
  TListIterator firstCopy = last;
  ++firstCopy;
  firstCopy->type = PathElementLine;
  TListIterator lastCopy = figureEnd;
  --lastCopy;
  lastCopy->type &= ~kPathFlattenedFlag;
  path.EraseRange(move, v);
  v->type = PathElementMove;
  const std::size_t before = path.get_Size();
  path.InsertElement(figureEnd, vCode, vPoint);
  if (path.get_Size() == before) return MakeError(E_OUTOFMEMORY);
  return S_OK;
}

}  // namespace

bool CreatePathFromTriangles(const TriangleList& list, SimplePath& path) noexcept {
  // A list that dropped cells holds records cut short; reading them by their
  // counts would pair the wrong coordinates.
  if (list.NotEnoughMemory()) return false;
  TriangleIterator it(list);
  for (const DataCoord* cell = it.GetFirst(); cell != nullptr; cell = it.GetNext()) {
    RecordReader in(it);
    ConvertRecord(cell->header.kind, cell->header.count, in, path);
    if (in.Exhausted()) break;
  }
  path.AddCurveTypes(PathElementMove | PathElementLine);
  path.ResetCachedBounds();
  return !path.NotEnoughMemory();
}

HRESULT RemoveZeroSizeCurves(SimplePath& path) noexcept {
  if (path.IsEmpty()) return 0;
  SimplePathCurve curve;
  SimplePathEnum walk;
  walk.Init(path);
  for (;;) {
    if (walk.IsFigureClosed() != S_OK && walk.FirstCurve() == S_OK) {
      for (;;) {
        const TListIterator start = walk.CurveBegin();
        if (!CurveFollows(path, start)) break;
        const HRESULT hr = walk.CurrentCurve(curve);
        if (hr == E_OUTOFMEMORY) return MakeError(E_OUTOFMEMORY);
        if (hr != S_OK) break;  // a malformed element: leave the rest alone
        if (curve.IsDegenerate() && walk.IsCurveCloseFigure() != S_OK) {
          // All its points lie at its start: drop its nodes and look again at
          // what now follows the start node.  (A closing segment owns no
          // node, and an end node that closes a figure keeps its flag: such
          // curves stay, as in closed figures.)
          TListIterator last = start;
          for (int i = path_walk::NodesOfCode(start.Next()->Code()); i > 0; --i) ++last;
          if (!last->IsClosed()) {
            path.EraseRange(start.Next(), last.Next());
            walk.SetToCurve(start);
            continue;
          }
        }
        if (walk.NextCurve() != S_OK) break;
      }
    }
    if (walk.NextFigure() != S_OK) break;
  }
  return 1;
}

HRESULT SplitVertexManipulatorHelper(const SimplePath& source, double cosLimit,
                                     double minLength, int mode,
                                     SimplePath& result) noexcept {
  if (&source != &result) source.CopyTo(&result);
  if (result.NotEnoughMemory()) return MakeError(E_OUTOFMEMORY);
  const bool corners = (mode & 1) != 0;
  const bool lengths = (mode & 2) != 0;
  if (!corners && !lengths) return 0;
  const HRESULT cleaned = RemoveZeroSizeCurves(result);
  if (cleaned < 0) return cleaned;
  if (result.IsEmpty()) return 0;

  SimplePathCurve first;
  SimplePathCurve second;
  SimplePathCurve* k = &first;   // the curve ending at v
  SimplePathCurve* n = &second;  // the curve starting at v
  SimplePathEnum walk;
  walk.Init(result);
  for (;;) {
    bool closed = walk.IsFigureClosed() == S_OK;
    if (walk.FirstCurve() == S_OK && CurveFollows(result, walk.CurveBegin())) {
      HRESULT hr = walk.CurrentCurve(*k);
      if (hr == E_OUTOFMEMORY) return MakeError(E_OUTOFMEMORY);
      double length = 0.0;
      bool haveEnd = false;    // E, the unit end tangent of the last curve
      bool haveFirst = false;  // F, the unit start tangent of the figure
      DPoint endTangent{0.0, 0.0};
      DPoint firstTangent{0.0, 0.0};
      while (hr == S_OK) {
        if (lengths) {
          double error = 0.0;
          length += k->Length(error);
        }
        const bool lengthReached = !lengths || length >= minLength;
        if (corners) {
          const DPoint t = k->Tangent(1.0);
          const double size = Norm(t);
          if (size != 0.0) {
            endTangent = DPoint{t.x / size, t.y / size};
            haveEnd = true;
          }
          if (!haveFirst) {
            const DPoint t0 = k->Tangent(0.0);
            const double size0 = Norm(t0);
            if (size0 != 0.0) {
              firstTangent = DPoint{t0.x / size0, t0.y / size0};
              haveFirst = true;
            }
          }
        }
        if (walk.NextCurve() != S_OK) break;
        const TListIterator v = walk.CurveBegin();
        hr = walk.CurrentCurve(*n);
        if (hr == E_OUTOFMEMORY) return MakeError(E_OUTOFMEMORY);
        if (hr != S_OK) break;

        bool splitAtV = false;
        bool openAtStart = false;
        if (!corners) {
          splitAtV = lengthReached;
        } else if (lengthReached) {
          if (!haveEnd) {
            splitAtV = true;
          } else {
            DPoint s = n->Tangent(0.0);
            const double size = Norm(s);
            if (size != 0.0) s = DPoint{s.x / size, s.y / size};
            splitAtV = size != 0.0 && -Dot(endTangent, s) >= cosLimit;
            if (!splitAtV && closed && haveFirst && walk.IsCurveCloseFigure() == S_OK) {
              // The corner at the figure's first point, between the closing
              // segment (or, when that has no length, the curve arriving at
              // the first point) and the figure's first curve.
              const DPoint arriving = size != 0.0 ? s : endTangent;
              openAtStart = -Dot(firstTangent, arriving) >= cosLimit;
            }
          }
        }

        if (splitAtV && !closed) {
          // The figure ends at a copy of v; a new one starts at v.
          result.InsertElement(v, v->type, v->point);
          v->type = PathElementMove;
          walk.SetToFigure(v);
        } else if (splitAtV) {
          const HRESULT opened =
              OpenClosedFigureAt(result, walk.FigureBegin(), walk.FigureEnd(), v);
          if (opened < 0) return opened;
          closed = false;
          walk.SetToFigure(v);
        } else if (openAtStart) {
          // Open the figure at its first point, keeping its order: the
          // closing segment becomes a line back to the first point.
          const TListIterator move = walk.FigureBegin();
          const TListIterator figureEnd = walk.FigureEnd();
          TListIterator last = figureEnd;
          --last;
          last->type &= ~kPathCloseFlag;
          if (last->point.x != move->point.x || last->point.y != move->point.y) {
            result.InsertElement(figureEnd, PathElementLine, move->point);
          }
          closed = false;
          walk.SetToCurve(v);
        }
        if (splitAtV || openAtStart) {
          IncrementOpenFigures(result);
          length = 0.0;
          haveEnd = false;
          haveFirst = false;
        }
        std::swap(k, n);
      }
      if (hr == E_OUTOFMEMORY) return MakeError(E_OUTOFMEMORY);
    }
    if (walk.NextFigure() != S_OK) break;
  }
  return 1;
}

double IsFigureCCWSimple(const TListIterator& first, const TListIterator& end,
                         TListIterator& stop) noexcept {
  if (first == end || first.Next() == end) return 0.0;
  const DPoint o = first->point;
  double sum = 0.0;
  bool haveA = false;
  DPoint a{0.0, 0.0};
  int conicNode = 0;  // position within the current conic element, 0..4
  TListIterator it = first.Next();
  for (; it != end && !it.Next().IsNull() && !it->IsMove(); ++it) {
    if (it->Code() == PathElementConic) {
      const int index = conicNode;
      conicNode = (conicNode + 1) % 5;
      // Of a conic's nodes only the control point and the end point are
      // vertices of the control polygon.
      if (index < 3) continue;
    } else {
      conicNode = 0;
    }
    const DPoint b = it->point;
    if (haveA) {
      sum += (a.y - o.y) * (b.x - o.x) - (a.x - o.x) * (b.y - o.y);
    }
    a = b;
    haveA = true;
  }
  stop = it;
  return sum;
}

}  // namespace Lattix
