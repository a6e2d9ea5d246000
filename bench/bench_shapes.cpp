// Shape builders, paths from triangles, figure splitting, orientation, the
// text dump and the format estimate, each beside a plain baseline.
#include <lattix/shapes.h>
#include <lattix/simple_path.h>
#include <lattix/triangle_list.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace Lattix {
namespace {

constexpr double kPi = 3.141592653589793;

// The rotation is in radians, since the polygon baseline passes it straight to cos and sin.
struct EllipseSpec {
  DPoint centre;
  DPoint radii;
  double rotation;
};

std::vector<EllipseSpec> RandomEllipses(int n) {
  // The fixed seed gives the conic benchmark and its polygon baseline the same ellipses, which
  // their comparison rests on.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> pos(-1000, 1000), rad(1, 50), ang(-kPi, kPi);
  std::vector<EllipseSpec> out(n);
  // Braced lists evaluate left to right, so the draws go centre, radii, angle for each ellipse;
  // reordering them would change the whole data set.
  for (auto& e : out) e = {{pos(rng), pos(rng)}, {rad(rng), rad(rng)}, ang(rng)};
  return out;
}

// 100,000 rotated ellipses built as conics and flattened (tolerance 0.01).
void BM_AddEllipseAndFlatten(benchmark::State& state) {
  const auto ellipses = RandomEllipses(100000);
  std::size_t points = 0;
  for (auto _ : state) {
    SimplePath path;
    for (const auto& e : ellipses) path.AddEllipse(e.centre, e.radii, e.rotation, false);
    // Flattening rewrites the path in place, so the size must be read after this call to count
    // line points rather than conic nodes.
    benchmark::DoNotOptimize(path.FlattenPath(0.01, true, false, true));
    points = path.get_Size();
  }
  state.counters["points"] = static_cast<double>(points);
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_AddEllipseAndFlatten)->Unit(benchmark::kMillisecond);

// Baseline: the same ellipses sampled directly with sin and cos into line
// nodes, with as many points per ellipse as the flattening produced on
// average.
void BM_EllipsePolygonBaseline(benchmark::State& state) {
  const auto ellipses = RandomEllipses(100000);
  SimplePath probe;
  for (const auto& e : ellipses) probe.AddEllipse(e.centre, e.radii, e.rotation, false);
  probe.FlattenPath(0.01, true, false, true);
  // Integer division rounds the average down: 1,650,000 nodes over 100,000 ellipses would give 16.
  // The probe path is built and flattened before the timed loop, so its cost stays out of the
  // result.
  const int perEllipse = static_cast<int>(probe.get_Size() / ellipses.size());
  for (auto _ : state) {
    SimplePath path;
    for (const auto& e : ellipses) {
      const double c = std::cos(e.rotation), s = std::sin(e.rotation);
      for (int i = 0; i < perEllipse; ++i) {
        // The angle stops one step short of a full turn, because CloseFigure supplies the last
        // edge. With 16 points the step is pi/8 and the last angle 15 pi/8; running to 2 pi would
        // repeat the first point.
        const double a = 2 * kPi * i / perEllipse;
        const double x = std::cos(a) * e.radii.x, y = std::sin(a) * e.radii.y;
        // Rotates the axis-aligned offset, then moves it to the centre. With a rotation of pi/2, c
        // is 0 and s is 1, so the offset (2, 0) becomes (0, 2).
        const DPoint p{e.centre.x + x * c - y * s, e.centre.y + x * s + y * c};
        if (i == 0) {
          path.MoveTo(p);
        } else {
          path.LineTo(p);
        }
      }
      path.CloseFigure();
    }
    benchmark::DoNotOptimize(path.get_Size());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_EllipsePolygonBaseline)->Unit(benchmark::kMillisecond);

// Elliptic arcs from end points and radii: every call solves for the centre.
void BM_ArcToFromEndPoints(benchmark::State& state) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> pos(-10, 10), rad(1, 8);
  std::vector<DPoint> ends(4096), radii(4096);
  // End points and radii are drawn before timing starts, so the loop below measures the arcs and
  // not the random generator.
  for (int i = 0; i < 4096; ++i) {
    ends[i] = {pos(rng), pos(rng)};
    radii[i] = {rad(rng), rad(rng)};
  }
  for (auto _ : state) {
    SimplePath path;
    path.MoveTo({0, 0});
    for (int i = 0; i < 4096; ++i) {
      // Successive ends can lie up to about 28 apart while the largest radius is 8, so the data
      // mixes chords that fit the ellipse with chords longer than its diameter. The low bit of i
      // alternates the flag from one arc to the next.
      path.ArcTo(ends[i], radii[i], {1e9, 1e9}, 0.3, (i & 1) != 0, SimplePath::ArcTypeDefault);
    }
    benchmark::DoNotOptimize(path.get_Size());
  }
  state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_ArcToFromEndPoints);

// Rounded rectangles and pies: four and one ArcTo on given centres.
void BM_AddRoundRectAndPie(benchmark::State& state) {
  for (auto _ : state) {
    SimplePath path;
    for (int i = 0; i < 10000; ++i) {
      // Places the shapes on a grid of 100 by 100 unit cells; the integer division picks the row,
      // so i = 257 gives x = 57 and y = 2. At 0.8 by 0.6 a shape stays within its own cell.
      const double x = i % 100, y = i / 100;
      path.AddRoundRect({x, y, x + 0.8, y + 0.6}, 0.2, 0.1, false);
      // The angle argument 0.1 * i reaches 999.9 on the last pass, so the call also gets values
      // far beyond one turn.
      path.AddPie({x, y, x + 0.8, y + 0.6}, 0.1 * i, 2.0, false);
    }
    benchmark::DoNotOptimize(path.get_Size());
  }
  // Each of the 10,000 passes adds two shapes, hence 20,000 items.
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_AddRoundRectAndPie)->Unit(benchmark::kMillisecond);

std::vector<DPoint> Wave(int n) {
  std::vector<DPoint> pts(n);
  // x grows by 0.1 per point, so no two points coincide. Point 10 is (1, 3 sin 3.7), about (1,
  // -1.59).
  for (int i = 0; i < n; ++i) pts[i] = {i * 0.1, std::sin(i * 0.37) * 3};
  return pts;
}

// A cardinal spline through 100,000 points.
void BM_CardinalSpline(benchmark::State& state) {
  const auto pts = Wave(100000);
  for (auto _ : state) {
    SimplePath path;
    // Starts left of the wave's first point, which is (0, 0), so the first span has a length above
    // zero. The polyline baseline starts at the same place.
    path.MoveTo({-1, 0});
    path.CardinalSplineTo(pts.data(), static_cast<unsigned>(pts.size()), 0.5, false, true);
    benchmark::DoNotOptimize(path.get_Size());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_CardinalSpline)->Unit(benchmark::kMillisecond);

// Baseline: the same points as a polyline.
void BM_PolylineBaseline(benchmark::State& state) {
  const auto pts = Wave(100000);
  for (auto _ : state) {
    SimplePath path;
    path.MoveTo({-1, 0});
    path.PolylineTo(pts.data(), pts.size());
    path.CloseFigure();
    benchmark::DoNotOptimize(path.get_Size());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_PolylineBaseline)->Unit(benchmark::kMillisecond);

// 100,000 triangles as separate triangles, fans and strips.
void FillTriangles(TriangleList& list) {
  for (int r = 0; r < 100000 / 10; ++r) {
    // Each record holds ten triangles whatever its kind: 60 coordinates are 30 points, three per
    // separate triangle, while 24 coordinates are 12 points, and a fan or strip of 12 points makes
    // 12 - 2 = 10. The count given here must equal the number of coordinates pushed after it.
    list.Push_Back(r % 3 == 0 ? TriangleList::kTriangles : r % 3 == 1 ? TriangleList::kFan
                                                                      : TriangleList::kStrip,
                   r % 3 == 0 ? 60 : 24);
    const int coords = r % 3 == 0 ? 60 : 24;
    for (int k = 0; k < coords; ++k) list.Push_Back(r + k * 0.5);
  }
}

void BM_CreatePathFromTriangles(benchmark::State& state) {
  TriangleList list;
  FillTriangles(list);
  for (auto _ : state) {
    SimplePath path;
    benchmark::DoNotOptimize(CreatePathFromTriangles(list, path));
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_CreatePathFromTriangles)->Unit(benchmark::kMillisecond);

// Baseline: one pass over the same cells, summing them.
void BM_TriangleListWalkBaseline(benchmark::State& state) {
  TriangleList list;
  FillTriangles(list);
  for (auto _ : state) {
    TriangleIterator it(list);
    double sum = 0;
    for (auto* c = it.GetFirst(); c != nullptr; c = it.GetNext()) sum += c->coord;
    benchmark::DoNotOptimize(sum);
  }
  // Counts triangles rather than visited cells, so the rate compares directly with that of the
  // path builder.
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_TriangleListWalkBaseline)->Unit(benchmark::kMillisecond);

// Corner and length splitting of an open zig-zag of 100,000 segments.
void BM_SplitVertexManipulator(benchmark::State& state) {
  SimplePath source;
  source.MoveTo({0, 0});
  // The height is 0 where i % 7 is 0 to 2 and 4 otherwise, so two of every seven steps are
  // slanted, about 4.12 long, and the others are flat with length 1. The splitter therefore meets
  // both sharp corners and straight joints.
  for (int i = 1; i <= 100000; ++i) source.LineTo({i * 1.0, (i % 7 < 3) ? 0.0 : 4.0});
  const int mode = static_cast<int>(state.range(0));
  for (auto _ : state) {
    SimplePath result;
    benchmark::DoNotOptimize(SplitVertexManipulatorHelper(source, 0.5, 20.0, mode, result));
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_SplitVertexManipulator)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Signed area of a 1,000,000-vertex figure, and the same sum over an array.
void BM_IsFigureCCWSimple(benchmark::State& state) {
  SimplePath path;
  path.MoveTo({0, 0});
  // Starts at 1 because the move node at the origin is already vertex 0; the 999,999 lines bring
  // the figure to 1,000,000 vertices.
  for (int i = 1; i < 1000000; ++i) {
    const double a = 2 * kPi * i / 1000000;
    path.LineTo({std::cos(a), std::sin(a)});
  }
  for (auto _ : state) {
    TListIterator stop;
    benchmark::DoNotOptimize(IsFigureCCWSimple(path.Begin(), path.End(), stop));
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_IsFigureCCWSimple)->Unit(benchmark::kMillisecond);

void BM_ShoelaceArrayBaseline(benchmark::State& state) {
  std::vector<DPoint> pts(1000000);
  for (int i = 0; i < 1000000; ++i) {
    const double a = 2 * kPi * i / 1000000;
    pts[i] = {std::cos(a), std::sin(a)};
  }
  for (auto _ : state) {
    double sum = 0;
    // Pairs that touch vertex 0 are left out: in the path figure that vertex is the origin, where
    // the cross products are zero. Counterclockwise points give a negative sum, as (1, 0) to (0,
    // 1) adds -1. Writing i + 1 < size avoids an unsigned wrap on an empty array.
    for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
      sum += pts[i].y * pts[i + 1].x - pts[i].x * pts[i + 1].y;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_ShoelaceArrayBaseline)->Unit(benchmark::kMillisecond);

// The dump of a 1,000,000-node path, in bytes per second.
SimplePath& MillionNodePath() {
  static SimplePath path;
  // Only the first caller fills the path; without this test the second dump benchmark would append
  // another million nodes. Both share the object, so neither may change it.
  if (path.IsEmpty()) {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> d(-1000, 1000);
    path.MoveTo({0, 0});
    for (int i = 1; i < 1000000; ++i) path.LineTo({d(rng), d(rng)});
  }
  return path;
}

std::string DumpFileName() {
  char name[] = "/tmp/lattix_bench_dumpXXXXXX";
  // mkstemp replaces the X characters in place, so the name must be a writable array. It also
  // creates and opens the file, but only the name is needed, so the descriptor is closed at once.
  const int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  return name;
}

long FileSize(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  // A file that cannot be opened counts as 0 bytes, which shows up as a zero byte rate.
  if (f == nullptr) return 0;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  return size;
}

void BM_SaveToTextFile(benchmark::State& state) {
  const SimplePath& path = MillionNodePath();
  const std::string name = DumpFileName();
  // Widening char by char works because the name is plain ASCII.
  const std::wstring wide(name.begin(), name.end());
  long bytes = 0;
  for (auto _ : state) {
    // The dump appends to its file, so without this truncation the second pass would leave two
    // dumps and the measured size would grow with every pass.
    std::FILE* f = std::fopen(name.c_str(), "w");  // start empty each time
    std::fclose(f);
    path.SaveToTextFile(wide.c_str());
    state.PauseTiming();
    bytes = FileSize(name);
    state.ResumeTiming();
  }
  std::remove(name.c_str());
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_SaveToTextFile)->Unit(benchmark::kMillisecond);

// Baseline: the same text written with one fprintf per node.
void BM_FprintfDumpBaseline(benchmark::State& state) {
  const SimplePath& path = MillionNodePath();
  const std::string name = DumpFileName();
  long bytes = 0;
  for (auto _ : state) {
    std::FILE* f = std::fopen(name.c_str(), "w");
    for (TListIterator it = path.Begin(); it != path.End(); ++it) {
      // The shared path holds only one move and lines, so two letters cover its nodes. The 22
      // significant digits exceed the 17 that a double needs to survive a round trip.
      std::fprintf(f, it->IsMove() ? "m %0.22lg %0.22lg\n" : "l %0.22lg %0.22lg\n",
                   it->point.x, it->point.y);
    }
    std::fputs("*\n", f);
    // Closing flushes the buffered text, so that work is timed and FileSize then sees the full
    // length.
    std::fclose(f);
    state.PauseTiming();
    bytes = FileSize(name);
    state.ResumeTiming();
  }
  std::remove(name.c_str());
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_FprintfDumpBaseline)->Unit(benchmark::kMillisecond);

// The estimate of a typical format, and formatting it for real.
struct FormatArgs {
  std::uint64_t slots[4];
};

FormatArgs MakeArgs(const wchar_t* name) {
  FormatArgs a{};
  const int n = 42;
  const double x = 3.25;
  // Fills only the int's own bytes of the eight-byte slot; the rest stay zero from the
  // initialiser. memcpy stores mixed types without breaking the aliasing rules.
  std::memcpy(&a.slots[0], &n, sizeof n);
  // Stores the pointer, not the text, so the string must outlive the returned slots; kName does,
  // having static storage.
  std::memcpy(&a.slots[1], &name, sizeof name);
  std::memcpy(&a.slots[2], &x, sizeof x);
  std::memcpy(&a.slots[3], &x, sizeof x);
  return a;
}

const wchar_t kName[] = L"figure outline";

void BM_EstimateFormatReqiredSize(benchmark::State& state) {
  FormatArgs a = MakeArgs(kName);
  for (auto _ : state) {
    // The conversions consume the slots in order: int, wide string, double, double. Changing the
    // format means changing MakeArgs to match.
    benchmark::DoNotOptimize(EstimateFormatReqiredSize(
        L"item %5d of %s at (%.3f, %10.4e) done\n", reinterpret_cast<char*>(a.slots)));
  }
}
BENCHMARK(BM_EstimateFormatReqiredSize);

void BM_SwprintfBaseline(benchmark::State& state) {
  wchar_t buf[1024];
  for (auto _ : state) {
    // The standard wide printf needs %ls for a wide string, where the estimate's format uses %s.
    // The result is 57 characters, well within the buffer.
    benchmark::DoNotOptimize(std::swprintf(buf, 1024, L"item %5d of %ls at (%.3f, %10.4e) done\n",
                                           42, kName, 3.25, 3.25));
  }
}
BENCHMARK(BM_SwprintfBaseline);

}  // namespace
}  // namespace Lattix
