// Error bounds of the meeting points of a segment with a quadratic, a cubic
// and a conic: each reported parameter must lie within its bound of the true
// meeting point, found independently in quadruple precision, also where the
// segment crosses the curve at a very small angle; at clean crossings the
// bounds stay tight.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "curve_test_support.h"
#include "curves/segment_curve_intersect.h"
#include "intersect_reference.h"

namespace Lattix {
namespace {

using namespace curve_test;
namespace ref = intersect_reference;

enum class Kind { kQuad, kCubic, kConic };

struct KindCase {
  Kind kind;
  const char* name;
};
void PrintTo(const KindCase& k, std::ostream* os) { *os << k.name; }

CurvePtr RandomCurve(Kind kind, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::uniform_real_distribution<double> wd(0.2, 0.95);
  double v[8];
  for (double& x : v) x = u(rng);
  switch (kind) {
    case Kind::kQuad: return Clone(Quad(v[0], v[1], v[2], v[3], v[4], v[5]));
    case Kind::kConic: return Clone(Conic(v[0], v[1], v[2], v[3], v[4], v[5], wd(rng)));
    default: return Clone(Cubic(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
  }
}

TSegment RandomSegment(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  double v[4];
  for (double& x : v) x = u(rng);  // drawn in a fixed order
  return Seg(v[0], v[1], v[2], v[3]);
}

int Intersect(const TSegment& s, const TCurve& c, EV* sp, EV* cp) {
  switch (c.GetTypeRank()) {
    case kRankBezier2: return IntersectSegmentBezier2(s, static_cast<const TBezier2&>(c), sp, cp);
    case kRankBezier3: return IntersectSegmentBezier3(s, static_cast<const TBezier3&>(c), sp, cp);
    default: return IntersectSegmentConic(s, static_cast<const TConic&>(c), sp, cp);
  }
}

// A segment through the curve's point at t0, turned by angle from the
// curve's tangent there, with that point at the segment's parameter s0.
TSegment SegmentAcross(const TCurve& c, double t0, double s0, double angle, double length) {
  const EPoint p = c.PointAt(EV(t0, 0.0));
  EPoint d;
  c.DerivativeAt(EV(t0, 0.0), d);
  const double dir = std::atan2(d.y.v, d.x.v) + angle;
  const double ux = std::cos(dir) * length, uy = std::sin(dir) * length;
  return Seg(p.x.v - s0 * ux, p.y.v - s0 * uy, p.x.v + (1 - s0) * ux, p.y.v + (1 - s0) * uy);
}

// The angle between the segment and the curve's tangent at t.
double CrossingAngle(const TSegment& s, const TCurve& c, double t) {
  EPoint d;
  c.DerivativeAt(EV(t, 0.0), d);
  const double sx = s.End().x.v - s.Start().x.v, sy = s.End().y.v - s.Start().y.v;
  const double cross = sx * d.y.v - sy * d.x.v;
  const double dot = sx * d.x.v + sy * d.y.v;
  return std::fabs(std::atan2(cross, dot < 0 ? -dot : dot));
}

// A pair whose nearest true crossing is farther than this is a touch, not a
// crossing; a touch must lie within this distance of both curves.
constexpr double kTouchReach = 1e-4;
constexpr double kTouchGap = 1e-13;

class SegmentCurveBounds : public ::testing::TestWithParam<KindCase> {};

// Segments crossing a random curve at angles from 1e-2 down to 1e-8 radians
// (and, every fourth, a plain random segment): every reported pair lies
// within its bounds of a true meeting point, or, where the curve only
// touches the segment, lies on both within rounding.  Pairs that sit on an end
// exactly (bound 0 at 0 or 1) are end points taken as the meeting point.
TEST_P(SegmentCurveBounds, CoverTheTrueMeetingPointAtShallowCrossings) {
  const KindCase& kc = GetParam();
  std::mt19937_64 rng(0x5e9b0u + static_cast<unsigned>(kc.kind));
  std::uniform_real_distribution<double> u(0.0, 1.0);
  int measured = 0, uncovered = 0, touches = 0;
  double worst = 0.0;
  for (int iter = 0; iter < 600; ++iter) {
    const CurvePtr c = RandomCurve(kc.kind, rng);
    const double t0 = 0.05 + 0.9 * u(rng);
    const double s0 = 0.05 + 0.9 * u(rng);
    const double sign = u(rng) < 0.5 ? -1.0 : 1.0;
    const double angle = sign * std::pow(10.0, -2.0 - 6.0 * u(rng));
    const double length = 0.2 + 0.8 * u(rng);
    const TSegment seg =
        iter % 4 == 0 ? RandomSegment(rng) : SegmentAcross(*c, t0, s0, angle, length);
    EV sp[3], cp[3];
    const int n = Intersect(seg, *c, sp, cp);
    for (int i = 0; i < n; ++i) {
      ref::Real t = 0, s = 0;
      const bool crossing = ref::NearestCrossing(seg, *c, sp[i].v, cp[i].v, t, s);
      const double errS = static_cast<double>(ref::Abs(t - sp[i].v));
      const double errC = static_cast<double>(ref::Abs(s - cp[i].v));
      if (!crossing || errS > kTouchReach || errC > kTouchReach) {
        // No crossing near: the curve touches the segment there, and the
        // pair must be where they meet within rounding.
        ref::Real foot = cp[i].v;
        const double gap = static_cast<double>(ref::Abs(ref::SignedGap(seg, *c, sp[i].v, foot)));
        EXPECT_LE(gap, kTouchGap) << kc.name << " #" << iter << " pair " << i << ": ("
                                  << sp[i].v << ", " << cp[i].v << ") lies off both curves; "
                                  << Describe(seg) << " and " << Describe(*c);
        ++touches;
        continue;
      }
      const bool endS = sp[i].e == 0.0 && (sp[i].v == 0.0 || sp[i].v == 1.0);
      const bool endC = cp[i].e == 0.0 && (cp[i].v == 0.0 || cp[i].v == 1.0);
      const bool ok = (endS || errS <= sp[i].e) && (endC || errC <= cp[i].e);
      ++measured;
      if (!ok) {
        ++uncovered;
        const double ratio = std::fmax(errS / sp[i].e, errC / cp[i].e);
        if (ratio > worst) worst = ratio;
      }
      EXPECT_TRUE(ok) << kc.name << " #" << iter << " pair " << i << ": (" << sp[i].v << " +-"
                      << sp[i].e << ", " << cp[i].v << " +-" << cp[i].e << ") is off by (" << errS
                      << ", " << errC << "); " << Describe(seg) << " and " << Describe(*c);
    }
  }
  EXPECT_EQ(uncovered, 0) << kc.name << ": " << uncovered << " of " << measured
                          << " pairs uncovered, worst " << worst << "x the bound (" << touches
                          << " touching pairs)";
  EXPECT_GE(measured, 400) << kc.name;
}

// Random segments against random curves, where they cross at more than 0.1
// radians away from the ends: the bounds stay near rounding size, so clean
// crossings keep their precision.
TEST_P(SegmentCurveBounds, StayTightAtCleanCrossings) {
  const KindCase& kc = GetParam();
  std::mt19937_64 rng(0xc1ea0u + static_cast<unsigned>(kc.kind));
  std::uniform_real_distribution<double> u(0.0, 1.0);
  int clean = 0;
  for (int iter = 0; iter < 600; ++iter) {
    const CurvePtr c = RandomCurve(kc.kind, rng);
    const TSegment seg = RandomSegment(rng);
    EV sp[3], cp[3];
    const int n = Intersect(seg, *c, sp, cp);
    for (int i = 0; i < n; ++i) {
      if (CrossingAngle(seg, *c, cp[i].v) < 0.1) continue;
      if (sp[i].v < 0.01 || sp[i].v > 0.99 || cp[i].v < 0.01 || cp[i].v > 0.99) continue;
      ++clean;
      EXPECT_LE(sp[i].e, 1e-12) << kc.name << " #" << iter << ": " << Describe(seg) << " and "
                                << Describe(*c);
      EXPECT_LE(cp[i].e, 1e-12) << kc.name << " #" << iter << ": " << Describe(seg) << " and "
                                << Describe(*c);
    }
  }
  EXPECT_GE(clean, 100) << kc.name;
}

const KindCase kKindCases[] = {
    {Kind::kQuad, "quad"}, {Kind::kCubic, "cubic"}, {Kind::kConic, "conic"}};

INSTANTIATE_TEST_SUITE_P(Kinds, SegmentCurveBounds, ::testing::ValuesIn(kKindCases),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                           return std::string(info.param.name);
                         });

// The shallow segment-cubic crossing where the cubic's root came out about
// 1e-8 off while its bounds claimed 1e-14.
TEST(SegmentCurveBoundsCase, CoverTheRootOfAShallowCubicCrossing) {
  const TSegment seg = Seg(0.75675177114552838, 0.31144318229105472, 0.42804887581047307,
                           0.17788948301629917);
  const TBezier3 cubic = Cubic(0.53386353128806896, 0.30049178411332456, 0.29495474930838939,
                               0.58147385432184384, 0.88792380129037296, 0.14919532365499444,
                               0.39650574095409724, 0.24020011192993057);
  EV sp[3], cp[3];
  const int n = IntersectSegmentBezier3(seg, cubic, sp, cp);
  bool found = false;
  for (int i = 0; i < n; ++i) {
    if (std::fabs(cp[i].v - 0.81244733932445856) > 1e-6) continue;
    found = true;
    EXPECT_LE(std::fabs(sp[i].v - 0.56445096240292514), sp[i].e);
    EXPECT_LE(std::fabs(cp[i].v - 0.81244733932445856), cp[i].e);
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace Lattix
