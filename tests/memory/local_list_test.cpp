#include <gtest/gtest.h>

#include <lattix/local_list.h>

#include <vector>

#include "memory/allocator_internal.h"
#include "platform/fault_injection.h"
#include "platform/virtual_memory.h"

namespace Lattix {
namespace {

// A value the size of a path element (point, type word, reserved word).
struct Item {
  double x;
  double y;
  std::uint32_t type;
  std::uint64_t reserved;
};
using List = TLocalList<Item>;

std::vector<double> Xs(const List& list) {
  std::vector<double> out;
  for (const Item& it : list) out.push_back(it.x);
  return out;
}

// Walks the list backwards from end() and checks both link directions, the
// count and the sentinel.
void ExpectWellLinked(const List& list) {
  std::size_t n = 0;
  List::TListIterator prev;
  for (List::TListIterator it = list.Begin(); it != list.End(); ++it) {
    ASSERT_EQ(it.Prev(), prev);
    prev = it;
    ++n;
  }
  EXPECT_EQ(n, list.Count());
  EXPECT_EQ(list.End().Prev(), prev);
  EXPECT_TRUE(list.End().Next().IsNull());
  EXPECT_EQ(list.IsEmpty(), list.Begin() == list.End());
}

void Push(List& list, std::initializer_list<double> xs) {
  for (double x : xs) ASSERT_TRUE(list.PushBack(Item{x, -x, 1, 0}));
}

// Every test leaves no block and no reservation behind.
class LocalList : public ::testing::Test {
 protected:
  void SetUp() override {
    m_blocks = AllocatorInternal::LiveBlockCount();
    m_reservations = Platform::ReservationCount();
  }
  void TearDown() override {
    ClearFaultBudget();
    EXPECT_EQ(AllocatorInternal::LiveBlockCount(), m_blocks);
    EXPECT_EQ(Platform::ReservationCount(), m_reservations);
  }
  std::uint64_t m_blocks = 0;
  std::size_t m_reservations = 0;
};

TEST_F(LocalList, PushBackCreatesThePoolLazily) {
  List list;
  EXPECT_EQ(list.GetPool(), nullptr);
  EXPECT_FALSE(list.PoolRequested());
  EXPECT_TRUE(list.Begin() == list.End());
  Push(list, {1, 2, 3});
  ASSERT_NE(list.GetPool(), nullptr);
  EXPECT_TRUE(list.PoolRequested());
  EXPECT_FALSE(list.NotEnoughMemory());
  EXPECT_EQ(Xs(list), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(list.Front().x, 1);
  EXPECT_EQ(list.Back().x, 3);
  EXPECT_EQ((--list.End())->y, -3);
  ExpectWellLinked(list);
}

TEST_F(LocalList, EraseRangeRelinksAndReturnsLast) {
  List list;
  Push(list, {1, 2, 3, 4, 5});
  auto second = list.Begin().Next();
  auto fourth = second.Next().Next();
  EXPECT_EQ(list.EraseRange(second, fourth), fourth);
  EXPECT_EQ(Xs(list), (std::vector<double>{1, 4, 5}));
  ExpectWellLinked(list);
  // Erasing from the first node moves begin.
  EXPECT_EQ(list.EraseRange(list.Begin(), fourth), fourth);
  EXPECT_EQ(list.Begin(), fourth);
  ExpectWellLinked(list);
  // Erasing everything leaves the sentinel as begin with cleared links.
  EXPECT_EQ(list.EraseRange(list.Begin(), list.End()), list.End());
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_TRUE(list.Begin() == list.End());
  EXPECT_TRUE(list.End().Prev().IsNull());
  EXPECT_EQ(list.GetPool()->GetLiveCount(), 0u);
  Push(list, {7});
  EXPECT_EQ(Xs(list), (std::vector<double>{7}));
  ExpectWellLinked(list);
}

TEST_F(LocalList, InsertAndEraseSingleNodes) {
  List list;
  Push(list, {1, 3});
  auto at = list.InsertBefore(list.Begin().Next(), Item{2, 0, 1, 0});
  ASSERT_FALSE(at.IsNull());
  list.InsertBefore(list.Begin(), Item{0, 0, 1, 0});
  EXPECT_EQ(Xs(list), (std::vector<double>{0, 1, 2, 3}));
  EXPECT_EQ(list.Erase(at)->x, 3);
  EXPECT_EQ(list.Erase(list.Begin())->x, 1);
  EXPECT_EQ(Xs(list), (std::vector<double>{1, 3}));
  ExpectWellLinked(list);
}

TEST_F(LocalList, ClearGivesEveryNodeBack) {
  List list;
  for (int i = 0; i < 5000; ++i) list.PushBack(Item{double(i), 0, 1, 0});
  EXPECT_EQ(list.GetPool()->GetLiveCount(), 5000u);
  list.Clear();
  EXPECT_EQ(list.GetPool()->GetLiveCount(), 0u);
  ExpectWellLinked(list);
  List empty;
  empty.Clear();  // no pool: nothing to give back
  EXPECT_EQ(empty.GetPool(), nullptr);
}

TEST_F(LocalList, SpliceMovesNodesWithoutCopying) {
  List a;
  Push(a, {1, 4});
  List b(a.GetPool());
  Push(b, {2, 3});
  Item* node2 = &*b.Begin();
  List empty(a.GetPool());
  a.Splice(a.Begin().Next(), empty);  // nothing happens
  EXPECT_EQ(Xs(a), (std::vector<double>{1, 4}));
  a.Splice(a.Begin().Next(), b);
  EXPECT_EQ(Xs(a), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(&*a.Begin().Next(), node2);
  EXPECT_EQ(b.Count(), 0u);
  ExpectWellLinked(a);
  ExpectWellLinked(b);
  a.Splice(a.End(), a);  // itself: nothing happens
  EXPECT_EQ(a.Count(), 4u);
}

// A list without a pool takes over the other list's pool, so that the moved
// nodes go back where they came from even after the source list is gone.
TEST_F(LocalList, SpliceIntoAListWithoutAPoolSharesThePool) {
  List* source = new List;
  Push(*source, {1, 2, 3});
  auto* pool = source->GetPool();
  List target;
  target.Splice(target.End(), *source);
  EXPECT_EQ(target.GetPool(), pool);
  EXPECT_EQ(pool->GetRefCount(), 2u);
  delete source;
  EXPECT_EQ(pool->GetRefCount(), 1u);
  EXPECT_EQ(Xs(target), (std::vector<double>{1, 2, 3}));
  target.Clear();
  EXPECT_EQ(pool->GetLiveCount(), 0u);
}

// Lists over two different pools: the values are copied into this list's
// nodes and the other list's nodes go back to its own pool.
TEST_F(LocalList, SpliceAcrossPoolsCopies) {
  List a;
  Push(a, {1});
  List b;
  Push(b, {2, 3});
  ASSERT_NE(a.GetPool(), b.GetPool());
  a.Splice(a.End(), b);
  EXPECT_EQ(Xs(a), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(b.Count(), 0u);
  EXPECT_EQ(b.GetPool()->GetLiveCount(), 0u);
  EXPECT_EQ(a.GetPool()->GetLiveCount(), 3u);
  ExpectWellLinked(a);
}

struct CopyCase {
  const char* name;
  int pos;    // index of the insertion position in the target (-1: end)
  int first;  // source range [first, last) in the source list
  int last;   // -1: end
  bool self;  // the source is the target itself
  std::vector<double> expected;
};

class LocalListCopy : public LocalList, public ::testing::WithParamInterface<CopyCase> {};

List::TListIterator At(const List& list, int i) {
  if (i < 0) return list.End();
  auto it = list.Begin();
  while (i-- > 0) ++it;
  return it;
}

TEST_P(LocalListCopy, CopiesTheOriginalRangeInOrder) {
  const CopyCase& c = GetParam();
  List target;
  Push(target, {1, 2, 3});
  List other;
  Push(other, {7, 8, 9});
  const List& source = c.self ? target : other;
  const std::size_t n =
      target.CopyRangeBefore(At(target, c.pos), At(source, c.first), At(source, c.last));
  EXPECT_EQ(Xs(target), c.expected);
  EXPECT_EQ(n, c.expected.size() - 3);
  ExpectWellLinked(target);
  EXPECT_EQ(Xs(other), (std::vector<double>{7, 8, 9}));
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, LocalListCopy,
    ::testing::Values(
        CopyCase{"OtherToEnd", -1, 0, -1, false, {1, 2, 3, 7, 8, 9}},
        CopyCase{"OtherToFront", 0, 1, -1, false, {8, 9, 1, 2, 3}},
        CopyCase{"EmptyRange", 1, 1, 1, false, {1, 2, 3}},
        CopyCase{"SelfToEnd", -1, 0, -1, true, {1, 2, 3, 1, 2, 3}},
        CopyCase{"SelfIntoItsOwnRange", 1, 0, -1, true, {1, 1, 2, 3, 2, 3}},
        CopyCase{"SelfToFront", 0, 1, 3, true, {2, 3, 1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// When nodes run out the copy stops: what was copied stays linked and
// counted, and the list reports the shortage.
TEST_F(LocalList, CopyStopsWhereNodesRunOut) {
  List source;
  for (int i = 0; i < 4000; ++i) source.PushBack(Item{double(i), 0, 1, 0});
  List target;
  Push(target, {-1});  // pool with one committed chunk
  const std::size_t perChunk = 65536 / sizeof(List::TListElement);
  std::size_t copied;
  {
    ScopedFaultBudget budget(0, kFaultCommit | kFaultReserve);
    copied = target.CopyRangeBefore(target.Begin(), source.Begin(), source.End());
  }
  EXPECT_EQ(copied, perChunk - 1);
  EXPECT_EQ(target.Count(), perChunk);
  EXPECT_TRUE(target.NotEnoughMemory());
  ExpectWellLinked(target);
  double expect = 0;
  auto it = target.Begin();
  for (std::size_t i = 0; i < copied; ++i, ++it) ASSERT_EQ(it->x, expect++);
  EXPECT_EQ(it->x, -1);
}

TEST_F(LocalList, NoPoolNoNodes) {
  List list;
  {
    ScopedFaultBudget budget(0, kFaultHeap);  // the pool header cannot be had
    EXPECT_FALSE(list.PushBack(Item{1, 1, 1, 0}));
    EXPECT_TRUE(list.EmplaceBack(Item{2, 2, 1, 0}).IsNull());
  }
  EXPECT_EQ(list.GetPool(), nullptr);
  EXPECT_TRUE(list.PoolRequested());
  EXPECT_TRUE(list.NotEnoughMemory());
  ExpectWellLinked(list);
  // A later attempt may succeed.
  EXPECT_TRUE(list.PushBack(Item{3, 3, 1, 0}));
  EXPECT_FALSE(list.NotEnoughMemory());
}

TEST_F(LocalList, DestroyDropsTheLastPoolReference) {
  auto* pool = List::TPool::Create(100, 100);
  ASSERT_NE(pool, nullptr);
  {
    List a(pool);
    List b(pool);
    EXPECT_EQ(pool->GetRefCount(), 3u);
    Push(a, {1, 2});
    Push(b, {3});
  }
  EXPECT_EQ(pool->GetRefCount(), 1u);
  EXPECT_EQ(pool->GetLiveCount(), 0u);
  List last(pool);
  pool->Release();  // the list holds the only reference now
  Push(last, {4});
  last.Destroy();
  EXPECT_EQ(last.GetPool(), nullptr);
}

// A list in static storage, filled by a static initialiser of this unit and
// given back by its static destructor: the pools and the allocator work
// before main and during static destruction.
struct StaticListUser {
  StaticListUser() {
    for (int i = 0; i < 3000; ++i) list.PushBack(Item{double(i), 0, 1, 0});
  }
  List list;
};
StaticListUser g_staticList;

TEST(LocalListStatic, FilledBeforeMain) {
  EXPECT_EQ(g_staticList.list.Count(), 3000u);
  EXPECT_FALSE(g_staticList.list.NotEnoughMemory());
  double expect = 0;
  for (const Item& it : g_staticList.list) ASSERT_EQ(it.x, expect++);
}

}  // namespace
}  // namespace Lattix
