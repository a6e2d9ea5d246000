/*
 * Stores a path of straight-line figures as flat arrays: the points in one, and per figure the
 * index of its first point and a close flag. The arrays start out inline or in caller memory, the
 * defaults, and move to the heap when ReserveMemory needs more room; ReserveMemoryEx can lay them
 * into a caller's buffer instead. Copying, appending and swapping therefore reserve first and
 * write afterwards. The base part carries flags and cached bounds, which code that changes points
 * must bring up to date, while the bounds getters fill the cache on demand.
 */
#include <lattix/linear_path.h>
#include <lattix/memory.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "path/rect_corners.h"
#include "platform/error.h"

namespace Lattix {

namespace {

constexpr std::size_t kPointBytes = sizeof(DPoint);               // 16
constexpr std::size_t kFigureBytes = sizeof(unsigned) + sizeof(bool);  // 5

static_assert(kPointBytes == 16, "points are pairs of doubles");
static_assert(sizeof(unsigned) == 4 && sizeof(bool) == 1,
              "figure starts are 32-bit, close flags one byte");

// Exchanges the first na entries of a with the first nb entries of b; both
// arrays hold room for max(na, nb).  Entries beyond a count are never read.
template <class T>
void SwapPrefix(T* a, unsigned na, T* b, unsigned nb) noexcept {
  const unsigned common = na < nb ? na : nb;
  for (unsigned i = 0; i < common; ++i) std::swap(a[i], b[i]);
  for (unsigned i = common; i < nb; ++i) a[i] = b[i];
  for (unsigned i = common; i < na; ++i) b[i] = a[i];
}

}  // namespace

void* LinearPath::MemAlloc(std::size_t n) noexcept { return Malloc(n); }
void LinearPath::MemFree(void* p) noexcept { Free(p); }
void* LinearPath::MemRealloc(void* p, std::size_t n) noexcept { return Realloc(p, n); }

// Current and default pointers both start at the inline arrays, so a small path needs no heap
// block. They point into the object itself, so a member-by-member copy would use the source's
// storage.
LinearPath::LinearPath() noexcept
    : m_points(m_inlinePoints),
      m_figureStarts(m_inlineFigureStarts),
      m_closeFlags(m_inlineCloseFlags),
      m_pointCapacity(kInlinePoints),
      m_figureCapacity(kInlineFigures),
      m_defaultPointCapacity(kInlinePoints),
      m_defaultFigureCapacity(kInlineFigures),
      m_defaultPoints(m_inlinePoints),
      m_defaultFigureStarts(m_inlineFigureStarts),
      m_defaultCloseFlags(m_inlineCloseFlags) {
  put_Flags(PathElementLine | PathElementMove);
}

// Delegation sets up the inline arrays first; caller arrays then replace them as defaults. The two
// figure arrays count only as a pair, because one capacity covers both. The caller's memory must
// outlive the path, since FreeOwnedPoints and FreeOwnedFigures return to it.
LinearPath::LinearPath(DPoint* points, unsigned pointCapacity, unsigned* figureStarts,
                       bool* closeFlags, unsigned figureCapacity) noexcept
    : LinearPath() {
  if (points != nullptr) {
    m_points = m_defaultPoints = points;
    m_pointCapacity = m_defaultPointCapacity = pointCapacity;
  }
  if (figureStarts != nullptr && closeFlags != nullptr) {
    m_figureStarts = m_defaultFigureStarts = figureStarts;
    m_closeFlags = m_defaultCloseFlags = closeFlags;
    m_figureCapacity = m_defaultFigureCapacity = figureCapacity;
  }
}

LinearPath::~LinearPath() {
  FreeOwnedPoints();
  FreeOwnedFigures();
}

void LinearPath::FreeOwnedPoints() noexcept {
  if (OwnsPoints()) MemFree(m_points);
  m_points = m_defaultPoints;
  m_pointCapacity = m_defaultPointCapacity;
}

void LinearPath::FreeOwnedFigures() noexcept {
  if (OwnsFigures()) {
    MemFree(m_figureStarts);
    MemFree(m_closeFlags);
  }
  m_figureStarts = m_defaultFigureStarts;
  m_closeFlags = m_defaultCloseFlags;
  m_figureCapacity = m_defaultFigureCapacity;
}

// Emptying leaves exact empty bounds behind, so a later GetBounds answers from the cache. Without
// freeMemory the arrays and their capacities stay for reuse.
void LinearPath::Clear(bool freeMemory) noexcept {
  m_pointCount = 0;
  m_figureCount = 0;
  put_Flags(0);
  SetEmptyExactBounds();
  if (freeMemory) {
    FreeOwnedPoints();
    FreeOwnedFigures();
  }
}

// With keep, the contents survive; if the figures then fail, the point array may already have
// grown. Without it both counts drop to zero at once and the caller must refill the arrays.
// Capacity grows to exactly the number asked for, with no slack.
HRESULT LinearPath::ReserveMemory(unsigned points, unsigned figures, bool keep) noexcept {
  if (keep) {
    if (m_pointCapacity < points) {
      DPoint* p;
      // Only a heap block may be handed to the reallocator; inline or caller memory has to be
      // copied out into a new block.
      if (OwnsPoints() && m_points != nullptr) {
        p = static_cast<DPoint*>(MemRealloc(m_points, std::size_t{points} * kPointBytes));
      } else {
        p = static_cast<DPoint*>(MemAlloc(std::size_t{points} * kPointBytes));
        if (p != nullptr && m_pointCount != 0) {
          std::memcpy(p, m_points, std::size_t{m_pointCount} * kPointBytes);
        }
      }
      if (p == nullptr) return MakeError(E_OUTOFMEMORY);
      m_points = p;
      m_pointCapacity = points;
    }
    if (m_figureCapacity < figures) {
      // Both arrays are had before either old one is given up, so that a
      // failure leaves the figures as they were.
      auto* starts = static_cast<unsigned*>(MemAlloc(std::size_t{figures} * sizeof(unsigned)));
      auto* flags = static_cast<bool*>(MemAlloc(std::size_t{figures} * sizeof(bool)));
      if (starts == nullptr || flags == nullptr) {
        MemFree(starts);
        MemFree(flags);
        return MakeError(E_OUTOFMEMORY);
      }
      if (m_figureCount != 0) {
        std::memcpy(starts, m_figureStarts, std::size_t{m_figureCount} * sizeof(unsigned));
        std::memcpy(flags, m_closeFlags, std::size_t{m_figureCount} * sizeof(bool));
      }
      if (OwnsFigures()) {
        MemFree(m_figureStarts);
        MemFree(m_closeFlags);
      }
      m_figureStarts = starts;
      m_closeFlags = flags;
      m_figureCapacity = figures;
    }
    return S_OK;
  }

  m_pointCount = 0;
  m_figureCount = 0;
  HRESULT hr = S_OK;
  if (m_pointCapacity < points) {
    if (OwnsPoints()) MemFree(m_points);
    m_points = static_cast<DPoint*>(MemAlloc(std::size_t{points} * kPointBytes));
    if (m_points == nullptr) {
      // Capacity must match the null pointer: at zero, the next request for a point allocates
      // again instead of writing through null.
      m_pointCapacity = 0;
      hr = MakeError(E_OUTOFMEMORY);
    } else {
      m_pointCapacity = points;
    }
  }
  if (m_figureCapacity < figures) {
    if (OwnsFigures()) {
      MemFree(m_figureStarts);
      MemFree(m_closeFlags);
    }
    m_figureStarts = static_cast<unsigned*>(MemAlloc(std::size_t{figures} * sizeof(unsigned)));
    m_closeFlags = static_cast<bool*>(MemAlloc(std::size_t{figures} * sizeof(bool)));
    if (m_figureStarts == nullptr || m_closeFlags == nullptr) {
      MemFree(m_figureStarts);
      MemFree(m_closeFlags);
      m_figureStarts = nullptr;
      m_closeFlags = nullptr;
      m_figureCapacity = 0;
      hr = MakeError(E_OUTOFMEMORY);
    } else {
      m_figureCapacity = figures;
    }
  }
  return hr;
}

// Lays out points, a guard point, start indices, a guard index, close flags and a guard flag. For
// points = 10 and figures = 2 the point part takes 11 * 16 = 176 bytes; the indices start at 176,
// the flags at 188, and the whole needs 191 bytes. What does not fit is left to ReserveMemory.
// Existing contents are lost either way.
HRESULT LinearPath::ReserveMemoryEx(unsigned points, unsigned figures, void* buffer,
                                    std::size_t bufferSize) noexcept {
  // The buffer is considered only when strictly larger than what the present capacities occupy: 8
  // points and 2 figures make 138 bytes, so 138 is refused and 139 passes this test.
  const std::uint64_t occupied = std::uint64_t{m_figureCapacity} * kFigureBytes +
                                 std::uint64_t{m_pointCapacity} * kPointBytes;
  const bool aligned =
      (reinterpret_cast<std::uintptr_t>(buffer) % alignof(DPoint)) == 0;
  if (buffer == nullptr || !aligned || !(occupied < bufferSize)) {
    return ReserveMemory(points, figures, false);
  }

  Clear(true);
  auto* bytes = static_cast<unsigned char*>(buffer);
  const std::uint64_t pointPart = (std::uint64_t{points} + 1) * kPointBytes;
  if (bufferSize / kPointBytes >= std::uint64_t{points} + 1) {
    auto* pts = reinterpret_cast<DPoint*>(bytes);
    pts[points] = DPoint{kGuardX, kGuardY};
    m_points = m_defaultPoints = pts;
    m_pointCapacity = m_defaultPointCapacity = points;

    const std::uint64_t figurePart = (std::uint64_t{figures} + 1) * kFigureBytes;
    if (bufferSize - pointPart >= figurePart) {
      auto* starts = reinterpret_cast<unsigned*>(bytes + pointPart);
      starts[figures] = kGuardFigureStart;
      auto* flags = reinterpret_cast<bool*>(bytes + pointPart +
                                            (std::uint64_t{figures} + 1) * sizeof(unsigned));
      std::memcpy(flags + figures, &kGuardCloseFlag, 1);
      m_figureStarts = m_defaultFigureStarts = starts;
      m_closeFlags = m_defaultCloseFlags = flags;
      m_figureCapacity = m_defaultFigureCapacity = figures;
      return S_OK;
    }
    // The figures stay on their default arrays.  When those lie in this
    // buffer (laid out by an earlier call) the new point array may cover
    // them: go back to the inline arrays instead.
    const std::uintptr_t lo = reinterpret_cast<std::uintptr_t>(bytes);
    const std::uintptr_t hi = lo + bufferSize;
    const auto inBuffer = [lo, hi](const void* p) {
      const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
      return a >= lo && a < hi;
    };
    if (inBuffer(m_defaultFigureStarts) || inBuffer(m_defaultCloseFlags)) {
      m_figureStarts = m_defaultFigureStarts = m_inlineFigureStarts;
      m_closeFlags = m_defaultCloseFlags = m_inlineCloseFlags;
      m_figureCapacity = m_defaultFigureCapacity = kInlineFigures;
    }
  }
  return ReserveMemory(points, figures, false);
}

// A figure ends where the next one starts, the last at the point count: starts 0 and 4 with 7
// points give [0, 4) and [4, 7). The clamps turn inconsistent starts into a shortened or empty
// range. The index itself is not checked and must be below m_figureCount.
void LinearPath::FigureRange(unsigned i, unsigned& first, unsigned& last) const noexcept {
  first = m_figureStarts[i];
  last = (i + 1 < m_figureCount) ? m_figureStarts[i + 1] : m_pointCount;
  if (last > m_pointCount) last = m_pointCount;
  if (first > last) first = last;
}

unsigned LinearPath::GetFigurePointCount(unsigned figure) const noexcept {
  if (figure >= m_figureCount) return 0;
  unsigned first, last;
  FigureRange(figure, first, last);
  return last - first;
}

void LinearPath::CloseAllFigures() noexcept {
  for (unsigned i = 0; i < m_figureCount; ++i) m_closeFlags[i] = true;
}

bool LinearPath::IsEveryFigureClosed() const noexcept {
  for (unsigned i = 0; i < m_figureCount; ++i) {
    if (!m_closeFlags[i]) return false;
  }
  return true;
}

bool LinearPath::IsEveryFigureOpen() const noexcept {
  for (unsigned i = 0; i < m_figureCount; ++i) {
    if (m_closeFlags[i]) return false;
  }
  return true;
}

HRESULT LinearPath::CopyTo(LinearPath& target) const noexcept {
  // A self-copy must stop here, because the reservation below would set this path's own counts to
  // zero.
  if (&target == this) return S_OK;
  const HRESULT hr = target.ReserveMemory(m_pointCount, m_figureCount, false);
  if (Failed(hr)) return hr;
  if (m_pointCount != 0) {
    std::memcpy(target.m_points, m_points, std::size_t{m_pointCount} * kPointBytes);
  }
  if (m_figureCount != 0) {
    std::memcpy(target.m_figureStarts, m_figureStarts,
                std::size_t{m_figureCount} * sizeof(unsigned));
    std::memcpy(target.m_closeFlags, m_closeFlags, std::size_t{m_figureCount} * sizeof(bool));
  }
  target.m_pointCount = m_pointCount;
  target.m_figureCount = m_figureCount;
  target.put_Flags(get_Flags());
  CopyCachedBoundsTo(target);
  return S_OK;
}

// Each figure kept becomes a move and lines, with the close flag on its last node. A closed figure
// A, B, C gives move A, line B, line C with the flag, and leaves the open counter alone.
HRESULT LinearPath::CopyTo(SimplePath& target) const noexcept {
  target.Clear();
  std::uint64_t open = 0;
  std::uint64_t written = 0;
  for (unsigned i = 0; i < m_figureCount; ++i) {
    unsigned first, last;
    FigureRange(i, first, last);
    if (first == last) continue;
    if (m_closeFlags[i] && last - first == 1) continue;  // a closed point draws nothing
    written += last - first;
    target.AddElement(PathElementMove, m_points[first]);
    for (unsigned k = first + 1; k < last; ++k) target.AddElement(PathElementLine, m_points[k]);
    if (m_closeFlags[i]) {
      if (!target.IsEmpty()) target.Back().type |= kPathCloseFlag;
    } else {
      ++open;
    }
  }
  if (target.NotEnoughMemory()) {
    target.Clear();
    target.SetOpenFigureCntr(0);
    return MakeError(E_OUTOFMEMORY);
  }
  target.SetOpenFigureCntr(open);
  target.put_Flags(get_Flags());
  CopyCachedBoundsTo(target);
  // Bounds that count a point the copy left out do not describe it.
  if (written != m_pointCount) target.ResetCachedBounds();
  return S_OK;
}

// Works in two passes, the first counting nodes and moves so that one reservation suffices. Nodes
// that belong to no figure are dropped: move A, line B, line C closed, line D, move E stores A, B,
// C, E with starts 0 and 3, and D is skipped.
HRESULT LinearPath::AssignSimplePath(const SimplePath& source) noexcept {
  if ((source.get_Flags() & kPathCurveTypes) != 0) return MakeError(kResultCurvesNotAllowed);
  // One pass to count and to vet the element codes, so that a refusal
  // changes nothing.
  std::uint64_t nodes = 0;
  std::uint64_t moves = 0;
  for (TListIterator it = source.Begin(); it != source.End(); ++it) {
    const std::uint32_t code = it->Code();
    if (code == PathElementMove) {
      ++moves;
    } else if (code == PathElementCubic || code == PathElementQuadratic ||
               code == PathElementConic) {
      return MakeError(kResultCurvesNotAllowed);
    } else if (code != PathElementLine) {
      return MakeError(kResultBadElement);
    }
    ++nodes;
  }

  m_pointCount = 0;
  m_figureCount = 0;
  put_Flags(0);
  SetEmptyExactBounds();
  if (nodes > MaxSize() || moves > MaxSize()) return MakeError(E_OUTOFMEMORY);
  const HRESULT hr =
      ReserveMemory(static_cast<unsigned>(nodes), static_cast<unsigned>(moves), false);
  if (Failed(hr)) return hr;

  bool skipping = true;  // before the first move, and after a closed node
  for (TListIterator it = source.Begin(); it != source.End(); ++it) {
    const PathElement& el = *it;
    if (el.IsMove()) {
      m_figureStarts[m_figureCount] = m_pointCount;
      m_closeFlags[m_figureCount] = false;
      ++m_figureCount;
      skipping = false;
    } else if (skipping) {
      continue;
    }
    m_points[m_pointCount++] = el.point;
    if (el.IsClosed()) {
      m_closeFlags[m_figureCount - 1] = true;
      skipping = true;
    }
  }
  put_Flags(source.get_Flags());
  source.CopyCachedBoundsTo(*this);
  // The source's bounds count the skipped nodes too.
  if (m_pointCount != nodes) ResetCachedBounds();
  return S_OK;
}

HRESULT LinearPath::AddPath(const LinearPath& other) noexcept {
  const unsigned pc = m_pointCount;
  const unsigned fc = m_figureCount;
  const unsigned opc = other.m_pointCount;
  const unsigned ofc = other.m_figureCount;
  if (std::uint64_t{pc} + opc > MaxSize() || std::uint64_t{fc} + ofc > MaxSize()) {
    return MakeError(E_OUTOFMEMORY);
  }
  const HRESULT hr = ReserveMemory(pc + opc, fc + ofc, true);
  if (Failed(hr)) return hr;
  // Read other's arrays only now: when other is this path the reservation
  // may have moved them.
  if (opc != 0) std::memcpy(m_points + pc, other.m_points, std::size_t{opc} * kPointBytes);
  for (unsigned i = 0; i < ofc; ++i) {
    // Start indices are relative to other's own points, so they move up by the points already
    // here: starts 0 and 3 behind 4 points become 4 and 7.
    m_figureStarts[fc + i] = other.m_figureStarts[i] + pc;
    m_closeFlags[fc + i] = other.m_closeFlags[i];
  }
  m_pointCount = pc + opc;
  m_figureCount = fc + ofc;
  // With no points of its own the path takes over other's flags and bounds. Otherwise the old
  // cached bounds may miss the new points and have to go.
  if (pc == 0) {
    if (&other != this) {
      put_Flags(other.get_Flags());
      other.CopyCachedBoundsTo(*this);
    }
  } else {
    Modified();
    ResetCachedBounds();
  }
  return S_OK;
}

HRESULT LinearPath::Swap(LinearPath& other) noexcept {
  if (&other == this) return S_OK;
  // Reserve first, for both kinds and both paths, so that a failure leaves
  // both paths' contents untouched.
  const bool pointsByCopy = !(OwnsPoints() && other.OwnsPoints());
  const bool figuresByCopy = !(OwnsFigures() && other.OwnsFigures());
  {
    const unsigned pc = m_pointCount, fc = m_figureCount;
    const unsigned opc = other.m_pointCount, ofc = other.m_figureCount;
    HRESULT hr = ReserveMemory(pointsByCopy ? opc : 0, figuresByCopy ? ofc : 0, true);
    if (Succeeded(hr)) {
      hr = other.ReserveMemory(pointsByCopy ? pc : 0, figuresByCopy ? fc : 0, true);
    }
    if (Failed(hr)) return hr;
  }

  // Ownership is asked again, since a reservation may just have moved an array to the heap and
  // made the cheap pointer swap possible.
  if (OwnsPoints() && other.OwnsPoints()) {
    std::swap(m_points, other.m_points);
    std::swap(m_pointCapacity, other.m_pointCapacity);
  } else {
    SwapPrefix(m_points, m_pointCount, other.m_points, other.m_pointCount);
  }
  if (OwnsFigures() && other.OwnsFigures()) {
    std::swap(m_figureStarts, other.m_figureStarts);
    std::swap(m_closeFlags, other.m_closeFlags);
    std::swap(m_figureCapacity, other.m_figureCapacity);
  } else {
    SwapPrefix(m_figureStarts, m_figureCount, other.m_figureStarts, other.m_figureCount);
    SwapPrefix(m_closeFlags, m_figureCount, other.m_closeFlags, other.m_figureCount);
  }
  std::swap(m_pointCount, other.m_pointCount);
  std::swap(m_figureCount, other.m_figureCount);
  // Only the base part is swapped whole; swapping complete objects would carry over pointers into
  // the other object's inline arrays.
  SimplePathData& mine = *this;
  SimplePathData& theirs = other;
  std::swap(mine, theirs);
  return S_OK;
}

// Identity returns early and keeps the cached bounds and flags. Otherwise the points move, so the
// cache is dropped for later getters to compute anew.
void LinearPath::Transform(const Transformation2D& t) noexcept {
  if (t.IsIdentity()) return;
  ResetCachedBounds();
  TransformPoints(t, m_points, m_pointCount);
  put_Flags(get_Flags() & ~(kGeomSimple | kConvex));
}

void LinearPath::GetBoundsNoCache(DRect& r) const noexcept {
  if (m_figureCount == 0 || m_pointCount == 0) {
    r = DRect::Empty();
    return;
  }
  r = DRect{m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y};
  for (unsigned i = 1; i < m_pointCount; ++i) r.Extend(m_points[i].x, m_points[i].y);
}

void LinearPath::GetBoundsImpl(DRect& r) const noexcept {
  GetBoundsNoCache(r);
  if (get_CacheState() != kBoundsExact) SetExactBounds(r);
}

void LinearPath::GetBounds(DRect& r) const noexcept {
  if (get_CacheState() == kBoundsExact) {
    r = get_CachedBounds();
    return;
  }
  GetBoundsImpl(r);
}

// Accepts cached bounds of the quick kind too, which AreCachedBoundsValid requires only to contain
// the points; GetBounds insists on exact ones.
void LinearPath::QuickGetBounds(DRect& r) const noexcept {
  if (get_CacheState() != kBoundsNone) {
    r = get_CachedBounds();
    return;
  }
  GetBoundsImpl(r);
}

// Compares the cache with the points without altering it. Quick bounds have to enclose the points
// and may be larger; exact ones must equal a fresh scan, with no tolerance.
bool LinearPath::AreCachedBoundsValid() const noexcept {
  const std::uint32_t state = get_CacheState();
  if (state == kBoundsNone) return true;
  const DRect& c = get_CachedBounds();
  if (state == kBoundsQuick) {
    if (c.IsEmpty()) return m_pointCount == 0 && m_figureCount == 0;
    for (unsigned i = 0; i < m_pointCount; ++i) {
      const DPoint& p = m_points[i];
      // The negated form makes a NaN coordinate count as outside, since each comparison with it is
      // false.
      if (!(p.x >= c.xmin && p.x <= c.xmax && p.y >= c.ymin && p.y <= c.ymax)) return false;
    }
    return true;
  }
  DRect fresh;
  GetBoundsNoCache(fresh);
  if (fresh.IsEmpty() && c.IsEmpty()) return true;
  if (fresh.IsEmpty() || c.IsEmpty()) return false;
  return fresh.xmin == c.xmin && fresh.ymin == c.ymin && fresh.xmax == c.xmax &&
         fresh.ymax == c.ymax;
}

// Transforms the points instead of a box, so the result stays tight: the diagonal from (0, 0) to
// (1, 1) turned by 45 degrees gets zero width, while its turned unit box would be about 1.41 wide.
HRESULT LinearPath::QueryTransformedBoundsQuick(const Transformation2D& t,
                                                DRect& rect) const noexcept {
  rect = DRect::Empty();
  for (unsigned i = 0; i < m_pointCount; ++i) rect.AddPoint(t.Apply(m_points[i]));
  return S_OK;
}

// Reverses each figure in place by swapping from both ends inward: A B C D swaps A with D, then B
// with C, and stops. Start indices and close flags stay as they are, and as the same points
// remain, the cached bounds are not reset here.
void LinearPath::Reverse() noexcept {
  for (unsigned i = 0; i < m_figureCount; ++i) {
    unsigned first, last;
    FigureRange(i, first, last);
    while (last > first + 1) {
      --last;
      std::swap(m_points[first], m_points[last]);
      ++first;
    }
  }
  const std::uint32_t old = get_Flags();
  std::uint32_t flags = old & ~kShapeFlags;
  if (old & kConvex) {
    flags |= kConvex | kGeomSimple;
  } else if (old & kGeomSimple) {
    flags |= kGeomSimple | kGraphicallySimple;
  } else if (old & kGraphicallySimple) {
    flags |= kGraphicallySimple;
  }
  if (!(old & kReversed)) flags |= kReversed;
  put_Flags(flags);
}

// Accepts one closed figure of four corners, or five when the last repeats the first within
// tolerance. Corners are compared after the transform, so a tilted square passes if t turns it
// upright. The early returns leave rect unwritten.
bool LinearPath::IsRectangle(const Transformation2D& t, double relTol, double absTol,
                             DRect& rect) const noexcept {
  if (m_figureCount != 1 || !m_closeFlags[0]) return false;
  unsigned first, last;
  FigureRange(0, first, last);
  const unsigned n = last - first;
  if (n != 4 && n != 5) return false;
  DPoint p[5];
  for (unsigned i = 0; i < n; ++i) p[i] = t.Apply(m_points[first + i]);
  auto eq = [&](double u, double v) {
    return path_detail::NearlyEqual(u, v, relTol, absTol);
  };
  if (n == 5 && !(eq(p[4].x, p[0].x) && eq(p[4].y, p[0].y))) return false;
  return path_detail::AxisRectangleCorners(p, relTol, absTol, rect);
}

}  // namespace Lattix
