// Fuzz target: building paths and the whole-path queries.
//
// The input is a builder script: a count of operations, each an opcode and
// its arguments (points, weights, radii, angles, raw type words including
// unknown codes and flag bits, counts that cut curves short).  The path so
// built, well formed or not, then goes through enumeration, both kinds of
// bounds, transforms, reversal, the rectangle test, copies and appends, the
// conversion to and from LinearPath, flattening with any tolerance,
// close-point filtering, grid snapping, clipping, the figure clean-ups, the
// text dump and the format-size estimate.  Every query works on its own copy
// so that one failure does not mask the next.
//
// Besides "no crash, no hang, no leak, no sanitizer report" it checks a few
// properties that hold for any input: a copy equals its source when no
// coordinate is NaN, reversing twice restores a path that the builders
// made, an enumeration ends, and counts and result codes stay in their
// documented ranges.
#include <lattix/cancel_tracker.h>
#include <lattix/flatten.h>
#include <lattix/linear_path.h>
#include <lattix/path_enum.h>
#include <lattix/shapes.h>
#include <lattix/simple_path.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "fuzz_input.h"
#include "platform/fault_injection.h"

using namespace Lattix;
using lattix_fuzz::FuzzInput;
using lattix_fuzz::SameBits;

namespace {

// Bounds that keep one input's run short.  Flattening at the finest setting
// gives 65536 points per curve, so the number of curves is what costs.
constexpr unsigned kMaxOps = 40;
constexpr std::size_t kMaxNodes = 300;
constexpr unsigned kMaxCurvesForFlatten = 4;
constexpr unsigned kMaxSplinePoints = 12;
constexpr unsigned kMaxFormatChars = 64;

// Set while the library's memory budget may fail calls: results that need
// memory are then only required to be safe, not complete.
bool g_oom = false;

DPoint Point(FuzzInput& in) {
  const double x = in.Double();
  const double y = in.Double();
  return DPoint{x, y};
}

Transformation2D Transform(FuzzInput& in) {
  switch (in.Below(4)) {
    case 0:
      return Transformation2D::Identity();
    case 1:
      return Transformation2D::Translation(in.Double(), in.Double());
    case 2: {
      // A scale and a shear of small integers.
      const double a = in.Double(), e = in.Double();
      return Transformation2D{a, 0.0, 0.0, 0.0, e, 0.0};
    }
    default:
      return Transformation2D{in.Double(), in.Double(), in.Double(),
                              in.Double(), in.Double(), in.Double()};
  }
}

DRect Rect(FuzzInput& in) {
  if (in.Below(8) == 0) return DRect::Empty();
  DRect r{in.Double(), in.Double(), in.Double(), in.Double()};
  if (in.Bool() && !std::isnan(r.xmin)) r.SetCorners(r.xmin, r.ymin, r.xmax, r.ymax);
  return r;
}

// A type word for the raw element operations: mostly a known code with some
// flag bits, sometimes anything at all.
std::uint32_t TypeWord(FuzzInput& in) {
  static constexpr std::uint32_t kCodes[] = {PathElementLine, PathElementCubic,
                                             PathElementQuadratic, PathElementMove,
                                             PathElementConic};
  const std::uint8_t sel = in.U8();
  if (sel < 200) {
    std::uint32_t w = kCodes[sel % 5];
    const std::uint8_t flags = in.U8();
    if (flags & 1) w |= kPathCloseFlag;
    if (flags & 2) w |= kPathFlattenedFlag;
    if (flags & 4) w |= kPathMarkedFlag;
    return w;
  }
  if (sel < 240) return sel & kPathTypeMask;  // unknown codes 0, 3, 5..7, ...
  return in.U32();
}

TListIterator NodeAt(const SimplePath& path, std::size_t index) {
  TListIterator it = path.Begin();
  for (std::size_t i = 0; i < index && it != path.End(); ++i) it = it.Next();
  return it;
}

bool HasNaN(const SimplePath& path) {
  for (TListIterator it = path.Begin(); it != path.End(); it = it.Next()) {
    if (std::isnan(it->point.x) || std::isnan(it->point.y)) return true;
  }
  return false;
}

unsigned CountCurves(const SimplePath& path) {
  unsigned n = 0;
  std::uint32_t prev = 0;
  for (TListIterator it = path.Begin(); it != path.End(); it = it.Next()) {
    const std::uint32_t code = it->Code();
    // Count runs of curve nodes generously: every node of a curve code could
    // start a curve when the runs are malformed.
    if ((code & kPathCurveTypes) != 0 && (code == PathElementCubic ||
                                          code == PathElementQuadratic ||
                                          code == PathElementConic)) {
      if (code != prev) ++n;
      ++n;
    }
    prev = code;
  }
  return n;
}

bool SameNodes(const SimplePath& a, const SimplePath& b) {
  if (a.get_Size() != b.get_Size()) return false;
  TListIterator i = a.Begin(), j = b.Begin();
  for (; i != a.End(); i = i.Next(), j = j.Next()) {
    if (i->type != j->type || !SameBits(i->point.x, j->point.x) ||
        !SameBits(i->point.y, j->point.y) || i->reserved != j->reserved) {
      return false;
    }
  }
  return true;
}

// With LATTIX_FUZZ_DUMP set, a reproduction prints the path it built.
void Dump(const char* what, const SimplePath& path) {
  if (std::getenv("LATTIX_FUZZ_DUMP") == nullptr) return;
  std::fprintf(stderr, "%s: %zu nodes, flags %#x\n", what, path.get_Size(), path.get_Flags());
  for (TListIterator it = path.Begin(); it != path.End(); it = it.Next()) {
    std::fprintf(stderr, "  type %#x  (%.17g, %.17g)\n", it->type, it->point.x, it->point.y);
  }
}

// ---- building ------------------------------------------------------------------

// Builds the path from the script; returns whether only the figure builders
// were used (no raw element operations), so the path is well formed.
bool Build(FuzzInput& in, SimplePath& path) {
  bool wellFormed = true;
  const unsigned ops = in.U8() % (kMaxOps + 1);
  for (unsigned op = 0; op < ops && path.get_Size() < kMaxNodes; ++op) {
    switch (in.Below(24)) {
      case 0:
      case 1:
        path.MoveTo(Point(in));
        break;
      case 2:
      case 3:
        path.LineTo(Point(in));
        break;
      case 4: {
        const DPoint a = Point(in), b = Point(in), c = Point(in);
        path.BezierTo(a, b, c);
        break;
      }
      case 5: {
        const DPoint a = Point(in), b = Point(in);
        path.Bezier2To(a, b);
        break;
      }
      case 6: {
        const double w = in.Double();
        const DPoint c = Point(in), e = Point(in);
        path.NURBSArcTo(w, c, e);
        break;
      }
      case 7: {
        const double w = in.Double();
        const DPoint c = Point(in), e = Point(in);
        const double rot = in.Double();
        const DPoint centre = Point(in), radii = Point(in);
        path.NURBSArcToEx(w, c, e, rot, centre, radii);
        break;
      }
      case 8:
        path.CloseFigure();
        break;
      case 9:
      case 10: {
        // Raw nodes: unknown codes, flags, curves cut short.
        wellFormed = false;
        const std::uint32_t type = TypeWord(in);
        path.AddElement(type, Point(in));
        break;
      }
      case 11: {
        wellFormed = false;
        const std::size_t at = in.U8() % (path.get_Size() + 1);
        const std::uint32_t type = TypeWord(in);
        path.InsertElement(NodeAt(path, at), type, Point(in));
        break;
      }
      case 12: {
        if (path.IsEmpty()) break;
        wellFormed = false;
        const std::size_t at = in.U8() % path.get_Size();
        path.EraseElement(NodeAt(path, at));
        break;
      }
      case 13: {
        // Poly forms with counts that need not be multiples of the curve's.
        DPoint pts[8];
        const unsigned n = in.Below(9);
        for (unsigned i = 0; i < n; ++i) pts[i] = Point(in);
        const unsigned kind = in.Below(3);
        if (kind != 0 && n % (kind == 1 ? 3 : 2) != 0) wellFormed = false;
        if (kind == 0) path.PolylineTo(pts, n);
        if (kind == 1) path.PolyBezierTo(pts, n);
        if (kind == 2) path.PolyBezier2To(pts, n);
        break;
      }
      case 14: {
        const DPoint end = Point(in), radii = Point(in), centre = Point(in);
        const double rot = in.Double();
        const bool sweep = in.Bool();
        const auto type = static_cast<SimplePath::enumArcType>(in.Below(3));
        path.ArcTo(end, radii, centre, rot, sweep, type);
        break;
      }
      case 15: {
        const DPoint centre = Point(in), radii = Point(in);
        const double rot = in.Double();
        LATTIX_FUZZ_CHECK(path.AddEllipse(centre, radii, rot, in.Bool()));
        break;
      }
      case 16: {
        const DRect r = Rect(in);
        const double w = in.Double(), h = in.Double();
        path.AddRoundRect(r, w, h, in.Bool());
        break;
      }
      case 17: {
        const DRect r = Rect(in);
        const double a0 = in.Double(), a1 = in.Double();
        LATTIX_FUZZ_CHECK(path.AddPie(r, a0, a1, in.Bool()));
        break;
      }
      case 18: {
        DPoint pts[kMaxSplinePoints];
        const unsigned n = in.Below(kMaxSplinePoints + 1);
        for (unsigned i = 0; i < n; ++i) pts[i] = Point(in);
        const double tension = in.Double();
        const bool smooth = in.Bool(), close = in.Bool();
        path.CardinalSplineTo(n == 0 && in.Bool() ? nullptr : pts, n, tension, smooth, close);
        break;
      }
      case 19:
        path.AddRect(Rect(in), in.Bool());
        break;
      case 20:
        path.RemoveLastMoveTo();
        break;
      case 21:
        path.CloseAllOpenFigures();
        break;
      case 22: {
        DPoint pts[3];
        for (DPoint& p : pts) p = Point(in);
        path.NURBSArcTo(pts);
        break;
      }
      default: {
        // Appending a copy of itself, possibly mapped.
        if (in.Bool()) {
          path.AddPath(&path);
        } else {
          const Transformation2D t = Transform(in);
          path.AddPath(&path, t);
        }
        break;
      }
    }
  }
  // A line or curve appended to an empty path starts it without a move.
  if (!path.IsEmpty() && !path.Front().IsMove()) wellFormed = false;
  return wellFormed;
}

// ---- queries -------------------------------------------------------------------

void WalkCurves(SimplePath& path, FuzzInput& in) {
  SimplePathEnum walk;
  SimplePathCurve curve;
  const HRESULT init = walk.Init(path);
  LATTIX_FUZZ_CHECK(init == 0 || init == 1);
  LATTIX_FUZZ_CHECK((init == 1) == path.IsEmpty());
  const std::size_t limit = 4 * path.get_Size() + 8;

  // Forward over every figure and curve.
  std::size_t steps = 0;
  HRESULT fig = walk.FirstFigure();
  while (fig == 0) {
    LATTIX_FUZZ_CHECK(++steps <= limit);
    double length = 0.0, error = 0.0;
    walk.CalculateFigureLength(length, error);
    walk.IsFigureClosed();
    walk.IsFirstFigure();
    walk.IsLastFigure();
    walk.FigureBegin();
    walk.FigureEnd();
    HRESULT c = walk.FirstCurve();
    while (c == 0) {
      LATTIX_FUZZ_CHECK(++steps <= limit);
      walk.IsLastCurve();
      walk.IsFirstCurve();
      walk.IsCurveCloseFigure();
      walk.IsCurveMarked();
      walk.CurveEnd();
      walk.CurveStartPoint();
      walk.CurveEndPoint();
      if (walk.CurrentCurve(curve) == 0) {
        double err = 0.0;
        curve.Length(err);
        DPoint params[SimplePathCurve::kMaxParams];
        int count = -1;
        curve.GetParams(params, count);
        LATTIX_FUZZ_CHECK(count >= 0 && count <= SimplePathCurve::kMaxParams);
        const double t = in.Double();
        curve.Value(t);
        curve.Tangent(t);
        curve.Value(0.0);
        curve.Tangent(1.0);
        DPoint centre, radii;
        double rotation = 0.0;
        bool clockwise = false;
        curve.GetArcProperties(centre, radii, rotation, clockwise);
        curve.IsDegenerate();
        SimplePathCurve copy(curve);
        SimplePathCurve moved(static_cast<SimplePathCurve&&>(copy));
        moved.Value(0.5);
      }
      c = walk.NextCurve();
    }
    fig = walk.NextFigure();
  }

  // Backward, with the wrapping steps.
  steps = 0;
  HRESULT r = walk.LastFigure();
  while (r == 0) {
    LATTIX_FUZZ_CHECK(++steps <= limit);
    HRESULT c = walk.PrevCurve();
    while (c == 0) {
      LATTIX_FUZZ_CHECK(++steps <= limit);
      c = walk.PrevCurve();
    }
    r = walk.PrevFigure();
  }
  if (walk.FirstFigure() == 0) {
    for (unsigned i = 0; i < 8; ++i) {
      if (in.Bool()) {
        walk.NextCurveLoop();
      } else {
        walk.PrevCurveLoop();
      }
      walk.MarkCurve(in.Bool());
    }
    SimplePath target;
    walk.CopyCurrentFigureToPath(target);
    walk.CopyCurrentFigureToPath(path);  // the walked path itself
  }

  // Random positioning.
  if (!path.IsEmpty()) {
    SimplePathEnum other;
    other.Init(path);
    other.SetToCurve(NodeAt(path, in.U8() % (path.get_Size() + 1)));
    other.NextCurve();
    other.PrevCurve();
    other.IsLastCurve();
    other.CurveEnd();
    if (!other.IsAtEnd()) {
      other.CurveEndPoint();
      other.CurrentCurve(curve);
    }
    other.SetToFigure(NodeAt(path, in.U8() % path.get_Size()));
    other.FirstCurve();
    other.NextCurve();
    other.LastCurve();
    double length = 0.0, error = 0.0;
    other.CalculateFigureLength(length, error);
    SimplePathEnum copy(other);
    copy.NextFigure();
  }

  // Curves built directly from arbitrary nodes.
  if (!path.IsEmpty()) {
    const TListIterator start = NodeAt(path, in.U8() % path.get_Size());
    curve.Init(Point(in), start);
    double error = 0.0;
    curve.Length(error);
    curve.InitSegment(Point(in), Point(in));
    curve.Value(in.Double());
  }
}

void Bounds(const SimplePath& source, FuzzInput& in) {
  SimplePath path;
  source.CopyTo(&path);
  DRect exact, quick, rect;
  path.GetBounds(exact);
  path.QuickGetBounds(quick);
  path.AreCachedBoundsValid();
  path.ResetCachedBounds();
  path.QuickGetBoundsImpl(quick);
  path.AreCachedBoundsValid();
  path.GetBounds(exact);
  const Transformation2D t = Transform(in);
  LATTIX_FUZZ_CHECK(path.QueryTransformedBounds(t, rect) == 0);
  LATTIX_FUZZ_CHECK(path.QueryTransformedBoundsQuick(t, rect) == 0);

  // Ranges of nodes, the end before the start allowed for nothing: pick two
  // positions in order.
  const std::size_t n = path.get_Size();
  std::size_t a = in.U8() % (n + 1), b = in.U8() % (n + 1);
  if (a > b) {
    const std::size_t s = a;
    a = b;
    b = s;
  }
  GetExactBoundsOfRange(NodeAt(path, a), NodeAt(path, b), rect);
  GetTransformedExactBounds(NodeAt(path, a), NodeAt(path, b), rect, t);
  GetExactBoundsOfRange(path.Begin(), path.End(), rect);

  if (!path.IsEmpty()) {
    TListIterator stop;
    IsFigureCCWSimple(NodeAt(path, a < n ? a : 0), path.End(), stop);
  }
}

void Copies(const SimplePath& source, bool wellFormed, FuzzInput& in) {
  const bool nan = HasNaN(source);
  SimplePath copy;
  source.CopyTo(&copy);
  if (!g_oom) LATTIX_FUZZ_CHECK(SameNodes(source, copy));
  if (!nan && !g_oom) LATTIX_FUZZ_CHECK(copy.IsEqualTo(&source, false));

  // Reversing twice restores what the builders made.
  SimplePath rev;
  source.CopyTo(&rev);
  rev.Reverse();
  rev.Reverse();
  if (wellFormed && !g_oom) {
    bool flagBits = false;
    for (TListIterator it = source.Begin(); it != source.End(); it = it.Next()) {
      if (it->type & (kPathFlattenedFlag | kPathMarkedFlag)) flagBits = true;
    }
    if (!flagBits) {
      if (!SameNodes(source, rev)) {
        Dump("source", source);
        Dump("reversed twice", rev);
      }
      LATTIX_FUZZ_CHECK(SameNodes(source, rev));
      // The flags round-trip in the forms Reverse writes: convex with simple,
      // simple with graphically simple, graphically simple, or none of them.
      const std::uint32_t shape = source.get_Flags() & (SimplePathData::kGeomSimple |
                                                        SimplePathData::kConvex |
                                                        SimplePathData::kGraphicallySimple);
      const bool writtenForm = shape == 0 || (shape & SimplePathData::kConvex) != 0 ||
                               (shape & SimplePathData::kGraphicallySimple) != 0;
      if (writtenForm) LATTIX_FUZZ_CHECK(rev.get_Flags() == source.get_Flags());
    }
  }

  SimplePath sum;
  sum.AddPath(&copy);
  sum.AddPath(&source, Transform(in));
  sum.MovePathToEnd(&copy);
  if (!g_oom) LATTIX_FUZZ_CHECK(copy.IsEmpty());
  SimplePath moved;
  moved.MoveAndClear(&sum);
  moved.IsEqualTo(&source, in.Bool());
  moved.IsEveryFigureOpen();

  // Paths on one shared pool.
  SimplePath shared(source.get_PathElementAllocatorPtr());
  shared.AddPath(&source);
  shared.MovePathToEnd(&moved);
  shared.MovePathBefore(shared.Begin(), moved);

  SimplePath transformed;
  source.CopyTo(&transformed);
  transformed.Transform(Transform(in));
  DRect r;
  transformed.GetBounds(r);

  DRect rect;
  source.IsRectangle(Transform(in), in.Double(), in.Double(), rect);
}

void Linear(const SimplePath& source, FuzzInput& in) {
  LinearPath linear;
  const HRESULT refused = linear.AssignSimplePath(source);
  (void)refused;

  // Flattened first, so that the conversion takes it.
  SimplePath flat;
  source.CopyTo(&flat);
  if (CountCurves(flat) <= kMaxCurvesForFlatten) {
    flat.FlattenPath(in.Double(), in.Bool(), in.Bool(), in.Bool());
  } else {
    flat.FlattenPath(1.0, true, false, false);
  }
  linear.AssignSimplePath(flat);

  DRect r;
  linear.GetBounds(r);
  linear.QuickGetBounds(r);
  linear.AreCachedBoundsValid();
  const Transformation2D t = Transform(in);
  linear.QueryTransformedBoundsQuick(t, r);
  linear.IsRectangle(t, in.Double(), in.Double(), r);
  for (unsigned i = 0; i <= linear.FigureCount(); ++i) linear.GetFigurePointCount(i);
  linear.IsEveryFigureClosed();
  linear.IsEveryFigureOpen();

  LinearPath copy;
  linear.CopyTo(copy);
  copy.Reverse();
  copy.Transform(t);
  copy.AddPath(linear);
  copy.AddPath(copy);
  const HRESULT swapped = linear.Swap(copy);
  LATTIX_FUZZ_CHECK(swapped == 0 || (g_oom && swapped == E_OUTOFMEMORY));
  linear.Swap(copy);

  const double tol = in.Double();
  LinearPath filtered;
  linear.FilterClosePoints(tol, in.Bool(), filtered);
  linear.TransformAndFilterClosePoints(Transform(in), tol, false, filtered);
  copy.FilterClosePoints(tol, in.Bool(), copy);  // in place
  SimplePath filteredPath;
  linear.TransformAndFilterClosePoints(Transform(in), tol, false, filteredPath);

  const Transformation2D grid = Transform(in);
  const int shift = static_cast<int>(static_cast<std::int8_t>(in.U8()));
  LinearPath snapped;
  linear.TransformToGrid(Transform(in), grid, shift, in.Bool(), snapped);
  copy.TransformToGrid(Transform(in), grid, shift, in.Bool(), copy);

  SimplePath back;
  linear.CopyTo(back);
  back.AddPath(&linear);
  back.AddPath(&copy, Transform(in));

  copy.CloseAllFigures();
  copy.Clear(in.Bool());

  // Caller buffers of arbitrary size.
  alignas(8) unsigned char buffer[512];
  LinearPath inBuffer;
  const unsigned pts = in.Below(40), figs = in.Below(20);
  inBuffer.ReserveMemoryEx(pts, figs, buffer, in.U16() % sizeof buffer);
  inBuffer.ReserveMemory(in.Below(64), in.Below(64), in.Bool());
  inBuffer.AssignSimplePath(flat);
  inBuffer.Reverse();
}

// A cancellation callback that answers yes from its n-th poll on.
bool CancelAfter(void* data) {
  unsigned& left = *static_cast<unsigned*>(data);
  if (left == 0) return true;
  --left;
  return false;
}

void Flatten(const SimplePath& source, bool wellFormed, FuzzInput& in) {
  SimplePath path;
  source.CopyTo(&path);
  unsigned polls = in.Below(4);
  const bool cancel = in.Below(4) == 0;
  if (cancel) {
    CancelTracker* tracker = new CancelTracker(&CancelAfter, &polls);
    if (tracker != nullptr) {
      path.SetCancelTracker(tracker);
      tracker->Release();
    }
  }
  const double tol = in.Double();
  const bool adaptive = in.Bool(), filter = in.Bool(), reset = in.Bool();
  if (CountCurves(path) <= kMaxCurvesForFlatten) {
    const HRESULT r = path.FlattenPath(tol, adaptive, filter, reset);
    LATTIX_FUZZ_CHECK(r == 0 || (g_oom && r == E_OUTOFMEMORY) ||
                      (cancel && r == MakeHResult(0x80040207u)));
    if (wellFormed && r == 0) {
      // Every curve has become lines.
      for (TListIterator it = path.Begin(); it != path.End(); it = it.Next()) {
        const std::uint32_t code = it->Code();
        LATTIX_FUZZ_CHECK(code == PathElementLine || code == PathElementMove);
      }
    }
  } else {
    path.FlattenPath(0.5, adaptive, filter, reset);
  }
  path.SetCancelTracker(nullptr);
  DRect r;
  path.GetBounds(r);
  path.AreCachedBoundsValid();

  // Snapping (meant for flattened paths, but any path must be safe).
  SimplePath snapped;
  source.CopyTo(&snapped);
  const int shift = static_cast<int>(static_cast<std::int8_t>(in.U8()));
  snapped.TransformToGrid(Transform(in), Transform(in), shift, in.Bool());
  path.TransformToGrid(Transform(in), Transform(in), shift, in.Bool());
}

void Clip(const SimplePath& source, FuzzInput& in) {
  SimplePath path;
  source.CopyTo(&path);
  const DRect rect = Rect(in);
  const bool polyline = in.Bool();
  const int r = path.Clip(rect, polyline);
  LATTIX_FUZZ_CHECK(r == 0 || r == 1 || r == -1);
  DRect b;
  path.GetBounds(b);
}

void CleanUps(const SimplePath& source, FuzzInput& in) {
  SimplePath path;
  source.CopyTo(&path);
  RemoveZeroSizeCurves(path);
  SimplePath result;
  const double cosLimit = in.Double();
  const double minLength = in.Double();
  const int mode = static_cast<int>(in.U8()) - 128;
  SplitVertexManipulatorHelper(source, cosLimit, minLength, mode, result);
  SplitVertexManipulatorHelper(path, cosLimit, minLength, mode & 3, path);  // in place
  path.SaveToTextFile(L"/dev/null");
}

// Characters that matter to printf-style formats, and a few that do not.
constexpr wchar_t kFormatChars[] = L"%%%%%.*-+ #0123456789hlLIN6F4cCsSdioxXupeEfFgGaAnZw\x263a";

void FormatEstimate(FuzzInput& in) {
  wchar_t format[kMaxFormatChars + 1];
  const unsigned n = in.Below(kMaxFormatChars + 1);
  bool strings = false;
  for (unsigned i = 0; i < n; ++i) {
    const std::uint8_t b = in.U8();
    wchar_t c = b < 224 ? kFormatChars[b % (sizeof kFormatChars / sizeof(wchar_t) - 1)]
                        : static_cast<wchar_t>(b);
    if (c == 0) c = L'%';
    if (c == L's' || c == L'S') strings = true;
    format[i] = c;
  }
  format[n] = 0;

  // One slot per argument; a conversion takes at most three (width,
  // precision, value), so 3n + 3 slots always suffice.
  std::vector<std::uint64_t> slots(3 * n + 3);
  static const wchar_t kString[] = L"text";
  const unsigned mode = in.Below(3);
  for (std::uint64_t& s : slots) {
    if (mode == 0 && !strings) {
      s = in.U64();  // ints and doubles of any bits
    } else if (mode == 1) {
      s = reinterpret_cast<std::uintptr_t>(kString);  // every slot a valid string
    } else {
      s = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int8_t>(in.U8())));
      if (strings) s = 0;  // null strings
    }
  }
  EstimateFormatReqiredSize(format, reinterpret_cast<char*>(slots.data()));
  EstimateFormatReqiredSize(format, nullptr);
  EstimateFormatReqiredSize(nullptr, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  SimplePath path;
  const bool wellFormed = Build(in, path);
  Dump("built", path);
  LATTIX_FUZZ_CHECK(path.get_Size() < kMaxNodes + 4096);

  // One input in eight runs its queries with a memory budget that runs out.
  const std::uint8_t budget = in.U8();
  g_oom = (budget & 7) == 7;
  if (g_oom) SetFaultBudget(budget >> 3, kFaultAny, in.U8() % 8 + 1);

  Bounds(path, in);
  Copies(path, wellFormed, in);
  Linear(path, in);
  Flatten(path, wellFormed, in);
  Clip(path, in);
  CleanUps(path, in);
  FormatEstimate(in);
  WalkCurves(path, in);  // last: it may mark and append to the path
  ClearFaultBudget();
  g_oom = false;
  path.Clear();
  return 0;
}
