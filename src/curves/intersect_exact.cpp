#include "curves/intersect_exact.h"

#include <atomic>
#include <cmath>

#include "curves/exact_polynom.h"
#include "curves/rational.h"

namespace Lattix {

// --- escalation counts ----------------------------------------------------------

namespace {

std::atomic<std::uint64_t> g_segmentExact{0};
std::atomic<std::uint64_t> g_curvesExact{0};
std::atomic<std::uint64_t> g_subdivisionRuns{0};
std::atomic<std::uint64_t> g_subdivisionToExact{0};
std::atomic<std::uint64_t> g_tangentToExact{0};

}  // namespace

namespace intersect_detail {
void Count(ECount what) noexcept {
  switch (what) {
    case ECount::kSegmentExact:
      g_segmentExact.fetch_add(1, std::memory_order_relaxed);
      break;
    case ECount::kCurvesExact:
      g_curvesExact.fetch_add(1, std::memory_order_relaxed);
      break;
    case ECount::kSubdivisionRun:
      g_subdivisionRuns.fetch_add(1, std::memory_order_relaxed);
      break;
    case ECount::kSubdivisionToExact:
      g_subdivisionToExact.fetch_add(1, std::memory_order_relaxed);
      break;
    case ECount::kTangentToExact:
      g_tangentToExact.fetch_add(1, std::memory_order_relaxed);
      break;
  }
}
}  // namespace intersect_detail

TExactIntersectionCounts GetExactIntersectionCounts() noexcept {
  TExactIntersectionCounts c;
  c.segmentExact = g_segmentExact.load(std::memory_order_relaxed);
  c.curvesExact = g_curvesExact.load(std::memory_order_relaxed);
  c.subdivisionRuns = g_subdivisionRuns.load(std::memory_order_relaxed);
  c.subdivisionToExact = g_subdivisionToExact.load(std::memory_order_relaxed);
  c.tangentToExact = g_tangentToExact.load(std::memory_order_relaxed);
  return c;
}

void ResetExactIntersectionCounts() noexcept {
  g_segmentExact.store(0, std::memory_order_relaxed);
  g_curvesExact.store(0, std::memory_order_relaxed);
  g_subdivisionRuns.store(0, std::memory_order_relaxed);
  g_subdivisionToExact.store(0, std::memory_order_relaxed);
  g_tangentToExact.store(0, std::memory_order_relaxed);
}

namespace {

// Releases a rational array on every exit.
class TRationalArray {
 public:
  explicit TRationalArray(std::size_t n) noexcept : m_data(NewRationalArray(n)) {}
  ~TRationalArray() { DeleteRationalArray(m_data); }
  TRationalArray(const TRationalArray&) = delete;
  TRationalArray& operator=(const TRationalArray&) = delete;
  bool Ok() const noexcept { return m_data != nullptr; }
  TRational* Get() noexcept { return m_data; }
  TRational& operator[](std::size_t i) noexcept { return m_data[i]; }

 private:
  TRational* m_data;
};

bool FiniteValue(double v) noexcept { return std::isfinite(v); }
bool FinitePoint(const EPoint& p) noexcept { return FiniteValue(p.x.v) && FiniteValue(p.y.v); }

bool FiniteCurve(const TCurve& c) noexcept {
  if (!FinitePoint(c.Start()) || !FinitePoint(c.End())) return false;
  EPoint controls[2];
  const int n = c.GetControlPoints(controls);
  for (int i = 0; i < n; ++i) {
    if (!FinitePoint(controls[i])) return false;
  }
  if (c.GetTypeRank() == kRankConic) {
    return FiniteValue(static_cast<const TConic&>(c).Weight().v);
  }
  return true;
}

// out := a * b.
void Mul(TRational& out, const TRational& a, const TRational& b) noexcept {
  out.Assign(a);
  out.MultiplyBy(b);
}

// out := value - base (both doubles, exactly).
void Diff(TRational& out, double value, double base) noexcept {
  out.FromDouble(value);
  out.SubtractDouble(base);
}

// Power coefficients of one coordinate of a quadratic, from its values
// p0 (start), p1 (control), p2 (end): p0, 2(p1 - p0), p2 - 2p1 + p0.
void QuadraticPower(double p0, double p1, double p2, TRational* c) noexcept {
  c[0].FromDouble(p0);
  Diff(c[1], p1, p0);
  c[1].MultiplyDouble(2.0);
  c[2].FromDouble(p1);
  c[2].MultiplyDouble(-2.0);
  c[2].SubtractDouble(-p2);
  c[2].SubtractDouble(-p0);
}

// Of a cubic from p0 (start), p1, p2 (controls), p3 (end):
// p0, 3(p1 - p0), 3(p2 - 2p1 + p0), p3 - 3p2 + 3p1 - p0.
void CubicPower(double p0, double p1, double p2, double p3, TRational* c) noexcept {
  c[0].FromDouble(p0);
  Diff(c[1], p1, p0);
  c[1].MultiplyDouble(3.0);
  c[2].FromDouble(p1);
  c[2].MultiplyDouble(-2.0);
  c[2].SubtractDouble(-p2);
  c[2].SubtractDouble(-p0);
  c[2].MultiplyDouble(3.0);
  c[3].FromDouble(p1);
  c[3].SubtractDouble(p2);
  c[3].MultiplyDouble(3.0);
  c[3].SubtractDouble(-p3);
  c[3].SubtractDouble(p0);
}

// The homogeneous numerators of a conic, from p0 (start), k (control), p2
// (end) and the weight w: p0, 2(w k - p0), p2 - 2 w k + p0.
void ConicNumerator(double p0, double k, double p2, double w, TRational* c) noexcept {
  c[0].FromDouble(p0);
  c[1].FromDouble(k);
  c[1].MultiplyDouble(w);
  c[1].SubtractDouble(p0);
  c[1].MultiplyDouble(2.0);
  c[2].FromDouble(k);
  c[2].MultiplyDouble(w);
  c[2].MultiplyDouble(-2.0);
  c[2].SubtractDouble(-p2);
  c[2].SubtractDouble(-p0);
}

// The weight polynomial 1 - 2(1 - w) t + 2(1 - w) t^2.
void ConicWeightPolynomial(double w, TRational* c) noexcept {
  c[0].FromDouble(1.0);
  c[2].FromDouble(1.0);
  c[2].SubtractDouble(w);
  c[2].MultiplyDouble(2.0);
  c[1].Assign(c[2]);
  c[1].Negate();
}

bool AnyFailed(const TRational* c, int n) noexcept {
  for (int i = 0; i < n; ++i) {
    if (c[i].Failed()) return true;
  }
  return false;
}

bool CertainlyOutsideUnit(const EV& t) noexcept {
  return CertainlyLess(t, kEvZero) || CertainlyGreater(t, kEvOne);
}

// Whether b passes through p's box near its parameter s: the gap between p
// and b(s) across b's tangent is within the two points' bounds across it
// (factor 1) and what b bends away from its tangent over the offset along
// it.  Along the tangent the two may differ freely: that only says how far
// s is from the parameter of the crossing.
bool CrossesWithinBounds(const TCurve& b, const EPoint& p, const EV& s) noexcept {
  const EV s0(s.v, 0.0);
  const EPoint q = b.PointAt(s0);
  EPoint d, d2;
  b.DerivativeAt(s0, d);
  b.SecondDerivativeAt(s0, d2);
  const double len = std::sqrt(d.x.v * d.x.v + d.y.v * d.y.v);
  if (!(len > 0.0) || !std::isfinite(len)) return false;
  const double ux = d.x.v / len;
  const double uy = d.y.v / len;
  const double dx = p.x.v - q.x.v;
  const double dy = p.y.v - q.y.v;
  const double across = std::fabs(dx * uy - dy * ux);
  const double along = std::fabs(dx * ux + dy * uy);
  const double bounds = (p.x.e + q.x.e) * std::fabs(uy) + (p.y.e + q.y.e) * std::fabs(ux);
  // Over the offset along the tangent (a parameter step of about
  // along / len) b leaves its tangent by at most half its curvature times
  // the step squared; twice that for the margin of the local curvature.
  const double step = (along + (p.x.e + q.x.e) + (p.y.e + q.y.e)) / len;
  const double bend = (std::fabs(d2.x.v) + d2.x.e + std::fabs(d2.y.v) + d2.y.e) * step * step;
  return across <= bounds + bend;
}

// Steps 2 to 6 on R = sum r[i] t^i: the zero polynomial (one algebraic
// curve) gives the first coinciding end pair; otherwise the coefficients are
// shortened, the roots isolated and each turned into a pair, kept when its
// point has a parameter on b.
int PairsFromPolynomial(const TCurve& a, const TCurve& b, TRational* r, int degree, EV* pa,
                        EV* pb) noexcept {
  if (AnyFailed(r, degree + 1)) return kExactFailed;
  while (degree > 0 && r[degree].IsZero()) --degree;
  if (degree <= 0) {
    if (degree < 0 || r[0].IsZero()) return OverlapEndpointPairs(a, b, pa[0], pb[0]);
    return 0;
  }
  for (int i = 0; i <= degree; ++i) r[i].Truncate(kExactCoefficientBits);
  if (AnyFailed(r, degree + 1)) return kExactFailed;

  TRationalArray roots(static_cast<std::size_t>(degree));
  if (!roots.Ok()) return kExactFailed;
  const int found = FindPolynomRootsExact(r, degree, kExactRootLow, kExactRootHigh,
                                          kExactRootTolerance, roots.Get());
  if (found < 0) return kExactFailed;

  int n = 0;
  for (int i = 0; i < found; ++i) {
    const double t = roots[static_cast<std::size_t>(i)].ToDouble();
    if (!std::isfinite(t)) return kExactFailed;
    pa[n] = EV(t, (2.0 * t + 0.1) * kEpsilon);
    if (CertainlyOutsideUnit(pa[n])) continue;
    const EPoint p = a.PointAt(pa[n]);
    // The strict searches of the quadratic and the conic take p's
    // coordinates as exact, so a point that lies on b within its own bound
    // can fail them; p is a root of R, on b's carrier by construction, and
    // the loose search then finds its parameter.
    bool loose = false;
    if (b.GetParameter(p, &pb[n], 1, kParamEndRange | kParamStrict) != 1) {
      if (b.GetParameter(p, &pb[n], 1, kParamEndRange) < 1) continue;
      loose = true;
    }
    // A root of R may also stand for a complex parameter of b whose real
    // part comes close: what the loose search found must still lie on b
    // within the bounds (factor 1), as the strict search demands.
    if (loose && !CrossesWithinBounds(b, p, pb[n])) continue;
    // The bound of b's parameter covers where b passes through p's box.
    WidenParameterBound(b, p, pb[n]);
    if (CertainlyOutsideUnit(pb[n])) continue;
    ++n;
  }
  return n;
}

// Two Bezier curves given by their power coefficients (x then y, each of
// degree + 1 entries): B's parameter s is eliminated from
// B.x(s) - A.x(t) = 0 and B.y(s) - A.y(t) = 0.
int IntersectPowerBeziers(const TCurve& a, const TRational* ax, const TRational* ay, int degA,
                          const TCurve& b, const TRational* bx, const TRational* by, int degB,
                          EV* pa, EV* pb) noexcept {
  TExactPolynom2 eqX(bx, degB);
  TExactPolynom2 eqY(by, degB);
  eqX.Inner(0).SubtractArray(ax, degA);
  eqY.Inner(0).SubtractArray(ay, degA);
  eqX.TrimDegree();
  eqY.TrimDegree();
  if (eqX.Failed() || eqY.Failed()) return kExactFailed;
  TRational* r = nullptr;
  int degree = -1;
  if (!TExactPolynom2::EliminateVariable(eqX, eqY, &r, &degree)) return kExactFailed;
  const int n = PairsFromPolynomial(a, b, r, degree, pa, pb);
  DeleteRationalArray(r);
  return n;
}

// R = c1 X^2 + c2 Y^2 + c3 X Y + c4 X W + c5 Y W + c6 W^2 for the implicit
// form c of a conic and the polynomials X, Y, W (W null: the constant 1).
int IntersectWithImplicit(const TCurve& a, const TRational* xc, const TRational* yc,
                          const TRational* wc, int degA, const TConic& b, EV* pa,
                          EV* pb) noexcept {
  TRationalArray form(6);
  if (!form.Ok()) return kExactFailed;
  if (!ConicImplicitForm(b, form.Get())) return kExactFailed;

  TExactPolynom x(xc, degA);
  TExactPolynom y(yc, degA);
  TRationalArray one(1);
  if (!one.Ok()) return kExactFailed;
  one[0].FromDouble(1.0);
  TExactPolynom w(wc ? wc : one.Get(), wc ? degA : 0);
  TExactPolynom r;
  TExactPolynom term;
  if (x.Failed() || y.Failed() || w.Failed() || r.Failed() || term.Failed()) return kExactFailed;

  // The six monomials, each a product of two of X, Y, W.
  const TExactPolynom* factors[6][2] = {{&x, &x}, {&y, &y}, {&x, &y},
                                        {&x, &w}, {&y, &w}, {&w, &w}};
  for (int i = 0; i < 6; ++i) {
    term.Assign(*factors[i][0]);
    term.Multiply(*factors[i][1]);
    term.MultiplyScalar(form[static_cast<std::size_t>(i)]);
    r.Add(term);
  }
  r.TrimDegree();
  if (r.Failed() || term.Failed()) return kExactFailed;
  return PairsFromPolynomial(a, b, r.Coefficients(), r.Degree(), pa, pb);
}

// Coordinate arrays of the two curves: x of A, y of A, x of B, y of B, and
// the weight polynomial of A when it is a conic, four entries each.
constexpr std::size_t kCoordSlots = 4;

// Power coefficients of x and y of a Bezier curve; returns its degree.
int PowerCoefficients(const TBezier3& c, TRational* x, TRational* y) noexcept {
  CubicPower(c.Start().x.v, c.Control1().x.v, c.Control2().x.v, c.End().x.v, x);
  CubicPower(c.Start().y.v, c.Control1().y.v, c.Control2().y.v, c.End().y.v, y);
  return 3;
}

int PowerCoefficients(const TBezier2& c, TRational* x, TRational* y) noexcept {
  QuadraticPower(c.Start().x.v, c.Control().x.v, c.End().x.v, x);
  QuadraticPower(c.Start().y.v, c.Control().y.v, c.End().y.v, y);
  return 2;
}

// Two Bezier curves (quadratic or cubic) through their power coefficients.
template <class A, class B>
int IntersectBeziers(const A& a, const B& b, EV* pa, EV* pb) noexcept {
  if (!FiniteCurve(a) || !FiniteCurve(b)) return kExactFailed;
  TRationalArray c(4 * kCoordSlots);
  if (!c.Ok()) return kExactFailed;
  TRational* ax = c.Get();
  TRational* ay = ax + kCoordSlots;
  TRational* bx = ay + kCoordSlots;
  TRational* by = bx + kCoordSlots;
  const int degA = PowerCoefficients(a, ax, ay);
  const int degB = PowerCoefficients(b, bx, by);
  return IntersectPowerBeziers(a, ax, ay, degA, b, bx, by, degB, pa, pb);
}

// A Bezier curve (quadratic or cubic) against the implicit form of a conic.
template <class A>
int IntersectBezierConic(const A& a, const TConic& b, EV* pa, EV* pb) noexcept {
  if (!FiniteCurve(a) || !FiniteCurve(b)) return kExactFailed;
  TRationalArray c(2 * kCoordSlots);
  if (!c.Ok()) return kExactFailed;
  TRational* ax = c.Get();
  TRational* ay = ax + kCoordSlots;
  const int degA = PowerCoefficients(a, ax, ay);
  return IntersectWithImplicit(a, ax, ay, nullptr, degA, b, pa, pb);
}

}  // namespace

// --- bounds that cover the meeting point ---------------------------------------------

namespace {

// Upper bound of |v|.
double High(const EV& v) noexcept { return std::fabs(v.v) + v.e; }

// The second-order term may be off by whatever the second derivative does
// across the region beyond its third-derivative part (the conic has none):
// this margin covers it.
constexpr double kCurvatureMargin = 2.0;

// Bound of |c''| per coordinate over [t - r, t + r].
EPoint CurvatureBound(const TCurve& c, const EV& t, double r) noexcept {
  EPoint d2, d3;
  c.SecondDerivativeAt(t, d2);
  c.ThirdDerivativeAt(t, d3);
  return EPoint{EV(kCurvatureMargin * (High(d2.x) + r * High(d3.x)), 0.0),
                EV(kCurvatureMargin * (High(d2.y) + r * High(d3.y)), 0.0)};
}

}  // namespace

bool WidenCrossingBounds(const TCurve& a, const TCurve& b, EV& tA, EV& tB) noexcept {
  const EV t(tA.v, 0.0);
  const EV s(tB.v, 0.0);
  const EPoint p = a.PointAt(t);
  const EPoint q = b.PointAt(s);
  EPoint da, db;
  a.DerivativeAt(t, da);
  b.DerivativeAt(s, db);
  // What a(t) - b(s) can be, coordinate by coordinate.
  const double rx = std::fabs(p.x.v - q.x.v) + p.x.e + q.x.e;
  const double ry = std::fabs(p.y.v - q.y.v) + p.y.e + q.y.e;
  const EV det = db.x * da.y - da.x * db.y;
  const double detLow = std::fabs(det.v) - det.e;
  if (!(detLow > 0.0)) return false;
  // J^-1 (F + extra), entry by entry, with the adjugate's entries at their
  // largest.
  const auto solve = [&](double fx, double fy, double& dt, double& ds) {
    dt = (High(db.y) * fx + High(db.x) * fy) / detLow;
    ds = (High(da.y) * fx + High(da.x) * fy) / detLow;
  };
  double dt1, ds1;
  solve(rx, ry, dt1, ds1);
  // Over the box of twice the linear estimate the Taylor remainder adds at
  // most half the curvature times the square of the step.
  const double radT = 2.0 * dt1;
  const double radS = 2.0 * ds1;
  const EPoint ka = CurvatureBound(a, t, radT);
  const EPoint kb = CurvatureBound(b, s, radS);
  const double qx = 0.5 * (ka.x.v * radT * radT + kb.x.v * radS * radS);
  const double qy = 0.5 * (ka.y.v * radT * radT + kb.y.v * radS * radS);
  double dt2, ds2;
  solve(rx + qx, ry + qy, dt2, ds2);
  if (!(dt2 <= radT && ds2 <= radS)) return false;
  if (dt2 > tA.e) tA.e = dt2;
  if (ds2 > tB.e) tB.e = ds2;
  return true;
}

bool WidenParameterBound(const TCurve& b, const EPoint& p, EV& s) noexcept {
  const EV s0(s.v, 0.0);
  const EPoint q = b.PointAt(s0);
  EPoint d;
  b.DerivativeAt(s0, d);
  const double len = std::sqrt(d.x.v * d.x.v + d.y.v * d.y.v);
  if (!(len > 0.0) || !std::isfinite(len)) return false;
  // Along b's unit tangent u: (b(s*) - b(s)).u = (s* - s) b'(x).u for some x
  // between, and b'(x).u >= |b'(s)| less its error less the curvature times
  // the distance.
  const double ux = d.x.v / len;
  const double uy = d.y.v / len;
  const double speedLow = len - (d.x.e * std::fabs(ux) + d.y.e * std::fabs(uy));
  const double along = (std::fabs(p.x.v - q.x.v) + p.x.e + q.x.e) * std::fabs(ux) +
                       (std::fabs(p.y.v - q.y.v) + p.y.e + q.y.e) * std::fabs(uy);
  if (!(speedLow > 0.0)) return false;
  const double rad = 2.0 * along / speedLow;
  const EPoint k = CurvatureBound(b, s0, rad);
  const double slowest = speedLow - (k.x.v * std::fabs(ux) + k.y.v * std::fabs(uy)) * rad;
  if (!(slowest > 0.0)) return false;
  const double ds = along / slowest;
  if (!(ds <= rad)) return false;
  if (ds > s.e) s.e = ds;
  return true;
}

// --- the implicit form of a conic --------------------------------------------------

bool ConicImplicitForm(const TConic& conic, TRational* out) noexcept {
  const EPoint& p0 = conic.Start();
  const EPoint& p2 = conic.End();
  const EPoint& k = conic.Control();
  const double w = conic.Weight().v;

  enum : std::size_t {
    kAx, kAy, kBx, kBy, kKx, kKy, kDelta,
    kAlpha1, kBeta1, kGamma1, kAlpha2, kBeta2, kGamma2,
    kL1, kL2, kL0, kM, kT, kU, kCount
  };
  TRationalArray s(kCount);
  if (!s.Ok()) return false;

  Diff(s[kAx], p0.x.v, k.x.v);
  Diff(s[kAy], p0.y.v, k.y.v);
  Diff(s[kBx], p2.x.v, k.x.v);
  Diff(s[kBy], p2.y.v, k.y.v);
  s[kKx].FromDouble(k.x.v);
  s[kKy].FromDouble(k.y.v);
  // Delta = a.x b.y - a.y b.x.
  Mul(s[kDelta], s[kAx], s[kBy]);
  Mul(s[kT], s[kAy], s[kBx]);
  s[kDelta].Subtract(s[kT]);

  // Da = b.y x - b.x y + (b.x Ky - b.y Kx).
  s[kAlpha1].Assign(s[kBy]);
  s[kBeta1].Assign(s[kBx]);
  s[kBeta1].Negate();
  Mul(s[kGamma1], s[kBx], s[kKy]);
  Mul(s[kT], s[kBy], s[kKx]);
  s[kGamma1].Subtract(s[kT]);
  // Db = -a.y x + a.x y + (a.y Kx - a.x Ky).
  s[kAlpha2].Assign(s[kAy]);
  s[kAlpha2].Negate();
  s[kBeta2].Assign(s[kAx]);
  Mul(s[kGamma2], s[kAy], s[kKx]);
  Mul(s[kT], s[kAx], s[kKy]);
  s[kGamma2].Subtract(s[kT]);

  // L = Delta - Da - Db = l1 x + l2 y + l0.
  s[kL1].Assign(s[kAlpha1]);
  s[kL1].Add(s[kAlpha2]);
  s[kL1].Negate();
  s[kL2].Assign(s[kBeta1]);
  s[kL2].Add(s[kBeta2]);
  s[kL2].Negate();
  s[kL0].Assign(s[kDelta]);
  s[kL0].Subtract(s[kGamma1]);
  s[kL0].Subtract(s[kGamma2]);
  // m = 4 w^2.
  s[kM].FromDouble(w);
  s[kM].MultiplyDouble(w);
  s[kM].MultiplyDouble(4.0);

  // F = L^2 - m Da Db, coefficient by coefficient: for the monomial made of
  // the L-coefficients (li, lj) and the form coefficients (pi, qj) of Da and
  // Db, the coefficient is mult * li * lj - m (p1 q2 + p2 q1) / (1 or 2).
  auto coefficient = [&](TRational& dst, std::size_t li, std::size_t lj, std::size_t da1,
                         std::size_t db1, std::size_t da2, std::size_t db2, bool square) {
    Mul(dst, s[li], s[lj]);
    if (!square) dst.MultiplyDouble(2.0);
    Mul(s[kT], s[da1], s[db1]);
    if (!square) {
      Mul(s[kU], s[da2], s[db2]);
      s[kT].Add(s[kU]);
    }
    s[kT].MultiplyBy(s[kM]);
    dst.Subtract(s[kT]);
  };
  coefficient(out[0], kL1, kL1, kAlpha1, kAlpha2, kAlpha1, kAlpha2, true);   // x^2
  coefficient(out[1], kL2, kL2, kBeta1, kBeta2, kBeta1, kBeta2, true);       // y^2
  coefficient(out[2], kL1, kL2, kAlpha1, kBeta2, kBeta1, kAlpha2, false);    // xy
  coefficient(out[3], kL1, kL0, kAlpha1, kGamma2, kGamma1, kAlpha2, false);  // x
  coefficient(out[4], kL2, kL0, kBeta1, kGamma2, kGamma1, kBeta2, false);    // y
  coefficient(out[5], kL0, kL0, kGamma1, kGamma2, kGamma1, kGamma2, true);   // 1
  for (int i = 0; i < 6; ++i) out[i].Normalize();
  return !AnyFailed(out, 6) && !AnyFailed(s.Get(), static_cast<int>(kCount));
}

// --- the six routines ---------------------------------------------------------------

int IntersectBezier3Bezier3(const TBezier3& a, const TBezier3& b, EV* pa, EV* pb) noexcept {
  return IntersectBeziers(a, b, pa, pb);
}

int IntersectBezier2Bezier2(const TBezier2& a, const TBezier2& b, EV* pa, EV* pb) noexcept {
  return IntersectBeziers(a, b, pa, pb);
}

int IntersectBezier3Bezier2(const TBezier3& a, const TBezier2& b, EV* pa, EV* pb) noexcept {
  return IntersectBeziers(a, b, pa, pb);
}

int IntersectBezier3Conic(const TBezier3& a, const TConic& b, EV* pa, EV* pb) noexcept {
  return IntersectBezierConic(a, b, pa, pb);
}

int IntersectBezier2Conic(const TBezier2& a, const TConic& b, EV* pa, EV* pb) noexcept {
  return IntersectBezierConic(a, b, pa, pb);
}

int IntersectConicConic(const TConic& a, const TConic& b, EV* pa, EV* pb) noexcept {
  if (!FiniteCurve(a) || !FiniteCurve(b)) return kExactFailed;
  TRationalArray c(3 * kCoordSlots);
  if (!c.Ok()) return kExactFailed;
  TRational* xc = c.Get();
  TRational* yc = xc + kCoordSlots;
  TRational* wc = yc + kCoordSlots;
  const double w = a.Weight().v;
  ConicNumerator(a.Start().x.v, a.Control().x.v, a.End().x.v, w, xc);
  ConicNumerator(a.Start().y.v, a.Control().y.v, a.End().y.v, w, yc);
  ConicWeightPolynomial(w, wc);
  return IntersectWithImplicit(a, xc, yc, wc, 2, b, pa, pb);
}

// --- dispatch and end pairs ------------------------------------------------------------

int IntersectCurvesExact(const TCurve& a, const TCurve& b, EV* pa, EV* pb) noexcept {
  const int ra = a.GetTypeRank();
  const int rb = b.GetTypeRank();
  auto curved = [](int r) { return r == kRankBezier2 || r == kRankConic || r == kRankBezier3; };
  if (!curved(ra) || !curved(rb)) return kExactUnsupported;
  intersect_detail::Count(intersect_detail::ECount::kCurvesExact);

  const auto& q = [](const TCurve& c) -> const TBezier2& {
    return static_cast<const TBezier2&>(c);
  };
  const auto& k = [](const TCurve& c) -> const TConic& { return static_cast<const TConic&>(c); };
  const auto& cu = [](const TCurve& c) -> const TBezier3& {
    return static_cast<const TBezier3&>(c);
  };
  switch (ra) {
    case kRankBezier2:
      if (rb == kRankBezier2) return IntersectBezier2Bezier2(q(a), q(b), pa, pb);
      if (rb == kRankConic) return IntersectBezier2Conic(q(a), k(b), pa, pb);
      return IntersectBezier3Bezier2(cu(b), q(a), pb, pa);
    case kRankConic:
      if (rb == kRankBezier2) return IntersectBezier2Conic(q(b), k(a), pb, pa);
      if (rb == kRankConic) return IntersectConicConic(k(a), k(b), pa, pb);
      return IntersectBezier3Conic(cu(b), k(a), pb, pa);
    default:  // cubic
      if (rb == kRankBezier2) return IntersectBezier3Bezier2(cu(a), q(b), pa, pb);
      if (rb == kRankConic) return IntersectBezier3Conic(cu(a), k(b), pa, pb);
      return IntersectBezier3Bezier3(cu(a), cu(b), pa, pb);
  }
}

int OverlapEndpointPairs(const TCurve& a, const TCurve& b, EV& tA, EV& tB) noexcept {
  const EPoint a0 = a.PointAt(kEvZero);
  const EPoint a1 = a.PointAt(kEvOne);
  const EPoint b0 = b.PointAt(kEvZero);
  const EPoint b1 = b.PointAt(kEvOne);
  auto coincide = [](const EPoint& p, const EPoint& q) {
    return EqualWithin(p.x, q.x, 1.0) && EqualWithin(p.y, q.y, 1.0);
  };
  const EPoint* ends[4][2] = {{&a0, &b0}, {&a0, &b1}, {&a1, &b0}, {&a1, &b1}};
  const EV params[4][2] = {{kEvZero, kEvZero}, {kEvZero, kEvOne}, {kEvOne, kEvZero},
                           {kEvOne, kEvOne}};
  for (int i = 0; i < 4; ++i) {
    if (coincide(*ends[i][0], *ends[i][1])) {
      tA = params[i][0];
      tB = params[i][1];
      return 1;
    }
  }
  return 0;
}

}  // namespace Lattix
