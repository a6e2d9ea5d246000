// Cardinal splines: the points they pass through, the smoothness of their
// joins, and how they start and close.
#include <lattix/simple_path.h>

#include "shapes_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace Lattix {
namespace {

using shapes_test::ExpectPointNear;
using shapes_test::Nodes;

// A zig-zag of five points after a move to the origin.
const DPoint kZigZag[5] = {{1, 2}, {3, -1}, {4, 3}, {6, 0}, {7, 4}};

TEST(CardinalSpline, ZeroTensionGivesStraightSegments) {
  SimplePath path;
  path.MoveTo({0, 0});
  const DPoint pts[2] = {{1, 0}, {2, 0}};
  path.CardinalSplineTo(pts, 2, 0.0, false, false);
  const std::vector<PathElement> n = Nodes(path);
  const DPoint expected[7] = {{0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 0}};
  ASSERT_EQ(n.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    ExpectPointNear(n[i].point, expected[i], 0.0, "node");
    EXPECT_EQ(n[i].type, i == 0 ? 8u : 2u);
  }
  EXPECT_EQ(path.get_CurveTypes(), PathElementMove | PathElementCubic);
  EXPECT_EQ(path.get_CacheState(), 0u);
}

// Every given point is an end node, and at every interior point the handles
// on either side are mirror images (the cardinal tangent (next - prev)*t/3).
TEST(CardinalSpline, PassesThroughItsPointsWithSmoothJoins) {
  for (double tension : {0.5, 1.0, 2.0}) {
    SimplePath path;
    path.MoveTo({0, 0});
    path.CardinalSplineTo(kZigZag, 5, tension, false, false);
    const std::vector<PathElement> n = Nodes(path);
    ASSERT_EQ(n.size(), 1 + 3 * 5u);
    for (int i = 0; i < 5; ++i) {
      ExpectPointNear(n[3 * i + 3].point, kZigZag[i], 0.0, "through");
    }
    for (int i = 0; i + 1 < 5; ++i) {
      const DPoint& p = kZigZag[i];
      const DPoint& in = n[3 * i + 2].point;
      const DPoint& out = n[3 * i + 4].point;
      ExpectPointNear({in.x + out.x, in.y + out.y}, {2 * p.x, 2 * p.y}, 1e-14, "mirrored");
      const DPoint& prev = i == 0 ? DPoint{0, 0} : kZigZag[i - 1];
      const DPoint& next = kZigZag[i + 1];
      ExpectPointNear({out.x - p.x, out.y - p.y},
                      {(next.x - prev.x) * tension / 3, (next.y - prev.y) * tension / 3}, 1e-14,
                      "cardinal tangent");
    }
    EXPECT_EQ(path.GetOpenFigureCntr(), 1u);
  }
}

// A spline closed from a lone move runs through the move's point as smoothly
// as through every other point: the closing handle mirrors the first one.
TEST(CardinalSpline, ClosedAroundTheMoveIsSmoothAtTheStart) {
  const double t = 0.5;
  SimplePath path;
  path.MoveTo({0, 0});
  path.CardinalSplineTo(kZigZag, 5, t, false, true);
  const std::vector<PathElement> n = Nodes(path);
  ASSERT_EQ(n.size(), 1 + 3 * 6u);
  const DPoint f0{0, 0};
  const DPoint& last = kZigZag[4];
  const DPoint& firstHandle = n[1].point;
  const DPoint& closingHandle = n[n.size() - 2].point;
  ExpectPointNear({firstHandle.x + closingHandle.x, firstHandle.y + closingHandle.y},
                  {2 * f0.x, 2 * f0.y}, 1e-14, "mirrored at the start");
  ExpectPointNear(closingHandle,
                  {f0.x - (kZigZag[0].x - last.x) * t / 3, f0.y - (kZigZag[0].y - last.y) * t / 3},
                  1e-14, "cardinal handle");
  // And through the last point.
  const DPoint& in = n[n.size() - 5].point;
  const DPoint& out = n[n.size() - 3].point;
  ExpectPointNear({in.x + out.x, in.y + out.y}, {2 * last.x, 2 * last.y}, 1e-14,
                  "mirrored at the last point");
  EXPECT_EQ(n.back().type, 0x22u);
  ExpectPointNear(n.back().point, f0, 0.0, "closes at the start");
  EXPECT_EQ(path.GetOpenFigureCntr(), 0u);
}

// A spline that continues a figure and closes it leaves the start with the
// handle that mirrors the figure's first element.
TEST(CardinalSpline, ClosedAfterOtherElements) {
  SimplePath path;
  path.MoveTo({0, 0});
  path.LineTo({-1, -2});
  path.CardinalSplineTo(kZigZag, 3, 1.0, false, true);
  const std::vector<PathElement> n = Nodes(path);
  const DPoint& closingHandle = n[n.size() - 2].point;
  ExpectPointNear(closingHandle, {1, 2}, 1e-15, "mirror of the first line's end");
  EXPECT_EQ(n.back().type, 0x22u);
  EXPECT_EQ(path.GetOpenFigureCntr(), 0u);
}

TEST(CardinalSpline, SmoothStartContinuesThePreviousElement) {
  SimplePath path;
  path.MoveTo({-1, 0});
  path.LineTo({0, 0});
  path.CardinalSplineTo(kZigZag, 2, 1.0, true, false);
  const std::vector<PathElement> n = Nodes(path);
  ASSERT_EQ(n.size(), 2 + 6u);
  ExpectPointNear(n[2].point, {1, 0}, 0.0, "reflected through the current point");
  ExpectPointNear(n[4].point, kZigZag[0], 0.0, "through");
  ExpectPointNear(n[7].point, kZigZag[1], 0.0, "through");
}

TEST(CardinalSpline, FewPointsAndEmptyPaths) {
  SimplePath one;
  one.MoveTo({0, 0});
  one.CardinalSplineTo(kZigZag, 1, 1.0, false, false);
  std::vector<PathElement> n = Nodes(one);
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[1].type, 1u);

  SimplePath none;
  none.MoveTo({0, 0});
  none.CardinalSplineTo(nullptr, 3, 1.0, false, false);
  none.CardinalSplineTo(kZigZag, 0, 1.0, false, false);
  EXPECT_EQ(none.get_Size(), 1u);

  // Without a current point the spline starts at its first point.
  SimplePath empty;
  empty.CardinalSplineTo(kZigZag, 5, 1.0, false, true);
  n = Nodes(empty);
  ASSERT_EQ(n.size(), 1 + 3 * 5u);
  ExpectPointNear(n[0].point, kZigZag[0], 0.0, "move");
  EXPECT_EQ(n.back().type, 0x22u);
  EXPECT_EQ(empty.GetOpenFigureCntr(), 0u);
}

}  // namespace
}  // namespace Lattix
