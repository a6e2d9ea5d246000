// LinearPath: a path of straight segments in flat arrays (points, figure
// starts, close flags), for speed and for callers that bring their own
// memory.
//
// Figure i runs from figure start i up to figure start i + 1, the last figure
// up to the point count; a closed figure's closing segment (last point back
// to first) is not stored.  A small path lives entirely inside the object
// (5 points, 16 figures); a caller may give arrays of its own or lay all
// three into one buffer.  Such default arrays are never freed by the path
// and must outlive it; larger arrays come from the library allocator and are
// owned by the path.  The capacity fields always describe the arrays in use.
//
// The header (SimplePathData) means the same as a SimplePath's.  The curve
// types are 9 (line and move) after construction.
#ifndef LATTIX_LINEAR_PATH_H
#define LATTIX_LINEAR_PATH_H

#include <lattix/export.h>
#include <lattix/geometry.h>
#include <lattix/result.h>
#include <lattix/simple_path.h>

#include <cstddef>
#include <cstdint>

namespace Lattix {

// Path element codes that are refused where only straight segments are
// accepted.
inline constexpr HRESULT kResultCurvesNotAllowed = MakeHResult(0x80040206u);
// An element of unknown type, or a figure that does not start with a move.
inline constexpr HRESULT kResultBadElement = MakeHResult(0x8004020Bu);

class LATTIX_API LinearPath : public SimplePathData {
 public:
  static constexpr unsigned kInlinePoints = 5;
  static constexpr unsigned kInlineFigures = 16;

  // Guards written by ReserveMemoryEx behind each array in a caller buffer.
  static constexpr double kGuardX = 1973.1973;
  static constexpr double kGuardY = 7319.7319;
  static constexpr std::uint32_t kGuardFigureStart = 0x19737391u;
  static constexpr unsigned char kGuardCloseFlag = 118;

  // Inline arrays; capacities 5 and 16; counts 0; flags 9; bounds empty with
  // state 0.
  LinearPath() noexcept;
  // As above, but a non-null points array becomes the default and current
  // point array with pointCapacity; when both figureStarts and closeFlags are
  // non-null they become the default and current figure arrays with
  // figureCapacity.  The arrays must outlive the path.
  LinearPath(DPoint* points, unsigned pointCapacity, unsigned* figureStarts,
             bool* closeFlags, unsigned figureCapacity) noexcept;
  // Frees every owned array.
  ~LinearPath();

  // Not copyable: the arrays in use may be inline or a caller's.  Copy with
  // CopyTo, exchange with Swap.
  LinearPath(const LinearPath&) = delete;
  LinearPath& operator=(const LinearPath&) = delete;

  // The largest point count.
  static constexpr unsigned MaxSize() noexcept { return 0xFFFFFFFFu; }

  DPoint* Begin() noexcept { return m_points; }
  const DPoint* Begin() const noexcept { return m_points; }
  unsigned* FigureIndexBegin() noexcept { return m_figureStarts; }
  const unsigned* FigureIndexBegin() const noexcept { return m_figureStarts; }
  bool* CloseFlagsBegin() noexcept { return m_closeFlags; }
  const bool* CloseFlagsBegin() const noexcept { return m_closeFlags; }
  unsigned PointCount() const noexcept { return m_pointCount; }
  unsigned get_Size() const noexcept { return m_pointCount; }
  unsigned FigureCount() const noexcept { return m_figureCount; }
  unsigned PointCapacity() const noexcept { return m_pointCapacity; }
  unsigned FigureCapacity() const noexcept { return m_figureCapacity; }
  // The setters store the count as given: the caller must have reserved the
  // room and filled the arrays.
  void SetPointCount(unsigned n) noexcept { m_pointCount = n; }
  void SetFigureCount(unsigned n) noexcept { m_figureCount = n; }

  // Counts 0, flags 0, cached bounds empty with state exact; with freeMemory
  // the owned arrays are freed and the default arrays are back in use.
  void Clear(bool freeMemory) noexcept;

  // Makes room for points and figures.  Capacities never shrink.  With keep
  // the contents are preserved (moved out of default arrays into owned
  // blocks as needed); on failure E_OUTOFMEMORY and the arrays of the kind
  // that failed are unchanged.  Without keep the counts become 0 first; on
  // failure E_OUTOFMEMORY and the path holds no array of that kind
  // (capacity 0) until the next successful reservation.
  HRESULT ReserveMemory(unsigned points, unsigned figures, bool keep) noexcept;
  // Lays the arrays into a caller buffer of bufferSize bytes (8-byte
  // aligned).  The buffer is used only when it is non-null and larger than
  // the memory the present capacities occupy (figure capacity * 5 + point
  // capacity * 16 bytes).  Then the path is cleared as Clear(true) and the
  // buffer holds, in bytes: points * 16, a guard point (1973.1973,
  // 7319.7319), figures * 4 figure starts, the guard word 0x19737391,
  // figures close flags and the guard byte 118; each part becomes the
  // default and current array when the buffer has room for it.  A part that
  // does not fit (and every other case) is left to ReserveMemory(points,
  // figures, false); figure arrays that an earlier call laid into this same
  // buffer are then given up for the inline ones, since the new points may
  // cover them.  The path never frees or reads the buffer's guards.
  HRESULT ReserveMemoryEx(unsigned points, unsigned figures, void* buffer,
                          std::size_t bufferSize) noexcept;

  // Start of the next figure (or the point count, for the last) minus this
  // figure's start; 0 for a figure index out of range or malformed starts.
  unsigned GetFigurePointCount(unsigned figure) const noexcept;
  void CloseAllFigures() noexcept;
  // No close flag false / no close flag true among the figures (true for no
  // figures).
  bool IsEveryFigureClosed() const noexcept;
  bool IsEveryFigureOpen() const noexcept;

  // target := a copy (arrays, counts, flags, cached bounds).  0 or
  // E_OUTOFMEMORY.  target == this changes nothing.
  HRESULT CopyTo(LinearPath& target) const noexcept;
  // target's elements are replaced by a move and lines per figure, closed
  // figures closed (a closed one-point figure is dropped); its counter
  // becomes the number of open figures and it takes this path's flags and
  // cached bounds (cache state 0 instead when a point was left out, since
  // those bounds count it).  On shortage target is left empty (flags 0,
  // exact empty bounds) and the result is E_OUTOFMEMORY.
  HRESULT CopyTo(SimplePath& target) const noexcept;
  // Replaces this path by the figures of source.  Refuses a source holding
  // curves with 0x80040206 and one holding an element of unknown type with
  // 0x8004020B, changing nothing.  Nodes after a closed node and before the
  // next move, and nodes before the first move, are skipped (the source's
  // cached bounds are then not taken: cache state 0).  E_OUTOFMEMORY
  // when the arrays cannot be had (the path is then empty).
  HRESULT AssignSimplePath(const SimplePath& source) noexcept;
  // Appends other's figures (other may be this path).  E_OUTOFMEMORY leaves
  // this path unchanged.
  HRESULT AddPath(const LinearPath& other) noexcept;
  // Exchanges contents, flags and cached bounds.  Default arrays never
  // change owner: their contents are copied across after room was reserved
  // in both paths.  On failure (E_OUTOFMEMORY) neither path's contents
  // change (capacities may have grown).
  HRESULT Swap(LinearPath& other) noexcept;

  // Maps every point; nothing for the exact identity.  Clears the cache
  // state and the simple and convex flags.
  void Transform(const Transformation2D& t) noexcept;

  // Exact bounds (for straight segments, the bounds of the points); cached
  // with state exact.  Empty without figures.
  void GetBounds(DRect& r) const noexcept;
  // The cached bounds when any are cached, else GetBounds.
  void QuickGetBounds(DRect& r) const noexcept;
  bool AreCachedBoundsValid() const noexcept;
  // rect := bounds of the points mapped by t; the cache is not touched.
  // Returns 0.
  HRESULT QueryTransformedBoundsQuick(const Transformation2D& t,
                                      DRect& rect) const noexcept;
  // Reverses every figure in place; shape flags as for SimplePath::Reverse,
  // the reversed flag toggled.
  void Reverse() noexcept;
  // True when the path is one closed figure of 4 points (or 5, the fifth
  // equal to the first) that t maps onto an axis-aligned rectangle, with
  // coordinates u, v equal when |u - v| <= (|u|*relTol + absTol) +
  // (|v|*relTol + absTol); rect := that rectangle, normalised.
  bool IsRectangle(const Transformation2D& t, double relTol, double absTol,
                   DRect& rect) const noexcept;

  // ==== Flattening, close-point filtering and grid snapping ===================
  // The filters below copy this path into target, dropping points that lie
  // close to the last kept point of their figure: both coordinates differ by
  // less than tol (a NaN difference is never close, so a tolerance that is
  // zero, negative or NaN drops nothing).  A figure keeps its first point and,
  // with two or more points, its last point; figures and close flags stay.
  // target may be this path (the filtering then runs in place); otherwise it
  // is overwritten, never appended to.  On E_OUTOFMEMORY (no room in target)
  // target is left with no points and no figures.

  // target takes this path's flags and cached bounds.  When a point was
  // dropped it loses simple and convex, and its cached bounds are grown by
  // tol, or with resetBounds its cache state becomes 0.  0 or E_OUTOFMEMORY.
  HRESULT FilterClosePoints(double tol, bool resetBounds,
                            LinearPath& target) const noexcept;
  // The same on the points mapped by t (closeness measured after mapping).
  // target takes this path's flags; it keeps this path's cached bounds only
  // when t is exactly the identity and nothing was dropped, otherwise it
  // loses simple and convex and its cache state becomes 0.  The bool has no
  // effect.  0 or E_OUTOFMEMORY.
  HRESULT TransformAndFilterClosePoints(const Transformation2D& t, double tol,
                                        bool unused,
                                        LinearPath& target) const noexcept;
  // The same into a SimplePath: target is emptied (flags 0, counter 0), then
  // gets for each figure a move (replacing a trailing lone move instead of
  // adding one) and line nodes, with the close flag on the last node of a
  // closed figure; a one-point figure stays a lone move counted as open.
  // target takes this path's flags, loses simple and convex unless t is the
  // identity and every point was kept, and gets cache state 0 when a figure
  // was written.  Nodes the pool cannot give are left out (target's
  // NotEnoughMemory() tells).  Returns 0.
  HRESULT TransformAndFilterClosePoints(const Transformation2D& t, double tol,
                                        bool unused,
                                        SimplePath& target) const noexcept;
  // Snaps the points to a grid into target (which may be this path): each
  // point goes through t, then grid, is scaled by 2^shift (1 when
  // shift <= 0) and rounded down per coordinate; a point equal to the last
  // stored one is dropped (a figure's last point is stored anyway while
  // target holds fewer than two points); then the points are mapped back by
  // 2^-shift and, with mapBack, by the inverse of grid (all zero when grid is
  // singular), so they end in t's coordinates (without mapBack in grid
  // units).  target takes this path's flags minus simple and convex; its
  // cache state becomes 0.  0 or E_OUTOFMEMORY.
  HRESULT TransformToGrid(const Transformation2D& t,
                          const Transformation2D& grid, int shift,
                          bool mapBack, LinearPath& target) const noexcept;

 private:
  void GetBoundsImpl(DRect& r) const noexcept;
  void GetBoundsNoCache(DRect& r) const noexcept;
  // [first, last) of figure i, clamped to the points in use.
  void FigureRange(unsigned i, unsigned& first, unsigned& last) const noexcept;
  bool OwnsPoints() const noexcept { return m_points != m_defaultPoints; }
  bool OwnsFigures() const noexcept { return m_figureStarts != m_defaultFigureStarts; }
  void FreeOwnedPoints() noexcept;
  void FreeOwnedFigures() noexcept;

  static void* MemAlloc(std::size_t n) noexcept;
  static void MemFree(void* p) noexcept;
  static void* MemRealloc(void* p, std::size_t n) noexcept;

  DPoint* m_points;
  unsigned* m_figureStarts;
  bool* m_closeFlags;
  unsigned m_pointCount = 0;
  unsigned m_pointCapacity;
  unsigned m_figureCount = 0;
  unsigned m_figureCapacity;
  unsigned m_defaultPointCapacity;
  unsigned m_defaultFigureCapacity;
  DPoint* m_defaultPoints;
  unsigned* m_defaultFigureStarts;
  bool* m_defaultCloseFlags;
  DPoint m_inlinePoints[kInlinePoints];
  unsigned m_inlineFigureStarts[kInlineFigures];
  bool m_inlineCloseFlags[kInlineFigures];
};

}  // namespace Lattix

#endif  // LATTIX_LINEAR_PATH_H
