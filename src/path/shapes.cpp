// Cardinal splines and the closed-shape builders of SimplePath.
#include <lattix/simple_path.h>

#include <cmath>

namespace Lattix {
namespace {

constexpr double kThird = 0.3333333333333333;
// sqrt(2)/2: the weight of a conic quarter of an ellipse whose control point
// is the corner of the quarter's bounding box.
constexpr double kQuarterWeight = 0.7071067811865476;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;
// Sweeps in (0, kConvexSweepLimit) make convex pies.
constexpr double kConvexSweepLimit = 3.14159;

DPoint Add(const DPoint& a, const DPoint& b) { return DPoint{a.x + b.x, a.y + b.y}; }
DPoint Sub(const DPoint& a, const DPoint& b) { return DPoint{a.x - b.x, a.y - b.y}; }
DPoint Scale(const DPoint& a, double s) { return DPoint{a.x * s, a.y * s}; }
// (difference)*t*(1/3), multiplied in that order.
DPoint TangentTerm(const DPoint& difference, double tension) {
  return DPoint{difference.x * tension * kThird, difference.y * tension * kThird};
}

// The header state a closed-shape builder needs from before it drew.
struct ShapeEntry {
  bool wasEmpty;
  std::uint32_t cacheState;
  DRect bounds;
};

ShapeEntry Enter(const SimplePath& path) {
  return ShapeEntry{path.IsEmpty(), path.get_CacheState(), path.get_CachedBounds()};
}

// Extends the cached bounds the path had on entry by rect and restores their
// state (nothing when none were cached).
void UniteEntryBounds(SimplePath& path, const ShapeEntry& entry, const DRect& rect) {
  if (entry.cacheState == SimplePathData::kBoundsNone) return;
  DRect bounds = entry.bounds;
  bounds.Union(rect);
  path.SetCachedBounds(bounds, entry.cacheState);
}

// rect with its sides in order (the empty marker kept).
DRect Normalised(const DRect& rect) {
  DRect r;
  r.SetCorners(rect.xmin, rect.ymin, rect.xmax, rect.ymax);
  return r;
}

// Records the figure just added as the path's only figure: simple and
// convex, reversed as asked.
void MarkSimpleConvex(SimplePath& path, bool reversed) {
  path.put_IsConvex(true);  // convex and simple
  path.put_IsReversed(reversed);
}

void AppendQuad(SimplePath& path, const DPoint corners[4]) {
  path.MoveTo(corners[0]);
  path.LineTo(corners[1]);
  path.LineTo(corners[2]);
  path.LineTo(corners[3]);
  path.CloseFigure();
}

}  // namespace

void SimplePath::CardinalSplineTo(const DPoint* pts, unsigned count, double tension,
                                  bool smoothStart, bool closeFigure) noexcept {
  if (pts == nullptr || count == 0) return;
  if (IsEmpty()) {
    // No current point: the spline starts at its first point.
    MoveTo(pts[0]);
    if (count == 1) {
      if (closeFigure) CloseFigure();
      return;
    }
    CardinalSplineTo(pts + 1, count - 1, tension, smoothStart, closeFigure);
    return;
  }
  if (count < 2) {
    LineTo(pts[0]);
    if (closeFigure) CloseFigure();
    return;
  }
  AddCurveTypes(PathElementCubic);
  ResetCachedBounds();

  const double t = tension;
  TListIterator last = End();
  --last;
  const bool lastIsMove = last->IsMove();
  const DPoint c = last->point;

  // The points the spline runs through, the current point first: q(0) = c,
  // q(i) = pts[i - 1].
  auto q = [&](unsigned i) -> const DPoint& { return i == 0 ? c : pts[i - 1]; };
  auto segment = [&](const DPoint& s, const DPoint& e, const DPoint& before,
                     const DPoint& after) {
    AddElement(PathElementCubic, Add(s, TangentTerm(Sub(e, before), t)));
    AddElement(PathElementCubic, Sub(e, TangentTerm(Sub(after, s), t)));
    AddElement(PathElementCubic, e);
  };

  if (smoothStart && !lastIsMove && get_Size() > 1) {
    // Continue the previous element's tangent: its last control point is
    // reflected through c.
    TListIterator before = last;
    --before;
    const DPoint b = before->point;
    AddElement(PathElementCubic, Add(c, Sub(c, b)));
    AddElement(PathElementCubic, Sub(pts[0], TangentTerm(Sub(pts[1], c), t)));
    AddElement(PathElementCubic, pts[0]);
  } else {
    DPoint predecessor;
    if (closeFigure && lastIsMove) {
      // Wrap around: the spline is closed through c.
      predecessor = pts[count - 1];
    } else {
      predecessor = Sub(Scale(c, 2.0), pts[0]);
    }
    segment(c, pts[0], predecessor, pts[1]);
  }

  // Segments q(i) -> q(i + 1) for i = 1 .. count - 2; the last one, from
  // g = q(count - 1) to P = q(count), is written below.
  for (unsigned i = 1; i + 1 < count; ++i) segment(q(i), q(i + 1), q(i - 1), q(i + 2));
  const DPoint& f = q(count - 2);
  const DPoint& g = q(count - 1);
  const DPoint& p = q(count);

  if (!closeFigure) {
    // The phantom successor 2P - g.
    AddElement(PathElementCubic, Add(g, TangentTerm(Sub(p, f), t)));
    AddElement(PathElementCubic, Sub(p, TangentTerm(Scale(Sub(p, g), 2.0), t)));
    AddElement(PathElementCubic, p);
    return;
  }

  // The figure's move node (or the path's first node) and the node after it.
  TListIterator move = last;
  while (!move->IsMove() && move != Begin()) --move;
  const DPoint f0 = move->point;
  TListIterator afterMove = move;
  ++afterMove;
  DPoint f1 = f0;
  if (afterMove != End()) {
    f1 = afterMove->point;
    if (afterMove->Code() == PathElementConic) {
      // A conic's first node holds its weight; its control point is the
      // fourth node.
      TListIterator n = afterMove;
      for (int k = 0; k < 3 && n != End(); ++k) ++n;
      if (n != End()) f1 = n->point;
    }
  }
  AddElement(PathElementCubic, Add(g, TangentTerm(Sub(p, f), t)));
  AddElement(PathElementCubic, Sub(p, TangentTerm(Sub(f0, g), t)));
  AddElement(PathElementCubic, p);
  // The closing segment P -> F0 leaves F0 against the direction in which the
  // figure's first element leaves it, with the same handle: the spline runs
  // through F0 without a kink.  (With the wrap-around start that handle is
  // the cardinal one, (pts[0] - P)*t/3.)
  AddElement(PathElementCubic, Add(p, TangentTerm(Sub(f0, g), t)));
  AddElement(PathElementCubic, Sub(f0, Sub(f1, f0)));
  AddElement(PathElementCubic | kPathCloseFlag, f0);
  const std::uint64_t open = GetOpenFigureCntr();
  if (open != 0) SetOpenFigureCntr(open - 1);
}

void SimplePath::AddRect(const DRect& rect, bool reversed) noexcept {
  if (std::isnan(rect.xmin)) return;
  const ShapeEntry entry = Enter(*this);
  const DRect r = Normalised(rect);
  DPoint corners[4];
  if (!reversed) {
    corners[0] = DPoint{rect.xmin, rect.ymin};
    corners[1] = DPoint{rect.xmax, rect.ymin};
    corners[2] = DPoint{rect.xmax, rect.ymax};
    corners[3] = DPoint{rect.xmin, rect.ymax};
  } else {
    corners[0] = DPoint{rect.xmin, rect.ymax};
    corners[1] = DPoint{rect.xmax, rect.ymax};
    corners[2] = DPoint{rect.xmax, rect.ymin};
    corners[3] = DPoint{rect.xmin, rect.ymin};
  }
  AppendQuad(*this, corners);
  if (entry.wasEmpty && rect.xmin != rect.xmax && rect.ymin != rect.ymax) {
    MarkSimpleConvex(*this, reversed);
    SetExactBounds(r);
  } else {
    Modified();
    UniteEntryBounds(*this, entry, r);
  }
}

void SimplePath::AddRoundRect(const DRect& rect, double cornerWidth, double cornerHeight,
                              bool reversed) noexcept {
  const ShapeEntry entry = Enter(*this);
  if (!std::isnan(rect.xmin)) {
    const double x0 = rect.xmin, y0 = rect.ymin, x1 = rect.xmax, y1 = rect.ymax;
    const double rx = std::fmin(std::fabs(cornerWidth), x1 - x0) * 0.5;
    const double ry = std::fmin(std::fabs(cornerHeight), y1 - y0) * 0.5;
    const DPoint radii{rx, ry};
    const DPoint q[8] = {{x0, y0 + ry}, {x0 + rx, y0}, {x1 - rx, y0}, {x1, y0 + ry},
                         {x1, y1 - ry}, {x1 - rx, y1}, {x0 + rx, y1}, {x0, y1 - ry}};
    const DPoint m[4] = {{x0 + rx, y0 + ry}, {x1 - rx, y0 + ry}, {x1 - rx, y1 - ry},
                         {x0 + rx, y1 - ry}};
    if (!reversed) {
      MoveTo(q[0]);
      ArcTo(q[1], radii, m[0], 0.0, false, ArcTypeDefault);
      LineTo(q[2]);
      ArcTo(q[3], radii, m[1], 0.0, false, ArcTypeDefault);
      LineTo(q[4]);
      ArcTo(q[5], radii, m[2], 0.0, false, ArcTypeDefault);
      LineTo(q[6]);
      ArcTo(q[7], radii, m[3], 0.0, false, ArcTypeDefault);
    } else {
      MoveTo(q[7]);
      ArcTo(q[6], radii, m[3], 0.0, true, ArcTypeDefault);
      LineTo(q[5]);
      ArcTo(q[4], radii, m[2], 0.0, true, ArcTypeDefault);
      LineTo(q[3]);
      ArcTo(q[2], radii, m[1], 0.0, true, ArcTypeDefault);
      LineTo(q[1]);
      ArcTo(q[0], radii, m[0], 0.0, true, ArcTypeDefault);
    }
    CloseFigure();
  }
  const DRect r = Normalised(rect);
  if (entry.wasEmpty) {
    MarkSimpleConvex(*this, reversed);
    SetExactBounds(r);
  } else {
    Modified();
    UniteEntryBounds(*this, entry, r);
  }
}

bool SimplePath::AddEllipse(const DPoint& centre, const DPoint& radii, double rotation,
                            bool reversed) noexcept {
  const double cx = centre.x, cy = centre.y, rx = radii.x, ry = radii.y;
  const double phi = rotation;
  if (rx == 0.0) {
    const DRect box{cx - rx, cy - ry, cx + rx, cy + ry};
    if (phi == 0.0) {
      AddRect(box, false);
      return true;
    }
    const ShapeEntry entry = Enter(*this);
    const double co = std::cos(phi);
    const double si = std::sin(phi);
    const Transformation2D turn{co, -si, cx - cx * co + cy * si,
                                si, co,  cy - cx * si - cy * co};
    DPoint corners[4] = {{box.xmin, box.ymin}, {box.xmax, box.ymin},
                         {box.xmax, box.ymax}, {box.xmin, box.ymax}};
    TransformPoints(turn, corners, 4);
    AppendQuad(*this, corners);
    Modified();
    if (entry.cacheState != kBoundsNone) {
      DRect bounds = entry.bounds;
      bounds.AddPoints(corners, 4);
      SetCachedBounds(bounds, entry.cacheState);
    }
    return true;
  }

  const ShapeEntry entry = Enter(*this);
  const double sx = reversed ? -rx : rx;
  DPoint p[9] = {{0.0, ry},  {-sx, ry},  {-sx, 0.0}, {-sx, -ry}, {0.0, -ry},
                 {sx, -ry},  {sx, 0.0},  {sx, ry},   {0.0, ry}};
  if (phi != 0.0) {  // a NaN rotation too
    const double co = std::cos(phi);
    const double si = std::sin(phi);
    TransformPoints(Transformation2D{co, -si, 0.0, si, co, 0.0}, p, 9);
  }
  TransformPoints(Transformation2D::Translation(cx, cy), p, 9);
  MoveTo(p[0]);
  for (int i = 0; i < 4; ++i) {
    NURBSArcToEx(kQuarterWeight, p[2 * i + 1], p[2 * i + 2], phi, centre, radii);
  }
  CloseFigure();
  if (entry.wasEmpty) {
    MarkSimpleConvex(*this, reversed);
    DRect bounds;
    GetPointArrayBounds(bounds, p, 9);
    SetCachedBounds(bounds, kBoundsQuick);
  } else {
    Modified();
    if (entry.cacheState != kBoundsNone) {
      DRect bounds = entry.bounds;
      bounds.AddPoints(p, 9);
      SetCachedBounds(bounds, kBoundsQuick);
    }
  }
  return true;
}

bool SimplePath::AddPie(const DRect& rect, double startAngle, double sweepAngle,
                        bool reversed) noexcept {
  if (std::isnan(rect.xmin)) return true;
  const bool wasEmpty = IsEmpty();
  const double rx = (rect.xmax - rect.xmin) * 0.5;
  const double ry = (rect.ymax - rect.ymin) * 0.5;
  const DPoint centre{(rect.xmin + rect.xmax) * 0.5, (rect.ymin + rect.ymax) * 0.5};
  if (rx == 0.0 || ry == 0.0) {
    AddRect(DRect{centre.x, centre.y, centre.x, centre.y}, false);
    return true;
  }
  ResetCachedBounds();
  // The points of the ellipse in the polar directions of the two angles.
  auto polar = [&](double theta) {
    const double co = std::cos(theta);
    const double si = std::sin(theta);
    const double r = rx * ry / std::sqrt(rx * rx * si * si + ry * ry * co * co);
    return DPoint{centre.x + r * co, centre.y + r * si};
  };
  const DPoint s = polar(startAngle);
  const DPoint e = polar(startAngle + sweepAngle);
  double rotation = 0.0;
  DPoint radii{rx, ry};
  if (rx < ry) {
    rotation = kHalfPi;
    radii = DPoint{ry, rx};
  }
  MoveTo(centre);
  if (!reversed) {
    LineTo(s);
    ArcTo(e, radii, centre, rotation, false, ArcTypeDefault);
  } else {
    LineTo(e);
    ArcTo(s, radii, centre, rotation, true, ArcTypeDefault);
  }
  CloseFigure();
  if (wasEmpty) {
    double b = sweepAngle;
    if (b < 0.0 || b > kConvexSweepLimit) {
      b = std::fmod(b, kTwoPi);
      if (b < 0.0) b += kTwoPi;
    }
    if (b > 0.0 && b < kConvexSweepLimit) {
      put_IsConvex(true);
    } else {
      put_IsConvex(false);
    }
    put_IsReversed(reversed);
  } else {
    Modified();
  }
  return true;
}

}  // namespace Lattix
