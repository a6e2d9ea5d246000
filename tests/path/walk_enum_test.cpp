// SimplePathEnum: stepping over figures and curves, the closing segment,
// marks, figure copies and lengths, and malformed element runs.
#include <lattix/path_enum.h>
#include <lattix/simple_path.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "path/walk_test_util.h"
#include "platform/fault_injection.h"

namespace Lattix {
namespace {

using namespace walk_test;

// Marks a malformed run of nodes, whereas S_FALSE from a step means there is nowhere to go.
constexpr HRESULT kBad = kResultBadElement;

// NextLoop and PrevLoop wrap within the figure where Next and Prev stop with S_FALSE: in the open
// square, NextLoop goes from 2 to 0 and PrevLoop from 0 back to 2.
enum class Op { First, Next, Prev, Last, NextLoop, PrevLoop, SetTo };

// Positions are node indices, and a curve is named by the node it starts at, which is the last
// node of the curve before it. After a cubic in nodes 1-3, the next curve therefore has index 3.
struct Step {
  Op op;
  HRESULT result;  // ignored for SetTo
  int current;     // index of current afterwards (SetTo: the index to set)
};

struct StepCase {
  const char* name;
  std::vector<RawNode> nodes;
  std::vector<Step> steps;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// StepCase. Failures then show the case name instead of a byte dump.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class WalkEnumSteps : public ::testing::TestWithParam<StepCase> {};

// Forward steps move by node count: EveryKindAdvancesByItsNodeCount goes over three cubic nodes to
// 3, two quadratic nodes to 5 and five conic nodes to 10. A close flag adds a curve that starts at
// the figure's last node, so the closed square reaches 3 and the open one stops at 2. Backward
// steps go by the code of the current node: in BackwardsIntoAnotherCode, a cubic ending at 2 would
// need nodes 0-2, but node 1 is a line.
TEST_P(WalkEnumSteps, ResultsAndPositions) {
  const StepCase& c = GetParam();
  SimplePath path;
  AppendRaw(path, c.nodes);
  SimplePathEnum e;
  ASSERT_EQ(e.Init(path), S_OK);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    HRESULT r = S_OK;
    switch (s.op) {
      case Op::First: r = e.FirstCurve(); break;
      case Op::Next: r = e.NextCurve(); break;
      case Op::Prev: r = e.PrevCurve(); break;
      case Op::Last: r = e.LastCurve(); break;
      case Op::NextLoop: r = e.NextCurveLoop(); break;
      case Op::PrevLoop: r = e.PrevCurveLoop(); break;
      case Op::SetTo:
        e.SetToCurve(At(path, s.current));
        // Here continue applies to the for loop, not the switch, so a SetTo row skips both checks
        // below: its index is an input.
        continue;
    }
    EXPECT_EQ(r, s.result) << "step " << i;
    EXPECT_EQ(IndexOf(path, e.CurveBegin()), s.current) << "step " << i;
  }
}

// Figures used below (indices in brackets):
//   closed square  [0]M(0,0) [1]L(1,0) [2]L(1,1) [3]L|close(0,1)
//   mixed          [0]M [1-3]cubic [4-5]quadratic [6-10]conic [11]line
INSTANTIATE_TEST_SUITE_P(
    Table, WalkEnumSteps,
    ::testing::Values(
        StepCase{"ClosedSquareForwardAndBack",
                 {{M, 0, 0}, {L, 1, 0}, {L, 1, 1}, {L | CL, 0, 1}},
                 {{Op::Next, S_OK, 1},
                  {Op::Next, S_OK, 2},
                  {Op::Next, S_OK, 3},  // the closing segment
                  {Op::Next, S_FALSE, 3},
                  {Op::Prev, S_OK, 2},
                  {Op::Prev, S_OK, 1},
                  {Op::Prev, S_OK, 0},
                  {Op::Prev, S_FALSE, 0}}},
        StepCase{"OpenSquareStaysOnLastLine",
                 {{M, 0, 0}, {L, 1, 0}, {L, 1, 1}, {L, 0, 1}},
                 {{Op::Next, S_OK, 1},
                  {Op::Next, S_OK, 2},
                  {Op::Next, S_FALSE, 2},
                  {Op::NextLoop, S_OK, 0},
                  {Op::PrevLoop, S_OK, 2},
                  {Op::Last, S_OK, 2}}},
        StepCase{"ClosedSquareLoops",
                 {{M, 0, 0}, {L, 1, 0}, {L, 1, 1}, {L | CL, 0, 1}},
                 {{Op::PrevLoop, S_OK, 3},
                  {Op::NextLoop, S_OK, 0},
                  {Op::Last, S_OK, 3},
                  {Op::First, S_OK, 0}}},
        StepCase{"EveryKindAdvancesByItsNodeCount",
                 {{M, 0, 0},
                  {C, 1, 1}, {C, 2, 1}, {C, 3, 0},
                  {Q, 4, 1}, {Q, 5, 0},
                  {K, 0.7, 0}, {K, 0, 0}, {K, -1, -1}, {K, 6, 1}, {K, 7, 0},
                  {L, 8, 0}},
                 {{Op::Next, S_OK, 3},
                  {Op::Next, S_OK, 5},
                  {Op::Next, S_OK, 10},
                  {Op::Next, S_FALSE, 10},
                  {Op::Prev, S_OK, 5},
                  {Op::Prev, S_OK, 3},
                  {Op::Prev, S_OK, 0},
                  {Op::Last, S_OK, 10}}},
        StepCase{"ClosedCubicThenClosingSegment",
                 {{M, 0, 0}, {C, 1, 1}, {C, 2, 1}, {C | CL, 3, 0}},
                 {{Op::Next, S_OK, 3},
                  {Op::Next, S_FALSE, 3},
                  {Op::Prev, S_OK, 0}}},
        StepCase{"FigureEndsAtNextMove",
                 {{M, 0, 0}, {L, 1, 0}, {M, 5, 5}, {L, 6, 5}},
                 {{Op::Next, S_FALSE, 0}, {Op::SetTo, 0, 2}, {Op::Next, S_FALSE, 2},
                  {Op::Prev, S_FALSE, 2}}},
        // Malformed runs: the step is refused and current stays.
        StepCase{"CubicCutShortByListEnd",
                 {{M, 0, 0}, {C, 1, 1}, {C, 2, 1}},
                 {{Op::Next, kBad, 0}, {Op::NextLoop, kBad, 0}}},
        StepCase{"CubicCutShortByMove",
                 {{M, 0, 0}, {C, 1, 1}, {C, 2, 1}, {M, 5, 5}, {L, 6, 6}},
                 {{Op::Next, kBad, 0}}},
        StepCase{"ConicCutShortByLine",
                 {{M, 0, 0}, {K, 0.5, 0}, {K, 0, 0}, {K, -1, -1}, {L, 1, 1}},
                 {{Op::Next, kBad, 0}}},
        StepCase{"UnknownCode",
                 {{M, 0, 0}, {3, 1, 1}, {L, 2, 2}},
                 {{Op::Next, kBad, 0}, {Op::SetTo, 0, 1}, {Op::Prev, kBad, 1}}},
        StepCase{"BackwardsIntoAnotherCode",
                 {{M, 0, 0}, {L, 1, 0}, {C, 2, 1}, {L, 3, 3}},
                 {{Op::SetTo, 0, 2}, {Op::Prev, kBad, 2}}},
        StepCase{"BackwardsPastTheFirstNode",
                 {{C, 0, 0}, {C, 1, 0}, {L, 3, 3}},
                 {{Op::SetTo, 0, 1}, {Op::Prev, kBad, 1}}},
        StepCase{"FigureWithoutMove",
                 {{L, 0, 0}, {L, 1, 0}, {L, 1, 1}},
                 {{Op::First, kBad, 0}, {Op::Next, S_OK, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Three figures: a closed triangle [0-2], an open polyline [3-5] and a lone
// move [6].
class WalkEnumFigures : public ::testing::Test {
 protected:
  void SetUp() override {
    AppendRaw(path_, {{M, 0, 0}, {L, 1, 0}, {L | CL, 1, 1},
                      {M, 5, 5}, {L, 6, 5}, {L, 6, 6},
                      {M, 9, 9}});
    e_.Init(path_);
  }
  int Current() const { return IndexOf(path_, e_.CurveBegin()); }
  SimplePath path_;
  SimplePathEnum e_;
};

TEST_F(WalkEnumFigures, NextFigureLandsOnMoves) {
  EXPECT_EQ(e_.IsFirstFigure(), S_OK);
  EXPECT_EQ(e_.NextFigure(), S_OK);
  EXPECT_EQ(Current(), 3);
  EXPECT_EQ(e_.IsFirstFigure(), S_FALSE);
  EXPECT_EQ(IndexOf(path_, e_.FigureBegin()), 3);
  EXPECT_EQ(IndexOf(path_, e_.FigureEnd()), 6);
  EXPECT_EQ(e_.NextFigure(), S_OK);
  EXPECT_EQ(Current(), 6);
  EXPECT_EQ(e_.IsLastFigure(), S_OK);
  EXPECT_EQ(e_.NextFigure(), S_FALSE);
  EXPECT_EQ(Current(), 6);
}

// PrevFigure does not mirror NextFigure: it enters the earlier figure from behind. The last curve
// of an open figure starts at its second to last node (4), that of a closed one at its last node
// (2).
TEST_F(WalkEnumFigures, PrevFigureLandsOnLastCurveOfPreviousFigure) {
  e_.SetToFigure(At(path_, 6));
  EXPECT_EQ(e_.PrevFigure(), S_OK);
  EXPECT_EQ(Current(), 4);  // start of the open figure's last line
  EXPECT_EQ(e_.PrevFigure(), S_OK);
  EXPECT_EQ(Current(), 2);  // the triangle's closing segment
  EXPECT_EQ(e_.IsCurveCloseFigure(), S_OK);
  EXPECT_EQ(e_.PrevFigure(), S_FALSE);
  // S_FALSE does not mean that nothing moved here: current goes to the move at 6, which starts no
  // curve.
  EXPECT_EQ(e_.LastFigure(), S_FALSE);  // the last figure is a lone move
  EXPECT_EQ(Current(), 6);
}

TEST_F(WalkEnumFigures, IsFigureClosedKeepsCurrent) {
  e_.NextCurve();
  // The close flag is on node 2 while current is at 1, so the query must look ahead to the
  // figure's last node without disturbing current.
  EXPECT_EQ(e_.IsFigureClosed(), S_OK);
  EXPECT_EQ(Current(), 1);
  e_.SetToCurve(At(path_, 4));
  EXPECT_EQ(e_.IsFigureClosed(), S_FALSE);
  EXPECT_EQ(Current(), 4);
  e_.SetToFigure(At(path_, 6));
  EXPECT_EQ(e_.IsFigureClosed(), S_FALSE);
}

// CurveEnd names the node where the next curve starts, or the end of the figure if none follows.
// The line starting at 1 ends at 2, the closing segment at 3, and the open figure's last line at
// 6, not at its own end node 5. Coordinates must come from CurveEndPoint, not from that iterator.
TEST_F(WalkEnumFigures, ClosingSegmentEndsAndQueries) {
  e_.SetToCurve(At(path_, 1));  // line (1,0) -> (1,1), whose end closes
  EXPECT_EQ(IndexOf(path_, e_.CurveEnd()), 2);
  EXPECT_EQ(e_.IsLastCurve(), S_FALSE);  // the closing segment follows
  EXPECT_EQ(e_.CurveEndPoint(), (DPoint{1, 1}));
  ASSERT_EQ(e_.NextCurve(), S_OK);
  EXPECT_EQ(e_.CurveStartPoint(), (DPoint{1, 1}));
  EXPECT_EQ(e_.CurveEndPoint(), (DPoint{0, 0}));
  EXPECT_EQ(IndexOf(path_, e_.CurveEnd()), 3);
  EXPECT_EQ(e_.IsLastCurve(), S_OK);
  EXPECT_EQ(e_.IsFirstCurve(), S_FALSE);
  EXPECT_EQ(e_.FirstCurve(), S_OK);
  EXPECT_EQ(e_.IsFirstCurve(), S_OK);

  e_.SetToCurve(At(path_, 4));  // the open figure's last line
  EXPECT_EQ(e_.IsLastCurve(), S_OK);
  EXPECT_EQ(IndexOf(path_, e_.CurveEnd()), 6);
  EXPECT_EQ(e_.CurveEndPoint(), (DPoint{6, 6}));
}

TEST_F(WalkEnumFigures, MarkLivesOnTheStartNode) {
  e_.SetToCurve(At(path_, 4));
  EXPECT_EQ(e_.IsCurveMarked(), S_FALSE);
  EXPECT_EQ(e_.MarkCurve(true), S_OK);
  // The flag is added to the type word in the path itself, so other readers of the list see it
  // too.
  EXPECT_EQ(At(path_, 4)->type, L | kPathMarkedFlag);
  EXPECT_EQ(e_.IsCurveMarked(), S_OK);
  EXPECT_EQ(e_.MarkCurve(false), S_OK);
  EXPECT_EQ(At(path_, 4)->type, L);
  EXPECT_EQ(e_.IsCurveMarked(), S_FALSE);
}

TEST_F(WalkEnumFigures, AssignmentCopiesKnownPositionsOnly) {
  e_.SetToCurve(path_.End());
  EXPECT_TRUE(e_.IsAtEnd());
  SimplePathEnum copy;
  copy = e_;
  // Assignment does not carry over the at-end answer, although the copy walks the same path object
  // as its source.
  EXPECT_FALSE(copy.IsAtEnd());
  EXPECT_EQ(copy.GetPath(), &path_);
  // From the end of the list the figure start is found backwards.
  EXPECT_EQ(IndexOf(path_, copy.FigureBegin()), 6);
  EXPECT_EQ(copy.LastFigure(), S_FALSE);
}

// The moves report S_FALSE, but IsFigureClosed and IsLastCurve report E_FAIL, so an empty path can
// be told from an open figure or from a curve that is not the last.
TEST(WalkEnum, EmptyPathAnswers) {
  SimplePath path;
  SimplePathEnum e;
  EXPECT_EQ(e.Init(path), S_FALSE);
  EXPECT_EQ(e.FirstFigure(), S_FALSE);
  EXPECT_EQ(e.NextFigure(), S_FALSE);
  EXPECT_EQ(e.PrevFigure(), S_FALSE);
  EXPECT_EQ(e.LastFigure(), S_FALSE);
  EXPECT_EQ(e.FirstCurve(), S_FALSE);
  EXPECT_EQ(e.NextCurve(), S_FALSE);
  EXPECT_EQ(e.PrevCurve(), S_FALSE);
  EXPECT_EQ(e.LastCurve(), S_FALSE);
  EXPECT_EQ(e.IsFigureClosed(), E_FAIL);
  EXPECT_EQ(e.IsLastCurve(), E_FAIL);
  EXPECT_TRUE(e.FigureBegin() == path.End());
  EXPECT_TRUE(e.FigureEnd() == path.End());
  double len = -1, err = -1;
  EXPECT_EQ(e.CalculateFigureLength(len, err), S_FALSE);
  EXPECT_EQ(len, 0.0);
  // Without any path at all nothing is dereferenced.
  SimplePathEnum none;
  EXPECT_EQ(none.NextCurve(), S_FALSE);
  EXPECT_EQ(none.FirstFigure(), S_FALSE);
}

TEST(WalkEnum, MalformedRunsNeverReadPastTheList) {
  // cubic cut short by the end of the list: [0]M [1]C [2]C
  SimplePath path;
  AppendRaw(path, {{M, 0, 0}, {C, 1, 1}, {C, 2, 1}});
  SimplePathEnum e;
  e.Init(path);
  EXPECT_EQ(e.IsLastCurve(), kBad);
  EXPECT_TRUE(e.CurveEnd() == path.End());
  EXPECT_EQ(e.CurveEndPoint(), (DPoint{0, 0}));
  SimplePathCurve curve;
  EXPECT_EQ(e.CurrentCurve(curve), kBad);
  EXPECT_EQ(curve.Type(), 0u);
  double len = -1, err = -1;
  EXPECT_EQ(e.CalculateFigureLength(len, err), kBad);
  e.SetToCurve(path.End());
  EXPECT_EQ(e.NextCurve(), S_FALSE);
  EXPECT_EQ(e.PrevCurve(), S_FALSE);
  EXPECT_EQ(e.CurrentCurve(curve), kBad);
  EXPECT_EQ(e.LastCurve(), kBad);  // from the last node back into the broken run
}

// Source: a closed triangle [0-2] and an open cubic figure [3-6].
class WalkEnumCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    AppendRaw(source_, {{M, 0, 0}, {L, 1, 0}, {L | CL, 1, 1},
                        {M, 5, 5}, {C | kPathMarkedFlag, 6, 6}, {C, 7, 6}, {C, 8, 5}});
    e_.Init(source_);
  }
  SimplePath source_;
  SimplePathEnum e_;
};

TEST_F(WalkEnumCopy, OpenFigureRaisesCounterAndResetsHeader) {
  SimplePath target;
  target.MoveTo(DPoint{-1, -1});
  target.LineTo(DPoint{-2, -1});
  // The shape flags have to go once a figure is added, while the fill mode has to survive. The
  // bounds are queried before the copy, so that a cache kept by mistake would show as a state
  // other than kBoundsNone.
  target.put_Flags(target.get_Flags() | SimplePathData::kShapeFlags | PathFillModeWinding);
  DRect r;
  target.QuickGetBounds(r);
  // Read after the target's own open line is in place, so the later check of counter + 1 counts
  // the copied figure alone.
  const std::uint64_t counter = target.GetOpenFigureCntr();

  e_.NextFigure();
  EXPECT_EQ(e_.CopyCurrentFigureToPath(target), S_OK);
  const std::vector<NodeView> nodes = Nodes(target);
  ASSERT_EQ(nodes.size(), 6u);
  EXPECT_EQ(nodes[2], (NodeView{M, 5, 5}));
  EXPECT_EQ(nodes[3], (NodeView{C | kPathMarkedFlag, 6, 6}));  // full type words
  EXPECT_EQ(nodes[5], (NodeView{C, 8, 5}));
  EXPECT_EQ(target.GetOpenFigureCntr(), counter + 1);
  EXPECT_EQ(target.get_Flags() & SimplePathData::kShapeFlags, 0u);
  EXPECT_EQ(target.get_FillMode(), PathFillModeWinding);
  EXPECT_EQ(target.get_CurveTypes(), M | L | C);
  EXPECT_EQ(target.get_CacheState(), SimplePathData::kBoundsNone);
  EXPECT_EQ(IndexOf(source_, e_.CurveBegin()), 3);  // current stays
}

TEST_F(WalkEnumCopy, ClosedFigureKeepsCounter) {
  SimplePath target;
  EXPECT_EQ(e_.CopyCurrentFigureToPath(target), S_OK);
  EXPECT_EQ(Nodes(target).size(), 3u);
  EXPECT_EQ(target.GetOpenFigureCntr(), 0u);
  EXPECT_EQ(Nodes(target)[2].type, L | CL);
}

// The copied figure [3-6] ends at the end of the very list that is appended to. A copy loop that
// ran until the current list end would keep meeting its own new nodes; the 11 nodes are the 7 old
// ones plus exactly 4.
TEST_F(WalkEnumCopy, IntoItsOwnPathCopiesOnce) {
  e_.NextFigure();
  EXPECT_EQ(e_.CopyCurrentFigureToPath(source_), S_OK);
  const std::vector<NodeView> nodes = Nodes(source_);
  ASSERT_EQ(nodes.size(), 11u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(nodes[7 + i], nodes[3 + i]);
  EXPECT_EQ(source_.GetOpenFigureCntr(), 1u);
}

TEST_F(WalkEnumCopy, TargetOutOfMemory) {
  SimplePath target;  // no pool yet: its creation fails
  SetFaultBudget(0, kFaultAny);
  const HRESULT hr = e_.CopyCurrentFigureToPath(target);
  // The budget is cleared before the checks, so that allocations made by the test framework do not
  // fail as well.
  ClearFaultBudget();
  EXPECT_EQ(hr, E_OUTOFMEMORY);
  EXPECT_TRUE(target.IsEmpty());
}

// S_FALSE is the success result of CalculateFigureLength. The length is compared only then, so the
// 0.0 in a kBad row is not checked.
struct LengthCase {
  const char* name;
  std::vector<RawNode> nodes;
  HRESULT result;
  double length;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class WalkEnumLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(WalkEnumLength, SumsTheFigure) {
  const LengthCase& c = GetParam();
  SimplePath path;
  AppendRaw(path, c.nodes);
  SimplePathEnum e;
  e.Init(path);
  // Moves current off the figure start where possible, so that a sum which began at current would
  // come out short: the closed square would give 3 instead of 4.
  if (path.get_Size() > 1) e.NextCurve();
  const TListIterator before = e.CurveBegin();
  double len = -1, err = -1;
  EXPECT_EQ(e.CalculateFigureLength(len, err), c.result);
  EXPECT_TRUE(e.CurveBegin() == before);
  if (c.result == S_FALSE) {
    EXPECT_GE(err, 0.0);
    EXPECT_NEAR(len, c.length, err + 1e-12);
  }
}

// The closed square counts its closing segment, hence 4 against 3 for the open one. The straight
// cubic runs from x = 0 to 3 without turning back, so its length is 3. LoneMoveBeforeFigure must
// give 0, not 1: the sum may not run on into the next figure.
INSTANTIATE_TEST_SUITE_P(
    Table, WalkEnumLength,
    ::testing::Values(
        LengthCase{"ClosedUnitSquare",
                   {{M, 0, 0}, {L, 1, 0}, {L, 1, 1}, {L | CL, 0, 1}}, S_FALSE, 4.0},
        LengthCase{"OpenUnitSquare", {{M, 0, 0}, {L, 1, 0}, {L, 1, 1}, {L, 0, 1}}, S_FALSE, 3.0},
        LengthCase{"StraightCubic", {{M, 0, 0}, {C, 1, 0}, {C, 2, 0}, {C, 3, 0}}, S_FALSE, 3.0},
        LengthCase{"QuarterCircle",
                   {{M, 1, 0}, {K, std::numbers::sqrt2 / 2, 0}, {K, 0, 0}, {K, -1, -1},
                    {K, 1, 1}, {K, 0, 1}},
                   S_FALSE, std::numbers::pi / 2},
        LengthCase{"LoneMove", {{M, 3, 3}}, S_FALSE, 0.0},
        LengthCase{"LoneMoveBeforeFigure", {{M, 3, 3}, {M, 0, 0}, {L, 1, 0}}, S_FALSE, 0.0},
        LengthCase{"TruncatedQuadratic", {{M, 0, 0}, {L, 1, 0}, {Q, 2, 2}}, kBad, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WalkEnum, FigureLengthOutOfMemory) {
  SimplePath path;
  AppendRaw(path, {{M, 0, 0}, {L, 1, 0}});
  SimplePathEnum e;
  e.Init(path);
  double len = -1, err = -1;
  SetFaultBudget(0, kFaultHeap);
  const HRESULT hr = e.CalculateFigureLength(len, err);
  ClearFaultBudget();
  EXPECT_EQ(hr, E_OUTOFMEMORY);
  // Both outputs are set to 0 on this failure too, replacing the -1 they started with.
  EXPECT_EQ(len, 0.0);
  EXPECT_EQ(err, 0.0);
}

}  // namespace
}  // namespace Lattix
