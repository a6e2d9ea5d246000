#include <lattix/linear_path.h>
#include <lattix/simple_path.h>

namespace Lattix {

namespace {

bool IsOpenMove(const PathElement& el) noexcept { return el.IsMove() && !el.IsClosed(); }

// Maps one node of a path by t.  conicIndex is the node's position within a
// conic (0 weight, 1 centre, 2 radii, 3 control, 4 end); it is ignored for
// other codes.  A pure translation keeps the ellipse data meaningful (centre
// moved, radii kept); any other map invalidates them so that they are
// computed again from the control points when needed.
void MapNode(PathElement& el, const Transformation2D& t, bool translation,
             unsigned conicIndex) noexcept {
  if (el.Code() != PathElementConic) {
    el.point = t.Apply(el.point);
    return;
  }
  switch (conicIndex) {
    case 0:  // {weight, rotation}
      if (!translation) el.point.y = 0.0;
      break;
    case 1:  // centre
      el.point = translation ? t.Apply(el.point) : DPoint{0.0, 0.0};
      break;
    case 2:  // radii
      if (!translation) el.point = DPoint{-1.0, -1.0};
      break;
    default:  // control point, end point
      el.point = t.Apply(el.point);
      break;
  }
}

// After other's nodes were moved to path: an emptied other gets flags 0 and
// exact empty bounds.  Paths on two pools move by copy, which stops when
// path's pool runs out: the rest stays in other under its own flags, and
// neither side's cached bounds describe its nodes any more.
void LeaveEmptiedOrRest(SimplePath& path, SimplePath& other) noexcept {
  if (other.IsEmpty()) {
    other.put_Flags(0);
    other.SetEmptyExactBounds();
    return;
  }
  other.ResetCachedBounds();
  path.ResetCachedBounds();
}

}  // namespace

SimplePath::SimplePath(PathElementPool* pool) noexcept : m_list(&m_elements), m_elements(pool) {}

SimplePath::~SimplePath() {
  if (m_tracker != nullptr) m_tracker->Release();
  m_tracker = nullptr;
}

PathElementPool* SimplePath::get_PathElementAllocatorPtr() const noexcept {
  return m_elements.GetPool();
}

PathElementPool* SimplePath::ForceGetPathElementAllocatorPtr() noexcept {
  return m_elements.ForceGetPool();
}

bool SimplePath::NotEnoughMemory() const noexcept { return m_elements.NotEnoughMemory(); }

std::size_t SimplePath::get_Size() const noexcept { return m_elements.Count(); }

PathElement& SimplePath::Front() noexcept { return m_elements.Front(); }
const PathElement& SimplePath::Front() const noexcept { return m_elements.Front(); }
PathElement& SimplePath::Back() noexcept { return m_elements.Back(); }
const PathElement& SimplePath::Back() const noexcept { return m_elements.Back(); }
TListIterator SimplePath::Begin() const noexcept { return m_elements.Begin(); }
TListIterator SimplePath::End() const noexcept { return m_elements.End(); }

// ---- raw element operations ---------------------------------------------

void SimplePath::AddElement(std::uint32_t type, const DPoint& p) noexcept {
  m_elements.PushBack(PathElement{p, type, 0});
}

void SimplePath::InsertElement(TListIterator pos, std::uint32_t type, const DPoint& p) noexcept {
  m_elements.InsertBefore(pos, PathElement{p, type, 0});
}

TListIterator SimplePath::EraseElement(TListIterator pos) noexcept { return m_elements.Erase(pos); }

TListIterator SimplePath::EraseRange(TListIterator first, TListIterator last) noexcept {
  return m_elements.EraseRange(first, last);
}

void SimplePath::MovePathBefore(TListIterator pos, SimplePath& other) noexcept {
  if (&other == this) return;
  m_elements.Splice(pos, other.m_elements);
}

// ---- cancellation ---------------------------------------------------------

void SimplePath::SetCancelTracker(CancelTracker* t) noexcept {
  if (t != nullptr) t->AddRef();  // first, in case t is the tracker held now
  if (m_tracker != nullptr) m_tracker->Release();
  m_tracker = t;
}

void SimplePath::GetCancelTracker(CancelTracker** out) const noexcept {
  if (out == nullptr) return;
  *out = m_tracker;
  if (m_tracker != nullptr) m_tracker->AddRef();
}

bool SimplePath::IsCanceled() const { return m_tracker != nullptr && m_tracker->Canceled(); }

// ---- whole-path operations ------------------------------------------------

void SimplePath::Clear() noexcept {
  m_elements.Clear();
  put_Flags(0);
  SetEmptyExactBounds();
}

void SimplePath::UniteBounds(const SimplePathData* other) noexcept {
  if (get_CacheState() == kBoundsNone || other->get_CacheState() == kBoundsNone) {
    ResetCachedBounds();
    return;
  }
  DRect r = get_CachedBounds();
  r.Union(other->get_CachedBounds());
  SetCachedBounds(r, other->get_CacheState() == kBoundsQuick ? kBoundsQuick : get_CacheState());
}

void SimplePath::MergeHeaderFrom(const SimplePath* other) noexcept {
  Modified();
  AddCurveTypes(other->get_CurveTypes());
  UniteBounds(other);
  m_openFigures += other->m_openFigures;
}

void SimplePath::CopyTo(SimplePath* other) const noexcept {
  if (other == this) return;
  other->m_elements.Clear();
  other->m_elements.CopyRangeBefore(other->End(), Begin(), End());
  other->put_Flags(get_Flags());
  CopyCachedBoundsTo(*other);
  other->m_openFigures = m_openFigures;
}

bool SimplePath::IsEqualTo(const SimplePath* other, bool fillModeOnly) const noexcept {
  if (other == this) return true;
  if (get_Size() != other->get_Size()) return false;
  if (fillModeOnly) {
    if (((get_Flags() ^ other->get_Flags()) & kFillModeWinding) != 0) return false;
  } else if (get_Flags() != other->get_Flags()) {
    return false;
  }
  for (TListIterator a = Begin(), b = other->Begin(); a != End(); ++a, ++b) {
    if (a->type != b->type || !(a->point.x == b->point.x) || !(a->point.y == b->point.y)) {
      return false;
    }
  }
  return true;
}

void SimplePath::MovePathToEnd(SimplePath* other) noexcept {
  if (other == this || other->IsEmpty()) return;
  if (IsEmpty()) {
    put_Flags(other->get_Flags());
    SetCachedBounds(other->get_CachedBounds(), other->get_CacheState());
    m_openFigures = other->m_openFigures;
  } else {
    MergeHeaderFrom(other);
  }
  m_elements.Splice(End(), other->m_elements);
  LeaveEmptiedOrRest(*this, *other);
}

void SimplePath::MoveAndClear(SimplePath* other) noexcept {
  if (other == this) return;
  m_elements.Clear();
  put_Flags(other->get_Flags());
  SetCachedBounds(other->get_CachedBounds(), other->get_CacheState());
  m_openFigures = other->m_openFigures;
  m_elements.Splice(End(), other->m_elements);
  LeaveEmptiedOrRest(*this, *other);
}

void SimplePath::AddPath(const SimplePath* other) noexcept {
  if (other->IsEmpty()) return;
  if (IsEmpty()) {
    put_Flags(other->get_Flags());
    other->CopyCachedBoundsTo(*this);
    m_openFigures = other->m_openFigures;
  } else {
    MergeHeaderFrom(other);
  }
  // The list copies into a detached chain first, so other == this appends
  // exactly one copy.
  m_elements.CopyRangeBefore(End(), other->Begin(), other->End());
}

void SimplePath::AddPath(const SimplePath* other, const Transformation2D& t) noexcept {
  if (other->IsEmpty()) return;
  const std::size_t n = other->get_Size();  // before appending: other may be this
  if (IsEmpty()) {
    put_Flags(other->get_Flags());
    m_openFigures = other->m_openFigures;
  } else {
    Modified();
    AddCurveTypes(other->get_CurveTypes());
    m_openFigures += other->m_openFigures;
  }
  ResetCachedBounds();
  const bool translation = t.IsTranslation();
  unsigned conicIndex = 0;
  TListIterator it = other->Begin();
  for (std::size_t i = 0; i < n; ++i, ++it) {
    PathElement el = *it;  // the type word and the reserved word travel along
    if (el.Code() == PathElementConic) {
      MapNode(el, t, translation, conicIndex);
      conicIndex = conicIndex == 4 ? 0 : conicIndex + 1;
    } else {
      conicIndex = 0;
      el.point = t.Apply(el.point);
    }
    if (!m_elements.PushBack(el)) break;
  }
}

namespace {

// Appends the figures of a LinearPath, each point mapped by t when given.
// Returns the change of the open-figure counter; *complete tells whether
// every point of other was appended.  A closed figure of one point draws
// nothing and is dropped (as LinearPath::CopyTo does): kept as a closed lone
// move it would be replaced, uncounted, by the next MoveTo.
std::uint64_t AppendLinearFigures(SimplePath& path, const LinearPath& other,
                                  const Transformation2D* t, bool* complete) noexcept {
  std::uint64_t opened = 0;
  std::uint64_t written = 0;
  const DPoint* pts = other.Begin();
  const unsigned* starts = other.FigureIndexBegin();
  const bool* closed = other.CloseFlagsBegin();
  const unsigned fc = other.FigureCount();
  const unsigned pc = other.PointCount();
  for (unsigned i = 0; i < fc; ++i) {
    unsigned first = starts[i];
    unsigned last = i + 1 < fc ? starts[i + 1] : pc;
    if (last > pc) last = pc;
    if (first >= last) continue;
    if (closed[i] && last - first == 1) continue;
    const std::size_t before = path.get_Size();
    path.AddElement(PathElementMove, t ? t->Apply(pts[first]) : pts[first]);
    if (path.get_Size() == before) break;  // out of nodes
    written += last - first;
    for (unsigned k = first + 1; k < last; ++k) {
      path.AddElement(PathElementLine, t ? t->Apply(pts[k]) : pts[k]);
    }
    if (closed[i]) {
      path.Back().type |= kPathCloseFlag;
    } else {
      ++opened;
    }
  }
  *complete = written == pc;
  return opened;
}

}  // namespace

void SimplePath::AddPath(const LinearPath* other) noexcept {
  if (other->PointCount() == 0) return;
  if (IsEmpty()) {
    put_Flags(other->get_Flags());
    other->CopyCachedBoundsTo(*this);
    m_openFigures = 0;
  } else {
    Modified();
    AddCurveTypes(other->get_CurveTypes());
    UniteBounds(other);
  }
  bool complete = true;
  m_openFigures += AppendLinearFigures(*this, *other, nullptr, &complete);
  // other's bounds count points that were left out.
  if (!complete) ResetCachedBounds();
}

void SimplePath::AddPath(const LinearPath* other, const Transformation2D& t) noexcept {
  if (other->PointCount() == 0) return;
  if (IsEmpty()) {
    put_Flags(other->get_Flags());
    m_openFigures = 0;
  } else {
    Modified();
    AddCurveTypes(other->get_CurveTypes());
  }
  ResetCachedBounds();
  bool complete = true;
  m_openFigures += AppendLinearFigures(*this, *other, &t, &complete);
}

// ---- building figures -----------------------------------------------------

void SimplePath::AppendNodes(std::uint32_t type, const DPoint* pts, std::size_t count) noexcept {
  if (pts != nullptr) {
    for (std::size_t i = 0; i < count; ++i) {
      if (!m_elements.PushBack(PathElement{pts[i], type, 0})) break;
    }
  }
  AddCurveTypes(type);
  ResetCachedBounds();
}

void SimplePath::MoveTo(const DPoint& p) noexcept {
  if (!IsEmpty() && IsOpenMove(Back())) {
    Back().point = p;
  } else if (m_elements.PushBack(PathElement{p, PathElementMove, 0})) {
    ++m_openFigures;
  }
  AddCurveTypes(PathElementMove);
  ResetCachedBounds();
}

void SimplePath::LineTo(const DPoint& p) noexcept { AppendNodes(PathElementLine, &p, 1); }

void SimplePath::BezierTo(const DPoint& p1, const DPoint& p2, const DPoint& p3) noexcept {
  const DPoint pts[3] = {p1, p2, p3};
  AppendNodes(PathElementCubic, pts, 3);
}

void SimplePath::BezierTo(const DPoint pts[3]) noexcept { AppendNodes(PathElementCubic, pts, 3); }

void SimplePath::Bezier2To(const DPoint& p1, const DPoint& p2) noexcept {
  const DPoint pts[2] = {p1, p2};
  AppendNodes(PathElementQuadratic, pts, 2);
}

void SimplePath::Bezier2To(const DPoint pts[2]) noexcept {
  AppendNodes(PathElementQuadratic, pts, 2);
}

void SimplePath::PolylineTo(const DPoint* pts, std::size_t count) noexcept {
  AppendNodes(PathElementLine, pts, count);
}

void SimplePath::PolyBezierTo(const DPoint* pts, std::size_t count) noexcept {
  AppendNodes(PathElementCubic, pts, count);
}

void SimplePath::PolyBezier2To(const DPoint* pts, std::size_t count) noexcept {
  AppendNodes(PathElementQuadratic, pts, count);
}

void SimplePath::CloseFigure() noexcept {
  if (IsEmpty()) return;
  PathElement& last = Back();
  if (last.IsClosed()) return;
  if (last.IsMove()) {
    m_elements.Erase(--End());
    DecrementOpenFigures();
    ResetCachedBounds();
    return;
  }
  last.type |= kPathCloseFlag;
  DecrementOpenFigures();
}

bool SimplePath::RemoveLastMoveTo() noexcept {
  if (IsEmpty() || !IsOpenMove(Back())) return false;
  m_elements.Erase(--End());
  DecrementOpenFigures();
  ResetCachedBounds();
  return true;
}

void SimplePath::CloseAllOpenFigures() noexcept {
  RemoveLastMoveTo();
  if (get_Size() > 1) {
    const TListIterator first = Begin();
    TListIterator r = --End();
    for (;;) {
      if (!r->IsMove()) {
        r->type |= kPathCloseFlag;
        // Back over r's figure to its move.
        while (!r->IsMove()) {
          if (r == first) {
            m_openFigures = 0;
            return;
          }
          --r;
        }
      }
      if (r == first) break;
      --r;
    }
  }
  m_openFigures = 0;
}

bool SimplePath::IsEveryFigureOpen() const noexcept {
  if (IsEmpty()) return true;
  for (TListIterator it = Begin().Next(); it != End(); ++it) {
    if (it->IsClosed()) return false;
  }
  return true;
}

}  // namespace Lattix
