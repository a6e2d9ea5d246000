// Rectangles, rounded rectangles, ellipses and pies: their nodes, the shape
// flags and bounds they record, and the areas of their flattenings.
#include <lattix/shapes.h>
#include <lattix/simple_path.h>

#include "shapes_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Lattix {
namespace {

using shapes_test::Conics;
using shapes_test::ExpectPointNear;
using shapes_test::Nodes;
using shapes_test::PolygonArea;

// Builds closed figures with AddRect, AddEllipse, AddRoundRect and AddPie and checks what the path
// records about them. Node order, shape flags and cached bounds are read straight from the path;
// the outline itself is tested by flattening a copy and comparing its signed area with a closed
// formula, negative for reversed figures. The cache state is 0 without bounds, 1 for quick bounds
// and 2 for exact ones. Shape flags describe a path holding a single figure, so adding a second
// one clears them.
constexpr double kPi = 3.141592653589793;
constexpr std::uint32_t kSimpleConvex = 0x30000;
// Mask over the simple-convex and direction bits; comparing the masked value for equality also
// proves that no other bit of the mask is set.
constexpr std::uint32_t kShapeFlags = 0x330000;
constexpr std::uint32_t kReversedFlag = 0x200000;

// Node types are raw bits: 8 is a move, 1 a line, and 0x20 added to the last node closes the
// figure, as in 0x21. The third member of each expected element is not compared. A size mismatch
// returns from this helper, not from the calling test.
void ExpectNodes(const SimplePath& path, const std::vector<PathElement>& expected) {
  const std::vector<PathElement> n = Nodes(path);
  ASSERT_EQ(n.size(), expected.size());
  for (std::size_t i = 0; i < n.size(); ++i) {
    EXPECT_EQ(n[i].type, expected[i].type) << "node " << i;
    ExpectPointNear(n[i].point, expected[i].point, 1e-15, "node");
  }
}

void ExpectRect(const DRect& r, const DRect& e) {
  EXPECT_EQ(r.xmin, e.xmin);
  EXPECT_EQ(r.ymin, e.ymin);
  EXPECT_EQ(r.xmax, e.xmax);
  EXPECT_EQ(r.ymax, e.ymax);
}

// Flattens a copy of path with a fine tolerance and returns its signed area
// (y up, counter-clockwise positive).
double FlattenedArea(const SimplePath& path, double tolerance) {
  // Works on a copy because flattening replaces the curves, and callers still inspect the path
  // afterwards.
  SimplePath copy;
  path.CopyTo(&copy);
  EXPECT_EQ(copy.FlattenPath(tolerance, true, false, true), S_OK);
  EXPECT_FALSE(copy.HasCurves());
  return PolygonArea(copy);
}

TEST(AddRect, NodesFlagsAndExactBounds) {
  SimplePath path;
  path.AddRect({0, 0, 2, 1}, false);
  ExpectNodes(path, {{{0, 0}, 8, 0}, {{2, 0}, 1, 0}, {{2, 1}, 1, 0}, {{0, 1}, 0x21, 0}});
  EXPECT_EQ(path.get_Flags() & kShapeFlags, kSimpleConvex);
  EXPECT_EQ(path.get_CurveTypes(), 9u);
  EXPECT_EQ(path.get_CacheState(), 2u);
  ExpectRect(path.get_CachedBounds(), {0, 0, 2, 1});
  EXPECT_TRUE(path.IsEveryFigureClosed());

  SimplePath reversed;
  reversed.AddRect({0, 0, 2, 1}, true);
  ExpectNodes(reversed, {{{0, 1}, 8, 0}, {{2, 1}, 1, 0}, {{2, 0}, 1, 0}, {{0, 0}, 0x21, 0}});
  EXPECT_EQ(reversed.get_Flags() & kShapeFlags, kSimpleConvex | kReversedFlag);
}

TEST(AddRect, ReplacesALoneMoveAndSkipsTheEmptyRectangle) {
  SimplePath path;
  path.MoveTo({7, 7});
  path.AddRect({0, 0, 2, 1}, false);
  EXPECT_EQ(path.get_Size(), 4u);
  ExpectPointNear(path.Front().point, {0, 0}, 0.0, "move replaced");
  EXPECT_EQ(path.GetOpenFigureCntr(), 0u);

  SimplePath empty;
  empty.AddRect(DRect::Empty(), false);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(AddRect, DegenerateOrSecondFigureRecordsNoShape) {
  SimplePath flat;
  flat.AddRect({1, 0, 1, 5}, false);
  EXPECT_EQ(flat.get_Size(), 4u);
  // A rectangle of zero width still gets its four nodes but is not marked as convex.
  EXPECT_EQ(flat.get_Flags() & kShapeFlags, 0u);

  // A second rectangle clears the shape flags and widens the exact bounds.
  SimplePath two;
  two.AddRect({0, 0, 2, 1}, false);
  two.AddRect({-1, 3, 0, 4}, false);
  EXPECT_EQ(two.get_Flags() & kShapeFlags, 0u);
  EXPECT_EQ(two.get_CacheState(), 2u);
  ExpectRect(two.get_CachedBounds(), {-1, 0, 2, 4});

  // Without cached bounds nothing is cached afterwards either.
  SimplePath line;
  line.MoveTo({5, 5});
  line.LineTo({6, 6});
  line.AddRect({0, 0, 1, 1}, false);
  EXPECT_EQ(line.get_CacheState(), 0u);
}

TEST(AddEllipse, FourConicQuartersAndQuickBounds) {
  SimplePath path;
  EXPECT_TRUE(path.AddEllipse({0, 0}, {2, 1}, 0.0, false));
  const auto k = Conics(path);
  ASSERT_EQ(k.size(), 4u);
  // The quarters run counter-clockwise from the top, (0, 1), through (-2, 0); each control is a
  // corner of the bounding box, where the tangents at the quarter's ends meet.
  const DPoint controls[4] = {{-2, 1}, {-2, -1}, {2, -1}, {2, 1}};
  const DPoint ends[4] = {{-2, 0}, {0, -1}, {2, 0}, {0, 1}};
  ExpectPointNear(path.Front().point, {0, 1}, 0.0, "move");
  for (int i = 0; i < 4; ++i) {
    ExpectPointNear(k[i].control, controls[i], 0.0, "control");
    ExpectPointNear(k[i].end, ends[i], 0.0, "end");
    EXPECT_EQ(k[i].weight, 0.7071067811865476);
    ExpectPointNear(k[i].radii, {2, 1}, 0.0, "radii stored");
  }
  EXPECT_TRUE(path.Back().IsClosed());
  EXPECT_EQ(path.get_CacheState(), 1u);
  ExpectRect(path.get_CachedBounds(), {-2, -1, 2, 1});
  EXPECT_EQ(path.get_Flags() & kShapeFlags, kSimpleConvex);
  EXPECT_EQ(path.GetOpenFigureCntr(), 0u);
}

struct EllipseCase {
  DPoint centre;
  DPoint radii;
  double rotation;
  bool reversed;
};

// Every node of the ellipse lies on it or on its bounding parallelogram, and
// the flattening encloses pi*rx*ry (negative when reversed).
TEST(AddEllipse, FlattenedAreaMatches) {
  const EllipseCase cases[] = {{{0, 0}, {2, 1}, 0.0, false},
                               {{3, -1}, {5, 2}, 0.7, false},
                               {{3, -1}, {5, 2}, 0.7, true},
                               {{-4, 2}, {1, 3}, -2.0, false}};
  for (const EllipseCase& c : cases) {
    SimplePath path;
    path.AddEllipse(c.centre, c.radii, c.rotation, c.reversed);
    for (const auto& k : Conics(path)) {
      EXPECT_LT(shapes_test::UnitCircleDeviation(k.end, c.centre, c.radii, c.rotation), 1e-12);
    }
    const double tol = 1e-4;
    const double area = FlattenedArea(path, tol);
    const double expected = kPi * c.radii.x * c.radii.y * (c.reversed ? -1 : 1);
    // Flattening may move the outline by up to tol, which changes the area by at most about
    // perimeter times tol. Using the larger radius overestimates the perimeter; for radii 5 and 2
    // the margin is 0.0031 against an area of 31.4.
    const double perimeter = 2 * kPi * std::max(c.radii.x, c.radii.y);
    EXPECT_NEAR(area, expected, perimeter * tol) << c.rotation;
  }
}

TEST(AddEllipse, ZeroFirstRadiusIsTheDegenerateRectangle) {
  SimplePath plain;
  plain.AddEllipse({1, 2}, {0, 3}, 0.0, false);
  // Radii (0, 3) about (1, 2) give a box from (1, -1) to (1, 5), so the corners coincide in pairs.
  ExpectNodes(plain, {{{1, -1}, 8, 0}, {{1, -1}, 1, 0}, {{1, 5}, 1, 0}, {{1, 5}, 0x21, 0}});

  SimplePath turned;
  turned.MoveTo({9, 9});
  turned.LineTo({9, 10});
  turned.SetExactBounds({9, 9, 9, 10});
  turned.AddEllipse({1, 2}, {0, 3}, kPi / 2, false);
  const auto n = Nodes(turned);
  ASSERT_EQ(n.size(), 6u);
  // Turned a quarter about the centre: the segment lies along x.
  ExpectPointNear(n[2].point, {4, 2}, 1e-14, "first corner");
  // The offset (0, 3) from the centre turns to (-3, 0), which lands on (-2, 2).
  ExpectPointNear(n[4].point, {-2, 2}, 1e-14, "third corner");
  EXPECT_EQ(turned.get_CacheState(), 2u);
  EXPECT_NEAR(turned.get_CachedBounds().xmin, -2, 1e-14);
  EXPECT_EQ(turned.get_CachedBounds().ymax, 10);
}

TEST(AddEllipse, SecondFigureExtendsCachedBounds) {
  SimplePath path;
  path.AddRect({0, 0, 1, 1}, false);
  path.AddEllipse({5, 0}, {1, 2}, 0.0, false);
  EXPECT_EQ(path.get_Flags() & kShapeFlags, 0u);
  // Exact bounds joined with an ellipse's quick ones drop to the weaker state, 1.
  EXPECT_EQ(path.get_CacheState(), 1u);
  ExpectRect(path.get_CachedBounds(), {0, -2, 6, 2});
}

struct RoundRectCase {
  DRect rect;
  // The corner sizes w and h are the full width and height of the corner ellipse, twice its radii.
  double w;
  double h;
  bool reversed;
};

// The flattening of a rounded rectangle encloses the rectangle less the four
// corners outside the quarter ellipses.
TEST(AddRoundRect, FlattenedAreaMatches) {
  const RoundRectCase cases[] = {{{0, 0, 4, 2}, 1, 0.5, false},
                                 {{0, 0, 4, 2}, 1, 0.5, true},
                                 {{-3, 1, 5, 2}, 10, 10, false},  // corners clamped
                                 {{0, 0, 4, 2}, -2, -1, false},   // magnitudes count
                                 {{0, 0, 4, 2}, 0, 0, false}};    // square corners
  for (const RoundRectCase& c : cases) {
    SimplePath path;
    path.AddRoundRect(c.rect, c.w, c.h, c.reversed);
    const double width = c.rect.xmax - c.rect.xmin, height = c.rect.ymax - c.rect.ymin;
    // The magnitude is taken first, then limited to the side length, then halved. On the 8 by 1
    // rectangle a request of 10 by 10 gives radii 4 and 0.5.
    const double rx = std::min(std::fabs(c.w), width) / 2;
    const double ry = std::min(std::fabs(c.h), height) / 2;
    // Each corner loses rx * ry * (1 - pi / 4), so four lose (4 - pi) * rx * ry. For the first
    // case that leaves 8 - 0.107 = 7.893.
    const double expected = (width * height - (4 - kPi) * rx * ry) * (c.reversed ? -1 : 1);
    const double tol = 1e-5;
    EXPECT_NEAR(FlattenedArea(path, tol), expected, 2 * (width + height) * tol)
        << c.w << " " << c.h << " " << c.reversed;
    EXPECT_TRUE(path.Back().IsClosed());
    EXPECT_EQ(path.GetOpenFigureCntr(), 0u);
    EXPECT_EQ(path.get_Flags() & kShapeFlags,
              kSimpleConvex | (c.reversed ? kReversedFlag : 0u));
    // The bounds are exact despite the curves, because the corner arcs touch the sides without
    // crossing them.
    EXPECT_EQ(path.get_CacheState(), 2u);
    ExpectRect(path.get_CachedBounds(), c.rect);
  }
}

TEST(AddRoundRect, CornerArcsUseClampedRadii) {
  SimplePath path;
  path.AddRoundRect({0, 0, 4, 2}, 10, 10, false);
  const auto k = Conics(path);
  ASSERT_EQ(k.size(), 4u);
  for (const auto& c : k) ExpectPointNear(c.radii, {2, 1}, 0.0, "radii");
  ExpectPointNear(k[0].centre, {2, 1}, 0.0, "all corners meet in the middle");
}

struct PieCase {
  DRect rect;
  double start;
  double sweep;
  bool reversed;
};

// Sector area of the ellipse between two polar directions, from the
// parametric angles of the directions (increasing angle, so a negative sweep
// covers the complement).
double SectorArea(double rx, double ry, double a, double b) {
  // The ellipse point seen in direction a has parametric angle atan2(rx sin a, ry cos a). With rx
  // = 3 and ry = 1, direction pi / 4 becomes 1.249.
  const double ta = std::atan2(rx * std::sin(a), ry * std::cos(a));
  const double tb = std::atan2(rx * std::sin(b), ry * std::cos(b));
  // A difference of zero or less gets a full turn added, so on a circle a sweep of -pi / 2 counts
  // as 3 pi / 2.
  double d = tb - ta;
  while (d <= 0) d += 2 * kPi;
  return 0.5 * rx * ry * d;
}

TEST(AddPie, FlattenedAreaMatches) {
  const PieCase cases[] = {{{-1, -1, 1, 1}, 0, kPi / 2, false},
                           {{0, 0, 6, 2}, 0.3, 2.0, false},
                           {{0, 0, 6, 2}, 0.3, 2.0, true},
                           {{0, 0, 2, 6}, -1.0, 4.0, false},  // taller than wide
                           {{0, 0, 6, 2}, 1.0, 3 * kPi / 2, false},
                           {{0, 0, 6, 2}, 1.0, -kPi / 2, false}};
  for (const PieCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.sweep << " " << c.reversed);
    SimplePath path;
    EXPECT_TRUE(path.AddPie(c.rect, c.start, c.sweep, c.reversed));
    const double rx = (c.rect.xmax - c.rect.xmin) / 2, ry = (c.rect.ymax - c.rect.ymin) / 2;
    const double expected =
        SectorArea(rx, ry, c.start, c.start + c.sweep) * (c.reversed ? -1 : 1);
    const double tol = 1e-5;
    // The outline is an arc of at most 2 pi times the larger radius plus two straight edges no
    // longer than that radius, which 4 pi times the radius covers.
    EXPECT_NEAR(FlattenedArea(path, tol), expected, 4 * kPi * std::max(rx, ry) * tol);
    EXPECT_TRUE(path.Back().IsClosed());
    EXPECT_EQ(path.get_CacheState(), 0u);
  }
}

TEST(AddPie, QuarterOfTheUnitCircle) {
  SimplePath path;
  path.AddPie({-1, -1, 1, 1}, 0, kPi / 2, false);
  const auto n = Nodes(path);
  // Centre, start of the arc, then five conic nodes; closing the last one supplies the edge back
  // to the centre.
  ASSERT_EQ(n.size(), 7u);
  EXPECT_EQ(n[0].type, 8u);
  ExpectPointNear(n[0].point, {0, 0}, 0.0, "centre");
  EXPECT_EQ(n[1].type, 1u);
  ExpectPointNear(n[1].point, {1, 0}, 0.0, "start");
  EXPECT_EQ(n[6].type, 0x30u);
  ExpectPointNear(n[6].point, {std::cos(kPi / 2), 1}, 1e-16, "end");
  EXPECT_NEAR(n[2].point.x, std::cos(kPi / 4), 1e-15);
  EXPECT_EQ(path.get_Flags() & kShapeFlags, kSimpleConvex);

  SimplePath wide;
  wide.AddPie({-1, -1, 1, 1}, 0, 3 * kPi / 2, true);
  // Three quarters of a disc has a reflex corner at the centre, so the convex bits are absent and
  // the direction bit stands alone.
  EXPECT_EQ(wide.get_Flags() & kShapeFlags, kReversedFlag);

  SimplePath degenerate;
  EXPECT_TRUE(degenerate.AddPie({0, 0, 0, 4}, 0, 1, false));
  EXPECT_EQ(degenerate.get_Size(), 4u);
  ExpectPointNear(degenerate.Front().point, {0, 2}, 0.0, "centre point");
}

}  // namespace
}  // namespace Lattix
