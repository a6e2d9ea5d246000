// Inputs found by the fuzz targets (tests/fuzz/) that broke the curve and
// number code, each reduced to the smallest case that shows the fault.
//
// A test whose fault is still open carries the DISABLED_ prefix (it would
// fail, or run for many minutes, in the normal test run); the prefix goes
// when the fault is mended.  Run them with --gtest_also_run_disabled_tests.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "curves/bezier2.h"
#include "curves/bezier3.h"
#include "curves/conic.h"
#include "curves/evalue.h"
#include "curves/exact_polynom.h"
#include "curves/rational.h"

namespace Lattix {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The arc length recursion halves a curve until its control polygon and its
// chord agree within their error bounds, at most 20 levels deep.  When the
// values turn non-finite the test never succeeds, so both halves descend to
// the full depth: 2^20 evaluations, about 0.1 s per call in an optimised
// build.  Measuring a path of a few thousand such curves then takes many
// minutes.  The sound answer is a non-finite length at once.
//
// Each case is a curve of the kind named; the loop measures it as often as
// a path of that many curves would.
TEST(FuzzRegression, CurveLengthOfNonFiniteCurveDoesNotHang) {
  constexpr int kCurves = 3000;
  // A cubic whose first control point has a NaN ordinate.
  const TBezier3 nanCubic = TBezier3::FromPathPoints({0, 0}, {1, kNaN}, {2, 1}, {3, 0});
  // A cubic of finite but huge coordinates: the squares in its lengths
  // overflow.
  const TBezier3 hugeCubic =
      TBezier3::FromPathPoints({0, 0}, {1e200, 1e200}, {2e200, -1e200}, {3e200, 0});
  // A quadratic with a NaN control point.
  const TBezier2 nanQuad = TBezier2::FromPathPoints({0, 0}, {1, kNaN}, {2, 0});
  // A conic from (0, 0) to (2, 0) over (1, 1) with weight -1: its
  // denominator vanishes at t = 1/2.
  const TConic negativeWeight(FreshPoint(0, 0), FreshPoint(2, 0), FreshPoint(1, 1), EV(-1.0));
  const TCurve* const curves[] = {&nanCubic, &hugeCubic, &nanQuad, &negativeWeight};
  for (const TCurve* c : curves) {
    for (int i = 0; i < kCurves; ++i) {
      const EV length = c->GetLength();
      ASSERT_FALSE(std::isfinite(length.v) && std::isfinite(length.e))
          << "curve of rank " << c->GetTypeRank() << ": length " << length.v << " +- "
          << length.e;
    }
  }
}

// The exact root finder refines each root until its Newton step or its
// bracket is below the tolerance x times the interval's width.  A tolerance
// of zero, below zero or NaN is never reached, so every refinement runs its
// full 1000 rounds; towards a root at exactly 0 the iterates keep a small
// numerator over a denominator whose digits triple every round (truncation
// cuts only when both parts are long), and the call does not come back.  A
// positive but tiny tolerance (a subnormal) does the same to a polynomial
// whose derivatives have a multiple root at 0, where Newton's method only
// halves the distance per round.
//
// P(t) = 16 t^4 - 30.5 t^2 = t^2 (16 t^2 - 30.5) on [-3, 1]: a double root at
// 0 and a simple root at -sqrt(30.5 / 16).  Whatever a tolerance that asks
// for nothing sensible is taken to mean, the call must return, either with
// the two roots or with a failure.
TEST(FuzzRegression, ExactRootsZeroToleranceDoesNotHang) {
  const double tolerances[] = {0.0, -1.0, kNaN};
  for (const double x : tolerances) {
    TRational* c = NewRationalArray(5);
    TRational* roots = NewRationalArray(4);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(roots, nullptr);
    const double coefficients[5] = {0.0, 0.0, -30.5, 0.0, 16.0};
    for (int i = 0; i < 5; ++i) c[i].FromDouble(coefficients[i]);
    const int n = FindPolynomRootsExact(c, 4, -3.0, 1.0, x, roots);
    EXPECT_TRUE(n == -1 || n == 2) << "tolerance " << x << ": " << n << " roots";
    if (n == 2) {
      EXPECT_NEAR(roots[0].ToDouble(), -std::sqrt(30.5 / 16.0), 1e-12) << "tolerance " << x;
      EXPECT_NEAR(roots[1].ToDouble(), 0.0, 1e-12) << "tolerance " << x;
    }
    DeleteRationalArray(c);
    DeleteRationalArray(roots);
  }
}

// An infinite or NaN upper bound of the search interval becomes the rational
// 1/0 or 0/0, and the refinement then reports one root whose value is 0/0
// (NaN) as a success.
//
// P(t) = 16 + 12.5 t - 15.5 t^2 + 12.5 t^3 (given as degree 4 with a zero
// top coefficient) has its only real root near -0.604912.  From -32 up to an
// infinite or NaN bound the answer must be that root, no root, or a
// failure; never NaN.
TEST(FuzzRegression, ExactRootsNonFiniteBoundGivesNoNanRoot) {
  const double upper[] = {std::numeric_limits<double>::infinity(), kNaN};
  for (const double hi : upper) {
    TRational* c = NewRationalArray(5);
    TRational* roots = NewRationalArray(4);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(roots, nullptr);
    const double coefficients[5] = {16.0, 12.5, -15.5, 12.5, 0.0};
    for (int i = 0; i < 5; ++i) c[i].FromDouble(coefficients[i]);
    const int n = FindPolynomRootsExact(c, 4, -32.0, hi, 1e-12, roots);
    EXPECT_GE(n, -1) << "upper bound " << hi;
    EXPECT_LE(n, 1) << "upper bound " << hi;
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(roots[i].ToDouble(), -0.604912, 1e-6) << "upper bound " << hi << ", root " << i;
    }
    DeleteRationalArray(c);
    DeleteRationalArray(roots);
  }
}

}  // namespace
}  // namespace Lattix
