// Segment-segment intersection (error-bounded with its exact fallback) and
// the dispatcher that sends a segment and any curve to the right routine.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "curves/bezier2.h"
#include "curves/bezier3.h"
#include "curves/conic.h"
#include "curves/intersect_exact.h"
#include "curves/intersect_segments.h"
#include "curves/segment.h"

#if defined(LATTIX_TEST_HAVE_GMP)
#include <gmp.h>
#endif

namespace Lattix {
namespace {

constexpr double kEps = 0x1p-52;

TSegment Seg(double x0, double y0, double x1, double y1) {
  return TSegment(DPoint{x0, y0}, DPoint{x1, y1});
}

std::uint64_t SegmentExactRuns() { return GetExactIntersectionCounts().segmentExact; }

struct SegmentCase {
  const char* what;
  double a[4];
  double b[4];
  int result;
  double tA;  // expected parameters when result is 1
  double tB;
  double tolerance;  // on the parameters
  bool exactPath;    // the exact fallback must (true) or must not (false) run
};

const SegmentCase kSegmentCases[] = {
    // X through (1,1).
    {"right-angle crossing", {0, 0, 2, 2}, {0, 2, 2, 0}, 1, 0.5, 0.5, 1e-9, false},
    // ----A----*----B----  collinear, touching at (1,0).
    {"collinear touching ends", {0, 0, 1, 0}, {1, 0, 2, 0}, 1, 1.0, 0.0, 0.0, false},
    {"collinear touching, start to end", {1, 0, 2, 0}, {0, 0, 1, 0}, 1, 0.0, 1.0, 0.0, false},
    {"collinear touching, reversed B", {0, 0, 1, 0}, {2, 0, 1, 0}, 1, 1.0, 1.0, 0.0, false},
    // Collinear overlap without a shared end: parallel case, no end matches.
    {"collinear overlap", {0, 0, 2, 0}, {1, 0, 3, 0}, 0, 0, 0, 0, false},
    {"parallel apart", {0, 0, 2, 0}, {0, 1, 2, 1}, 0, 0, 0, 0, false},
    // Lines cross at x = 1 + 1e-6, just beyond A's end.
    {"crossing just beyond the end", {0, 0, 1, 0}, {1 + 1e-6, -1, 1 + 1e-6, 1}, 0, 0, 0, 0, false},
    // T-junction: B starts on A's interior.
    {"T-junction", {0, 0, 2, 0}, {1, 0, 1, 1}, 1, 0.5, 0.0, 1e-12, false},
    // Crossing at A's end point exactly.
    {"crossing at an end", {0, 0, 1, 0}, {1, -1, 1, 1}, 1, 1.0, 0.5, 1e-12, false},
    {"disjoint, lines cross outside both", {0, 0, 1, 1}, {3, 0, 2, 1}, 0, 0, 0, 0, false},
    // Nearly parallel: |cross| ~ 1e-9 with relative error ~1e-7 > 1e-10.
    {"nearly parallel", {0, 0, 1, 1}, {0, -5e-10, 1, 1 + 5e-10}, 1, 0.5, 0.5, 1e-7, true},
};

class SegmentSegmentTable : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentSegmentTable, MeetsAsExpected) {
  const SegmentCase& c = GetParam();
  const TSegment a = Seg(c.a[0], c.a[1], c.a[2], c.a[3]);
  const TSegment b = Seg(c.b[0], c.b[1], c.b[2], c.b[3]);
  const std::uint64_t before = SegmentExactRuns();
  EV tA, tB;
  const int r = IntersectSegmentSegmentE(a, b, tA, tB);
  ASSERT_EQ(r, c.result) << c.what;
  EXPECT_EQ(SegmentExactRuns() > before, c.exactPath) << c.what;
  if (r != 1) return;
  EXPECT_NEAR(tA.v, c.tA, c.tolerance) << c.what;
  EXPECT_NEAR(tB.v, c.tB, c.tolerance) << c.what;
  // Both parameters reach one point within the bounds.
  const EPoint pa = a.PointAt(tA);
  const EPoint pb = b.PointAt(tB);
  EXPECT_TRUE(PointsEqualWithin(pa, pb))
      << c.what << ": (" << pa.x.v << ", " << pa.y.v << ") vs (" << pb.x.v << ", " << pb.y.v
      << ")";
}

INSTANTIATE_TEST_SUITE_P(Cases, SegmentSegmentTable, ::testing::ValuesIn(kSegmentCases));

TEST(SegmentSegment, ParallelCaseGivesExactEndParameters) {
  // (0,0)-(1,0) and (1,0)-(2,0): the shared end is reported with the exact
  // constants, errors 0.
  EV tA, tB;
  ASSERT_EQ(IntersectSegmentSegmentE(Seg(0, 0, 1, 0), Seg(1, 0, 2, 0), tA, tB), 1);
  EXPECT_EQ(tA.v, 1.0);
  EXPECT_EQ(tA.e, 0.0);
  EXPECT_EQ(tB.v, 0.0);
  EXPECT_EQ(tB.e, 0.0);
}

TEST(SegmentSegment, NonFiniteCoordinatesMeetNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EV tA, tB;
  EXPECT_EQ(IntersectSegmentSegmentE(Seg(0, 0, nan, 2), Seg(0, 2, 2, 0), tA, tB), 0);
  EXPECT_EQ(IntersectSegmentSegmentE(Seg(0, 0, 2, 2), Seg(0, inf, 2, 0), tA, tB), 0);
  EXPECT_EQ(IntersectSegmentSegmentE(Seg(-inf, 0, inf, 0), Seg(0, -1, 0, 1), tA, tB), 0);
}

#if defined(LATTIX_TEST_HAVE_GMP)
// The exact parameter tA of the carrier lines, by an independent rational
// computation (GMP), into result (initialised).
void GmpExactParameterA(const TSegment& a, const TSegment& b, mpq_t result) {
  mpq_t ax0, ay0, ax1, ay1, bx0, by0, bx1, by1, dAx, dAy, dBx, dBy, d0x, d0y, x, n, t;
  mpq_t* all[] = {&ax0, &ay0, &ax1, &ay1, &bx0, &by0, &bx1, &by1, &dAx,
                  &dAy, &dBx, &dBy, &d0x, &d0y, &x,   &n,   &t};
  for (mpq_t* q : all) mpq_init(*q);
  mpq_set_d(ax0, a.Start().x.v);
  mpq_set_d(ay0, a.Start().y.v);
  mpq_set_d(ax1, a.End().x.v);
  mpq_set_d(ay1, a.End().y.v);
  mpq_set_d(bx0, b.Start().x.v);
  mpq_set_d(by0, b.Start().y.v);
  mpq_set_d(bx1, b.End().x.v);
  mpq_set_d(by1, b.End().y.v);
  mpq_sub(dAx, ax1, ax0);
  mpq_sub(dAy, ay1, ay0);
  mpq_sub(dBx, bx1, bx0);
  mpq_sub(dBy, by1, by0);
  mpq_sub(d0x, bx0, ax0);
  mpq_sub(d0y, by0, ay0);
  // x = dBx*dAy - dAx*dBy; n = dBx*d0y - d0x*dBy
  mpq_mul(x, dBx, dAy);
  mpq_mul(t, dAx, dBy);
  mpq_sub(x, x, t);
  mpq_mul(n, dBx, d0y);
  mpq_mul(t, d0x, dBy);
  mpq_sub(n, n, t);
  mpq_div(result, n, x);
  for (mpq_t* q : all) mpq_clear(*q);
}

// The same rounded to double (towards zero).
double GmpParameterA(const TSegment& a, const TSegment& b) {
  mpq_t t;
  mpq_init(t);
  GmpExactParameterA(a, b, t);
  const double r = mpq_get_d(t);
  mpq_clear(t);
  return r;
}

// |t.v - the exact tA| <= t.e, decided exactly.
bool GmpCovers(const TSegment& a, const TSegment& b, const EV& t) {
  mpq_t exact, v, e;
  mpq_inits(exact, v, e, nullptr);
  GmpExactParameterA(a, b, exact);
  mpq_set_d(v, t.v);
  mpq_set_d(e, t.e);
  mpq_sub(v, v, exact);
  mpq_abs(v, v);
  const bool covered = mpq_cmp(v, e) <= 0;
  mpq_clears(exact, v, e, nullptr);
  return covered;
}
#endif

// Shewchuk-style walk: B's ends moved by k ulps around a configuration where
// A and B are nearly parallel.  Every answer that the exact path gives must
// agree with an independent exact computation, and the error-bounded answer
// must never claim a crossing the exact one rules out.
TEST(SegmentSegment, NearParallelWalkAgreesWithExactOracle) {
  const TSegment a = Seg(0.0, 0.0, 1.0, 1.0);
  double y0 = -1e-12;
  double y1 = 1.0 + 1e-12;
  for (int k = 0; k < 64; ++k) {
    y0 = std::nextafter(y0, 0.0);
    y1 = std::nextafter(y1, 1.0);
    const TSegment b = Seg(0.0, y0, 1.0, y1);
    EV tA, tB;
    const int r = IntersectSegmentSegmentE(a, b, tA, tB);
    ASSERT_EQ(r, 1) << "k = " << k;
    // The crossing drifts along the lines as B turns, but stays on both.
    EXPECT_TRUE(tA.v > 0.0 && tA.v < 1.0) << "k = " << k << ": " << tA.v;
    EXPECT_EQ(tA.e, std::fabs(tA.v) * kEps) << "exact path gives |t|*2^-52, k = " << k;
#if defined(LATTIX_TEST_HAVE_GMP)
    const double exact = GmpParameterA(a, b);
    EXPECT_LE(std::fabs(tA.v - exact), 4 * kEps) << "k = " << k;
#endif
  }
}

// Random nearly parallel pairs: b is a turned by 1e-3 to 1e-12 radians
// about one of its points (and stretched), so the crossing is there.  The
// bound of each parameter covers its distance from the exact rational one,
// the exact path's |t|*2^-52 included.
TEST(SegmentSegment, BoundsCoverTheExactParametersOfShallowCrossings) {
#if defined(LATTIX_TEST_HAVE_GMP)
  std::mt19937_64 rng(77);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  int exactRuns = 0;
  for (int i = 0; i < 2000; ++i) {
    const double x0 = u(rng), y0 = u(rng), x1 = u(rng), y1 = u(rng);
    const double s = 0.1 + 0.8 * u(rng);
    const double cx = x0 + s * (x1 - x0), cy = y0 + s * (y1 - y0);
    const double angle = std::pow(10.0, -3.0 - 9.0 * u(rng));
    const double k0 = 0.3 + u(rng), k1 = 0.3 + u(rng);
    const double c = std::cos(angle), sn = std::sin(angle);
    auto turned = [&](double x, double y, double k) {
      const double dx = k * (x - cx), dy = k * (y - cy);
      return DPoint{cx + c * dx - sn * dy, cy + sn * dx + c * dy};
    };
    const TSegment a = Seg(x0, y0, x1, y1);
    const TSegment b(turned(x0, y0, k0), turned(x1, y1, k1));
    const std::uint64_t before = SegmentExactRuns();
    EV tA, tB;
    if (IntersectSegmentSegmentE(a, b, tA, tB) != 1) continue;
    if (SegmentExactRuns() != before) ++exactRuns;
    EXPECT_TRUE(GmpCovers(a, b, tA)) << i << ": " << tA.v << " +-" << tA.e << " vs about "
                                     << GmpParameterA(a, b);
    EXPECT_TRUE(GmpCovers(b, a, tB)) << i << ": " << tB.v << " +-" << tB.e << " vs about "
                                     << GmpParameterA(b, a);
  }
  EXPECT_GT(exactRuns, 1000);
#else
  GTEST_SKIP() << "needs GMP";
#endif
}

TEST(SegmentSegment, ExactRefinementOfTheNearlyParallelCase) {
  // (0,0)-(1,1) against (0,-5e-10)-(1,1+5e-10): relative cross error ~1e-7,
  // so the exact path runs and its parameters carry |t|*2^-52.
  const TSegment a = Seg(0, 0, 1, 1);
  const TSegment b = Seg(0, -5e-10, 1, 1 + 5e-10);
  EV tA, tB;
  ASSERT_EQ(IntersectSegmentSegmentE(a, b, tA, tB), 1);
  EXPECT_EQ(tA.e, std::fabs(tA.v) * kEps);
  EXPECT_EQ(tB.e, std::fabs(tB.v) * kEps);
  // On A, x = tA; on B, x = tB: the two parameters describe one point.
  EXPECT_NEAR(tA.v, tB.v, 1e-15);
  // The doubles 5e-10 and 1 + 5e-10 are not what they say; the exact answer
  // for the doubles differs from 0.5 in the eighth digit.
  EXPECT_NEAR(tA.v, 0.5, 1e-7);
  EXPECT_NE(tA.v, 0.5);
#if defined(LATTIX_TEST_HAVE_GMP)
  EXPECT_LE(std::fabs(tA.v - GmpParameterA(a, b)), 4 * kEps);
#endif
}

TEST(SegmentSegment, ExactParametersOfRandomCrossings) {
  // Random segments: whenever the exact routine answers, it matches the
  // error-bounded parameters within their bounds.
  std::mt19937_64 rng(20261231);
  std::uniform_real_distribution<double> u(-10.0, 10.0);
  for (int i = 0; i < 500; ++i) {
    const TSegment a = Seg(u(rng), u(rng), u(rng), u(rng));
    const TSegment b = Seg(u(rng), u(rng), u(rng), u(rng));
    EV eA, eB;
    if (IntersectSegmentSegmentE(a, b, eA, eB) != 1) continue;
    EV xA, xB;
    ASSERT_EQ(IntersectSegmentSegmentExact(a, b, xA, xB), 1);
    EXPECT_TRUE(EqualWithin(eA, xA, 1.0)) << eA.v << " vs " << xA.v;
    EXPECT_TRUE(EqualWithin(eB, xB, 1.0)) << eB.v << " vs " << xB.v;
  }
}

TEST(SegmentSegment, ExactRoutineLeavesOutputsForParallelLines) {
  EV tA{7.0, 0.0}, tB{8.0, 0.0};
  EXPECT_EQ(IntersectSegmentSegmentExact(Seg(0, 0, 1, 1), Seg(0, 1, 2, 3), tA, tB), 0);
  EXPECT_EQ(tA.v, 7.0);
  EXPECT_EQ(tB.v, 8.0);
}

// --- dispatch ---------------------------------------------------------------

TEST(IntersectWithSegment, PutsTheSegmentFirstAndKeepsArraysWithTheirCurves) {
  // Quadratic (0,0)->(2,0) with control (1,2) (apex (1,1)) and the
  // horizontal segment y = 0.5 from x = -1 to 3.
  const TBezier2 q = TBezier2::FromPathPoints({0, 0}, {1, 2}, {2, 0});
  const TSegment s = Seg(-1, 0.5, 3, 0.5);
  EV pq[3], ps[3];
  // Curve first: its parameters still land in its own array.
  ASSERT_EQ(IntersectWithSegment(q, s, pq, ps), 2);
  for (int i = 0; i < 2; ++i) {
    const EPoint onQ = q.PointAt(pq[i]);
    const EPoint onS = s.PointAt(ps[i]);
    EXPECT_NEAR(onQ.y.v, 0.5, 1e-12);
    EXPECT_NEAR(onQ.x.v, onS.x.v, 1e-12);
  }
  EXPECT_NEAR(pq[0].v, (1.0 - std::sqrt(0.5)) / 2.0, 1e-12);
}

TEST(IntersectWithSegment, EveryClassAgainstASegment) {
  // Each curve crosses the vertical segment x = 1 from y = -5 to 5 once.
  const TSegment s = Seg(1, -5, 1, 5);
  const TSegment line = Seg(0, 0, 2, 1);
  const TBezier2 quad = TBezier2::FromPathPoints({0, 0}, {1, 2}, {2, 0});
  const TBezier3 cubic = TBezier3::FromPathPoints({0, 0}, {0.5, 2}, {1.5, -2}, {2, 0});
  const TConic conic(FreshPoint(2, 1), FreshPoint(0, 1), FreshPoint(2, 3), EV(0.5));
  const TCurve* curves[] = {&line, &quad, &cubic, &conic};
  for (const TCurve* c : curves) {
    EV ps[3], pc[3];
    const int n = IntersectWithSegment(s, *c, ps, pc);
    ASSERT_GE(n, 1) << "rank " << c->GetTypeRank();
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(c->PointAt(pc[i]).x.v, 1.0, 1e-9) << "rank " << c->GetTypeRank();
      EXPECT_NEAR(s.PointAt(ps[i]).y.v, c->PointAt(pc[i]).y.v, 1e-9);
    }
  }
}

TEST(IntersectWithSegment, TwoCurvesAreNotServed) {
  const TBezier2 a = TBezier2::FromPathPoints({0, 0}, {1, 2}, {2, 0});
  const TBezier2 b = TBezier2::FromPathPoints({0, 1}, {1, -1}, {2, 1});
  EV pa[3], pb[3];
  EXPECT_EQ(IntersectWithSegment(a, b, pa, pb), -1);
}

}  // namespace
}  // namespace Lattix
