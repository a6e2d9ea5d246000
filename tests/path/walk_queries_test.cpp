// SimplePath whole-path queries: bounds and their cache states, Transform of
// every node kind, Reverse of every element kind, IsRectangle, Clip with the
// empty rectangle, and path arrays.
#include <lattix/memory.h>
#include <lattix/path_enum.h>
#include <lattix/simple_path.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "path/walk_test_util.h"

namespace Lattix {
namespace {

using namespace walk_test;

constexpr std::uint32_t kS = SimplePathData::kGeomSimple;
constexpr std::uint32_t kC = SimplePathData::kConvex;
constexpr std::uint32_t kG = SimplePathData::kGraphicallySimple;
constexpr std::uint32_t kR = SimplePathData::kReversed;
constexpr std::uint32_t kF = SimplePathData::kFillModeWinding;

// ---- bounds and cache states ---------------------------------------------------------

TEST(WalkQueries, BoundsCacheStates) {
  SimplePath empty;
  DRect r;
  empty.GetBounds(r);
  EXPECT_TRUE(r.IsEmpty());
  EXPECT_EQ(empty.get_CacheState(), SimplePathData::kBoundsExact);

  SimplePath lines;  // (0,0) (4,0) (4,3)
  lines.MoveTo({0, 0});
  lines.LineTo({4, 0});
  lines.LineTo({4, 3});
  // Without curves the nodes themselves are the extremes, so the quick pass already yields exact
  // bounds.
  lines.QuickGetBounds(r);
  EXPECT_EQ(lines.get_CacheState(), SimplePathData::kBoundsExact);
  EXPECT_TRUE(SameRect(r, DRect{0, 0, 4, 3}));

  SimplePath curve;  // quadratic (0,0) (1,2) (2,0): control above the curve
  curve.MoveTo({0, 0});
  curve.Bezier2To({1, 2}, {2, 0});
  // The quick box takes in the control point (1,2), hence ymax 2.
  curve.QuickGetBounds(r);
  EXPECT_EQ(curve.get_CacheState(), SimplePathData::kBoundsQuick);
  EXPECT_TRUE(SameRect(r, DRect{0, 0, 2, 2}));
  EXPECT_TRUE(curve.AreCachedBoundsValid());
  // The curve peaks at t = 0.5 with y = 2 * 0.5 * 0.5 * 2 = 1, half the height of the control
  // point.
  curve.GetBounds(r);  // quick bounds are not exact: recomputed
  EXPECT_EQ(curve.get_CacheState(), SimplePathData::kBoundsExact);
  EXPECT_TRUE(SameRect(r, DRect{0, 0, 2, 1}));
  curve.QuickGetBounds(r);  // exact bounds serve as quick bounds
  EXPECT_TRUE(SameRect(r, DRect{0, 0, 2, 1}));
  EXPECT_TRUE(curve.AreCachedBoundsValid());

  // Raw curve nodes without curve-type bits are still cached as quick.
  SimplePath raw;
  raw.AddElement(M, {0, 0});
  raw.AddElement(Q, {1, 2});
  raw.AddElement(Q, {2, 0});
  raw.QuickGetBounds(r);
  EXPECT_EQ(raw.get_CacheState(), SimplePathData::kBoundsQuick);
}

TEST(WalkQueries, CacheValidityChecks) {
  // [0]M(0,0) [1-5]conic w 0.5, centre node (50,50), radii node (60,60),
  // control (1,1), end (2,0): only control and end count for quick bounds.
  SimplePath p;
  AppendRaw(p, {{M, 0, 0}, {K, 0.5, 0}, {K, 50, 50}, {K, 60, 60}, {K, 1, 1}, {K, 2, 0}});
  DRect r;
  p.QuickGetBounds(r);
  // Counting the centre or radii node would push xmax to 50 or 60; ymax 1 comes from the control
  // point.
  EXPECT_TRUE(SameRect(r, DRect{0, 0, 2, 1}));
  EXPECT_TRUE(p.AreCachedBoundsValid());
  // The end point has x = 2, outside a box that stops at 1.5.
  p.SetCachedBounds(DRect{0, 0, 1.5, 1}, SimplePathData::kBoundsQuick);
  EXPECT_FALSE(p.AreCachedBoundsValid());
  p.SetCachedBounds(DRect::Empty(), SimplePathData::kBoundsQuick);
  EXPECT_FALSE(p.AreCachedBoundsValid());
  // This box holds every point, but bounds marked exact must also touch the curve, and its top
  // stays below y = 2.
  p.SetCachedBounds(DRect{0, 0, 2, 2}, SimplePathData::kBoundsExact);  // not tight
  EXPECT_FALSE(p.AreCachedBoundsValid());
  // With nothing cached there is nothing to contradict, so the check passes.
  p.ResetCachedBounds();
  EXPECT_TRUE(p.AreCachedBoundsValid());
  p.GetBounds(r);
  EXPECT_TRUE(p.AreCachedBoundsValid());
  // A NaN point is outside every box.
  SimplePath nan;
  nan.MoveTo({0, 0});
  nan.Bezier2To({1, 1}, {2, 0});
  nan.QuickGetBounds(r);
  // The point is changed behind the cache's back. Comparisons with NaN are false, so a check that
  // only looks for coordinates beyond an edge would miss it.
  At(nan, 1)->point.x = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(nan.AreCachedBoundsValid());
}

// ---- Transform -------------------------------------------------------------------------

// [0]M(1,1) [1]L(2,1) [2-6]conic w 0.6 rot 0.3 centre (5,5) radii (2,1)
// control (3,4) end (4,1)
class WalkTransform : public ::testing::Test {
 protected:
  // Sets the flags that Transform may clear or keep, and caches exact bounds, so that each test
  // can see what a map leaves behind. The flags are ORed in to preserve the curve-type bits from
  // AppendRaw.
  void SetUp() override {
    AppendRaw(path_, {{M, 1, 1}, {L, 2, 1}, {K, 0.6, 0.3}, {K, 5, 5}, {K, 2, 1}, {K, 3, 4},
                      {K | CL, 4, 1}});
    path_.put_Flags(path_.get_Flags() | kS | kC | kG | kR | kF);
    DRect r;
    path_.GetBounds(r);
  }
  SimplePath path_;
};

TEST_F(WalkTransform, IdentityChangesNothing) {
  const std::vector<NodeView> before = Nodes(path_);
  const std::uint32_t flags = path_.get_Flags();
  path_.Transform(Transformation2D::Identity());
  EXPECT_EQ(Nodes(path_), before);
  EXPECT_EQ(path_.get_Flags(), flags);
  // The identity must not even drop the cached bounds; the other maps in these tests start from
  // the same state.
  EXPECT_EQ(path_.get_CacheState(), SimplePathData::kBoundsExact);
}

TEST_F(WalkTransform, TranslationKeepsEllipseData) {
  path_.Transform(Transformation2D::Translation(10, -1));
  const std::vector<NodeView> n = Nodes(path_);
  EXPECT_EQ(n[0], (NodeView{M, 11, 0}));
  EXPECT_EQ(n[1], (NodeView{L, 12, 0}));
  EXPECT_EQ(n[2], (NodeView{K, 0.6, 0.3}));
  EXPECT_EQ(n[3], (NodeView{K, 15, 4}));  // centre moved
  EXPECT_EQ(n[4], (NodeView{K, 2, 1}));   // radii kept
  EXPECT_EQ(n[5], (NodeView{K, 13, 3}));
  EXPECT_EQ(n[6], (NodeView{K | CL, 14, 0}));
  EXPECT_EQ(path_.get_CacheState(), SimplePathData::kBoundsNone);
  // The simplicity and convexity flags are cleared even for a translation, while the graphically
  // simple, reversed and fill mode flags survive.
  EXPECT_EQ(path_.get_Flags() & (kS | kC), 0u);
  EXPECT_EQ(path_.get_Flags() & (kG | kR | kF | 0x1f), kG | kR | kF | M | L | K);
}

TEST_F(WalkTransform, OtherMapsResetEllipseData) {
  // The first three numbers give x and the last three give y, so the control (3,4) goes to (-2 *
  // 4, 2 * 3 + 1) = (-8,7).
  path_.Transform(Transformation2D{0, -2, 0, 2, 0, 1});  // (x, y) -> (-2y, 2x + 1)
  const std::vector<NodeView> n = Nodes(path_);
  EXPECT_EQ(n[0], (NodeView{M, -2, 3}));
  EXPECT_EQ(n[2], (NodeView{K, 0.6, 0}));  // weight kept, rotation 0
  EXPECT_EQ(n[3], (NodeView{K, 0, 0}));
  // Radii of -1 mark a conic without ellipse data, the same form that RandomPathNodes writes.
  EXPECT_EQ(n[4], (NodeView{K, -1, -1}));
  EXPECT_EQ(n[5], (NodeView{K, -8, 7}));
  EXPECT_EQ(n[6], (NodeView{K | CL, -2, 9}));
  // Conic nodes are recognised even without the conic curve-type bit.
  SimplePath raw;
  raw.AddElement(M, {0, 0});
  for (const RawNode& k : std::vector<RawNode>{{K, 0.5, 0.1}, {K, 3, 3}, {K, 1, 1}, {K, 1, 0}, {K, 2, 0}}) {
    raw.AddElement(k.type, {k.x, k.y});
  }
  // Even a uniform scale resets the data: the rotation 0.1 becomes 0 while the weight 0.5 stays.
  raw.Transform(Transformation2D{2, 0, 0, 0, 2, 0});
  EXPECT_EQ(Nodes(raw)[1], (NodeView{K, 0.5, 0}));
}

// ---- Reverse ---------------------------------------------------------------------------

struct ReverseCase {
  const char* name;
  // Nodes are appended as they stand, so a row can hold sequences the builders would not make.
  std::vector<RawNode> before;
  // The exact node list after one Reverse; a second one must bring back the list before it.
  std::vector<NodeView> after;
};

// gtest finds this by argument-dependent lookup and prints the case name in failures instead of
// the raw bytes of the struct.
void PrintTo(const ReverseCase& c, std::ostream* os) { *os << c.name; }

class WalkReverse : public ::testing::TestWithParam<ReverseCase> {};

TEST_P(WalkReverse, ReversesAndRestores) {
  const ReverseCase& c = GetParam();
  SimplePath p;
  AppendRaw(p, c.before);
  const std::vector<NodeView> original = Nodes(p);
  p.Reverse();
  // The figures come out last first, and each starts at its old end point. The closing bit moves
  // to the new last node: in ClosedCubicThenLine it leaves the line for the end of the cubic.
  // Cubic controls swap, (5,5) (6,6) becoming (6,6) (5,5), while a conic's weight, centre and
  // radii nodes stay in order ahead of its control.
  EXPECT_EQ(Nodes(p), c.after);
  p.Reverse();
  // The comparison is exact, closing bits included, so no point may be recomputed on the way.
  EXPECT_EQ(Nodes(p), original);
}

// Points: P(0,0) Q(1,0) R(1,1); K1, K2 controls; W = {weight, rotation},
// Z = centre, D = radii.
INSTANTIATE_TEST_SUITE_P(
    Table, WalkReverse,
    ::testing::Values(
        ReverseCase{"ClosedLines",
                    {{M, 0, 0}, {L, 1, 0}, {L | CL, 1, 1}},
                    {{M, 1, 1}, {L, 1, 0}, {L | CL, 0, 0}}},
        ReverseCase{"OpenLines", {{M, 0, 0}, {L, 1, 0}, {L, 1, 1}},
                    {{M, 1, 1}, {L, 1, 0}, {L, 0, 0}}},
        ReverseCase{"OpenCubic",
                    {{M, 0, 0}, {C, 5, 5}, {C, 6, 6}, {C, 1, 0}},
                    {{M, 1, 0}, {C, 6, 6}, {C, 5, 5}, {C, 0, 0}}},
        ReverseCase{"ClosedCubicThenLine",
                    {{M, 0, 0}, {C, 5, 5}, {C, 6, 6}, {C, 1, 0}, {L | CL, 1, 1}},
                    {{M, 1, 1}, {L, 1, 0}, {C, 6, 6}, {C, 5, 5}, {C | CL, 0, 0}}},
        ReverseCase{"QuadraticsInARow",
                    {{M, 0, 0}, {Q, 5, 5}, {Q, 1, 0}, {Q, 6, 6}, {Q | CL, 1, 1}},
                    {{M, 1, 1}, {Q, 6, 6}, {Q, 1, 0}, {Q, 5, 5}, {Q | CL, 0, 0}}},
        ReverseCase{"Conic",
                    {{M, 0, 0}, {K, 0.5, 0.2}, {K, 7, 7}, {K, 3, 2}, {K, 5, 5}, {K, 1, 0},
                     {L, 1, 1}},
                    {{M, 1, 1}, {L, 1, 0}, {K, 0.5, 0.2}, {K, 7, 7}, {K, 3, 2}, {K, 5, 5},
                     {K, 0, 0}}},
        ReverseCase{"TwoFiguresKeepTheirOrderAndClosure",
                    {{M, 0, 0}, {L, 1, 0}, {M, 5, 5}, {Q, 6, 6}, {Q | CL, 7, 5}},
                    {{M, 7, 5}, {Q, 6, 6}, {Q | CL, 5, 5}, {M, 1, 0}, {L, 0, 0}}},
        ReverseCase{"LoneMoves",
                    {{M, 0, 0}, {M, 1, 1}, {L, 2, 2}, {M, 3, 3}},
                    {{M, 3, 3}, {M, 2, 2}, {L, 1, 1}, {M, 0, 0}}},
        // Nodes that follow a closing node without a move of their own (the
        // builders make them: CloseFigure, then LineTo) belong to no figure:
        // they stay as they are, after their figure, and the closed figure
        // keeps its shape.
        ReverseCase{"NodesAfterAClose",
                    {{M, 0, 0}, {L, 1, 0}, {L | CL, 1, 1}, {L, 2, 2}},
                    {{M, 1, 1}, {L, 1, 0}, {L | CL, 0, 0}, {L, 2, 2}}},
        ReverseCase{"NodesAfterACloseBeforeAnOpenFigure",
                    {{M, 0, 0}, {Q, 5, 5}, {Q | CL, 1, 0}, {L, 2, 2}, {C, 3, 3},
                     {M, 5, 5}, {L, 6, 6}},
                    {{M, 6, 6}, {L, 5, 5}, {M, 1, 0}, {Q, 5, 5}, {Q | CL, 0, 0},
                     {L, 2, 2}, {C, 3, 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WalkReverseFlags, FlagsAndSmallPaths) {
  // Path flags before and after one Reverse. The reversed flag is toggled rather than set, as the
  // fourth row shows, where it starts set and ends clear.
  struct Case {
    std::uint32_t before, after;
  } cases[] = {
      {kC | kS, kC | kS | kR},
      {kC | kS | kG, kC | kS | kG | kR},  // graphically simple is kept
      {kS | kG, kS | kG | kR},
      {kG | kR | kF, kG | kF},
      {kF, kF | kR},
  };
  for (const Case& c : cases) {
    SimplePath p;
    p.MoveTo({0, 0});
    p.LineTo({1, 0});
    // put_Flags replaces the whole word, so the curve-type bits M and L have to be supplied again.
    p.put_Flags(c.before | M | L);
    p.Reverse();
    EXPECT_EQ(p.get_Flags(), c.after | M | L) << std::hex << c.before;
    p.Reverse();
    EXPECT_EQ(p.get_Flags(), c.before | M | L) << std::hex << c.before;
  }
  // Fewer than two nodes: nothing changes, not even the reversed flag.
  SimplePath one;
  // The mark would be dropped by a real reversal, so finding it afterwards shows that the node was
  // not touched.
  one.AddElement(L | kPathMarkedFlag, {1, 2});
  one.put_Flags(kS);
  one.Reverse();
  EXPECT_EQ(one.get_Flags(), kS);
  EXPECT_EQ(Nodes(one)[0].type, L | kPathMarkedFlag);
  // Marks and flattening flags are dropped; reserved words travel with points.
  SimplePath marked;
  AppendRaw(marked, {{M | kPathMarkedFlag, 0, 0}, {L | 0x40, 1, 0}});
  // Only the first node gets a nonzero word, so after the reversal it must turn up at index 1 with
  // its point, leaving 0 at index 0.
  At(marked, 0)->reserved = 7;
  marked.Reverse();
  EXPECT_EQ(TypeWords(marked), (std::vector<std::uint32_t>{M, L}));
  EXPECT_EQ(At(marked, 1)->reserved, 7u);
  EXPECT_EQ(At(marked, 0)->reserved, 0u);
}

TEST(WalkReverseFlags, MalformedRunsDoNotCrash) {
  SimplePath p;
  // A cubic cut short by code 3, which is none of the element codes, then a conic with two of its
  // five nodes and a cubic with one of three at the end. Walking by element size alone would run
  // past the end of the list.
  AppendRaw(p, {{M, 0, 0}, {C, 1, 1}, {3, 2, 2}, {K, 0.5, 0}, {K, 1, 1}, {L, 3, 3}, {C, 4, 4}});
  p.Reverse();
  // Only the node count is laid down for such paths, not the order the nodes end up in.
  EXPECT_EQ(p.get_Size(), 7u);
  p.Reverse();
  EXPECT_EQ(p.get_Size(), 7u);
}

// ---- IsRectangle -----------------------------------------------------------------------

struct RectCase {
  const char* name;
  std::vector<RawNode> nodes;
  // Every row with true describes the same rectangle, (1,2) to (4,6), whichever corner it starts
  // from.
  bool result;
};

void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

class WalkIsRectangle : public ::testing::TestWithParam<RectCase> {};

TEST_P(WalkIsRectangle, Recognises) {
  SimplePath p;
  AppendRaw(p, GetParam().nodes);
  // The sevens are a sentinel: a path that is not a rectangle must leave the output as the caller
  // set it.
  DRect r{7, 7, 7, 7};
  EXPECT_EQ(p.IsRectangle(Transformation2D::Identity(), 1e-9, 1e-12, r), GetParam().result);
  if (GetParam().result) {
    // The result is ordered by minimum and maximum, so VerticalFirst, which starts at (4,6), gives
    // the same box as HorizontalFirst.
    EXPECT_TRUE(SameRect(r, DRect{1, 2, 4, 6}));
  } else {
    EXPECT_TRUE(SameRect(r, DRect{7, 7, 7, 7}));
  }
}

// A rectangle needs four corners joined by lines and a close on the fourth node, or on a fifth
// that returns to the start. WithinTolerance is off by 1e-13, below both tolerances passed in. The
// names become test names, which gtest requires to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, WalkIsRectangle,
    ::testing::Values(
        RectCase{"VerticalFirst", {{M, 4, 6}, {L, 4, 2}, {L, 1, 2}, {L | CL, 1, 6}}, true},
        RectCase{"HorizontalFirst", {{M, 1, 2}, {L, 4, 2}, {L, 4, 6}, {L | CL, 1, 6}}, true},
        RectCase{"FifthNodeClosesAtStart",
                 {{M, 1, 2}, {L, 4, 2}, {L, 4, 6}, {L, 1, 6}, {L | CL, 1, 2}}, true},
        RectCase{"WithinTolerance",
                 {{M, 1, 2}, {L, 4, 2 + 1e-13}, {L, 4, 6}, {L | CL, 1, 6}}, true},
        RectCase{"Open", {{M, 1, 2}, {L, 4, 2}, {L, 4, 6}, {L, 1, 6}}, false},
        RectCase{"FifthNodeElsewhere",
                 {{M, 1, 2}, {L, 4, 2}, {L, 4, 6}, {L, 1, 6}, {L | CL, 1, 3}}, false},
        RectCase{"Curve", {{M, 1, 2}, {L, 4, 2}, {Q, 4, 6}, {Q | CL, 1, 6}}, false},
        RectCase{"Skewed", {{M, 1, 2}, {L, 4, 2}, {L, 5, 6}, {L | CL, 1, 6}}, false},
        RectCase{"ClosedEarly", {{M, 1, 2}, {L | CL, 4, 2}, {L, 4, 6}, {L | CL, 1, 6}}, false},
        RectCase{"ThreeNodes", {{M, 1, 2}, {L, 4, 2}, {L | CL, 4, 6}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WalkQueries, IsRectangleUnderAMap) {
  // A square turned by 30 degrees is a rectangle once turned back.
  const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
  // The rows give x' = c * x - s * y and y' = s * x + c * y, so the corner (2,0) goes to about
  // (1.732, 1).
  const Transformation2D turn{c, -s, 0, s, c, 0};
  Transformation2D back;
  turn.Inverse(back);
  SimplePath p;
  const DPoint sq[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  p.MoveTo(turn.Apply(sq[0]));
  for (int i = 1; i < 4; ++i) p.LineTo(turn.Apply(sq[i]));
  p.CloseFigure();
  DRect r;
  // The edges are slanted in the path's own coordinates, so without the map the path must be
  // refused.
  EXPECT_FALSE(p.IsRectangle(Transformation2D::Identity(), 1e-12, 1e-12, r));
  // The map is applied before the edges are judged, and the rectangle is reported in mapped
  // coordinates, here the original square.
  ASSERT_TRUE(p.IsRectangle(back, 1e-12, 1e-12, r));
  EXPECT_NEAR(r.xmin, 0, 1e-12);
  EXPECT_NEAR(r.ymax, 2, 1e-12);
}

// ---- Clip and arrays -------------------------------------------------------------------

TEST(WalkQueries, ClipToTheEmptyRectangleEmptiesThePath) {
  SimplePath p;
  p.MoveTo({0, 0});
  p.LineTo({1, 1});
  p.put_Flags(p.get_Flags() | kS | kF);
  // The open figure shows that the count really returns to zero below, rather than never having
  // left it.
  ASSERT_EQ(p.GetOpenFigureCntr(), 1u);
  EXPECT_EQ(p.Clip(DRect::Empty(), true), 0);
  EXPECT_TRUE(p.IsEmpty());
  // Emptying drops every flag, the fill mode included, so a caller that reuses the path has to set
  // it again.
  EXPECT_EQ(p.get_Flags(), 0u);
  // Empty bounds are the exact bounds of an empty path, so they are cached as such and not left
  // unset.
  EXPECT_EQ(p.get_CacheState(), SimplePathData::kBoundsExact);
  EXPECT_TRUE(p.get_CachedBounds().IsEmpty());
  EXPECT_TRUE(p.IsEveryFigureClosed());
  // The emptied path accepts new nodes, and the other value of the second argument gives the same
  // result.
  p.MoveTo({0, 0});
  EXPECT_EQ(p.Clip(DRect::Empty(), false), 0);
  EXPECT_TRUE(p.IsEmpty());
}

TEST(WalkQueries, PathArrays) {
  SimplePath owner;
  owner.MoveTo({0, 0});
  // The pool belongs to owner, which must therefore outlive the array that draws its nodes from
  // it.
  PathElementPool* pool = owner.ForceGetPathElementAllocatorPtr();
  ASSERT_NE(pool, nullptr);
  SimplePath* paths = SimplePath::NewSimplePathArray(3, pool);
  ASSERT_NE(paths, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(paths[i].get_PathElementAllocatorPtr(), pool);
    EXPECT_TRUE(paths[i].IsEmpty());
    paths[i].MoveTo({double(i), 0});
    paths[i].LineTo({double(i), 1});
  }
  paths[2].MovePathToEnd(&paths[1]);  // one pool: nodes move without copying
  // Two nodes of its own plus two taken from paths[1].
  EXPECT_EQ(paths[2].get_Size(), 4u);
  // The count is passed in and must match the one given at creation. A null array is accepted with
  // any count, as the next call shows.
  SimplePath::DeleteSimplePathArray(paths, 3);
  SimplePath::DeleteSimplePathArray(nullptr, 5);
  // The shared pool outlives the array.
  owner.LineTo({1, 1});
  EXPECT_EQ(owner.get_Size(), 2u);
  // With this many elements, objects larger than eight bytes need more bytes than size_t can hold.
  // The result must be null, not a block whose size has wrapped to something small.
  EXPECT_EQ(SimplePath::NewSimplePathArray(std::numeric_limits<std::size_t>::max() / 8, nullptr),
            nullptr);
}

}  // namespace
}  // namespace Lattix
