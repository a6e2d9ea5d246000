// Path model: building, copying and appending large paths, against a plain
// std::vector<PathElement>; triangle list pushes and walks against a
// std::vector<double>.
#include <lattix/linear_path.h>
#include <lattix/simple_path.h>
#include <lattix/triangle_list.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace Lattix;

// Size of every path here. FillLinear cuts its points into figures of 1000, so keep this a
// multiple of 1000.
constexpr std::size_t kNodes = 1000000;

// A wavy outline: figures of 100 elements, lines and cubics alternating, so
// that a third of the elements are lines and the rest cubic nodes.
void BuildPath(SimplePath& p, std::size_t nodes) {
  std::size_t n = 0;
  double x = 0;
  while (n < nodes) {
    p.MoveTo({x, 0});
    ++n;
    for (int k = 0; k < 25 && n < nodes; ++k) {
      x += 1;
      p.LineTo({x, std::sin(x)});
      p.BezierTo({x + 0.25, 1}, {x + 0.5, -1}, {x + 1, 0});
      // Moves x to the end point of the cubic just added, where the next line or figure starts.
      x += 1;
      n += 4;
    }
    p.CloseFigure();
  }
}

// Mirrors BuildPath element for element; change both together, or the path and vector timings no
// longer describe the same work.
void BuildVector(std::vector<PathElement>& v, std::size_t nodes) {
  std::size_t n = 0;
  double x = 0;
  while (n < nodes) {
    v.push_back({{x, 0}, PathElementMove, 0});
    ++n;
    for (int k = 0; k < 25 && n < nodes; ++k) {
      x += 1;
      v.push_back({{x, std::sin(x)}, PathElementLine, 0});
      v.push_back({{x + 0.25, 1}, PathElementCubic, 0});
      v.push_back({{x + 0.5, -1}, PathElementCubic, 0});
      v.push_back({{x + 1, 0}, PathElementCubic, 0});
      x += 1;
      n += 4;
    }
    // Closing a figure adds no element: the flag is set on its last one. The vector cannot be
    // empty here, as the move was pushed above.
    v.back().type |= kPathCloseFlag;
  }
}

void BM_SimplePathBuild(benchmark::State& state) {
  SimplePath p;
  for (auto _ : state) {
    // The path lives outside the loop and is emptied on each pass, so elements do not pile up from
    // one build to the next.
    p.Clear();
    BuildPath(p, kNodes);
    benchmark::DoNotOptimize(p.get_Size());
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_SimplePathBuild)->Unit(benchmark::kMillisecond);

void BM_VectorBuild(benchmark::State& state) {
  std::vector<PathElement> v;
  for (auto _ : state) {
    v.clear();  // keeps its capacity, as a cleared path keeps its pool
    BuildVector(v, kNodes);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_VectorBuild)->Unit(benchmark::kMillisecond);

void BM_SimplePathCopyTo(benchmark::State& state) {
  SimplePath src;
  BuildPath(src, kNodes);
  // Both paths draw on the element allocator of src. Since src is declared first, it is destroyed
  // after dst.
  SimplePath dst(src.get_PathElementAllocatorPtr());
  for (auto _ : state) {
    src.CopyTo(&dst);
    benchmark::DoNotOptimize(dst.get_Size());
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_SimplePathCopyTo)->Unit(benchmark::kMillisecond);

void BM_VectorCopy(benchmark::State& state) {
  std::vector<PathElement> src;
  BuildVector(src, kNodes);
  std::vector<PathElement> dst;
  for (auto _ : state) {
    // Replaces the old contents and reuses the capacity, so only the first pass has to allocate.
    dst.assign(src.begin(), src.end());
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_VectorCopy)->Unit(benchmark::kMillisecond);

// The factors satisfy 0.8^2 + 0.6^2 = 1, so lengths are kept: a rotation plus a shift.
const Transformation2D kRotate{0.8, -0.6, 10, 0.6, 0.8, -5};

void BM_SimplePathAddPathTransformed(benchmark::State& state) {
  SimplePath src;
  BuildPath(src, kNodes);
  SimplePath dst(src.get_PathElementAllocatorPtr());
  for (auto _ : state) {
    // AddPath appends, so without this clear dst would gain another million elements on each pass.
    dst.Clear();
    dst.AddPath(&src, kRotate);
    benchmark::DoNotOptimize(dst.get_Size());
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_SimplePathAddPathTransformed)->Unit(benchmark::kMillisecond);

void BM_VectorAppendTransformed(benchmark::State& state) {
  std::vector<PathElement> src;
  BuildVector(src, kNodes);
  std::vector<PathElement> dst;
  for (auto _ : state) {
    dst.clear();
    for (const PathElement& el : src) {
      // Copies the whole element so that the type, with its close flag, and the reserved word
      // survive; only the point is replaced.
      PathElement out = el;
      out.point = kRotate.Apply(el.point);
      dst.push_back(out);
    }
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_VectorAppendTransformed)->Unit(benchmark::kMillisecond);

void BM_SimplePathAddPath(benchmark::State& state) {
  SimplePath src;
  BuildPath(src, kNodes);
  SimplePath dst(src.get_PathElementAllocatorPtr());
  for (auto _ : state) {
    dst.Clear();
    dst.AddPath(&src);
    benchmark::DoNotOptimize(dst.get_Size());
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_SimplePathAddPath)->Unit(benchmark::kMillisecond);

// A LinearPath of 1,000,000 points in figures of 1000, converted to a
// SimplePath and back.
void FillLinear(LinearPath& lp, unsigned points) {
  const unsigned figures = points / 1000;
  lp.ReserveMemory(points, figures, false);
  for (unsigned i = 0; i < points; ++i) lp.Begin()[i] = DPoint{double(i % 1000), std::cos(double(i))};
  for (unsigned f = 0; f < figures; ++f) {
    // Index of the first point of the figure: figure 3 starts at point 3000. Odd figures are
    // marked closed and even ones open, so that conversions meet both kinds.
    lp.FigureIndexBegin()[f] = f * 1000;
    lp.CloseFlagsBegin()[f] = (f & 1) != 0;
  }
  lp.SetPointCount(points);
  lp.SetFigureCount(figures);
}

void BM_LinearPathToSimplePath(benchmark::State& state) {
  LinearPath lp;
  FillLinear(lp, kNodes);
  SimplePath sp;
  for (auto _ : state) {
    lp.CopyTo(sp);
    benchmark::DoNotOptimize(sp.get_Size());
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_LinearPathToSimplePath)->Unit(benchmark::kMillisecond);

void BM_LinearPathAssignSimplePath(benchmark::State& state) {
  LinearPath lp;
  FillLinear(lp, kNodes);
  SimplePath sp;
  // The source path is prepared once, outside the timed loop, so only the conversion back is
  // measured.
  lp.CopyTo(sp);
  LinearPath back;
  for (auto _ : state) {
    back.AssignSimplePath(sp);
    benchmark::DoNotOptimize(back.PointCount());
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_LinearPathAssignSimplePath)->Unit(benchmark::kMillisecond);

// Triangle output as a stroker writes it: records of one triangle (a header
// and six coordinates), 1,000,000 cells, then one walk over all of them.
constexpr std::size_t kCells = 1000000;

void BM_TriangleListPushIterate(benchmark::State& state) {
  TriangleList list;
  for (auto _ : state) {
    list.Clear();
    // Integer division gives 142857 records of seven cells, 999,999 cells in all; the items count
    // below uses the same rounded figure.
    for (std::size_t i = 0; i < kCells / 7; ++i) {
      // The header announces six coordinates, so exactly six pushes must follow it.
      list.Push_Back(TriangleList::kTriangles, 6);
      for (int k = 0; k < 6; ++k) list.Push_Back(double(i + k));
    }
    double sum = 0;
    TriangleIterator it(list);
    // The walk ends when the iterator returns null, which also covers an empty list.
    for (TriangleList::DataCoord* c = it.GetFirst(); c != nullptr; c = it.GetNext()) {
      sum += c->coord;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * (kCells / 7) * 7);
}
BENCHMARK(BM_TriangleListPushIterate)->Unit(benchmark::kMillisecond);

void BM_VectorPushIterate(benchmark::State& state) {
  std::vector<double> v;
  for (auto _ : state) {
    v.clear();
    for (std::size_t i = 0; i < kCells / 7; ++i) {
      double header;
      const std::uint32_t h[2] = {0, 6};
      static_assert(sizeof h == sizeof header);
      // Packs two 32-bit words into one double-sized cell by copying bytes, which avoids breaking
      // the aliasing rules as a pointer cast would.
      __builtin_memcpy(&header, h, sizeof header);
      v.push_back(header);
      for (int k = 0; k < 6; ++k) v.push_back(double(i + k));
    }
    double sum = 0;
    // Unlike a walk that tells records apart, this sums the header cells too. Read as doubles they
    // are subnormal (about 1.3e-313 on a little-endian machine), far too small to change the
    // total.
    for (double d : v) sum += d;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * (kCells / 7) * 7);
}
BENCHMARK(BM_VectorPushIterate)->Unit(benchmark::kMillisecond);

}  // namespace
