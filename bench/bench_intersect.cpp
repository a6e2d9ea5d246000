// Curve intersection: IntersectCurves on random overlapping cubic-cubic,
// cubic-conic and segment-cubic pairs, the exact routines alone, and the
// segment-segment test, each next to a plain-double baseline (flattened
// polylines crossed in doubles, or the plain 2x2 solve).  The escalation
// counters report how often the exact arithmetic runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "curves/bezier2.h"
#include "curves/bezier3.h"
#include "curves/conic.h"
#include "curves/intersect_exact.h"
#include "curves/intersect_near.h"
#include "curves/intersect_segments.h"
#include "curves/segment.h"
#include "curves/subdivision_intersector.h"

namespace Lattix {
namespace {

constexpr int kPairs = 512;

// Curves drawn in one unit square, so that most pairs overlap and many
// cross (several times for cubics).
struct Inputs {
  std::vector<TBezier3> cubicsA, cubicsB;
  std::vector<TConic> conics;
  std::vector<TSegment> segments, segmentsB, nearParallel;
  // The two halves of one cubic: neighbours on a ring, sharing an end.
  std::vector<TBezier3> firstHalves, secondHalves;
  // cubicsB[i] moved rigidly onto cubicsA[i] so that they cross at an angle
  // of 1e-2 to 1e-8 radians: the shallow crossings of nearly shared edges.
  std::vector<TBezier3> shallowB;

  Inputs() {
    std::mt19937_64 rng(20261231);
    std::uniform_real_distribution<double> u(0.0, 1.0), w(0.2, 0.95);
    auto p = [&] {
      const double x = u(rng);
      const double y = u(rng);
      return FreshPoint(x, y);
    };
    for (int i = 0; i < kPairs; ++i) {
      const EPoint a0 = p(), a1 = p(), a2 = p(), a3 = p();
      cubicsA.emplace_back(a0, a3, a1, a2);
      const EPoint b0 = p(), b1 = p(), b2 = p(), b3 = p();
      cubicsB.emplace_back(b0, b3, b1, b2);
      TBezier3 first, second;
      cubicsB.back().SplitAt(EV(0.5, 0.0), &first, &second);
      firstHalves.push_back(first);
      secondHalves.push_back(second);
      const EPoint k0 = p(), k1 = p(), k2 = p();
      conics.emplace_back(k0, k2, k1, EV(w(rng)));
      const EPoint s0 = p(), s1 = p();
      segments.emplace_back(s0, s1);
      const EPoint t0 = p(), t1 = p();
      segmentsB.emplace_back(t0, t1);
      // A segment turned by a few ulps about a point of segments[i].
      const double tilt = (1 + i % 7) * 1e-12;
      nearParallel.emplace_back(FreshPoint(s0.x.v, s0.y.v - tilt),
                                FreshPoint(s1.x.v, s1.y.v + tilt));
    }
    for (int i = 0; i < kPairs; ++i) {
      const TBezier3& a = cubicsA[static_cast<std::size_t>(i)];
      const TBezier3& b = cubicsB[static_cast<std::size_t>(i)];
      const double t0 = 0.1 + 0.8 * u(rng), s0 = 0.1 + 0.8 * u(rng);
      const double angle = std::pow(10.0, -2.0 - 6.0 * u(rng));
      const EPoint pa = a.PointAt(EV(t0, 0.0)), pb = b.PointAt(EV(s0, 0.0));
      EPoint da, db;
      a.DerivativeAt(EV(t0, 0.0), da);
      b.DerivativeAt(EV(s0, 0.0), db);
      const double turn = std::atan2(da.y.v, da.x.v) - std::atan2(db.y.v, db.x.v) + angle;
      const double c = std::cos(turn), sn = std::sin(turn);
      auto move = [&](const EPoint& q) {
        const double x = q.x.v - pb.x.v, y = q.y.v - pb.y.v;
        return FreshPoint(pa.x.v + c * x - sn * y, pa.y.v + sn * x + c * y);
      };
      shallowB.emplace_back(move(b.Start()), move(b.End()), move(b.Control1()),
                            move(b.Control2()));
    }
  }
};

const Inputs& Data() {
  static const Inputs inputs;
  return inputs;
}

void ReportEscalations(benchmark::State& state, std::int64_t calls) {
  const TExactIntersectionCounts c = GetExactIntersectionCounts();
  const double n = static_cast<double>(calls);
  state.counters["pairs"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  state.counters["exact_runs_per_pair"] = static_cast<double>(c.curvesExact) / n;
  state.counters["subdiv_to_exact_rate"] =
      c.subdivisionRuns ? static_cast<double>(c.subdivisionToExact) / c.subdivisionRuns : 0.0;
  state.counters["segment_exact_per_pair"] = static_cast<double>(c.segmentExact) / n;
}

template <class A, class B>
void RunIntersectCurves(benchmark::State& state, const std::vector<A>& as,
                        const std::vector<B>& bs) {
  ResetExactIntersectionCounts();
  EV bufA[20], bufB[20];
  std::int64_t calls = 0;
  std::int64_t found = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    EV* pa = bufA;
    EV* pb = bufB;
    int ca = 0, cb = 0;
    IntersectCurves(as[i], bs[i], kIntersectFull, 20, pa, pb, ca, cb, true);
    FreeReplacedParamArray(pa, bufA);
    FreeReplacedParamArray(pb, bufB);
    found += ca;
    ++calls;
    i = (i + 1) % as.size();
  }
  ReportEscalations(state, calls);
  state.counters["meetings_per_pair"] = static_cast<double>(found) / static_cast<double>(calls);
}

void BM_IntersectCurves_CubicCubic(benchmark::State& state) {
  RunIntersectCurves(state, Data().cubicsA, Data().cubicsB);
}
BENCHMARK(BM_IntersectCurves_CubicCubic);

void BM_IntersectCurves_CubicConic(benchmark::State& state) {
  RunIntersectCurves(state, Data().cubicsA, Data().conics);
}
BENCHMARK(BM_IntersectCurves_CubicConic);

void BM_IntersectCurves_SegmentCubic(benchmark::State& state) {
  RunIntersectCurves(state, Data().segments, Data().cubicsA);
}
BENCHMARK(BM_IntersectCurves_SegmentCubic);

void BM_IntersectCurves_CubicCubicShallow(benchmark::State& state) {
  RunIntersectCurves(state, Data().cubicsA, Data().shallowB);
}
// Most of these go to the exact routines (the subdivision meets its call
// limit or parallel chords): a fixed sample, so that a short run still
// covers the spread of angles.
BENCHMARK(BM_IntersectCurves_CubicCubicShallow)->Iterations(128)->Unit(benchmark::kMillisecond);

void BM_IntersectCurves_NeighbourHalves(benchmark::State& state) {
  RunIntersectCurves(state, Data().firstHalves, Data().secondHalves);
}
BENCHMARK(BM_IntersectCurves_NeighbourHalves);

// The exact routines on every pair: what the subdivision spares.
// Each of the cubics A against its partner in others.
template <class Curves>
void RunCurvesExact(benchmark::State& state, const Curves& others) {
  const Inputs& d = Data();
  ResetExactIntersectionCounts();
  EV pa[kMaxAlgebraicPairs], pb[kMaxAlgebraicPairs];
  std::int64_t calls = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(IntersectCurvesExact(d.cubicsA[i], others[i], pa, pb));
    ++calls;
    i = (i + 1) % d.cubicsA.size();
  }
  ReportEscalations(state, calls);
}

void BM_IntersectCurvesExact_CubicCubic(benchmark::State& state) {
  RunCurvesExact(state, Data().cubicsB);
}
BENCHMARK(BM_IntersectCurvesExact_CubicCubic)->Unit(benchmark::kMillisecond);

void BM_IntersectCurvesExact_CubicConic(benchmark::State& state) {
  RunCurvesExact(state, Data().conics);
}
BENCHMARK(BM_IntersectCurvesExact_CubicConic)->Unit(benchmark::kMillisecond);

// Plain-double baseline: both cubics flattened into 32 chords each, every
// chord pair with overlapping boxes solved as a 2x2 system.  No error
// bounds, no guarantee, accuracy of the flattening only.
void Flatten(const TBezier3& c, int n, double* xs, double* ys) {
  const double x0 = c.Start().x.v, y0 = c.Start().y.v;
  const double x1 = c.Control1().x.v, y1 = c.Control1().y.v;
  const double x2 = c.Control2().x.v, y2 = c.Control2().y.v;
  const double x3 = c.End().x.v, y3 = c.End().y.v;
  for (int i = 0; i <= n; ++i) {
    const double t = static_cast<double>(i) / n, s = 1.0 - t;
    const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
    xs[i] = b0 * x0 + b1 * x1 + b2 * x2 + b3 * x3;
    ys[i] = b0 * y0 + b1 * y1 + b2 * y2 + b3 * y3;
  }
}

void BM_Baseline_FlattenedCubicCubic(benchmark::State& state) {
  const Inputs& d = Data();
  constexpr int kN = 32;
  double ax[kN + 1], ay[kN + 1], bx[kN + 1], by[kN + 1];
  std::size_t i = 0;
  std::int64_t calls = 0;
  for (auto _ : state) {
    Flatten(d.cubicsA[i], kN, ax, ay);
    Flatten(d.cubicsB[i], kN, bx, by);
    int hits = 0;
    for (int j = 0; j < kN; ++j) {
      const double axmin = std::min(ax[j], ax[j + 1]), axmax = std::max(ax[j], ax[j + 1]);
      const double aymin = std::min(ay[j], ay[j + 1]), aymax = std::max(ay[j], ay[j + 1]);
      for (int k = 0; k < kN; ++k) {
        if (std::max(bx[k], bx[k + 1]) < axmin || std::min(bx[k], bx[k + 1]) > axmax ||
            std::max(by[k], by[k + 1]) < aymin || std::min(by[k], by[k + 1]) > aymax) {
          continue;
        }
        const double dax = ax[j + 1] - ax[j], day = ay[j + 1] - ay[j];
        const double dbx = bx[k + 1] - bx[k], dby = by[k + 1] - by[k];
        const double cross = dbx * day - dby * dax;
        if (cross == 0) continue;
        const double d0x = bx[k] - ax[j], d0y = by[k] - ay[j];
        const double s = (d0y * dbx - d0x * dby) / cross;
        const double t = (d0y * dax - d0x * day) / cross;
        hits += (s >= 0 && s < 1 && t >= 0 && t < 1);
      }
    }
    benchmark::DoNotOptimize(hits);
    ++calls;
    i = (i + 1) % d.cubicsA.size();
  }
  state.counters["pairs"] =
      benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Baseline_FlattenedCubicCubic);

// Segment pairs: the error-bounded test, the plain double solve, and the
// near-parallel pairs that the bounds cannot decide (exact path each time).
// Each of the segments against its partner in others.
void RunSegmentSegmentE(benchmark::State& state, const std::vector<TSegment>& others) {
  const Inputs& d = Data();
  ResetExactIntersectionCounts();
  std::size_t i = 0;
  std::int64_t calls = 0;
  for (auto _ : state) {
    EV tA, tB;
    benchmark::DoNotOptimize(IntersectSegmentSegmentE(d.segments[i], others[i], tA, tB));
    ++calls;
    i = (i + 1) % d.segments.size();
  }
  ReportEscalations(state, calls);
}

void BM_IntersectSegmentSegmentE(benchmark::State& state) {
  RunSegmentSegmentE(state, Data().segmentsB);
}
BENCHMARK(BM_IntersectSegmentSegmentE);

void BM_Baseline_SegmentSegmentPlain(benchmark::State& state) {
  const Inputs& d = Data();
  std::size_t i = 0;
  for (auto _ : state) {
    const TSegment& a = d.segments[i];
    const TSegment& b = d.segmentsB[i];
    const double dax = a.End().x.v - a.Start().x.v, day = a.End().y.v - a.Start().y.v;
    const double dbx = b.End().x.v - b.Start().x.v, dby = b.End().y.v - b.Start().y.v;
    const double d0x = b.Start().x.v - a.Start().x.v, d0y = b.Start().y.v - a.Start().y.v;
    const double cross = dbx * day - dby * dax;
    const double s = (d0y * dbx - d0x * dby) / cross;
    const double t = (d0y * dax - d0x * day) / cross;
    benchmark::DoNotOptimize(s >= 0 && s <= 1 && t >= 0 && t <= 1);
    i = (i + 1) % d.segments.size();
  }
}
BENCHMARK(BM_Baseline_SegmentSegmentPlain);

void BM_IntersectSegmentSegmentE_NearParallel(benchmark::State& state) {
  RunSegmentSegmentE(state, Data().nearParallel);
}
BENCHMARK(BM_IntersectSegmentSegmentE_NearParallel);

// The engine's "where do these meet again" question on two cubics: an exact
// elimination per call.
void BM_NextIntersectionAfter_CubicCubic(benchmark::State& state) {
  const Inputs& d = Data();
  std::size_t i = 0;
  for (auto _ : state) {
    EV tA, tB;
    benchmark::DoNotOptimize(
        NextIntersectionAfter(d.cubicsA[i], d.cubicsB[i], EV(0.5, 0.0), false, tA, tB));
    i = (i + 1) % d.cubicsA.size();
  }
}
BENCHMARK(BM_NextIntersectionAfter_CubicCubic)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Lattix
