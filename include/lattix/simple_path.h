// SimplePath: the library's central path container, a pooled list of path
// elements with a small header of flags and cached bounds.
//
// A figure starts with a move element and continues with lines, quadratic and
// cubic Bezier curves and conic arcs; every curve is stored as several
// consecutive nodes, each carrying the same type code, and its start point is
// the point of the node before it.  A figure is closed by the close flag on
// its last node.
//
//   kind              code  nodes, in order
//   move              8     the start point
//   line              1     the end point
//   quadratic Bezier  4     control point, end point
//   cubic Bezier      2     first control, second control, end point
//   conic arc         16    {weight, rotation}, ellipse centre, radii (or
//                           (-1, -1): not known), control point, end point
//
// Appends never fail loudly: a node that cannot be had is dropped, the list
// stays well linked and NotEnoughMemory() reports the shortage.  No operation
// throws.  A path, its list and its node pool are used by one thread at a time;
// paths that share a pool share that restriction.
#ifndef LATTIX_SIMPLE_PATH_H
#define LATTIX_SIMPLE_PATH_H

#include <lattix/cancel_tracker.h>
#include <lattix/export.h>
#include <lattix/geometry.h>
#include <lattix/heap_mngr.h>
#include <lattix/local_list.h>
#include <lattix/result.h>

#include <cstddef>
#include <cstdint>

namespace Lattix {

class LinearPath;

// Element type codes (bits 0-4 of a type word).  Every node of an element
// carries its element's code.
enum PathElementType : std::uint32_t {
  PathElementLine = 1,
  PathElementCubic = 2,       // cubic Bezier node (3 per curve)
  PathElementQuadratic = 4,   // quadratic Bezier node (2 per curve)
  PathElementMove = 8,
  PathElementConic = 16,      // conic arc node (5 per curve)
};

// Bits of a type word beyond the code.  The higher bits are zero in paths
// that callers build; operations that copy nodes carry the whole word.
inline constexpr std::uint32_t kPathTypeMask = 0x1f;
inline constexpr std::uint32_t kPathCloseFlag = 0x20;      // figure closes after this node
inline constexpr std::uint32_t kPathFlattenedFlag = 0x40;  // line made by flattening a curve
inline constexpr std::uint32_t kPathMarkedFlag = 0x80;     // marked node (e.g. a dicing group)
// Element codes that are curves (cubic, quadratic, conic).
inline constexpr std::uint32_t kPathCurveTypes = 0x16;

// One node of a path.
//
// reserved: 0 in every node that callers build with the builders below or
// with AddElement / InsertElement.  Every operation that copies or moves
// nodes (CopyTo, AddPath, MovePathToEnd, MoveAndClear, MovePathBefore, the
// list's CopyRangeBefore and Splice, and Reverse) carries the word with its
// node unchanged: the library's flattening engine keeps source tags there
// between its stages.  Nothing else reads it.
struct PathElement {
  DPoint point;
  std::uint32_t type;  // code | flags
  std::uint64_t reserved;

  constexpr std::uint32_t Code() const noexcept { return type & kPathTypeMask; }
  constexpr bool IsMove() const noexcept { return Code() == PathElementMove; }
  constexpr bool IsClosed() const noexcept { return (type & kPathCloseFlag) != 0; }
};

// Fill rule of a path: the values are the header flag bit itself.
enum PathFillMode : std::uint32_t {
  PathFillModeAlternate = 0,       // even-odd
  PathFillModeWinding = 0x40000,   // non-zero
};

// The header shared by SimplePath and LinearPath: version, flags and cached
// bounds with their state.
//
// The shape flags (simple, convex, graphically simple, reversed) are hints:
// the engines set them on their results; Modified(), Transform and the
// explicit setters clear them; the figure builders never touch them.
class SimplePathData {
 public:
  static constexpr std::uint32_t kVersion = 256;

  // Flag bits.
  static constexpr std::uint32_t kCurveTypeMask = 0x1f;
  static constexpr std::uint32_t kGeomSimple = 0x10000;
  static constexpr std::uint32_t kConvex = 0x20000;
  static constexpr std::uint32_t kFillModeWinding = 0x40000;
  static constexpr std::uint32_t kGraphicallySimple = 0x100000;
  static constexpr std::uint32_t kReversed = 0x200000;
  static constexpr std::uint32_t kShapeFlags = 0x330000;  // cleared by Modified()

  // Bounds cache states.
  static constexpr std::uint32_t kBoundsNone = 0;
  static constexpr std::uint32_t kBoundsQuick = 1;  // all stored points, control points included
  static constexpr std::uint32_t kBoundsExact = 2;

  constexpr SimplePathData() noexcept = default;
  constexpr SimplePathData(const SimplePathData&) noexcept = default;
  // Copies the whole header.
  constexpr SimplePathData& operator=(const SimplePathData&) noexcept = default;

  // Flags 0 and cache state 0; version and cached rectangle untouched.
  constexpr void Init() noexcept {
    m_flags = 0;
    m_cacheState = kBoundsNone;
  }

  constexpr std::uint32_t get_Version() const noexcept { return m_version; }
  constexpr std::uint32_t get_Flags() const noexcept { return m_flags; }
  constexpr void put_Flags(std::uint32_t flags) noexcept { m_flags = flags; }

  constexpr bool get_IsGeomSimple() const noexcept { return (m_flags & kGeomSimple) != 0; }
  constexpr bool get_IsConvex() const noexcept { return (m_flags & kConvex) != 0; }
  constexpr bool get_IsGraphicallySimple() const noexcept {
    return (m_flags & kGraphicallySimple) != 0;
  }
  constexpr bool get_IsReversed() const noexcept { return (m_flags & kReversed) != 0; }
  constexpr bool get_IsGeomSimpleReversed() const noexcept {
    return get_IsGeomSimple() && get_IsReversed();
  }
  constexpr bool get_IsGeomSimpleStrict() const noexcept {
    return get_IsGeomSimple() && !get_IsReversed();
  }
  constexpr std::uint32_t get_CurveTypes() const noexcept { return m_flags & kCurveTypeMask; }
  constexpr PathFillMode get_FillMode() const noexcept {
    return static_cast<PathFillMode>(m_flags & kFillModeWinding);
  }
  // Cubic, quadratic or conic elements have been added.
  constexpr bool HasCurves() const noexcept { return (m_flags & kPathCurveTypes) != 0; }

  // true: simple and graphically simple (0x110000); false: clears simple and
  // convex (0x30000).
  constexpr void put_IsGeomSimple(bool v) noexcept {
    if (v) {
      m_flags |= kGeomSimple | kGraphicallySimple;
    } else {
      m_flags &= ~(kGeomSimple | kConvex);
    }
  }
  // true: convex and simple (0x30000); false: clears convex only.
  constexpr void put_IsConvex(bool v) noexcept {
    if (v) {
      m_flags |= kConvex | kGeomSimple;
    } else {
      m_flags &= ~kConvex;
    }
  }
  constexpr void put_IsGraphicallySimple(bool v) noexcept {
    m_flags = v ? (m_flags | kGraphicallySimple) : (m_flags & ~kGraphicallySimple);
  }
  constexpr void put_IsReversed(bool v) noexcept {
    m_flags = v ? (m_flags | kReversed) : (m_flags & ~kReversed);
  }
  // Clears the fill-mode bit, then ors in mode as given.
  constexpr void put_FillMode(PathFillMode mode) noexcept {
    m_flags = (m_flags & ~kFillModeWinding) | static_cast<std::uint32_t>(mode);
  }

  constexpr void AddCurveTypes(std::uint32_t mask) noexcept { m_flags |= mask & kCurveTypeMask; }
  constexpr void ClearCurveTypes() noexcept { m_flags &= ~kCurveTypeMask; }

  // The shape is no longer known: clears simple, convex, graphically simple
  // and reversed; curve types and fill mode stay.
  constexpr void Modified() noexcept { m_flags &= ~kShapeFlags; }

  // Bounds cache.  The cache may be written by const operations (the bounds
  // queries store what they computed).
  constexpr std::uint32_t get_CacheState() const noexcept { return m_cacheState; }
  constexpr const DRect& get_CachedBounds() const noexcept { return m_bounds; }
  void ResetCachedBounds() const noexcept { m_cacheState = kBoundsNone; }
  void SetExactBounds(const DRect& r) const noexcept {
    m_bounds = r;
    m_cacheState = kBoundsExact;
  }
  // Stores r with the given state (kBoundsQuick or kBoundsExact).
  void SetCachedBounds(const DRect& r, std::uint32_t state) const noexcept {
    m_bounds = r;
    m_cacheState = state;
  }
  // The empty rectangle as exact bounds (what an empty path has).
  void SetEmptyExactBounds() const noexcept {
    m_bounds.SetEmpty();
    m_cacheState = kBoundsExact;
  }

  // Nothing cached here: other's state becomes 0 (its rectangle untouched).
  // Otherwise the rectangle is copied and other's state becomes 1 if this
  // state is 1, else 2.
  constexpr void CopyCachedBoundsTo(SimplePathData& other) const noexcept {
    if (m_cacheState == kBoundsNone) {
      other.m_cacheState = kBoundsNone;
      return;
    }
    other.m_bounds = m_bounds;
    other.m_cacheState = m_cacheState == kBoundsQuick ? kBoundsQuick : kBoundsExact;
  }

  // Equal flags words (nothing else is compared).
  constexpr bool IsEqualTo(const SimplePathData* other) const noexcept {
    return m_flags == other->m_flags;
  }

 private:
  std::uint32_t m_version = kVersion;
  std::uint32_t m_flags = 0;
  mutable DRect m_bounds = DRect::Empty();
  mutable std::uint32_t m_cacheState = kBoundsNone;
};

// The element list of a path and its node pool.
using PathElementList = TLocalList<PathElement, thm_allocator>;
using PathElementNode = PathElementList::TListElement;
using PathElementPool = PathElementList::TPool;
using TListIterator = PathElementList::TListIterator;

// The central path: header, optional cancel tracker, open-figure counter and
// the element list.
//
// Ownership: the path owns its nodes.  The node pool is shared by reference
// count between all paths constructed with it; a path constructed without
// one creates its own on first use.  The path holds one reference on its
// cancel tracker.
//
// The open-figure counter counts figures started by a move and not yet
// closed.  MoveTo adds one for each new move node; CloseFigure and the
// removal of a trailing move take one away (never below 0);
// CloseAllOpenFigures sets it to 0; the copying operations carry it.  The raw
// element operations (AddElement, InsertElement, EraseElement, EraseRange,
// MovePathBefore) and Clear leave it unchanged.
//
// Paths are not copyable or movable (the list embeds its own end sentinel);
// use CopyTo, AddPath, MovePathToEnd or MoveAndClear.
//
// Builders (MoveTo, LineTo, the Bezier forms, the closing operations) set the
// bounds cache state to 0 and or the element code into the curve types; they
// never touch the shape flags, so a caller who edits a path that carries
// shape flags calls Modified() itself.
class LATTIX_API SimplePath : public SimplePathData {
 public:
  // pool may be null: the path then creates its own pool on first use.  A
  // given pool gets one more reference.
  explicit SimplePath(PathElementPool* pool = nullptr) noexcept;
  // Releases the tracker reference, gives every node back and drops the pool
  // reference (the last one releases the pool).
  ~SimplePath();

  SimplePath(const SimplePath&) = delete;
  SimplePath& operator=(const SimplePath&) = delete;

  // ---- element list and pool ------------------------------------------------
  // The list's pool (may be null before the first node).
  PathElementPool* get_PathElementAllocatorPtr() const noexcept;
  // Creates the pool first if there is none; null when that failed.
  PathElementPool* ForceGetPathElementAllocatorPtr() noexcept;
  // True if the list once tried to create its own pool and has none, or if
  // its pool could not grow: some append was dropped.
  bool NotEnoughMemory() const noexcept;

  std::size_t get_Size() const noexcept;
  bool IsEmpty() const noexcept { return get_Size() == 0; }
  bool IsEveryFigureClosed() const noexcept { return m_openFigures == 0; }
  std::uint64_t GetOpenFigureCntr() const noexcept { return m_openFigures; }
  void SetOpenFigureCntr(std::uint64_t n) noexcept { m_openFigures = n; }

  // The first and last node's element; undefined on an empty path.
  PathElement& Front() noexcept;
  const PathElement& Front() const noexcept;
  PathElement& Back() noexcept;
  const PathElement& Back() const noexcept;
  // List iterators; End() is the sentinel.
  TListIterator Begin() const noexcept;
  TListIterator End() const noexcept;

  // The underlying list (for the library's own algorithms).
  PathElementList& GetList() noexcept { return m_elements; }
  const PathElementList& GetList() const noexcept { return m_elements; }

  // ---- raw element operations (header and counter untouched) -----------------
  // Appends one node {point, type word, reserved 0}; creates the pool when
  // there is none; does nothing when no node can be had.
  void AddElement(std::uint32_t type, const DPoint& p) noexcept;
  // Inserts one node before pos, as AddElement.
  void InsertElement(TListIterator pos, std::uint32_t type, const DPoint& p) noexcept;
  // Unlinks the node, gives it back and returns the following iterator.
  TListIterator EraseElement(TListIterator pos) noexcept;
  // Gives back every node of [first, last) and returns last.
  TListIterator EraseRange(TListIterator first, TListIterator last) noexcept;
  // Moves all of other's nodes, in order, before pos; other becomes empty.
  // Paths on different pools: the nodes are copied into this path's pool
  // and other is emptied.  other == this does nothing.
  void MovePathBefore(TListIterator pos, SimplePath& other) noexcept;

  // ---- cancellation ---------------------------------------------------------
  // Releases the old reference, stores t and adds a reference to it (null
  // allowed).
  void SetCancelTracker(CancelTracker* t) noexcept;
  // *out := the tracker, with a reference added for the caller; null stored
  // when there is none.
  void GetCancelTracker(CancelTracker** out) const noexcept;
  // False without a tracker, else the tracker's answer.
  bool IsCanceled() const;

  // ---- whole-path operations ------------------------------------------------
  // Gives every node back; flags 0; cached bounds the empty rectangle with
  // state exact.  The counter and the tracker stay.
  void Clear() noexcept;
  // other's nodes are given back; copies of all nodes are appended to other;
  // other's flags, cached bounds (CopyCachedBoundsTo) and counter := this.
  // Version and tracker are not copied.  other == this changes nothing.
  void CopyTo(SimplePath* other) const noexcept;
  // True for the same object.  Otherwise equal node counts; the fill-mode
  // bits (fillModeOnly) or the whole flags words equal; node by node equal
  // type words and coordinates (exact; a NaN never equals).
  bool IsEqualTo(const SimplePath* other, bool fillModeOnly) const noexcept;
  // Moves all of other's nodes to the end of this path without copying (the
  // two paths must share one pool; on different pools the nodes are copied
  // instead).  Header: an empty this takes other's flags, cached bounds and
  // counter; otherwise Modified(), other's curve types added, the bounds
  // united (state 0 when either side has none; state 1 when other's is 1)
  // and the counter grows by other's.  other is left empty with flags 0 and
  // exact empty bounds; its counter stays.  Nothing if other is empty or is
  // this path.  When a copy between pools runs out of nodes, the rest stays
  // in other with its flags, and both cache states become 0.
  void MovePathToEnd(SimplePath* other) noexcept;
  // This path's nodes are given back; then it takes over other's flags,
  // cached bounds, counter and nodes; other is left as by MovePathToEnd.
  // other == this changes nothing.
  void MoveAndClear(SimplePath* other) noexcept;
  // Appends copies of other's nodes (other unchanged; other == this appends
  // one copy of the path).  Header as MovePathToEnd, cached bounds of an
  // empty target through CopyCachedBoundsTo.  Nothing if other is empty.
  void AddPath(const SimplePath* other) noexcept;
  // Appends other's nodes mapped by t.  Empty target: other's flags and
  // counter; otherwise Modified(), curve types added, counter grown.  The
  // cache state becomes 0.  Of a conic's five nodes the weight node is kept;
  // under a pure translation the centre is translated and the radii kept,
  // otherwise rotation 0, centre (0, 0), radii (-1, -1); control and end point
  // mapped.  Nothing if other is empty.
  void AddPath(const SimplePath* other, const Transformation2D& t) noexcept;
  // Appends a LinearPath: for each figure a move at its first point (counter
  // plus one), a line for each further point and, for a closed figure, the
  // close flag on its last node (counter minus one).  A closed figure of one
  // point is dropped.  Header: an empty target takes other's flags and cached
  // bounds; otherwise Modified(), curve types added, bounds united; when a
  // point of other was left out the cache state becomes 0.  The counter
  // starts from 0 on an empty target.  Nothing if other has no points.
  void AddPath(const LinearPath* other) noexcept;
  // The same with every point mapped by t; the cache state becomes 0.
  void AddPath(const LinearPath* other, const Transformation2D& t) noexcept;

  // ---- building figures -----------------------------------------------------
  // If the last node is an open move its point is replaced; otherwise a move
  // node is appended and the counter grows by one.
  void MoveTo(const DPoint& p) noexcept;
  void LineTo(const DPoint& p) noexcept;
  void BezierTo(const DPoint& p1, const DPoint& p2, const DPoint& p3) noexcept;
  void BezierTo(const DPoint pts[3]) noexcept;
  void Bezier2To(const DPoint& p1, const DPoint& p2) noexcept;
  void Bezier2To(const DPoint pts[2]) noexcept;
  // count nodes of type line, cubic or quadratic; the count is taken as given
  // (a multiple of 3 or of 2 is the caller's business); a count of 0 still
  // records the type and invalidates the cache.
  void PolylineTo(const DPoint* pts, std::size_t count) noexcept;
  void PolyBezierTo(const DPoint* pts, std::size_t count) noexcept;
  void PolyBezier2To(const DPoint* pts, std::size_t count) noexcept;
  // Nothing on an empty path or when the last node is already closed.  A
  // trailing move is removed (counter minus one, cache state 0); otherwise
  // the close flag is set on the last node (counter minus one).
  void CloseFigure() noexcept;
  // If the last node is an open move it is removed (counter minus one, cache
  // state 0) and true is returned; otherwise false.
  bool RemoveLastMoveTo() noexcept;
  // Removes a trailing move, then closes the last node of every figure that
  // is not a lone move; the counter becomes 0.
  void CloseAllOpenFigures() noexcept;
  // False if any node except the first carries the close flag.
  bool IsEveryFigureOpen() const noexcept;

  // ==== Bounds, transforms and whole-path queries =============================
  // Two kinds of bounds.  Exact bounds are the tight box of the curves
  // themselves (GetExactBoundsOfRange, <lattix/path_enum.h>).  Quick bounds
  // are the box of every stored point, control points included (of a conic
  // only its control and end point), so they contain the exact bounds; for a
  // path without curves they are the exact bounds.  The header's cache state
  // says which kind is cached (kBoundsNone, kBoundsQuick, kBoundsExact); an
  // empty path has the empty rectangle as exact bounds.  Every operation that
  // moves points sets the cache state to kBoundsNone rather than recomputing.
  // None of these allocates, except Clip (through the clippers; a shortage
  // shows in NotEnoughMemory) and NewSimplePathArray.

  // Exact bounds: the cached rectangle when exact bounds are cached, else
  // computed over all nodes and cached as exact.
  void GetBounds(DRect& r) const noexcept;
  // The cached rectangle when any bounds are cached, else QuickGetBoundsImpl.
  void QuickGetBounds(DRect& r) const noexcept;
  // Cached exact bounds when there are; else the box of the stored points
  // (starting at the first node's point), cached as quick when the path holds
  // curves (curve types 0x16 or curve nodes met), as exact otherwise.
  void QuickGetBoundsImpl(DRect& r) const noexcept;
  // Consistency of the cache: cached quick bounds must hold every counted
  // point (a NaN coordinate counts as outside); cached exact bounds must equal
  // freshly computed ones exactly (or both be empty).  A path with nodes and
  // an empty cached rectangle fails either test.  Nothing cached: true.
  bool AreCachedBoundsValid() const noexcept;

  // Maps every point by t in place (x' = a*x + b*y + c, y' = d*x + e*y + f).
  // The exact identity changes nothing at all.  Otherwise the cache state
  // becomes 0 and simple and convex are cleared (graphically simple,
  // reversed, fill mode and curve types stay).  Conics: the weight node is
  // kept; a pure translation (a = e = 1, b = d = 0) moves the centre and keeps
  // the radii, any other map sets rotation 0, centre (0, 0) and radii
  // (-1, -1), so the ellipse data are recomputed when needed.
  void Transform(const Transformation2D& t) noexcept;
  // Reverses the order of the nodes in place, so that every figure runs the
  // other way (and the figures come in the opposite order): each keeps its
  // shape, its curves as curves and its closed or open state.  Nodes that
  // follow a closing node before the next move belong to no figure; they
  // stay as they are, after their figure.  Bits 0x40 and 0x80 of the type
  // words are dropped; the reserved words travel with their points.  Flags:
  // convex stays convex and simple, simple stays simple and graphically
  // simple, graphically simple stays; the reversed flag toggles.  Cached
  // bounds stay.  A path of fewer than two nodes is left completely
  // unchanged.  Applied twice to a path that starts with a move and has no
  // bits 0x40 and 0x80 it restores nodes and flags exactly (flags of the
  // forms the library writes: convex and simple, simple and graphically
  // simple, graphically simple, with or without the others).
  void Reverse() noexcept;
  // True when the path, mapped by t, is one axis-aligned rectangle: a move
  // and two lines without the close flag, a fourth node that is a line, and
  // either nothing more (the fourth then closes the figure) or a fifth node
  // that is a closing line (type word 0x21) at the first point; the sides
  // alternate vertical and horizontal (either first).  Coordinates u, v
  // count as equal when |u - v| <= (|u| relTol + absTol) + (|v| relTol +
  // absTol).  Then rect := the normalised box of the first and third mapped
  // corners.  rect is untouched when false.
  bool IsRectangle(const Transformation2D& t, double relTol, double absTol,
                   DRect& rect) const noexcept;
  // The exact bounds of the path mapped by t (not the mapped bounds).  The
  // cache is not touched.  Returns 0.
  HRESULT QueryTransformedBounds(const Transformation2D& t, DRect& rect) const noexcept;
  // The box of the counted points (as quick bounds) mapped by t; the empty
  // rectangle for an empty path.  The cache is not touched.  Returns 0.
  HRESULT QueryTransformedBoundsQuick(const Transformation2D& t, DRect& rect) const noexcept;
  // Clips the path in place to rect, its figures read as open polylines
  // (polyline true) or as closed areas.  The cache state becomes 0.  The
  // empty rectangle empties the path (flags 0, open-figure counter 0, exact
  // empty bounds) and returns 0.  Otherwise the result of the polyline clip
  // (0; -1, the path untouched, when its first node is not a move) or of the
  // polygon clip (0; 1 for an empty path; -1 when a figure does
  // not begin with a move, the path then partly clipped).
  int Clip(const DRect& rect, bool polyline) noexcept;

  // count paths in one block from the library allocator, each constructed
  // with pool (may be null); null when the block cannot be had or count is
  // too large.  Release with DeleteSimplePathArray.
  static SimplePath* NewSimplePathArray(std::size_t count, PathElementPool* pool) noexcept;
  // Destroys the count paths (trackers released, nodes given back, pool
  // references dropped) and frees the block.  Null is ignored.
  static void DeleteSimplePathArray(SimplePath* paths, std::size_t count) noexcept;

 private:
  // Exact bounds computed afresh; the cache is not touched.
  void GetBoundsNoCache(DRect& r) const noexcept;
  // The quick-bounds half of AreCachedBoundsValid (true unless quick bounds
  // are cached and miss a counted point).
  bool AreCachedQuickBoundsValid() const noexcept;
  // With bounds cached: a non-empty path's rectangle grows by d on every side
  // (DRect::Inflate); an empty path's becomes empty.  The state stays.
  void InflateBounds(double d) noexcept;

 public:

  // ==== Flattening, close-point filtering and grid snapping ===================
  // Replaces every quadratic, cubic and conic element by line nodes, in
  // place.  Every point added is a line node with the flattened flag (type
  // word 0x41); a curve's end node becomes a line keeping its flags (a conic's
  // keeps only its close flag).  adaptive: cubics and quadratics are halved
  // until each piece is flat within tolerance, and give the same points
  // whichever way they run; otherwise each curve is cut into a power-of-two
  // count of equal parameter steps from Wang's bound.  Conics are stepped
  // uniformly in both modes.
  //
  // tolerance: the largest distance allowed between a curve and its pieces
  // (the uniform mode's bound holds per coordinate, so there the distance
  // may reach sqrt(2) times the tolerance).  One curve never gives more than kMaxFlattenPieces (65536) pieces
  // (<lattix/flatten.h>): when the tolerance asks for more, the result is the
  // finest flattening within that bound and may lie farther from the curve.
  // A zero, negative or NaN tolerance is taken as 0, which asks for exactly
  // that finest flattening (and filters nothing).
  //
  // Header, when the path holds curves: the flags keep convex (with simple),
  // reversed and the fill mode, lose everything else, and get the codes of
  // what the path holds afterwards; the cached bounds are kept (or, with
  // resetBounds, the cache state becomes 0).  filterClosePoints then drops
  // points closer than tolerance, per coordinate, to the previous kept one
  // (never the last node, a node before a move or a close-flagged node, nor
  // moves and close-flagged nodes).  When anything changed, cached bounds are
  // grown by the tolerance.  A path without curves is not walked, only
  // filtered.
  //
  // Returns 0; E_OUTOFMEMORY when the path reports NotEnoughMemory (checked
  // every 32768 steps and at the end); 0x80040207 when the path's
  // CancelTracker answers true (polled every 32768 steps).  On failure the
  // path is partly flattened but well formed: every curve reached has become
  // lines ending at its end node, the others are intact, the header keeps
  // their codes and loses simple and convex.
  HRESULT FlattenPath(double tolerance, bool adaptive, bool filterClosePoints,
                      bool resetBounds);
  // Snaps every point to a grid, in place: each point goes through t, then
  // through grid, is scaled by 2^shift (1 when shift <= 0) and rounded down
  // per coordinate; nodes that land on the point written before them are
  // dropped, every node that is not a move becomes a line (type word 1, or
  // 0x41 when it had the flattened flag), and the points are mapped back by
  // 2^-shift and, with mapBack, by the inverse of grid (all zero when grid is
  // singular), so they end in the coordinates produced by t.  A figure that
  // collapses keeps two nodes (a move and a line at one point), except that
  // the path's last figure may stay a lone move; close flags stay.  Meant for
  // paths without curves (flatten first).  Clears simple and convex; the
  // cache state becomes 0.  Allocates nothing; returns 0.
  HRESULT TransformToGrid(const Transformation2D& t,
                          const Transformation2D& grid, int shift,
                          bool mapBack) noexcept;

 private:
  HRESULT FlattenPathSimple(double tolerance, bool filterClosePoints,
                            bool resetBounds);
  HRESULT FlattenImpl(double tolerance, bool uniform, bool filterClosePoints,
                      bool resetBounds);
  // Drops, in place, nodes closer than tol (per coordinate) to the previous
  // kept node; returns whether a node was removed.
  bool FilterClosePoints(double tol, bool resetBounds) noexcept;

 public:

  // ==== Arcs, splines and closed shapes; paths from triangles; text dump ======
  // Every builder below appends after the path's last point (the current
  // point), sets the bounds cache state to 0 unless it says otherwise, and
  // ors the codes it appends into the curve types.  A node that cannot be had
  // is dropped (NotEnoughMemory() tells); the builders continue with the
  // remaining nodes.

  // Arc mode of ArcTo.
  enum enumArcType : std::int32_t {
    // The centre given, or the one on the side that the sweep direction
    // selects when it has to be computed.
    ArcTypeDefault = 0,
    // The centre on the other side of the chord; an arc that would sweep a
    // full turn (within 0.001) becomes a line.
    ArcTypeOtherSide = 1,
    // A zero sweep (within 0.001) becomes a full turn, so that a closed
    // ellipse can be drawn from and to the same point.
    ArcTypeFullTurn = 2,
  };

  // Appends the elliptic arc from the current point to end on the ellipse of
  // the given radii (first radius along the axis turned counter-clockwise by
  // rotation, radians) around centre, as one to three conic elements (each at
  // most a third of a turn).  sweep false runs with increasing angle, true
  // with decreasing angle.  When centre does not put both end points on the
  // ellipse it is computed from the end points and the radii (enlarged, in
  // equal proportion, when they are too small to span the end points).
  // Returns true when the arc was built on the given centre; false when the
  // centre was computed or a line to end was appended instead: a zero or
  // non-finite radius, coincident end points (except with ArcTypeFullTurn),
  // both points at the centre, or no centre to be found.  (A full turn of
  // ArcTypeOtherSide becomes a line and returns whether the centre was the
  // given one.)  On an empty path a move to end is appended and false is
  // returned.
  bool ArcTo(const DPoint& end, const DPoint& radii, const DPoint& centre,
             double rotation, bool sweep, enumArcType type) noexcept;
  // Appends the rational quadratic Bezier from the current point with weight
  // w: a quadratic Bezier when w is 1 within tolerance or larger, a conic
  // element without ellipse data (rotation 0, centre (0, 0), radii (-1, -1))
  // when w is certainly positive, otherwise a line to end.
  void NURBSArcTo(double w, const DPoint& control, const DPoint& end) noexcept;
  // The same with w = pts[0].x (pts[0].y unused), control pts[1], end pts[2].
  void NURBSArcTo(const DPoint pts[3]) noexcept;
  // As NURBSArcTo, storing the ellipse data in the conic element.
  void NURBSArcToEx(double w, const DPoint& control, const DPoint& end,
                    double rotation, const DPoint& centre,
                    const DPoint& radii) noexcept;

  // Appends a cardinal spline through pts[0 .. count) as cubic Bezier
  // elements; tension 0 gives straight segments.  smoothStart continues the
  // tangent of the path's last element; closeFigure adds a closing segment
  // back to the figure's first point and closes the figure.  count < 2
  // appends a line to pts[0].  Nothing when pts is null or count is 0, or
  // (for count >= 2) on an empty path.
  void CardinalSplineTo(const DPoint* pts, unsigned count, double tension,
                        bool smoothStart, bool closeFigure) noexcept;

  // Closed shapes.  Each adds one closed figure (replacing a trailing move).
  // When the path was empty the new figure's shape is recorded: simple and
  // convex (as the shape allows), reversed as asked, and its bounds.
  // Otherwise simple, convex, graphically simple and reversed are cleared and
  // cached bounds, when there are any, are extended to the shape.
  //
  // The rectangle's corners from (xmin, ymin) in the order of increasing x,
  // then y (reversed: from (xmin, ymax) the other way round).  Nothing for
  // the empty rectangle.
  void AddRect(const DRect& rect, bool reversed) noexcept;
  // The rectangle with elliptic corners of the given width and height
  // (their magnitudes, at most the rectangle's size).
  void AddRoundRect(const DRect& rect, double cornerWidth, double cornerHeight,
                    bool reversed) noexcept;
  // The ellipse as four conic quarters, starting at the end of the second
  // radius.  A zero first radius gives the degenerate rectangle.  Always true.
  bool AddEllipse(const DPoint& centre, const DPoint& radii, double rotation,
                  bool reversed) noexcept;
  // The pie of the ellipse inscribed in rect from the polar direction
  // startAngle over sweepAngle (radians): centre, line to the arc's start,
  // the arc, closed.  Always true.
  bool AddPie(const DRect& rect, double startAngle, double sweepAngle,
              bool reversed) noexcept;

  // Appends a listing of the nodes to the named text file (one line per node,
  // coordinates with 22 significant digits, "h" after a closing node, "*" at
  // the end).  An empty path writes nothing; a name that cannot be converted
  // to the system's encoding, a file that cannot be opened and a failing
  // write are ignored.
  void SaveToTextFile(const wchar_t* fileName) const noexcept;

  // ==== Combine and simplify ==================================================
  // (declarations added by the combine and simplify entry points)

 private:
  // Merges other's cached bounds into this header (see MovePathToEnd).
  void UniteBounds(const SimplePathData* other) noexcept;
  // Header update shared by MovePathToEnd and AddPath on a non-empty target.
  void MergeHeaderFrom(const SimplePath* other) noexcept;
  // Appends count nodes of one code with the given points.
  void AppendNodes(std::uint32_t type, const DPoint* pts, std::size_t count) noexcept;
  void DecrementOpenFigures() noexcept {
    if (m_openFigures != 0) --m_openFigures;
  }

  CancelTracker* m_tracker = nullptr;
  std::uint64_t m_openFigures = 0;
  PathElementList* m_list;  // always &m_elements
  PathElementList m_elements;
};

}  // namespace Lattix

#endif  // LATTIX_SIMPLE_PATH_H
