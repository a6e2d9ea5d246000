// Flattening of many curves: SimplePath::FlattenPath (adaptive and uniform
// modes) on 100,000 random cubics and 100,000 random conics, against a plain
// recursive de Casteljau flattener with the same flatness tolerance (written
// here, emitting into a std::vector and, to separate the container's cost,
// into a SimplePath).
#include <lattix/flatten.h>
#include <lattix/simple_path.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

using Lattix::DPoint;
using Lattix::SimplePath;

constexpr int kCurves = 100000;

struct Cubic {
  DPoint p[4];
};
struct Conic {
  DPoint p0, p1, p2;
  double w;
};

// Curves of about 40 units scattered over a 1000 by 1000 field.
const std::vector<Cubic>& Cubics() {
  static const std::vector<Cubic> curves = [] {
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> field(0, 1000), off(-20, 20);
    std::vector<Cubic> v(kCurves);
    for (Cubic& c : v) {
      const DPoint s{field(rng), field(rng)};
      for (DPoint& p : c.p) p = {s.x + off(rng), s.y + off(rng)};
    }
    return v;
  }();
  return curves;
}

const std::vector<Conic>& Conics() {
  static const std::vector<Conic> curves = [] {
    std::mt19937_64 rng(54321);
    std::uniform_real_distribution<double> field(0, 1000), off(-20, 20),
        weight(0.2, 2.0);
    std::vector<Conic> v(kCurves);
    for (Conic& c : v) {
      const DPoint s{field(rng), field(rng)};
      c.p0 = {s.x + off(rng), s.y + off(rng)};
      c.p1 = {s.x + off(rng), s.y + off(rng)};
      c.p2 = {s.x + off(rng), s.y + off(rng)};
      c.w = weight(rng);
    }
    return v;
  }();
  return curves;
}

// One figure per curve: a move and the curve.
const SimplePath& CubicPath() {
  static SimplePath* path = [] {
    auto* p = new SimplePath();
    for (const Cubic& c : Cubics()) {
      p->MoveTo(c.p[0]);
      p->BezierTo(c.p[1], c.p[2], c.p[3]);
    }
    return p;
  }();
  return *path;
}

const SimplePath& ConicPath() {
  static SimplePath* path = [] {
    auto* p = new SimplePath();
    for (const Conic& c : Conics()) {
      p->MoveTo(c.p0);
      p->AddElement(Lattix::PathElementConic, DPoint{c.w, 0.0});
      p->AddElement(Lattix::PathElementConic, DPoint{0.0, 0.0});
      p->AddElement(Lattix::PathElementConic, DPoint{-1.0, -1.0});
      p->AddElement(Lattix::PathElementConic, c.p1);
      p->AddElement(Lattix::PathElementConic, c.p2);
    }
    p->AddCurveTypes(Lattix::PathElementConic);
    return p;
  }();
  return *path;
}

// ---- the library ------------------------------------------------------------------

// A fresh copy of source whose node pool already holds `spare` free nodes in
// address order, as a path that has just been built does.  (A path reused
// for every iteration would measure the pool's history instead: each copy
// and flattening scatters its free list further, and the time per iteration
// then grows several-fold over a dozen iterations.)
std::unique_ptr<SimplePath> FreshCopy(const SimplePath& source, std::size_t spare) {
  auto work = std::make_unique<SimplePath>();
  source.CopyTo(work.get());
  SimplePath grow(work->ForceGetPathElementAllocatorPtr());
  for (std::size_t i = 0; i < spare; ++i) grow.AddElement(Lattix::PathElementLine, DPoint{});
  return work;
}

void RunFlattenPath(benchmark::State& state, const SimplePath& source,
                    bool adaptive) {
  const double tol = state.range(0) / 10000.0;
  // One untimed run gives the number of points to make room for.
  std::size_t points = 0;
  {
    auto work = FreshCopy(source, 0);
    work->FlattenPath(tol, adaptive, false, false);
    points = work->get_Size();
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto work = FreshCopy(source, points);
    state.ResumeTiming();
    if (work->FlattenPath(tol, adaptive, false, false) != Lattix::S_OK) {
      state.SkipWithError("flattening failed");
      break;
    }
    points = work->get_Size();
    benchmark::ClobberMemory();
    state.PauseTiming();
    work.reset();
    state.ResumeTiming();
  }
  state.counters["points"] = static_cast<double>(points);
  state.counters["pts_per_us"] = benchmark::Counter(
      static_cast<double>(points) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

// The same flattening into one path reused for every iteration (copy in,
// flatten, copy in again ...).  Its node pool's free list scatters further
// with each round, so this shows what a long-lived pool's history costs
// rather than the flattening itself; a fixed iteration count keeps the
// figure comparable between runs.
void BM_FlattenCubicsAdaptiveReusedPath(benchmark::State& state) {
  const double tol = state.range(0) / 10000.0;
  SimplePath work;
  std::size_t points = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CubicPath().CopyTo(&work);
    state.ResumeTiming();
    work.FlattenPath(tol, true, false, false);
    points = work.get_Size();
    benchmark::ClobberMemory();
  }
  state.counters["points"] = static_cast<double>(points);
  state.counters["pts_per_us"] = benchmark::Counter(
      static_cast<double>(points) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FlattenCubicsAdaptive(benchmark::State& state) {
  RunFlattenPath(state, CubicPath(), true);
}
void BM_FlattenCubicsUniform(benchmark::State& state) {
  RunFlattenPath(state, CubicPath(), false);
}
void BM_FlattenConics(benchmark::State& state) {
  RunFlattenPath(state, ConicPath(), true);
}

// ---- the baseline: recursive de Casteljau ---------------------------------------------

// Squared distance of q from the segment a-b.
inline double SegDist2(const DPoint& q, const DPoint& a, const DPoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double vx = q.x - a.x, vy = q.y - a.y;
  const double len2 = dx * dx + dy * dy;
  const double t = vx * dx + vy * dy;
  if (len2 == 0 || t <= 0) return vx * vx + vy * vy;
  if (t >= len2) {
    const double wx = q.x - b.x, wy = q.y - b.y;
    return wx * wx + wy * wy;
  }
  const double c = vx * dy - vy * dx;
  return c * c / len2;
}

inline DPoint Mid(const DPoint& a, const DPoint& b) {
  return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

// Emits the end point of every flat piece (the curve's start is the
// caller's); at most 16 halvings deep, like the library.
template <class Sink>
void RecursiveCubic(const DPoint& p0, const DPoint& p1, const DPoint& p2,
                    const DPoint& p3, double tol2, int depth, Sink& out) {
  if (depth >= 16 ||
      (SegDist2(p1, p0, p3) <= tol2 && SegDist2(p2, p0, p3) <= tol2)) {
    out(p3);
    return;
  }
  const DPoint a = Mid(p0, p1), b = Mid(p1, p2), c = Mid(p2, p3);
  const DPoint d = Mid(a, b), e = Mid(b, c), m = Mid(d, e);
  RecursiveCubic(p0, a, d, m, tol2, depth + 1, out);
  RecursiveCubic(m, e, c, p3, tol2, depth + 1, out);
}

// A rational quadratic in homogeneous form: (x w, y w, w) for each point.
struct H {
  double x, y, w;
};
inline H HMid(const H& a, const H& b) {
  return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.w + b.w) * 0.5};
}
inline DPoint Proj(const H& h) { return {h.x / h.w, h.y / h.w}; }

// Flat when the control point lies within the tolerance of the chord (the
// conic lies in the triangle of its points for positive weights).
template <class Sink>
void RecursiveConic(const H& p0, const H& p1, const H& p2, double tol2,
                    int depth, Sink& out) {
  const DPoint a = Proj(p0), b = Proj(p1), c = Proj(p2);
  if (depth >= 16 || SegDist2(b, a, c) <= tol2) {
    out(c);
    return;
  }
  const H l = HMid(p0, p1), r = HMid(p1, p2), m = HMid(l, r);
  RecursiveConic(p0, l, m, tol2, depth + 1, out);
  RecursiveConic(m, r, p2, tol2, depth + 1, out);
}

struct VectorSink {
  std::vector<DPoint>* v;
  void operator()(const DPoint& p) { v->push_back(p); }
};
struct PathSink {
  SimplePath* path;
  void operator()(const DPoint& p) {
    path->AddElement(Lattix::PathElementLine | Lattix::kPathFlattenedFlag, p);
  }
};

// The plain recursive baseline over shapes, into a vector or into a path:
// each shape's start(c) first, then flatten(c, tol2, sink) adds the rest.
template <bool kIntoPath, class Shapes, class Start, class Flatten>
void RunBaseline(benchmark::State& state, const Shapes& shapes, Start start, Flatten flatten) {
  const double tol = state.range(0) / 10000.0;
  const double tol2 = tol * tol;
  std::vector<DPoint> v;
  v.reserve(8u << 20);
  SimplePath path;
  std::size_t points = 0;
  for (auto _ : state) {
    state.PauseTiming();
    v.clear();
    path.Clear();
    state.ResumeTiming();
    for (const auto& c : shapes) {
      if constexpr (kIntoPath) {
        PathSink sink{&path};
        path.AddElement(Lattix::PathElementMove, start(c));
        flatten(c, tol2, sink);
      } else {
        VectorSink sink{&v};
        v.push_back(start(c));
        flatten(c, tol2, sink);
      }
    }
    points = kIntoPath ? path.get_Size() : v.size();
    benchmark::ClobberMemory();
  }
  state.counters["points"] = static_cast<double>(points);
  state.counters["pts_per_us"] = benchmark::Counter(
      static_cast<double>(points) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

template <bool kIntoPath>
void RunBaselineCubics(benchmark::State& state) {
  RunBaseline<kIntoPath>(
      state, Cubics(), [](const Cubic& c) { return c.p[0]; },
      [](const Cubic& c, double tol2, auto& sink) {
        RecursiveCubic(c.p[0], c.p[1], c.p[2], c.p[3], tol2, 0, sink);
      });
}

template <bool kIntoPath>
void RunBaselineConics(benchmark::State& state) {
  RunBaseline<kIntoPath>(
      state, Conics(), [](const Conic& c) { return c.p0; },
      [](const Conic& c, double tol2, auto& sink) {
        const H p0{c.p0.x, c.p0.y, 1.0};
        const H p1{c.p1.x * c.w, c.p1.y * c.w, c.w};
        const H p2{c.p2.x, c.p2.y, 1.0};
        RecursiveConic(p0, p1, p2, tol2, 0, sink);
      });
}

void BM_BaselineCubicsToVector(benchmark::State& s) { RunBaselineCubics<false>(s); }
void BM_BaselineCubicsToPath(benchmark::State& s) { RunBaselineCubics<true>(s); }
void BM_BaselineConicsToVector(benchmark::State& s) { RunBaselineConics<false>(s); }
void BM_BaselineConicsToPath(benchmark::State& s) { RunBaselineConics<true>(s); }

// Tolerances in ten-thousandths: 0.25 and 0.01.
#define LATTIX_FLATTEN_TOLERANCES ->Arg(2500)->Arg(100)->Unit(benchmark::kMillisecond)

BENCHMARK(BM_FlattenCubicsAdaptive) LATTIX_FLATTEN_TOLERANCES;
BENCHMARK(BM_FlattenCubicsUniform) LATTIX_FLATTEN_TOLERANCES;
BENCHMARK(BM_FlattenCubicsAdaptiveReusedPath) LATTIX_FLATTEN_TOLERANCES->Iterations(12);
BENCHMARK(BM_BaselineCubicsToVector) LATTIX_FLATTEN_TOLERANCES;
BENCHMARK(BM_BaselineCubicsToPath) LATTIX_FLATTEN_TOLERANCES;
BENCHMARK(BM_FlattenConics) LATTIX_FLATTEN_TOLERANCES;
BENCHMARK(BM_BaselineConicsToVector) LATTIX_FLATTEN_TOLERANCES;
BENCHMARK(BM_BaselineConicsToPath) LATTIX_FLATTEN_TOLERANCES;

// The pen code's arc step, for completeness of the entry points.
void BM_ComputeArcStep(benchmark::State& state) {
  Lattix::TArcStepper s{};
  double r = 1.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Lattix::ComputeArcStep(s, r, 0.01));
    r = r < 1e4 ? r * 1.5 : 1.0;
  }
}
BENCHMARK(BM_ComputeArcStep);

}  // namespace
