// SimplePathCurve: building each curve kind from path nodes, its parameters,
// values, tangents, lengths, arc properties and degeneracy, and ownership of
// its buffer.
#include <lattix/path_enum.h>
#include <lattix/simple_path.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "curves/curve.h"
#include "path/walk_test_util.h"
#include "platform/fault_injection.h"

namespace Lattix {
namespace {

using namespace walk_test;

// Cosine of 45 degrees: the conic weight of a 90 degree circular arc, and x and y of that arc's
// midpoint on the unit circle.
constexpr double kSqrtHalf = std::numbers::sqrt2 / 2;

// One figure of every kind after a move at (0, 0):
//   [0]M(0,0) [1-3]cubic (1,2),(3,2),(4,0) [4-5]quadratic (5,3),(6,0)
//   [6-10]conic w 0.6 rot 0.25 centre (7,7) radii (2,1) control (7,2) end (8,0)
//   [11]line|close (8,-1)
class WalkCurveKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    AppendRaw(path_, {{M, 0, 0},
                      {C, 1, 2}, {C, 3, 2}, {C, 4, 0},
                      {Q, 5, 3}, {Q, 6, 0},
                      {K, 0.6, 0.25}, {K, 7, 7}, {K, 2, 1}, {K, 7, 2}, {K, 8, 0},
                      {L | CL, 8, -1}});
  }
  // The start index names the node where the preceding curve ends: 3 builds the quadratic in nodes
  // 4-5, starting at (4,0). The point (0,0) is the close point, which matters only when the start
  // node has the close flag, so it has no effect at 0, 3, 5 and 10.
  HRESULT Build(int start) { return curve_.Init(DPoint{0, 0}, At(path_, start)); }
  SimplePath path_;
  SimplePathCurve curve_;
};

// One object is rebuilt for four kinds in turn, so each Init has to replace the previous type and
// parameters.
TEST_F(WalkCurveKinds, ParamsOfEachKind) {
  DPoint pts[SimplePathCurve::kMaxParams];
  int count = 0;

  ASSERT_EQ(Build(0), S_OK);
  EXPECT_EQ(curve_.Type(), PathElementCubic);
  curve_.GetParams(pts, count);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(pts[0], (DPoint{0, 0}));
  EXPECT_EQ(pts[1], (DPoint{1, 2}));
  EXPECT_EQ(pts[2], (DPoint{3, 2}));
  EXPECT_EQ(pts[3], (DPoint{4, 0}));

  ASSERT_EQ(Build(3), S_OK);
  EXPECT_EQ(curve_.Type(), PathElementQuadratic);
  curve_.GetParams(pts, count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(pts[1], (DPoint{5, 3}));
  EXPECT_EQ(pts[2], (DPoint{6, 0}));

  ASSERT_EQ(Build(5), S_OK);
  EXPECT_EQ(curve_.Type(), PathElementConic);
  curve_.GetParams(pts, count);
  ASSERT_EQ(count, 6);
  EXPECT_EQ(pts[0], (DPoint{6, 0}));
  EXPECT_EQ(pts[1], (DPoint{0.6, 0.25}));  // weight, rotation
  EXPECT_EQ(pts[2], (DPoint{7, 7}));       // centre
  EXPECT_EQ(pts[3], (DPoint{2, 1}));       // radii
  EXPECT_EQ(pts[4], (DPoint{7, 2}));       // control
  EXPECT_EQ(pts[5], (DPoint{8, 0}));

  ASSERT_EQ(Build(10), S_OK);
  EXPECT_EQ(curve_.Type(), PathElementLine);
  curve_.GetParams(pts, count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(pts[1], (DPoint{8, -1}));
}

TEST_F(WalkCurveKinds, ClosingSegmentRunsToTheClosePoint) {
  // The close point differs from the figure's move at (0,0), which shows that Init takes it from
  // its argument and does not look it up in the path.
  ASSERT_EQ(curve_.Init(DPoint{-3, 4}, At(path_, 11)), S_OK);
  EXPECT_EQ(curve_.Type(), PathElementLine);
  DPoint pts[SimplePathCurve::kMaxParams];
  int count = 0;
  curve_.GetParams(pts, count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(pts[0], (DPoint{8, -1}));
  EXPECT_EQ(pts[1], (DPoint{-3, 4}));
  double err = -1;
  const double len = curve_.Length(err);
  // From (8,-1) to (-3,4) the deltas are -11 and 5, so the length is sqrt(146), about 12.083.
  // Length reports its own error bound in err; 1e-12 is added for rounding.
  EXPECT_NEAR(len, std::hypot(11.0, 5.0), err + 1e-12);
}

TEST_F(WalkCurveKinds, ValuesLieOnTheCurves) {
  for (double t : {0.0, 0.1, 0.37, 0.5, 0.9, 1.0}) {
    ASSERT_EQ(Build(0), S_OK);
    const DPoint c = Cubic({0, 0}, {1, 2}, {3, 2}, {4, 0}, t);
    EXPECT_NEAR(curve_.Value(t).x, c.x, 1e-12);
    EXPECT_NEAR(curve_.Value(t).y, c.y, 1e-12);
    ASSERT_EQ(Build(3), S_OK);
    const DPoint q = Quad({4, 0}, {5, 3}, {6, 0}, t);
    EXPECT_NEAR(curve_.Value(t).x, q.x, 1e-12);
    EXPECT_NEAR(curve_.Value(t).y, q.y, 1e-12);
    ASSERT_EQ(Build(5), S_OK);
    // The reference uses only end points, control and weight, not the stored centre or radii. At t
    // = 0.5 its y is 2 * 0.6 * 2 / (2 + 2 * 0.6) = 0.75.
    const DPoint k = Rational({6, 0}, {7, 2}, {8, 0}, 0.6, t);
    EXPECT_NEAR(curve_.Value(t).x, k.x, 1e-12);
    EXPECT_NEAR(curve_.Value(t).y, k.y, 1e-12);
  }
}

TEST_F(WalkCurveKinds, TangentsFollowTheDerivative) {
  ASSERT_EQ(Build(0), S_OK);
  // B'(t) = 3[(1-t)^2 (P1-P0) + 2t(1-t)(P2-P1) + t^2 (P3-P2)]
  const double t = 0.3, u = 0.7;
  const DPoint d = curve_.Tangent(t);
  // The sums are 3 * (0.49 + 0.84 + 0.09) = 4.26 for x and 3 * (0.98 - 0.18) = 2.4 for y, so
  // Tangent returns the derivative itself, not a unit vector.
  EXPECT_NEAR(d.x, 3 * (u * u * 1 + 2 * t * u * 2 + t * t * 1), 1e-12);
  EXPECT_NEAR(d.y, 3 * (u * u * 2 + 2 * t * u * 0 + t * t * -2), 1e-12);
  ASSERT_EQ(Build(10), S_OK);
  EXPECT_EQ(curve_.Tangent(0.5), (DPoint{0, -1}));
}

TEST(WalkCurve, TangentAtCoincidentControlUsesSecondDerivative) {
  // cubic (0,0),(0,0),(1,0),(1,1): B'(0) = 0, B''(0) = 6(P0 - 2P1 + P2) = (6, 0)
  SimplePath path;
  AppendRaw(path, {{M, 0, 0}, {C, 0, 0}, {C, 1, 0}, {C, 1, 1}});
  SimplePathCurve curve;
  ASSERT_EQ(curve.Init(DPoint{0, 0}, path.Begin()), S_OK);
  const DPoint d = curve.Tangent(0.0);
  // Where the first derivative vanishes, the result is 0.0005 times B''(0), so 6 becomes 0.003:
  // the direction is usable, but the length is no speed.
  EXPECT_NEAR(d.x, 0.003, 1e-15);
  EXPECT_NEAR(d.y, 0.0, 1e-15);
}

TEST(WalkCurve, DegenerateCurves) {
  SimplePath path;
  // [0]M(2,2) [1]L(2,2) [2-3]quadratic at (2,2) [4]L(NaN, 0) [5]L(5,5)
  const double nan = std::numeric_limits<double>::quiet_NaN();
  AppendRaw(path, {{M, 2, 2}, {L, 2, 2}, {Q, 2, 2}, {Q, 2, 2}, {L, nan, 0}, {L, 5, 5}});
  SimplePathCurve curve;
  ASSERT_EQ(curve.Init(DPoint{0, 0}, At(path, 0)), S_OK);
  EXPECT_TRUE(curve.IsDegenerate());
  EXPECT_EQ(curve.Tangent(0.5), (DPoint{0, 0}));
  ASSERT_EQ(curve.Init(DPoint{0, 0}, At(path, 1)), S_OK);
  EXPECT_EQ(curve.Type(), PathElementQuadratic);
  EXPECT_TRUE(curve.IsDegenerate());
  // All three points coincide, so the second derivative is zero as well and no direction is left
  // to fall back on.
  EXPECT_EQ(curve.Tangent(0.0), (DPoint{0, 0}));
  ASSERT_EQ(curve.Init(DPoint{0, 0}, At(path, 4)), S_OK);
  EXPECT_FALSE(curve.IsDegenerate());  // NaN length
}

TEST(WalkCurve, ArcPropertiesOfAQuarterCircle) {
  // Quarter of the unit circle from (1,0) to (0,1), control (1,1), no
  // ellipse data stored.
  SimplePath path;
  AppendRaw(path, {{M, 1, 0}, {K, kSqrtHalf, 0}, {K, 0, 0}, {K, -1, -1}, {K, 1, 1}, {K, 0, 1}});
  SimplePathCurve curve;
  ASSERT_EQ(curve.Init(DPoint{0, 0}, path.Begin()), S_OK);
  // The outputs start at values this arc does not have, and clockwise at true, so each check
  // proves a write. Rotation goes unchecked: any angle describes a circle equally well.
  DPoint centre{9, 9}, radii{9, 9};
  double rotation = 9;
  bool clockwise = true;
  ASSERT_TRUE(curve.GetArcProperties(centre, radii, rotation, clockwise));
  EXPECT_NEAR(centre.x, 0, 1e-9);
  EXPECT_NEAR(centre.y, 0, 1e-9);
  EXPECT_NEAR(radii.x, 1, 1e-9);
  EXPECT_NEAR(radii.y, 1, 1e-9);
  EXPECT_FALSE(clockwise);
  const DPoint mid = curve.Value(0.5);
  EXPECT_NEAR(mid.x, kSqrtHalf, 1e-12);
  EXPECT_NEAR(mid.y, kSqrtHalf, 1e-12);
  double err = -1;
  const double len = curve.Length(err);
  EXPECT_GE(err, 0.0);
  EXPECT_NEAR(len, std::numbers::pi / 2, err + 1e-9);

  // A line has no arc properties and leaves the outputs alone.
  ASSERT_EQ(curve.InitSegment(DPoint{0, 0}, DPoint{1, 0}), S_OK);
  centre = radii = DPoint{9, 9};
  rotation = 9;
  EXPECT_FALSE(curve.GetArcProperties(centre, radii, rotation, clockwise));
  EXPECT_EQ(centre, (DPoint{9, 9}));
  EXPECT_EQ(radii, (DPoint{9, 9}));
  EXPECT_EQ(rotation, 9);
}

TEST(WalkCurve, RefusedStartsLeaveTheObjectEmpty) {
  SimplePath path;
  // [0]M [1]L [2]M [3]3 (unknown) [4]L [5]C [6]C  -- cut short at the end
  AppendRaw(path, {{M, 0, 0}, {L, 1, 0}, {M, 2, 2}, {3, 3, 3}, {L, 4, 4}, {C, 5, 5}, {C, 6, 6}});
  SimplePathCurve curve;
  // Loads a line first so that the first refusal has something to clear. An object that was empty
  // from the start could not show that a failed Init drops the old curve.
  ASSERT_EQ(curve.InitSegment(DPoint{0, 0}, DPoint{1, 1}), S_OK);
  // Each start fails for its own reason: after 1 comes a move, after 2 the unknown code 3, after 4
  // only two of the three cubic nodes, and 6 is the last node with nothing behind it.
  for (int start : {1, 2, 4, 6}) {
    EXPECT_EQ(curve.Init(DPoint{0, 0}, At(path, start)), kResultBadElement) << start;
    EXPECT_EQ(curve.Type(), 0u);
    EXPECT_EQ(curve.GetCurve(), nullptr);
  }
  EXPECT_EQ(curve.Init(DPoint{0, 0}, path.End()), kResultBadElement);
  // Neutral answers of an empty object.
  double err = -1;
  EXPECT_EQ(curve.Length(err), 0.0);
  EXPECT_EQ(err, 0.0);
  DPoint pts[SimplePathCurve::kMaxParams];
  int count = -1;
  curve.GetParams(pts, count);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(std::isnan(curve.Value(0.5).x));
  EXPECT_TRUE(curve.IsDegenerate());
}

TEST(WalkCurve, CopiesOwnTheirBuffers) {
  SimplePath path;
  AppendRaw(path, {{M, 0, 0}, {Q, 1, 2}, {Q, 2, 0}});
  auto* original = new SimplePathCurve;
  ASSERT_EQ(original->Init(DPoint{0, 0}, path.Begin()), S_OK);
  SimplePathCurve copy(*original);
  SimplePathCurve assigned;
  assigned = *original;
  // With the source gone, a copy that shared its buffer would read released memory below.
  delete original;
  for (const SimplePathCurve* c : {&copy, &assigned}) {
    EXPECT_EQ(c->Type(), PathElementQuadratic);
    EXPECT_NEAR(c->Value(0.5).y, 1.0, 1e-15);
  }
  SimplePathCurve moved(std::move(copy));
  EXPECT_EQ(moved.Type(), PathElementQuadratic);
  EXPECT_EQ(copy.Type(), 0u);  // NOLINT(bugprone-use-after-move): documented state
  // The move took the buffer along and InitSegment does not allocate a new one, so a moved-from
  // object cannot be refilled this way.
  EXPECT_EQ(copy.InitSegment(DPoint{0, 0}, DPoint{1, 0}), E_OUTOFMEMORY);
  assigned = std::move(moved);
  EXPECT_EQ(assigned.Type(), PathElementQuadratic);
}

TEST(WalkCurve, NoBufferMeansOutOfMemory) {
  SimplePath path;
  AppendRaw(path, {{M, 0, 0}, {L, 1, 0}});
  SetFaultBudget(0, kFaultHeap);
  // The buffer is allocated in the constructor, which cannot return an error. The failure surfaces
  // in the later Init calls, which do not retry although the budget is cleared by then.
  SimplePathCurve curve;
  ClearFaultBudget();
  EXPECT_EQ(curve.Init(DPoint{0, 0}, path.Begin()), E_OUTOFMEMORY);
  EXPECT_EQ(curve.InitSegment(DPoint{0, 0}, DPoint{1, 0}), E_OUTOFMEMORY);
  EXPECT_EQ(curve.Type(), 0u);
}

}  // namespace
}  // namespace Lattix
