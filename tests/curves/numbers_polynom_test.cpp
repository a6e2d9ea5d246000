// Exact polynomials: arithmetic, elimination of a second variable, and exact
// root isolation (simple, multiple and end-point roots, no roots), including
// behaviour when memory runs out.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "curves/exact_polynom.h"
#include "platform/fault_injection.h"

namespace Lattix {
namespace {

// A polynomial's coefficients (lowest first) as a rational array.
struct Coeffs {
  TRational* p = nullptr;
  int degree = -1;
  explicit Coeffs(const std::vector<double>& lowFirst) {
    degree = static_cast<int>(lowFirst.size()) - 1;
    p = NewRationalArray(lowFirst.size());
    for (std::size_t i = 0; i < lowFirst.size(); ++i) p[i].FromDouble(lowFirst[i]);
  }
  Coeffs(Coeffs&& o) noexcept : p(o.p), degree(o.degree) { o.p = nullptr; }
  Coeffs(const Coeffs&) = delete;
  Coeffs& operator=(const Coeffs&) = delete;
  ~Coeffs() { DeleteRationalArray(p); }
};

// Coefficients (lowest first, exact rationals) of prod (t - r_i).
Coeffs FromRoots(const std::vector<double>& rootsIn) {
  Coeffs c({1.0});
  auto poly = std::make_unique<TExactPolynom>(c.p, 0);
  for (double r : rootsIn) {
    Coeffs f({-r, 1.0});
    auto factor = std::make_unique<TExactPolynom>(f.p, 1);
    poly->Multiply(*factor);
  }
  Coeffs out(std::vector<double>(poly->Degree() + 1, 0.0));
  for (int i = 0; i <= poly->Degree(); ++i) out.p[i].Assign((*poly)[i]);
  return out;
}

struct Roots {
  TRational* p;
  explicit Roots(int n) : p(NewRationalArray(n > 0 ? n : 1)) {}
  Roots(const Roots&) = delete;
  Roots& operator=(const Roots&) = delete;
  ~Roots() { DeleteRationalArray(p); }
};

bool ExactlyEquals(const TRational& r, double v) {
  TRational x;
  x.FromDouble(v);
  int c = 2;
  return TRational::Compare(r, x, &c) && c == 0;
}

constexpr double kLo = -1e-5, kHi = 1.00001, kX = 2.2204460492503132e-17;

TEST(TExactPolynomTest, ArithmeticAndDegreeRules) {
  Coeffs a({1.0, 2.0, 3.0});  // 1 + 2t + 3t^2
  Coeffs b({-1.0, -2.0, -3.0, 4.0});
  auto p = std::make_unique<TExactPolynom>(a.p, 2);
  auto q = std::make_unique<TExactPolynom>(b.p, 3);
  p->Add(*q);  // 4t^3
  EXPECT_EQ(p->Degree(), 3);
  EXPECT_TRUE((*p)[0].IsZero());
  EXPECT_TRUE(ExactlyEquals((*p)[3], 4.0));
  p->Subtract(*q);  // back to 1 + 2t + 3t^2, degree trimmed
  EXPECT_EQ(p->Degree(), 2);
  EXPECT_TRUE(ExactlyEquals((*p)[2], 3.0));
  p->SubtractArray(a.p, 2);
  EXPECT_TRUE(p->IsZero());
  EXPECT_EQ(p->Degree(), 0);

  auto m = std::make_unique<TExactPolynom>(a.p, 2);
  m->Multiply(*m);  // (1 + 2t + 3t^2)^2 = 1 + 4t + 10t^2 + 12t^3 + 9t^4
  ASSERT_EQ(m->Degree(), 4);
  const double want[] = {1, 4, 10, 12, 9};
  for (int i = 0; i <= 4; ++i) EXPECT_TRUE(ExactlyEquals((*m)[i], want[i])) << i;
  TRational zero;
  zero.FromDouble(0.0);
  m->MultiplyScalar(zero);
  EXPECT_EQ(m->Degree(), 0);
  EXPECT_TRUE(m->IsZero());

  // Beyond degree 9 the product is refused and the polynomial reports it.
  Coeffs six(std::vector<double>(7, 1.0));
  auto big = std::make_unique<TExactPolynom>(six.p, 6);
  EXPECT_FALSE(big->Failed());
  big->Multiply(*big);
  EXPECT_TRUE(big->Failed());
  EXPECT_EQ(big->Degree(), 6);

  const TExactPolynom empty;
  EXPECT_TRUE(empty.IsZero());
  EXPECT_EQ(empty.Degree(), -1);
}

// (s - t) = 0 and (s + t - 1) = 0 meet at t = 1/2.
TEST(TExactPolynom2Test, EliminatesAKnownLinearPair) {
  Coeffs one({0.0, 1.0});  // s coefficients: constant placeholder, then 1
  auto a = std::make_unique<TExactPolynom2>(one.p, 1);
  auto b = std::make_unique<TExactPolynom2>(one.p, 1);
  Coeffs t({0.0, 1.0});
  Coeffs oneMinusT({1.0, -1.0});
  a->Inner(0).SubtractArray(t.p, 1);          // s - t
  b->Inner(0).SubtractArray(oneMinusT.p, 1);  // s - (1 - t)
  TRational* r = nullptr;
  int deg = -2;
  ASSERT_TRUE(TExactPolynom2::EliminateVariable(*a, *b, &r, &deg));
  ASSERT_EQ(deg, 1);
  // A non-zero multiple of 2t - 1: r1 = -2 r0 != 0.
  EXPECT_FALSE(r[1].IsZero());
  TRational twice(r[0]);
  twice.MultiplyDouble(-2.0);
  int c = 2;
  ASSERT_TRUE(TRational::Compare(twice, r[1], &c));
  EXPECT_EQ(c, 0);
  DeleteRationalArray(r);
}

// An argument of outer degree 0 gives its constant term unchanged.
TEST(TExactPolynom2Test, DegreeZeroArgumentReturnsItsConstantTerm) {
  Coeffs k({0.75});
  Coeffs lin({2.0, 5.0});
  auto a = std::make_unique<TExactPolynom2>(lin.p, 1);
  auto b = std::make_unique<TExactPolynom2>(k.p, 0);
  Coeffs extra({0.0, 0.0, 1.0});
  b->Inner(0).SubtractArray(extra.p, 2);  // 0.75 - t^2
  TRational* r = nullptr;
  int deg = -2;
  ASSERT_TRUE(TExactPolynom2::EliminateVariable(*a, *b, &r, &deg));
  ASSERT_EQ(deg, 2);
  EXPECT_TRUE(ExactlyEquals(r[0], 0.75));
  EXPECT_TRUE(r[1].IsZero());
  EXPECT_TRUE(ExactlyEquals(r[2], -1.0));
  DeleteRationalArray(r);
  // The constructor drops zero top terms: 3 + 0 s is of degree 0.
  Coeffs zeroTop({3.0, 0.0});
  const auto z = std::make_unique<TExactPolynom2>(zeroTop.p, 1);
  EXPECT_EQ(z->Degree(), 0);
}

// Two cubic curves: A(t) = (t, t^3) and B(s) = (s^3, 1 - s).  Eliminating s
// from s^3 - t and 1 - s - t^3 gives a multiple of (1 - t^3)^3 - t, degree 9,
// whose one root in [0, 1] is where the curves cross.
TEST(TExactPolynom2Test, CubicPairReachesDegreeNineAndKeepsTheCrossing) {
  Coeffs sx({0.0, 0.0, 0.0, 1.0});
  Coeffs sy({1.0, -1.0});
  auto a = std::make_unique<TExactPolynom2>(sx.p, 3);
  auto b = std::make_unique<TExactPolynom2>(sy.p, 1);
  Coeffs t({0.0, 1.0});
  Coeffs t3({0.0, 0.0, 0.0, 1.0});
  a->Inner(0).SubtractArray(t.p, 1);
  b->Inner(0).SubtractArray(t3.p, 3);
  TRational* r = nullptr;
  int deg = -2;
  ASSERT_TRUE(TExactPolynom2::EliminateVariable(*a, *b, &r, &deg));
  ASSERT_EQ(deg, 9);
  Roots roots(9);
  const int n = FindPolynomRootsExact(r, deg, kLo, kHi, kX, roots.p);
  ASSERT_EQ(n, 1);
  // Independent root of (1 - t^3)^3 - t by bisection in long double.
  long double lo = 0, hi = 1;
  for (int i = 0; i < 200; ++i) {
    const long double m = (lo + hi) / 2, u = 1 - m * m * m;
    (u * u * u - m > 0 ? lo : hi) = m;
  }
  EXPECT_NEAR(roots.p[0].ToDouble(), static_cast<double>(lo), 1e-15);
  DeleteRationalArray(r);
}

struct RootCase {
  const char* what;
  std::vector<double> coeffs;  // lowest first; empty: use factors
  std::vector<double> factors;
  double lo, hi;
  std::vector<double> expected;
  double tol;  // 0: exact
};

const RootCase kRootCases[] = {
    {"2t - 1", {-1.0, 2.0}, {}, kLo, kHi, {0.5}, 0},
    {"(t - 1/2)^2", {}, {0.5, 0.5}, kLo, kHi, {0.5}, 0},
    {"t^2 - 2 on [0, 2]", {-2.0, 0.0, 1.0}, {}, 0.0, 2.0, {std::sqrt(2.0)}, 1e-15},
    {"t(t - 1)", {}, {0.0, 1.0}, kLo, kHi, {0.0, 1.0}, 1e-15},
    {"four simple roots", {}, {0.1, 0.3, 0.7, 0.9}, kLo, kHi, {0.1, 0.3, 0.7, 0.9}, 1e-15},
    {"double and triple roots", {}, {0.25, 0.25, 0.75, 0.75, 0.75}, kLo, kHi, {0.25, 0.75}, 1e-15},
    {"nine roots", {}, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}, kLo, kHi,
     {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}, 1e-14},
    {"roots outside the interval", {}, {-0.5, 1.5, 2.0}, kLo, kHi, {}, 0},
    {"t^2 + 1", {1.0, 0.0, 1.0}, {}, kLo, kHi, {}, 0},
    {"linear root at the upper bound", {-1.0, 1.0}, {}, 0.0, 1.0, {}, 0},
    {"quadratic root at the upper bound", {}, {1.0, 3.0}, 0.0, 1.0, {1.0}, 0},
    {"quadratic root at the lower bound", {}, {0.0, -3.0}, 0.0, 1.0, {0.0}, 0},
    {"tangent double root far inside", {}, {0.6, 0.6, 0.2}, kLo, kHi, {0.2, 0.6}, 1e-15},
};

TEST(FindPolynomRootsExactTest, KnownRoots) {
  for (const RootCase& rc : kRootCases) {
    Coeffs c = rc.coeffs.empty() ? FromRoots(rc.factors) : Coeffs(rc.coeffs);
    Roots roots(c.degree);
    const int n = FindPolynomRootsExact(c.p, c.degree, rc.lo, rc.hi, kX, roots.p);
    ASSERT_EQ(n, static_cast<int>(rc.expected.size())) << rc.what;
    for (int i = 0; i < n; ++i) {
      if (rc.tol == 0) {
        EXPECT_TRUE(ExactlyEquals(roots.p[i], rc.expected[i])) << rc.what << " root " << i;
      } else {
        EXPECT_NEAR(roots.p[i].ToDouble(), rc.expected[i], rc.tol) << rc.what << " root " << i;
      }
      if (i > 0) {
        EXPECT_TRUE(TRational::Less(roots.p[i - 1], roots.p[i])) << rc.what;
      }
    }
  }
}

// Degree 0 and below have no isolated roots (and must not recurse forever).
TEST(FindPolynomRootsExactTest, ConstantsAndEmpty) {
  Coeffs k({3.0});
  Roots roots(1);
  EXPECT_EQ(FindPolynomRootsExact(k.p, 0, kLo, kHi, kX, roots.p), 0);
  EXPECT_EQ(FindPolynomRootsExact(k.p, -1, kLo, kHi, kX, roots.p), 0);
  TExactRootSolver* s = new TExactRootSolver();
  s->lower.FromDouble(0.0);
  s->upper.FromDouble(1.0);
  TRational x;
  x.FromDouble(kX);
  EXPECT_EQ(IsolatePolynomRoots(*s, k.p, 0, x, 512, roots.p, roots.p), 0);
  delete s;
}

// Out of memory at any point: the search answers -1 or the right roots,
// never a wrong count.
TEST(FindPolynomRootsExactTest, MemoryFailureIsReportedNeverWrong) {
  Coeffs c = FromRoots({0.1, 0.3, 0.7, 0.9});
  bool sawFailure = false, sawSuccess = false;
  for (std::uint64_t budget = 0; budget < 4000 && !sawSuccess; budget += 7) {
    Roots roots(4);
    int n;
    {
      ScopedFaultBudget fb(budget, kFaultHeap);
      n = FindPolynomRootsExact(c.p, c.degree, kLo, kHi, kX, roots.p);
    }
    if (n < 0) {
      sawFailure = true;
      continue;
    }
    ASSERT_EQ(n, 4) << "budget " << budget;
    EXPECT_NEAR(roots.p[0].ToDouble(), 0.1, 1e-15);
    EXPECT_NEAR(roots.p[3].ToDouble(), 0.9, 1e-15);
    sawSuccess = true;
  }
  EXPECT_TRUE(sawFailure);
  EXPECT_TRUE(sawSuccess);
}

}  // namespace
}  // namespace Lattix
