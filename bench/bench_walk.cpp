// Path walking: enumeration of a large mixed path against a plain node walk,
// exact bounds of many random cubics against dense sampling, and the
// whole-path rewrites (Reverse, Transform, quick bounds).
#include <benchmark/benchmark.h>

#include <lattix/path_enum.h>
#include <lattix/simple_path.h>

#include <cstdint>
#include <random>

namespace Lattix {
namespace {

// About `nodes` nodes in figures of 100 nodes: lines, quadratics, cubics and
// conics in turn, every second figure closed.
void BuildMixedPath(SimplePath& p, std::size_t nodes) {
  // The fixed seed makes every call with the same node count build the same path, so the rewrite
  // benchmarks work on the same data as the shared one.
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> c(-1000.0, 1000.0);
  while (p.get_Size() < nodes) {
    const std::size_t figureEnd = p.get_Size() + 100;
    p.MoveTo({c(rng), c(rng)});
    // Five is the node count of the largest element, the conic, so no element runs past the
    // figure's end. One move and nine rounds of 1 + 2 + 3 + 5 nodes give exactly 100.
    for (int k = 0; p.get_Size() + 5 <= figureEnd; ++k) {
      switch (k % 4) {
        case 0:
          p.LineTo({c(rng), c(rng)});
          break;
        case 1:
          // The order in which the two points are drawn is up to the compiler, so coordinates may
          // differ between compilers but not between runs of one build.
          p.Bezier2To({c(rng), c(rng)}, {c(rng), c(rng)});
          break;
        case 2:
          p.BezierTo({c(rng), c(rng)}, {c(rng), c(rng)}, {c(rng), c(rng)});
          break;
        default:
          // A conic takes five nodes: three with fixed parameter values, then two random points.
          p.AddElement(PathElementConic, {0.7, 0.0});
          p.AddElement(PathElementConic, {0.0, 0.0});
          p.AddElement(PathElementConic, {-1.0, -1.0});
          p.AddElement(PathElementConic, {c(rng), c(rng)});
          p.AddElement(PathElementConic, {c(rng), c(rng)});
          p.AddCurveTypes(PathElementConic);
          break;
      }
    }
    // After the first figure 100 / 100 is odd and it stays open; after the second 200 / 100 is
    // even and it is closed.
    if ((p.get_Size() / 100) % 2 == 0) p.CloseFigure();
  }
}

struct MixedPath {
  SimplePath path;
  MixedPath() { BuildMixedPath(path, 1000000); }
};
const SimplePath& Mixed() {
  // Built on the first call, which the benchmarks make before their timed loops, and then shared,
  // so its nodes must stay unchanged.
  static MixedPath m;
  return m.path;
}

void BM_WalkEnumerateCurves(benchmark::State& state) {
  const SimplePath& p = Mixed();
  for (auto _ : state) {
    SimplePathEnum e;
    e.Init(p);
    std::size_t curves = 0;
    do {
      // This break leaves the figure loop as well, so the walk ends at the first figure that
      // yields no curve.
      if (e.FirstCurve() != S_OK) break;
      do {
        ++curves;
      } while (e.NextCurve() == S_OK);
    } while (e.NextFigure() == S_OK);
    benchmark::DoNotOptimize(curves);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(p.get_Size()));
}
BENCHMARK(BM_WalkEnumerateCurves)->Unit(benchmark::kMillisecond);

// Baseline: one pass over the nodes counting curve starts by code.
void BM_WalkEnumerateBaseline(benchmark::State& state) {
  const SimplePath& p = Mixed();
  for (auto _ : state) {
    std::size_t curves = 0;
    for (TListIterator it = p.Begin(); it != p.End(); it = it.Next()) {
      const std::uint32_t code = it->Code();
      // A line node counts once even with the close flag. A flagged conic end counts here for the
      // closing line and again below for the curve.
      curves += code == PathElementLine || (it->type & kPathCloseFlag) != 0;
      if (code == PathElementCubic || code == PathElementQuadratic || code == PathElementConic) {
        // count a curve at its end node (every node of a run carries the code)
        curves += it.Next() == p.End() || it.Next()->Code() != code;
      }
    }
    benchmark::DoNotOptimize(curves);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(p.get_Size()));
}
BENCHMARK(BM_WalkEnumerateBaseline)->Unit(benchmark::kMillisecond);

// Enumeration with every curve built and measured at its midpoint.
void BM_WalkEnumerateAndBuild(benchmark::State& state) {
  const SimplePath& p = Mixed();
  SimplePathCurve curve;
  for (auto _ : state) {
    SimplePathEnum e;
    e.Init(p);
    double sum = 0;
    do {
      if (e.FirstCurve() != S_OK) break;
      do {
        // Using the midpoint in the sum keeps the compiler from dropping the evaluation.
        if (e.CurrentCurve(curve) == S_OK) sum += curve.Value(0.5).x;
      } while (e.NextCurve() == S_OK);
    } while (e.NextFigure() == S_OK);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(p.get_Size()));
}
BENCHMARK(BM_WalkEnumerateAndBuild)->Unit(benchmark::kMillisecond);

struct CubicPath {
  SimplePath path;
  CubicPath() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> c(-1000.0, 1000.0);
    // One move and 100,000 cubics of three nodes make 300,001 nodes in a single figure; the
    // sampling baseline relies on this layout.
    path.MoveTo({c(rng), c(rng)});
    for (int i = 0; i < 100000; ++i) {
      path.BezierTo({c(rng), c(rng)}, {c(rng), c(rng)}, {c(rng), c(rng)});
    }
  }
};
const SimplePath& Cubics() {
  static CubicPath m;
  return m.path;
}

void BM_WalkExactBoundsCubics(benchmark::State& state) {
  const SimplePath& p = Cubics();
  for (auto _ : state) {
    DRect r;
    GetExactBoundsOfRange(p.Begin(), p.End(), r);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_WalkExactBoundsCubics)->Unit(benchmark::kMillisecond);

// Baseline: the box of state.range(0) + 1 samples per cubic (plain doubles,
// Bernstein form), which approaches the exact box from inside.
void BM_WalkSampledBoundsCubics(benchmark::State& state) {
  const SimplePath& p = Cubics();
  const int samples = static_cast<int>(state.range(0));
  for (auto _ : state) {
    DRect r = DRect::Empty();
    TListIterator it = p.Begin();
    DPoint p0 = it->point;
    r.AddPoint(p0);
    // The body itself advances three nodes per cubic and tests for the end only between cubics, so
    // any other element in the path would break the walk.
    for (it = it.Next(); it != p.End();) {
      const DPoint c1 = it->point;
      it = it.Next();
      const DPoint c2 = it->point;
      it = it.Next();
      const DPoint p3 = it->point;
      it = it.Next();
      // Starts at 1 because t = 0 is the previous end point, already in the box. At s = samples t
      // is exactly 1, so end points enter without rounding.
      for (int s = 1; s <= samples; ++s) {
        const double t = static_cast<double>(s) / samples, u = 1 - t;
        // The Bernstein weights sum to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        r.Extend(a * p0.x + b * c1.x + c * c2.x + d * p3.x, a * p0.y + b * c1.y + c * c2.y + d * p3.y);
      }
      p0 = p3;
    }
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_WalkSampledBoundsCubics)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_WalkQuickBounds(benchmark::State& state) {
  const SimplePath& p = Mixed();
  for (auto _ : state) {
    // Without this reset, later passes could be answered from the cached box instead of walking
    // the nodes.
    p.ResetCachedBounds();
    DRect r;
    p.QuickGetBoundsImpl(r);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(p.get_Size()));
}
BENCHMARK(BM_WalkQuickBounds)->Unit(benchmark::kMillisecond);

void BM_WalkReverse(benchmark::State& state) {
  // Reversing changes the path in place, so this benchmark builds its own instead of touching the
  // shared one. Each pass reverses the result of the one before.
  SimplePath p;
  BuildMixedPath(p, 1000000);
  for (auto _ : state) {
    p.Reverse();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(p.get_Size()));
}
BENCHMARK(BM_WalkReverse)->Unit(benchmark::kMillisecond);

void BM_WalkTransform(benchmark::State& state) {
  SimplePath p;
  BuildMixedPath(p, 1000000);
  // The factors 0.8 and 0.6 form a pure rotation, as 0.64 + 0.36 = 1. The passes pile up on the
  // same path, and a scaling matrix would drive the coordinates towards zero or overflow.
  const Transformation2D t{0.8, -0.6, 1, 0.6, 0.8, -1};
  for (auto _ : state) {
    p.Transform(t);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(p.get_Size()));
}
BENCHMARK(BM_WalkTransform)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Lattix
