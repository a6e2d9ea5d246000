// Polynomials with exact rational coefficients, polynomials in a second
// variable whose coefficients are such polynomials, elimination of that
// variable, and exact isolation of the real roots of a rational polynomial
// in an interval.
//
// Coefficients are stored lowest power first, at most ten of them (degree
// 9).  An operation whose result would exceed degree 9 is refused: the
// polynomial keeps its value and reports Failed().  Failed() also covers
// any coefficient whose exact arithmetic ran out of memory; the routines
// that answer questions (EliminateVariable, FindPolynomRootsExact) report
// such a failure instead of a result.
//
// Polynomials own their coefficient arrays (about 80 KiB each), which come
// from the library allocator; they are neither copyable nor movable.
#ifndef LATTIX_SRC_CURVES_EXACT_POLYNOM_H
#define LATTIX_SRC_CURVES_EXACT_POLYNOM_H

#include "curves/rational.h"

namespace Lattix {

inline constexpr int kExactPolynomMaxDegree = 9;
inline constexpr int kExactPolynomCoefficients = kExactPolynomMaxDegree + 1;

class TExactPolynom {
 public:
  // The empty polynomial (degree -1) with a fresh array of ten empty
  // coefficients.
  TExactPolynom() noexcept;
  // degree + 1 coefficients copied from coefficients (degree <= 9).
  TExactPolynom(const TRational* coefficients, int degree) noexcept;
  ~TExactPolynom();
  TExactPolynom(const TExactPolynom&) = delete;
  TExactPolynom& operator=(const TExactPolynom&) = delete;

  int Degree() const noexcept { return degree_; }
  TRational* Coefficients() noexcept { return coefficients_; }
  const TRational* Coefficients() const noexcept { return coefficients_; }
  TRational& operator[](int i) noexcept { return coefficients_[i]; }
  const TRational& operator[](int i) const noexcept { return coefficients_[i]; }
  bool Failed() const noexcept;

  // Sets degree + 1 coefficients from the array (degree -1 empties).
  bool Set(const TRational* coefficients, int degree) noexcept;
  // Copies other (degree and coefficients).
  bool Assign(const TExactPolynom& other) noexcept;
  // Sets the degree without touching coefficients (for callers that fill
  // coefficients in place); degree must be within -1..9.
  void SetDegree(int degree) noexcept;

  // While degree > 0 and the top coefficient is zero, lowers the degree.
  void TrimDegree() noexcept;
  // Degree < 0 or every coefficient zero.
  bool IsZero() const noexcept;
  // this += other; degree becomes the larger, then TrimDegree.
  void Add(const TExactPolynom& other) noexcept;
  // this -= other; degree becomes the larger, then TrimDegree.
  void Subtract(const TExactPolynom& other) noexcept;
  // this -= the polynomial with the given coefficients.
  void SubtractArray(const TRational* coefficients, int degree) noexcept;
  // this *= other; degree = degree + other.degree (no TrimDegree).  A factor
  // of negative degree makes the product the empty polynomial.
  void Multiply(const TExactPolynom& other) noexcept;
  // Every coefficient times r, then TrimDegree.
  void MultiplyScalar(const TRational& r) noexcept;

 private:
  TRational* coefficients_;
  int degree_;
  bool owns_;
  bool failed_;
};

// A polynomial in a second variable s whose coefficients are polynomials in
// the first variable t: sum of inner(i)(t) * s^i.
class TExactPolynom2 {
 public:
  // Inner polynomial i is the constant coefficients[i] for i <= degree; then
  // the degree is lowered while it is above 0 and the top inner polynomial
  // is zero.
  TExactPolynom2(const TRational* coefficients, int degree) noexcept;
  ~TExactPolynom2() = default;
  TExactPolynom2(const TExactPolynom2&) = delete;
  TExactPolynom2& operator=(const TExactPolynom2&) = delete;

  int Degree() const noexcept { return degree_; }
  TExactPolynom& Inner(int i) noexcept { return inner_[i]; }
  const TExactPolynom& Inner(int i) const noexcept { return inner_[i]; }
  // Lowers the degree while it is above 0 and its top inner polynomial is
  // zero (one of negative degree counts as zero).
  void TrimDegree() noexcept;
  bool Failed() const noexcept;

  // Eliminates s from the system a = 0, b = 0 by a pseudo-remainder loop and
  // returns a polynomial in t that is a multiple of their resultant, as a
  // new rational array (NewRationalArray, release with DeleteRationalArray)
  // of *degree + 1 entries.  a and b are used as work space and left
  // changed.  An empty result is reported as the zero constant.  false
  // (nothing returned) when memory ran out or a degree exceeded 9.
  static bool EliminateVariable(TExactPolynom2& a, TExactPolynom2& b, TRational** coefficients,
                                int* degree) noexcept;

 private:
  TExactPolynom inner_[kExactPolynomCoefficients];
  int degree_;
};

// P(t) by Horner's rule, P = sum c[i] t^i, i = 0..d.
void EvaluatePolynom(const TRational* c, int d, const TRational& t, TRational& out) noexcept;
// P'(t) by Horner's rule.
void EvaluatePolynomDerivative(const TRational* c, int d, const TRational& t,
                               TRational& out) noexcept;

// Working record of one root search: the fields the recursion levels share.
struct TExactRootSolver {
  TRational lower;        // overall bounds of the search
  TRational upper;
  TRational bracketLo;    // current bracket and the polynomial's values there
  TRational bracketHi;
  TRational valueLo;
  TRational valueHi;
  TRational value;        // at the iterate
  TRational derivative;   // at the iterate
  TRational step;         // last Newton step
  TRational left;         // left end of the interval being searched
  TRational tolerance;
  TRational rootValue;    // at a derivative root
  TRational rootDerivative;
  TRational scratch;
  bool failed = false;    // memory ran out somewhere in the search
};

// One root of P in [lo, hi] where P changes sign (or vanishes at an end),
// by Newton steps inside the bracket with bisection as the fallback, every
// iterate truncated to bits.  false when lo >= hi or there is no sign change.
bool RefinePolynomRoot(TExactRootSolver& solver, const TRational* c, int d, const TRational& lo,
                       const TRational& hi, const TRational& tol, std::size_t bits,
                       TRational& out) noexcept;
// All roots of P within the solver's overall bounds, ascending, with their
// tolerances; roots and tols need room for d entries.  Degree 0 or below has
// no isolated roots (0).
int IsolatePolynomRoots(TExactRootSolver& solver, const TRational* c, int d, const TRational& x,
                        std::size_t bits, TRational* roots, TRational* tols) noexcept;
// The real roots of P in [lo, hi] (ascending, as exact rationals) with
// relative tolerance x; roots needs room for d entries.  Returns the count,
// or -1 when memory ran out (roots then mean nothing).
int FindPolynomRootsExact(const TRational* c, int d, double lo, double hi, double x,
                          TRational* roots) noexcept;

}  // namespace Lattix

#endif  // LATTIX_SRC_CURVES_EXACT_POLYNOM_H
