/*
 * Polynomials with rational coefficients are added, multiplied and reduced without rounding, one
 * variable is eliminated from a pair of two-variable polynomials, and real roots are located in an
 * interval. EliminateVariable hands its caller a plain coefficient array, lowest power first,
 * which is the form FindPolynomRootsExact takes. That entry point builds one TExactRootSolver,
 * whose fields serve as shared scratch for the recursive IsolatePolynomRoots and for
 * RefinePolynomRoot below it. Memory and arithmetic failures are latched in flags instead of
 * thrown, so results count only after the flag has been checked.
 */
#include "curves/exact_polynom.h"

#include <cmath>

#include <lattix/memory.h>

#include <new>

namespace Lattix {

namespace {

// A rational array owned for one scope.
class RationalArray {
 public:
  explicit RationalArray(std::size_t n) noexcept : p_(n == 0 ? nullptr : NewRationalArray(n)), n_(n) {}
  ~RationalArray() { DeleteRationalArray(p_); }
  RationalArray(const RationalArray&) = delete;
  RationalArray& operator=(const RationalArray&) = delete;
  bool ok() const noexcept { return n_ == 0 || p_ != nullptr; }
  TRational* get() noexcept { return p_; }
  TRational& operator[](std::size_t i) noexcept { return p_[i]; }

 private:
  TRational* p_;
  std::size_t n_;
};

void SetZero(TRational& r) noexcept { r.FromDouble(0.0); }

}  // namespace

// --- TExactPolynom -------------------------------------------------------------

TExactPolynom::TExactPolynom() noexcept
    : coefficients_(NewRationalArray(kExactPolynomCoefficients)),
      degree_(-1),
      owns_(true),
      failed_(coefficients_ == nullptr) {}

TExactPolynom::TExactPolynom(const TRational* coefficients, int degree) noexcept
    : TExactPolynom() {
  Set(coefficients, degree);
}

TExactPolynom::~TExactPolynom() {
  if (owns_) DeleteRationalArray(coefficients_);
}

// A failure may sit in the flag or in a single coefficient. Slots above degree_ hold leftovers and
// are not consulted.
bool TExactPolynom::Failed() const noexcept {
  if (failed_ || coefficients_ == nullptr) return true;
  for (int i = 0; i <= degree_; ++i) {
    if (coefficients_[i].Failed()) return true;
  }
  return false;
}

// Degree -1 stands for the zero polynomial, and anything lower is clamped to it. Slots above the
// new degree keep their old contents, and failed_ once set stays set, so a later good Set still
// returns false.
bool TExactPolynom::Set(const TRational* coefficients, int degree) noexcept {
  if (coefficients_ == nullptr || degree > kExactPolynomMaxDegree) {
    failed_ = true;
    return false;
  }
  if (degree < -1) degree = -1;
  for (int i = 0; i <= degree; ++i) {
    if (!coefficients_[i].Assign(coefficients[i])) failed_ = true;
  }
  degree_ = degree;
  return !failed_;
}

bool TExactPolynom::Assign(const TExactPolynom& other) noexcept {
  if (&other == this) return true;
  if (other.coefficients_ == nullptr) {
    failed_ = true;
    return false;
  }
  if (other.failed_) failed_ = true;
  return Set(other.coefficients_, other.degree_);
}

void TExactPolynom::SetDegree(int degree) noexcept {
  if (degree > kExactPolynomMaxDegree) {
    failed_ = true;
    return;
  }
  degree_ = degree < -1 ? -1 : degree;
}

// Stops at degree 0, so {5, 0, 0} becomes degree 0 and an all-zero polynomial ends as the constant
// 0, not as degree -1; IsZero accepts both forms.
void TExactPolynom::TrimDegree() noexcept {
  if (coefficients_ == nullptr) return;
  while (degree_ > 0 && coefficients_[degree_].IsZero()) --degree_;
}

bool TExactPolynom::IsZero() const noexcept {
  if (degree_ < 0) return true;
  if (coefficients_ == nullptr) return false;
  for (int i = 0; i <= degree_; ++i) {
    if (!coefficients_[i].IsZero()) return false;
  }
  return true;
}

void TExactPolynom::Add(const TExactPolynom& other) noexcept {
  if (coefficients_ == nullptr || other.coefficients_ == nullptr) {
    failed_ = true;
    return;
  }
  if (other.failed_) failed_ = true;
  const int common = degree_ < other.degree_ ? degree_ : other.degree_;
  for (int i = 0; i <= common; ++i) coefficients_[i].Add(other.coefficients_[i]);
  // Above the common part the slots hold leftovers, so they are overwritten, not added to: degree
  // 1 plus degree 3 adds slots 0 and 1 and copies 2 and 3.
  for (int i = common + 1; i <= other.degree_; ++i) {
    if (!coefficients_[i].Assign(other.coefficients_[i])) failed_ = true;
  }
  if (other.degree_ > degree_) degree_ = other.degree_;
  TrimDegree();
}

void TExactPolynom::SubtractArray(const TRational* c, int degree) noexcept {
  if (coefficients_ == nullptr || degree > kExactPolynomMaxDegree) {
    failed_ = true;
    return;
  }
  const int common = degree_ < degree ? degree_ : degree;
  for (int i = 0; i <= common; ++i) coefficients_[i].Subtract(c[i]);
  for (int i = common + 1; i <= degree; ++i) {
    if (!coefficients_[i].Assign(c[i])) failed_ = true;
    coefficients_[i].Negate();
  }
  if (degree > degree_) degree_ = degree;
  TrimDegree();
}

void TExactPolynom::Subtract(const TExactPolynom& other) noexcept {
  if (other.coefficients_ == nullptr) {
    failed_ = true;
    return;
  }
  if (other.failed_) failed_ = true;
  SubtractArray(other.coefficients_, other.degree_);
}

void TExactPolynom::Multiply(const TExactPolynom& other) noexcept {
  if (coefficients_ == nullptr || other.coefficients_ == nullptr) {
    failed_ = true;
    return;
  }
  if (other.failed_) failed_ = true;
  if (degree_ < 0 || other.degree_ < 0) {
    degree_ = -1;
    return;
  }
  const int deg = degree_ + other.degree_;
  if (deg > kExactPolynomMaxDegree) {
    failed_ = true;
    return;
  }
  // Products collect in tmp because the old coefficients are still being read while they come in;
  // this also allows other to be the same object. (1 + x)(1 - x) gives tmp {1, 0, -1}.
  RationalArray tmp(static_cast<std::size_t>(deg) + 1);
  TRational* product = static_cast<TRational*>(Malloc(sizeof(TRational)));
  if (!tmp.ok() || product == nullptr) {
    Free(product);
    failed_ = true;
    return;
  }
  new (product) TRational();
  for (int k = 0; k <= deg; ++k) SetZero(tmp[k]);
  for (int j = 0; j <= degree_; ++j) {
    for (int m = 0; m <= other.degree_; ++m) {
      product->Assign(coefficients_[j]);
      product->MultiplyBy(other.coefficients_[m]);
      tmp[j + m].Add(*product);
    }
  }
  product->~TRational();
  Free(product);
  for (int k = 0; k <= deg; ++k) {
    if (!coefficients_[k].Assign(tmp[k])) failed_ = true;
  }
  degree_ = deg;
}

void TExactPolynom::MultiplyScalar(const TRational& r) noexcept {
  if (coefficients_ == nullptr) {
    failed_ = true;
    return;
  }
  for (int i = 0; i <= degree_; ++i) coefficients_[i].MultiplyBy(r);
  TrimDegree();
}

// --- TExactPolynom2 ------------------------------------------------------------

TExactPolynom2::TExactPolynom2(const TRational* coefficients, int degree) noexcept
    : degree_(degree < 0 ? 0 : degree) {
  if (degree > kExactPolynomMaxDegree) {
    degree_ = 0;
    inner_[0].SetDegree(kExactPolynomMaxDegree + 1);  // marks it failed
    return;
  }
  for (int i = 0; i <= degree; ++i) inner_[i].Set(coefficients + i, 0);
  TrimDegree();
}

void TExactPolynom2::TrimDegree() noexcept {
  while (degree_ > 0 && inner_[degree_].IsZero()) --degree_;
}

bool TExactPolynom2::Failed() const noexcept {
  for (int i = 0; i <= degree_; ++i) {
    if (inner_[i].Failed()) return true;
  }
  return false;
}

// Removes the outer variable by repeated pseudo-division, using a0 and b0 as work space, so their
// contents may change. On true the caller owns the array and frees it with DeleteRationalArray; on
// false it is null and degree is -1. For s^2 - x and s - 1 the first step leaves s - x and the
// second 1 - x, whose root x = 1 is where the two share a root.
bool TExactPolynom2::EliminateVariable(TExactPolynom2& a0, TExactPolynom2& b0,
                                       TRational** coefficients, int* degree) noexcept {
  *coefficients = nullptr;
  *degree = -1;
  TExactPolynom2* a = &a0;
  TExactPolynom2* b = &b0;
  const TExactPolynom* result = nullptr;
  if (a == b) {
    // The resultant of a polynomial with itself vanishes.
    TRational* out = NewRationalArray(1);
    if (out == nullptr) return false;
    SetZero(out[0]);
    *coefficients = out;
    *degree = 0;
    return true;
  }
  if (a->Failed() || b->Failed()) return false;
  if (b->degree_ == 0) {
    result = &b->inner_[0];
  } else if (a->degree_ == 0) {
    result = &a->inner_[0];
  } else {
    TExactPolynom t;
    if (t.Failed()) return false;
    // Each round lowers the degree of a by at least one, and the swap keeps b at degree 1 or more,
    // so the loop ends with a constant in the outer variable.
    while (a->degree_ > 0) {
      if (a->degree_ < b->degree_) {
        TExactPolynom2* s = a;
        a = b;
        b = s;
      }
      const int dA = a->degree_;
      const int dB = b->degree_;
      const int delta = dA - dB;
      // a := a*b[dB] - s^delta * b*a[dA]: the top term cancels.
      for (int i = 0; i < dA; ++i) {
        a->inner_[i].Multiply(b->inner_[dB]);
        if (i >= delta) {
          // t is a copy, as b's coefficients are needed unchanged for the other i. The top
          // a->inner_[dA] is read again for later i too, which is why the loop stops below dA and
          // the degree is lowered only afterwards.
          t.Assign(b->inner_[i - delta]);
          t.Multiply(a->inner_[dA]);
          a->inner_[i].Subtract(t);
        }
        if (a->inner_[i].Failed() || t.Failed()) return false;
      }
      a->degree_ = dA - 1;
      a->TrimDegree();
    }
    result = &a->inner_[0];
  }
  if (result->Failed()) return false;
  const int d = result->Degree() < 0 ? 0 : result->Degree();
  TRational* out = NewRationalArray(static_cast<std::size_t>(d) + 1);
  if (out == nullptr) return false;
  if (result->Degree() < 0) {
    SetZero(out[0]);
  } else {
    for (int i = 0; i <= d; ++i) out[i].Assign((*result)[i]);
  }
  for (int i = 0; i <= d; ++i) {
    if (out[i].Failed()) {
      DeleteRationalArray(out);
      return false;
    }
  }
  *coefficients = out;
  *degree = d;
  return true;
}

// --- evaluation ----------------------------------------------------------------

void EvaluatePolynom(const TRational* c, int d, const TRational& t, TRational& out) noexcept {
  if (d < 0) {
    SetZero(out);
    return;
  }
  // Horner's scheme from the top: c = {1, 2, 3} at t = 2 runs 3, 8, 17. out is overwritten first,
  // so it must not be t or one of the coefficients.
  out.Assign(c[d]);
  for (int i = d - 1; i >= 0; --i) {
    out.MultiplyBy(t);
    out.Add(c[i]);
  }
}

void EvaluatePolynomDerivative(const TRational* c, int d, const TRational& t,
                               TRational& out) noexcept {
  if (d < 1) {
    SetZero(out);
    return;
  }
  // The same scheme over i*c[i], ending at i = 1 because the constant drops out: {1, 2, 3} at 2
  // gives 6, then 12 + 2 = 14.
  out.Assign(c[d]);
  out.MultiplyDouble(static_cast<double>(d));
  TRational term;
  for (int i = d - 1; i >= 1; --i) {
    out.MultiplyBy(t);
    term.Assign(c[i]);
    term.MultiplyDouble(static_cast<double>(i));
    out.Add(term);
  }
}

// --- root isolation -------------------------------------------------------------

namespace {

bool Note(TExactRootSolver& s, const TRational& r) noexcept {
  if (r.Failed()) s.failed = true;
  return !s.failed;
}

// False means not less or a failed comparison, so a caller that acts on false has to look at
// s.failed.
bool LessThan(TExactRootSolver& s, const TRational& a, const TRational& b) noexcept {
  int c = 0;
  if (!TRational::Compare(a, b, &c)) {
    s.failed = true;
    return false;
  }
  return c < 0;
}

// out := (a + b) / 2 truncated to bits.
void Midpoint(const TRational& a, const TRational& b, std::size_t bits, TRational& out) noexcept {
  out.Assign(a);
  out.Add(b);
  out.Halve();
  out.Truncate(bits);
}

// |a| < b
bool AbsLess(TExactRootSolver& s, const TRational& a, const TRational& b) noexcept {
  // Overwrites s.scratch, so a value kept there is lost across the call.
  s.scratch.Assign(a);
  s.scratch.Abs();
  return LessThan(s, s.scratch, b);
}

}  // namespace

// Newton's method held inside a bracket, with halving as the fallback. The values at lo and hi
// must differ in sign or one must be zero; otherwise the result is false and out holds no root.
// False can also mean a failure, which s.failed shows.
bool RefinePolynomRoot(TExactRootSolver& s, const TRational* c, int d, const TRational& lo,
                       const TRational& hi, const TRational& tol, std::size_t bits,
                       TRational& out) noexcept {
  if (!LessThan(s, lo, hi)) return false;
  // The bracket is copied because it shrinks here, while lo and hi may be s.left, s.lower or
  // s.upper, which the caller still needs.
  s.bracketLo.Assign(lo);
  s.bracketHi.Assign(hi);
  EvaluatePolynom(c, d, s.bracketLo, s.valueLo);
  EvaluatePolynom(c, d, s.bracketHi, s.valueHi);
  if (!Note(s, s.valueLo) || !Note(s, s.valueHi)) return false;
  if (s.valueLo.IsZero()) {
    out.Assign(s.bracketLo);
    return Note(s, out);
  }
  if (s.valueHi.IsZero()) {
    out.Assign(s.bracketHi);
    return Note(s, out);
  }
  const bool loNegative = s.valueLo.Sign() < 0;
  if (loNegative == (s.valueHi.Sign() < 0)) return false;

  Midpoint(s.bracketLo, s.bracketHi, bits, out);
  EvaluatePolynom(c, d, out, s.value);
  if (!Note(s, s.value)) return false;
  int consecutive = 0;
  for (int round = 0; round < 1000; ++round) {
    // An iterate that hits the root exactly is the answer.
    if (s.value.IsZero()) return Note(s, out);
    bool bisect = false;
    EvaluatePolynomDerivative(c, d, out, s.derivative);
    if (!Note(s, s.derivative)) return false;
    if (s.derivative.IsZero()) {
      // The Newton step would leave any bracket.
      bisect = true;
    } else {
      s.step.Assign(s.value);
      s.step.Divide(s.derivative);
      s.scratch.Assign(out);
      s.scratch.Subtract(s.step);
      if (!Note(s, s.step) || !Note(s, s.scratch)) return false;
      // A Newton point outside the bracket may lead to another root, so it is dropped for a
      // halving.
      if (!LessThan(s, s.scratch, s.bracketLo) && LessThan(s, s.scratch, s.bracketHi)) {
        out.Assign(s.scratch);
        out.Truncate(bits);
        if (AbsLess(s, s.step, tol)) return Note(s, out);
        EvaluatePolynom(c, d, out, s.value);
        if (!Note(s, s.value)) return false;
        // Newton can creep from one side and leave the far bracket end in place; the seventh step
        // in a row therefore forces a halving.
        if (++consecutive > 6) bisect = true;
      } else {
        bisect = true;
      }
      if (s.failed) return false;
    }
    if (bisect) {
      Midpoint(s.bracketLo, s.bracketHi, bits, out);
      EvaluatePolynom(c, d, out, s.value);
      if (!Note(s, s.value)) return false;
      consecutive = 0;
    }
    // Replace the bracket end whose value has the sign of the new value.
    const bool negativeSide = s.value.Sign() <= 0;
    // loNegative stays fixed, so the two ends keep opposite signs and the root stays between them.
    if (negativeSide == loNegative) {
      s.bracketLo.Assign(out);
    } else {
      s.bracketHi.Assign(out);
    }
    if (bisect) {
      s.scratch.Assign(s.bracketHi);
      s.scratch.Subtract(s.bracketLo);
      if (LessThan(s, s.scratch, tol)) return Note(s, out);
    }
    if (s.failed) return false;
  }
  return Note(s, out);
}

// Between neighbouring roots of the derivative a polynomial is monotone and crosses zero at most
// once, so the function finds those roots first by calling itself one degree lower and then
// searches the stretches between them. The interval comes from s.lower and s.upper. roots and tols
// need room for d entries. A return of 0 can mean failure, told apart by s.failed.
int IsolatePolynomRoots(TExactRootSolver& s, const TRational* c, int d, const TRational& x,
                        std::size_t bits, TRational* roots, TRational* tols) noexcept {
  if (d <= 0 || s.failed) return 0;
  if (d == 1) {
    if (c[1].IsZero()) return 0;
    TRational& r = s.scratch;
    // The linear root is exact: {-1, 2} gives 0.5, and so its tolerance is 0.
    r.Assign(c[0]);
    r.Divide(c[1]);
    r.Negate();
    if (!Note(s, r)) return 0;
    if (!LessThan(s, r, s.lower) && LessThan(s, r, s.upper)) {
      roots[0].Assign(r);
      SetZero(tols[0]);
      return Note(s, roots[0]) ? 1 : 0;
    }
    return 0;
  }

  RationalArray deriv(static_cast<std::size_t>(d));
  RationalArray droots(static_cast<std::size_t>(d - 1));
  RationalArray dtols(static_cast<std::size_t>(d - 1));
  TRational* xq = static_cast<TRational*>(Malloc(sizeof(TRational)));
  if (!deriv.ok() || !droots.ok() || !dtols.ok() || xq == nullptr) {
    Free(xq);
    s.failed = true;
    return 0;
  }
  // A private copy, since it is quartered for the level below while x still scales the tolerances
  // here; a cubic passes x/4 to its quadratic, and that passes x/16 on.
  new (xq) TRational(x);
  struct Release {
    TRational* p;
    ~Release() {
      p->~TRational();
      Free(p);
    }
  } release{xq};

  for (int i = 1; i <= d; ++i) {
    deriv[i - 1].Assign(c[i]);
    deriv[i - 1].MultiplyDouble(static_cast<double>(i));
    if (!Note(s, deriv[i - 1])) return 0;
  }
  // The derivative's roots, with a tolerance four times finer.
  xq->DivideDouble(4.0);
  // The recursion works in the same solver fields, so apart from lower and upper nothing may be
  // kept in them across this call; s.left is set only afterwards.
  const int m = IsolatePolynomRoots(s, deriv.get(), d - 1, *xq, bits, droots.get(), dtols.get());
  if (s.failed) return 0;

  if (m == 0) {
    // Monotone over the whole interval.
    s.tolerance.Assign(s.upper);
    s.tolerance.Subtract(s.lower);
    s.tolerance.MultiplyBy(x);
    if (RefinePolynomRoot(s, c, d, s.lower, s.upper, s.tolerance, bits, roots[0])) {
      tols[0].Assign(s.tolerance);
      return 1;
    }
    return 0;
  }

  s.left.Assign(s.lower);
  // skip marks that the last derivative root was itself a root. The polynomial is monotone from
  // there to the next derivative root, so that stretch holds no further root and is passed over.
  bool skip = false;
  int n = 0;
  for (int k = 0; k < m; ++k) {
    const TRational& t = droots[k];
    if (!LessThan(s, t, s.upper)) break;
    if (s.failed) return 0;
    if (skip) {
      s.left.Assign(t);
      skip = false;
      continue;
    }
    EvaluatePolynom(c, d, t, s.rootValue);
    EvaluatePolynomDerivative(c, d, t, s.rootDerivative);
    if (!Note(s, s.rootValue) || !Note(s, s.rootDerivative)) return 0;
    bool multiple = s.rootValue.IsZero();
    // The quotient is the size of a Newton step from t. If it is below the accuracy to which t is
    // known, t cannot be told from a root of the polynomial and is stored as one.
    if (!multiple && !s.rootDerivative.IsZero()) {
      // |v / s| below the derivative root's tolerance: a multiple root.
      s.step.Assign(s.rootValue);
      s.step.Divide(s.rootDerivative);
      multiple = AbsLess(s, s.step, dtols[k]);
      if (s.failed) return 0;
      if (multiple) {
        roots[n].Assign(t);
        tols[n].Assign(dtols[k]);
        ++n;
        skip = true;  // left stays where it was
        continue;
      }
    } else if (multiple) {
      roots[n].Assign(t);
      tols[n].Assign(dtols[k]);
      ++n;
      skip = true;
      continue;
    }
    s.tolerance.Assign(t);
    s.tolerance.Subtract(s.left);
    s.tolerance.MultiplyBy(x);
    if (RefinePolynomRoot(s, c, d, s.left, t, s.tolerance, bits, roots[n])) {
      tols[n].Assign(s.tolerance);
      ++n;
    }
    if (s.failed) return 0;
    s.left.Assign(t);
  }
  // For (x - 0.5)^2 on 0 to 1 the root 0.5 is stored in the loop, and the stretch up to 1 needs no
  // search.
  if (skip) return n;
  s.tolerance.Assign(s.upper);
  s.tolerance.Subtract(s.left);
  s.tolerance.MultiplyBy(x);
  if (RefinePolynomRoot(s, c, d, s.left, s.upper, s.tolerance, bits, roots[n])) {
    tols[n].Assign(s.tolerance);
    ++n;
  }
  return s.failed ? 0 : n;
}

// Returns the number of roots, 0 also for unusable input, and -1 when memory or arithmetic failed.
// roots must hold d constructed rationals, and after -1 their contents mean nothing.
int FindPolynomRootsExact(const TRational* c, int d, double lo, double hi, double x,
                          TRational* roots) noexcept {
  if (d <= 0 || c == nullptr || roots == nullptr) return 0;
  // An unbounded or NaN interval has no rational ends to bracket with: no
  // roots, rather than a root of 0/0 reported as found.
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi)) return 0;
  // The refinement stops when a Newton step or a bracket drops below x times
  // the interval's width.  A tolerance that is not positive (or a NaN) is
  // never reached, and one far below the double grid makes Newton's method
  // crawl towards a multiple root while the rationals grow without bound;
  // ask for no more than a tenth of an ulp, the finest tolerance the curve
  // code itself uses.
  constexpr double kFinestTolerance = 0x1p-52 / 10.0;
  if (!(x >= kFinestTolerance)) x = kFinestTolerance;
  void* mem = Malloc(sizeof(TExactRootSolver));
  if (mem == nullptr) return -1;
  TExactRootSolver* s = new (mem) TExactRootSolver();
  int n = -1;
  {
    RationalArray tols(static_cast<std::size_t>(d));
    TRational* xq = static_cast<TRational*>(Malloc(sizeof(TRational)));
    if (tols.ok() && xq != nullptr) {
      new (xq) TRational();
      xq->FromDouble(x);
      s->lower.FromDouble(lo);
      s->upper.FromDouble(hi);
      n = IsolatePolynomRoots(*s, c, d, *xq, 512, roots, tols.get());
      for (int i = 0; i < n && !s->failed; ++i) {
        if (roots[i].Failed()) s->failed = true;
      }
      // The isolation can report a failure as 0 roots, so the flag decides.
      if (s->failed) n = -1;
      xq->~TRational();
    }
    Free(xq);
  }
  s->~TExactRootSolver();
  Free(mem);
  return n;
}

}  // namespace Lattix
