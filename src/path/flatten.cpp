// Curve flattening: uniform stepping by forward differences, adaptive halving
// on a fixed stack, conic stepping, and the in-place walk of SimplePath.
#include "path/flatten.h"

#include "platform/error.h"

#include <cmath>
#include <numbers>

namespace Lattix {

namespace {

constexpr std::uint32_t kLineCode = PathElementLine;

// Wang's bound needs n^2 >= x; above (2^15)^2 the count is the cap itself.
constexpr double kWangCapThreshold = 1073741824.0;  // 2^30

// The larger of two magnitudes, a NaN sticking once met (so a NaN control
// point gives a NaN bound and therefore a count of 1).
inline double MaxAbs(double m, double v) noexcept {
  const double a = std::fabs(v);
  return (a > m || a != a) ? a : m;
}

std::uint32_t CountFromWang(double x) noexcept {
  if (!(x > 1.0)) return 1;  // also NaN
  if (x > kWangCapThreshold) return kMaxFlattenPieces;
  std::uint32_t n = 1;
  while (static_cast<double>(n) * static_cast<double>(n) < x) n <<= 1;
  return n;
}

inline double Dot(double ax, double ay, double bx, double by) noexcept {
  return ax * bx + ay * by;
}

// Squared distance of q from the segment a-b, whose squared length len2 is
// not 0.
inline double SegmentDistance2(const DPoint& q, const DPoint& a,
                               const DPoint& b, double dx, double dy,
                               double len2) noexcept {
  const double vx = q.x - a.x;
  const double vy = q.y - a.y;
  const double t = Dot(vx, vy, dx, dy);
  if (t < 0.0) return Dot(vx, vy, vx, vy);
  if (t > len2) {
    const double wx = q.x - b.x;
    const double wy = q.y - b.y;
    return Dot(wx, wy, wx, wy);
  }
  const double c = vx * dy - vy * dx;
  return c * c / len2;
}

// NotEnoughMemory first, then the caller's tracker.
HRESULT CheckPath(const SimplePath& path) {
  if (path.NotEnoughMemory()) return MakeError(E_OUTOFMEMORY);
  if (path.IsCanceled()) return MakeError(kFlattenCancelled);
  return S_OK;
}

// Counts one step; every 32768th step checks the path.
inline HRESULT Step(std::uint32_t& counter, const SimplePath& path) {
  if ((counter++ & kFlattenCheckMask) != 0) return S_OK;
  return CheckPath(path);
}

inline void InsertFlattened(SimplePath& path, TListIterator pos,
                            const DPoint& p) noexcept {
  path.InsertElement(pos, kFlattenedLineType, p);
}

template <bool kQuad>
HRESULT RunStack(TFlattenStack& stack) {
  const std::uint32_t cap = stack.capacity;
  if (cap == 0) return S_OK;
  SimplePath& path = *stack.path;
  PathElementList& list = path.GetList();
  std::uint32_t i = cap - 1;
  stack.entries[i].depth = 0;  // the pushed curve itself
  while (i < cap) {
    TFlattenPiece& piece = stack.entries[i];
    const std::uint32_t answer = kQuad ? IsQuadFlat(piece, stack.tolerance)
                                       : IsCubicFlat(piece, stack.tolerance);
    if (answer >= 2 && i > 0 && piece.depth < kMaxFlattenDepth) {
      TFlattenPiece& first = stack.entries[i - 1];
      if (kQuad) {
        SplitQuadHalf(piece, first);
      } else {
        SplitCubicHalf(piece, first);
      }
      first.lastPiece = 0;
      --i;
    } else {
      if (piece.lastPiece == 0) {
        const TListIterator at = list.InsertBefore(
            stack.insertPos, PathElement{piece.p[3], kFlattenedLineType, 0});
        // Pushed end first: the next point lies nearer the curve's start.
        if (stack.reversed && !at.IsNull()) stack.insertPos = at;
      }
      ++i;
    }
    const HRESULT hr = Step(stack.counter, path);
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

// Inserts the n - 1 points after start before pos, each one moved on from
// the last by advance (which also carries the differences forward).
template <class Advance>
HRESULT InsertSteps(DPoint p, std::uint32_t n, SimplePath& path, TListIterator pos,
                    std::uint32_t& counter, Advance advance) {
  for (std::uint32_t j = 1; j < n; ++j) {
    advance(p);
    InsertFlattened(path, pos, p);
    const HRESULT hr = Step(counter, path);
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

// Forward differencing of n equal parameter steps; the n - 1 interior points
// go before pos.
HRESULT StepCubic(const DPoint& p0, const DPoint& p1, const DPoint& p2,
                  const DPoint& p3, double tolerance, SimplePath& path,
                  TListIterator pos, std::uint32_t& counter) {
  const std::uint32_t n = CubicSegmentCount(p0, p1, p2, p3, tolerance);
  if (n <= 1) return S_OK;
  const double h = 1.0 / static_cast<double>(n);
  const double h2 = h * h;
  const double h3 = h2 * h;
  const double a1x = 3.0 * (p1.x - p0.x), a1y = 3.0 * (p1.y - p0.y);
  const double a2x = 3.0 * (p2.x - 2.0 * p1.x + p0.x);
  const double a2y = 3.0 * (p2.y - 2.0 * p1.y + p0.y);
  const double a3x = p3.x - 3.0 * p2.x + 3.0 * p1.x - p0.x;
  const double a3y = p3.y - 3.0 * p2.y + 3.0 * p1.y - p0.y;
  double d1x = a3x * h3 + a2x * h2 + a1x * h;
  double d1y = a3y * h3 + a2y * h2 + a1y * h;
  double d2x = 6.0 * a3x * h3 + 2.0 * a2x * h2;
  double d2y = 6.0 * a3y * h3 + 2.0 * a2y * h2;
  const double d3x = 6.0 * a3x * h3;
  const double d3y = 6.0 * a3y * h3;
  return InsertSteps(p0, n, path, pos, counter, [&](DPoint& p) {
    p.x += d1x;
    p.y += d1y;
    d1x += d2x;
    d1y += d2y;
    d2x += d3x;
    d2y += d3y;
  });
}

HRESULT StepQuad(const DPoint& p0, const DPoint& p1, const DPoint& p2,
                 double tolerance, SimplePath& path, TListIterator pos,
                 std::uint32_t& counter) {
  const std::uint32_t n = QuadSegmentCount(p0, p1, p2, tolerance);
  if (n <= 1) return S_OK;
  const double h = 1.0 / static_cast<double>(n);
  const double h2 = h * h;
  const double a1x = 2.0 * (p1.x - p0.x), a1y = 2.0 * (p1.y - p0.y);
  const double a2x = p0.x - 2.0 * p1.x + p2.x;
  const double a2y = p0.y - 2.0 * p1.y + p2.y;
  double d1x = a2x * h2 + a1x * h;
  double d1y = a2y * h2 + a1y * h;
  const double d2x = 2.0 * a2x * h2;
  const double d2y = 2.0 * a2y * h2;
  return InsertSteps(p0, n, path, pos, counter, [&](DPoint& p) {
    p.x += d1x;
    p.y += d1y;
    d1x += d2x;
    d1y += d2y;
  });
}

inline void SetCode(PathElement& e, std::uint32_t code) noexcept {
  e.type = (e.type & ~kPathTypeMask) | code;
}

// Whether the count nodes from it on exist and all carry code.
bool HasRun(TListIterator it, TListIterator end, std::uint32_t code,
            int count) noexcept {
  for (int k = 0; k < count; ++k, ++it) {
    if (it == end || it->Code() != code) return false;
  }
  return true;
}

}  // namespace

// ---- segment counts and arc steps -------------------------------------------

std::uint32_t CubicSegmentCount(const DPoint& p0, const DPoint& p1,
                                const DPoint& p2, const DPoint& p3,
                                double tolerance) noexcept {
  double m = 0.0;
  m = MaxAbs(m, p0.x - 2.0 * p1.x + p2.x);
  m = MaxAbs(m, p0.y - 2.0 * p1.y + p2.y);
  m = MaxAbs(m, p1.x - 2.0 * p2.x + p3.x);
  m = MaxAbs(m, p1.y - 2.0 * p2.y + p3.y);
  return CountFromWang(0.75 * m / tolerance);
}

std::uint32_t QuadSegmentCount(const DPoint& p0, const DPoint& p1,
                               const DPoint& p2, double tolerance) noexcept {
  double m = 0.0;
  m = MaxAbs(m, p0.x - 2.0 * p1.x + p2.x);
  m = MaxAbs(m, p0.y - 2.0 * p1.y + p2.y);
  return CountFromWang(0.25 * m / tolerance);
}

double ComputeArcStep(TArcStepper& stepper, double radius,
                      double tolerance) noexcept {
  constexpr double kPi = std::numbers::pi;
  stepper.radius = radius;
  // k is the reciprocal of half the angle whose chord stays within the
  // tolerance of the arc: cos(angle / 2) = 1 - tolerance / radius.
  const double k =
      tolerance >= radius ? kPi / 2.0 : 1.0 / std::acos(1.0 - tolerance / radius);
  stepper.k = k;
  const double x = k * (kPi / 2.0);
  std::uint32_t n = 2;
  if (!(x <= static_cast<double>(kMaxFlattenPieces))) {
    // A zero, negative or NaN tolerance (or radius) asks for infinitely many
    // steps; give the finest the bound allows.
    n = kMaxFlattenPieces;
  } else {
    const double steps = std::ceil(x);
    while (static_cast<double>(n) < steps) n <<= 1;
  }
  stepper.stepAngle = kPi / static_cast<double>(n);
  stepper.sinStep = std::sin(stepper.stepAngle);
  stepper.cosStep = std::cos(stepper.stepAngle);
  return stepper.cosStep;
}

// ---- flatness tests and halving ---------------------------------------------

std::uint32_t IsCubicFlat(const TFlattenPiece& piece,
                          double tolerance) noexcept {
  const DPoint& p0 = piece.p[0];
  const DPoint& p3 = piece.p[3];
  const double dx = p3.x - p0.x;
  const double dy = p3.y - p0.y;
  const double len2 = Dot(dx, dy, dx, dy);
  if (len2 == 0.0) {
    return CubicSegmentCount(p0, piece.p[1], piece.p[2], p3, tolerance);
  }
  const double tol2 = tolerance * tolerance;
  if (SegmentDistance2(piece.p[1], p0, p3, dx, dy, len2) > tol2) return 2;
  if (SegmentDistance2(piece.p[2], p0, p3, dx, dy, len2) > tol2) return 2;
  return 1;
}

std::uint32_t IsQuadFlat(const TFlattenPiece& piece,
                         double tolerance) noexcept {
  const DPoint& p0 = piece.p[0];
  const DPoint& p3 = piece.p[3];
  const double dx = p3.x - p0.x;
  const double dy = p3.y - p0.y;
  const double len2 = Dot(dx, dy, dx, dy);
  if (len2 == 0.0) return QuadSegmentCount(p0, piece.p[1], p3, tolerance);
  const double tol2 = tolerance * tolerance;
  return SegmentDistance2(piece.p[1], p0, p3, dx, dy, len2) > tol2 ? 2 : 1;
}

void SplitCubicHalf(TFlattenPiece& piece, TFlattenPiece& firstHalf) noexcept {
  const DPoint p0 = piece.p[0], p1 = piece.p[1], p2 = piece.p[2],
               p3 = piece.p[3];
  const DPoint m{(p0.x + p3.x) * 0.125 + 3.0 * (p1.x + p2.x) * 0.125,
                 (p0.y + p3.y) * 0.125 + 3.0 * (p1.y + p2.y) * 0.125};
  firstHalf.p[0] = p0;
  firstHalf.p[1] = DPoint{(p0.x + p1.x) * 0.5, (p0.y + p1.y) * 0.5};
  firstHalf.p[2] = DPoint{(p0.x + 2.0 * p1.x + p2.x) * 0.25,
                          (p0.y + 2.0 * p1.y + p2.y) * 0.25};
  firstHalf.p[3] = m;
  piece.p[0] = m;
  piece.p[1] = DPoint{(p1.x + 2.0 * p2.x + p3.x) * 0.25,
                      (p1.y + 2.0 * p2.y + p3.y) * 0.25};
  piece.p[2] = DPoint{(p2.x + p3.x) * 0.5, (p2.y + p3.y) * 0.5};
  piece.depth = firstHalf.depth = static_cast<std::uint8_t>(piece.depth + 1);
}

void SplitQuadHalf(TFlattenPiece& piece, TFlattenPiece& firstHalf) noexcept {
  const DPoint p0 = piece.p[0], p1 = piece.p[1], p3 = piece.p[3];
  const DPoint m{(p0.x + p3.x) * 0.25 + p1.x * 0.5,
                 (p0.y + p3.y) * 0.25 + p1.y * 0.5};
  firstHalf.p[0] = p0;
  firstHalf.p[1] = DPoint{(p0.x + p1.x) * 0.5, (p0.y + p1.y) * 0.5};
  firstHalf.p[2] = firstHalf.p[1];
  firstHalf.p[3] = m;
  piece.p[0] = m;
  piece.p[1] = DPoint{(p1.x + p3.x) * 0.5, (p1.y + p3.y) * 0.5};
  piece.p[2] = piece.p[1];
  piece.depth = firstHalf.depth = static_cast<std::uint8_t>(piece.depth + 1);
}

// ---- adaptive stack -----------------------------------------------------------

HRESULT RunCubicStack(TFlattenStack& stack) { return RunStack<false>(stack); }

HRESULT RunQuadStack(TFlattenStack& stack) { return RunStack<true>(stack); }

HRESULT FlattenCubicAdaptive(TFlattenStack& stack, const double points[8],
                             SimplePath* path, TListIterator pos) {
  const DPoint p0{points[0], points[1]}, p1{points[2], points[3]},
      p2{points[4], points[5]}, p3{points[6], points[7]};
  stack.length = 0.0;
  stack.path = path;
  stack.insertPos = pos;
  // Canonical direction: the lower end (then the left one, then the lower
  // first control point) comes first, so a curve and its reverse put the same
  // points on the stack.
  bool reversed = p0.y > p3.y;
  if (p0.y == p3.y) {
    if (p0.x != p3.x) {
      reversed = p0.x > p3.x;
    } else {
      reversed = p1.y > p2.y || (p1.y == p2.y && p1.x > p2.x);
    }
  }
  stack.reversed = reversed;
  TFlattenPiece& top = stack.entries[stack.capacity - 1];
  if (reversed) {
    top.p[0] = p3;
    top.p[1] = p2;
    top.p[2] = p1;
    top.p[3] = p0;
  } else {
    top.p[0] = p0;
    top.p[1] = p1;
    top.p[2] = p2;
    top.p[3] = p3;
  }
  top.lastPiece = 1;
  return RunCubicStack(stack);
}

HRESULT FlattenQuadAdaptive(TFlattenStack& stack, const DPoint& p0,
                            const DPoint& p1, const DPoint& p2,
                            SimplePath* path, TListIterator pos) {
  stack.length = 0.0;
  stack.path = path;
  stack.insertPos = pos;
  const bool reversed = p0.y > p2.y || (p0.y == p2.y && p0.x > p2.x);
  stack.reversed = reversed;
  TFlattenPiece& top = stack.entries[stack.capacity - 1];
  top.p[0] = reversed ? p2 : p0;
  top.p[1] = p1;
  top.p[3] = reversed ? p0 : p2;
  top.p[2] = top.p[1];
  top.lastPiece = 1;
  return RunQuadStack(stack);
}

// ---- conics -------------------------------------------------------------------

namespace {

// An exponent e for which 2^e equal parameter steps provably keep the conic
// (p0, p1, p2, weight w > 0) within tolerance of its chords: a piece of
// parameter length h strays at most h^2 / 8 max|R''| from its chord, and with
// R = C + F / D about the chord's midpoint C, F(t) = (2t - 1) b / 2 +
// 2wt(1 - t) k (b the chord, k = p1 - C) and D(t) = 1 + 2(w - 1)t(1 - t),
// the bounds of F, D and their derivatives bound R''.  Symmetric in the two
// ends.  kMaxConicExponent + 1 when nothing can be proved (a NaN, or more
// steps than the bound allows).
std::uint32_t ConicSafeExponent(const DPoint& p0, const DPoint& p1,
                                const DPoint& p2, double w,
                                double tolerance) noexcept {
  const double bx = p2.x - p0.x;
  const double by = p2.y - p0.y;
  const double kx = p1.x - 0.5 * (p0.x + p2.x);
  const double ky = p1.y - 0.5 * (p0.y + p2.y);
  const double b = std::sqrt(Dot(bx, by, bx, by));
  const double k = std::sqrt(Dot(kx, ky, kx, ky));
  const double dmin = w < 1.0 ? 0.5 * (1.0 + w) : 1.0;  // least D
  const double d1 = 2.0 * std::fabs(w - 1.0);            // largest |D'|
  const double d2 = 2.0 * d1;                            // |D''|
  const double g0 = (0.5 * b + 0.5 * w * k) / dmin;      // |F / D|
  const double g1 = ((b + 2.0 * w * k) + g0 * d1) / dmin;  // |(F / D)'|
  const double g2 = ((4.0 * w * k) + 2.0 * g1 * d1 + g0 * d2) / dmin;
  const double x = g2 / (8.0 * tolerance);  // n^2 >= x
  std::uint32_t e = 0;
  double n2 = 1.0;
  while (!(n2 >= x)) {  // a NaN x never passes
    if (++e > kMaxConicExponent) return kMaxConicExponent + 1;
    n2 *= 4.0;
  }
  return e;
}

// Whether each of the n pieces of equal parameter length of the conic
// (p0, p1, p2, weight w > 0) lies within tol (tol2 = tol^2) of its chord.
// Each piece is a conic of its own: its ends E0, E2 and control point E1 are
// the blossom values of the homogeneous points (p0, 1), (w p1, w), (p2, 1) at
// the piece's parameters, and in standard form its weight is
// E1.w / sqrt(E0.w E2.w).  Its reach from the chord is measured as for the
// whole conic in FlattenConicInterior, in homogeneous terms (every quantity
// below is the plain one times a positive product of the weights, which the
// comparisons carry), so no division is needed.  Everything is computed
// symmetrically in the two ends, so the conic and its reverse get the same
// answer.  A NaN measure counts as within.
bool ConicPiecesWithin(const DPoint& p0, const DPoint& p1, const DPoint& p2,
                       double w, std::uint32_t n, double tol2) noexcept {
  const double h = 1.0 / static_cast<double>(n);
  const double wx = w * p1.x;
  const double wy = w * p1.y;
  struct H {
    double x, y, w;
  };
  // The homogeneous point at t.
  auto at = [&](double t) {
    const double u = 1.0 - t;
    const double a = u * u;
    const double b = u * t + t * u;
    const double c = t * t;
    return H{(a * p0.x + c * p2.x) + b * wx, (a * p0.y + c * p2.y) + b * wy,
             (a + c) + b * w};
  };
  // The blossom at (t0, t1) of a quadratic is the mean of its values there
  // less a (t1 - t0)^2 / 2, a its leading coefficient.
  const double q = 0.5 * h * h;
  const H lead{((p0.x + p2.x) - 2.0 * wx) * q, ((p0.y + p2.y) - 2.0 * wy) * q,
               (2.0 - 2.0 * w) * q};
  H e0 = at(0.0);
  for (std::uint32_t j = 0; j < n; ++j) {
    const H e2 = at(static_cast<double>(j + 1) * h);
    const H e1{0.5 * (e0.x + e2.x) - lead.x, 0.5 * (e0.y + e2.y) - lead.y,
               0.5 * (e0.w + e2.w) - lead.w};
    const double w02 = e0.w * e2.w;
    // The chord Q2 - Q0, times w02.
    const double dx = e2.x * e0.w - e0.x * e2.w;
    const double dy = e2.y * e0.w - e0.y * e2.w;
    const double len2 = Dot(dx, dy, dx, dy);
    // The control point K minus the chord's midpoint, times 2 w02 e1.w.
    const double kx = 2.0 * w02 * e1.x - e1.w * (e0.x * e2.w + e2.x * e0.w);
    const double ky = 2.0 * w02 * e1.y - e1.w * (e0.y * e2.w + e2.y * e0.w);
    // K projects onto the chord when |(K - mid) . chord| <= |chord|^2 / 2,
    // here sk against e1.w len2.
    const double sk = Dot(kx, ky, dx, dy);
    const double band = e1.w * len2;
    bool far;
    if (len2 == 0.0 || sk < -band || sk > band) {
      // |K - Q|^2 > tol^2 for the end Q beyond which K projects.
      const H& q = sk > band ? e2 : e0;
      const double ex = e1.x * q.w - q.x * e1.w;
      const double ey = e1.y * q.w - q.y * e1.w;
      const double scale = e1.w * q.w;
      far = Dot(ex, ey, ex, ey) > tol2 * (scale * scale);
    } else {
      // The midpoint's distance from the chord line is
      // |cross| / (2 w02 (sqrt(w02) + e1.w) |chord|).
      const double cross = dx * ky - dy * kx;
      const double c2 = cross * cross;
      const double base = tol2 * 4.0 * (w02 * w02) * len2;
      // Within even with sqrt(w02) left out of the denominator: no root needed.
      far = c2 > base * (e1.w * e1.w);
      if (far) {
        const double g = std::sqrt(w02) + e1.w;
        far = c2 > base * (g * g);
      }
    }
    if (far) return false;
    e0 = e2;
  }
  return true;
}

}  // namespace

std::uint32_t ConicStepExponent(double c) noexcept {
  std::uint32_t e = 1;
  double bound = 1.0;  // 0.08^(e - 1)
  // Each doubling of the step count cuts the chord error of a conic piece by
  // about four; 0.08 keeps a margin over the squared ratio.
  while (e < kMaxConicExponent && bound > c) {
    ++e;
    bound *= 0.08;
  }
  return e;
}

HRESULT FlattenConicInterior(const DPoint& start, const DPoint& end,
                             const DPoint& control, double weight,
                             double tolerance, SimplePath* path,
                             TListIterator pos) {
  const DPoint& p0 = start;
  const DPoint& p1 = control;
  const DPoint& p2 = end;
  if (p0.x == p2.x && p0.y == p2.y) return S_OK;
  // Everything below is computed symmetrically in the two ends (midpoint of
  // the chord, products t*u), so that the conic and its reverse give the same
  // points.
  const double cx = 0.5 * (p0.x + p2.x);
  const double cy = 0.5 * (p0.y + p2.y);
  const double mx = (cx + weight * p1.x) / (1.0 + weight);
  const double my = (cy + weight * p1.y) / (1.0 + weight);
  const double dx = p2.x - p0.x;
  const double dy = p2.y - p0.y;
  const double len2 = Dot(dx, dy, dx, dy);
  const double mcx = mx - cx;
  const double mcy = my - cy;
  const double cross = dx * mcy - dy * mcx;
  const double line2 = cross * cross / len2;
  const double tol2 = tolerance * tolerance;
  // The arc lies in the triangle of its three points, and its distance from
  // the chord line is largest at its midpoint.  So when the control point
  // projects onto the chord, the midpoint's distance from the chord line is
  // the arc's farthest reach from the chord; otherwise the arc may run past
  // an end, and the control point's distance from that end bounds its reach.
  const double kcx = p1.x - cx;
  const double kcy = p1.y - cy;
  const double sk = Dot(kcx, kcy, dx, dy);  // (projection - 1/2) * len2
  double reach2 = line2;
  if (sk < -0.5 * len2) {
    const double ex = p1.x - p0.x, ey = p1.y - p0.y;
    reach2 = Dot(ex, ey, ex, ey);
  } else if (sk > 0.5 * len2) {
    const double ex = p1.x - p2.x, ey = p1.y - p2.y;
    reach2 = Dot(ex, ey, ex, ey);
  }
  if (tol2 > reach2) return S_OK;
  std::uint32_t e = ConicStepExponent(tol2 / line2);
  // That exponent takes the arc's bend as spread evenly over its parameter.
  // A lopsided or strongly eccentric arc bends more in places, so the count
  // is doubled until every piece lies within the tolerance of its chord.
  // Most arcs are proved safe at once; the others are checked piece by
  // piece, up to the count that is proved safe.
  if (weight > 0.0) {
    const std::uint32_t safe =
        ConicSafeExponent(p0, p1, p2, weight, tolerance);
    while (e < safe && e < kMaxConicExponent &&
           !ConicPiecesWithin(p0, p1, p2, weight, 1u << e, tol2)) {
      ++e;
    }
  }
  const std::uint32_t n = 1u << e;
  const double h = 1.0 / static_cast<double>(n);
  const double w2 = 2.0 * weight;
  double t = 0.0;
  for (std::uint32_t j = 1; j < n; ++j) {
    t += h;  // exact: a multiple of a power of two below 1
    const double u = 1.0 - t;
    const double a = u * u;
    const double b = t * t;
    const double k = w2 * (t * u);
    const double den = (a + b) + k;
    const DPoint q{((a * p0.x + b * p2.x) + k * p1.x) / den,
                   ((a * p0.y + b * p2.y) + k * p1.y) / den};
    InsertFlattened(*path, pos, q);
    if ((j & kFlattenCheckMask) == 0) {
      const HRESULT hr = CheckPath(*path);
      if (hr != S_OK) return hr;
    }
  }
  return S_OK;
}

HRESULT FlattenConic(const DPoint& start, const DPoint& end,
                     const DPoint& control, const double weightAndRotation[2],
                     double tolerance, bool closeFlag, SimplePath* path,
                     TListIterator pos) {
  const HRESULT hr = FlattenConicInterior(start, end, control,
                                          weightAndRotation[0], tolerance,
                                          path, pos);
  // The end point goes in even after a failed check, so the figure keeps its
  // end and its close flag.
  path->InsertElement(pos, closeFlag ? (kLineCode | kPathCloseFlag) : kLineCode,
                      end);
  if (hr != S_OK) return hr;
  if (path->NotEnoughMemory()) return MakeError(E_OUTOFMEMORY);
  return S_OK;
}

// ---- the path walk --------------------------------------------------------------

namespace {

// Replaces every complete curve element by line nodes, in place.  A curve
// element cut short (by the end of the list, by a node of another code, or
// standing first in the list) is kept as line nodes.  On a failed check the
// walk stops at once; the path stays well formed: every curve already met
// has become line nodes ending at its end node.
template <bool kUniform>
HRESULT FlattenWalk(SimplePath& path, double tolerance,
                    std::uint32_t& curveTypes) {
  PathElementList& list = path.GetList();
  const TListIterator end = list.End();
  TFlattenStack stack;
  stack.tolerance = tolerance;
  stack.path = &path;
  stack.counter = 1;
  TListIterator it = list.Begin();
  while (it != end) {
    PathElement& e = *it;
    const std::uint32_t code = e.Code();
    const TListIterator prev = it.Prev();
    HRESULT hr = S_OK;
    TListIterator next;
    // A curve without a start or cut short before its count of nodes: its
    // first node becomes a line.
    const auto cutShort = [&](int nodes) {
      if (!prev.IsNull() && HasRun(it, end, code, nodes)) return false;
      SetCode(e, kLineCode);
      next = it.Next();
      return true;
    };
    switch (code) {
      case PathElementCubic: {
        if (cutShort(3)) break;
        const TListIterator c2 = it.Next();
        const TListIterator last = c2.Next();
        const DPoint p0 = prev->point, p1 = e.point, p2 = c2->point,
                     p3 = last->point;
        list.EraseRange(it, last);
        SetCode(*last, kLineCode);
        if (kUniform) {
          hr = StepCubic(p0, p1, p2, p3, tolerance, path, last, stack.counter);
        } else {
          const double pts[8] = {p0.x, p0.y, p1.x, p1.y,
                                 p2.x, p2.y, p3.x, p3.y};
          hr = FlattenCubicAdaptive(stack, pts, &path, last);
        }
        next = last.Next();
        break;
      }
      case PathElementQuadratic: {
        if (cutShort(2)) break;
        const TListIterator last = it.Next();
        const DPoint p0 = prev->point, p1 = e.point, p2 = last->point;
        list.Erase(it);
        SetCode(*last, kLineCode);
        if (kUniform) {
          hr = StepQuad(p0, p1, p2, tolerance, path, last, stack.counter);
        } else {
          hr = FlattenQuadAdaptive(stack, p0, p1, p2, &path, last);
        }
        next = last.Next();
        break;
      }
      case PathElementConic: {
        if (cutShort(5)) break;
        TListIterator last = it;
        for (int k = 0; k < 4; ++k) ++last;
        const DPoint p0 = prev->point;
        const double weight = e.point.x;
        const DPoint control = last.Prev()->point;
        const DPoint p2 = last->point;
        // The end node stays and keeps only its close flag; the four data
        // nodes go back to the pool.
        list.EraseRange(it, last);
        last->type = kLineCode | (last->type & kPathCloseFlag);
        hr = FlattenConicInterior(p0, p2, control, weight, tolerance, &path,
                                  last);
        next = last.Next();
        break;
      }
      default:
        next = it.Next();
        break;
    }
    // A flattened curve (or a cut-short one) is a line now; any other node
    // keeps its own code.
    const bool curve = code == PathElementCubic ||
                       code == PathElementQuadratic ||
                       code == PathElementConic;
    curveTypes |= curve ? kLineCode : code;
    if (hr == S_OK) hr = Step(stack.counter, path);
    if (hr != S_OK) return hr;
    it = next;
  }
  return S_OK;
}

}  // namespace

HRESULT SimplePath::FlattenPath(double tolerance, bool adaptive,
                                bool filterClosePoints, bool resetBounds) {
  // Zero, negative and NaN tolerances all ask for the finest flattening the
  // piece bound allows; a NaN must not reach the bounds inflation either.
  if (!(tolerance > 0.0)) tolerance = 0.0;
  if (!adaptive) {
    return FlattenPathSimple(tolerance, filterClosePoints, resetBounds);
  }
  return FlattenImpl(tolerance, false, filterClosePoints, resetBounds);
}

HRESULT SimplePath::FlattenPathSimple(double tolerance, bool filterClosePoints,
                                      bool resetBounds) {
  if (!(tolerance > 0.0)) tolerance = 0.0;
  return FlattenImpl(tolerance, true, filterClosePoints, resetBounds);
}

HRESULT SimplePath::FlattenImpl(double tolerance, bool uniform,
                                bool filterClosePoints, bool resetBounds) {
  bool changed = false;
  if (HasCurves()) {
    const std::uint32_t oldFlags = get_Flags();
    const DRect savedBounds = get_CachedBounds();
    const std::uint32_t savedState = get_CacheState();
    std::uint32_t flags = (oldFlags & kConvex) ? (kConvex | kGeomSimple) : 0u;
    flags |= oldFlags & (kReversed | kFillModeWinding);
    put_Flags(flags);
    ResetCachedBounds();
    if (!resetBounds) SetCachedBounds(savedBounds, savedState);

    std::uint32_t curveTypes = 0;
    HRESULT hr = uniform ? FlattenWalk<true>(*this, tolerance, curveTypes)
                         : FlattenWalk<false>(*this, tolerance, curveTypes);
    if (hr == S_OK && NotEnoughMemory()) hr = MakeError(E_OUTOFMEMORY);
    if (hr != S_OK) {
      // Partly flattened: curves not yet reached are still there, so the
      // header keeps their codes; the shape is no longer known.
      put_Flags((get_Flags() | curveTypes | (oldFlags & kCurveTypeMask)) &
                ~(kConvex | kGeomSimple));
      return hr;
    }
    AddCurveTypes(curveTypes);
    changed = true;
  }
  if (filterClosePoints && FilterClosePoints(tolerance, resetBounds)) {
    changed = true;
  }
  if (changed && get_CacheState() != kBoundsNone) {
    DRect r = get_CachedBounds();
    if (IsEmpty()) {
      r.SetEmpty();
    } else {
      r.Inflate(tolerance);
    }
    SetCachedBounds(r, get_CacheState());
  }
  return S_OK;
}

}  // namespace Lattix
