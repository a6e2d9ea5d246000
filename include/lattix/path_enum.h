// Walking a SimplePath figure by figure and curve by curve, the current curve
// as a live curve object, and the exact bounds of a run of elements.
//
// The curve model over the element list (codes and flags as in
// simple_path.h):
//   * A figure is the run of nodes from a move node up to, not including, the
//     next move node or the end of the list.
//   * Every curve has a start node: the figure's move node for the first
//     curve, otherwise the end node of the previous curve.  The curve's own
//     nodes follow the start node, and the code of the first of them says
//     what the curve is and how many nodes it owns (line 1, quadratic 2,
//     cubic 3, conic 5); the last of them is the curve's end node.
//   * When a curve's end node carries the close flag, one more curve follows
//     in the figure: the closing segment, a straight line from that node back
//     to the figure's first point.  The close-flagged node is its start node.
//   * The marked flag of a curve lives on the curve's start node.
//
// Result codes of the HRESULT-returning operations: 0 success (for a
// question: yes), 1 no further item (for a question: no); failures are
// negative: kResultBadElement (0x8004020B) for a node of unknown type, a
// figure that does not start with a move, or a curve cut short (by the end
// of the list, by a move or by a node of another code: every node of a curve
// must carry the curve's code); E_FAIL for a question asked of an empty path;
// E_OUTOFMEMORY when memory ran out.  Malformed element runs never make an
// operation read outside the list: stepping stops with kResultBadElement and
// the current position stays where it was.
#ifndef LATTIX_PATH_ENUM_H
#define LATTIX_PATH_ENUM_H

#include <lattix/export.h>
#include <lattix/geometry.h>
#include <lattix/linear_path.h>  // kResultBadElement
#include <lattix/result.h>
#include <lattix/simple_path.h>

#include <cstdint>

namespace Lattix {

class TCurve;

// One curve of a path (a start node and the nodes that follow it) built as a
// curve object of the library's robust geometry, so that it can be
// evaluated, measured and inspected.  Coordinates taken from the path carry
// the error bound |v|*2^-52.
//
// Ownership: the object owns one buffer from the library allocator, taken by
// the constructor and released by the destructor; the curve is built in
// place into it, so moving from curve to curve costs no allocation.  Callers
// create SimplePathCurve objects (on the stack, as members, or with new) and
// never free the buffer themselves.  When the buffer could not be had, Init
// and InitSegment return E_OUTOFMEMORY and the object is still safe to
// destroy.  Copying makes a deep copy (a new buffer; a copy constructed
// without memory is empty and reports E_OUTOFMEMORY on Init); moving
// transfers the buffer.
//
// An empty object (type 0: nothing built yet, or the last Init failed)
// answers the queries with neutral values: Length 0 with error 0, GetParams
// count 0, Value (NaN, NaN), Tangent (0, 0), GetArcProperties false,
// IsDegenerate true, GetCurve null.
class LATTIX_API SimplePathCurve {
 public:
  // The largest number of entries GetParams writes (a conic).
  static constexpr int kMaxParams = 6;

  SimplePathCurve() noexcept;
  ~SimplePathCurve();
  SimplePathCurve(const SimplePathCurve& other) noexcept;
  SimplePathCurve& operator=(const SimplePathCurve& other) noexcept;
  SimplePathCurve(SimplePathCurve&& other) noexcept;
  SimplePathCurve& operator=(SimplePathCurve&& other) noexcept;

  // Builds the curve that begins at the node start (a node of some path, not
  // its end).  When start carries the close flag this is the closing segment
  // from start's point to closePoint (the figure's first point; read only
  // then), type line.  Otherwise the code of the node after start decides:
  // line, quadratic, cubic or conic; a conic takes its weight (error 0) and
  // rotation from its first node, its centre and radii (negative radii: not
  // known) from the next two.  Returns 0; E_OUTOFMEMORY without a buffer;
  // kResultBadElement (object left empty) when the node after start is not
  // a curve node (a move, an unknown code, the end of the list) or the curve
  // is cut short.
  HRESULT Init(const DPoint& closePoint, TListIterator start) noexcept;
  // Builds the segment from a to b (type line).  0 or E_OUTOFMEMORY.
  HRESULT InitSegment(const DPoint& a, const DPoint& b) noexcept;

  // The element code of the curve built: PathElementLine (also for a closing
  // segment), PathElementCubic, PathElementQuadratic, PathElementConic; 0
  // when empty.
  PathElementType Type() const noexcept { return static_cast<PathElementType>(m_type); }

  // Arc length; its error bound goes to error.
  double Length(double& error) const noexcept;
  // The defining points, values only, into points (room for kMaxParams):
  // the start point; for a conic (weight, rotation) as one entry, the centre
  // and the radii; the control points in order; the end point.  count: 2 for
  // a line, 3 for a quadratic, 4 for a cubic, 6 for a conic.
  void GetParams(DPoint* points, int& count) const noexcept;
  // The point at parameter t (0 at the start, 1 at the end).
  DPoint Value(double t) const noexcept;
  // A tangent vector at t, not normalised.  (0, 0) for a curve without
  // extent.  Where the first derivative vanishes (a Bezier end whose control
  // point coincides with it) the direction comes from the second derivative.
  DPoint Tangent(double t) const noexcept;
  // The ellipse of a conic: centre, radii, rotation of the first axis
  // (radians) and whether the arc runs clockwise (the cross product of
  // start - centre and end - centre is negative).  False, outputs untouched,
  // for any other type or when the conic describes no elliptic arc.
  bool GetArcProperties(DPoint& centre, DPoint& radii, double& rotation,
                        bool& clockwise) const noexcept;
  // True exactly when the control polygon has L1 length 0.0 (a NaN
  // coordinate gives false).
  bool IsDegenerate() const noexcept;

  // The curve object itself (null when empty), for the library's own code.
  // It lives in this object's buffer and is replaced by the next Init.
  const TCurve* GetCurve() const noexcept;

 private:
  void Reset() noexcept;

  void* m_buffer;
  std::uint32_t m_type;
};

// A cursor over the figures and curves of a SimplePath.  It borrows the
// path and must not outlive it; it never changes the path's structure (its
// only write is the marked flag of a node, MarkCurve).  Its cached figure
// positions go stale when nodes are inserted or erased: reposition with
// Init, FirstFigure, SetToFigure or SetToCurve then.  Walking never
// allocates; CalculateFigureLength takes one curve buffer for the call.
//
// Every operation except the constructor, operator= and Init needs a path
// set by Init (an enumerator without a path behaves as on an empty path).
class LATTIX_API SimplePathEnum {
 public:
  SimplePathEnum() noexcept = default;
  SimplePathEnum(const SimplePathEnum& other) noexcept { *this = other; }
  // Copies the path and the current position, and each cached figure
  // position only when it is known in other.  The at-end flag is not copied.
  SimplePathEnum& operator=(const SimplePathEnum& other) noexcept;

  // ---- positioning ----------------------------------------------------------
  // Sets the path; current := figure start := the first node.  1 when the
  // path is empty, else 0.
  HRESULT Init(const SimplePath& path) noexcept;
  // current := pos (a node of the path, or its end); cached figure positions
  // forgotten.
  void SetToCurve(TListIterator pos) noexcept;
  // current := figure start := pos (normally a move node).
  void SetToFigure(TListIterator pos) noexcept;
  // True when the last SetToCurve / SetToFigure was given the end of the
  // list.
  bool IsAtEnd() const noexcept { return m_atEnd; }
  const SimplePath* GetPath() const noexcept { return m_path; }

  // ---- figures --------------------------------------------------------------
  // As Init on the present path.  1 when empty, else 0.
  HRESULT FirstFigure() noexcept;
  // To the next figure's move node.  1 when empty or at the last figure.
  HRESULT NextFigure() noexcept;
  // To the last curve of the previous figure.  1 when empty or at the first
  // figure, else LastCurve's result.
  HRESULT PrevFigure() noexcept;
  // To the last curve of the last figure.  1 when empty, else LastCurve's
  // result.
  HRESULT LastFigure() noexcept;
  // 0 closed, 1 open, E_FAIL when empty, or LastCurve's failure.  current
  // does not move.
  HRESULT IsFigureClosed() noexcept;
  // 0 when the current figure is the first / last one, else 1 (also when
  // empty).
  HRESULT IsFirstFigure() noexcept;
  HRESULT IsLastFigure() noexcept;
  // The current figure's first node, and the node after its last (the next
  // move, or the end of the list).  The end of the list when empty.
  TListIterator FigureBegin() noexcept;
  TListIterator FigureEnd() noexcept;
  // Appends copies of the current figure's nodes (full type words) to the
  // end of target; target's open-figure counter grows by one when the figure
  // is open; target gets the figure's codes as curve types, Modified() and
  // cache state 0.  target may be the walked path itself (the figure is then
  // copied once; cached positions may be stale afterwards).  0, or
  // E_OUTOFMEMORY when target could not take every node.
  HRESULT CopyCurrentFigureToPath(SimplePath& target) noexcept;

  // ---- curves ---------------------------------------------------------------
  // To the first curve of the current figure (its move node).  1 when empty;
  // 0 when the figure starts with a move, else kResultBadElement (current has
  // moved all the same).
  HRESULT FirstCurve() noexcept;
  // 0 moved; 1 no further curve in this figure (current stays);
  // kResultBadElement (current stays).
  HRESULT NextCurve() noexcept;
  // 0 moved; 1 no earlier curve; kResultBadElement (current stays).
  HRESULT PrevCurve() noexcept;
  // To the last curve of the current figure: the closing segment when the
  // figure is closed (result 0), else PrevCurve's result from the figure's
  // last node (1 for a figure that is a lone move).  1 when empty.
  HRESULT LastCurve() noexcept;
  // NextCurve, wrapping to the figure's first curve (FirstCurve's result).
  HRESULT NextCurveLoop() noexcept;
  // PrevCurve, wrapping to the figure's last curve (LastCurve's result).
  HRESULT PrevCurveLoop() noexcept;
  // 0 when current is the figure's first node, else 1.
  HRESULT IsFirstCurve() noexcept;
  // 0 last curve of the figure, 1 not last, E_FAIL when empty,
  // kResultBadElement for a curve cut short.
  HRESULT IsLastCurve() noexcept;
  // 0 when the current curve is the closing segment, else 1.
  HRESULT IsCurveCloseFigure() const noexcept;
  // 0 when the current curve is marked, else 1.
  HRESULT IsCurveMarked() const noexcept;
  // Sets or clears the marked flag of the current curve's start node.  0.
  HRESULT MarkCurve(bool mark) noexcept;
  // The current curve's start node.
  TListIterator CurveBegin() const noexcept { return m_current; }
  // The node after the current curve: for the closing segment the node after
  // its start; for a curve whose end node closes the figure that end node;
  // otherwise the node after the end node (for a curve cut short, the node
  // where it breaks off).
  TListIterator CurveEnd() noexcept;
  // The current curve's start point.  (A point at the origin when current is
  // the end of the list.)
  const DPoint& CurveStartPoint() const noexcept;
  // The current curve's end point: the figure's first point for the closing
  // segment, and also when no curve follows current (or it is cut short).
  // The path must not be empty.
  const DPoint& CurveEndPoint() noexcept;
  // Builds the current curve into curve.  The result of curve.Init, or
  // FirstCurve's failure when the closing point had to be located.
  HRESULT CurrentCurve(SimplePathCurve& curve) noexcept;
  // Arc length of the current figure, closing segment included, with its
  // error bound; current does not move.  Returns 1 after a complete figure
  // (also for an empty path, and for a figure that is a lone move: length
  // 0), E_OUTOFMEMORY when no curve buffer could be had (length and error
  // 0), or the failure that stopped the walk (kResultBadElement), with the
  // sums of the curves measured before it.
  HRESULT CalculateFigureLength(double& length, double& error) noexcept;

 private:
  bool PathEmpty() const noexcept;
  TListIterator LocateFigureStart() noexcept;
  TListIterator LocateNextFigureStart() noexcept;

  SimplePath* m_path = nullptr;
  TListIterator m_figureStart{};
  TListIterator m_nextFigureStart{};
  TListIterator m_current{};
  bool m_figureStartKnown = false;
  bool m_nextFigureKnown = false;
  bool m_atEnd = false;
};

// ---- exact bounds of element ranges ------------------------------------------

// The tight bounding box of the nodes [first, end) of one path's list (end
// excluded: the list's end for a whole path), curves by their own extremes
// rather than their control points.  An empty range gives the empty
// rectangle.  Otherwise the box starts at first's point (whatever its code)
// and grows by every line and move point, and by the tight box of every
// quadratic, cubic and conic (a conic without its ellipse data).
// Returns 0; kResultBadElement when the range held a node of unknown code
// (skipped) or a curve cut short by end, by the list's end, by a move or by
// a node of another code (its nodes then count as plain points, so the box
// still holds every stored point of the run).
LATTIX_API HRESULT GetExactBoundsOfRange(TListIterator first, TListIterator end,
                                         DRect& bounds) noexcept;

// The same for the points mapped by t (x' = a*x + b*y + c,
// y' = d*x + e*y + f): the bounds of the mapped curves, not the mapped
// bounds.  A conic's weight is not mapped.
LATTIX_API HRESULT GetTransformedExactBounds(TListIterator first,
                                             TListIterator end, DRect& bounds,
                                             const Transformation2D& t) noexcept;

}  // namespace Lattix

#endif  // LATTIX_PATH_ENUM_H
