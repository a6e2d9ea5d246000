// Error-bounded values: propagation rules, the two decision families, the
// named constants and the point and box helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "curves/evalue.h"
#include "curves/polynom_root_finder.h"

#if defined(LATTIX_TEST_HAVE_GMP)
#include <gmp.h>
#endif

namespace Lattix {
namespace {

constexpr double kEps = 0x1p-52;

void ExpectSame(const EV& got, double v, double e, const char* what) {
  EXPECT_EQ(got.v, v) << what << " value";
  EXPECT_EQ(got.e, e) << what << " error";
}

// Each row: an operation on operands with dyadic (exactly representable)
// values and bounds, so the expected results are exact, or golden values of
// the rule in its own association where another association rounds
// differently.
struct PropagationCase {
  const char* what;
  char op;  // + - * / s(quare) n(egate)
  EV a;
  EV b;
  double v;
  double e;
};

const PropagationCase kPropagation[] = {
    {"sum adds bounds", '+', {2.0, 0.125}, {3.0, 0.25}, 5.0, 0.375},
    {"difference adds bounds", '-', {2.0, 0.125}, {3.0, 0.25}, -1.0, 0.375},
    {"negation keeps bound", 'n', {2.0, 0.125}, {}, -2.0, 0.125},
    // (|2| + 0.125)*0.25 + 0.125*|3|
    {"product", '*', {2.0, 0.125}, {3.0, 0.25}, 6.0, 0.90625},
    {"product of negatives uses magnitudes", '*', {-2.0, 0.125}, {-3.0, 0.25}, 6.0, 0.90625},
    // (|2| + 0.125)*0.125 + 0.125*2
    {"square", 's', {2.0, 0.125}, {}, 4.0, 0.515625},
    // q = 4, (4*0.0078125 + 0.5)/2, r = 1/256 < 0.01: not widened
    {"division below threshold", '/', {8.0, 0.5}, {2.0, 0.0078125}, 4.0, 0.265625},
    // q = 4, (4*0.125 + 0.5)/2 = 0.5, r = 1/16: times r(r+1)+1 = 273/256
    {"division widened", '/', {8.0, 0.5}, {2.0, 0.125}, 4.0, 0.533203125},
    // Golden values: |a|*eb + |b|*ea + ea*eb rounds differently here.
    {"product association", '*',
     {-0x1.2800b6191fcd0p+3, 0x1.08abb3de40ae5p-4},
     {-0x1.53bbedf45ead0p+0, 0x1.8a796b139c341p-7},
     0x1.88d23ccb8031dp+3, 0x1.9545694e31f14p-3},
    // Golden values: r*r + r + 1 in place of r*(r + 1) + 1 rounds differently.
    {"division association", '/',
     {0x1.cdd2ed2a26858p+1, 0x1.d042181553fc5p-4},
     {-0x1.72ba368e92d68p+0, 0x1.be7589d10d527p-2},
     -0x1.3ee7c0e9828f4p+1, 0x1.2721250c469cbp+0},
};

TEST(EValueArithmetic, PropagationTable) {
  for (const PropagationCase& c : kPropagation) {
    EV r;
    switch (c.op) {
      case '+': r = c.a + c.b; break;
      case '-': r = c.a - c.b; break;
      case '*': r = c.a * c.b; break;
      case '/': r = c.a / c.b; break;
      case 's': r = Square(c.a); break;
      case 'n': r = -c.a; break;
    }
    ExpectSame(r, c.v, c.e, c.what);
  }
}

TEST(EValueArithmetic, CompoundAssignmentMatchesOperators) {
  EV a{8.0, 0.5};
  const EV b{2.0, 0.125};
  EV s = a;
  s += b;
  ExpectSame(s, (a + b).v, (a + b).e, "+=");
  s = a;
  s -= b;
  ExpectSame(s, (a - b).v, (a - b).e, "-=");
  s = a;
  s *= b;
  ExpectSame(s, (a * b).v, (a * b).e, "*=");
  s = a;
  s /= b;
  ExpectSame(s, (a / b).v, (a / b).e, "/=");
}

TEST(EValueArithmetic, LiteralsAndInputsCarryEpsilonOfTheirMagnitude) {
  ExpectSame(EV(4.0), 4.0, 4.0 * kEps, "4");
  ExpectSame(EV(-0.5), -0.5, 0.5 * kEps, "-0.5");
  ExpectSame(EV(0.0), 0.0, 0.0, "0");
  EXPECT_FALSE(std::signbit(EV(-0.0).e));
  // A literal mixed into a formula gets the same fresh bound.
  const EV x{1.0, 0.0};
  ExpectSame(x * 4.0, 4.0, 4.0 * kEps, "x * 4");
  ExpectSame(EV{3.0, 1.0}.Refreshed(), 3.0, 3.0 * kEps, "refreshed");
}

// Division's widening starts strictly above 1% relative divisor error.
TEST(EValueArithmetic, DivisionAmplificationThreshold) {
  const EV a{3.0, 0.001};
  const EV at{1.0, 0.01};
  ExpectSame(a / at, 3.0, 3.0 * 0.01 + 0.001, "r = 0.01");
  const EV above{1.0, std::nextafter(0.01, 1.0)};
  const EV q = a / above;
  const double first = 3.0 * above.e + 0.001;
  EXPECT_GT(q.e, first * 1.01);
  const EV big{1.0, 0.02};
  EXPECT_NEAR((a / big).e, (3.0 * 0.02 + 0.001) * 1.0204, 1e-16);
  // A negative divisor is measured by its magnitude.
  const EV neg = a / EV{-1.0, 0.02};
  EXPECT_EQ(neg.v, -3.0);
  EXPECT_EQ(neg.e, (a / big).e);
}

TEST(EValueSqrt, Branches) {
  ExpectSame(Sqrt(EV{4.0, 0.0}), 2.0, 0.0, "exact square");
  // v > 10e: first order 0.5*e/g
  ExpectSame(Sqrt(EV{4.0, 0.25}), 2.0, 0.0625, "first-order branch");
  // e < v <= 10e: g - sqrt(v - e)
  ExpectSame(Sqrt(EV{4.0, 1.75}), 2.0, 0.5, "difference branch");
  // v <= e: the larger of sqrt(v + e) - g and g
  ExpectSame(Sqrt(EV{1.0, 8.0}), 1.0, 2.0, "wide branch, upper side wins");
  const EV s = Sqrt(EV{1e-20, 1e-18});
  EXPECT_EQ(s.v, 1e-10);
  EXPECT_EQ(s.e, std::fmax(std::sqrt(1.01e-18) - 1e-10, 1e-10));
  ExpectSame(Sqrt(EV{4.0, 4.0}), 2.0, 2.0, "v == e: wide branch, g wins");
  // Negative but not certainly so.
  ExpectSame(Sqrt(EV{-1e-20, 1e-18}), 0.0, 1e-9, "possibly negative");
  ExpectSame(Sqrt(EV{-0.25, 0.25}), 0.0, 0.5, "v == -e");
  // Certainly negative: NaN, and it stays NaN.
  const EV n = Sqrt(EV{-1.0, 0.5});
  EXPECT_TRUE(std::isnan(n.v));
  EXPECT_TRUE(std::isnan(n.e));
  const EV later = n * EV{2.0, 0.0} + EV{1.0, 0.0};
  EXPECT_TRUE(std::isnan(later.v));
  EXPECT_TRUE(std::isnan(later.e));
  ExpectSame(Sqrt(EV{0.0, 0.0}), 0.0, 0.0, "zero");
}

TEST(EValueCompare, FamiliesAreIndependent) {
  const EV one{1.0, 0.0};
  const EV close{1.5, 0.001};
  EXPECT_TRUE(EqualWithin(one, close));
  EXPECT_TRUE(CertainlyGreater(close, one));
  EXPECT_TRUE(CertainlyLess(one, close));
  EXPECT_FALSE(EqualWithin(one, close, 1.0));
}

TEST(EValueCompare, StrictAndNonStrictBoundaries) {
  // av - bv == ae + be exactly: not certainly greater (strict).
  EXPECT_FALSE(CertainlyGreater(EV{1.5, 0.25}, EV{1.0, 0.25}));
  EXPECT_TRUE(CertainlyGreater(EV{1.5, 0.125}, EV{1.0, 0.25}));
  EXPECT_FALSE(CertainlyLess(EV{1.0, 0.25}, EV{1.5, 0.25}));
  // e == |v|: possibly zero (non-strict), neither sign certain.
  const EV edge{-0.5, 0.5};
  EXPECT_TRUE(PossiblyZero(edge));
  EXPECT_FALSE(CertainlyNegative(edge));
  EXPECT_FALSE(CertainlyPositive(EV{0.5, 0.5}));
  EXPECT_TRUE(CertainlyPositive(EV{0.5, 0.25}));
  EXPECT_TRUE(CertainlyNegative(EV{-0.5, 0.25}));
  // Equality within tolerance accepts equality.
  EXPECT_TRUE(EqualWithin(EV{1.0, 0.0}, EV{2.0, 0.001}, 1000.0));
  EXPECT_FALSE(EqualWithin(EV{1.0, 0.0}, EV{2.0 + 0x1p-51, 0.001}, 1000.0));
  EXPECT_TRUE(ZeroWithin(EV{1.0, 0.001}));
  EXPECT_FALSE(ZeroWithin(EV{1.0, 0.001}, 1.0));
}

// Orientation of three nearly collinear points, with one coordinate walked
// through 400 adjacent doubles across the degenerate position:
//   a = (0.1, 0.1), b = (0.7, 0.7), c = (0.3, 0.3 + k ulp)
// The certain-order decision may abstain but never contradicts the exact
// sign; the within-tolerance test always accepts the exactly collinear case.
#if defined(LATTIX_TEST_HAVE_GMP)
int ExactOrientSign(double ax, double ay, double bx, double by, double cx, double cy) {
  mpq_t q[6], t1, t2;
  const double in[6] = {ax, ay, bx, by, cx, cy};
  for (int i = 0; i < 6; ++i) {
    mpq_init(q[i]);
    mpq_set_d(q[i], in[i]);
  }
  mpq_inits(t1, t2, nullptr);
  // (bx - ax)*(cy - ay) - (by - ay)*(cx - ax)
  mpq_t d1, d2, d3, d4;
  mpq_inits(d1, d2, d3, d4, nullptr);
  mpq_sub(d1, q[2], q[0]);
  mpq_sub(d2, q[5], q[1]);
  mpq_sub(d3, q[3], q[1]);
  mpq_sub(d4, q[4], q[0]);
  mpq_mul(t1, d1, d2);
  mpq_mul(t2, d3, d4);
  mpq_sub(t1, t1, t2);
  const int s = mpq_sgn(t1);
  for (auto& x : q) mpq_clear(x);
  mpq_clears(t1, t2, d1, d2, d3, d4, nullptr);
  return s;
}
#endif

TEST(EValueCompare, NextafterWalkNeverFlipsTheWrongWay) {
#if !defined(LATTIX_TEST_HAVE_GMP)
  GTEST_SKIP() << "needs GMP as the exact oracle";
#else
  const double ax = 0.1, ay = 0.1, bx = 0.7, by = 0.7, cx = 0.3;
  double cy = 0.3;
  for (int i = 0; i < 200; ++i) cy = std::nextafter(cy, 0.0);
  int certainPos = 0, certainNeg = 0, zeroSeen = 0;
  for (int k = 0; k < 400; ++k, cy = std::nextafter(cy, 1.0)) {
    const EPoint a = FreshPoint(ax, ay), b = FreshPoint(bx, by), c = FreshPoint(cx, cy);
    const EV det = Cross(b - a, c - a);
    const int exact = ExactOrientSign(ax, ay, bx, by, cx, cy);
    if (CertainlyPositive(det)) {
      ++certainPos;
      EXPECT_GT(exact, 0) << "k=" << k;
    }
    if (CertainlyNegative(det)) {
      ++certainNeg;
      EXPECT_LT(exact, 0) << "k=" << k;
    }
    if (exact == 0) {
      ++zeroSeen;
      EXPECT_TRUE(PossiblyZero(det));
      EXPECT_TRUE(ZeroWithin(det));
    }
    // Certain order between the two cross terms agrees with the sign too.
    const EV lhs = (b.x - a.x) * (c.y - a.y);
    const EV rhs = (b.y - a.y) * (c.x - a.x);
    if (CertainlyGreater(lhs, rhs)) {
      EXPECT_GT(exact, 0) << "k=" << k;
    }
    if (CertainlyLess(lhs, rhs)) {
      EXPECT_LT(exact, 0) << "k=" << k;
    }
  }
  // The walk reaches decided territory on both sides.
  EXPECT_GT(certainPos, 0);
  EXPECT_GT(certainNeg, 0);
  (void)zeroSeen;
#endif
}

TEST(EValueConstants, ValuesAndBounds) {
  struct Row {
    EV c;
    double v;
    double e;
  };
  const Row rows[] = {
      {kEvZero, 0.0, 0.0},
      {kEvOne, 1.0, 0.0},
      {kEvQuarter, 0.25, 0.0},
      {kEvHalf, 0.5, 0.0},
      {kEvTwo, 2.0, 0.0},
      {kEvThree, 3.0, 0.0},
      {kEvThreeInexact, 3.0, 3.0 * kEps},
      {kEvFour, 4.0, 0.0},
      {kEvSix, 6.0, 6.0 * kEps},
      {kEvEight, 8.0, 0.0},
      {kEvThird, 1.0 / 3.0, kEps / 3.0},
      {kEvTwoThirds, 2.0 / 3.0, 2.0 * kEps / 3.0},
      {kEv0_4, 0.4, 0.4 * kEps},
      {kEv0_6, 0.6, 0.6 * kEps},
      {kEv0_75, 0.75, 0.75 * kEps},
      {kEvPi, std::acos(-1.0), std::acos(-1.0) * kEps},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.c.v, r.v);
    EXPECT_EQ(r.c.e, r.e);
  }
  EXPECT_EQ(kSqrt2, std::sqrt(2.0));
  const double probes[8] = {0.25, 0.75, 0.5, 0.1, 0.9, 0.2, 0.6, 0.8};
  for (int i = 0; i < kProbeParameterCount; ++i) {
    EXPECT_EQ(ProbeParameters[i].v, probes[i]);
    const bool exact = probes[i] == 0.25 || probes[i] == 0.5;
    EXPECT_EQ(ProbeParameters[i].e, exact ? 0.0 : probes[i] * kEps) << i;
  }
}

// The library is built without floating-point contraction: a product-sum
// must round twice.  a*t + b with b = -round(a*t) is exactly 0 unfused and
// the (non-zero) rounding error of a*t when fused.
TEST(EValueBuild, NoFloatingPointContraction) {
  volatile double va = 0.1, vt = 3.0;
  const double a = va, t = vt;
  const double b = -(a * t);
  ASSERT_NE(std::fma(a, t, b), 0.0) << "test values do not show contraction";
  // In this translation unit (inline EValue code)...
  const EV prod = EV{a, 0.0} * EV{t, 0.0} + EV{b, 0.0};
  EXPECT_EQ(prod.v, 0.0);
  // ...and in the library's own objects.
  EXPECT_EQ(EvaluateCubicPlain(0.0, 0.0, a, b, t), 0.0);
}

TEST(EPoint, LengthRotateDivide) {
  const EPoint p{EV{3.0, 0.0}, EV{4.0, 0.0}};
  ExpectSame(EPoint::Length(p), 5.0, 0.0, "3-4-5");
  // Radicand 25 with bound 2*(3 + 1/64)/64 ... by the square and sum rules.
  const EPoint q{EV{3.0, 0.015625}, EV{4.0, 0.015625}};
  const EV r = q.x * q.x + q.y * q.y;
  ExpectSame(EPoint::Length(q), 5.0, 0.5 * r.e / 5.0, "length bound");

  // Golden values of the rotation rule in its stated association.
  EPoint rp{EV{-0x1.e7a224abd9920p-2, 0x1.f35629a5bbf9ep-12},
            EV{0x1.3208dca4646f0p-1, 0x1.396123793bd60p-10}};
  const EV c{0x1.87996529f9d93p-1, 0x1.59e05f1e2674dp-52};
  const EV s{0x1.49d6e694619b8p-1, 0x1.cd2b297d889bcp-53};
  EPoint& same = EPoint::Rotate(rp, c, s);
  EXPECT_EQ(&same, &rp);
  ExpectSame(rp.x, -0x1.7fa25af5db9bep-1, 0x1.295cedb46c43cp-10, "rotate x");
  ExpectSame(rp.y, 0x1.33fd18936eb74p-3, 0x1.401b2ef33e86bp-10, "rotate y");

  // RotateBack by the quarter turn maps (0, 1) to (1, 0).
  EPoint up{EV{0.0, 0.0}, EV{1.0, 0.0}};
  EPoint::RotateBack(up, EV{0.0, 0.0}, EV{1.0, 0.0});
  ExpectSame(up.x, 1.0, 0.0, "rotate back x");
  ExpectSame(up.y, 0.0, 0.0, "rotate back y");

  EPoint d{EV{8.0, 0.5}, EV{-8.0, 0.5}};
  const EPoint copy = Divide(d, EV{2.0, 0.125});
  EXPECT_EQ(&DivideAssign(d, EV{2.0, 0.125}), &d);
  ExpectSame(d.x, 4.0, 0.533203125, "divide x");
  ExpectSame(d.y, -4.0, 0.533203125, "divide y");
  ExpectSame(copy.x, d.x.v, d.x.e, "divide copy");
}

TEST(EPoint, ZeroAndEqualityTests) {
  EXPECT_TRUE(IsZeroVector(EPoint{EV{1e-13, 1e-16}, EV{1e-13, 1e-16}}));
  EXPECT_FALSE(IsZeroVector(EPoint{EV{1e-12, 1e-16}, EV{1e-13, 1e-16}}));
  EXPECT_FALSE(IsZeroVector(EPoint{EV{1e-13, 1e-16}, EV{1e-12, 1e-16}}));
  const EPoint p{EV{1.0, 0.0}, EV{2.0, 0.0}};
  const EPoint q{EV{1.5, 0.001}, EV{2.0, 0.0}};
  const EPoint far{EV{1.5, 0.0001}, EV{2.0, 0.0}};
  EXPECT_TRUE(PointsEqualWithin(p, q));
  EXPECT_FALSE(PointsDiffer(p, q));
  EXPECT_FALSE(PointsEqualWithin(p, far));
  EXPECT_TRUE(PointsDiffer(p, far));
}

// Boxes given as (xmin, ymin, xmax, ymax) with exact values.
EValueRect Box(double x0, double y0, double x1, double y1, double e = 0.0) {
  return EValueRect{EV{x0, e}, EV{y0, e}, EV{x1, e}, EV{y1, e}};
}

TEST(EValueRectTest, IntersectsAlongBothAxes) {
  EXPECT_TRUE(IntersectsEValueRect(Box(0, 0, 1, 1), Box(1, 0, 2, 1)));     // touch in x
  EXPECT_TRUE(IntersectsEValueRect(Box(1, 0, 2, 1), Box(0, 0, 1, 1)));     // either order
  EXPECT_TRUE(IntersectsEValueRect(Box(0, 0, 1, 1), Box(0, 1, 1, 2)));     // touch in y
  EXPECT_FALSE(IntersectsEValueRect(Box(0, 0, 1, 1), Box(1.5, 0, 2, 1)));  // apart in x
  EXPECT_FALSE(IntersectsEValueRect(Box(1.5, 0, 2, 1), Box(0, 0, 1, 1)));
  EXPECT_FALSE(IntersectsEValueRect(Box(0, 0, 1, 1), Box(0, 1.5, 1, 2)));  // apart in y
  EXPECT_FALSE(IntersectsEValueRect(Box(0, 1.5, 1, 2), Box(0, 0, 1, 1)));
  EXPECT_TRUE(IntersectsEValueRect(Box(0, 0, 3, 3), Box(1, 1, 2, 2)));     // nested
  // A gap covered by the bounds is not certain.
  EXPECT_TRUE(IntersectsEValueRect(Box(0, 0, 1, 1, 0.25), Box(1.5, 0, 2, 1, 0.25)));
  EXPECT_FALSE(IntersectsEValueRect(Box(0, 0, 1, 1, 0.125), Box(1.5, 0, 2, 1, 0.125)));
}

}  // namespace
}  // namespace Lattix
