// LinearPath container: storage (inline, owned, caller arrays, caller
// buffer with guards), conversion to and from SimplePath, appending,
// swapping, bounds, reversal and the rectangle test.
#include <lattix/linear_path.h>
#include <lattix/simple_path.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "path/model_test_util.h"
#include "platform/fault_injection.h"

namespace Lattix {
namespace {

constexpr std::uint32_t M = PathElementMove;
constexpr std::uint32_t L = PathElementLine;
constexpr std::uint32_t X = kPathCloseFlag;

// Appends one figure of the given points to a LinearPath.
void AddFigure(LinearPath& lp, std::initializer_list<DPoint> pts, bool closed) {
  const unsigned pc = lp.PointCount(), fc = lp.FigureCount();
  ASSERT_EQ(lp.ReserveMemory(pc + unsigned(pts.size()), fc + 1, true), S_OK);
  unsigned i = pc;
  for (const DPoint& p : pts) lp.Begin()[i++] = p;
  lp.FigureIndexBegin()[fc] = pc;
  lp.CloseFlagsBegin()[fc] = closed;
  lp.SetPointCount(i);
  lp.SetFigureCount(fc + 1);
}

std::vector<DPoint> Points(const LinearPath& lp) {
  return std::vector<DPoint>(lp.Begin(), lp.Begin() + lp.PointCount());
}

TEST(LinearPath, NewPathUsesInlineStorage) {
  LinearPath lp;
  EXPECT_EQ(lp.get_Version(), 256u);
  EXPECT_EQ(lp.get_Flags(), 9u);
  EXPECT_EQ(lp.get_CacheState(), 0u);
  EXPECT_TRUE(lp.get_CachedBounds().IsEmpty());
  EXPECT_EQ(lp.PointCapacity(), 5u);
  EXPECT_EQ(lp.FigureCapacity(), 16u);
  const DPoint* inlinePoints = lp.Begin();
  const unsigned* inlineStarts = lp.FigureIndexBegin();
  {
    ScopedFaultBudget budget(0);  // nothing may allocate within the inline room
    EXPECT_EQ(lp.ReserveMemory(5, 16, true), S_OK);
    AddFigure(lp, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 2}}, true);
    EXPECT_EQ(budget.Calls(), 0u);
  }
  EXPECT_EQ(lp.Begin(), inlinePoints);
  EXPECT_EQ(lp.FigureIndexBegin(), inlineStarts);
  // The sixth point moves the five inline points to an owned block.
  ASSERT_EQ(lp.ReserveMemory(6, 1, true), S_OK);
  EXPECT_NE(lp.Begin(), inlinePoints);
  EXPECT_EQ(lp.PointCapacity(), 6u);
  EXPECT_EQ(Points(lp), (std::vector<DPoint>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 2}}));
  EXPECT_EQ(lp.FigureIndexBegin(), inlineStarts);  // figures still fit inline
  lp.Clear(true);
  EXPECT_EQ(lp.Begin(), inlinePoints);
  EXPECT_EQ(lp.PointCapacity(), 5u);
  EXPECT_EQ(lp.get_Flags(), 0u);
  EXPECT_EQ(lp.get_CacheState(), 2u);
}

TEST(LinearPath, ReserveWithoutKeepAndFailures) {
  LinearPath lp;
  AddFigure(lp, {{1, 1}, {2, 2}}, false);
  ASSERT_EQ(lp.ReserveMemory(3, 1, false), S_OK);  // within capacity: counts 0 only
  EXPECT_EQ(lp.PointCount(), 0u);
  EXPECT_EQ(lp.FigureCount(), 0u);
  EXPECT_EQ(lp.PointCapacity(), 5u);

  AddFigure(lp, {{1, 1}, {2, 2}}, false);
  {
    ScopedFaultBudget budget(0);
    EXPECT_EQ(lp.ReserveMemory(100, 1, true), E_OUTOFMEMORY);
  }
  EXPECT_EQ(Points(lp), (std::vector<DPoint>{{1, 1}, {2, 2}}));  // kept on failure
  EXPECT_EQ(lp.PointCapacity(), 5u);
  {
    ScopedFaultBudget budget(1);  // the figure starts succeed, the flags fail
    EXPECT_EQ(lp.ReserveMemory(2, 100, true), E_OUTOFMEMORY);
  }
  EXPECT_EQ(lp.FigureCapacity(), 16u);
  EXPECT_EQ(lp.FigureIndexBegin()[0], 0u);
  {
    ScopedFaultBudget budget(0);
    EXPECT_EQ(lp.ReserveMemory(100, 1, false), E_OUTOFMEMORY);
  }
  EXPECT_EQ(lp.PointCapacity(), 0u);  // no point array until the next reservation
  EXPECT_EQ(lp.PointCount(), 0u);
  EXPECT_EQ(lp.ReserveMemory(100, 1, false), S_OK);
  EXPECT_EQ(lp.PointCapacity(), 100u);
}

TEST(LinearPath, CallerArraysAreDefaults) {
  DPoint pts[3];
  unsigned starts[2];
  bool flags[2];
  LinearPath lp(pts, 3, starts, flags, 2);
  EXPECT_EQ(lp.Begin(), pts);
  EXPECT_EQ(lp.FigureIndexBegin(), starts);
  EXPECT_EQ(lp.CloseFlagsBegin(), flags);
  AddFigure(lp, {{1, 2}, {3, 4}, {5, 6}}, true);
  EXPECT_EQ(pts[2], (DPoint{5, 6}));
  AddFigure(lp, {{7, 8}}, false);  // outgrows the caller's points
  EXPECT_NE(lp.Begin(), pts);
  lp.Clear(true);
  EXPECT_EQ(lp.Begin(), pts);
  EXPECT_EQ(lp.PointCapacity(), 3u);

  DPoint only[4];
  LinearPath half(only, 4, nullptr, flags, 9);  // figure arrays need both
  EXPECT_EQ(half.Begin(), only);
  EXPECT_EQ(half.FigureCapacity(), 16u);
}

// A caller buffer laid out as points, guard point, starts, guard word,
// flags, guard byte.
TEST(LinearPath, ReserveMemoryExLayoutAndGuards) {
  alignas(16) unsigned char buf[400];
  std::memset(buf, 0, sizeof buf);
  LinearPath lp;
  const std::size_t exact = (20 + 1) * 16 + (10 + 1) * 5;  // 391
  ASSERT_EQ(lp.ReserveMemoryEx(20, 10, buf, exact), S_OK);
  EXPECT_EQ(static_cast<void*>(lp.Begin()), buf);
  EXPECT_EQ(lp.PointCapacity(), 20u);
  EXPECT_EQ(lp.FigureCapacity(), 10u);
  double gx, gy;
  std::memcpy(&gx, buf + 320, 8);
  std::memcpy(&gy, buf + 328, 8);
  EXPECT_EQ(gx, 1973.1973);
  EXPECT_EQ(gy, 7319.7319);
  EXPECT_EQ(static_cast<void*>(lp.FigureIndexBegin()), buf + 336);
  std::uint32_t gw;
  std::memcpy(&gw, buf + 376, 4);
  EXPECT_EQ(gw, 0x19737391u);
  EXPECT_EQ(static_cast<void*>(lp.CloseFlagsBegin()), buf + 380);
  EXPECT_EQ(buf[390], 118);
  EXPECT_EQ(lp.get_CacheState(), 2u);

  // Filling the arrays to capacity leaves the guards intact.
  for (unsigned f = 0; f < 10; ++f) {
    lp.FigureIndexBegin()[f] = 2 * f;
    lp.CloseFlagsBegin()[f] = true;
    lp.Begin()[2 * f] = DPoint{double(f), 0};
    lp.Begin()[2 * f + 1] = DPoint{double(f), 1};
  }
  lp.SetPointCount(20);
  lp.SetFigureCount(10);
  std::memcpy(&gw, buf + 376, 4);
  EXPECT_EQ(gw, 0x19737391u);
  EXPECT_EQ(buf[390], 118);
  std::memcpy(&gx, buf + 320, 8);
  EXPECT_EQ(gx, 1973.1973);
}

TEST(LinearPath, ReserveMemoryExFallbacks) {
  alignas(16) unsigned char buf[400];
  {
    // One byte short for the figure part: the points go into the buffer,
    // the figures stay on their inline arrays (10 fit).
    LinearPath lp;
    ASSERT_EQ(lp.ReserveMemoryEx(20, 10, buf, 390), S_OK);
    EXPECT_EQ(static_cast<void*>(lp.Begin()), buf);
    EXPECT_NE(static_cast<void*>(lp.FigureIndexBegin()), buf + 336);
    EXPECT_EQ(lp.FigureCapacity(), 16u);
  }
  {
    // Figures beyond the inline room come from the heap instead.
    LinearPath lp;
    ASSERT_EQ(lp.ReserveMemoryEx(20, 40, buf, 400), S_OK);
    EXPECT_EQ(static_cast<void*>(lp.Begin()), buf);
    EXPECT_EQ(lp.FigureCapacity(), 40u);
    const auto* f = reinterpret_cast<unsigned char*>(lp.FigureIndexBegin());
    EXPECT_TRUE(f < buf || f >= buf + sizeof buf);
  }
  {
    // Not larger than what the present capacities occupy (5*16 + 16*5 = 160).
    LinearPath lp;
    ASSERT_EQ(lp.ReserveMemoryEx(2, 2, buf, 160), S_OK);
    EXPECT_NE(static_cast<void*>(lp.Begin()), buf);
    ASSERT_EQ(lp.ReserveMemoryEx(2, 2, buf, 161), S_OK);
    EXPECT_EQ(static_cast<void*>(lp.Begin()), buf);
  }
  {
    LinearPath lp;
    EXPECT_EQ(lp.ReserveMemoryEx(2, 2, nullptr, 1000), S_OK);
    EXPECT_EQ(lp.PointCapacity(), 5u);
  }
  {
    // A buffer too small even for the points: plain reservation.
    LinearPath lp;
    ScopedFaultBudget budget(0);
    EXPECT_EQ(lp.ReserveMemoryEx(30, 1, buf, 200), E_OUTOFMEMORY);
  }
}

// One buffer reserved twice: first for 10 points and 10 figures (all three
// arrays inside), then for 100 points with room for the points only.  The
// new point array covers the bytes where the figures sat; the figures must
// move off them, or writing the points overwrites the figure starts.
TEST(LinearPath, ReserveMemoryExAgainNeverOverlapsArrays) {
  alignas(16) unsigned char buf[2048];
  LinearPath lp;
  ASSERT_EQ(lp.ReserveMemoryEx(10, 10, buf, sizeof buf), S_OK);
  ASSERT_EQ(static_cast<void*>(lp.FigureIndexBegin()), buf + 11 * 16);
  ASSERT_EQ(lp.ReserveMemoryEx(100, 10, buf, 101 * 16 + 10), S_OK);
  ASSERT_EQ(static_cast<void*>(lp.Begin()), buf);
  ASSERT_GE(lp.FigureCapacity(), 10u);

  lp.FigureIndexBegin()[0] = 0;
  lp.CloseFlagsBegin()[0] = true;
  lp.SetFigureCount(1);
  for (unsigned i = 0; i < 100; ++i) lp.Begin()[i] = DPoint{double(i) + 0.5, -double(i)};
  lp.SetPointCount(100);
  EXPECT_EQ(lp.FigureIndexBegin()[0], 0u);
  EXPECT_TRUE(lp.CloseFlagsBegin()[0]);
  EXPECT_EQ(lp.GetFigurePointCount(0), 100u);
  const auto* starts = reinterpret_cast<const unsigned char*>(lp.FigureIndexBegin());
  const auto* flags = reinterpret_cast<const unsigned char*>(lp.CloseFlagsBegin());
  EXPECT_TRUE(starts >= buf + 101 * 16 || starts + 10 * 4 <= buf);
  EXPECT_TRUE(flags >= buf + 101 * 16 || flags + 10 <= buf);
}

// Fixture: a LinearPath of an open polyline (0,0)-(1,0)-(1,1), a closed
// triangle (5,5) (6,5) (5,6) and a closed one-point figure (9,9).
class LinearPathConvert : public testing::Test {
 protected:
  void SetUp() override {
    AddFigure(lp, {{0, 0}, {1, 0}, {1, 1}}, false);
    AddFigure(lp, {{5, 5}, {6, 5}, {5, 6}}, true);
    AddFigure(lp, {{9, 9}}, true);
    lp.put_FillMode(PathFillModeWinding);
    lp.SetExactBounds(DRect{0, 0, 9, 9});
  }
  LinearPath lp;
};

TEST_F(LinearPathConvert, CopyToSimplePath) {
  SimplePath sp;
  sp.LineTo({100, 100});
  ASSERT_EQ(lp.CopyTo(sp), S_OK);
  EXPECT_EQ(Nodes(sp), (std::vector<NodeView>{
                           {M, 0, 0}, {L, 1, 0}, {L, 1, 1}, {M, 5, 5}, {L, 6, 5}, {L | X, 5, 6}}));
  EXPECT_EQ(sp.GetOpenFigureCntr(), 1u);
  EXPECT_EQ(sp.get_Flags(), lp.get_Flags());
  // The dropped point (9, 9) is outside the nodes: the copy must not claim
  // the source's bounds (0, 0, 9, 9) as its own.
  EXPECT_TRUE(sp.AreCachedBoundsValid());
  DRect r;
  sp.GetBounds(r);
  EXPECT_PRED2(SameRect, r, (DRect{0, 0, 6, 6}));

  // Nothing dropped: the cached bounds come along as they are.
  LinearPath whole;
  AddFigure(whole, {{0, 0}, {2, 0}, {2, 3}}, true);
  whole.SetExactBounds(DRect{0, 0, 2, 3});
  ASSERT_EQ(whole.CopyTo(sp), S_OK);
  EXPECT_EQ(sp.get_CacheState(), 2u);
  EXPECT_PRED2(SameRect, sp.get_CachedBounds(), (DRect{0, 0, 2, 3}));
}

TEST_F(LinearPathConvert, CopyToSimplePathOutOfMemory) {
  ScopedFaultBudget budget(0, kFaultHeap);
  SimplePath fresh;  // its pool header cannot be had
  EXPECT_EQ(lp.CopyTo(fresh), E_OUTOFMEMORY);
  EXPECT_TRUE(fresh.IsEmpty());
  EXPECT_EQ(fresh.get_Flags(), 0u);
  EXPECT_EQ(fresh.get_CacheState(), 2u);
  EXPECT_EQ(fresh.GetOpenFigureCntr(), 0u);
}

TEST_F(LinearPathConvert, SimplePathAddPathDropsClosedPoint) {
  SimplePath sp;
  sp.AddPath(&lp);
  EXPECT_EQ(sp.get_Size(), 6u);
  EXPECT_EQ(sp.GetOpenFigureCntr(), 1u);
  EXPECT_EQ(sp.get_Flags(), lp.get_Flags());
  // Bounds that hold the dropped point are not taken, into an empty path or
  // merged into a non-empty one.
  EXPECT_TRUE(sp.AreCachedBoundsValid());
  DRect r;
  sp.GetBounds(r);
  EXPECT_PRED2(SameRect, r, (DRect{0, 0, 6, 6}));
  SimplePath more;
  more.MoveTo({-1, 0});
  more.LineTo({0, 0});
  more.SetExactBounds(DRect{-1, 0, 0, 0});
  more.AddPath(&lp);
  EXPECT_TRUE(more.AreCachedBoundsValid());
  more.GetBounds(r);
  EXPECT_PRED2(SameRect, r, (DRect{-1, 0, 6, 6}));
  // A following MoveTo starts a new, counted figure.
  sp.MoveTo({20, 20});
  EXPECT_EQ(sp.GetOpenFigureCntr(), 2u);
  sp.CloseAllOpenFigures();
  EXPECT_TRUE(sp.IsEveryFigureClosed());

  SimplePath t;
  t.MoveTo({-1, -1});
  t.AddPath(&lp, Transformation2D::Translation(1, 2));
  EXPECT_EQ(t.get_Size(), 7u);
  EXPECT_EQ(t.GetOpenFigureCntr(), 2u);  // own open move plus the polyline
  EXPECT_EQ(t.Back().point, (DPoint{6, 8}));
  EXPECT_EQ(t.Back().type, L | X);
  EXPECT_EQ(t.get_CacheState(), 0u);
}

TEST_F(LinearPathConvert, AssignSimplePathRoundTrip) {
  SimplePath sp;
  ASSERT_EQ(lp.CopyTo(sp), S_OK);
  LinearPath back;
  ASSERT_EQ(back.AssignSimplePath(sp), S_OK);
  EXPECT_EQ(back.FigureCount(), 2u);
  EXPECT_EQ(Points(back), (std::vector<DPoint>{{0, 0}, {1, 0}, {1, 1}, {5, 5}, {6, 5}, {5, 6}}));
  EXPECT_FALSE(back.CloseFlagsBegin()[0]);
  EXPECT_TRUE(back.CloseFlagsBegin()[1]);
  EXPECT_EQ(back.FigureIndexBegin()[1], 3u);
  EXPECT_EQ(back.get_Flags(), sp.get_Flags());
}

TEST(LinearPathAssign, SkipsNodesOutsideFigures) {
  SimplePath sp;
  sp.AddElement(L, {-1, -1});        // before the first move: skipped
  sp.AddElement(M, {0, 0});
  sp.AddElement(L | X, {1, 0});
  sp.AddElement(L, {2, 2});          // after a closed node: skipped
  sp.AddElement(M | X, {7, 7});      // a closed one-point figure is kept
  sp.AddElement(M, {3, 3});
  sp.AddElement(L, {4, 3});
  DRect all;
  sp.GetBounds(all);  // over every node, the skipped ones included
  ASSERT_PRED2(SameRect, all, (DRect{-1, -1, 7, 7}));
  LinearPath lp;
  ASSERT_EQ(lp.AssignSimplePath(sp), S_OK);
  EXPECT_EQ(Points(lp), (std::vector<DPoint>{{0, 0}, {1, 0}, {7, 7}, {3, 3}, {4, 3}}));
  // The skipped nodes are not in the path, so neither are they in its bounds.
  EXPECT_TRUE(lp.AreCachedBoundsValid());
  DRect r;
  lp.GetBounds(r);
  EXPECT_PRED2(SameRect, r, (DRect{0, 0, 7, 7}));
  ASSERT_EQ(lp.FigureCount(), 3u);
  EXPECT_EQ(lp.GetFigurePointCount(0), 2u);
  EXPECT_EQ(lp.GetFigurePointCount(1), 1u);
  EXPECT_EQ(lp.GetFigurePointCount(2), 2u);
  EXPECT_TRUE(lp.CloseFlagsBegin()[0]);
  EXPECT_TRUE(lp.CloseFlagsBegin()[1]);
  EXPECT_FALSE(lp.CloseFlagsBegin()[2]);
}

TEST(LinearPathAssign, RefusesCurvesAndUnknownCodes) {
  LinearPath lp;
  AddFigure(lp, {{1, 1}, {2, 2}}, false);
  SimplePath curved;
  curved.MoveTo({0, 0});
  curved.Bezier2To({1, 1}, {2, 0});
  EXPECT_EQ(lp.AssignSimplePath(curved), kResultCurvesNotAllowed);
  EXPECT_EQ(lp.PointCount(), 2u);  // unchanged

  SimplePath hidden;  // a raw cubic node without the curve-type flag
  hidden.MoveTo({0, 0});
  hidden.AddElement(PathElementCubic, {1, 1});
  EXPECT_EQ(lp.AssignSimplePath(hidden), kResultCurvesNotAllowed);
  SimplePath unknown;
  unknown.MoveTo({0, 0});
  unknown.AddElement(3, {1, 1});
  EXPECT_EQ(lp.AssignSimplePath(unknown), kResultBadElement);
  EXPECT_EQ(lp.PointCount(), 2u);

  SimplePath many;
  for (int i = 0; i < 50; ++i) many.LineTo({double(i), 0});
  many.MoveTo({0, 0});
  ScopedFaultBudget budget(0);
  EXPECT_EQ(lp.AssignSimplePath(many), E_OUTOFMEMORY);
  EXPECT_EQ(lp.PointCount(), 0u);
}

TEST(LinearPathAdd, ShiftsFigureStartsAndHandlesItself) {
  LinearPath a;
  AddFigure(a, {{0, 0}, {1, 0}, {1, 1}}, true);
  a.put_IsConvex(true);
  a.SetExactBounds(DRect{0, 0, 1, 1});
  LinearPath b;
  AddFigure(b, {{5, 5}, {6, 6}}, false);
  AddFigure(b, {{7, 7}, {8, 8}, {9, 9}}, true);
  ASSERT_EQ(a.AddPath(b), S_OK);
  EXPECT_EQ(a.FigureCount(), 3u);
  EXPECT_EQ(a.FigureIndexBegin()[1], 3u);
  EXPECT_EQ(a.FigureIndexBegin()[2], 5u);
  EXPECT_EQ(a.GetFigurePointCount(2), 3u);
  EXPECT_FALSE(a.CloseFlagsBegin()[1]);
  EXPECT_FALSE(a.get_IsConvex());
  EXPECT_EQ(a.get_CacheState(), 0u);

  // Onto itself: the arrays move while they are read from.
  const std::vector<DPoint> before = Points(a);
  ASSERT_EQ(a.AddPath(a), S_OK);
  EXPECT_EQ(a.PointCount(), 16u);
  EXPECT_EQ(a.FigureCount(), 6u);
  std::vector<DPoint> twice = before;
  twice.insert(twice.end(), before.begin(), before.end());
  EXPECT_EQ(Points(a), twice);
  EXPECT_EQ(a.FigureIndexBegin()[5], 13u);

  LinearPath empty;
  empty.Clear(false);
  ASSERT_EQ(empty.AddPath(b), S_OK);  // an empty target takes the header
  EXPECT_EQ(empty.get_Flags(), b.get_Flags());

  ScopedFaultBudget budget(0);
  EXPECT_EQ(a.AddPath(a), E_OUTOFMEMORY);
  EXPECT_EQ(a.PointCount(), 16u);
}

// Swap over every mix of storage: inline, caller arrays and owned blocks.
TEST(LinearPathSwap, ExchangesContentsKeepsDefaultOwners) {
  for (int mix = 0; mix < 4; ++mix) {
    DPoint callerPts[8];
    unsigned callerStarts[4];
    bool callerFlags[4];
    LinearPath a(callerPts, 8, callerStarts, callerFlags, 4);
    LinearPath b;
    AddFigure(a, {{1, 1}, {2, 2}}, true);
    AddFigure(b, {{3, 3}}, false);
    AddFigure(b, {{4, 4}, {5, 5}, {6, 6}}, false);
    if (mix & 1) AddFigure(a, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}}, false);
    if (mix & 2) AddFigure(b, {{9, 1}, {9, 2}, {9, 3}, {9, 4}, {9, 5}}, true);
    a.put_IsConvex(true);
    const std::vector<DPoint> pa = Points(a), pb = Points(b);
    const unsigned fa = a.FigureCount(), fb = b.FigureCount();
    ASSERT_EQ(a.Swap(b), S_OK) << mix;
    EXPECT_EQ(Points(a), pb) << mix;
    EXPECT_EQ(Points(b), pa) << mix;
    EXPECT_EQ(a.FigureCount(), fb);
    EXPECT_EQ(b.FigureCount(), fa);
    EXPECT_TRUE(b.get_IsConvex());
    EXPECT_FALSE(a.get_IsConvex());
    EXPECT_GE(a.PointCapacity(), a.PointCount());
    EXPECT_GE(b.PointCapacity(), b.PointCount());
    for (unsigned f = 0; f < a.FigureCount(); ++f) EXPECT_LE(a.FigureIndexBegin()[f], a.PointCount());
    for (unsigned f = 0; f < b.FigureCount(); ++f) EXPECT_LE(b.FigureIndexBegin()[f], b.PointCount());
    ASSERT_EQ(a.Swap(a), S_OK);
    EXPECT_EQ(Points(a), pb);
  }
}

TEST(LinearPathSwap, FailureChangesNothing) {
  LinearPath a, b;
  AddFigure(a, {{1, 1}, {2, 2}, {3, 3}}, true);
  for (int f = 0; f < 20; ++f) AddFigure(b, {{double(f), 0}}, false);  // owned figures
  const std::vector<DPoint> pa = Points(a), pb = Points(b);
  {
    ScopedFaultBudget budget(0);
    EXPECT_EQ(a.Swap(b), E_OUTOFMEMORY);
  }
  EXPECT_EQ(Points(a), pa);
  EXPECT_EQ(Points(b), pb);
  EXPECT_EQ(a.FigureCount(), 1u);
  EXPECT_EQ(b.FigureCount(), 20u);
  EXPECT_EQ(a.GetFigurePointCount(0), 3u);
  EXPECT_EQ(b.GetFigurePointCount(19), 1u);
}

TEST(LinearPath, CopyToLinearPath) {
  LinearPath a;
  for (int f = 0; f < 3; ++f) AddFigure(a, {{double(f), 0}, {double(f), 1}, {2, 2}}, f == 1);
  a.SetCachedBounds(DRect{0, 0, 2, 2}, SimplePathData::kBoundsQuick);
  LinearPath b;
  ASSERT_EQ(a.CopyTo(b), S_OK);
  EXPECT_EQ(Points(b), Points(a));
  EXPECT_EQ(b.FigureCount(), 3u);
  EXPECT_TRUE(b.CloseFlagsBegin()[1]);
  EXPECT_EQ(b.get_CacheState(), 1u);
  ASSERT_EQ(a.CopyTo(a), S_OK);
  EXPECT_EQ(a.PointCount(), 9u);
  LinearPath c;
  ScopedFaultBudget budget(0);
  EXPECT_EQ(a.CopyTo(c), E_OUTOFMEMORY);
}

TEST(LinearPath, BoundsCacheAndValidity) {
  LinearPath lp;
  DRect r;
  lp.GetBounds(r);
  EXPECT_TRUE(r.IsEmpty());
  EXPECT_EQ(lp.get_CacheState(), 2u);
  AddFigure(lp, {{1, 2}, {-3, 4}, {0, -1}}, false);
  EXPECT_FALSE(lp.AreCachedBoundsValid());  // state 2 with a stale box
  lp.ResetCachedBounds();
  EXPECT_TRUE(lp.AreCachedBoundsValid());
  lp.QuickGetBounds(r);
  EXPECT_PRED2(SameRect, r, (DRect{-3, -1, 1, 4}));
  EXPECT_EQ(lp.get_CacheState(), 2u);
  EXPECT_TRUE(lp.AreCachedBoundsValid());
  lp.SetCachedBounds(DRect{-3, -1, 1, 3}, SimplePathData::kBoundsQuick);
  EXPECT_FALSE(lp.AreCachedBoundsValid());  // (-3, 4) lies outside
  lp.SetCachedBounds(DRect{-5, -5, 5, 5}, SimplePathData::kBoundsQuick);
  EXPECT_TRUE(lp.AreCachedBoundsValid());
  lp.QuickGetBounds(r);
  EXPECT_EQ(r.xmin, -5);  // a quick box is taken as it is
  lp.GetBounds(r);
  EXPECT_PRED2(SameRect, r, (DRect{-3, -1, 1, 4}));

  const Transformation2D t{0, -1, 0, 2, 0, 0};  // (x, y) -> (-y, 2x)
  ASSERT_EQ(lp.QueryTransformedBoundsQuick(t, r), S_OK);
  EXPECT_PRED2(SameRect, r, (DRect{-4, -6, 1, 2}));
}

TEST(LinearPath, TransformAndIdentity) {
  LinearPath lp;
  AddFigure(lp, {{1, 2}, {3, 4}}, false);
  lp.put_IsConvex(true);
  lp.put_IsGraphicallySimple(true);
  lp.SetExactBounds(DRect{1, 2, 3, 4});
  lp.Transform(Transformation2D::Identity());
  EXPECT_EQ(lp.get_CacheState(), 2u);
  EXPECT_TRUE(lp.get_IsConvex());
  lp.Transform(Transformation2D{2, 0, 1, 0, 3, -1});
  EXPECT_EQ(Points(lp), (std::vector<DPoint>{{3, 5}, {7, 11}}));
  EXPECT_EQ(lp.get_CacheState(), 0u);
  EXPECT_FALSE(lp.get_IsConvex());
  EXPECT_FALSE(lp.get_IsGeomSimple());
  EXPECT_TRUE(lp.get_IsGraphicallySimple());
}

TEST(LinearPath, ReverseTwiceRestores) {
  LinearPath lp;
  AddFigure(lp, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
  AddFigure(lp, {{5, 5}}, false);
  AddFigure(lp, {{7, 7}, {8, 8}, {9, 7}}, false);
  lp.put_IsConvex(true);
  const std::vector<DPoint> orig = Points(lp);
  lp.Reverse();
  EXPECT_EQ(Points(lp), (std::vector<DPoint>{
                            {0, 1}, {1, 1}, {1, 0}, {0, 0}, {5, 5}, {9, 7}, {8, 8}, {7, 7}}));
  EXPECT_EQ(lp.get_Flags() & 0x330000u, 0x230000u);
  lp.Reverse();
  EXPECT_EQ(Points(lp), orig);
  EXPECT_EQ(lp.get_Flags() & 0x330000u, 0x030000u);
}

struct RectCase {
  const char* name;
  std::vector<DPoint> pts;
  bool closed;
  bool expected;
};

TEST(LinearPath, IsRectangleCases) {
  const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
  auto rot = [&](double x, double y) { return DPoint{c * x - s * y, s * x + c * y}; };
  const RectCase cases[] = {
      {"axis square", {{0, 0}, {0, 2}, {3, 2}, {3, 0}}, true, true},
      {"horizontal first", {{0, 0}, {3, 0}, {3, 2}, {0, 2}}, true, true},
      {"five points closing", {{0, 0}, {3, 0}, {3, 2}, {0, 2}, {0, 0}}, true, true},
      {"open", {{0, 0}, {3, 0}, {3, 2}, {0, 2}}, false, false},
      {"skewed", {{0, 0}, {3, 0}, {4, 2}, {0, 2}}, true, false},
      {"six points", {{0, 0}, {3, 0}, {3, 1}, {3, 2}, {0, 2}, {0, 1}}, true, false},
      {"fifth differs", {{0, 0}, {3, 0}, {3, 2}, {0, 2}, {0, 1}}, true, false},
  };
  for (const RectCase& rc : cases) {
    LinearPath lp;
    ASSERT_EQ(lp.ReserveMemory(unsigned(rc.pts.size()), 1, false), S_OK);
    std::copy(rc.pts.begin(), rc.pts.end(), lp.Begin());
    lp.FigureIndexBegin()[0] = 0;
    lp.CloseFlagsBegin()[0] = rc.closed;
    lp.SetPointCount(unsigned(rc.pts.size()));
    lp.SetFigureCount(1);
    DRect r;
    EXPECT_EQ(lp.IsRectangle(Transformation2D::Identity(), 0, 0, r), rc.expected) << rc.name;
    if (rc.expected) EXPECT_PRED2(SameRect, r, (DRect{0, 0, 3, 2}));
  }
  // A square rotated by 30 degrees, with the map that rotates it back.
  LinearPath lp;
  AddFigure(lp, {rot(1, 1), rot(4, 1), rot(4, 4), rot(1, 4)}, true);
  DRect r;
  EXPECT_FALSE(lp.IsRectangle(Transformation2D::Identity(), 1e-9, 1e-9, r));
  const Transformation2D back{c, s, 0, -s, c, 0};
  EXPECT_TRUE(lp.IsRectangle(back, 1e-12, 1e-12, r));
  EXPECT_NEAR(r.xmin, 1, 1e-12);
  EXPECT_NEAR(r.ymax, 4, 1e-12);
  LinearPath two;
  AddFigure(two, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
  AddFigure(two, {{5, 5}}, false);
  EXPECT_FALSE(two.IsRectangle(Transformation2D::Identity(), 0, 0, r));
}

TEST(LinearPath, FigureQueries) {
  LinearPath lp;
  EXPECT_TRUE(lp.IsEveryFigureClosed());
  EXPECT_TRUE(lp.IsEveryFigureOpen());
  AddFigure(lp, {{0, 0}, {1, 1}}, false);
  AddFigure(lp, {{2, 2}}, true);
  EXPECT_FALSE(lp.IsEveryFigureClosed());
  EXPECT_FALSE(lp.IsEveryFigureOpen());
  lp.CloseAllFigures();
  EXPECT_TRUE(lp.IsEveryFigureClosed());
  EXPECT_EQ(LinearPath::MaxSize(), 0xFFFFFFFFu);
  // Figure starts set beyond the points by a caller never read past them.
  lp.FigureIndexBegin()[1] = 40;
  EXPECT_EQ(lp.GetFigurePointCount(1), 0u);
  EXPECT_EQ(lp.GetFigurePointCount(0), 3u);
  EXPECT_EQ(lp.GetFigurePointCount(7), 0u);
  SimplePath sp;
  EXPECT_EQ(lp.CopyTo(sp), S_OK);
  EXPECT_EQ(sp.get_Size(), 3u);
}

}  // namespace
}  // namespace Lattix
