// Segment counts (Wang's bound), conic step exponents and arc steps.
#include "path/flatten.h"

#include "path/flatten_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace Lattix {
namespace {

using flatten_test::Kind;
using flatten_test::TestCurve;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = std::numbers::pi;

struct CountCase {
  const char* what;
  TestCurve curve;
  double tolerance;
  std::uint32_t expected;
};

// Expected counts worked by hand: M is the largest absolute coordinate of the
// second differences, x = 0.75 M / tol (cubic) or 0.25 M / tol (quadratic),
// n the least power of two with n^2 >= x.
const CountCase kCountCases[] = {
    // vertical hump: M = |0 - 16 + 0| = 16, x = 4 -> 2
    {"quad x=4", {Kind::Quad, {{0, 0}, {0, 8}, {0, 0}}}, 1.0, 2},
    // x = 4.00004 -> 4
    {"quad x>4", {Kind::Quad, {{0, 0}, {0, 8}, {0, 0}}}, 0.99999, 4},
    // second differences (0,-4), (0,-4): M = 4, x = 4 -> 2
    {"cubic x=4", {Kind::Cubic, {{0, 0}, {0, 4}, {0, 4}, {0, 0}}}, 0.75, 2},
    // P0 - 2P1 + P2 = (0 - 20 + 20, 0 - 40 - 20) = (0, -60)
    // P1 - 2P2 + P3 = (10 - 40 + 30, 20 + 40 + 0) = (0, 60)
    // M = 60, x = 4500 -> 67.08^2: n = 128
    {"s-curve", {Kind::Cubic, {{0, 0}, {10, 20}, {20, -20}, {30, 0}}}, 0.01, 128},
    // evenly spaced control points on a line: second differences 0 -> 1
    {"even straight cubic", {Kind::Cubic, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}}, 1e-9, 1},
    // x exactly 2^30 -> 32768; just above -> the cap
    {"cubic x=2^30", {Kind::Cubic, {{0, 0}, {0, 0.5}, {0, 0}, {0, 0}}}, 0.75 / 1073741824.0, 32768},
    {"cubic x>2^30", {Kind::Cubic, {{0, 0}, {0, 0.5}, {0, 0}, {0, 0}}}, 0.75 / 1073741824.0 * (1 - 1e-9), 65536},
    // zero tolerance: the cap for any bent curve, 1 for a straight even one
    {"zero tolerance", {Kind::Quad, {{0, 0}, {1, 1}, {2, 0}}}, 0.0, 65536},
    {"zero tol, straight", {Kind::Quad, {{0, 0}, {1, 1}, {2, 2}}}, 0.0, 1},
    // NaN anywhere gives 1
    {"NaN tolerance", {Kind::Quad, {{0, 0}, {1, 1}, {2, 0}}}, kNaN, 1},
    {"NaN point", {Kind::Cubic, {{0, 0}, {kNaN, 1}, {2, 0}, {3, 0}}}, 0.1, 1},
    // huge curve, ordinary tolerance: capped
    {"huge", {Kind::Cubic, {{0, 0}, {1e12, 1e12}, {-1e12, 1e12}, {0, 0}}}, 0.1, 65536},
};

class FlattenSegmentCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(FlattenSegmentCount, MatchesWangBound) {
  const CountCase& c = GetParam();
  const TestCurve& k = c.curve;
  const std::uint32_t n =
      k.kind == Kind::Cubic
          ? CubicSegmentCount(k.p[0], k.p[1], k.p[2], k.p[3], c.tolerance)
          : QuadSegmentCount(k.p[0], k.p[1], k.p[2], c.tolerance);
  EXPECT_EQ(n, c.expected) << c.what;
}

// The uniform mode inserts exactly n - 1 points per curve, stepped at equal
// parameter steps: the j-th point is the curve at j / n.
TEST_P(FlattenSegmentCount, UniformModeStepsThatCount) {
  const CountCase& c = GetParam();
  if (!(c.tolerance > 0) || c.expected > 4096) return;  // shown elsewhere
  for (const DPoint& p : c.curve.p) {
    if (std::isnan(p.x)) return;
  }
  SimplePath path;
  path.MoveTo(c.curve.Start());
  c.curve.AppendTo(path);
  ASSERT_EQ(path.FlattenPath(c.tolerance, false, false, false), S_OK);
  const std::vector<NodeView> nodes = Nodes(path);
  ASSERT_EQ(nodes.size(), c.expected + 1) << c.what;
  const double scale = 100.0;
  for (std::size_t j = 1; j + 1 < nodes.size(); ++j) {
    EXPECT_EQ(nodes[j].type, 0x41u);
    const DPoint want = c.curve.At(static_cast<double>(j) / c.expected);
    EXPECT_NEAR(nodes[j].x, want.x, 1e-9 * scale) << c.what << " j=" << j;
    EXPECT_NEAR(nodes[j].y, want.y, 1e-9 * scale) << c.what << " j=" << j;
  }
  EXPECT_EQ(nodes.back().type, 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, FlattenSegmentCount,
                         ::testing::ValuesIn(kCountCases));

TEST(FlattenConicExponent, LeastExponentWithinBound) {
  struct Case {
    double c;
    std::uint32_t e;
  } cases[] = {
      {1.0, 1},      {5.0, 1},        {0.999, 2},    {0.08, 2},
      {0.0799, 3},   {0.0065, 3},     {0.0063, 4},   {0.0, 16},
      {1e-300, 16},  {kNaN, 1},       {-1.0, 16},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(ConicStepExponent(k.c), k.e) << "c=" << k.c;
  }
}

TEST(FlattenArcStep, TenByTenth) {
  TArcStepper s{};
  const double cosine = ComputeArcStep(s, 10.0, 0.1);
  EXPECT_NEAR(s.k, 1.0 / std::acos(0.99), 1e-12);
  EXPECT_NEAR(s.k, 7.0652, 1e-4);
  EXPECT_EQ(s.radius, 10.0);
  EXPECT_DOUBLE_EQ(s.stepAngle, kPi / 16);
  EXPECT_DOUBLE_EQ(cosine, std::cos(kPi / 16));
  EXPECT_DOUBLE_EQ(s.cosStep, cosine);
  EXPECT_DOUBLE_EQ(s.sinStep, std::sin(kPi / 16));
}

TEST(FlattenArcStep, StepsAreBoundedAndWithinTolerance) {
  struct Case {
    double radius, tolerance, stepAngle;
  } cases[] = {
      {1.0, 1.0, kPi / 4},         // radius not above tolerance
      {0.5, 2.0, kPi / 4},         //
      {-3.0, 0.1, kPi / 4},        // negative radius: tolerance >= radius
      {10.0, 0.0, kPi / 65536},    // zero tolerance: the finest allowed
      {10.0, -0.5, kPi / 65536},   // negative tolerance
      {10.0, kNaN, kPi / 65536},   // NaN tolerance
      {kNaN, 0.1, kPi / 65536},    // NaN radius
      {1e9, 1e-9, kPi / 65536},    // asks for more than the bound
  };
  for (const Case& c : cases) {
    TArcStepper s{};
    ComputeArcStep(s, c.radius, c.tolerance);
    EXPECT_DOUBLE_EQ(s.stepAngle, c.stepAngle)
        << "r=" << c.radius << " tol=" << c.tolerance;
  }
  // Where the bound does not bite, the chord of one step stays within the
  // tolerance of the arc, and half the step would be needlessly fine.
  for (double r : {1.0, 3.5, 10.0, 250.0, 1e4}) {
    for (double tol : {0.5, 0.1, 0.01, 1e-4}) {
      if (tol >= r) continue;
      TArcStepper s{};
      ComputeArcStep(s, r, tol);
      const double sagitta = r * (1 - std::cos(s.stepAngle / 2));
      EXPECT_LE(sagitta, tol * (1 + 1e-12)) << "r=" << r << " tol=" << tol;
      const double n = kPi / s.stepAngle;
      EXPECT_EQ(n, std::exp2(std::round(std::log2(n))));  // a power of two
      if (n > 2) {
        const double coarser = r * (1 - std::cos(s.stepAngle));
        EXPECT_GT(coarser, tol) << "r=" << r << " tol=" << tol;
      }
    }
  }
}

}  // namespace
}  // namespace Lattix
