// Exact bounds of element ranges: fixed cases, dense sampling of random
// curves of every kind (plain and rotated), and malformed runs.
#include <lattix/path_enum.h>
#include <lattix/simple_path.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "path/walk_test_util.h"

namespace Lattix {
namespace {

using namespace walk_test;

constexpr double kSqrtHalf = std::numbers::sqrt2 / 2;

DRect ExactBounds(const SimplePath& p, HRESULT* hr = nullptr) {
  DRect r;
  const HRESULT h = GetExactBoundsOfRange(p.Begin(), p.End(), r);
  if (hr) *hr = h;
  return r;
}

void ExpectRectNear(const DRect& r, double xmin, double ymin, double xmax, double ymax,
                    double tol) {
  ASSERT_FALSE(r.IsEmpty());
  EXPECT_NEAR(r.xmin, xmin, tol);
  EXPECT_NEAR(r.ymin, ymin, tol);
  EXPECT_NEAR(r.xmax, xmax, tol);
  EXPECT_NEAR(r.ymax, ymax, tol);
}

TEST(WalkBounds, FixedCases) {
  SimplePath empty;
  EXPECT_TRUE(ExactBounds(empty).IsEmpty());

  SimplePath move;
  move.MoveTo(DPoint{3, -2});
  ExpectRectNear(ExactBounds(move), 3, -2, 3, -2, 0);

  // The quadratic's control point reaches y = 2, the curve only y = 1.
  SimplePath quad;
  AppendRaw(quad, {{M, 0, 0}, {Q, 1, 2}, {Q, 2, 0}});
  ExpectRectNear(ExactBounds(quad), 0, 0, 2, 1, 1e-15);

  SimplePath arc;
  AppendRaw(arc, {{M, 1, 0}, {K, kSqrtHalf, 0}, {K, 0, 0}, {K, -1, -1}, {K, 1, 1}, {K, 0, 1}});
  ExpectRectNear(ExactBounds(arc), 0, 0, 1, 1, 1e-12);

  // An S-shaped cubic overshoots both ends: extremes at t = (3 -+ sqrt 3)/6.
  SimplePath cubic;
  AppendRaw(cubic, {{M, 0, 0}, {C, 0, 3}, {C, 3, -3}, {C, 3, 0}});
  const double ext = 3 * std::sqrt(3.0) / 6 * (1.0 / 3) * 3;  // sqrt(3)/2
  ExpectRectNear(ExactBounds(cubic), 0, -ext, 3, ext, 1e-12);
}

TEST(WalkBounds, TransformedBoundsAreTheBoundsOfTheMappedCurve) {
  SimplePath quad;
  AppendRaw(quad, {{M, 0, 0}, {Q, 1, 2}, {Q, 2, 0}});
  const Transformation2D rot90{0, -1, 0, 1, 0, 0};  // (x, y) -> (-y, x)
  DRect r;
  EXPECT_EQ(GetTransformedExactBounds(quad.Begin(), quad.End(), r, rot90), S_OK);
  ExpectRectNear(r, -1, 0, 0, 2, 1e-15);
  EXPECT_EQ(quad.QueryTransformedBounds(rot90, r), S_OK);
  ExpectRectNear(r, -1, 0, 0, 2, 1e-15);
  EXPECT_EQ(quad.QueryTransformedBoundsQuick(rot90, r), S_OK);
  ExpectRectNear(r, -2, 0, 0, 2, 0);  // the control point counts
  EXPECT_EQ(quad.get_CacheState(), SimplePathData::kBoundsNone);
}

// A range [first, end) inside a path: [0]M(0,0) [1]L(5,5) [2]M(100,100)
// [3-5]cubic ... ; end at node 2 stops before the second figure.
TEST(WalkBounds, RangeEndsWhereAsked) {
  SimplePath p;
  AppendRaw(p, {{M, 0, 0}, {L, 5, 5}, {M, 100, 100}, {C, 110, 90}, {C, 120, 95}, {C, 130, 100}});
  DRect r;
  EXPECT_EQ(GetExactBoundsOfRange(p.Begin(), At(p, 2), r), S_OK);
  ExpectRectNear(r, 0, 0, 5, 5, 0);
  // An end inside the cubic cuts it short: its nodes count as points.
  EXPECT_EQ(GetExactBoundsOfRange(At(p, 2), At(p, 5), r), kResultBadElement);
  ExpectRectNear(r, 100, 90, 120, 100, 0);
}

TEST(WalkBounds, MalformedRunsStaySafeAndHoldEveryPoint) {
  // [0]M [1]L [2]unknown(40,40) [3]L [4-5]cubic cut short by a move
  // [6]M [7-9]conic cut short by the list end
  SimplePath p;
  AppendRaw(p, {{M, 0, 0}, {L, 1, 1}, {3, 40, 40}, {L, 2, -1}, {C, 3, 7}, {C, 4, 0},
                {M, -5, 0}, {K, 0.5, 0}, {K, 0, 0}, {K, -1, -1}});
  HRESULT hr = S_OK;
  const DRect r = ExactBounds(p, &hr);
  EXPECT_EQ(hr, kResultBadElement);
  ExpectRectNear(r, -5, -1, 4, 7, 0);  // the unknown node is skipped
}

// Dense sampling of seeded random curves: the exact box holds every sample
// and is touched by the samples on every side.
struct SampledKind {
  const char* name;
  std::uint32_t code;
};

class WalkBoundsSampled : public ::testing::TestWithParam<SampledKind> {};

TEST_P(WalkBoundsSampled, ContainsAndTouchesSamples) {
  std::mt19937 rng(20240607u + GetParam().code);
  std::uniform_real_distribution<double> coord(-10.0, 10.0);
  std::uniform_real_distribution<double> weight(0.1, 0.99);
  std::uniform_real_distribution<double> angle(0.0, 2 * std::numbers::pi);
  constexpr int kSamples = 4000;
  for (int trial = 0; trial < 200; ++trial) {
    SimplePath p;
    const DPoint p0{coord(rng), coord(rng)};
    p.AddElement(M, p0);
    const DPoint a{coord(rng), coord(rng)}, b{coord(rng), coord(rng)}, e{coord(rng), coord(rng)};
    const double w = weight(rng);
    switch (GetParam().code) {
      case C:
        AppendRaw(p, {{C, a.x, a.y}, {C, b.x, b.y}, {C, e.x, e.y}});
        break;
      case Q:
        AppendRaw(p, {{Q, a.x, a.y}, {Q, e.x, e.y}});
        break;
      default:
        AppendRaw(p, {{K, w, 0}, {K, 0, 0}, {K, -1, -1}, {K, a.x, a.y}, {K, e.x, e.y}});
        break;
    }
    const double th = angle(rng);
    const Transformation2D t{std::cos(th), -std::sin(th), 1.5, std::sin(th), std::cos(th), -2};
    for (bool mapped : {false, true}) {
      DRect r;
      if (mapped) {
        GetTransformedExactBounds(p.Begin(), p.End(), r, t);
      } else {
        GetExactBoundsOfRange(p.Begin(), p.End(), r);
      }
      DRect s = DRect::Empty();
      SampleCurves(p, kSamples, [&](const DPoint& q) { s.AddPoint(mapped ? t.Apply(q) : q); });
      const double tol = 1e-9;
      EXPECT_LE(r.xmin, s.xmin + tol) << trial;
      EXPECT_LE(r.ymin, s.ymin + tol) << trial;
      EXPECT_GE(r.xmax, s.xmax - tol) << trial;
      EXPECT_GE(r.ymax, s.ymax - tol) << trial;
      // Samples 1/4000 apart in t come within 1e-4 of an interior extreme
      // (the curve is flat there; the span is at most 40).
      const double touch = 1e-4;
      EXPECT_GE(r.xmin, s.xmin - touch) << trial;
      EXPECT_GE(r.ymin, s.ymin - touch) << trial;
      EXPECT_LE(r.xmax, s.xmax + touch) << trial;
      EXPECT_LE(r.ymax, s.ymax + touch) << trial;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, WalkBoundsSampled,
                         ::testing::Values(SampledKind{"Cubic", C}, SampledKind{"Quadratic", Q},
                                           SampledKind{"Conic", K}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Lattix
