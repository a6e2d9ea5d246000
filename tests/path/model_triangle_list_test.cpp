// Triangle lists: cells across block boundaries, the iterator, shortage of
// blocks, and the batch hand-over to triangle processors.
#include <lattix/triangle_list.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/fault_injection.h"

namespace Lattix {
namespace {

std::vector<double> Walk(const TriangleList& list) {
  std::vector<double> out;
  TriangleIterator it(list);
  for (TriangleList::DataCoord* c = it.GetFirst(); c != nullptr; c = it.GetNext()) {
    out.push_back(c->coord);
  }
  return out;
}

TEST(TriangleList, NewListHasOneEmptyBlock) {
  TriangleList list;
  EXPECT_EQ(list.get_Size(), 0u);
  EXPECT_EQ(list.get_CoordCount(), 0u);
  EXPECT_EQ(list.GetBlocks().BlockCount(), 1u);
  EXPECT_NE(list.GetPool(), nullptr);
  EXPECT_FALSE(list.NotEnoughMemory());
  TriangleIterator it(list);
  EXPECT_EQ(it.GetFirst(), nullptr);
  EXPECT_EQ(it.GetNext(), nullptr);
}

TEST(TriangleList, RecordHeaderAndCounts) {
  TriangleList list;
  TriangleList::DataCoord* h = list.Push_Back(TriangleList::kTriangles, 6);
  for (int i = 0; i < 6; ++i) list.Push_Back(double(i));
  EXPECT_EQ(list.get_Size(), 7u);
  EXPECT_EQ(list.get_CoordCount(), 6u);
  h->header.count = 8;  // patched later: the coordinate count stays
  EXPECT_EQ(list.get_CoordCount(), 6u);
  TriangleIterator it(list);
  TriangleList::DataCoord* c = it.GetFirst();
  ASSERT_EQ(c, h);
  EXPECT_EQ(c->header.kind, 0u);
  EXPECT_EQ(c->header.count, 8u);
  for (int i = 0; i < 6; ++i) {
    c = it.GetNext();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->coord, double(i));
  }
  EXPECT_EQ(it.GetNext(), nullptr);
  EXPECT_EQ(it.GetNext(), nullptr);
}

// Cell counts around the 511-cell block boundary.
class TriangleListBlocks : public testing::TestWithParam<int> {};

TEST_P(TriangleListBlocks, IterationCrossesBoundariesWithoutGap) {
  const int n = GetParam();
  TriangleList list;
  for (int i = 0; i < n; ++i) list.Push_Back(double(i));
  EXPECT_EQ(list.get_Size(), std::uint64_t(n));
  // A full block is followed at once by a fresh one.
  EXPECT_EQ(list.GetBlocks().BlockCount(), std::uint64_t(n / 511 + 1));
  const std::vector<double> cells = Walk(list);
  ASSERT_EQ(cells.size(), std::size_t(n));
  for (int i = 0; i < n; ++i) EXPECT_EQ(cells[i], double(i));
}

INSTANTIATE_TEST_SUITE_P(Sizes, TriangleListBlocks,
                         testing::Values(1, 510, 511, 512, 1022, 1023, 5000));

TEST(TriangleList, ClearKeepsOneEmptyBlockAndReusesIt) {
  TriangleList list;
  for (int i = 0; i < 1500; ++i) list.Push_Back(1.0);
  list.Push_Back(TriangleList::kStrip, 8);
  list.Clear();
  EXPECT_EQ(list.get_Size(), 0u);
  EXPECT_EQ(list.get_CoordCount(), 0u);
  EXPECT_EQ(list.GetBlocks().BlockCount(), 1u);
  EXPECT_TRUE(Walk(list).empty());
  const std::size_t live = list.GetPool()->GetLiveCount();
  for (int i = 0; i < 1500; ++i) list.Push_Back(2.0);
  list.Clear();
  EXPECT_EQ(list.GetPool()->GetLiveCount(), live);  // the blocks went back
}

TEST(TriangleList, SharedPoolByReference) {
  TriangleList owner;
  TriangleList::BlockPool* pool = owner.GetPool();
  ASSERT_NE(pool, nullptr);
  const std::uint64_t refs = pool->GetRefCount();
  {
    TriangleList other(pool);
    EXPECT_EQ(pool->GetRefCount(), refs + 1);
    other.Push_Back(3.0);
    EXPECT_EQ(Walk(other), std::vector<double>{3.0});
  }
  EXPECT_EQ(pool->GetRefCount(), refs);
}

// When no block can be had the stored cells stay a prefix of those pushed,
// nothing is written past a block, and headers land in a scratch cell.
TEST(TriangleList, ShortageDropsTheRestSafely) {
  TriangleList list;
  // Use up the pool's first chunk of blocks so that the next block needs a
  // new chunk.
  const std::size_t perChunk = list.GetPool()->GetObjectsPerChunk();
  const int pushes = int(perChunk * 511 + 2000);
  {
    ScopedFaultBudget budget(0);
    for (int i = 0; i < pushes; ++i) {
      if (i % 100 == 0) {
        TriangleList::DataCoord* h = list.Push_Back(TriangleList::kFan, 99);
        ASSERT_NE(h, nullptr);
        h->header.count = 4;  // always safe to write
      } else {
        list.Push_Back(double(i));
      }
    }
  }
  EXPECT_TRUE(list.NotEnoughMemory());
  EXPECT_EQ(list.get_Size(), std::uint64_t(pushes));
  std::vector<double> cells;
  TriangleIterator it(list);
  int stored = 0;
  for (TriangleList::DataCoord* c = it.GetFirst(); c != nullptr; c = it.GetNext(), ++stored) {
    if (stored % 100 != 0) EXPECT_EQ(c->coord, double(stored));
  }
  EXPECT_GT(stored, 0);
  EXPECT_LT(stored, pushes);
  EXPECT_EQ(stored % 511, 0);  // whole blocks only
  list.Clear();
}

TEST(TriangleList, NoPoolAtAll) {
  ScopedFaultBudget budget(0);
  TriangleList list;
  EXPECT_TRUE(list.NotEnoughMemory());
  list.Push_Back(1.0);
  TriangleList::DataCoord* h = list.Push_Back(TriangleList::kTriangles, 6);
  ASSERT_NE(h, nullptr);
  h->header.count = 0;
  EXPECT_EQ(list.get_Size(), 2u);
  EXPECT_EQ(list.get_CoordCount(), 6u);
  TriangleIterator it(list);
  EXPECT_EQ(it.GetFirst(), nullptr);
}

// A processor that records what it received and answers from a script.
class RecordingProcessor : public TriangleProcessor {
 public:
  RecordingProcessor(std::uint32_t batch, HRESULT answerAt, int stopCall)
      : m_batch(batch), m_answer(answerAt), m_stopCall(stopCall) {}
  std::uint32_t GetBatchSize() override {
    ++batchQueries;
    return m_batch;
  }
  HRESULT Process(TriangleList& list) override {
    sizes.push_back(list.get_Size());
    return int(sizes.size()) == m_stopCall ? m_answer : S_OK;
  }
  int batchQueries = 0;
  std::vector<std::uint64_t> sizes;

 private:
  std::uint32_t m_batch;
  HRESULT m_answer;
  int m_stopCall;
};

// A producer as the stroker runs one: each element writes one triangle
// record (7 cells).
HRESULT Produce(TriangleProcessor* proc, TriangleList& list, int elements, int* done) {
  TriangleBatch batch(proc, list);
  for (int e = 0; e < elements; ++e) {
    const HRESULT hr = batch.BeforeElement();
    if (hr != S_OK) return hr;
    list.Push_Back(TriangleList::kTriangles, 6);
    for (int k = 0; k < 6; ++k) list.Push_Back(double(e));
    ++*done;
  }
  return batch.Finish();
}

TEST(TriangleBatch, ZeroThresholdHandsOverBeforeEveryElementAndAtEnd) {
  RecordingProcessor proc(0, S_OK, -1);
  TriangleList list;
  int done = 0;
  EXPECT_EQ(Produce(&proc, list, 3, &done), S_OK);
  EXPECT_EQ(proc.batchQueries, 1);
  EXPECT_EQ(proc.sizes, (std::vector<std::uint64_t>{0, 7, 7, 7}));
  EXPECT_EQ(list.get_Size(), 0u);
}

TEST(TriangleBatch, LargeThresholdHandsOverOnceAtTheEnd) {
  RecordingProcessor proc(1000, S_OK, -1);
  TriangleList list;
  int done = 0;
  EXPECT_EQ(Produce(&proc, list, 10, &done), S_OK);
  EXPECT_EQ(proc.sizes, (std::vector<std::uint64_t>{70}));
  RecordingProcessor empty(1000, S_OK, -1);
  EXPECT_EQ(Produce(&empty, list, 0, &done), S_OK);
  EXPECT_EQ(empty.sizes, (std::vector<std::uint64_t>{0}));  // even when empty
}

TEST(TriangleBatch, ThresholdAndStopAnswer) {
  RecordingProcessor proc(14, 5, 2);  // answers 5 on its second call
  TriangleList list;
  int done = 0;
  EXPECT_EQ(Produce(&proc, list, 10, &done), 5);
  EXPECT_EQ(proc.sizes, (std::vector<std::uint64_t>{14, 14}));
  EXPECT_EQ(done, 4);
  EXPECT_EQ(list.get_Size(), 0u);  // cleared after the stopping hand-over too
}

TEST(TriangleBatch, WithoutProcessorEverythingStays) {
  TriangleList list;
  int done = 0;
  EXPECT_EQ(Produce(nullptr, list, 10, &done), S_OK);
  EXPECT_EQ(list.get_Size(), 70u);
}

TEST(TriangleBatch, ExhaustedListAnswersOutOfMemory) {
  RecordingProcessor proc(0, S_OK, -1);
  ScopedFaultBudget budget(0);
  TriangleList list;  // no pool could be made
  int done = 0;
  EXPECT_EQ(Produce(&proc, list, 3, &done), E_OUTOFMEMORY);
  EXPECT_TRUE(proc.sizes.empty());  // Process is never called
  EXPECT_EQ(done, 0);
}

class PairProcessor : public TexturedTriangleProcessor {
 public:
  std::uint32_t GetBatchSize() override { return 10; }
  HRESULT Process(TriangleList& first, TriangleList& second) override {
    calls.push_back({first.get_Size(), second.get_Size()});
    return S_OK;
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
};

TEST(TexturedTriangleBatch, BothListsTogether) {
  PairProcessor proc;
  TriangleList device, texture;
  TexturedTriangleBatch batch(&proc, device, texture);
  for (int e = 0; e < 3; ++e) {
    ASSERT_EQ(batch.BeforeElement(), S_OK);
    for (int k = 0; k < 9; ++k) device.Push_Back(1.0);  // 3 points of (x, y, v)
    for (int k = 0; k < 6; ++k) texture.Push_Back(2.0);
  }
  EXPECT_EQ(batch.Finish(), S_OK);
  using P = std::pair<std::uint64_t, std::uint64_t>;
  // 9 < 10 before the second element; 18 >= 10 before the third; then the end.
  EXPECT_EQ(proc.calls, (std::vector<P>{{18, 12}, {9, 6}}));
  EXPECT_EQ(device.get_Size(), 0u);
  EXPECT_EQ(texture.get_Size(), 0u);
}

}  // namespace
}  // namespace Lattix
