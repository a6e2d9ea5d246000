// Quadratic and cubic root finding on error-bounded coefficients: the
// documented special results, the window rules, and the property that every
// reported bound covers the exact root of the given coefficients.
#include <gtest/gtest.h>

#include <lattix/root_finder.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "curves/polynom_root_finder.h"

namespace Lattix {
namespace {

constexpr double kEps = 0x1p-52;

EV X(double v) { return EV(v, 0.0); }  // exact coefficient

// Newton polish in long double of a root of the polynomial with the given
// double coefficients (highest first), as an independent reference.
long double PolishRoot(const std::vector<double>& c, long double t) {
  for (int it = 0; it < 60; ++it) {
    long double f = 0, df = 0;
    for (double ci : c) {
      df = df * t + f;
      f = f * t + ci;
    }
    if (df == 0) break;
    const long double step = f / df;
    t -= step;
    if (std::fabs(static_cast<double>(step)) < 1e-30) break;
  }
  return t;
}

// --- quadratic ---------------------------------------------------------------

struct QuadCase {
  const char* what;
  EV a, b, c;
  bool merge;
  int count;
  double r0, r1;  // expected values (checked within 1e-15)
};

const QuadCase kQuadCases[] = {
    {"all zero", X(0), X(0), X(0), true, -1, 0, 0},
    {"constant 5", X(0), X(0), X(5), true, 0, 0, 0},
    {"linear 2t - 1", X(0), X(2), X(-1), true, 1, 0.5, 0},
    {"t^2 merged", X(1), X(0), X(0), true, 1, 0, 0},
    {"t^2 not merged", X(1), X(0), X(0), false, 2, 0, 0},
    {"t^2 + 1", X(1), X(0), X(1), true, 0, 0, 0},
    {"t^2 - 1", X(1), X(0), X(-1), true, 2, -1, 1},
    {"2t^2 - 3t + 1", X(2), X(-3), X(1), true, 2, 0.5, 1},
    {"-(t - 0.25)(t - 4)", X(-1), X(4.25), X(-1), true, 2, 0.25, 4},
    {"a possibly zero, linear rest", EV(1e-20, 1e-19), X(2), X(-1), true, 1, 0.5, 0},
    {"zero a and b, c possibly zero", EV(0, 0), EV(1e-20, 1e-19), EV(1e-30, 1e-29), true, -1, 0, 0},
};

TEST(RootFinderQuadratic, DocumentedCases) {
  for (const QuadCase& q : kQuadCases) {
    EV roots[2] = {EV(99.0, 0.0), EV(99.0, 0.0)};
    const int n = TPolynomRootFinder::QuadraticRealRoots(q.a, q.b, q.c, roots, q.merge);
    ASSERT_EQ(n, q.count) << q.what;
    if (n >= 1) {
      EXPECT_NEAR(roots[0].v, q.r0, 1e-15) << q.what;
    }
    if (n >= 2) {
      EXPECT_NEAR(roots[1].v, q.r1, 1e-15) << q.what;
    }
  }
}

// (t - 1)^2 with c nudged up by 1e-17: the discriminant is negative, but only
// within its own bound, so the double root is kept, with a bound wide enough
// to cover the true double root.
TEST(RootFinderQuadratic, NegativeDiscriminantWithinBoundIsDoubleRoot) {
  const EV a = EV(1.0), b = EV(-2.0), c = EV(1.0 + 2 * kEps);
  EV roots[2];
  const int n = TPolynomRootFinder::QuadraticRealRoots(a, b, c, roots, true);
  ASSERT_EQ(n, 2);
  for (const EV& r : roots) {
    EXPECT_NEAR(r.v, 1.0, 1e-7);
    EXPECT_LE(std::fabs(r.v - 1.0), r.e);
    EXPECT_GT(r.e, 1e-9);  // widened by the square root of the bound
  }
  // Clearly negative: no root.
  EXPECT_EQ(TPolynomRootFinder::QuadraticRealRoots(a, b, EV(1.001), roots, true), 0);
}

TEST(RootFinderQuadratic, NaNAndNullArray) {
  EV roots[2];
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(TPolynomRootFinder::QuadraticRealRoots(EV(nan), EV(1.0), EV(1.0), roots, true), 0);
  EXPECT_EQ(TPolynomRootFinder::QuadraticRealRoots(EV(1.0), EV(1.0), EV(1.0, nan), roots, true), 0);
  EXPECT_EQ(TPolynomRootFinder::QuadraticRealRoots(X(1), X(0), X(-1), nullptr, true), 2);
}

// Random quadratics (fixed seed) with fresh coefficient bounds: each
// reported root's bound covers the exact root of the double coefficients.
TEST(RootFinderQuadratic, BoundsCoverExactRoots) {
  std::mt19937_64 rng(20240611);
  std::uniform_real_distribution<double> u(-3.0, 3.0);
  int checked = 0;
  for (int i = 0; i < 2000; ++i) {
    const double r1 = u(rng), r2 = u(rng), k = u(rng);
    if (std::fabs(k) < 1e-3) continue;
    const double a = k, b = -k * (r1 + r2), c = k * r1 * r2;
    EV roots[2];
    const int n = TPolynomRootFinder::QuadraticRealRoots(EV(a), EV(b), EV(c), roots, true);
    for (int j = 0; j < n; ++j) {
      const long double exact = PolishRoot({a, b, c}, roots[j].v);
      EXPECT_LE(std::fabs(static_cast<double>(exact - roots[j].v)), roots[j].e + 1e-300)
          << "a=" << a << " b=" << b << " c=" << c;
      ++checked;
    }
    if (n == 2) {
      EXPECT_LE(roots[0].v, roots[1].v);
    }
  }
  EXPECT_GT(checked, 3000);
}

// --- cubic -------------------------------------------------------------------

std::vector<double> CubicFromRoots(double k, double r1, double r2, double r3) {
  return {k, -k * (r1 + r2 + r3), k * (r1 * r2 + r1 * r3 + r2 * r3), -k * r1 * r2 * r3};
}

int SolveCubic(const std::vector<double>& c, EV* roots, bool freshBounds = true) {
  auto ev = [&](double v) { return freshBounds ? EV(v) : EV(v, 0.0); };
  return TPolynomRootFinder::CubicRealRoots(ev(c[0]), ev(c[1]), ev(c[2]), ev(c[3]), roots);
}

TEST(RootFinderCubic, ThreeSimpleRootsAscending) {
  EV roots[3];
  const auto c = CubicFromRoots(1.0, 0.75, 0.25, 0.5);  // -1.5, 0.6875, -0.09375 exact
  ASSERT_EQ(SolveCubic(c, roots), 3);
  const double expected[3] = {0.25, 0.5, 0.75};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(roots[i].v, expected[i], 1e-14);
    EXPECT_LE(std::fabs(roots[i].v - expected[i]), roots[i].e);
    EXPECT_LT(roots[i].e, 1e-12);  // refined by Newton, not the closed form's bound
  }
}

TEST(RootFinderCubic, SingleRootOutsideWindowIsWrittenButNotCounted) {
  EV roots[3] = {};
  ASSERT_EQ(SolveCubic({1.0, 0.0, 0.0, -8.0}, roots), 0);
  EXPECT_NEAR(roots[0].v, 2.0, 1e-12);
  // The same shape with the root moved inside the window.
  ASSERT_EQ(SolveCubic({1.0, 0.0, 0.0, -0.125}, roots), 1);
  EXPECT_NEAR(roots[0].v, 0.5, 1e-15);
}

TEST(RootFinderCubic, MultipleRoots) {
  EV roots[3];
  ASSERT_EQ(SolveCubic({1.0, 0.0, 0.0, 0.0}, roots), 1);  // t^3
  EXPECT_EQ(roots[0].v, 0.0);
  // (t - 0.5)^3: triple root.
  ASSERT_EQ(SolveCubic(CubicFromRoots(1.0, 0.5, 0.5, 0.5), roots), 1);
  EXPECT_NEAR(roots[0].v, 0.5, 1e-5);
  // (t - 0.25)^2 (t - 0.75): the double root and the simple one.
  const int n = SolveCubic(CubicFromRoots(1.0, 0.25, 0.25, 0.75), roots);
  ASSERT_GE(n, 2);
  EXPECT_NEAR(roots[0].v, 0.25, 1e-7);
  EXPECT_NEAR(roots[n - 1].v, 0.75, 1e-12);
  for (int i = 1; i < n; ++i) EXPECT_LE(roots[i - 1].v, roots[i].v);
  // (t - 0.25)^2 (t - 3): double root found, third root outside the window.
  ASSERT_EQ(SolveCubic(CubicFromRoots(1.0, 0.25, 0.25, 3.0), roots), 1);
  EXPECT_NEAR(roots[0].v, 0.25, 1e-7);
}

// Leading coefficient possibly zero: the quadratic of the other three
// coefficients, its -1 and 0 included, each root refined on the cubic.
TEST(RootFinderCubic, DegenerateLeadingCoefficient) {
  EV roots[3];
  const EV tiny(1e-20, 1e-19);
  ASSERT_EQ(TPolynomRootFinder::CubicRealRoots(tiny, X(0), X(2), X(-1), roots), 1);
  EXPECT_NEAR(roots[0].v, 0.5, 1e-15);
  EXPECT_EQ(TPolynomRootFinder::CubicRealRoots(X(0), X(0), X(0), X(0), roots), -1);
  EXPECT_EQ(TPolynomRootFinder::CubicRealRoots(X(0), X(0), X(0), X(5), roots), 0);
  // No window filter in this case: a root at 3 is reported.
  ASSERT_EQ(TPolynomRootFinder::CubicRealRoots(X(0), X(1), X(-4), X(3), roots), 2);
  EXPECT_NEAR(roots[0].v, 1.0, 1e-15);
  EXPECT_NEAR(roots[1].v, 3.0, 1e-15);
}

// Leading coefficient with relative error above 1e-5: the interval search,
// whose bisection roots carry the error 2^-52.
TEST(RootFinderCubic, UncertainLeadingCoefficientUsesIntervalSearch) {
  EV roots[3];
  const auto c = CubicFromRoots(1.0, 0.25, 0.5, 0.75);
  const int n = TPolynomRootFinder::CubicRealRoots(EV(1.0, 1e-4), X(c[1]), X(c[2]), X(c[3]), roots);
  ASSERT_EQ(n, 3);
  const double expected[3] = {0.25, 0.5, 0.75};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(roots[i].v, expected[i], 1e-14);
    EXPECT_EQ(roots[i].e, kEps);
  }
}

// The interval search gives its bisection roots the bound 2^-52 whatever the
// coefficients' bounds.  For (t - 0.25)(t - 0.5)(t - 0.9999) with a leading
// coefficient {1, 1e-4}, the root near 1 is reported certainly below 1,
// although the leading coefficient 1 - 1e-4, inside its bound, moves that
// root to about 1.000167.  Callers that need a sound decision on such a root
// must widen the bound themselves.
TEST(RootFinderCubic, IntervalSearchBoundIgnoresCoefficientError) {
  const double r1 = 0.25, r2 = 0.5, r3 = 0.9999;
  const double b = -(r1 + r2 + r3), c = r1 * r2 + r1 * r3 + r2 * r3, d = -r1 * r2 * r3;
  EV roots[3];
  ASSERT_EQ(TPolynomRootFinder::CubicRealRoots(EV(1.0, 1e-4), EV(b), EV(c), EV(d), roots), 3);
  EXPECT_EQ(roots[2].e, kEps);
  EXPECT_TRUE(CertainlyLess(roots[2], kEvOne));
  const double within = 1.0 - 1e-4;
  const long double moved = PolishRoot({within, b, c, d}, 1.0);
  EXPECT_GT(moved, 1.0L);
}

// Roots at the ends of [0, 1] and just outside the window |t - 0.5| < 0.501.
TEST(RootFinderCubic, WindowEdges) {
  struct Case {
    double r1, r2, r3;
    int inside;  // how many of r1..r3 lie in the window
  };
  const Case cases[] = {
      {0.0, 0.5, 1.0, 3},        {-0.0009, 0.5, 1.0009, 3}, {-0.0011, 0.5, 1.0011, 1},
      {0.0, 1.0, 5.0, 2},        {-2.0, 0.0, 1.0, 2},       {-0.0011, 0.3, 0.6, 2},
      {1.0011, 1.5, 2.0, 0},
  };
  for (const Case& cs : cases) {
    EV roots[3];
    const int n = SolveCubic(CubicFromRoots(1.0, cs.r1, cs.r2, cs.r3), roots);
    ASSERT_EQ(n, cs.inside) << cs.r1 << " " << cs.r2 << " " << cs.r3;
    for (int i = 0; i < n; ++i) {
      EXPECT_TRUE(InRootWindow(roots[i].v));
      const double d = std::min({std::fabs(roots[i].v - cs.r1), std::fabs(roots[i].v - cs.r2),
                                 std::fabs(roots[i].v - cs.r3)});
      EXPECT_LT(d, 1e-12);
    }
  }
}

TEST(RootFinderCubic, NaNCoefficientsAndNullArray) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EV roots[3];
  EXPECT_EQ(TPolynomRootFinder::CubicRealRoots(X(1), X(nan), X(0), X(0), roots), 0);
  EXPECT_EQ(TPolynomRootFinder::CubicRealRoots(X(nan), X(1), X(0), X(0), roots), 0);
  EXPECT_EQ(TPolynomRootFinder::CubicRealRoots(X(1), X(0), X(0), EV(1, nan), roots), 0);
  const auto c = CubicFromRoots(1.0, 0.25, 0.5, 0.75);
  EXPECT_EQ(TPolynomRootFinder::CubicRealRoots(X(c[0]), X(c[1]), X(c[2]), X(c[3]), nullptr), 3);
  EXPECT_EQ(TPolynomRootFinder::CubicRealRoots(X(1), X(0), X(0), X(-0.125), nullptr), 1);
}

// Random cubics (fixed seed) with three roots in the window and fresh
// coefficient bounds: every root is found, ascending, and each bound covers
// the exact root of the double coefficients.
TEST(RootFinderCubic, RandomCubicsBoundsCoverExactRoots) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(0.0, 1.0), k(0.5, 4.0);
  int checked = 0;
  for (int i = 0; i < 2000; ++i) {
    double r[3] = {u(rng), u(rng), u(rng)};
    std::sort(r, r + 3);
    if (r[1] - r[0] < 1e-3 || r[2] - r[1] < 1e-3) continue;
    const auto c = CubicFromRoots((i & 1) ? k(rng) : -k(rng), r[0], r[1], r[2]);
    EV roots[3];
    const int n = SolveCubic(c, roots);
    ASSERT_EQ(n, 3) << i;
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(roots[j].v, r[j], 1e-9);
      const long double exact = PolishRoot(c, roots[j].v);
      EXPECT_LE(std::fabs(static_cast<double>(exact - roots[j].v)), roots[j].e) << i;
      ++checked;
    }
    EXPECT_LE(roots[0].v, roots[1].v);
    EXPECT_LE(roots[1].v, roots[2].v);
  }
  EXPECT_GT(checked, 5000);
}

TEST(RootFinderInternals, BisectionAndNewton) {
  double out = -1;
  // f(t) = t - 0.3 on [0, 1]: converges to within 2^-52.
  ASSERT_TRUE(BisectCubicRoot(0.0, 1.0, 0, 0, 1.0, -0.3, &out));
  EXPECT_NEAR(out, 0.3, 2 * kEps);
  // Exact zero at an end.
  ASSERT_TRUE(BisectCubicRoot(0.3, 1.0, 0, 0, 1.0, -0.3, &out));
  EXPECT_EQ(out, 0.3);
  // No sign change.
  EXPECT_FALSE(BisectCubicRoot(0.5, 1.0, 0, 0, 1.0, -0.3, &out));
  // Falling function, and a wide bracket where doubles are sparser than
  // 2^-52 (must still terminate).
  ASSERT_TRUE(BisectCubicRoot(0.0, 8.0, 0, 0, -1.0, 5.0, &out));
  EXPECT_NEAR(out, 5.0, 1e-14);
  EXPECT_FALSE(BisectCubicRoot(0.0, 1.0, 0, 0, std::nan(""), 1.0, &out));

  EV refined;
  ASSERT_TRUE(TPolynomRootFinderInternals::RefineCubicRootNewton(EV(0.45), X(1), X(-1.5), X(0.6875),
                                                                 X(-0.09375), &refined));
  EXPECT_NEAR(refined.v, 0.5, 1e-15);
  // Zero derivative at the start: fails and leaves out untouched.
  EV untouched(42.0, 0.0);
  EXPECT_FALSE(TPolynomRootFinderInternals::RefineCubicRootNewton(EV(0.0), X(1), X(0), X(0), X(-1),
                                                                  &untouched));
  EXPECT_EQ(untouched.v, 42.0);
}

TEST(RootFinderInternals, CubeRootBounds) {
  const EV r = CubeRootE(EV(27.0, 27.0 * 1e-6));
  EXPECT_NEAR(r.v, 3.0, 1e-14);
  EXPECT_GE(r.e, std::cbrt(27.0 * (1 + 1e-6)) - 3.0);
  const EV n = CubeRootE(EV(-8.0, 0.0));
  EXPECT_NEAR(n.v, -2.0, 1e-15);
  const EV z = CubeRootE(EV(0.0, 8.0));
  EXPECT_EQ(z.v, 0.0);
  EXPECT_NEAR(z.e, 2.0, 1e-15);
}

}  // namespace
}  // namespace Lattix
