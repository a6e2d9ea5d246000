// The library allocator and pools against the system allocator.
#include <benchmark/benchmark.h>

#include <lattix/local_list.h>
#include <lattix/memory.h>

#include <cstdlib>
#include <cstring>
#include <list>
#include <random>
#include <vector>

namespace {

// Sizes of small working allocations (path arrays, engine records, exact
// numbers): 8 to 512 bytes, skewed towards the small end.
std::vector<std::size_t> SmallSizes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::size_t> sizes(n);
  for (auto& s : sizes) {
    const unsigned r = rng() % 100;
    s = r < 60 ? 8 + rng() % 56 : r < 90 ? 64 + rng() % 192 : 256 + rng() % 256;
  }
  return sizes;
}

struct LattixHeap {
  static void* Alloc(std::size_t n) { return Lattix::Malloc(n); }
  static void* Resize(void* p, std::size_t n) { return Lattix::Realloc(p, n); }
  static void Release(void* p) { Lattix::Free(p); }
};
struct SystemHeap {
  static void* Alloc(std::size_t n) { return std::malloc(n); }
  static void* Resize(void* p, std::size_t n) { return std::realloc(p, n); }
  static void Release(void* p) { std::free(p); }
};

// A working set of 256 live blocks: each step frees one at random and
// allocates a new one of another size in its place.
template <class Heap>
void BM_MallocFree(benchmark::State& state) {
  const std::vector<std::size_t> sizes = SmallSizes(4096, 7 + state.thread_index());
  std::vector<void*> live(256, nullptr);
  std::mt19937 rng(11 + state.thread_index());
  std::size_t i = 0;
  for (void*& p : live) p = Heap::Alloc(sizes[i++ % sizes.size()]);
  for (auto _ : state) {
    void*& slot = live[rng() & 255];
    Heap::Release(slot);
    slot = Heap::Alloc(sizes[i++ & 4095]);
    std::memset(slot, 0, 8);
    benchmark::DoNotOptimize(slot);
  }
  for (void* p : live) Heap::Release(p);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_MallocFree, LattixHeap);
BENCHMARK_TEMPLATE(BM_MallocFree, SystemHeap);
BENCHMARK_TEMPLATE(BM_MallocFree, LattixHeap)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(BM_MallocFree, SystemHeap)->Threads(8)->UseRealTime();

// A growing array: 16 bytes grown by 16 up to 4 KiB, then released.
template <class Heap>
void BM_ReallocGrow(benchmark::State& state) {
  for (auto _ : state) {
    void* p = nullptr;
    for (std::size_t n = 16; n <= 4096; n += 16) {
      p = Heap::Resize(p, n);
      static_cast<unsigned char*>(p)[n - 1] = 1;
    }
    benchmark::DoNotOptimize(p);
    Heap::Release(p);
  }
  state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK_TEMPLATE(BM_ReallocGrow, LattixHeap);
BENCHMARK_TEMPLATE(BM_ReallocGrow, SystemHeap);
BENCHMARK_TEMPLATE(BM_ReallocGrow, LattixHeap)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(BM_ReallocGrow, SystemHeap)->Threads(8)->UseRealTime();

// A path node: point, type word, reserved word, plus the two list links.
struct Node {
  Node* prev;
  Node* next;
  double x, y;
  std::uint32_t type;
  std::uint64_t reserved;
};

// 100000 nodes taken and given back in a scrambled order, as an engine run
// does with its vertices.
void BM_PoolAllocate(benchmark::State& state) {
  Lattix::THeapMngr<Node> pool(100000, 100);
  std::vector<Node*> nodes(100000);
  std::mt19937 rng(3);
  std::vector<std::size_t> order(nodes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), rng);
  for (auto _ : state) {
    for (auto& n : nodes) {
      n = pool.Allocate();
      n->x = 1;
    }
    for (std::size_t i : order) pool.Deallocate(nodes[i]);
  }
  state.SetItemsProcessed(state.iterations() * nodes.size());
}
BENCHMARK(BM_PoolAllocate);

void BM_NewDelete(benchmark::State& state) {
  std::vector<Node*> nodes(100000);
  std::mt19937 rng(3);
  std::vector<std::size_t> order(nodes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), rng);
  for (auto _ : state) {
    for (auto& n : nodes) {
      n = new Node;
      n->x = 1;
    }
    for (std::size_t i : order) delete nodes[i];
  }
  state.SetItemsProcessed(state.iterations() * nodes.size());
}
BENCHMARK(BM_NewDelete);

struct Element {
  double x, y;
  std::uint32_t type;
  std::uint64_t reserved;
};

// Building and clearing a 100000-node path list, against std::list.
void BM_LocalListBuild(benchmark::State& state) {
  Lattix::TLocalList<Element> list;
  for (auto _ : state) {
    for (int i = 0; i < 100000; ++i) list.PushBack(Element{double(i), 0.5, 1, 0});
    benchmark::DoNotOptimize(list.Back());
    list.Clear();
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_LocalListBuild);

void BM_StdListBuild(benchmark::State& state) {
  std::list<Element> list;
  for (auto _ : state) {
    for (int i = 0; i < 100000; ++i) list.push_back(Element{double(i), 0.5, 1, 0});
    benchmark::DoNotOptimize(list.back());
    list.clear();
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_StdListBuild);

// Copying a 100000-node list into another sharing the pool.
void BM_LocalListCopy(benchmark::State& state) {
  Lattix::TLocalList<Element> source;
  for (int i = 0; i < 100000; ++i) source.PushBack(Element{double(i), 0.5, 1, 0});
  Lattix::TLocalList<Element> target(source.GetPool());
  for (auto _ : state) {
    target.CopyRangeBefore(target.End(), source.Begin(), source.End());
    target.Clear();
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_LocalListCopy);

void BM_StdListCopy(benchmark::State& state) {
  std::list<Element> source;
  for (int i = 0; i < 100000; ++i) source.push_back(Element{double(i), 0.5, 1, 0});
  for (auto _ : state) {
    std::list<Element> target(source);
    benchmark::DoNotOptimize(target.back());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_StdListCopy);

// Reference-counted buffers of 4 KiB (run-time heap) and 1 MiB (virtual
// memory), against malloc of the same sizes.
void BM_MemoryBufferNew(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    Lattix::MemoryBuffer* b = Lattix::MemoryBuffer::New(size);
    static_cast<unsigned char*>(b->GetPtr())[0] = 1;
    benchmark::DoNotOptimize(b);
    b->Release();
  }
}
BENCHMARK(BM_MemoryBufferNew)->Arg(4096)->Arg(1 << 20);

void BM_MallocBuffer(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    void* p = std::malloc(size);
    static_cast<unsigned char*>(p)[0] = 1;
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
}
BENCHMARK(BM_MallocBuffer)->Arg(4096)->Arg(1 << 20);

}  // namespace
