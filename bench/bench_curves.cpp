// Curve classes: evaluation, splitting, tight bounds and point location per
// class, and segment-curve meeting points on random pairs, each next to a
// plain-double baseline doing the same geometry without error bounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "curves/bezier2.h"
#include "curves/bezier3.h"
#include "curves/conic.h"
#include "curves/segment.h"
#include "curves/segment_curve_intersect.h"

namespace Lattix {
namespace {

// Times library curve operations against plain-double versions on a shared pool of random inputs.
// The pool is built once, on the first call to Data(), and Curves picks the list that matches a
// benchmark's curve class. The baselines read the same cubics through PlainCubics, so both sides
// work on the same geometry. Each benchmark fetches its inputs before the timed loop and steps
// through them with a running index modulo kCurves; the registrations at the end fix which classes
// are measured.
constexpr int kCurves = 1024;

struct Inputs {
  std::vector<TSegment> segments;
  std::vector<TBezier2> quads;
  std::vector<TBezier3> cubics;
  std::vector<TConic> conics;
  std::vector<double> params;

  Inputs() {
    // The fixed seed gives every run of one build the same curves. The order in which arguments
    // draw from rng is up to the compiler, so figures from different toolchains may rest on
    // different curves.
    std::mt19937_64 rng(4242);
    std::uniform_real_distribution<double> c(-100, 100), w(0.2, 0.95), t(0.0, 1.0);
    const auto p = [&] { return FreshPoint(c(rng), c(rng)); };
    // Every list gets exactly kCurves entries, because the benchmarks use one index modulo kCurves
    // for all of them.
    for (int i = 0; i < kCurves; ++i) {
      segments.emplace_back(p(), p());
      quads.emplace_back(p(), p(), p());
      cubics.emplace_back(p(), p(), p(), p());
      conics.emplace_back(p(), p(), p(), EV(w(rng)));
      params.push_back(t(rng));
    }
  }
};

// The static is constructed on the first call, so callers take their references before the timed
// loop to keep that work out of the figures.
const Inputs& Data() {
  static const Inputs inputs;
  return inputs;
}

// Declared without a body: a new curve class needs its own specialisation below before the
// benchmarks can be instantiated for it.
template <class C>
const std::vector<C>& Curves();
template <>
const std::vector<TSegment>& Curves<TSegment>() { return Data().segments; }
template <>
const std::vector<TBezier2>& Curves<TBezier2>() { return Data().quads; }
template <>
const std::vector<TBezier3>& Curves<TBezier3>() { return Data().cubics; }
template <>
const std::vector<TConic>& Curves<TConic>() { return Data().conics; }

template <class C>
void BM_PointAt(benchmark::State& state) {
  const auto& curves = Curves<C>();
  const auto& ts = Data().params;
  std::size_t i = 0;
  for (auto _ : state) {
    // Curve and parameter share an index, so curve 5 is always evaluated at parameter 5 and the
    // pattern repeats after 1024 iterations. As kCurves is a constant power of two, the modulo
    // costs no more than a bit mask.
    const EPoint p = curves[i % kCurves].PointAt(EV(ts[i % kCurves], 0.0));
    benchmark::DoNotOptimize(p);
    ++i;
  }
  // One iteration is one call, so the reported item rate is calls per second.
  state.SetItemsProcessed(state.iterations());
}

template <class C>
void BM_SplitAt(benchmark::State& state) {
  const auto& curves = Curves<C>();
  const auto& ts = Data().params;
  // Both halves are reused across iterations, which keeps their construction out of the timing and
  // requires C to be default-constructible.
  C a, b;
  std::size_t i = 0;
  for (auto _ : state) {
    curves[i % kCurves].SplitAt(EV(ts[i % kCurves], 0.0), &a, &b);
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

template <class C>
void BM_GetBounds(benchmark::State& state) {
  const auto& curves = Curves<C>();
  EValueRect box;
  std::size_t i = 0;
  for (auto _ : state) {
    curves[i % kCurves].GetBounds(box);
    benchmark::DoNotOptimize(box);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

// Loose point location of a point of the curve (the coincidence test behind
// IsSameCurve and the overlap split).
template <class C>
void BM_GetParameterLoose(benchmark::State& state) {
  const auto& curves = Curves<C>();
  std::vector<EPoint> pts;
  // Computed before timing starts. Point i is made from curve i, so the loop must query it against
  // the same index to ask about a point on the curve.
  for (int i = 0; i < kCurves; ++i) pts.push_back(curves[i].PointAt(EV(Data().params[i], 0.0)));
  // The length must match the 16 passed to GetParameter below.
  EV t[16];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(curves[i % kCurves].GetParameter(pts[i % kCurves], t, 16, 1));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

template <class C>
void BM_GetLength(benchmark::State& state) {
  const auto& curves = Curves<C>();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(curves[i % kCurves].GetLength());
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

// --- plain-double baselines -------------------------------------------------------------

struct PlainCubic {
  double x[4], y[4];  // start, c1, c2, end
};

// Keeps only the v member of each coordinate and the order of Data().cubics, so index i names the
// same cubic here as in the library benchmarks.
std::vector<PlainCubic> PlainCubics() {
  std::vector<PlainCubic> v;
  for (const TBezier3& c : Data().cubics) {
    v.push_back({{c.Start().x.v, c.Control1().x.v, c.Control2().x.v, c.End().x.v},
                 {c.Start().y.v, c.Control1().y.v, c.Control2().y.v, c.End().y.v}});
  }
  return v;
}

void BM_PlainCubicPointAt(benchmark::State& state) {
  const auto cubics = PlainCubics();
  const auto& ts = Data().params;
  std::size_t i = 0;
  for (auto _ : state) {
    const PlainCubic& c = cubics[i % kCurves];
    const double t = ts[i % kCurves], s = 1 - t;
    // Bernstein weights, which sum to 1: t = 0.25 gives 0.421875, 0.421875, 0.140625 and 0.015625.
    const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
    const double x = b0 * c.x[0] + b1 * c.x[1] + b2 * c.x[2] + b3 * c.x[3];
    const double y = b0 * c.y[0] + b1 * c.y[1] + b2 * c.y[2] + b3 * c.y[3];
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PlainCubicSplitAt(benchmark::State& state) {
  const auto cubics = PlainCubics();
  const auto& ts = Data().params;
  PlainCubic a, b;
  std::size_t i = 0;
  for (auto _ : state) {
    const PlainCubic& c = cubics[i % kCurves];
    const double t = ts[i % kCurves];
    // De Casteljau's scheme, one axis per pass. Coordinates 0, 8, 8, 0 at t = 0.5 give p01 = 4,
    // p12 = 8, p23 = 4, p012 = p123 = 6 and m = 6, so the halves are 0, 4, 6, 6 and 6, 6, 4, 0.
    // Both store the same m and therefore join exactly.
    for (int k = 0; k < 2; ++k) {
      const double* p = k == 0 ? c.x : c.y;
      double* pa = k == 0 ? a.x : a.y;
      double* pb = k == 0 ? b.x : b.y;
      const double p01 = p[0] + t * (p[1] - p[0]), p12 = p[1] + t * (p[2] - p[1]);
      const double p23 = p[2] + t * (p[3] - p[2]);
      const double p012 = p01 + t * (p12 - p01), p123 = p12 + t * (p23 - p12);
      const double m = p012 + t * (p123 - p012);
      pa[0] = p[0], pa[1] = p01, pa[2] = p012, pa[3] = m;
      pb[0] = m, pb[1] = p123, pb[2] = p23, pb[3] = p[3];
    }
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PlainCubicBounds(benchmark::State& state) {
  const auto cubics = PlainCubics();
  std::size_t i = 0;
  for (auto _ : state) {
    const PlainCubic& c = cubics[i % kCurves];
    double box[4];
    for (int k = 0; k < 2; ++k) {
      const double* p = k == 0 ? c.x : c.y;
      // An axis reaches its extremes at an end or where its derivative is zero inside, so the ends
      // start the range and the roots can only widen it.
      double lo = std::min(p[0], p[3]), hi = std::max(p[0], p[3]);
      // a, b and cc are the coefficients of the derivative divided by 3, which leaves its roots
      // unchanged. Coordinates 0, 9, -9, 0 give a = 54, b = -54, cc = 9 and roots near 0.211 and
      // 0.789, where the curve reaches about 2.6 and -2.6.
      const double a = -p[0] + 3 * p[1] - 3 * p[2] + p[3];
      const double b = 2 * (p[0] - 2 * p[1] + p[2]);
      const double cc = p[1] - p[0];
      const double disc = b * b - 4 * a * cc;
      if (a != 0 && disc >= 0) {
        const double r = std::sqrt(disc);
        for (double t : {(-b - r) / (2 * a), (-b + r) / (2 * a)}) {
          if (t > 0 && t < 1) {
            const double s = 1 - t;
            const double v = s * s * s * p[0] + 3 * s * s * t * p[1] + 3 * s * t * t * p[2] +
                             t * t * t * p[3];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
          }
        }
      }
      // The layout is xmin, ymin, xmax, ymax.
      box[k] = lo;
      box[k + 2] = hi;
    }
    benchmark::DoNotOptimize(box);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

// Baseline: a cubic's length as a polyline of 64 chords in plain doubles (no
// error bound; about 1e-4 relative off on these curves).
void BM_PlainCubicLengthPolyline(benchmark::State& state) {
  const auto cubics = PlainCubics();
  std::size_t i = 0;
  for (auto _ : state) {
    const PlainCubic& c = cubics[i % kCurves];
    double len = 0, px = c.x[0], py = c.y[0];
    // The point at t = 0 is already in px and py, so the chords start at k = 1; k = 64 gives t = 1
    // exactly and closes on the end point.
    for (int k = 1; k <= 64; ++k) {
      const double t = k / 64.0, s = 1 - t;
      const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
      const double x = b0 * c.x[0] + b1 * c.x[1] + b2 * c.x[2] + b3 * c.x[3];
      const double y = b0 * c.y[0] + b1 * c.y[1] + b2 * c.y[2] + b3 * c.y[3];
      len += std::hypot(x - px, y - py);
      px = x;
      py = y;
    }
    benchmark::DoNotOptimize(len);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

// --- segment-curve meeting points on random pairs ---------------------------------------

template <class C>
int Meet(const TSegment& s, const C& c, EV* sp, EV* cp);
// The specialisations give the differently named intersection functions one name, so that
// BM_IntersectSegment can be written once. The returned int is added up as the number of meeting
// points.
template <>
int Meet(const TSegment& s, const TBezier2& c, EV* sp, EV* cp) {
  return IntersectSegmentBezier2(s, c, sp, cp);
}
template <>
int Meet(const TSegment& s, const TBezier3& c, EV* sp, EV* cp) {
  return IntersectSegmentBezier3(s, c, sp, cp);
}
template <>
int Meet(const TSegment& s, const TConic& c, EV* sp, EV* cp) {
  return IntersectSegmentConic(s, c, sp, cp);
}

template <class C>
void BM_IntersectSegment(benchmark::State& state) {
  const auto& curves = Curves<C>();
  const auto& segs = Data().segments;
  // A line that doesn't overlap a cubic meets it at most three times, and a quadratic or conic at
  // most twice.
  EV sp[3], cp[3];
  std::size_t i = 0;
  int found = 0;
  for (auto _ : state) {
    // 7 has no common factor with 1024, so 1024 iterations use each curve once, paired with a
    // segment of another index in most cases: segment 147 meets curve 1029 % 1024 = 5.
    found += Meet(segs[i % kCurves], curves[(i * 7) % kCurves], sp, cp);
    ++i;
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations());
  // Average number of meeting points per call, which can be compared with the baseline's counter
  // of the same name.
  state.counters["pairs/call"] =
      benchmark::Counter(found / static_cast<double>(state.iterations()));
}

// Baseline: the same cubic-line meeting in plain doubles (closed-form cubic
// roots, no error bounds, no merging).
void BM_PlainIntersectSegmentCubic(benchmark::State& state) {
  const auto cubics = PlainCubics();
  const auto& segs = Data().segments;
  std::size_t i = 0;
  int found = 0;
  for (auto _ : state) {
    const TSegment& s = segs[i % kCurves];
    // The same stride as in BM_IntersectSegment, so both benchmarks see the same pairs.
    const PlainCubic& c = cubics[(i * 7) % kCurves];
    const double sx = s.Start().x.v, sy = s.Start().y.v;
    const double dx = s.End().x.v - sx, dy = s.End().y.v - sy;
    double q[4];
    // q[k] is the signed distance of control point k from the segment's line, scaled by the
    // segment's length. These are the Bezier coefficients of a cubic in t that is zero where the
    // curve crosses that line.
    for (int k = 0; k < 4; ++k) q[k] = (c.x[k] - sx) * dy - (c.y[k] - sy) * dx;
    // Converts from Bernstein form to a t^3 + b t^2 + cc t + d.
    const double a = -q[0] + 3 * q[1] - 3 * q[2] + q[3];
    const double b = 3 * q[0] - 6 * q[1] + 3 * q[2];
    const double cc = -3 * q[0] + 3 * q[1];
    const double d = q[0];
    // Depressed cubic by Cardano / trigonometric form.
    const double B = b / a, C = cc / a, D = d / a;
    // Substituting t = u - B/3 removes the square term and leaves u^3 + p u + qq = 0. A positive
    // disc means a single real root.
    const double p = C - B * B / 3, qq = 2 * B * B * B / 27 - B * C / 3 + D;
    const double disc = qq * qq / 4 + p * p * p / 27;
    double roots[3];
    int n = 0;
    if (disc > 0) {
      const double r = std::sqrt(disc);
      roots[n++] = std::cbrt(-qq / 2 + r) + std::cbrt(-qq / 2 - r) - B / 3;
    } else {
      // With disc at most 0, p can't be positive, so the square root is real. Roots 0.25, 0.5 and
      // 0.75 give B = -1.5, p = -0.0625, qq = 0, m = 0.2887 and th = 30 degrees, and the loop
      // returns them as 0.75, 0.5, 0.25.
      const double m = 2 * std::sqrt(-p / 3);
      // Rounding can push the argument just past 1 in size, where acos would return NaN; the clamp
      // prevents that.
      const double th = std::acos(std::clamp(3 * qq / (p * m), -1.0, 1.0)) / 3;
      for (int k = 0; k < 3; ++k) roots[n++] = m * std::cos(th - 2 * M_PI * k / 3) - B / 3;
    }
    for (int k = 0; k < n; ++k) {
      const double t = roots[k];
      if (t < 0 || t > 1) continue;
      const double u = 1 - t;
      const double x = u * u * u * c.x[0] + 3 * u * u * t * c.x[1] + 3 * u * t * t * c.x[2] +
                       t * t * t * c.x[3];
      // Position along the segment, divided by the larger of the two extents so that a vertical or
      // horizontal segment doesn't divide by zero. From (0, 0) to (2, 10) the y branch is used,
      // and a hit at y = 5 gives 0.5.
      const double sp = std::fabs(dx) > std::fabs(dy) ? (x - sx) / dx
                                                       : ((u * u * u * c.y[0] + 3 * u * u * t * c.y[1] +
                                                           3 * u * t * t * c.y[2] + t * t * t * c.y[3]) - sy) / dy;
      // The roots belong to the infinite line, so hits beyond either end of the segment are
      // dropped here.
      if (sp >= 0 && sp <= 1) ++found;
    }
    ++i;
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations());
  state.counters["pairs/call"] =
      benchmark::Counter(found / static_cast<double>(state.iterations()));
}

// Benchmarks run in registration order, which places a plain cubic baseline, where there is one,
// right after its family in the report.
BENCHMARK(BM_PointAt<TSegment>);
BENCHMARK(BM_PointAt<TBezier2>);
BENCHMARK(BM_PointAt<TBezier3>);
BENCHMARK(BM_PointAt<TConic>);
BENCHMARK(BM_PlainCubicPointAt);
BENCHMARK(BM_SplitAt<TSegment>);
BENCHMARK(BM_SplitAt<TBezier2>);
BENCHMARK(BM_SplitAt<TBezier3>);
BENCHMARK(BM_SplitAt<TConic>);
BENCHMARK(BM_PlainCubicSplitAt);
BENCHMARK(BM_GetBounds<TSegment>);
BENCHMARK(BM_GetBounds<TBezier2>);
BENCHMARK(BM_GetBounds<TBezier3>);
BENCHMARK(BM_GetBounds<TConic>);
BENCHMARK(BM_PlainCubicBounds);
BENCHMARK(BM_GetParameterLoose<TSegment>);
BENCHMARK(BM_GetParameterLoose<TBezier2>);
BENCHMARK(BM_GetParameterLoose<TBezier3>);
BENCHMARK(BM_GetParameterLoose<TConic>);
BENCHMARK(BM_GetLength<TBezier2>);
BENCHMARK(BM_GetLength<TBezier3>);
BENCHMARK(BM_GetLength<TConic>);
BENCHMARK(BM_PlainCubicLengthPolyline);
BENCHMARK(BM_IntersectSegment<TBezier2>);
BENCHMARK(BM_IntersectSegment<TBezier3>);
BENCHMARK(BM_IntersectSegment<TConic>);
BENCHMARK(BM_PlainIntersectSegmentCubic);

}  // namespace
}  // namespace Lattix
