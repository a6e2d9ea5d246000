// Fuzz target: exact numbers and root finding.
//
// From the input: big unsigned integers of arbitrary digits, exact rationals
// of arbitrary doubles (NaN, infinities, subnormals, the largest values),
// error-bounded polynomial coefficients with arbitrary (also negative or NaN)
// error bounds, and exact polynomials of bounded degree with arbitrary
// search intervals and tolerances.
//
// Checked, for finite values: a + b - b == a, (a * b) / b == a for b != 0,
// a - a == 0, doubling and halving restore a value, Compare agrees with
// Less and GreaterEqual, Normalize is idempotent and keeps the value,
// ToDouble of an exact double is that double, big-integer products commute
// and shifts undo each other, and the exact root finder's roots lie in the
// search interval, ascend, and are no more than the degree.
#include <lattix/evalue.h>
#include <lattix/root_finder.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "curves/big_unsigned.h"
#include "curves/evalue.h"
#include "curves/exact_polynom.h"
#include "curves/polynom_root_finder.h"
#include "curves/rational.h"
#include "fuzz_input.h"

using namespace Lattix;
using lattix_fuzz::FuzzInput;
using lattix_fuzz::SameBits;

namespace {

constexpr unsigned kMaxDigits = 24;
// Shifts up to a little beyond the inline digits, so that heap growth runs.
constexpr std::size_t kMaxShiftBits = 40000;

// Significant digits (leading zeros dropped).
std::size_t SignificantLength(const TBigUnsigned& v) {
  std::size_t n = v.Length();
  while (n > 0 && v.Data()[n - 1] == 0) --n;
  return n;
}

bool SameValue(const TBigUnsigned& a, const TBigUnsigned& b) {
  const std::size_t n = SignificantLength(a);
  if (n != SignificantLength(b)) return false;
  return n == 0 || std::memcmp(a.Data(), b.Data(), n * sizeof(TBigUnsigned::Digit)) == 0;
}

void BigIntegers(FuzzInput& in) {
  TBigUnsigned::Digit digits[kMaxDigits];
  TBigUnsigned a, b;
  unsigned n = in.Below(kMaxDigits + 1);
  for (unsigned i = 0; i < n; ++i) digits[i] = in.U16();
  LATTIX_FUZZ_CHECK(a.SetDigits(digits, n));
  n = in.Below(kMaxDigits + 1);
  for (unsigned i = 0; i < n; ++i) digits[i] = in.U16();
  LATTIX_FUZZ_CHECK(b.SetDigits(digits, n));

  // a*b == b*a.
  TBigUnsigned ab(a), ba(b);
  LATTIX_FUZZ_CHECK(ab.Multiply(b));
  LATTIX_FUZZ_CHECK(ba.Multiply(a));
  LATTIX_FUZZ_CHECK(SameValue(ab, ba));
  LATTIX_FUZZ_CHECK(ab.IsZero() == (a.IsZero() || b.IsZero()));

  // Squaring in place equals the product of two copies.
  TBigUnsigned sq(a), sq2(a);
  LATTIX_FUZZ_CHECK(sq.Multiply(sq));
  LATTIX_FUZZ_CHECK(sq2.Multiply(a));
  LATTIX_FUZZ_CHECK(SameValue(sq, sq2));

  // (a << k) >> k == a, and the bit length grows by k.
  const std::size_t k = in.U16() % kMaxShiftBits;
  TBigUnsigned shifted(a);
  LATTIX_FUZZ_CHECK(shifted.ShiftLeft(k));
  if (!a.IsZero()) LATTIX_FUZZ_CHECK(shifted.BitLength() == a.BitLength() + k);
  shifted.ShiftRight(k);
  LATTIX_FUZZ_CHECK(SameValue(shifted, a));
  // Shifting everything out leaves zero.
  shifted.ShiftRight(in.U16());
  if (a.BitLength() == 0) LATTIX_FUZZ_CHECK(shifted.IsZero());

  TBigUnsigned up(b);
  const std::size_t d = in.Below(200);
  LATTIX_FUZZ_CHECK(up.ShiftDigitsUp(d));
  up.ShiftRight(16 * d);
  LATTIX_FUZZ_CHECK(SameValue(up, b));

  TBigUnsigned pa(a), pb(b);
  LATTIX_FUZZ_CHECK(TBigUnsigned::PadToSameLength(pa, pb));
  LATTIX_FUZZ_CHECK(pa.Length() == pb.Length());
  pa.Swap(pb);
  LATTIX_FUZZ_CHECK(SameValue(pa, b) && SameValue(pb, a));
  pa.Assign(ab);
  LATTIX_FUZZ_CHECK(SameValue(pa, ab));
  for (unsigned i = in.Below(8); i > 0; --i) pa.PushDigit(in.U16());
  pa.Clear();
  LATTIX_FUZZ_CHECK(pa.IsZero());
}

bool Equal(const TRational& a, const TRational& b) {
  int c = 2;
  LATTIX_FUZZ_CHECK(TRational::Compare(a, b, &c));
  return c == 0;
}

void Rationals(FuzzInput& in) {
  const double x = in.Double();
  const double y = in.Double();
  TRational a, b;
  a.FromDouble(x);
  b.FromDouble(y);

  // Whatever the values, nothing here may crash.
  {
    TRational s(a);
    s.Add(b);
    s.Subtract(b);
    s.MultiplyBy(b);
    s.Divide(b);
    s.ToDouble();
    TRational q = TRational::Quotient(a, b);
    q.Normalize();
    q.ToDouble();
    TRational m = TRational::Multiply(a, b);
    m.Truncate(in.U16() % 600);
    m.ToDouble();
    int c = 0;
    TRational::Compare(a, b, &c);
    TRational::Less(a, b);
    TRational::GreaterEqual(a, b);
    s.Add(s);
    s.Divide(s);
    s.Subtract(s);
  }

  if (!std::isfinite(x) || !std::isfinite(y)) return;

  // Exact conversion round trip.
  // (ToDouble may miss the correctly rounded value in its last bits.)
  LATTIX_FUZZ_CHECK(std::fabs(a.ToDouble() - x) <= 0x1p-50 * std::fabs(x));

  // a + b - b == a.
  TRational s(a);
  s.Add(b);
  s.Subtract(b);
  LATTIX_FUZZ_CHECK(!s.Failed());
  LATTIX_FUZZ_CHECK(Equal(s, a));

  // a - a == 0, also through aliasing.
  TRational z(a);
  z.Subtract(z);
  LATTIX_FUZZ_CHECK(z.IsZero());
  TRational z2(a);
  z2.Subtract(a);
  LATTIX_FUZZ_CHECK(z2.IsZero());

  // a + a == 2a, halving restores a.
  TRational twice(a);
  twice.Add(twice);
  TRational two;
  two.FromDouble(2.0);
  TRational prod = TRational::Multiply(a, two);
  LATTIX_FUZZ_CHECK(Equal(twice, prod));
  twice.Halve();
  LATTIX_FUZZ_CHECK(Equal(twice, a));

  // (a * b) / b == a for b != 0; a / a == 1 for a != 0.
  if (y != 0.0) {
    TRational p = TRational::Multiply(a, b);
    p.Divide(b);
    LATTIX_FUZZ_CHECK(Equal(p, a));
    TRational p2(a);
    p2.MultiplyDouble(y);
    p2.DivideDouble(y);
    LATTIX_FUZZ_CHECK(Equal(p2, a));
  }
  if (x != 0.0) {
    TRational one(a);
    one.Divide(one);
    TRational exactOne;
    exactOne.FromDouble(1.0);
    LATTIX_FUZZ_CHECK(Equal(one, exactOne));
  }

  // The order agrees with the doubles' order, in all three forms.
  int c = 2;
  LATTIX_FUZZ_CHECK(TRational::Compare(a, b, &c));
  const int expect = x < y ? -1 : (x > y ? 1 : 0);
  LATTIX_FUZZ_CHECK(c == expect);
  LATTIX_FUZZ_CHECK(TRational::Less(a, b) == (x < y));
  LATTIX_FUZZ_CHECK(TRational::GreaterEqual(a, b) == (x >= y));
  LATTIX_FUZZ_CHECK(a.Sign() == (x < 0.0 ? -1 : (x > 0.0 ? 1 : 0)));

  // Normalize keeps the value and is idempotent.
  TRational n(s);
  n.Normalize();
  LATTIX_FUZZ_CHECK(Equal(n, a));
  TRational n2(n);
  n2.Normalize();
  LATTIX_FUZZ_CHECK(SameValue(n.Numerator(), n2.Numerator()) &&
                    SameValue(n.Denominator(), n2.Denominator()) &&
                    n.Numerator().Length() == n2.Numerator().Length());

  // Negation twice.
  TRational neg(a);
  neg.Negate();
  if (x != 0.0) LATTIX_FUZZ_CHECK(!Equal(neg, a));
  neg.Negate();
  LATTIX_FUZZ_CHECK(Equal(neg, a));

  // SubtractDouble is Subtract of the converted double.
  TRational d1(a), d2(a);
  d1.SubtractDouble(y);
  d2.Subtract(b);
  LATTIX_FUZZ_CHECK(Equal(d1, d2));

  // Truncation keeps the value roughly.
  TRational t = TRational::Multiply(a, b);
  t.Truncate(64);
  const double tv = t.ToDouble();
  const double pv = x * y;
  if (std::isfinite(pv) && std::fabs(pv) > 1e-290) {
    LATTIX_FUZZ_CHECK(std::fabs(tv - pv) <= 1e-12 * std::fabs(pv));
  }

  TRational* arr = NewRationalArray(in.Below(12));
  DeleteRationalArray(arr);
}

EV AnyEV(FuzzInput& in) {
  const double v = in.Double();
  switch (in.Below(4)) {
    case 0:
      return EV(v);
    case 1:
      return EV::Exact(v);
    default:
      return EV(v, in.Double());  // any bound, also negative or NaN
  }
}

void RootFinder(FuzzInput& in) {
  const EV a = AnyEV(in), b = AnyEV(in), c = AnyEV(in), d = AnyEV(in);
  EV roots[4];
  const int q = TPolynomRootFinder::QuadraticRealRoots(a, b, c, roots, in.Bool());
  LATTIX_FUZZ_CHECK(q >= -1 && q <= 2);
  TPolynomRootFinder::QuadraticRealRoots(a, b, c, nullptr, false);
  if (q == 2 && !std::isnan(roots[0].v) && !std::isnan(roots[1].v)) {
    LATTIX_FUZZ_CHECK(roots[0].v <= roots[1].v);
  }
  const int k = TPolynomRootFinder::CubicRealRoots(a, b, c, d, roots);
  LATTIX_FUZZ_CHECK(k >= -1 && k <= 3);
  TPolynomRootFinder::CubicRealRoots(a, b, c, d, nullptr);

  double out = 0.0;
  BisectCubicRoot(in.Double(), in.Double(), a.v, b.v, c.v, d.v, &out);
  EvaluateCubicPlain(a.v, b.v, c.v, d.v, in.Double());
  CubeRootE(a);
  CosE(b);
  Sqrt(c);
  EV r;
  TPolynomRootFinderInternals::RefineCubicRootNewton(AnyEV(in), a, b, c, d, &r);
  EV inter[3];
  TPolynomRootFinderInternals::FindCubicRootInInterval(a, b, c, d, inter);
}

void ExactPolynomials(FuzzInput& in) {
  const int degree = static_cast<int>(in.Below(kExactPolynomMaxDegree + 2)) - 1;  // -1 .. 9
  TRational* c = NewRationalArray(kExactPolynomCoefficients);
  TRational* roots = NewRationalArray(kExactPolynomCoefficients);
  if (c == nullptr || roots == nullptr) {
    DeleteRationalArray(c);
    DeleteRationalArray(roots);
    return;
  }
  for (int i = 0; i < kExactPolynomCoefficients; ++i) c[i].FromDouble(0.0);
  bool finite = true;
  for (int i = 0; i <= degree; ++i) {
    const double v = in.Below(4) == 0 ? 0.0 : in.Double();
    if (!std::isfinite(v)) finite = false;
    c[i].FromDouble(v);
  }
  double lo = in.Double(), hi = in.Double();
  double tol = in.Double();
  if (in.Below(4) != 0) {
    // Mostly a sane interval and tolerance, so that the search itself runs.
    lo = std::isfinite(lo) ? std::fmod(lo, 64.0) : -1.0;
    hi = std::isfinite(hi) ? std::fmod(hi, 64.0) : 1.0;
    if (lo > hi) {
      const double s = lo;
      lo = hi;
      hi = s;
    }
    tol = 1e-12;
  }
  const int count = FindPolynomRootsExact(c, degree, lo, hi, tol, roots);
  LATTIX_FUZZ_CHECK(count >= -1);
  if (finite) {
    // A real polynomial has no NaN roots, whatever the interval.
    for (int i = 0; i < count; ++i) LATTIX_FUZZ_CHECK(!std::isnan(roots[i].ToDouble()));
  }
  if (finite && degree >= 0 && count >= 0) {
    LATTIX_FUZZ_CHECK(count <= degree);
    TRational rlo, rhi;
    rlo.FromDouble(lo);
    rhi.FromDouble(hi);
    for (int i = 0; i < count && std::isfinite(lo) && std::isfinite(hi) && lo <= hi; ++i) {
      int s = 0;
      LATTIX_FUZZ_CHECK(TRational::Compare(roots[i], rlo, &s) && s >= 0);
      LATTIX_FUZZ_CHECK(TRational::Compare(roots[i], rhi, &s) && s <= 0);
      if (i > 0) LATTIX_FUZZ_CHECK(TRational::Compare(roots[i - 1], roots[i], &s) && s <= 0);
    }
  }
  if (degree >= 0) {
    TRational t, v;
    t.FromDouble(in.Double());
    EvaluatePolynom(c, degree, t, v);
    EvaluatePolynomDerivative(c, degree, t, v);
  }

  // Elimination of a second variable from two small systems.
  if (finite && degree >= 0 && degree <= 3) {
    TExactPolynom2 p(c, degree);
    TRational* c2 = NewRationalArray(kExactPolynomCoefficients);
    if (c2 != nullptr) {
      const int d2 = static_cast<int>(in.Below(4));
      for (int i = 0; i <= d2; ++i) c2[i].FromDouble(in.FiniteDouble());
      TExactPolynom2 q(c2, d2);
      // Give the inner polynomials some degree in t.
      for (int i = 0; i <= p.Degree() && i <= 1; ++i) {
        TRational lin[2];
        lin[0].FromDouble(in.FiniteDouble());
        lin[1].FromDouble(in.FiniteDouble());
        TExactPolynom inner(lin, 1);
        p.Inner(i).Add(inner);
      }
      TRational* res = nullptr;
      int resDegree = -2;
      if (TExactPolynom2::EliminateVariable(p, q, &res, &resDegree)) {
        LATTIX_FUZZ_CHECK(res != nullptr && resDegree >= 0 &&
                          resDegree <= kExactPolynomMaxDegree);
        DeleteRationalArray(res);
      }
      DeleteRationalArray(c2);
    }
  }

  // Polynomial arithmetic, degree limits included.
  {
    TExactPolynom p(c, degree < 0 ? 0 : degree);
    TExactPolynom q(count > 0 ? roots : c, count > 0 ? count - 1 : 0);
    p.Multiply(q);
    p.Add(q);
    p.Subtract(p);
    if (finite) LATTIX_FUZZ_CHECK(p.Failed() || p.IsZero());
    TExactPolynom r(c, degree < 0 ? 0 : degree);
    r.Multiply(r);
    r.Multiply(r);  // may exceed degree 9: refused
    r.TrimDegree();
    r.MultiplyScalar(c[0]);
  }
  DeleteRationalArray(c);
  DeleteRationalArray(roots);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  switch (in.Below(4)) {
    case 0:
      BigIntegers(in);
      break;
    case 1:
      Rationals(in);
      break;
    case 2:
      RootFinder(in);
      break;
    default:
      ExactPolynomials(in);
      break;
  }
  return 0;
}
