// SimplePath container: builders, header flags, copying, moving and
// appending, cancellation, and behaviour when nodes run out.
#include <lattix/cancel_tracker.h>
#include <lattix/simple_path.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "path/model_test_util.h"
#include "platform/fault_injection.h"

namespace Lattix {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::uint32_t M = PathElementMove;
constexpr std::uint32_t L = PathElementLine;
constexpr std::uint32_t C = PathElementCubic;
constexpr std::uint32_t Q = PathElementQuadratic;
constexpr std::uint32_t K = PathElementConic;
constexpr std::uint32_t X = kPathCloseFlag;

TEST(SimplePath, NewAndClearedState) {
  SimplePath p;
  EXPECT_TRUE(p.IsEmpty());
  EXPECT_TRUE(p.IsEveryFigureClosed());
  EXPECT_EQ(p.get_Version(), 256u);
  EXPECT_EQ(p.get_Flags(), 0u);
  EXPECT_EQ(p.get_CacheState(), SimplePathData::kBoundsNone);
  EXPECT_TRUE(p.get_CachedBounds().IsEmpty());
  EXPECT_EQ(p.get_PathElementAllocatorPtr(), nullptr);
  EXPECT_FALSE(p.NotEnoughMemory());

  p.put_FillMode(PathFillModeWinding);
  p.MoveTo({0, 0});
  p.LineTo({1, 1});
  p.Clear();
  EXPECT_TRUE(p.IsEmpty());
  EXPECT_EQ(p.get_Flags(), 0u);  // the fill mode goes too
  // Clearing ends in the exact state, not in the none state of a new path: the empty box is the
  // true bounds of a path without nodes.
  EXPECT_EQ(p.get_CacheState(), SimplePathData::kBoundsExact);
  // The comparison is on the bit pattern, so it does not depend on how the stored value behaves in
  // a floating-point comparison.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(p.get_CachedBounds().xmin), DRect::kEmptyBits);
  // The counter is kept apart from the nodes. A caller that reuses a cleared path still sees the 1
  // left by the earlier MoveTo.
  EXPECT_EQ(p.GetOpenFigureCntr(), 1u);  // Clear leaves the counter alone
}

// A builder step of the sequence table.
enum class Op { Move, Line, Cubic, Quad, Close, CloseAll, RemoveMove, Poly0 };

struct BuildCase {
  const char* name;
  std::vector<Op> ops;
  std::vector<std::uint32_t> types;
  std::uint64_t counter;
  std::uint32_t curveTypes;
  std::uint32_t cache = 0;  // builders invalidate the exact bounds set first
};

// The counter k grows on every step, closing steps included, so successive drawing steps get
// different points. The table compares type words only, and the coordinates just have to be valid.
void Apply(SimplePath& p, Op op, int& k) {
  const DPoint a{double(k), double(2 * k)}, b{double(k) + 0.5, 1.0}, c{-double(k), 3.0};
  ++k;
  switch (op) {
    case Op::Move: p.MoveTo(a); break;
    case Op::Line: p.LineTo(a); break;
    case Op::Cubic: p.BezierTo(a, b, c); break;
    case Op::Quad: p.Bezier2To(a, b); break;
    case Op::Close: p.CloseFigure(); break;
    case Op::CloseAll: p.CloseAllOpenFigures(); break;
    case Op::RemoveMove: p.RemoveLastMoveTo(); break;
    // A count of 0 adds no node, so the null pointer is acceptable here, yet the cubic type is
    // still recorded in the header.
    case Op::Poly0: p.PolyBezierTo(nullptr, 0); break;
  }
}

class SimplePathBuild : public testing::TestWithParam<BuildCase> {};

TEST_P(SimplePathBuild, TypeWordsCounterAndCache) {
  const BuildCase& bc = GetParam();
  SimplePath p;
  // Exact bounds and the convex flag are set beforehand so that a change to either is visible. The
  // box need not fit the nodes, because only its state is checked.
  p.SetExactBounds(DRect{0, 0, 1, 1});
  p.put_IsConvex(true);
  int k = 0;
  for (Op op : bc.ops) Apply(p, op, k);
  EXPECT_EQ(TypeWords(p), bc.types);
  EXPECT_EQ(p.GetOpenFigureCntr(), bc.counter);
  EXPECT_EQ(p.get_CurveTypes(), bc.curveTypes);
  EXPECT_TRUE(p.get_IsConvex());  // builders never touch the shape flags
  EXPECT_EQ(p.get_CacheState(), bc.cache);
}

// Recorded curve types are not taken back when a node goes: Move, Move, Close leaves no node and
// counter 0, but type M stays in the header. Close on an empty path changes nothing, so its cache
// state stays 2. In the last case a line without a move leaves the counter at 0, and closing it
// must not decrement the unsigned 64-bit value below zero, which would give 2^64 - 1.
INSTANTIATE_TEST_SUITE_P(
    Table, SimplePathBuild,
    testing::Values(
        BuildCase{"move_move_replaces", {Op::Move, Op::Move}, {M}, 1, M},
        BuildCase{"close_lone_move_removes", {Op::Move, Op::Move, Op::Close}, {}, 0, M},
        BuildCase{"second_close_is_noop", {Op::Move, Op::Line, Op::Close, Op::Close}, {M, L | X}, 0, M | L},
        BuildCase{"curves", {Op::Move, Op::Cubic, Op::Quad}, {M, C, C, C, Q, Q}, 1, M | C | Q},
        BuildCase{"close_all_two_figures",
                  {Op::Move, Op::Line, Op::Line, Op::Move, Op::Line, Op::CloseAll},
                  {M, L, L | X, M, L | X}, 0, M | L},
        BuildCase{"close_all_trailing_move",
                  {Op::Move, Op::Cubic, Op::Move, Op::Line, Op::Move, Op::CloseAll},
                  {M, C, C, C | X, M, L | X}, 0, M | L | C},
        BuildCase{"close_all_keeps_closed_and_lone_moves",
                  {Op::Move, Op::Line, Op::Close, Op::Move, Op::Line, Op::Line, Op::CloseAll},
                  {M, L | X, M, L, L | X}, 0, M | L},
        BuildCase{"move_after_closed_figure_counts",
                  {Op::Move, Op::Line, Op::Close, Op::Move}, {M, L | X, M}, 1, M | L},
        BuildCase{"remove_last_move", {Op::Move, Op::Line, Op::Move, Op::RemoveMove}, {M, L}, 1, M | L},
        BuildCase{"remove_last_move_no_move", {Op::Move, Op::Line, Op::RemoveMove}, {M, L}, 1, M | L},
        BuildCase{"poly_zero_count_records_type", {Op::Move, Op::Poly0}, {M}, 1, M | C},
        BuildCase{"close_on_empty", {Op::Close, Op::CloseAll}, {}, 0, 0, 2},
        BuildCase{"counter_never_wraps", {Op::Line, Op::Close}, {L | X}, 0, L}),
    [](const testing::TestParamInfo<BuildCase>& i) { return std::string(i.param.name); });

TEST(SimplePath, CloseAllLeavesLeadingLinesClosed) {
  // Lines before the first move form a figure of their own in the backward
  // walk: it is closed on its last node.
  SimplePath p;
  p.AddElement(L, {0, 0});
  p.AddElement(L, {1, 0});
  p.AddElement(M, {2, 0});
  p.AddElement(L, {3, 0});
  p.CloseAllOpenFigures();
  EXPECT_EQ(TypeWords(p), (std::vector<std::uint32_t>{L, L | X, M, L | X}));
  EXPECT_FALSE(p.IsEveryFigureOpen());
}

TEST(SimplePath, IsEveryFigureOpenIgnoresFirstNode) {
  SimplePath p;
  // The close flag on the very first node is not looked at, so the answer is still true. Closing
  // the last line afterwards puts the flag on a later node and turns it false.
  p.AddElement(M | X, {0, 0});
  p.AddElement(M, {1, 0});
  p.AddElement(L, {1, 1});
  EXPECT_TRUE(p.IsEveryFigureOpen());
  p.CloseFigure();
  EXPECT_FALSE(p.IsEveryFigureOpen());
}

TEST(SimplePath, RawOperationsLeaveHeaderAndCounter) {
  SimplePath p;
  p.MoveTo({0, 0});
  p.SetExactBounds(DRect{0, 0, 0, 0});
  const std::uint32_t flags = p.get_Flags();
  // AddElement and InsertElement touch nodes only. The box (0,0,0,0) keeps its exact state
  // although (5,5) lies outside it, so a caller using these must update curve types, counter and
  // bounds itself.
  p.AddElement(L | kPathMarkedFlag, {5, 5});
  p.InsertElement(p.Begin().Next(), L, {1, 1});
  EXPECT_EQ(Nodes(p), (std::vector<NodeView>{{M, 0, 0}, {L, 1, 1}, {L | kPathMarkedFlag, 5, 5}}));
  // The returned iterator stands on the node after the erased one: with (1,1) gone, that is (5,5).
  TListIterator it = p.EraseElement(p.Begin().Next());
  EXPECT_EQ(it->point.x, 5);
  EXPECT_EQ(p.get_Flags(), flags);
  EXPECT_EQ(p.get_CacheState(), SimplePathData::kBoundsExact);
  EXPECT_EQ(p.GetOpenFigureCntr(), 1u);
  EXPECT_EQ(p.Front().reserved, 0u);
  it = p.EraseRange(p.Begin(), p.End());
  EXPECT_TRUE(it == p.End());
  EXPECT_TRUE(p.IsEmpty());
  EXPECT_TRUE(p.Begin() == p.End());
  p.LineTo({9, 9});  // the emptied list is usable again
  EXPECT_EQ(p.get_Size(), 1u);
}

TEST(SimplePathData, FlagSetters) {
  SimplePathData h;
  // The convex setter writes two bits, 0x30000, because a convex path is also geometrically
  // simple. Taking convexity back removes 0x20000 alone, while denying geometric simplicity
  // removes both, since convexity cannot hold without it.
  h.put_IsConvex(true);
  EXPECT_EQ(h.get_Flags(), 0x30000u);
  h.put_IsConvex(false);
  EXPECT_EQ(h.get_Flags(), 0x10000u);
  h.put_IsConvex(true);
  h.put_IsGeomSimple(false);
  EXPECT_EQ(h.get_Flags(), 0u);
  h.put_IsGeomSimple(true);
  // Setting geometric simplicity brings 0x100000 along with 0x10000. After the reversal and the
  // withdrawal of graphical simplicity, 0x100000 is gone and 0x210000 remains.
  EXPECT_EQ(h.get_Flags(), 0x110000u);
  h.put_IsReversed(true);
  EXPECT_TRUE(h.get_IsGeomSimpleReversed());
  EXPECT_FALSE(h.get_IsGeomSimpleStrict());
  h.put_IsGraphicallySimple(false);
  EXPECT_EQ(h.get_Flags(), 0x210000u);
  h.put_Flags(0x330000u | 0x9);
  h.put_FillMode(PathFillModeWinding);
  // Modified drops the shape bits 0x330000, which an edit may make untrue. The fill mode 0x40000
  // and the curve types 0x9 stay, as they remain right after an edit.
  h.Modified();
  EXPECT_EQ(h.get_Flags(), 0x40009u);
  EXPECT_EQ(h.get_FillMode(), PathFillModeWinding);
  h.put_FillMode(PathFillModeAlternate);
  EXPECT_EQ(h.get_Flags(), 0x9u);
  // Only the five type bits are accepted: all ones turn 0x9 into 0x1f and leave the shape and fill
  // bits at zero.
  h.AddCurveTypes(0xFFFFFFFFu);
  EXPECT_EQ(h.get_Flags(), 0x1fu);
  EXPECT_TRUE(h.HasCurves());
  h.ClearCurveTypes();
  EXPECT_EQ(h.get_Flags(), 0u);
  EXPECT_FALSE(h.HasCurves());
}

TEST(SimplePathData, CopyCachedBoundsRules) {
  SimplePathData a, b;
  b.SetExactBounds(DRect{1, 2, 3, 4});
  // With state 0 in the source, only the state is copied and the old rectangle stays in the
  // target. Readers must therefore check the state before they use the rectangle.
  a.CopyCachedBoundsTo(b);  // nothing cached in a
  EXPECT_EQ(b.get_CacheState(), 0u);
  EXPECT_EQ(b.get_CachedBounds().xmax, 3);  // rectangle untouched
  a.SetCachedBounds(DRect{5, 6, 7, 8}, SimplePathData::kBoundsQuick);
  a.CopyCachedBoundsTo(b);
  EXPECT_EQ(b.get_CacheState(), 1u);
  EXPECT_PRED2(SameRect, b.get_CachedBounds(), (DRect{5, 6, 7, 8}));
  a.SetExactBounds(DRect{0, 0, 1, 1});
  a.CopyCachedBoundsTo(b);
  EXPECT_EQ(b.get_CacheState(), 2u);
  // Init resets the state in the same way and leaves the rectangle (0,0,1,1) in place.
  a.Init();
  EXPECT_EQ(a.get_CacheState(), 0u);
  EXPECT_EQ(a.get_CachedBounds().xmax, 1);
}

// Fixture: a closed triangle (0,0) (4,0) (0,3), then an open figure of one
// move at (9,9); fill mode winding, marked convex, exact bounds (0,0,9,9).
class SimplePathCopies : public testing::Test {
 protected:
  void SetUp() override {
    tri.MoveTo({0, 0});
    tri.LineTo({4, 0});
    tri.LineTo({0, 3});
    // Closing takes the open figure counter from 1 back to 0, and the MoveTo that follows raises
    // it to 1 again. The tests below rely on that 1 and on the four nodes.
    tri.CloseFigure();
    tri.MoveTo({9, 9});  // an open figure of one move
    tri.put_FillMode(PathFillModeWinding);
    tri.put_IsConvex(true);
    tri.SetExactBounds(DRect{0, 0, 9, 9});
  }
  SimplePath tri;
};

TEST_F(SimplePathCopies, CopyToReplacesEverythingButTracker) {
  SimplePath other;
  other.LineTo({100, 100});
  tri.CopyTo(&other);
  EXPECT_TRUE(other.IsEqualTo(&tri, false));
  EXPECT_EQ(other.GetOpenFigureCntr(), 1u);
  EXPECT_EQ(other.get_CacheState(), 2u);
  EXPECT_PRED2(SameRect, other.get_CachedBounds(), (DRect{0, 0, 9, 9}));
  // A copy that cleared its target first would lose the nodes here, since source and target are
  // the same object.
  tri.CopyTo(&tri);  // copying into itself keeps the path
  EXPECT_EQ(tri.get_Size(), 4u);
  EXPECT_TRUE(other.IsEqualTo(&tri, false));
}

TEST_F(SimplePathCopies, IsEqualToRules) {
  SimplePath other;
  tri.CopyTo(&other);
  other.put_IsConvex(false);
  EXPECT_FALSE(other.IsEqualTo(&tri, false));
  // With true as the second argument the convex flag is ignored, but a different fill mode or type
  // word still makes the paths unequal.
  EXPECT_TRUE(other.IsEqualTo(&tri, true));  // only the fill mode counts
  other.put_FillMode(PathFillModeAlternate);
  EXPECT_FALSE(other.IsEqualTo(&tri, true));
  other.put_FillMode(PathFillModeWinding);
  other.Back().type |= kPathMarkedFlag;
  EXPECT_FALSE(other.IsEqualTo(&tri, true));  // type words compared whole
  other.Back().type = M;
  other.Back().point.y = kNaN;
  tri.Back().point.y = kNaN;
  EXPECT_FALSE(other.IsEqualTo(&tri, true));  // a NaN never equals
  // Comparing a path with itself succeeds although it holds a NaN, so the result for the same
  // object cannot come from comparing coordinates.
  EXPECT_TRUE(tri.IsEqualTo(&tri, true));     // but the same object does
  other.RemoveLastMoveTo();
  EXPECT_FALSE(other.IsEqualTo(&tri, true));  // node counts differ
}

TEST_F(SimplePathCopies, AddPathHeaderRules) {
  SimplePath empty;
  SimplePath a;
  a.AddPath(&empty);  // appending an empty path changes nothing
  EXPECT_EQ(a.get_Flags(), 0u);
  EXPECT_EQ(a.get_CacheState(), 0u);

  // A target without nodes takes the source's header as it is, convex flag included. A target with
  // nodes loses its shape flags instead, as the next append shows.
  a.AddPath(&tri);  // into an empty path: flags, bounds and counter copied
  EXPECT_EQ(a.get_Flags(), tri.get_Flags());
  EXPECT_EQ(a.GetOpenFigureCntr(), 1u);
  EXPECT_EQ(a.get_CacheState(), 2u);

  SimplePath b;
  b.MoveTo({-5, 1});
  b.LineTo({-4, 2});
  b.SetCachedBounds(DRect{-5, 1, -4, 2}, SimplePathData::kBoundsQuick);
  b.put_IsGeomSimple(true);
  a.AddPath(&b);
  // The convex bits of the first path are dropped, and the simple flag of b is not taken over,
  // since neither has to hold for the joined path. The fill mode of the target stays.
  EXPECT_EQ(a.get_Flags(), PathFillModeWinding | M | L);  // Modified(), types added
  EXPECT_EQ(a.GetOpenFigureCntr(), 2u);
  EXPECT_EQ(a.get_CacheState(), 1u);  // other's state 1 wins
  // The boxes (0,0,9,9) and (-5,1,-4,2) are united into (-5,0,9,9). Exact joined with quick can
  // only be called quick.
  EXPECT_PRED2(SameRect, a.get_CachedBounds(), (DRect{-5, 0, 9, 9}));
  EXPECT_EQ(b.get_Size(), 2u);  // other unchanged

  b.ResetCachedBounds();
  a.AddPath(&b);
  EXPECT_EQ(a.get_CacheState(), 0u);  // either side uncached: nothing cached
}

TEST_F(SimplePathCopies, AddPathToItselfAppendsOneCopy) {
  const std::vector<NodeView> once = Nodes(tri);
  // The end of the source has to be fixed before the first node is appended; a walk up to the
  // moving end of the list would never finish. Four nodes become eight, and the counter adds up to
  // 1 + 1 = 2.
  tri.AddPath(&tri);
  std::vector<NodeView> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(Nodes(tri), twice);
  EXPECT_EQ(tri.GetOpenFigureCntr(), 2u);
  EXPECT_FALSE(tri.get_IsConvex());

  const Transformation2D shift = Transformation2D::Translation(10, 0);
  const std::size_t n = tri.get_Size();
  tri.AddPath(&tri, shift);
  EXPECT_EQ(tri.get_Size(), 2 * n);
  // The last node of the source is the move at (9,9), which the shift by 10 takes to x = 19. Nodes
  // that were there before are not shifted.
  EXPECT_EQ(tri.Back().point.x, 19);
  EXPECT_EQ(tri.get_CacheState(), 0u);
}

TEST_F(SimplePathCopies, MovePathToEndMovesNodesAndMergesHeader) {
  // The new path is built on the pool of tri, so both lists draw their nodes from the same place.
  // PathsOnDifferentPoolsMoveByCopy covers the case of two pools.
  SimplePath a(tri.ForceGetPathElementAllocatorPtr());
  a.MoveTo({20, 20});
  a.LineTo({21, 21});
  a.SetExactBounds(DRect{20, 20, 21, 21});
  a.MovePathToEnd(&tri);
  EXPECT_EQ(a.get_Size(), 6u);
  EXPECT_EQ(a.GetOpenFigureCntr(), 2u);
  EXPECT_EQ(a.get_CacheState(), 2u);  // both exact: stays exact
  EXPECT_PRED2(SameRect, a.get_CachedBounds(), (DRect{0, 0, 21, 21}));
  // The target's fill mode wins even though tri was winding, and the convex flag of tri is not
  // carried over to the joined path.
  EXPECT_EQ(a.get_Flags(), PathFillModeAlternate | M | L);  // this path had no fill mode
  EXPECT_TRUE(tri.IsEmpty());
  EXPECT_EQ(tri.get_Flags(), 0u);
  EXPECT_EQ(tri.get_CacheState(), 2u);
  EXPECT_TRUE(tri.get_CachedBounds().IsEmpty());
  // The emptied source has a cleared header but still counts one open figure, so the counter must
  // not be read as a sign that nodes exist.
  EXPECT_EQ(tri.GetOpenFigureCntr(), 1u);  // other's counter stays

  a.MovePathToEnd(&a);  // itself: nothing
  EXPECT_EQ(a.get_Size(), 6u);

  SimplePath c(nullptr);  // no pool yet: takes the other's
  c.MovePathToEnd(&a);
  EXPECT_EQ(c.get_Size(), 6u);
  EXPECT_EQ(c.get_PathElementAllocatorPtr(), a.get_PathElementAllocatorPtr());
  EXPECT_EQ(c.GetOpenFigureCntr(), 2u);
}

TEST_F(SimplePathCopies, MoveAndClearTakesOver) {
  SimplePath a;
  a.LineTo({7, 7});
  a.LineTo({8, 8});
  a.MoveAndClear(&tri);
  // The two lines that a held before are discarded: the result has the 4 nodes of tri, not 6.
  // Flags and counter also come from tri unmerged, so the convex bits 0x30000 survive.
  EXPECT_EQ(a.get_Size(), 4u);
  EXPECT_EQ(a.get_Flags(), PathFillModeWinding | 0x30000u | M | L);
  EXPECT_EQ(a.GetOpenFigureCntr(), 1u);
  EXPECT_TRUE(tri.IsEmpty());
  a.MoveAndClear(&a);
  EXPECT_EQ(a.get_Size(), 4u);
}

TEST(SimplePath, PathsOnDifferentPoolsMoveByCopy) {
  // Two paths that each made their own pool: moving gives the nodes to the
  // target's pool, so destroying the source first is safe.
  SimplePath target;
  target.MoveTo({0, 0});
  {
    SimplePath source;
    source.MoveTo({1, 1});
    source.LineTo({2, 2});
    target.MovePathToEnd(&source);
    EXPECT_TRUE(source.IsEmpty());
  }
  EXPECT_EQ(Nodes(target), (std::vector<NodeView>{{M, 0, 0}, {M, 1, 1}, {L, 2, 2}}));
}

TEST(SimplePath, ReservedWordTravelsWithCopiesAndMoves) {
  SimplePath src;
  src.MoveTo({0, 0});
  src.LineTo({1, 0});
  src.Back().reserved = 0xABCD;
  SimplePath copy;
  src.CopyTo(&copy);
  EXPECT_EQ(copy.Back().reserved, 0xABCDu);
  SimplePath added;
  // This append maps every point by a factor of 2, so it shows that the reserved word is also
  // carried along when the points are rewritten.
  added.AddPath(&src, Transformation2D{2, 0, 0, 0, 2, 0});
  EXPECT_EQ(added.Back().reserved, 0xABCDu);
  SimplePath moved(src.get_PathElementAllocatorPtr());
  moved.MovePathToEnd(&src);
  EXPECT_EQ(moved.Back().reserved, 0xABCDu);
  SimplePath before(moved.get_PathElementAllocatorPtr());
  before.MoveTo({5, 5});
  // The moved nodes go in front in their own order, giving (0,0), (1,0), (5,5). The marked node is
  // therefore the second one.
  before.MovePathBefore(before.Begin(), moved);
  EXPECT_EQ(before.Front().point.x, 0);
  EXPECT_EQ((++before.Begin())->reserved, 0xABCDu);
}

// Fixture: move (1,1) then one conic with ellipse data: weight 0.7 and
// rotation 0.3, centre (5,5), radii (2,3), control (3,4), end (6,2).
class SimplePathConic : public testing::Test {
 protected:
  void SetUp() override {
    src.MoveTo({1, 1});
    // A conic with ellipse data takes five nodes: weight and rotation, centre, radii, control
    // point, end point. The first and third hold plain numbers, not positions, and must not be
    // mapped like points.
    src.AddElement(K, {0.7, 0.3});
    src.AddElement(K, {5, 5});
    src.AddElement(K, {2, 3});
    src.AddElement(K, {3, 4});
    src.AddElement(K, {6, 2});
    // AddElement does not record curve types, so the conic type has to be added to the header by
    // hand.
    src.AddCurveTypes(K);
  }
  SimplePath src;
};

TEST_F(SimplePathConic, TranslationKeepsEllipseData) {
  SimplePath out;
  // Only real positions move: the centre (5,5) goes to (15,25) and the control point (3,4) to
  // (13,24). Weight, rotation and radii are the same after a translation.
  out.AddPath(&src, Transformation2D::Translation(10, 20));
  EXPECT_EQ(Nodes(out), (std::vector<NodeView>{{M, 11, 21},
                                              {K, 0.7, 0.3},
                                              {K, 15, 25},
                                              {K, 2, 3},
                                              {K, 13, 24},
                                              {K, 16, 22}}));
  EXPECT_EQ(out.get_CacheState(), 0u);
}

TEST_F(SimplePathConic, OtherMapsResetEllipseData) {
  SimplePath out;
  // This map takes (x, y) to (-y, x), so the control point (3,4) becomes (-4,3) and the end (6,2)
  // becomes (-2,6). The weight 0.7 stays, while rotation and centre are set to 0 and both radii to
  // -1.
  out.AddPath(&src, Transformation2D{0, -1, 0, 1, 0, 0});  // rotation by 90 degrees
  EXPECT_EQ(Nodes(out), (std::vector<NodeView>{{M, -1, 1},
                                              {K, 0.7, 0},
                                              {K, 0, 0},
                                              {K, -1, -1},
                                              {K, -4, 3},
                                              {K, -2, 6}}));
}

// Each poll uses up one unit of the counter behind data. A start value of 1 gives one "go on" and
// then "cancel" on later polls.
bool CancelAfter(void* data) {
  int* n = static_cast<int*>(data);
  return --*n < 0;
}

TEST(CancelTracker, ReferenceCountingAndPolling) {
  int budget = 1;
  auto* t = new CancelTracker(CancelAfter, &budget);
  ASSERT_NE(t, nullptr);
  {
    SimplePath p;
    EXPECT_FALSE(p.IsCanceled());
    p.SetCancelTracker(t);
    // AddRef and Release return the count after the call, which lets the test read the number of
    // holders directly.
    EXPECT_EQ(t->AddRef(), 3);  // creator + path + this call
    EXPECT_EQ(t->Release(), 2);
    CancelTracker* got = nullptr;
    // The getter hands out a reference of its own: the count goes to 3, and the caller must
    // release it, as the next lines do.
    p.GetCancelTracker(&got);
    EXPECT_EQ(got, t);
    EXPECT_EQ(got->Release(), 2);
    p.SetCancelTracker(t);  // the same tracker again keeps one reference
    EXPECT_EQ(t->AddRef(), 3);
    t->Release();
    EXPECT_FALSE(p.IsCanceled());
    EXPECT_TRUE(p.IsCanceled());
    // Calling the tracker directly polls the same callback. The counter is already below zero, so
    // the answer stays true.
    EXPECT_TRUE((*t)());
  }
  EXPECT_EQ(t->Release(), 0);  // the path released its reference
}

TEST(CancelTracker, AssignmentKeepsOwnCount) {
  int a = 10, b = 0;
  auto* t1 = new CancelTracker(CancelAfter, &a);
  auto* t2 = new CancelTracker(CancelAfter, &b);
  t1->AddRef();
  t1->AddRef();  // three holders
  *t1 = *t2;     // takes the callback and data only
  EXPECT_EQ(t1->GetUserData(), &b);
  EXPECT_EQ(t1->Release(), 2);
  EXPECT_EQ(t1->Release(), 1);
  EXPECT_EQ(t1->Release(), 0);
  EXPECT_EQ(t2->Release(), 0);
}

TEST(CancelTracker, SetNullReleases) {
  int a = 0;
  auto* t = new CancelTracker(CancelAfter, &a);
  SimplePath p;
  p.SetCancelTracker(t);
  p.SetCancelTracker(nullptr);
  // The variable starts out non-null so that the null seen afterwards proves that the getter wrote
  // it.
  CancelTracker* got = t;
  p.GetCancelTracker(&got);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(t->Release(), 0);
}

// Out of nodes: appends are dropped, the list stays well linked, and
// NotEnoughMemory() tells.
TEST(SimplePathMemory, AppendsDropQuietly) {
  SimplePath p;
  p.MoveTo({0, 0});  // creates the pool with its first chunk
  ASSERT_FALSE(p.NotEnoughMemory());
  {
    ScopedFaultBudget budget(0);
    // The lines use up the nodes left in the first chunk; after that no new chunk can be had and
    // the remaining appends do nothing.
    for (int i = 0; i < 5000; ++i) p.LineTo({double(i), 1.0});
  }
  EXPECT_TRUE(p.NotEnoughMemory());
  const std::size_t n = p.get_Size();
  EXPECT_GT(n, 1u);
  // One move and 5000 lines would make 5001 nodes, so a smaller size shows that some were dropped.
  EXPECT_LT(n, 5001u);
  std::size_t walked = 0;
  for (TListIterator it = p.Begin(); it != p.End(); ++it) ++walked;
  EXPECT_EQ(walked, n);
  std::size_t back = 0;
  // Stepping back from the end gives the last node, and stepping back from the first gives a null
  // iterator. The backward walk checks the previous links, which a broken append could damage
  // while the forward walk still looks right.
  for (TListIterator it = --p.End(); !it.IsNull(); --it) ++back;
  EXPECT_EQ(back, n);
  // Of the n nodes one is the move, so n - 1 lines were kept, with x from 0 to n - 2. Any gap in
  // the sequence would make the last x larger.
  EXPECT_EQ(p.Back().point.x, double(n - 2));  // a prefix of the lines
}

TEST(SimplePathMemory, NoPoolAtAll) {
  SimplePath p;
  {
    ScopedFaultBudget budget(0);
    p.MoveTo({0, 0});
    p.LineTo({1, 1});
  }
  EXPECT_TRUE(p.NotEnoughMemory());
  EXPECT_TRUE(p.IsEmpty());
  EXPECT_EQ(p.GetOpenFigureCntr(), 0u);  // no move node, no open figure
  // The failure is not final: once the budget is out of scope, the path can still create its pool.
  EXPECT_EQ(p.ForceGetPathElementAllocatorPtr() != nullptr, true);
}

TEST(SimplePathMemory, CopyStopsWherePoolFails) {
  SimplePath src;
  for (int i = 0; i < 3000; ++i) src.LineTo({double(i), 0});
  SimplePath dst;
  {
    // Only reserving and committing memory fail here, while the heap works. The target thus gets a
    // pool object that cannot supply a single node, unlike NoPoolAtAll, where the pool itself is
    // missing.
    ScopedFaultBudget budget(0, kFaultReserve | kFaultCommit);
    dst.MoveTo({0, 0});  // the header comes from the heap; the region does not
    src.CopyTo(&dst);
  }
  EXPECT_TRUE(dst.NotEnoughMemory());
  EXPECT_TRUE(dst.IsEmpty());
}

// Two paths on two pools; the target's pool cannot grow, so moving copies
// nothing.  The nodes that stay in the source keep a header that describes
// them (its curve types, no stale bounds), and the target does not claim
// the source's bounds for nodes it did not get.
TEST(SimplePathMemory, MoveBetweenPoolsThatRunsOutKeepsHeadersTrue) {
  // Mode 0 runs MovePathToEnd and mode 1 MoveAndClear; both must leave the five source nodes and
  // their flags in place when nothing could be copied.
  for (int mode = 0; mode < 2; ++mode) {
    SimplePath src;  // M (0,0), cubic to (3,0), L (4,4)
    src.MoveTo({0, 0});
    src.BezierTo({1, 1}, {2, 1}, {3, 0});
    src.LineTo({4, 4});
    src.SetExactBounds(DRect{0, 0, 4, 4});
    const std::uint32_t flags = src.get_Flags();
    SimplePath dst;
    {
      ScopedFaultBudget budget(0, kFaultReserve | kFaultCommit);
      dst.MoveTo({9, 9});  // the pool header comes from the heap; no region
      if (mode == 0) {
        dst.MovePathToEnd(&src);
      } else {
        dst.MoveAndClear(&src);
      }
    }
    ASSERT_TRUE(dst.NotEnoughMemory());
    ASSERT_TRUE(dst.IsEmpty());
    EXPECT_EQ(src.get_Size(), 5u) << mode;
    EXPECT_EQ(src.get_Flags(), flags) << mode;
    // The check accepts bounds that were kept as well as bounds that were reset, as long as they
    // do not contradict the nodes the path really has.
    EXPECT_TRUE(src.AreCachedBoundsValid()) << mode;
    EXPECT_TRUE(dst.AreCachedBoundsValid()) << mode;
  }
}

// ---- property test: SimplePath against a plain reference model -----------

struct RefNode {
  std::uint32_t type;
  DPoint p;
};

// An independent statement of the builder rules on a vector.
struct RefPath {
  std::vector<RefNode> nodes;
  std::uint64_t open = 0;
  std::uint32_t flags = 0;
  std::uint32_t cache = 0;

  bool LastIsOpenMove() const {
    // The mask 0x3f keeps bit 0x20 besides the type bits 0x1f, so a move with that bit set does
    // not count as an open one.
    return !nodes.empty() && (nodes.back().type & 0x3f) == M;
  }
  void Dec() {
    if (open) --open;
  }
  void MoveTo(DPoint p) {
    // A move straight after an open move only shifts the start of a figure already counted, so the
    // counter stays as it is.
    if (LastIsOpenMove()) {
      nodes.back().p = p;
    } else {
      nodes.push_back({M, p});
      ++open;
    }
    flags |= M;
    cache = 0;
  }
  // All n nodes of a segment carry the same type word, so a cubic is three C nodes. The counter is
  // not raised even on an empty path, since only a move starts a counted figure.
  void Add(std::uint32_t t, const DPoint* p, int n) {
    for (int i = 0; i < n; ++i) nodes.push_back({t, p[i]});
    flags |= t;
    cache = 0;
  }
  void Close() {
    if (nodes.empty() || (nodes.back().type & X)) return;
    // A figure of a lone move has nothing to close and is removed. Its point may have shaped the
    // bounds, so the cache is reset; setting the close flag below moves no point and leaves the
    // cache alone.
    if ((nodes.back().type & 0x1f) == M) {
      nodes.pop_back();
      Dec();
      cache = 0;
      return;
    }
    nodes.back().type |= X;
    Dec();
  }
  bool RemoveLastMove() {
    if (!LastIsOpenMove()) return false;
    nodes.pop_back();
    Dec();
    cache = 0;
    return true;
  }
  void CloseAll() {
    // The trailing move has to go first, otherwise the last node would be a move and the figure
    // before it would only be found through that move. After this step, a path with a single node
    // is left unmarked.
    RemoveLastMove();
    if (nodes.size() > 1) {
      // The last node before every move, and the last node, close their
      // figure unless they are moves themselves.
      for (std::size_t i = 0; i < nodes.size(); ++i) {
        // For M, L, L, M, L the node at index 2 stands before a move and the node at index 4 is
        // the last, so these two get the close flag. A node already closed stays closed.
        const bool endsFigure = i + 1 == nodes.size() || (nodes[i + 1].type & 0x1f) == M;
        if (endsFigure && (nodes[i].type & 0x1f) != M) nodes[i].type |= X;
      }
    }
    // The counter is set to 0 outright, whatever was closed, even if the node loop was skipped.
    open = 0;
  }
};

TEST(SimplePathProperty, RandomBuilderSequencesMatchReference) {
  // The fixed seed gives the same sequences on each run with the same library, so a failing round
  // number can be reproduced.
  std::mt19937 rng(20240531);
  std::uniform_int_distribution<int> opDist(0, 11);
  std::uniform_real_distribution<double> coord(-100, 100);
  for (int round = 0; round < 200; ++round) {
    SimplePath p;
    RefPath r;
    // The lengths run from 1 to 40 steps, and each length comes up five times in the 200 rounds.
    const int steps = 1 + round % 40;
    for (int s = 0; s < steps; ++s) {
      // Three points are drawn at every step, needed or not, and both models get the same ones.
      const DPoint pts[3] = {{coord(rng), coord(rng)}, {coord(rng), coord(rng)},
                             {coord(rng), coord(rng)}};
      switch (opDist(rng)) {
        case 0:
        case 1: p.MoveTo(pts[0]); r.MoveTo(pts[0]); break;
        case 2:
        case 3: p.LineTo(pts[0]); r.Add(L, pts, 1); break;
        case 4: p.BezierTo(pts); r.Add(C, pts, 3); break;
        case 5: p.Bezier2To(pts); r.Add(Q, pts, 2); break;
        case 6: p.PolylineTo(pts, 3); r.Add(L, pts, 3); break;
        case 7: p.CloseFigure(); r.Close(); break;
        // The return values are compared too: both must agree on whether there was an open move to
        // remove.
        case 8: EXPECT_EQ(p.RemoveLastMoveTo(), r.RemoveLastMove()); break;
        case 9: p.CloseAllOpenFigures(); r.CloseAll(); break;
        case 10:
          // The box is arbitrary and need not fit the nodes; only the cache state is compared, to
          // see which later steps reset it.
          p.SetExactBounds(DRect{0, 0, 1, 1});
          r.cache = 2;
          break;
        case 11:
          p.put_IsConvex(true);
          r.flags |= 0x30000;
          break;
      }
    }
    // The sizes must match before the walk below, which indexes the reference nodes by the
    // position in the list; the assertion stops the test before an index could run past them.
    ASSERT_EQ(p.get_Size(), r.nodes.size()) << "round " << round;
    std::size_t i = 0;
    for (TListIterator it = p.Begin(); it != p.End(); ++it, ++i) {
      EXPECT_EQ(it->type, r.nodes[i].type) << "round " << round << " node " << i;
      EXPECT_EQ(it->point, r.nodes[i].p);
      EXPECT_EQ(it->reserved, 0u);
    }
    EXPECT_EQ(p.GetOpenFigureCntr(), r.open) << "round " << round;
    EXPECT_EQ(p.get_Flags(), r.flags) << "round " << round;
    EXPECT_EQ(p.get_CacheState(), r.cache) << "round " << round;

    // A copy and a self-append agree with the reference as well.
    SimplePath q;
    p.CopyTo(&q);
    EXPECT_TRUE(q.IsEqualTo(&p, false));
    // The counter has to be copied, not worked out from the nodes: a path of lines without a move
    // has open nodes but the count 0.
    EXPECT_EQ(q.GetOpenFigureCntr(), r.open);
  }
}

}  // namespace
}  // namespace Lattix
