// Numbers: the cost of carrying error bounds (EValue against plain doubles),
// exact rational multiply and compare at several sizes, and cubic root
// finding (against a plain-double closed-form solver).
#include <benchmark/benchmark.h>

#include <lattix/root_finder.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "curves/evalue.h"
#include "curves/rational.h"

namespace {

using Lattix::EPoint;
using Lattix::EV;
using Lattix::TRational;

// Must stay a power of two: the loops wrap neighbour indices with & (kN - 1), so i = 4095 gives j
// = 0 and k = 1. With another size the mask would skip and repeat entries.
constexpr int kN = 4096;

// --- EValue against double --------------------------------------------------
// Cubic Bezier x(t) by Horner on the power basis plus an orientation test of
// three points: the kind of step the curve code repeats.
struct Inputs {
  // a and b serve twice: as the two leading coefficients of the cubic and as the x and y of the
  // points in the orientation test.
  std::vector<double> a, b, c, d, t;
  Inputs() {
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> u(-100.0, 100.0), ut(0.0, 1.0);
    for (int i = 0; i < kN; ++i) {
      a.push_back(u(rng));
      b.push_back(u(rng));
      c.push_back(u(rng));
      d.push_back(u(rng));
      t.push_back(ut(rng));
    }
  }
};
const Inputs& In() {
  // Built on the first call, which both benchmarks make before their timed loop, so the random
  // generation is not measured.
  static const Inputs in;
  return in;
}

void BM_HornerOrient_Double(benchmark::State& state) {
  const Inputs& in = In();
  for (auto _ : state) {
    double acc = 0.0;
    int positive = 0;
    for (int i = 0; i < kN; ++i) {
      const double t = in.t[i];
      acc += ((in.a[i] * t + in.b[i]) * t + in.c[i]) * t + in.d[i];
      const int j = (i + 1) & (kN - 1), k = (i + 2) & (kN - 1);
      // Twice the signed area of the triangle of points i, j, k: positive when they turn
      // counter-clockwise. The bare sign test ignores rounding, so nearly collinear points can
      // land on the wrong side.
      const double det = (in.a[j] - in.a[i]) * (in.b[k] - in.b[i]) -
                         (in.b[j] - in.b[i]) * (in.a[k] - in.a[i]);
      positive += det > 0.0;
    }
    // Without these two sinks the optimiser could drop the polynomial or the determinant work as
    // unused.
    benchmark::DoNotOptimize(acc);
    benchmark::DoNotOptimize(positive);
  }
  state.SetItemsProcessed(state.iterations() * kN);
}
BENCHMARK(BM_HornerOrient_Double);

void BM_HornerOrient_EValue(benchmark::State& state) {
  const Inputs& in = In();
  for (auto _ : state) {
    EV acc(0.0, 0.0);
    int positive = 0;
    for (int i = 0; i < kN; ++i) {
      const EV t(in.t[i]);
      // The same Horner form as in the double loop. The coefficients are wrapped in EV here, so
      // these conversions are part of the measured time.
      acc += ((EV(in.a[i]) * t + EV(in.b[i])) * t + EV(in.c[i])) * t + EV(in.d[i]);
      const int j = (i + 1) & (kN - 1), k = (i + 2) & (kN - 1);
      const EPoint p = Lattix::FreshPoint(in.a[i], in.b[i]);
      const EPoint q = Lattix::FreshPoint(in.a[j], in.b[j]);
      const EPoint r = Lattix::FreshPoint(in.a[k], in.b[k]);
      positive += Lattix::CertainlyPositive(Lattix::Cross(q - p, r - p));
    }
    benchmark::DoNotOptimize(acc);
    benchmark::DoNotOptimize(positive);
  }
  state.SetItemsProcessed(state.iterations() * kN);
}
BENCHMARK(BM_HornerOrient_EValue);

// --- rationals ------------------------------------------------------------------
// A rational whose numerator and denominator both have about `bits` bits.
std::unique_ptr<TRational> RationalOfBits(std::size_t bits, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0.5, 2.0);
  auto r = std::make_unique<TRational>();
  r->FromDouble(u(rng));
  TRational f;
  // Grows until both parts are at least 64 bits longer than asked, so that the truncation below
  // has something to cut from each. The || keeps the loop going for whichever part lags behind.
  while (r->Numerator().BitLength() < bits + 64 || r->Denominator().BitLength() < bits + 64) {
    f.FromDouble(u(rng) * 3.0);
    r->MultiplyBy(f);
    // A double is an integer over a power of two, so dividing by one puts its significand into the
    // denominator; multiplying alone would leave only powers of two there.
    f.FromDouble(1.0 / (u(rng) * 7.0));
    r->Divide(f);
  }
  r->Truncate(bits);
  return r;
}

void BM_RationalMultiply(benchmark::State& state) {
  const std::size_t bits = static_cast<std::size_t>(state.range(0));
  const auto a = RationalOfBits(bits, 3);
  const auto b = RationalOfBits(bits, 4);
  auto out = std::make_unique<TRational>();
  for (auto _ : state) {
    // MultiplyBy works in place, so out is reloaded on every pass; otherwise the product would
    // grow from pass to pass. The copy is therefore included in the time.
    out->Assign(*a);
    out->MultiplyBy(*b);
    benchmark::DoNotOptimize(out->Numerator().Data());
  }
}
BENCHMARK(BM_RationalMultiply)->Arg(64)->Arg(512)->Arg(4096);

void BM_RationalCompare(benchmark::State& state) {
  const std::size_t bits = static_cast<std::size_t>(state.range(0));
  // The seeds differ so that the operands do: equal seeds would compare a number with itself.
  const auto a = RationalOfBits(bits, 5);
  const auto b = RationalOfBits(bits, 6);
  for (auto _ : state) {
    benchmark::DoNotOptimize(TRational::Less(*a, *b));
  }
}
BENCHMARK(BM_RationalCompare)->Arg(64)->Arg(512)->Arg(4096);

void BM_RationalAdd(benchmark::State& state) {
  const std::size_t bits = static_cast<std::size_t>(state.range(0));
  const auto a = RationalOfBits(bits, 7);
  const auto b = RationalOfBits(bits, 8);
  auto out = std::make_unique<TRational>();
  for (auto _ : state) {
    // Add accumulates into out, so this reload keeps the operand size constant, at the price of
    // timing one copy per pass.
    out->Assign(*a);
    out->Add(*b);
    benchmark::DoNotOptimize(out->Numerator().Data());
  }
}
BENCHMARK(BM_RationalAdd)->Arg(64)->Arg(512)->Arg(4096);

// --- cubic roots ------------------------------------------------------------------
struct Cubic {
  double a, b, c, d;
};
// 1024 cubics with known roots in [0, 1), scaled by a factor of at least 0.5 so that the leading
// coefficient is never zero. The generator is reseeded on each call, so both solvers get the same
// set.
std::vector<Cubic> MakeCubics(bool threeRoots) {
  std::mt19937_64 rng(threeRoots ? 11 : 12);
  std::uniform_real_distribution<double> u(0.0, 1.0), k(0.5, 4.0), far(1.5, 3.0);
  std::vector<Cubic> out;
  for (int i = 0; i < 1024; ++i) {
    const double r1 = u(rng);
    const double r2 = threeRoots ? u(rng) : 0.0;
    const double r3 = threeRoots ? u(rng) : 0.0;
    const double s = k(rng);
    if (threeRoots) {
      // s(t - r1)(t - r2)(t - r3) multiplied out. Roots 0.2, 0.5, 0.8 with s = 2 give 2, -3, 1.32,
      // -0.16.
      out.push_back({s, -s * (r1 + r2 + r3), s * (r1 * r2 + r1 * r3 + r2 * r3), -s * r1 * r2 * r3});
    } else {
      // (t - r1)(t^2 + p^2): one real root.
      const double p = far(rng);
      out.push_back({s, -s * r1, s * p * p, -s * r1 * p * p});
    }
  }
  return out;
}

void BM_CubicRealRoots(benchmark::State& state) {
  // Argument 3 selects the cubics with three real roots, any other value those with one.
  const auto cubics = MakeCubics(state.range(0) == 3);
  EV roots[3];
  for (auto _ : state) {
    int total = 0;
    for (const Cubic& q : cubics) {
      total += Lattix::TPolynomRootFinder::CubicRealRoots(EV(q.a), EV(q.b), EV(q.c), EV(q.d), roots);
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cubics.size()));
}
BENCHMARK(BM_CubicRealRoots)->Arg(3)->Arg(1);

// Baseline: the textbook closed form in plain doubles (no bounds, no Newton).
int PlainCubicRoots(double a, double b, double c, double d, double* r) {
  const double B = b / a, C = c / a, D = d / a;
  const double s = B / 3.0;
  const double p = (C - s * B) / 3.0;
  const double q = ((2.0 * s * s - C) * s + D) * 0.5;
  const double disc = q * q + p * p * p;
  int n = 0;
  if (disc > 0) {
    const double R = std::sqrt(disc);
    const double t = std::cbrt(-q + R) + std::cbrt(-q - R) - s;
    // Keeps roots in (-0.001, 1.001), the unit interval with a small margin for rounding.
    if (std::fabs(t - 0.5) < 0.501) r[n++] = t;
    return n;
  }
  // Here p^3 <= -q^2, so p is not positive and the square root is real. Roots 0.2, 0.5, 0.8 give s
  // = -0.5, p = -0.03, q = 0, th = pi/2, and the candidates come out as 0.8, 0.5, 0.2.
  const double m = 2.0 * std::sqrt(-p);
  // Rounding can push the ratio just past 1 in magnitude, where acos returns NaN, hence the clamp.
  // For a triple root the ratio is 0/0; fmin and fmax then return their other operand, th becomes
  // 0 and the same root is stored three times.
  const double th = std::acos(std::fmax(-1.0, std::fmin(1.0, -q / std::sqrt(-p * p * p))));
  const double cands[3] = {m * std::cos(th / 3) - s, -m * std::cos((th + M_PI) / 3) - s,
                           -m * std::cos((th - M_PI) / 3) - s};
  for (double t : cands) {
    if (std::fabs(t - 0.5) < 0.501) r[n++] = t;
  }
  return n;
}

void BM_CubicPlainBaseline(benchmark::State& state) {
  const auto cubics = MakeCubics(state.range(0) == 3);
  double roots[3];
  for (auto _ : state) {
    int total = 0;
    for (const Cubic& q : cubics) total += PlainCubicRoots(q.a, q.b, q.c, q.d, roots);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cubics.size()));
}
BENCHMARK(BM_CubicPlainBaseline)->Arg(3)->Arg(1);

}  // namespace

// --- exact root isolation ----------------------------------------------------------
// prod (t - r_i) over the given roots, as the exact intersection code calls
// it (interval [-1e-5, 1.00001], tolerance 2^-52 / 10).
#include "curves/exact_polynom.h"

namespace {

void BM_FindPolynomRootsExact(benchmark::State& state) {
  const int degree = static_cast<int>(state.range(0));
  TRational* c = Lattix::NewRationalArray(static_cast<std::size_t>(degree) + 1);
  TRational* roots = Lattix::NewRationalArray(static_cast<std::size_t>(degree));
  // Start from 1 and multiply in (t - r) for r = 0.1, 0.2, ...
  c[0].FromDouble(1.0);
  for (int k = 1; k <= degree; ++k) {
    TRational r;
    // Gives 0.05 for k = 1, 0.2 for k = 2, about 0.283 for k = 3 and about 0.894 for k = 9:
    // distinct roots, all inside the search interval.
    r.FromDouble(0.1 * k - 0.05 * (k & 1) / k);
    c[k].FromDouble(0.0);
    // Updates the coefficients in place as new c[i] = old c[i-1] - r * old c[i]. Going downwards
    // matters: c[i-1] is read before it is overwritten. From c = {1}, the first factor gives {-r1,
    // 1}, the second {r1*r2, -(r1 + r2), 1}.
    for (int i = k; i >= 1; --i) {
      TRational prev(c[i - 1]);
      prev.MultiplyBy(r);
      c[i].Add(c[i - 1]);
      c[i - 1].Assign(prev);
      c[i - 1].Negate();
    }
    for (int i = 0; i <= k; ++i) c[i].Normalize();
  }
  // c now holds prod (t - r_k), highest degree last: shift so c[i] is t^i.
  int found = 0;
  for (auto _ : state) {
    found = Lattix::FindPolynomRootsExact(c, degree, -1e-5, 1.00001, 2.2204460492503132e-17, roots);
    benchmark::DoNotOptimize(found);
  }
  // The count from the last pass; the input is the same for each.
  state.counters["roots"] = found;
  Lattix::DeleteRationalArray(c);
  Lattix::DeleteRationalArray(roots);
}
BENCHMARK(BM_FindPolynomRootsExact)->Arg(2)->Arg(4)->Arg(9)->Unit(benchmark::kMicrosecond);

}  // namespace
