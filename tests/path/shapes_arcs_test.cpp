// Elliptic arcs appended as conic elements, rational quadratics by weight,
// and the two conic-arc helpers.
#include <lattix/shapes.h>
#include <lattix/simple_path.h>

#include "path/arcs.h"
#include "shapes_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Lattix {
namespace {

using shapes_test::Conic;
using shapes_test::Conics;
using shapes_test::ExpectPointNear;
using shapes_test::Nodes;
using shapes_test::UnitCircleDeviation;

// Checks elliptic arcs on two levels: paths that receive one through ArcTo, NURBSArcTo or
// AddRoundRect, and the free helpers that solve a centre, evaluate a point or recover an ellipse.
// Where an arc needs a start, MoveTo supplies it; the nodes are then read back through Conics or
// Nodes. A conic takes five nodes: weight with rotation, centre, radii, control and end. Tables of
// rows drive the tests for arcs and for input that falls back to a line. Expected values come from
// the ellipse formulas below or are worked out by hand.
constexpr double kPi = 3.141592653589793;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The point of the ellipse (centre, radii, rotation) at parametric angle a.
DPoint EllipsePoint(const DPoint& centre, const DPoint& radii, double rotation, double a) {
  // The unit-circle point is scaled, then rotated, then moved to the centre. Because scaling comes
  // first, a is not the direction seen from the centre: with radii (3, 1.5), a = pi/4 points along
  // about 0.46 before rotation.
  const double c = std::cos(rotation), s = std::sin(rotation);
  const double x = std::cos(a) * radii.x, y = std::sin(a) * radii.y;
  return DPoint{centre.x + x * c - y * s, centre.y + x * s + y * c};
}

// Angle of p in the unit-circle frame of the ellipse.
double FrameAngle(const DPoint& p, const Conic& k) {
  // Undoes EllipsePoint in reverse order: subtract the centre, turn back by the rotation, divide
  // by the radii. A point built with angle a gives a back, up to whole turns. Both radii must be
  // nonzero.
  const double c = std::cos(k.rotation), s = std::sin(k.rotation);
  const double dx = p.x - k.centre.x, dy = p.y - k.centre.y;
  return std::atan2((dy * c - dx * s) / k.radii.y, (dx * c + dy * s) / k.radii.x);
}

// Signed angle from a to b, in (-pi, pi].
double Turn(double a, double b) {
  // The inputs come from atan2, so one correction is enough. Turn(3, -3) starts at -6 and ends at
  // about 0.283, the short way across the cut.
  double d = b - a;
  while (d > kPi) d -= 2 * kPi;
  while (d <= -kPi) d += 2 * kPi;
  return d;
}

// One ArcTo call with its expected outcome. The centre is a request: where it does not fit the end
// points and radii, the arc is expected on a computed one.
struct ArcCase {
  const char* name;
  DPoint start;
  DPoint end;
  DPoint radii;
  DPoint centre;
  double rotation;
  bool sweep;
  SimplePath::enumArcType type;
  // In this table true means the given centre was kept, false that a centre was computed from the
  // end points and radii.
  bool expectResult;
  int expectPieces;  // 0: a line instead of an arc
};

std::vector<ArcCase> ArcCases() {
  const DPoint c0{2.0, 1.0}, r0{3.0, 1.5};
  const double phi0 = 0.6;
  // The end points sit at parametric angles 0.3 and 2.9, so the arc turns 2.6 one way and about
  // 3.68 the other. Both lie between one third and two thirds of a turn and so give two pieces.
  const DPoint sA = EllipsePoint(c0, r0, phi0, 0.3);
  const DPoint eA = EllipsePoint(c0, r0, phi0, 2.9);
  const double third = 2.0943951023931953;
  // The piece count is the turn divided by a third of a turn, rounded up: three quarters gives
  // 2.25 and so 3. Radii too small for the chord grow until the centre falls on the chord's
  // midpoint, which makes a half turn and 2 pieces. Equal start and end points need
  // ArcTypeFullTurn to give an arc; under ArcTypeDefault they appear among the line cases.
  return {
      {"QuarterCircle", {1, 0}, {0, 1}, {1, 1}, {0, 0}, 0.0, false,
       SimplePath::ArcTypeDefault, true, 1},
      {"RadiiTooSmall", {1, 0}, {0, 1}, {0.5, 0.5}, {0, 0}, 0.0, false,
       SimplePath::ArcTypeDefault, false, 2},
      {"RotatedOnCentre", sA, eA, r0, c0, phi0, false, SimplePath::ArcTypeDefault, true, 2},
      {"RotatedOnCentreOtherWay", sA, eA, r0, c0, phi0, true, SimplePath::ArcTypeDefault, true,
       2},
      {"EndPointsAndRadii", {-1, 0.3}, {2, 1.1}, {2.5, 1.2}, {0, 0}, 0.4, false,
       SimplePath::ArcTypeDefault, false, 0 /* any */},
      {"EndPointsAndRadiiOtherSide", {-1, 0.3}, {2, 1.1}, {2.5, 1.2}, {0, 0}, 0.4, false,
       SimplePath::ArcTypeOtherSide, false, 0},
      {"EndPointsAndRadiiSweep", {-1, 0.3}, {2, 1.1}, {2.5, 1.2}, {0, 0}, 0.4, true,
       SimplePath::ArcTypeDefault, false, 0},
      {"TinyRadiiEnlarged", {-1, 0.3}, {2, 1.1}, {0.3, 0.2}, {5, 5}, 0.4, false,
       SimplePath::ArcTypeDefault, false, 2},
      {"FullTurn", {1, 0}, {1, 0}, {1, 1}, {0, 0}, 0.0, false, SimplePath::ArcTypeFullTurn,
       true, 3},
      {"FullTurnBackwards", {3, 1}, {3, 1}, {2, 1}, {1, 1}, 0.0, true,
       SimplePath::ArcTypeFullTurn, true, 3},
      {"OneThirdTurn", {1, 0}, {std::cos(third), std::sin(third)}, {1, 1}, {0, 0}, 0.0, false,
       SimplePath::ArcTypeDefault, true, 1},
      {"JustOverOneThirdTurn", {1, 0}, {std::cos(third + 1e-9), std::sin(third + 1e-9)},
       {1, 1}, {0, 0}, 0.0, false, SimplePath::ArcTypeDefault, true, 2},
      {"ThreeQuarters", {1, 0}, {0, -1}, {1, 1}, {0, 0}, 0.0, false,
       SimplePath::ArcTypeDefault, true, 3},
  };
}

class ArcToCases : public testing::TestWithParam<ArcCase> {};

// Every arc node lies on the ellipse its element records, the pieces chain
// from the current point to the end point, turn the way the sweep flag says
// and carry the weight of their angle; points inside each piece lie on the
// ellipse too.
TEST_P(ArcToCases, NodesLieOnTheEllipseTheyClaim) {
  const ArcCase& c = GetParam();
  SimplePath path;
  path.MoveTo(c.start);
  const bool result = path.ArcTo(c.end, c.radii, c.centre, c.rotation, c.sweep, c.type);
  EXPECT_EQ(result, c.expectResult);
  EXPECT_EQ(path.get_CacheState(), 0u);
  EXPECT_NE(path.get_CurveTypes() & PathElementConic, 0u);
  const std::vector<Conic> pieces = Conics(path);
  ASSERT_EQ(path.get_Size(), 1 + 5 * pieces.size());
  ASSERT_GE(pieces.size(), 1u);
  // A count of 0 skips this check; the rows that use it are held to the other expectations.
  if (c.expectPieces != 0) EXPECT_EQ(pieces.size(), static_cast<std::size_t>(c.expectPieces));

  const Conic& first = pieces.front();
  if (c.expectResult) ExpectPointNear(first.centre, c.centre, 0.0, "given centre kept");
  EXPECT_GE(first.radii.x, c.radii.x * (1 - 1e-15));
  EXPECT_GE(first.radii.y, c.radii.y * (1 - 1e-15));
  // Cross-multiplied ratio test: both radii must have grown by the same factor, as when (0.3, 0.2)
  // is enlarged.
  EXPECT_NEAR(first.radii.x * c.radii.y, first.radii.y * c.radii.x, 1e-12 * first.radii.x)
      << "radii keep their proportion";
  EXPECT_EQ(first.start.x, c.start.x);
  EXPECT_EQ(first.start.y, c.start.y);
  EXPECT_EQ(pieces.back().end.x, c.end.x);
  EXPECT_EQ(pieces.back().end.y, c.end.y);

  double total = 0.0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Conic& k = pieces[i];
    SCOPED_TRACE(testing::Message() << "piece " << i);
    EXPECT_EQ(k.rotation, c.rotation);
    ExpectPointNear(k.centre, first.centre, 0.0, "one centre");
    if (i > 0) ExpectPointNear(k.start, pieces[i - 1].end, 0.0, "chained");
    EXPECT_LT(UnitCircleDeviation(k.start, k.centre, k.radii, k.rotation), 1e-12);
    EXPECT_LT(UnitCircleDeviation(k.end, k.centre, k.radii, k.rotation), 1e-12);
    // Turn gives the shorter way round, which is the true one here because a piece stays below
    // half a turn.
    double turn = Turn(FrameAngle(k.start, k), FrameAngle(k.end, k));
    if (c.type == SimplePath::ArcTypeFullTurn && std::fabs(turn) < 1e-9) turn = 0.0;
    EXPECT_LE(std::fabs(turn), 2 * kPi / 3 + 1e-9);
    // For an arc of angle d the middle weight is cos(d / 2): a quarter gives 0.7071, the largest
    // piece 0.5. Cosine is even, so the direction does not matter.
    EXPECT_NEAR(k.weight, std::cos(turn / 2), 1e-9);
    // Summing the pieces keeps turns beyond pi that one start-to-end measurement would wrap: three
    // quarters stays 3 pi / 2 instead of becoming -pi / 2.
    total += turn;
    for (double t = 0.125; t < 1.0; t += 0.125) {
      DPoint p;
      GetEllipticArcPoint(k.start, k.control, k.end, k.weight, t, p);
      EXPECT_LT(UnitCircleDeviation(p, k.centre, k.radii, k.rotation), 1e-9) << "t " << t;
    }
  }
  if (c.sweep) {
    EXPECT_LT(total, 0.0) << "sweep set runs with decreasing angle";
  } else {
    EXPECT_GT(total, 0.0) << "sweep clear runs with increasing angle";
  }
  if (c.type == SimplePath::ArcTypeFullTurn) EXPECT_NEAR(std::fabs(total), 2 * kPi, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(ArcTo, ArcToCases, testing::ValuesIn(ArcCases()),
                         [](const testing::TestParamInfo<ArcCase>& i) { return i.param.name; });

TEST(ArcTo, QuarterCircleElement) {
  SimplePath path;
  path.MoveTo({1, 0});
  EXPECT_TRUE(path.ArcTo({0, 1}, {1, 1}, {0, 0}, 0.0, false, SimplePath::ArcTypeDefault));
  const std::vector<Conic> k = Conics(path);
  ASSERT_EQ(k.size(), 1u);
  EXPECT_DOUBLE_EQ(k[0].weight, std::cos(kPi / 4));
  ExpectPointNear(k[0].control, {1, 1}, 1e-15, "control at the tangents' meeting point");
  ExpectPointNear(k[0].radii, {1, 1}, 0.0, "radii");
}

TEST(ArcTo, TooSmallRadiiAreEnlargedAndTheCentreComputed) {
  SimplePath path;
  path.MoveTo({1, 0});
  // The chord is 1.414 long but the diameter is 1, so no centre fits. Both radii grow by a factor
  // of 1.414 to 0.7071, half the chord, and false reports that the given centre was not used.
  EXPECT_FALSE(path.ArcTo({0, 1}, {0.5, 0.5}, {0, 0}, 0.0, false, SimplePath::ArcTypeDefault));
  const std::vector<Conic> k = Conics(path);
  ASSERT_FALSE(k.empty());
  ExpectPointNear(k[0].centre, {0.5, 0.5}, 1e-15, "centre on the chord");
  ExpectPointNear(k[0].radii, {std::sqrt(0.5), std::sqrt(0.5)}, 1e-15, "enlarged radii");
}

// The two centres that fit the end points and radii lie mirrored about the
// chord's midpoint; the sweep flag and the other-side type each pick one.
TEST(ArcTo, CentreSideFollowsSweepAndType) {
  const DPoint s{-1, 0.3}, e{2, 1.1}, r{2.5, 1.2};
  // Returns the centre by value, so it outlives the local path. The centre (0, 0) handed to ArcTo
  // does not fit these points, which forces one to be computed.
  auto centreOf = [&](bool sweep, SimplePath::enumArcType type) {
    SimplePath path;
    path.MoveTo(s);
    path.ArcTo(e, r, {0, 0}, 0.4, sweep, type);
    return Conics(path).front().centre;
  };
  const DPoint a = centreOf(false, SimplePath::ArcTypeDefault);
  const DPoint b = centreOf(false, SimplePath::ArcTypeOtherSide);
  const DPoint c = centreOf(true, SimplePath::ArcTypeDefault);
  ExpectPointNear({a.x + b.x, a.y + b.y}, {s.x + e.x, s.y + e.y}, 1e-12, "mirrored");
  ExpectPointNear(c, b, 1e-12, "sweep picks the other side");
  // Without this, centres that all fell on the chord's midpoint would pass the two checks above.
  EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), 0.1);
}

// A row for which ArcTo appends a line. A true result does not imply an arc, as OtherSideFullTurn
// shows.
struct LineCase {
  const char* name;
  DPoint start;
  DPoint end;
  DPoint radii;
  DPoint centre;
  double rotation;
  SimplePath::enumArcType type;
  bool expectResult;
};

// Degenerate input appends one line node to the end point, never a NaN node.
TEST(ArcTo, DegenerateInputGivesALine) {
  const double a = -1e-5;  // a hair short of a full turn
  // Causes of a line include a zero, NaN or infinite radius, a NaN rotation, equal end points
  // without ArcTypeFullTurn, and end points on the centre, where there is no direction to start
  // from.
  const LineCase cases[] = {
      {"ZeroFirstRadius", {1, 0}, {0, 1}, {0, 1}, {0, 0}, 0.0, SimplePath::ArcTypeDefault, false},
      {"ZeroSecondRadius", {1, 0}, {0, 1}, {1, 0}, {0, 0}, 0.0, SimplePath::ArcTypeDefault,
       false},
      {"ZeroSecondRadiusRotated", {1, 0}, {3, 2}, {2, 0}, {2, 1}, 0.7,
       SimplePath::ArcTypeDefault, false},
      {"NaNRadius", {1, 0}, {0, 1}, {kNaN, 1}, {0, 0}, 0.0, SimplePath::ArcTypeDefault, false},
      {"InfiniteRadius", {1, 0}, {0, 1}, {1, HUGE_VAL}, {0, 0}, 0.0,
       SimplePath::ArcTypeDefault, false},
      {"NaNRotation", {1, 0}, {0, 1}, {1, 1}, {0, 0}, kNaN, SimplePath::ArcTypeDefault, false},
      {"SamePoint", {1, 0}, {1, 0}, {1, 1}, {0, 0}, 0.0, SimplePath::ArcTypeDefault, false},
      {"BothAtCentre", {0, 0}, {0, 0}, {1, 1}, {0, 0}, 0.0, SimplePath::ArcTypeFullTurn, false},
      {"OtherSideFullTurn", {1, 0}, {std::cos(a), std::sin(a)}, {1, 1}, {0, 0}, 0.0,
       SimplePath::ArcTypeOtherSide, true},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    SimplePath path;
    path.MoveTo(c.start);
    EXPECT_EQ(path.ArcTo(c.end, c.radii, c.centre, c.rotation, false, c.type), c.expectResult);
    const std::vector<PathElement> n = Nodes(path);
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[1].type, PathElementLine);
    EXPECT_EQ(n[1].point.x, c.end.x);
    EXPECT_EQ(n[1].point.y, c.end.y);
    EXPECT_EQ(path.get_CurveTypes(), PathElementMove | PathElementLine);
  }
}

TEST(ArcTo, EmptyPathStartsAFigureAtTheEndPoint) {
  SimplePath path;
  // With no current point there is nothing to start the arc from, so the end point becomes the
  // move node and the figure stays open.
  EXPECT_FALSE(path.ArcTo({3, 4}, {1, 1}, {0, 0}, 0.0, false, SimplePath::ArcTypeDefault));
  const std::vector<PathElement> n = Nodes(path);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].type, PathElementMove);
  EXPECT_EQ(path.GetOpenFigureCntr(), 1u);
}

// A rounded rectangle with a zero corner height used to reach the arc code
// with a zero second radius.
TEST(ArcTo, ZeroCornerHeightRoundRectStaysFinite) {
  SimplePath path;
  path.AddRoundRect({0, 0, 4, 2}, 1.0, 0.0, false);
  EXPECT_TRUE(shapes_test::AllFinite(path));
  EXPECT_EQ(path.get_CurveTypes() & PathElementConic, 0u);
}

TEST(SolveArcCentre, RefusesCoincidentEndPointsAndZeroRadii) {
  EV c, s;
  RotationCosSin(0.3, c, s);
  // Radii are input and output, since the solver may enlarge them; centre is an output. The value
  // (7, 7) is a marker that shows whether a refusal wrote to it.
  DPoint radii{1, 1}, centre{7, 7};
  EXPECT_FALSE(SolveArcCentre({1, 2}, {1, 2}, radii, c, s, false, SimplePath::ArcTypeDefault,
                              centre));
  radii = {0, 0};
  EXPECT_FALSE(SolveArcCentre({1, 2}, {3, 2}, radii, c, s, false, SimplePath::ArcTypeDefault,
                              centre));
  ExpectPointNear(centre, {7, 7}, 0.0, "unchanged");
  ExpectPointNear(radii, {0, 0}, 0.0, "unchanged");
}

TEST(SolveArcCentre, RadiiExactlySpanningTheChord) {
  // A chord of length 2 along the first axis of a circle of radius 1: the
  // radicand is zero, the centre is the chord's midpoint, no enlargement.
  EV c, s;
  RotationCosSin(0.0, c, s);
  DPoint radii{1, 1}, centre{};
  ASSERT_TRUE(SolveArcCentre({-1, 5}, {1, 5}, radii, c, s, false, SimplePath::ArcTypeDefault,
                             centre));
  ExpectPointNear(centre, {0, 5}, 1e-15, "midpoint");
  ExpectPointNear(radii, {1, 1}, 0.0, "radii kept");
}

struct WeightCase {
  double w;
  std::uint32_t code;  // of the element appended
};

TEST(NURBSArcTo, WeightChoosesTheElement) {
  // From 1 upwards, or within 1e-14 below it, a plain quadratic without the weight is stored.
  // Smaller positive weights are kept in a conic, even 1e-300. Zero, negative and NaN weights give
  // a line to the end point.
  const WeightCase cases[] = {{1.0, PathElementQuadratic},   {2.0, PathElementQuadratic},
                              {1 - 1e-14, PathElementQuadratic}, {0.5, PathElementConic},
                              {1e-300, PathElementConic},    {0.0, PathElementLine},
                              {-1.0, PathElementLine},       {kNaN, PathElementLine}};
  for (const WeightCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "w " << c.w);
    SimplePath path;
    path.MoveTo({0, 0});
    path.NURBSArcTo(c.w, {1, 1}, {2, 0});
    const std::vector<PathElement> n = Nodes(path);
    const std::size_t expected =
        c.code == PathElementQuadratic ? 2 : c.code == PathElementConic ? 5 : 1;
    ASSERT_EQ(n.size(), 1 + expected);
    for (std::size_t i = 1; i < n.size(); ++i) EXPECT_EQ(n[i].type, c.code);
    EXPECT_EQ(path.get_CurveTypes(), PathElementMove | c.code);
    EXPECT_EQ(n.back().point.x, 2.0);
    if (c.code == PathElementConic) {
      EXPECT_EQ(n[1].point.x, c.w);
      EXPECT_EQ(n[1].point.y, 0.0);
      ExpectPointNear(n[2].point, {0, 0}, 0.0, "no centre");
      // Negative radii mark that no ellipse was recorded, unlike after ArcTo and NURBSArcToEx,
      // which store real ones.
      ExpectPointNear(n[3].point, {-1, -1}, 0.0, "no radii");
      ExpectPointNear(n[4].point, {1, 1}, 0.0, "control");
    }
  }
}

TEST(NURBSArcTo, ArrayFormAndEllipseData) {
  SimplePath a, b;
  a.MoveTo({0, 0});
  b.MoveTo({0, 0});
  // The array form packs the weight into the x of its first entry. The 99 in y must be ignored, or
  // a would differ from b.
  const DPoint pts[3] = {{0.25, 99}, {1, 1}, {2, 0}};
  a.NURBSArcTo(pts);
  b.NURBSArcTo(0.25, {1, 1}, {2, 0});
  EXPECT_TRUE(a.IsEqualTo(&b, false));

  SimplePath c;
  c.MoveTo({0, 0});
  c.NURBSArcToEx(0.5, {1, 1}, {2, 0}, 0.3, {1, -1}, {4, 2});
  const std::vector<PathElement> n = Nodes(c);
  ASSERT_EQ(n.size(), 6u);
  ExpectPointNear(n[1].point, {0.5, 0.3}, 0.0, "weight and rotation");
  ExpectPointNear(n[2].point, {1, -1}, 0.0, "centre");
  ExpectPointNear(n[3].point, {4, 2}, 0.0, "radii");
}

TEST(GetEllipticArcPoint, UnitWeightIsTheQuadraticBezier) {
  const DPoint s{1, 2}, k{4, 7}, e{-3, 5};
  DPoint p;
  // At t = 0.5 with weight 1 the formula reduces to (s + 2k + e) / 4, here (1.5, 5.25). At t = 0
  // and t = 1 the control drops out, so the weight has no effect.
  GetEllipticArcPoint(s, k, e, 1.0, 0.5, p);
  ExpectPointNear(p, {(s.x + 2 * k.x + e.x) / 4, (s.y + 2 * k.y + e.y) / 4}, 1e-14, "midpoint");
  GetEllipticArcPoint(s, k, e, 0.7, 0.0, p);
  ExpectPointNear(p, s, 1e-15, "start");
  GetEllipticArcPoint(s, k, e, 0.7, 1.0, p);
  ExpectPointNear(p, e, 1e-15, "end");
}

TEST(GetEllipticArcPoint, QuarterCircleStaysOnTheCircle) {
  for (double t = 0.0; t <= 1.0; t += 0.0625) {
    DPoint p;
    GetEllipticArcPoint({1, 0}, {1, 1}, {0, 1}, std::sqrt(0.5), t, p);
    EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-15) << "t " << t;
  }
}

TEST(CalcEllipticArcParams, RecoversTheCircleOfAQuarterArc) {
  DPoint centre{0, 0}, radii{-1, -1};
  double rotation = 0.0;
  bool clockwise = true;
  ASSERT_TRUE(CalcEllipticArcParams({1, 0}, {1, 1}, {0, 1}, std::sqrt(0.5), centre, radii,
                                    rotation, clockwise));
  ExpectPointNear(centre, {0, 0}, 1e-12, "centre");
  ExpectPointNear(radii, {1, 1}, 1e-12, "radii");
  EXPECT_EQ(rotation, 0.0);
  EXPECT_FALSE(clockwise);

  DPoint c2{0, 0}, r2{-1, -1};
  double rot2 = 0.0;
  bool cw2 = false;
  ASSERT_TRUE(CalcEllipticArcParams({0, 1}, {1, 1}, {1, 0}, std::sqrt(0.5), c2, r2, rot2, cw2));
  EXPECT_TRUE(cw2);
}

TEST(CalcEllipticArcParams, NoEllipseLeavesOutputsAlone) {
  DPoint centre{5, 6}, radii{-1, -1};
  double rotation = 0.25;
  bool clockwise = true;
  // With weight 1 the conic is a parabola, which has no centre or radii to return.
  EXPECT_FALSE(
      CalcEllipticArcParams({1, 0}, {1, 1}, {0, 1}, 1.0, centre, radii, rotation, clockwise));
  ExpectPointNear(centre, {5, 6}, 0.0, "centre");
  ExpectPointNear(radii, {-1, -1}, 0.0, "radii");
  EXPECT_EQ(rotation, 0.25);
  EXPECT_TRUE(clockwise);
}

// The pieces of a rotated arc, stripped of their ellipse data, still lead
// back to an ellipse through all their points.
TEST(CalcEllipticArcParams, RecoversTheEllipseOfArcPieces) {
  const DPoint c0{2, 1}, r0{3, 1.5};
  SimplePath path;
  path.MoveTo(EllipsePoint(c0, r0, 0.6, 0.3));
  path.ArcTo(EllipsePoint(c0, r0, 0.6, 4.0), r0, c0, 0.6, false, SimplePath::ArcTypeDefault);
  const std::vector<Conic> pieces = Conics(path);
  ASSERT_EQ(pieces.size(), 2u);
  for (const Conic& k : pieces) {
    DPoint centre{0, 0}, radii{-1, -1};
    double rotation = 0.0;
    bool clockwise = true;
    ASSERT_TRUE(CalcEllipticArcParams(k.start, k.control, k.end, k.weight, centre, radii,
                                      rotation, clockwise));
    // Radii and rotation are not compared directly, because swapping the radii and turning by a
    // quarter describes the same ellipse. Measuring curve points against the recovered values
    // accepts either form.
    ExpectPointNear(centre, c0, 1e-9, "centre");
    EXPECT_FALSE(clockwise);
    for (double t = 0.0; t <= 1.0; t += 0.25) {
      DPoint p;
      GetEllipticArcPoint(k.start, k.control, k.end, k.weight, t, p);
      EXPECT_LT(UnitCircleDeviation(p, centre, radii, rotation), 1e-9);
    }
  }
}

TEST(RecalcBezierQuadraticToCubic, ElevatesExactly) {
  DPoint c1, c2;
  // Each cubic control lies two thirds of the way from an end to the quadratic's control: from (0,
  // 0) towards (3, 3) that is (2, 2), from (6, 0) it is (4, 2).
  RecalcBezierQuadraticToCubic({0, 0}, {3, 3}, {6, 0}, c1, c2);
  ExpectPointNear(c1, {2, 2}, 1e-15, "c1");
  ExpectPointNear(c2, {4, 2}, 1e-15, "c2");
  // The cubic traces the quadratic.
  const DPoint s{1, -2}, k{-4, 5}, e{7, 3};
  RecalcBezierQuadraticToCubic(s, k, e, c1, c2);
  for (double t = 0; t <= 1; t += 0.125) {
    const double u = 1 - t;
    const DPoint q{u * u * s.x + 2 * u * t * k.x + t * t * e.x,
                   u * u * s.y + 2 * u * t * k.y + t * t * e.y};
    const DPoint c{u * u * u * s.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * e.x,
                   u * u * u * s.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * e.y};
    ExpectPointNear(c, q, 1e-13, "same curve");
  }
  // Outputs may alias inputs.
  DPoint a{0, 0}, b{3, 3};
  // Here a is both the start and the first output, b both the control and the second output, so
  // the function must not overwrite an input it has yet to use.
  RecalcBezierQuadraticToCubic(a, b, {6, 0}, a, b);
  ExpectPointNear(a, {2, 2}, 1e-15, "aliased c1");
  ExpectPointNear(b, {4, 2}, 1e-15, "aliased c2");
}

}  // namespace
}  // namespace Lattix
