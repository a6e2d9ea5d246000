// IntersectCurves (shared ends, tangency at shared ends, subdivision with its
// exact fallback), the subdivision helpers, SplitCoincidentCurves and
// CurvesOverlap.
#include <gtest/gtest.h>

#include <lattix/memory.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "curve_test_support.h"
#include "curves/curve_pool.h"
#include "curves/intersect_exact.h"
#include "curves/subdivision_intersector.h"
#include "intersect_reference.h"

namespace Lattix {
namespace {

using namespace curve_test;

// --- helpers ----------------------------------------------------------------------

// The result of one IntersectCurves call, with arrays the call may have
// replaced already freed.
struct Meeting {
  bool found = false;
  int count = 0;
  std::vector<EV> a;
  std::vector<EV> b;
};

Meeting Intersect(const TCurve& x, const TCurve& y, int mode = kIntersectFull, int capacity = 20,
                  bool allowGrow = true) {
  std::vector<EV> bufA(static_cast<std::size_t>(std::max(capacity, 1)));
  std::vector<EV> bufB(bufA.size());
  EV* pa = bufA.data();
  EV* pb = bufB.data();
  Meeting m;
  int countB = -1;
  m.found = IntersectCurves(x, y, mode, capacity, pa, pb, m.count, countB, allowGrow);
  EXPECT_EQ(m.count, countB);
  const int stored = std::min(m.count, pa != bufA.data() ? m.count : capacity);
  for (int i = 0; i < stored; ++i) {
    m.a.push_back(pa[i]);
    m.b.push_back(pb[i]);
  }
  FreeReplacedParamArray(pa, bufA.data());
  FreeReplacedParamArray(pb, bufB.data());
  return m;
}

double Distance(const LPoint& p, const LPoint& q) {
  return static_cast<double>(std::hypot(p.x - q.x, p.y - q.y));
}

// Each reported pair names one point: the two curves' points at the pair lie
// within the reported bounds of each other (factor 1000 on the bounds that
// PointAt derives from the parameters), and within tol by an independent
// evaluation.
::testing::AssertionResult PairsMeet(const TCurve& x, const TCurve& y, const Meeting& m,
                                     double tol) {
  for (std::size_t i = 0; i < m.a.size(); ++i) {
    const EPoint p = x.PointAt(m.a[i]);
    const EPoint q = y.PointAt(m.b[i]);
    const double d = Distance(Reference(x, m.a[i].v), Reference(y, m.b[i].v));
    if (!PointsEqualWithin(p, q) || d > tol) {
      return ::testing::AssertionFailure()
             << "pair " << i << " (" << m.a[i].v << " +-" << m.a[i].e << ", " << m.b[i].v
             << " +-" << m.b[i].e << ") points (" << p.x.v << ", " << p.y.v << ") and ("
             << q.x.v << ", " << q.y.v << "), distance " << d << " of " << Describe(x)
             << " and " << Describe(y);
    }
  }
  return ::testing::AssertionSuccess();
}

// An arc of the circle with centre (cx, cy) and radius r from angle a0 to a1.
TConic CircleArc(double cx, double cy, double r, double a0, double a1) {
  const double h = 0.5 * (a1 - a0);
  const double m = 0.5 * (a0 + a1);
  const double k = r / std::cos(h);
  return Conic(cx + r * std::cos(a0), cy + r * std::sin(a0), cx + k * std::cos(m),
               cy + k * std::sin(m), cx + r * std::cos(a1), cy + r * std::sin(a1), std::cos(h));
}

// S: y = (t - 0.2)(t - 0.5)(t - 0.8), x = t.
TBezier3 SCurve() { return Cubic(0, -0.08, 1.0 / 3.0, 0.14, 2.0 / 3.0, -0.14, 1, 0.08); }

// --- the table of hand-made pairs ------------------------------------------------------

struct CurveSpec {
  char kind;  // 's'egment, 'q'uadratic, 'k' conic, 'c'ubic
  double p[8];
  double w;
};

CurvePtr Make(const CurveSpec& s) {
  switch (s.kind) {
    case 's':
      return Clone(Seg(s.p[0], s.p[1], s.p[2], s.p[3]));
    case 'q':
      return Clone(Quad(s.p[0], s.p[1], s.p[2], s.p[3], s.p[4], s.p[5]));
    case 'k':
      return Clone(Conic(s.p[0], s.p[1], s.p[2], s.p[3], s.p[4], s.p[5], s.w));
    default:
      return Clone(Cubic(s.p[0], s.p[1], s.p[2], s.p[3], s.p[4], s.p[5], s.p[6], s.p[7]));
  }
}

struct PairCase {
  const char* what;
  CurveSpec a;
  CurveSpec b;
  int minCount;
  int maxCount;
  // Points every one of which must be reported (within 1e-6), up to 3.
  int pointCount;
  double points[3][2];
};

constexpr double kR = 0.70710678118654752;  // sqrt(1/2)

// Curves used below (path order: start, controls, end):
//   arch   (0,0) (1,2) (2,0)       apex (1,1)
//   bowl   (0,1) (1,-1) (2,1)      bottom (1,0)
//   quarter circle (1,0) (1,1) (0,1), w = sqrt(1/2)
//   S      y = (t-0.2)(t-0.5)(t-0.8) on x = t in [0,1]
const PairCase kPairCases[] = {
    // segment - segment
    {"seg-seg crossing", {'s', {0, 0, 2, 2}}, {'s', {0, 2, 2, 0}}, 1, 1, 1, {{1, 1}}},
    {"seg-seg shared end", {'s', {0, 0, 1, 0}}, {'s', {1, 0, 1, 1}}, 1, 1, 1, {{1, 0}}},
    {"seg-seg collinear overlap", {'s', {0, 0, 2, 0}}, {'s', {1, 0, 3, 0}}, 0, 0, 0, {}},
    {"seg-seg nearly parallel", {'s', {0, 0, 1, 1}}, {'s', {0, -5e-10, 1, 1 + 5e-10}}, 1, 1, 1,
     {{0.5, 0.5}}},
    // segment - quadratic
    {"seg-quad two crossings", {'s', {-1, 0.5, 3, 0.5}}, {'q', {0, 0, 1, 2, 2, 0}}, 2, 2, 2,
     {{1 - kR, 0.5}, {1 + kR, 0.5}}},
    {"seg-quad tangent at apex", {'q', {0, 0, 1, 2, 2, 0}}, {'s', {0, 1, 2, 1}}, 1, 1, 1, {{1, 1}}},
    {"seg-quad shared end", {'q', {0, 0, 1, 2, 2, 0}}, {'s', {2, 0, 3, 1}}, 1, 1, 1, {{2, 0}}},
    {"seg along straight quad", {'s', {-1, 0, 3, 0}}, {'q', {0, 0, 1, 0, 2, 0}}, 0, 0, 0, {}},
    // segment - conic
    {"seg-conic crossing", {'s', {0, 0, 1, 1}}, {'k', {1, 0, 1, 1, 0, 1}, kR}, 1, 1, 1, {{kR, kR}}},
    {"seg-conic shared end", {'k', {1, 0, 1, 1, 0, 1}, kR}, {'s', {1, 0, 2, 0}}, 1, 1, 1, {{1, 0}}},
    // segment - cubic
    {"seg-cubic three crossings", {'c', {0, -0.08, 1.0 / 3, 0.14, 2.0 / 3, -0.14, 1, 0.08}},
     {'s', {-1, 0, 2, 0}}, 3, 3, 3, {{0.2, 0}, {0.5, 0}, {0.8, 0}}},
    // quadratic - quadratic
    {"quad-quad two crossings", {'q', {0, 0, 1, 2, 2, 0}}, {'q', {0, 1, 1, -1, 2, 1}}, 2, 2, 2,
     {{1 - 2 * std::sqrt(0.125), 0.5}, {1 + 2 * std::sqrt(0.125), 0.5}}},
    {"quad-quad shared end, opposite sides", {'q', {0, 0, 1, 1, 2, 0}}, {'q', {2, 0, 3, -1, 4, 0}},
     1, 1, 1, {{2, 0}}},
    {"quad-quad tangent at a shared end", {'q', {0, 0, 1, 2, 2, 0}}, {'q', {2, 0, 1.5, 1, 0, 1.5}},
     2, 2, 1, {{2, 0}}},
    {"quad-quad touching at the apex", {'q', {0, 0, 1, 2, 2, 0}}, {'q', {0, 2, 1, 0, 2, 2}}, 1, 2,
     1, {{1, 1}}},
    {"quad-quad straight, crossing (fault 1)", {'q', {0, 0, 1, 1, 2, 2}}, {'q', {0, 2, 1, 1, 2, 0}},
     1, 1, 1, {{1, 1}}},
    // One algebraic curve: the first coinciding end pair only (which one
    // depends on the order of the arguments).
    {"quad-quad same curve reversed", {'q', {0, 0, 1, 2, 2, 0}}, {'q', {2, 0, 1, 2, 0, 0}}, 1, 1,
     0, {}},
    // Straight, but the control sits near the start: the parameter runs
    // unevenly along the chord (meeting at t = 0.675..., not 0.5).
    {"quad-quad straight, uneven parameter", {'q', {0, 0, 0.1, 0, 1, 0}},
     {'q', {0.5, -1, 0.5, 0, 0.5, 1}}, 1, 1, 1, {{0.5, 0}}},
    {"cubic-quad straight, uneven parameter", {'c', {0, 0, 0.05, 0.05, 0.1, 0.1, 1, 1}},
     {'q', {0, 1, 0.5, 0.5, 1, 0}}, 1, 1, 1, {{0.5, 0.5}}},
    // quadratic - conic
    {"quad-conic crossing", {'q', {0, 0, 1, 2, 1.2, 1.2}}, {'k', {1, 0, 1, 1, 0, 1}, kR}, 1, 1, 0,
     {}},
    {"quad-conic touching", {'q', {0, 1, 1, 1, 2, 1}}, {'k', {1, 0, 1, 1, 0, 1}, kR}, 1, 2, 1,
     {{0, 1}}},
    // quadratic - cubic
    {"quad-cubic three crossings", {'c', {0, -0.08, 1.0 / 3, 0.14, 2.0 / 3, -0.14, 1, 0.08}},
     {'q', {-1, 0, 0.5, 1e-6, 2, 0}}, 3, 3, 0, {}},
    // conic - conic
    {"conic-conic crossing", {'k', {1, 0, 1, 1, 0, 1}, kR},
     {'k', {0.5 + kR, kR, 0.5, 2 * kR, 0.5 - kR, kR}, kR}, 1, 1, 1, {{0.25, 0.96824583655185425}}},
    {"conic-conic shared end", {'k', {1, 0, 1, 1, 0, 1}, kR}, {'k', {0, 1, -1, 1, -1, 0}, kR}, 1,
     1, 1, {{0, 1}}},
    // conic - cubic
    {"conic-cubic crossing", {'k', {1, 0, 1, 1, 0, 1}, kR},
     {'c', {0, 0.2, 0.6, 1.2, 1.0, -0.5, 1.1, 0.9}}, 1, 3, 0, {}},
    // cubic - cubic
    {"cubic-cubic crossing", {'c', {0, 0, 1, 3, 2, -2, 3, 1}}, {'c', {0, 1, 1, -2, 2, 3, 3, 0}},
     1, 9, 0, {}},
    {"cubic-cubic shared both ends", {'c', {0, 0, 1, 1, 2, 1, 3, 0}},
     {'c', {0, 0, 1, -1, 2, -1, 3, 0}}, 2, 2, 2, {{0, 0}, {3, 0}}},
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.what; }

class IntersectCurvesTable : public ::testing::TestWithParam<PairCase> {};

TEST_P(IntersectCurvesTable, FindsTheMeetingPoints) {
  const PairCase& c = GetParam();
  const CurvePtr a = Make(c.a);
  const CurvePtr b = Make(c.b);
  for (int swap = 0; swap < 2; ++swap) {
    const TCurve& x = swap ? *b : *a;
    const TCurve& y = swap ? *a : *b;
    const Meeting m = Intersect(x, y);
    EXPECT_EQ(m.found, m.count > 0) << c.what;
    EXPECT_GE(m.count, c.minCount) << c.what << (swap ? " (swapped)" : "");
    EXPECT_LE(m.count, c.maxCount) << c.what << (swap ? " (swapped)" : "");
    EXPECT_TRUE(PairsMeet(x, y, m, 1e-6)) << c.what;
    for (int k = 0; k < c.pointCount; ++k) {
      bool seen = false;
      for (const EV& t : m.a) {
        const LPoint p = Reference(x, t.v);
        if (Distance(p, LPoint{c.points[k][0], c.points[k][1]}) < 1e-6) seen = true;
      }
      EXPECT_TRUE(seen) << c.what << ": no pair at (" << c.points[k][0] << ", "
                        << c.points[k][1] << ")" << (swap ? " (swapped)" : "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, IntersectCurvesTable, ::testing::ValuesIn(kPairCases));

// --- the behaviours of the search --------------------------------------------------------

TEST(IntersectCurves, StraightPiecesCrossingAtTheTopLevelAreReported) {
  // Two quadratics that are straight within their bounds from the start:
  // the first subdivision call records the crossing itself, and its result
  // must still be finished and reported.
  const TBezier2 a = Quad(0, 0, 1, 1, 2, 2);
  const TBezier2 b = Quad(0, 2, 1, 1, 2, 0);
  const Meeting m = Intersect(a, b);
  ASSERT_TRUE(m.found);
  ASSERT_EQ(m.count, 1);
  EXPECT_NEAR(m.a[0].v, 0.5, 1e-12);
  EXPECT_NEAR(m.b[0].v, 0.5, 1e-12);
}

TEST(IntersectCurves, SeparatedSharedEndNeedsNoSubdivision) {
  // Arch over [0,2] and a bowl over [2,4] meeting at (2,0), one above and
  // one below the x axis: exactly (1, 0).
  const TBezier2 a = Quad(0, 0, 1, 1, 2, 0);
  const TBezier2 b = Quad(2, 0, 3, -1, 4, 0);
  const TExactIntersectionCounts before = GetExactIntersectionCounts();
  const Meeting m = Intersect(a, b);
  const TExactIntersectionCounts after = GetExactIntersectionCounts();
  ASSERT_EQ(m.count, 1);
  EXPECT_EQ(m.a[0].v, 1.0);
  EXPECT_EQ(m.a[0].e, 0.0);
  EXPECT_EQ(m.b[0].v, 0.0);
  EXPECT_EQ(after.subdivisionRuns, before.subdivisionRuns);
  EXPECT_EQ(after.curvesExact, before.curvesExact);
}

TEST(IntersectCurves, TangencyAtASharedEndGoesToTheExactRoutines) {
  // Both leave (2,0) along (-1, 2).
  const TBezier2 a = Quad(0, 0, 1, 2, 2, 0);
  const TBezier2 b = Quad(2, 0, 1.5, 1, 0, 1.5);
  const TExactIntersectionCounts before = GetExactIntersectionCounts();
  const Meeting m = Intersect(a, b);
  const TExactIntersectionCounts after = GetExactIntersectionCounts();
  EXPECT_EQ(m.count, 2);
  EXPECT_EQ(after.tangentToExact, before.tangentToExact + 1);
  EXPECT_EQ(after.subdivisionRuns, before.subdivisionRuns);
}

TEST(IntersectCurves, CrossingAtAnEndIsSnappedToTheExactParameter) {
  // A cubic ending at (1, 0) on the interior of the vertical B (x = 1): the
  // subdivision finds the crossing within its error of A's end and reports
  // exactly 1.
  const TBezier3 a = Cubic(0, -1, 0.3, -0.2, 0.7, -0.9, 1, 0);
  const TBezier2 b = Quad(1, 1, 1, 0, 1, -1);
  const Meeting m = Intersect(a, b);
  ASSERT_EQ(m.count, 1);
  EXPECT_EQ(m.a[0].v, 1.0);
  EXPECT_NEAR(m.b[0].v, 0.5, 1e-12);
  EXPECT_TRUE(PairsMeet(a, b, m, 1e-12));
}

TEST(IntersectCurves, SharedEndsOnlyMode) {
  // Two segments sharing both ends: the first match only.
  Meeting m = Intersect(Seg(0, 0, 1, 1), Seg(1, 1, 0, 0), kIntersectSharedEnds);
  ASSERT_EQ(m.count, 1);
  EXPECT_EQ(m.a[0].v, 0.0);
  EXPECT_EQ(m.b[0].v, 1.0);
  // Two curves sharing both ends: both pairs.
  m = Intersect(Quad(0, 0, 1, 1, 2, 0), Quad(0, 0, 1, -1, 2, 0), kIntersectSharedEnds);
  ASSERT_EQ(m.count, 2);
  EXPECT_EQ(m.a[0].v, 0.0);
  EXPECT_EQ(m.b[0].v, 0.0);
  EXPECT_EQ(m.a[1].v, 1.0);
  EXPECT_EQ(m.b[1].v, 1.0);
  // Ends that are only close do not count.
  m = Intersect(Quad(0, 0, 1, 1, 2, 0), Quad(2 + 1e-15, 0, 3, 1, 4, 0), kIntersectSharedEnds);
  EXPECT_FALSE(m.found);
}

TEST(IntersectCurves, CapacityWithoutGrowth) {
  // S against the flat quadratic F meets three times.  With room for two
  // and no growth the count is still 3; a subdivision result holds the first
  // two pairs, an exact one nothing.
  const TBezier3 s = SCurve();
  const TBezier2 f = Quad(-1, 0, 0.5, 1e-6, 2, 0);
  const EV sentinel{-7.0, 0.0};
  EV bufA[2] = {sentinel, sentinel};
  EV bufB[2] = {sentinel, sentinel};
  EV* pa = bufA;
  EV* pb = bufB;
  int ca = 0, cb = 0;
  const TExactIntersectionCounts before = GetExactIntersectionCounts();
  ASSERT_TRUE(IntersectCurves(s, f, kIntersectFull, 2, pa, pb, ca, cb, false));
  const bool exact = GetExactIntersectionCounts().curvesExact > before.curvesExact;
  EXPECT_EQ(pa, bufA);
  EXPECT_EQ(pb, bufB);
  EXPECT_EQ(ca, 3);
  EXPECT_EQ(cb, 3);
  if (exact) {
    EXPECT_EQ(bufA[0].v, sentinel.v);
  } else {
    EXPECT_NEAR(bufA[0].v, 0.2, 1e-4);
    EXPECT_NEAR(bufA[1].v, 0.5, 1e-4);
  }
}

TEST(IntersectCurves, GrowsTheArraysToTheCount) {
  // y = 4x^3 - 3x against x = 4y^3 - 3y: nine meeting points, room for two.
  const double c0 = 4 * -1.728 - 3 * -1.2;
  const double c1 = 4 * 3 * 1.44 * 2.4 - 3 * 2.4;
  const double c2 = 4 * 3 * -1.2 * 5.76;
  const double c3 = 4 * 13.824;
  auto ctrl = [](double a0, double a1, double a2, double a3, int i) {
    switch (i) {
      case 0: return a0;
      case 1: return a0 + a1 / 3.0;
      case 2: return a0 + 2.0 * a1 / 3.0 + a2 / 3.0;
      default: return a0 + a1 + a2 + a3;
    }
  };
  const TBezier3 a = Cubic(ctrl(-1.2, 2.4, 0, 0, 0), ctrl(c0, c1, c2, c3, 0),
                           ctrl(-1.2, 2.4, 0, 0, 1), ctrl(c0, c1, c2, c3, 1),
                           ctrl(-1.2, 2.4, 0, 0, 2), ctrl(c0, c1, c2, c3, 2),
                           ctrl(-1.2, 2.4, 0, 0, 3), ctrl(c0, c1, c2, c3, 3));
  TBezier3 b = a;
  b.SwapXY();
  EV bufA[2], bufB[2];
  EV* pa = bufA;
  EV* pb = bufB;
  int ca = 0, cb = 0;
  ASSERT_TRUE(IntersectCurves(a, b, kIntersectFull, 2, pa, pb, ca, cb, true));
  EXPECT_EQ(ca, 9);
  EXPECT_NE(pa, bufA);
  EXPECT_NE(pb, bufB);
  Meeting m;
  m.count = ca;
  for (int i = 0; i < ca; ++i) {
    m.a.push_back(pa[i]);
    m.b.push_back(pb[i]);
  }
  EXPECT_TRUE(PairsMeet(a, b, m, 1e-9));
  FreeReplacedParamArray(pa, bufA);
  FreeReplacedParamArray(pb, bufB);
}

TEST(IntersectCurves, NonFiniteCoordinatesFailAtOnce) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const TBezier2 q = Quad(0, 0, 1, 2, 2, 0);
  const TBezier3 bad[] = {Cubic(0, 0, nan, 1, 2, 0, 3, 1), Cubic(0, 0, 1, 1, 2, inf, 3, 1),
                          Cubic(-inf, 0, 1, 1, 2, 0, inf, 1)};
  for (const TBezier3& c : bad) {
    const TExactIntersectionCounts before = GetExactIntersectionCounts();
    EXPECT_FALSE(Intersect(q, c).found);
    EXPECT_FALSE(Intersect(c, q).found);
    EXPECT_EQ(GetExactIntersectionCounts().subdivisionRuns, before.subdivisionRuns);
  }
  const TConic w = Conic(0, 0, 1, 1, 2, 0, nan);
  EXPECT_FALSE(Intersect(q, w).found);
  EXPECT_FALSE(Intersect(Seg(0, 0, 2, 2), w).found);
}

// The recursion stays within its call limit on the pairs that make it work
// hardest: identical, overlapping, tangent and nearly tangent curves.
TEST(IntersectCurves, SubdivisionStaysBounded) {
  const TBezier3 s = SCurve();
  TBezier3 left, right;
  s.SplitAt(EV(0.6, 0.0), &left, &right);
  TBezier3 middle;
  s.SubCurve(EV(0.25), EV(0.75), s.PointAt(EV(0.25)), s.PointAt(EV(0.75)), middle);
  const TBezier2 arch = Quad(0, 0, 1, 2, 2, 0);
  const TBezier2 touching = Quad(0, 2, 1, 0, 2, 2);
  const TBezier2 nearlyTouching = Quad(0, 2, 1, 1e-9, 2, 2);
  struct Pair {
    const TCurve* a;
    const TCurve* b;
  } pairs[] = {{&s, &s}, {&s, &left}, {&s, &middle}, {&arch, &touching},
               {&arch, &nearlyTouching}, {&arch, &arch}};
  for (const Pair& p : pairs) {
    TSubdivisionIntersector it(*p.a, *p.b);
    EV ra[20], rb[20];
    it.SetResultArrays(ra, 20, rb, 20);
    TCurvePiece rootA = it.RootPiece(true, 0);
    TCurvePiece rootB = it.RootPiece(false, 0);
    it.SubdivideIntersect(rootA, rootB);
    EXPECT_LE(it.Calls(), kSubdivisionCallLimit + 1) << Describe(*p.a) << " / " << Describe(*p.b);
    // And the whole query answers (through the exact routines where
    // subdivision gives up).
    const Meeting m = Intersect(*p.a, *p.b);
    EXPECT_TRUE(PairsMeet(*p.a, *p.b, m, 1e-6));
  }
}

// --- seeded random pairs of every class pair ---------------------------------------------

enum class Kind { kSegment, kQuad, kConic, kCubic };

CurvePtr RandomCurve(Kind kind, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::uniform_real_distribution<double> wd(0.2, 0.95);
  // Drawn in a fixed order (argument evaluation order is unspecified).
  double v[8];
  for (double& x : v) x = u(rng);
  switch (kind) {
    case Kind::kSegment:
      return Clone(Seg(v[0], v[1], v[2], v[3]));
    case Kind::kQuad:
      return Clone(Quad(v[0], v[1], v[2], v[3], v[4], v[5]));
    case Kind::kConic:
      return Clone(Conic(v[0], v[1], v[2], v[3], v[4], v[5], wd(rng)));
    default:
      return Clone(Cubic(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
  }
}

struct PolyCrossing {
  double ta, tb;
  double x, y;
  double sine;
};

// Crossings of dense reference polylines of both curves (long double),
// with the sine of their angle.
std::vector<PolyCrossing> PolylineCrossings(const TCurve& a, const TCurve& b, int n) {
  std::vector<LPoint> pa(static_cast<std::size_t>(n) + 1), pb(pa.size());
  for (int i = 0; i <= n; ++i) {
    pa[static_cast<std::size_t>(i)] = Reference(a, static_cast<long double>(i) / n);
    pb[static_cast<std::size_t>(i)] = Reference(b, static_cast<long double>(i) / n);
  }
  std::vector<PolyCrossing> out;
  for (int i = 0; i < n; ++i) {
    const LPoint& a0 = pa[static_cast<std::size_t>(i)];
    const LPoint& a1 = pa[static_cast<std::size_t>(i) + 1];
    const long double axmin = std::min(a0.x, a1.x), axmax = std::max(a0.x, a1.x);
    const long double aymin = std::min(a0.y, a1.y), aymax = std::max(a0.y, a1.y);
    for (int j = 0; j < n; ++j) {
      const LPoint& b0 = pb[static_cast<std::size_t>(j)];
      const LPoint& b1 = pb[static_cast<std::size_t>(j) + 1];
      if (std::max(b0.x, b1.x) < axmin || std::min(b0.x, b1.x) > axmax ||
          std::max(b0.y, b1.y) < aymin || std::min(b0.y, b1.y) > aymax) {
        continue;
      }
      const long double dax = a1.x - a0.x, day = a1.y - a0.y;
      const long double dbx = b1.x - b0.x, dby = b1.y - b0.y;
      const long double cross = dbx * day - dby * dax;
      if (cross == 0) continue;
      const long double d0x = b0.x - a0.x, d0y = b0.y - a0.y;
      const long double s = (d0y * dbx - d0x * dby) / cross;
      const long double t = (d0y * dax - d0x * day) / cross;
      if (s < 0 || s >= 1 || t < 0 || t >= 1) continue;
      const long double la = std::hypot(dax, day), lb = std::hypot(dbx, dby);
      PolyCrossing c;
      c.ta = static_cast<double>((i + s) / n);
      c.tb = static_cast<double>((j + t) / n);
      c.x = static_cast<double>(a0.x + s * dax);
      c.y = static_cast<double>(a0.y + s * day);
      c.sine = static_cast<double>(std::fabs(cross) / (la * lb));
      out.push_back(c);
    }
  }
  return out;
}

struct KindPair {
  Kind a;
  Kind b;
  const char* name;
};
void PrintTo(const KindPair& k, std::ostream* os) { *os << k.name; }

const KindPair kKindPairs[] = {
    {Kind::kSegment, Kind::kSegment, "seg-seg"}, {Kind::kSegment, Kind::kQuad, "seg-quad"},
    {Kind::kSegment, Kind::kConic, "seg-conic"}, {Kind::kSegment, Kind::kCubic, "seg-cubic"},
    {Kind::kQuad, Kind::kQuad, "quad-quad"},     {Kind::kQuad, Kind::kConic, "quad-conic"},
    {Kind::kQuad, Kind::kCubic, "quad-cubic"},   {Kind::kConic, Kind::kConic, "conic-conic"},
    {Kind::kConic, Kind::kCubic, "conic-cubic"}, {Kind::kCubic, Kind::kCubic, "cubic-cubic"},
};

class IntersectCurvesRandom : public ::testing::TestWithParam<KindPair> {};

// Every reported pair names one point, and no clean crossing is missed: each
// crossing of dense polylines at a clear angle, away from the ends and from
// other crossings, has a reported pair next to it.
TEST_P(IntersectCurvesRandom, PairsMeetAndNoCrossingIsMissed) {
  const KindPair& kp = GetParam();
  std::mt19937_64 rng(0x5eed0000u + static_cast<unsigned>(kp.a) * 16u + static_cast<unsigned>(kp.b));
  constexpr int kPairs = 60;
  constexpr int kSegments = 256;
  for (int iter = 0; iter < kPairs; ++iter) {
    const CurvePtr a = RandomCurve(kp.a, rng);
    const CurvePtr b = RandomCurve(kp.b, rng);
    const Meeting m = Intersect(*a, *b);
    ASSERT_TRUE(PairsMeet(*a, *b, m, 1e-7)) << kp.name << " #" << iter;
    const std::vector<PolyCrossing> poly = PolylineCrossings(*a, *b, kSegments);
    for (std::size_t k = 0; k < poly.size(); ++k) {
      const PolyCrossing& c = poly[k];
      if (c.sine < 0.05) continue;
      if (c.ta < 0.01 || c.ta > 0.99 || c.tb < 0.01 || c.tb > 0.99) continue;
      bool isolated = true;
      for (std::size_t j = 0; j < poly.size(); ++j) {
        if (j != k && std::hypot(poly[j].x - c.x, poly[j].y - c.y) < 0.02) isolated = false;
      }
      if (!isolated) continue;
      bool seen = false;
      for (std::size_t i = 0; i < m.a.size(); ++i) {
        const LPoint p = Reference(*a, m.a[i].v);
        if (Distance(p, LPoint{c.x, c.y}) < 1e-3) seen = true;
      }
      EXPECT_TRUE(seen) << kp.name << " #" << iter << ": crossing at (" << c.x << ", " << c.y
                        << ") t = " << c.ta << ", " << c.tb << " missed; " << Describe(*a)
                        << " and " << Describe(*b) << ", " << m.count << " pairs";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(KindPairs, IntersectCurvesRandom, ::testing::ValuesIn(kKindPairs),
                         [](const ::testing::TestParamInfo<KindPair>& info) {
                           std::string s = info.param.name;
                           std::replace(s.begin(), s.end(), '-', '_');
                           return s;
                         });

// b moved rigidly so that its point at s0 lies on a's point at t0 and its
// tangent there is a's turned by angle: the two then cross at about that
// angle near a(t0).
CurvePtr MovedToCross(const TCurve& a, const TCurve& b, double t0, double s0, double angle) {
  const EPoint pa = a.PointAt(EV(t0, 0.0));
  const EPoint pb = b.PointAt(EV(s0, 0.0));
  EPoint da, db;
  a.DerivativeAt(EV(t0, 0.0), da);
  b.DerivativeAt(EV(s0, 0.0), db);
  const double turn = std::atan2(da.y.v, da.x.v) - std::atan2(db.y.v, db.x.v) + angle;
  const double c = std::cos(turn), s = std::sin(turn);
  const auto move = [&](const EPoint& q) {
    const double x = q.x.v - pb.x.v, y = q.y.v - pb.y.v;
    return P(pa.x.v + (c * x - s * y), pa.y.v + (s * x + c * y));
  };
  CurvePtr moved = Clone(b);
  moved->Start() = move(b.Start());
  moved->End() = move(b.End());
  EPoint controls[2];
  const int n = b.GetControlPoints(controls);
  for (int i = 0; i < n; ++i) controls[i] = move(controls[i]);
  if (n > 0) moved->SetControlPoints(controls);
  return moved;
}

class IntersectCurvesBounds : public ::testing::TestWithParam<KindPair> {};

// The bound of each reported parameter covers its distance from the
// parameter of the true meeting point (found independently in long double):
// the engine orders and splits edges by these bounds.  The pairs cross at
// angles from about 0.3 down to 1e-9 radians (b moved onto a at a random
// point), and some are plain random pairs.  Parameters reported as exactly
// 0 or 1 are end points taken as the meeting point and are not measured.
TEST_P(IntersectCurvesBounds, CoverTheTrueMeetingPoint) {
  namespace ref = intersect_reference;
  const KindPair& kp = GetParam();
  std::mt19937_64 rng(0xb0d5u + static_cast<unsigned>(kp.a) * 16u + static_cast<unsigned>(kp.b));
  std::uniform_real_distribution<double> u(0.0, 1.0);
  int measured = 0;
  for (int iter = 0; iter < 120; ++iter) {
    const CurvePtr a = RandomCurve(kp.a, rng);
    CurvePtr b = RandomCurve(kp.b, rng);
    const double t0 = 0.05 + 0.9 * u(rng);
    const double s0 = 0.05 + 0.9 * u(rng);
    const double angle = (u(rng) < 0.5 ? -1.0 : 1.0) * std::pow(10.0, -0.5 - 8.5 * u(rng));
    if (iter % 4 != 0) b = MovedToCross(*a, *b, t0, s0, angle);
    const Meeting m = Intersect(*a, *b);
    for (std::size_t i = 0; i < m.a.size(); ++i) {
      ref::Real t, s;
      if (!ref::NearestCrossing(*a, *b, m.a[i].v, m.b[i].v, t, s)) continue;
      const double errA = static_cast<double>(ref::Abs(t - m.a[i].v));
      const double errB = static_cast<double>(ref::Abs(s - m.b[i].v));
      const bool endA = m.a[i].e == 0.0 && (m.a[i].v == 0.0 || m.a[i].v == 1.0);
      const bool endB = m.b[i].e == 0.0 && (m.b[i].v == 0.0 || m.b[i].v == 1.0);
      EXPECT_TRUE((endA || errA <= m.a[i].e) && (endB || errB <= m.b[i].e))
          << kp.name << " #" << iter << " pair " << i << ": (" << m.a[i].v << " +-" << m.a[i].e
          << ", " << m.b[i].v << " +-" << m.b[i].e << ") is off by (" << errA << ", " << errB
          << "); " << Describe(*a) << " and " << Describe(*b);
      ++measured;
    }
  }
  EXPECT_GE(measured, 80) << kp.name;
}

const KindPair kBoundKindPairs[] = {
    {Kind::kSegment, Kind::kSegment, "seg-seg"}, {Kind::kQuad, Kind::kQuad, "quad-quad"},
    {Kind::kQuad, Kind::kConic, "quad-conic"},   {Kind::kQuad, Kind::kCubic, "quad-cubic"},
    {Kind::kConic, Kind::kConic, "conic-conic"}, {Kind::kConic, Kind::kCubic, "conic-cubic"},
    {Kind::kCubic, Kind::kCubic, "cubic-cubic"},
};

INSTANTIATE_TEST_SUITE_P(KindPairs, IntersectCurvesBounds, ::testing::ValuesIn(kBoundKindPairs),
                         [](const ::testing::TestParamInfo<KindPair>& info) {
                           std::string s = info.param.name;
                           std::replace(s.begin(), s.end(), '-', '_');
                           return s;
                         });

// Neighbours on a ring: the two halves of one random cubic share the joint,
// which is reported exactly as (1, 0), without any exact run for a join
// that is not a tangency of the two pieces.
TEST(IntersectCurves, HalvesOfOneCubicMeetAtTheirJoint) {
  std::mt19937_64 rng(99);
  for (int iter = 0; iter < 100; ++iter) {
    const CurvePtr whole = RandomCurve(Kind::kCubic, rng);
    TBezier3 first, second;
    whole->SplitAt(EV(0.5, 0.0), &first, &second);
    const Meeting m = Intersect(first, second);
    ASSERT_GE(m.count, 1) << Describe(*whole);
    bool joint = false;
    for (std::size_t i = 0; i < m.a.size(); ++i) {
      joint = joint || (m.a[i].v == 1.0 && m.b[i].v == 0.0);
    }
    EXPECT_TRUE(joint) << Describe(*whole);
    EXPECT_TRUE(PairsMeet(first, second, m, 1e-7)) << Describe(*whole);
  }
}

// The subdivision path and the exact path agree on the crossings of random
// cubic pairs (and quadratic-cubic pairs).
TEST(IntersectCurves, SubdivisionAgreesWithTheExactRoutines) {
  std::mt19937_64 rng(424242);
  int compared = 0;
  for (int iter = 0; iter < 60; ++iter) {
    const CurvePtr a = RandomCurve(iter % 3 == 0 ? Kind::kQuad : Kind::kCubic, rng);
    const CurvePtr b = RandomCurve(Kind::kCubic, rng);
    const std::uint64_t fallbacks = GetExactIntersectionCounts().subdivisionToExact;
    const Meeting m = Intersect(*a, *b);
    if (GetExactIntersectionCounts().subdivisionToExact != fallbacks) continue;  // exact anyway
    EV pa[kMaxAlgebraicPairs], pb[kMaxAlgebraicPairs];
    const int n = IntersectCurvesExact(*a, *b, pa, pb);
    ASSERT_GE(n, 0);
    ASSERT_EQ(m.count, n) << Describe(*a) << " and " << Describe(*b);
    // The exact roots come in the order of the routine's first curve; the
    // subdivision's in the order of a.
    std::vector<std::pair<double, double>> exact;
    for (int i = 0; i < n; ++i) exact.emplace_back(pa[i].v, pb[i].v);
    std::sort(exact.begin(), exact.end());
    for (int i = 0; i < n; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      EXPECT_NEAR(m.a[k].v, exact[k].first, 1e-9) << iter;
      EXPECT_NEAR(m.b[k].v, exact[k].second, 1e-9) << iter;
    }
    ++compared;
  }
  EXPECT_GE(compared, 40);
}

// Curves whose points carry bounds of 1e-9 become straight (within their
// bounds) early and unevenly, so a piece found straight is revisited after
// its sibling's calls have measured other pieces.  These pairs lost a
// crossing when a straight piece was tested with its sibling's boxes and
// chord; each straight piece must keep its own.
TEST(IntersectCurves, StraightPiecesKeepTheirOwnBoxes) {
  struct Replay {
    unsigned seed;
    bool conicA;
    int iteration;
  } const replays[] = {{1242, false, 816}, {1239, true, 510}, {1239, true, 912}};
  for (const Replay& r : replays) {
    std::mt19937_64 rng(r.seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::uniform_real_distribution<double> wd(0.2, 0.95);
    auto pt = [](double x, double y) { return EPoint{EV(x, 1e-9), EV(y, 1e-9)}; };
    CurvePtr a, b;
    for (int it = 0; it <= r.iteration; ++it) {
      double v[8];
      for (double& x : v) x = u(rng);
      if (r.conicA) {
        a = Clone(TConic(pt(v[0], v[1]), pt(v[4], v[5]), pt(v[2], v[3]), EV(wd(rng))));
      } else {
        a = Clone(TBezier3(pt(v[0], v[1]), pt(v[6], v[7]), pt(v[2], v[3]), pt(v[4], v[5])));
      }
      for (double& x : v) x = u(rng);
      b = Clone(TBezier3(pt(v[0], v[1]), pt(v[6], v[7]), pt(v[2], v[3]), pt(v[4], v[5])));
    }
    const std::uint64_t fallbacks = GetExactIntersectionCounts().subdivisionToExact;
    const Meeting m = Intersect(*a, *b);
    EXPECT_EQ(GetExactIntersectionCounts().subdivisionToExact, fallbacks);
    EV pa[kMaxAlgebraicPairs], pb[kMaxAlgebraicPairs];
    const int n = IntersectCurvesExact(*a, *b, pa, pb);
    EXPECT_EQ(m.count, n) << Describe(*a) << " and " << Describe(*b);
    // Points within their (wide) bounds of each other.
    EXPECT_TRUE(PairsMeet(*a, *b, m, 1e-5));
  }
}

// --- helpers of the subdivision ------------------------------------------------------------

TEST(FatBoxesOverlap, DegenerateBoxesOfSegments) {
  // A segment's chord box is start, start, end, end: one edge has length 0.
  const EPoint h[4] = {P(0, 0), P(0, 0), P(2, 0), P(2, 0)};       // x axis, 0..2
  const EPoint v[4] = {P(1, -1), P(1, -1), P(1, 1), P(1, 1)};     // x = 1 crossing it
  const EPoint far[4] = {P(3, -1), P(3, -1), P(3, 1), P(3, 1)};   // x = 3, beyond
  const EPoint dot[4] = {P(1, 0), P(1, 0), P(1, 0), P(1, 0)};     // a point on it
  const EPoint off[4] = {P(1, 0.5), P(1, 0.5), P(1, 0.5), P(1, 0.5)};
  EXPECT_TRUE(FatBoxesOverlap(h, v));
  EXPECT_TRUE(FatBoxesOverlap(v, h));
  EXPECT_FALSE(FatBoxesOverlap(h, far) && FatBoxesOverlap(far, h));
  EXPECT_TRUE(FatBoxesOverlap(h, dot) && FatBoxesOverlap(dot, h));
  EXPECT_FALSE(FatBoxesOverlap(h, off) && FatBoxesOverlap(off, h));
  EXPECT_TRUE(FatBoxesOverlap(dot, dot));
  EXPECT_FALSE(FatBoxesOverlap(dot, off));
}

TEST(ControlBox4, KeepsTheAttainingCoordinateAndTheEarlierOnTies) {
  const EPoint c[4] = {EPoint{EV(1, 0.1), EV(2, 0.2)}, EPoint{EV(0, 0.3), EV(2, 0.4)},
                       EPoint{EV(3, 0.5), EV(-1, 0.6)}, EPoint{EV(3, 0.7), EV(5, 0.8)}};
  const EValueRect box = ControlBox4(c);
  EXPECT_EQ(box.xmin.e, 0.3);
  EXPECT_EQ(box.xmax.e, 0.5);
  EXPECT_EQ(box.ymin.e, 0.6);
  EXPECT_EQ(box.ymax.e, 0.8);
}

TEST(IntersectChordsE, ParallelOutsideAndCrossing) {
  EV sA, sB;
  EXPECT_EQ(IntersectChordsE(Seg(0, 0, 1, 0), Seg(0, 1, 1, 1), sA, sB), -1);
  EXPECT_EQ(IntersectChordsE(Seg(0, 0, 1, 0), Seg(2, -1, 2, 1), sA, sB), 0);
  ASSERT_EQ(IntersectChordsE(Seg(0, 0, 2, 0), Seg(1, -1, 1, 3), sA, sB), 1);
  EXPECT_DOUBLE_EQ(sA.v, 0.5);
  EXPECT_DOUBLE_EQ(sB.v, 0.25);
}

// --- SplitCoincidentCurves and CurvesOverlap -------------------------------------------------

class SplitCoincident : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pools.InitCurvePools()); }
  void Release(TCurve*& c) {
    if (c) c->ReleaseToPool(pools);
    c = nullptr;
  }
  TCurvePool pools;
};

TEST_F(SplitCoincident, TheHigherRankWorksAndTheCodeIsSwapped) {
  // A = segment (1,1)-(3,1) inside the straight quadratic B = (0,1)->(4,1).
  TSegment a = Seg(1, 1, 3, 1);
  TBezier2 b = Quad(0, 1, 2, 1, 4, 1);
  TCurve *before = nullptr, *common = nullptr, *after = nullptr;
  int relation = 0;
  ASSERT_TRUE(SplitCoincidentCurves(a, false, b, false, false, pools, before, common, after,
                                    relation));
  EXPECT_EQ(relation, kRelationAInsideB);
  EXPECT_EQ(before->Start().x.v, 0.0);
  EXPECT_EQ(before->End().x.v, 1.0);
  EXPECT_EQ(common->Start().x.v, 1.0);
  EXPECT_EQ(common->End().x.v, 3.0);
  EXPECT_EQ(after->Start().x.v, 3.0);
  EXPECT_EQ(after->End().x.v, 4.0);
  Release(before);
  Release(common);
  Release(after);
}

TEST_F(SplitCoincident, ExactOnlyNeedsTheSameCurve) {
  TBezier2 a = Quad(0, 0, 1, 2, 2, 0);
  TBezier2 same = a;
  TBezier2 other = Quad(0, 0, 1, 2, 2, 1e-12);
  TCurve *before = nullptr, *common = nullptr, *after = nullptr;
  int relation = -5;
  EXPECT_FALSE(SplitCoincidentCurves(a, false, other, false, true, pools, before, common, after,
                                     relation));
  EXPECT_EQ(relation, 0);
  ASSERT_TRUE(SplitCoincidentCurves(a, false, same, false, true, pools, before, common, after,
                                    relation));
  EXPECT_EQ(relation, kRelationAInsideB);
  EXPECT_EQ(common->Compare(a), 1);
  EXPECT_EQ(before->GetTypeRank(), kRankSegment);
  EXPECT_EQ(before->Start().x.v, 0.0);
  EXPECT_EQ(before->End().x.v, 0.0);
  EXPECT_EQ(after->Start().x.v, 2.0);
  EXPECT_EQ(after->End().x.v, 2.0);
  Release(before);
  Release(common);
  Release(after);
  // Reversed: the reversal flags are applied while working, then undone.
  TBezier2 reversed = Quad(2, 0, 1, 2, 0, 0);
  ASSERT_TRUE(SplitCoincidentCurves(a, false, reversed, true, true, pools, before, common,
                                    after, relation));
  EXPECT_EQ(common->Compare(a), 1);
  EXPECT_EQ(reversed.Start().x.v, 2.0);
  Release(before);
  Release(common);
  Release(after);
}

TEST(CurvesOverlap, RunsAlongVersusMeetsAtAPoint) {
  EXPECT_TRUE(CurvesOverlap(Seg(0, 0, 2, 0), Seg(1, 0, 3, 0)));
  EXPECT_TRUE(CurvesOverlap(Seg(1, 0, 3, 0), Seg(0, 0, 2, 0)));
  EXPECT_FALSE(CurvesOverlap(Seg(0, 0, 1, 0), Seg(1, 0, 2, 0)));
  // Meeting only where A's start equals B's end.
  EXPECT_FALSE(CurvesOverlap(Quad(0, 0, 1, 1, 2, 0), Quad(-2, 0, -1, 1, 0, 0)));
  // A quadratic and its middle piece; a cubic and its first part.
  const TBezier2 arch = Quad(0, 0, 1, 2, 2, 0);
  TBezier2 middle;
  arch.SubCurve(EV(0.25), EV(0.75), arch.PointAt(EV(0.25)), arch.PointAt(EV(0.75)), middle);
  EXPECT_TRUE(CurvesOverlap(arch, middle));
  EXPECT_TRUE(CurvesOverlap(middle, arch));
  const TBezier3 s = SCurve();
  TBezier3 first, second;
  s.SplitAt(EV(0.4), &first, &second);
  EXPECT_TRUE(CurvesOverlap(s, first));
  // Overlapping halves that share no end: [0, 0.6] and [0.4, 1].
  TBezier3 left, right;
  s.SubCurve(kEvZero, EV(0.6), s.Start(), s.PointAt(EV(0.6)), left);
  s.SubCurve(EV(0.4), kEvOne, s.PointAt(EV(0.4)), s.End(), right);
  EXPECT_TRUE(CurvesOverlap(left, right));
  EXPECT_TRUE(CurvesOverlap(right, left));
  // Crossing curves do not overlap.
  EXPECT_FALSE(CurvesOverlap(arch, Quad(0, 1, 1, -1, 2, 1)));
  // Only one end of B on A, none of A on B: the missing parameter is not
  // read.
  EXPECT_FALSE(CurvesOverlap(arch, Seg(1, 1, 1, 3)));
  EXPECT_FALSE(CurvesOverlap(Seg(1, 1, 1, 3), arch));
}

}  // namespace
}  // namespace Lattix
