// Exact curve-curve intersection: the six routines behind
// IntersectCurvesExact, the implicit form of a conic, the end pairs of
// coincident curves, and the failure result when memory runs out.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "curve_test_support.h"
#include "curves/exact_polynom.h"
#include "curves/intersect_exact.h"
#include "curves/rational.h"
#include "intersect_reference.h"
#include "platform/fault_injection.h"

namespace Lattix {
namespace {

using namespace curve_test;

// The cubic with the given power coefficients (x, y each a0 + a1 t + a2 t^2
// + a3 t^3) in Bezier form.
TBezier3 CubicFromPower(const double ax[4], const double ay[4]) {
  auto ctrl = [](const double* a, int i) {
    switch (i) {
      case 0: return a[0];
      case 1: return a[0] + a[1] / 3.0;
      case 2: return a[0] + 2.0 * a[1] / 3.0 + a[2] / 3.0;
      default: return a[0] + a[1] + a[2] + a[3];
    }
  };
  return Cubic(ctrl(ax, 0), ctrl(ay, 0), ctrl(ax, 1), ctrl(ay, 1), ctrl(ax, 2), ctrl(ay, 2),
               ctrl(ax, 3), ctrl(ay, 3));
}

// An arc of the circle with centre (cx, cy) and radius r from angle a0 to a1
// (less than a half turn) as a conic.
TConic CircleArc(double cx, double cy, double r, double a0, double a1) {
  const double h = 0.5 * (a1 - a0);
  const double m = 0.5 * (a0 + a1);
  const double k = r / std::cos(h);
  return Conic(cx + r * std::cos(a0), cy + r * std::sin(a0), cx + k * std::cos(m),
               cy + k * std::sin(m), cx + r * std::cos(a1), cy + r * std::sin(a1), std::cos(h));
}

// Every reported pair names one point: the reference points of both curves at
// the reported parameters agree to within tol.
void ExpectPairsMeet(const TCurve& a, const TCurve& b, const EV* pa, const EV* pb, int n,
                     double tol) {
  for (int i = 0; i < n; ++i) {
    const LPoint p = Reference(a, pa[i].v);
    const LPoint q = Reference(b, pb[i].v);
    EXPECT_LE(static_cast<double>(std::hypot(p.x - q.x, p.y - q.y)), tol)
        << "pair " << i << " (" << pa[i].v << ", " << pb[i].v << ") of " << Describe(a)
        << " and " << Describe(b);
    EXPECT_FALSE(CertainlyLess(pa[i], kEvZero) || CertainlyGreater(pa[i], kEvOne));
    EXPECT_FALSE(CertainlyLess(pb[i], kEvZero) || CertainlyGreater(pb[i], kEvOne));
  }
}

TEST(IntersectCurvesExact, TwoQuadraticsCrossingTwice) {
  // An arch (0,0)->(2,0) with apex (1,1) and a bowl (0,1)->(2,1) with bottom
  // (1,0): they cross where y = 0.5 on both, t = 0.5 -+ sqrt(0.125).
  const TBezier2 a = Quad(0, 0, 1, 2, 2, 0);
  const TBezier2 b = Quad(0, 1, 1, -1, 2, 1);
  EV pa[kMaxAlgebraicPairs], pb[kMaxAlgebraicPairs];
  const int n = IntersectCurvesExact(a, b, pa, pb);
  ASSERT_EQ(n, 2);
  const double t0 = 0.5 - std::sqrt(0.125);
  EXPECT_NEAR(pa[0].v, t0, 1e-15);
  EXPECT_NEAR(pa[1].v, 1.0 - t0, 1e-15);
  EXPECT_NEAR(pb[0].v, t0, 1e-12);
  EXPECT_NEAR(pb[1].v, 1.0 - t0, 1e-12);
  // The roots' bound (2t + 0.1)*2^-52.
  EXPECT_EQ(pa[0].e, (2.0 * pa[0].v + 0.1) * 0x1p-52);
  ExpectPairsMeet(a, b, pa, pb, n, 1e-12);
}

TEST(IntersectCurvesExact, CurveAgainstItsReverseGivesOneEndPair) {
  // One algebraic curve: only the first coinciding end pair, A's start with
  // B's end.
  const TBezier2 a = Quad(0, 0, 1, 2, 2, 0);
  const TBezier2 b = Quad(2, 0, 1, 2, 0, 0);
  EV pa[kMaxAlgebraicPairs], pb[kMaxAlgebraicPairs];
  ASSERT_EQ(IntersectCurvesExact(a, b, pa, pb), 1);
  EXPECT_EQ(pa[0].v, 0.0);
  EXPECT_EQ(pb[0].v, 1.0);
  // A cubic and a piece of itself lie on one curve too: their shared start.
  const TBezier3 c = Cubic(0, 0, 1, 2, 2, -1, 3, 1);
  TBezier3 half;
  c.SplitAt(EV(0.5, 0.0), &half, nullptr);
  ASSERT_EQ(IntersectCurvesExact(c, half, pa, pb), 1);
  EXPECT_EQ(pa[0].v, 0.0);
  EXPECT_EQ(pb[0].v, 0.0);
}

TEST(IntersectCurvesExact, CubicAgainstFlatQuadratic) {
  // S: y = (t - 0.2)(t - 0.5)(t - 0.8), x = t; F: almost the x axis, bulging
  // up by 5e-7.  Three crossings near t = 0.2, 0.5, 0.8.
  const TBezier3 s = Cubic(0, -0.08, 1.0 / 3.0, 0.14, 2.0 / 3.0, -0.14, 1, 0.08);
  const TBezier2 f = Quad(-1, 0, 0.5, 1e-6, 2, 0);
  EV pa[kMaxAlgebraicPairs], pb[kMaxAlgebraicPairs];
  const int n = IntersectCurvesExact(s, f, pa, pb);
  ASSERT_EQ(n, 3);
  const double expected[3] = {0.2, 0.5, 0.8};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(pa[i].v, expected[i], 2e-5) << i;
  ExpectPairsMeet(s, f, pa, pb, n, 1e-12);
  // The same with the arguments exchanged: each array keeps its own curve.
  EV qa[kMaxAlgebraicPairs], qb[kMaxAlgebraicPairs];
  ASSERT_EQ(IntersectCurvesExact(f, s, qa, qb), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(qa[i].v, pb[i].v);
    EXPECT_EQ(qb[i].v, pa[i].v);
  }
}

TEST(IntersectCurvesExact, TwoCubicsMeetingInNinePoints) {
  // y = 4x^3 - 3x against x = 4y^3 - 3y over [-1.2, 1.2]: nine meeting
  // points (three on y = x, two more on y = -x, four off the diagonals).
  const double lx[4] = {-1.2, 2.4, 0, 0};
  // y(t) = 4x^3 - 3x with x = -1.2 + 2.4t, expanded in t.
  const double c0 = 4 * -1.728 - 3 * -1.2;
  const double c1 = 4 * 3 * 1.44 * 2.4 - 3 * 2.4;
  const double c2 = 4 * 3 * -1.2 * 5.76;
  const double c3 = 4 * 13.824;
  const double cy[4] = {c0, c1, c2, c3};
  const TBezier3 a = CubicFromPower(lx, cy);
  const TBezier3 b = CubicFromPower(cy, lx);
  EV pa[kMaxAlgebraicPairs], pb[kMaxAlgebraicPairs];
  const int n = IntersectCurvesExact(a, b, pa, pb);
  ASSERT_EQ(n, 9);
  for (int i = 1; i < n; ++i) EXPECT_LT(pa[i - 1].v, pa[i].v) << "ascending";
  ExpectPairsMeet(a, b, pa, pb, n, 1e-9);
}

TEST(IntersectCurvesExact, TwoCircleArcs) {
  // Unit circles centred (0,0) and (0.5,0) meet at (0.25, sqrt(0.9375)).
  const TConic a = CircleArc(0, 0, 1, 0, M_PI / 2);
  const TConic b = CircleArc(0.5, 0, 1, M_PI / 4, 3 * M_PI / 4);
  EV pa[kMaxAlgebraicPairs], pb[kMaxAlgebraicPairs];
  const int n = IntersectCurvesExact(a, b, pa, pb);
  ASSERT_EQ(n, 1);
  const EPoint p = a.PointAt(pa[0]);
  EXPECT_NEAR(p.x.v, 0.25, 1e-12);
  EXPECT_NEAR(p.y.v, std::sqrt(0.9375), 1e-12);
  ExpectPairsMeet(a, b, pa, pb, n, 1e-12);
}

TEST(IntersectCurvesExact, QuadraticAndCubicAgainstAConic) {
  // The quarter circle against a quadratic and a cubic crossing it.
  const TConic circle = QuarterCircle();
  const TBezier2 q = Quad(0, 0, 1, 2, 1.2, 1.2);
  const TBezier3 c = Cubic(0, 0.2, 0.6, 1.2, 1.0, -0.5, 1.1, 0.9);
  const TCurve* others[] = {&q, &c};
  for (const TCurve* o : others) {
    EV pa[kMaxAlgebraicPairs], pb[kMaxAlgebraicPairs];
    // Conic first: the dispatcher hands the other curve first to the
    // routine and swaps the arrays back.
    const int n = IntersectCurvesExact(circle, *o, pa, pb);
    ASSERT_GE(n, 1) << Describe(*o);
    ExpectPairsMeet(circle, *o, pa, pb, n, 1e-9);
    for (int i = 0; i < n; ++i) {
      const LPoint p = Reference(circle, pa[i].v);
      EXPECT_NEAR(static_cast<double>(p.x * p.x + p.y * p.y), 1.0, 1e-12);
    }
  }
}

TEST(IntersectCurvesExact, MeetingBeyondTheSecondCurveIsDropped) {
  // B falls from (1.2, 2) through the arch; shortB stops above it, so the
  // meeting of its carrier with the arch lies beyond its end (s > 1).
  const TBezier2 a = Quad(0, 0, 1, 2, 2, 0);     // arch, apex (1, 1)
  const TBezier2 b = Quad(1.2, 2, 1.5, 0, 1.8, 0);  // falls from y = 2 towards the arch
  const TBezier2 shortB = Quad(1.2, 2, 1.35, 1.5, 1.5, 1.25);  // stops above the arch
  EV pa[kMaxAlgebraicPairs], pb[kMaxAlgebraicPairs];
  const int n = IntersectCurvesExact(a, b, pa, pb);
  ASSERT_GE(n, 1);
  ExpectPairsMeet(a, b, pa, pb, n, 1e-12);
  EXPECT_EQ(IntersectCurvesExact(a, shortB, pa, pb), 0);
}

// Pairs of nearly coincident curves: b is a (or for a cubic a, b the
// quadratic it lifts) with every defining value moved by up to 1e-3 ..
// 1e-12, so that the two cross at tiny angles.  Below about 1e-10, R also has
// roots whose parameter on b is complex, with a real part whose point comes
// within the loose tolerance of a, but not within the bounds.  Every
// reported pair must be a true meeting point (found independently in
// quadruple precision) within its bounds.
TEST(IntersectCurvesExact, PairsAreTrueMeetingPointsWithinTheirBounds) {
  namespace ref = intersect_reference;
  int measured = 0;
  const auto check = [&](const TCurve& a, const TCurve& b, const char* what) {
    EV pa[kMaxAlgebraicPairs], pb[kMaxAlgebraicPairs];
    const int n = IntersectCurvesExact(a, b, pa, pb);
    ASSERT_GE(n, 0);
    for (int i = 0; i < n; ++i) {
      ref::Real t, s;
      const bool crossing = ref::NearestCrossing(a, b, pa[i].v, pb[i].v, t, s);
      const double errA = crossing ? static_cast<double>(ref::Abs(t - pa[i].v)) : 1.0;
      const double errB = crossing ? static_cast<double>(ref::Abs(s - pb[i].v)) : 1.0;
      EXPECT_TRUE(errA <= pa[i].e && errB <= pb[i].e)
          << what << " pair " << i << ": (" << pa[i].v << " +-" << pa[i].e << ", " << pb[i].v
          << " +-" << pb[i].e << ") is off by (" << errA << ", " << errB << "); "
          << Describe(a) << " and " << Describe(b);
      ++measured;
    }
  };
  // Two cubics about 1e-11 and 1e-12 apart with such roots: their points lie
  // 1e-13 and 1e-12 from the other cubic, which is also far along it from
  // where the curves cross, so only the gap across the curve tells.
  check(Cubic(0.89178993270629603, 0.11034596132383988, 0.67659086417876924,
              0.73461739272775473, 0.43140364127616687, 0.10270027625528788,
              0.52762166431513846, 0.22095351422335582),
        Cubic(0.89178993271675877, 0.11034596133267581, 0.67659086417973435,
              0.73461739272259052, 0.43140364127722447, 0.10270027626310248,
              0.52762166432310609, 0.22095351422409229),
        "cubics 1e-11 apart");
  check(Cubic(0.29692319363175468, 0.11713212893680622, 0.54270862171445611,
              0.17115339376303029, 0.057844138536473542, 0.68582640899084502,
              0.29543181736478985, 0.38349709824453848),
        Cubic(0.29692319363102909, 0.11713212893647719, 0.54270862171351397,
              0.17115339376204339, 0.057844138536121553, 0.68582640899039327,
              0.29543181736472129, 0.38349709824446399),
        "cubics 1e-12 apart");
  std::mt19937_64 rng(2143);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int iter = 0; iter < 480; ++iter) {
    const int kind = iter % 4;
    const double decades = u(rng);
    const double delta = std::pow(10.0, iter % 8 < 4 ? -3.0 - 9.0 * decades : -10.0 - 2.0 * decades);
    double v[8], w[8];
    for (double& x : v) x = u(rng);
    for (int i = 0; i < 8; ++i) w[i] = v[i] + delta * (2.0 * u(rng) - 1.0);
    const double weight = 0.2 + 0.75 * u(rng);
    const double weightB = weight + delta * (2.0 * u(rng) - 1.0);
    CurvePtr a, b;
    if (kind == 3) {
      // A cubic close to the quadratic b lifted to degree 3.
      b = Clone(Quad(v[0], v[1], v[2], v[3], v[4], v[5]));
      auto lift = [&](int i, int j) { return v[j] + 2.0 / 3.0 * (v[2 + i] - v[j]); };
      const double c[8] = {v[0], v[1], lift(0, 0), lift(1, 1), lift(0, 4), lift(1, 5), v[4], v[5]};
      for (int i = 0; i < 8; ++i) w[i] = c[i] + delta * (2.0 * u(rng) - 1.0);
      a = Clone(Cubic(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]));
    } else if (kind == 0) {
      a = Clone(Quad(v[0], v[1], v[2], v[3], v[4], v[5]));
      b = Clone(Quad(w[0], w[1], w[2], w[3], w[4], w[5]));
    } else if (kind == 1) {
      a = Clone(Conic(v[0], v[1], v[2], v[3], v[4], v[5], weight));
      b = Clone(Conic(w[0], w[1], w[2], w[3], w[4], w[5], weightB));
    } else {
      a = Clone(Cubic(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
      b = Clone(Cubic(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]));
    }
    check(*a, *b, ("#" + std::to_string(iter) + " delta " + std::to_string(delta)).c_str());
  }
  EXPECT_GE(measured, 400);
}

TEST(IntersectCurvesExact, SegmentsAreNotServed) {
  const TSegment s = Seg(0, 0, 1, 1);
  const TBezier2 q = Quad(0, 0, 1, 2, 2, 0);
  EV pa[kMaxAlgebraicPairs], pb[kMaxAlgebraicPairs];
  EXPECT_EQ(IntersectCurvesExact(s, q, pa, pb), kExactUnsupported);
  EXPECT_EQ(IntersectCurvesExact(q, s, pa, pb), kExactUnsupported);
}

TEST(IntersectCurvesExact, NonFiniteCoordinatesFail) {
  const TBezier2 q = Quad(0, 0, 1, 2, 2, 0);
  const TBezier2 bad = Quad(0, 0, std::nan(""), 2, 2, 0);
  const TConic inf = Conic(0, 0, 1, 1, 2, 0, INFINITY);
  EV pa[kMaxAlgebraicPairs], pb[kMaxAlgebraicPairs];
  EXPECT_EQ(IntersectCurvesExact(q, bad, pa, pb), kExactFailed);
  EXPECT_EQ(IntersectCurvesExact(inf, q, pa, pb), kExactFailed);
}

TEST(IntersectCurvesExact, CountsItsRuns) {
  const TBezier2 a = Quad(0, 0, 1, 2, 2, 0);
  const TBezier2 b = Quad(0, 1, 1, -1, 2, 1);
  EV pa[kMaxAlgebraicPairs], pb[kMaxAlgebraicPairs];
  const std::uint64_t before = GetExactIntersectionCounts().curvesExact;
  IntersectCurvesExact(a, b, pa, pb);
  EXPECT_EQ(GetExactIntersectionCounts().curvesExact, before + 1);
}

// Out of memory at every allocation in turn: the result is either the full
// answer or kExactFailed, never a wrong count, and nothing escapes.
TEST(IntersectCurvesExact, OutOfMemoryIsAFailureResult) {
  const TBezier3 a = Cubic(0, -0.08, 1.0 / 3.0, 0.14, 2.0 / 3.0, -0.14, 1, 0.08);
  const TConic b = Conic(-0.2, 0.3, 0.5, -0.5, 1.2, 0.3, 0.7);
  EV pa[kMaxAlgebraicPairs], pb[kMaxAlgebraicPairs];
  const int expected = IntersectCurvesExact(a, b, pa, pb);
  ASSERT_GE(expected, 1);
  {
    ScopedFaultBudget none(0, kFaultHeap);
    EXPECT_EQ(IntersectCurvesExact(a, b, pa, pb), kExactFailed);
  }
  bool succeeded = false;
  for (std::uint64_t budget = 1; budget < 400 && !succeeded; ++budget) {
    int n;
    {
      ScopedFaultBudget scope(budget, kFaultHeap);
      n = IntersectCurvesExact(a, b, pa, pb);
    }
    if (n == kExactFailed) continue;
    EXPECT_EQ(n, expected) << "budget " << budget;
    succeeded = true;
  }
  EXPECT_TRUE(succeeded);
}

TEST(ConicImplicitForm, QuarterCircleIsTheUnitCircle) {
  TRational* form = NewRationalArray(6);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(ConicImplicitForm(QuarterCircle(), form));
  const double scale = form[0].ToDouble();
  ASSERT_NE(scale, 0.0);
  const double expected[6] = {1, 1, 0, 0, 0, -1};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(form[i].ToDouble() / scale, expected[i], 1e-15) << i;
  DeleteRationalArray(form);
}

TEST(ConicImplicitForm, VanishesOnRandomConicPoints) {
  // F at points of the conic (long double reference) is tiny next to F at a
  // point off it.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-3, 3);
  std::uniform_real_distribution<double> wd(0.1, 0.95);
  TRational* form = NewRationalArray(6);
  ASSERT_NE(form, nullptr);
  for (int k = 0; k < 20; ++k) {
    const TConic c = Conic(u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), wd(rng));
    ASSERT_TRUE(ConicImplicitForm(c, form));
    double f[6];
    for (int i = 0; i < 6; ++i) f[i] = form[i].ToDouble();
    auto F = [&](long double x, long double y) {
      return f[0] * x * x + f[1] * y * y + f[2] * x * y + f[3] * x + f[4] * y + f[5];
    };
    const long double off = std::fabs(F(c.Control().x.v, c.Control().y.v));
    for (double t : {0.1, 0.37, 0.5, 0.81}) {
      const LPoint p = Reference(c, t);
      EXPECT_LE(static_cast<double>(std::fabs(F(p.x, p.y))), 1e-9 * static_cast<double>(off))
          << Describe(c) << " at " << t;
    }
  }
  DeleteRationalArray(form);
}

TEST(OverlapEndpointPairs, FirstCoincidingPairInOrder) {
  const TBezier2 a = Quad(0, 0, 1, 2, 2, 0);
  EV tA, tB;
  // Shares both ends crosswise: (start, end) comes before (end, start).
  EXPECT_EQ(OverlapEndpointPairs(a, Quad(2, 0, 1, 2, 0, 0), tA, tB), 1);
  EXPECT_EQ(tA.v, 0.0);
  EXPECT_EQ(tB.v, 1.0);
  EXPECT_EQ(OverlapEndpointPairs(a, Quad(2, 0, 3, 1, 4, 0), tA, tB), 1);
  EXPECT_EQ(tA.v, 1.0);
  EXPECT_EQ(tB.v, 0.0);
  EXPECT_EQ(OverlapEndpointPairs(a, Quad(5, 0, 6, 1, 7, 0), tA, tB), 0);
}

}  // namespace
}  // namespace Lattix
