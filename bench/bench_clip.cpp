// Rectangle clipping: the polygon clip of a 100,000-vertex random polygon
// against a plain Sutherland-Hodgman over a point array on the same data, the
// polygon clip of a closed path of 10,000 cubics, the polyline clip of a long
// random walk, and the segment clip against a plain Liang-Barsky.
//
// The path clips work in place, so every iteration first builds a fresh copy
// of the input on a pool of its own (untimed): the clip then walks nodes laid
// out in the order they were built, as in a freshly built path.
#include <benchmark/benchmark.h>

#include <lattix/rect_clip.h>
#include <lattix/simple_path.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace Lattix {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// A star-shaped polygon of n vertices around the origin, radii in [50, 100]:
// simple and concave, every second edge or so crossing the clip's sides.
std::vector<DPoint> RandomStar(int n) {
  std::mt19937 rng(8114);
  std::uniform_real_distribution<double> rad(50.0, 100.0);
  std::vector<DPoint> pts(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double a = kTwoPi * i / n;
    const double r = rad(rng);
    pts[static_cast<std::size_t>(i)] = DPoint{r * std::cos(a), r * std::sin(a)};
  }
  return pts;
}

// Cuts through the star's ring of vertices on all four sides.
constexpr DRect kClip{-70.0, -60.0, 75.0, 65.0};

struct StarData {
  std::vector<DPoint> points = RandomStar(100000);
  SimplePath path;
  StarData() {
    path.MoveTo(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i) path.LineTo(points[i]);
    path.CloseFigure();
  }
};
StarData& Star() {
  static StarData s;
  return s;
}

// A closed path of 10,000 cubics along a wavy circle of radius 60 to 100.
struct CubicData {
  SimplePath path;
  CubicData() {
    constexpr int kCount = 10000;
    const auto at = [](double a) {
      const double r = 80.0 + 20.0 * std::sin(37.0 * a);
      return DPoint{r * std::cos(a), r * std::sin(a)};
    };
    path.MoveTo(at(0.0));
    for (int i = 0; i < kCount; ++i) {
      const double a0 = kTwoPi * i / kCount, a1 = kTwoPi * (i + 1) / kCount;
      const DPoint p0 = at(a0), p3 = at(a1);
      const DPoint q1 = at(a0 + (a1 - a0) / 3), q2 = at(a0 + 2 * (a1 - a0) / 3);
      // Controls pulled outwards so that every cubic bulges.
      path.BezierTo({1.02 * q1.x, 1.02 * q1.y}, {1.02 * q2.x, 1.02 * q2.y}, p3);
    }
    path.CloseFigure();
  }
};
CubicData& Cubics() {
  static CubicData c;
  return c;
}

// A random walk of 100,000 steps that wanders in and out of the clip.
struct WalkData {
  SimplePath path;
  WalkData() {
    std::mt19937 rng(4113);
    std::normal_distribution<double> step(0.0, 4.0);
    DPoint p{0.0, 0.0};
    path.MoveTo(p);
    for (int i = 0; i < 100000; ++i) {
      p.x = std::clamp(p.x + step(rng), -150.0, 150.0);
      p.y = std::clamp(p.y + step(rng), -150.0, 150.0);
      path.LineTo(p);
    }
  }
};
WalkData& Walk() {
  static WalkData w;
  return w;
}

// Plain Sutherland-Hodgman on a closed loop, one pass per side.
void SutherlandHodgman(const std::vector<DPoint>& in, const DRect& r, std::vector<DPoint>& out,
                       std::vector<DPoint>& scratch) {
  out = in;
  for (int side = 0; side < 4; ++side) {
    scratch.clear();
    const std::size_t n = out.size();
    const auto inside = [&](const DPoint& p) {
      switch (side) {
        case 0: return p.x >= r.xmin;
        case 1: return p.y >= r.ymin;
        case 2: return p.x <= r.xmax;
        default: return p.y <= r.ymax;
      }
    };
    const auto cross = [&](const DPoint& a, const DPoint& b) {
      if (side == 0 || side == 2) {
        const double x = side == 0 ? r.xmin : r.xmax;
        return DPoint{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
      }
      const double y = side == 1 ? r.ymin : r.ymax;
      return DPoint{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
    };
    for (std::size_t i = 0; i < n; ++i) {
      const DPoint& a = out[(i + n - 1) % n];
      const DPoint& b = out[i];
      if (inside(b)) {
        if (!inside(a)) scratch.push_back(cross(a, b));
        scratch.push_back(b);
      } else if (inside(a)) {
        scratch.push_back(cross(a, b));
      }
    }
    out.swap(scratch);
  }
}

// Runs clip on a fresh copy of master per iteration; returns the node count
// of the last result.
template <class Clip>
std::size_t RunOnFreshCopies(benchmark::State& state, const SimplePath& master, Clip clip) {
  std::size_t nodes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      SimplePath work;
      master.CopyTo(&work);
      state.ResumeTiming();
      benchmark::DoNotOptimize(clip(work));
      state.PauseTiming();
      nodes = work.get_Size();
    }
    state.ResumeTiming();
  }
  return nodes;
}

void BM_ClipPolygonLines100k(benchmark::State& state) {
  const std::size_t nodes = RunOnFreshCopies(
      state, Star().path, [](SimplePath& p) { return ClipPolygon(p, kClip); });
  state.SetItemsProcessed(state.iterations() * 100000);
  state.counters["out_nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_ClipPolygonLines100k)->Unit(benchmark::kMillisecond);

void BM_ClipBaselineSutherlandHodgman100k(benchmark::State& state) {
  const std::vector<DPoint>& in = Star().points;
  std::vector<DPoint> out, scratch;
  out.reserve(in.size() * 2);
  scratch.reserve(in.size() * 2);
  for (auto _ : state) {
    SutherlandHodgman(in, kClip, out, scratch);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
  state.counters["out_points"] = static_cast<double>(out.size());
}
BENCHMARK(BM_ClipBaselineSutherlandHodgman100k)->Unit(benchmark::kMillisecond);

void BM_ClipPolygonCubics10k(benchmark::State& state) {
  const std::size_t nodes = RunOnFreshCopies(
      state, Cubics().path, [](SimplePath& p) { return ClipPolygon(p, kClip); });
  state.SetItemsProcessed(state.iterations() * 10000);
  state.counters["out_nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_ClipPolygonCubics10k)->Unit(benchmark::kMillisecond);

void BM_ClipPolylineWalk100k(benchmark::State& state) {
  const std::size_t nodes = RunOnFreshCopies(
      state, Walk().path, [](SimplePath& p) { return ClipPolyline(p, kClip); });
  state.SetItemsProcessed(state.iterations() * 100000);
  state.counters["out_nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_ClipPolylineWalk100k)->Unit(benchmark::kMillisecond);

void BM_ClipPolylineCubics10k(benchmark::State& state) {
  const std::size_t nodes = RunOnFreshCopies(
      state, Cubics().path, [](SimplePath& p) { return ClipPolyline(p, kClip); });
  state.SetItemsProcessed(state.iterations() * 10000);
  state.counters["out_nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_ClipPolylineCubics10k)->Unit(benchmark::kMillisecond);

// 100,000 random segments in [-150, 150]^2.
std::vector<DPoint> RandomSegmentEnds() {
  std::mt19937 rng(4111);
  std::uniform_real_distribution<double> c(-150.0, 150.0);
  std::vector<DPoint> v(200000);
  for (DPoint& p : v) p = DPoint{c(rng), c(rng)};
  return v;
}

void BM_ClipSegmentCS(benchmark::State& state) {
  static const std::vector<DPoint> ends = RandomSegmentEnds();
  for (auto _ : state) {
    int kept = 0;
    for (std::size_t i = 0; i < ends.size(); i += 2) {
      DPoint a = ends[i], b = ends[i + 1];
      kept += ClipSegmentCS(a, b, kClip) != 0;
      benchmark::DoNotOptimize(a);
      benchmark::DoNotOptimize(b);
    }
    benchmark::DoNotOptimize(kept);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ClipSegmentCS)->Unit(benchmark::kMicrosecond);

// Plain Liang-Barsky on the same segments.
void BM_ClipBaselineLiangBarsky(benchmark::State& state) {
  static const std::vector<DPoint> ends = RandomSegmentEnds();
  const DRect& r = kClip;
  for (auto _ : state) {
    int kept = 0;
    for (std::size_t i = 0; i < ends.size(); i += 2) {
      DPoint a = ends[i], b = ends[i + 1];
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double p[4] = {-dx, dx, -dy, dy};
      const double q[4] = {a.x - r.xmin, r.xmax - a.x, a.y - r.ymin, r.ymax - a.y};
      double t0 = 0.0, t1 = 1.0;
      bool hit = true;
      for (int k = 0; k < 4 && hit; ++k) {
        if (p[k] == 0.0) {
          hit = q[k] >= 0.0;
        } else if (p[k] < 0.0) {
          t0 = std::max(t0, q[k] / p[k]);
        } else {
          t1 = std::min(t1, q[k] / p[k]);
        }
      }
      if (hit && t0 <= t1) {
        ++kept;
        b = DPoint{a.x + t1 * dx, a.y + t1 * dy};
        a = DPoint{a.x + t0 * dx, a.y + t0 * dy};
      }
      benchmark::DoNotOptimize(a);
      benchmark::DoNotOptimize(b);
    }
    benchmark::DoNotOptimize(kept);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ClipBaselineLiangBarsky)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Lattix
