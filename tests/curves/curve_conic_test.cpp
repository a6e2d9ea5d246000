// The conic arc: rational evaluation, weight-normalised splits, ellipse
// recovery, area and length of circular arcs, demotion to quadratics, end
// replacement with the ellipse data, and its meeting points with axis-parallel
// pieces and segments.
#include <gtest/gtest.h>

#include <lattix/simple_path.h>

#include <cmath>

#include "curve_test_support.h"
#include "curves/curve_pool.h"
#include "curves/segment_curve_intersect.h"

namespace Lattix {
namespace {

using namespace curve_test;

const double kR2 = std::sqrt(0.5);

TEST(CurveConic, WeightOneEvaluatesLikeTheQuadratic) {
  const TConic c = Conic(0, 0, 1, 2, 2, 0, 1.0);
  const TBezier2 q = Quad(0, 0, 1, 2, 2, 0);
  for (double t : {0.1, 0.5, 0.8}) {
    const EPoint a = c.PointAt(T(t)), b = q.PointAt(T(t));
    EXPECT_NEAR(a.x.v, b.x.v, 1e-15);
    EXPECT_NEAR(a.y.v, b.y.v, 1e-15);
  }
  EXPECT_FALSE(c.IsElliptic());
  EXPECT_TRUE(Conic(0, 0, 1, 2, 2, 0, 0.5).IsElliptic());
}

TEST(CurveConic, DemoteToBezier2InPlace) {
  alignas(TConic) unsigned char storage[sizeof(TConic)];
  TCurve* c = new (storage) TConic(Conic(0, 0, 1, 2, 2, 0, 1.0));
  ASSERT_TRUE(DemoteToBezier2(*c));
  EXPECT_EQ(c->GetTypeRank(), kRankBezier2);
  EXPECT_EQ(static_cast<TBezier2*>(c)->Control().y.v, 2.0);
  EXPECT_EQ(c->End().x.v, 2.0);
  EXPECT_FALSE(DemoteToBezier2(*c));  // no longer a conic
  c->~TCurve();
  TConic e = Conic(0, 0, 1, 2, 2, 0, 0.5);
  EXPECT_FALSE(DemoteToBezier2(e));
  EXPECT_EQ(e.GetTypeRank(), kRankConic);
}

TEST(CurveConic, QuarterCircleGeometry) {
  const TConic c = QuarterCircle();
  const EPoint m = c.PointAt(kEvHalf);
  EXPECT_NEAR(m.x.v, kR2, 1e-15);
  EXPECT_NEAR(m.y.v, kR2, 1e-15);
  EValueRect b;
  c.GetBounds(b);
  EXPECT_EQ(b.xmin.v, 0.0);
  EXPECT_EQ(b.ymin.v, 0.0);
  EXPECT_EQ(b.xmax.v, 1.0);
  EXPECT_EQ(b.ymax.v, 1.0);
  EPoint centre, radii;
  EV rot;
  bool clockwise = true;
  ASSERT_TRUE(GetConicArcParams(c, centre, radii, rot, clockwise));
  EXPECT_NEAR(centre.x.v, 0.0, 1e-15);
  EXPECT_NEAR(centre.y.v, 0.0, 1e-15);
  EXPECT_NEAR(radii.x.v, 1.0, 1e-14 + radii.x.e);
  EXPECT_NEAR(radii.y.v, 1.0, 1e-14 + radii.y.e);
  EXPECT_EQ(rot.v, 0.0);
  EXPECT_FALSE(clockwise);
  EXPECT_NEAR(c.GetAreaTerm().v, -M_PI / 4, 1e-12);
  EXPECT_LE(std::fabs(c.GetAreaTerm().v + M_PI / 4), c.GetAreaTerm().e + 1e-15);
  EXPECT_NEAR(c.GetLength().v, M_PI / 2, 1e-9);
}

TEST(CurveConic, EllipseRecoveredFromARotatedArc) {
  // The arc of the ellipse centre (2,3), radii (5,2), rotation 0.3, from
  // parameter angle 0.2 to 1.5; ellipse data unset.
  const double cx = 2, cy = 3, rx = 5, ry = 2, rot = 0.3, a0 = 0.2, a1 = 1.5;
  const auto pt = [&](double a, double sx, double sy) {
    const double ex = sx * std::cos(a), ey = sy * std::sin(a);
    return DPoint{cx + ex * std::cos(rot) - ey * std::sin(rot),
                  cy + ex * std::sin(rot) + ey * std::cos(rot)};
  };
  const double h = 0.5 * (a1 - a0);
  const DPoint s = pt(a0, rx, ry), e = pt(a1, rx, ry);
  const DPoint k = pt(0.5 * (a0 + a1), rx / std::cos(h), ry / std::cos(h));
  const TConic c = Conic(s.x, s.y, k.x, k.y, e.x, e.y, std::cos(h));
  EPoint centre, radii;
  EV r;
  bool clockwise = true;
  ASSERT_TRUE(GetConicArcParams(c, centre, radii, r, clockwise));
  EXPECT_NEAR(centre.x.v, cx, 1e-12);
  EXPECT_NEAR(centre.y.v, cy, 1e-12);
  const double big = std::max(radii.x.v, radii.y.v), small = std::min(radii.x.v, radii.y.v);
  EXPECT_NEAR(big, rx, 1e-12);
  EXPECT_NEAR(small, ry, 1e-12);
  // The axis found is the one of the radius reported first.
  const double axis = radii.x.v > radii.y.v ? r.v : r.v - M_PI / 2;
  EXPECT_NEAR(std::remainder(axis - rot, M_PI), 0.0, 1e-12);
  EXPECT_FALSE(clockwise);
  // The area term from the ellipse agrees with the flattening.
  EXPECT_NEAR(c.GetAreaTerm().v, PolylineAreaTerm(c), 1e-8);
}

// A weight above 1 makes a hyperbola: there is no ellipse to report (its
// "radii" would be square roots of negative numbers).
TEST(CurveConic, NoEllipseFromAHyperbolicWeight) {
  for (double w : {1.5, 2.0, 5.0}) {
    const TConic c = Conic(0, 0, 1, 3, 4, 0, w);
    EPoint centre, radii;
    EV rot;
    bool clockwise = false;
    EXPECT_FALSE(GetConicArcParams(c, centre, radii, rot, clockwise)) << "w=" << w;
  }
}

// The arch (0,0) -> (4,0) with control (1,3) at weights where no ellipse
// can be recovered (0: the chord itself; about 1: a parabola; above 1:
// hyperbolas) and one beyond a half turn (a negative weight): the area term
// is still the integral of y dx along the curve.
TEST(CurveConic, AreaTermWithoutAnEllipse) {
  for (double w : {0.0, 1.0, 1.0 + 1e-9, 1.5, 2.0, 5.0, -0.3}) {
    const TConic c = Conic(0, 0, 1, 3, 4, 0, w);
    const EV a = c.GetAreaTerm();
    const double ref = PolylineAreaTerm(c);
    EXPECT_NEAR(a.v, ref, 1e-8 * std::fabs(ref) + 1e-12) << "w=" << w;
    EXPECT_LE(std::fabs(a.v - ref), a.e + 1e-8 * std::fabs(ref)) << "w=" << w;
  }
}

TEST(CurveConic, StoredEllipseDataAreUsedAndCopiedBySplits) {
  TConic c = QuarterCircle();
  c.SetEllipseData(0.0, DPoint{0, 0}, DPoint{1, 1});
  EPoint centre, radii;
  EV rot;
  bool cw;
  ASSERT_TRUE(GetConicArcParams(c, centre, radii, rot, cw));
  EXPECT_EQ(radii.x.v, 1.0);
  EXPECT_EQ(centre.x.v, 0.0);
  TConic a, b;
  c.SplitAt(kEvHalf, &a, &b);
  EXPECT_NEAR(a.Weight().v, std::cos(M_PI / 8), 1e-15);
  EXPECT_EQ(a.Weight().v, b.Weight().v);
  EXPECT_LT(a.Weight().v, 1.0);
  EXPECT_TRUE(a.HasEllipseData());
  EXPECT_EQ(b.Radii().y, 1.0);
  // The halves are arcs of the same circle.
  for (double u : {0.25, 0.5, 0.75}) {
    const EPoint p = a.PointAt(T(u));
    EXPECT_NEAR(std::hypot(p.x.v, p.y.v), 1.0, 1e-14);
  }
}

TEST(CurveConic, SubCurveOfASymmetricStretchKeepsTheMidpoint) {
  const TConic c = QuarterCircle();
  TConic out;
  c.SubCurve(T(0.25), T(0.75), c.PointAt(T(0.25)), c.PointAt(T(0.75)), out);
  const EPoint m = out.PointAt(kEvHalf), cm = c.PointAt(kEvHalf);
  EXPECT_NEAR(m.x.v, cm.x.v, 1e-14);
  EXPECT_NEAR(m.y.v, cm.y.v, 1e-14);
  EXPECT_LT(out.Weight().v, 1.0);
}

TEST(CurveConic, SetStartPointUnsetsTheEllipseWhenTheControlChangesSide) {
  // (0,0) -> (2,3), control (1,2): a new start (0.5, 2) level with the
  // control in y (its side goes from above to level: the control stays).
  TConic c = Conic(0, 0, 1, 2, 2, 3, 0.7);
  c.SetEllipseData(0.1, DPoint{1, 1}, DPoint{2, 2});
  c.SetStartPoint(P(0.5, 2));
  EXPECT_EQ(c.Control().y.v, 2.0);
  EXPECT_EQ(c.Control().x.v, 1.0);
  EXPECT_FALSE(c.HasEllipseData());
  // A control level with the old end takes the new end's coordinate.
  TConic e = Conic(0, 0, 0, 2, 2, 2, 0.7);
  e.SetStartPoint(P(-1, 0));
  EXPECT_EQ(e.Control().x.v, -1.0);
  // A change that keeps every sign keeps the ellipse.
  TConic d = Conic(0, 0, 1, 2, 2, 3, 0.7);
  d.SetEllipseData(0.1, DPoint{1, 1}, DPoint{2, 2});
  d.SetEndPoint(P(2.5, 3.5));
  EXPECT_TRUE(d.HasEllipseData());
  EXPECT_EQ(d.Control().x.v, 1.0);
}

TEST(CurveConic, ForceMonotoneMovesTheControlToTheNearerEnd) {
  // Control above both ends in y: it drops to the nearer end's y.
  TConic c = Conic(0, 0, 1, 3, 2, 1, 0.6);
  c.SetEllipseData(0, DPoint{0, 0}, DPoint{1, 1});
  EXPECT_TRUE(c.ForceMonotone());
  EXPECT_EQ(c.Control().y.v, 1.0);
  EXPECT_FALSE(c.HasEllipseData());
  // On a tie the start's.
  TConic d = Conic(0, 1, 1, 3, 2, 1, 0.6);
  EXPECT_TRUE(d.ForceMonotone());
  EXPECT_EQ(d.Control().y.v, d.Start().y.v);
}

TEST(CurveConic, LooseSearchNearTheStartGivesExactlyZero) {
  const TConic c = QuarterCircle();
  EV t[4];
  ASSERT_EQ(c.GetParameter(P(1 + 1e-15, 0), t, 4, 0), 1);
  EXPECT_EQ(t[0].v, 0.0);
  ASSERT_EQ(c.GetParameter(c.PointAt(T(0.3)), t, 4, 0), 1);
  EXPECT_NEAR(t[0].v, 0.3, 1e-12);
}

TEST(CurveConic, LooseSearchFindsTheOriginOnTheCurve) {
  // (-1,1) -> (1,1) with control (0,-2) and weight 0.5 passes through the
  // origin at t = 0.5.
  const TConic c = Conic(-1, 1, 0, -2, 1, 1, 0.5);
  EV t[4];
  ASSERT_EQ(c.GetParameter(EPoint{EV(0, 0), EV(0, 0)}, t, 4, kParamEndRange), 1);
  EXPECT_NEAR(t[0].v, 0.5, 1e-9);
}

TEST(CurveConic, XAtYOfALevelConic) {
  // Every coefficient possibly zero at the conic's own height.
  const TConic c = Conic(0, 1, 1, 1, 2, 1, 0.5);
  EV x;
  ASSERT_TRUE(c.XAtY(P(-5, 1), x));
  EXPECT_EQ(x.v, 0.0);  // not clearly right of the left end
  ASSERT_TRUE(c.XAtY(P(5, 1), x));
  EXPECT_EQ(x.v, 2.0);  // not clearly left of the right end
  ASSERT_TRUE(c.XAtY(P(0.5, 1), x));
  EXPECT_EQ(x.v, 0.5);
}

TEST(CurveConic, SplitYMonotoneAtTheTopOfAnArc) {
  // The arc over the top of the unit circle from 45 to 135 degrees.
  const TConic c = Conic(kR2, kR2, 0, 2 * kR2, -kR2, kR2, kR2);
  TCurve* block = nullptr;
  int count = 0;
  ASSERT_EQ(c.SplitYMonotone(&block, &count), 1);
  ASSERT_EQ(count, 2);
  const TCurve* a = CurveInBlock(block, c.GetSize(), 0);
  const TCurve* b = CurveInBlock(block, c.GetSize(), 1);
  EXPECT_NEAR(a->End().x.v, 0.0, 1e-15);
  EXPECT_NEAR(a->End().y.v, 1.0, 1e-15);
  EPoint k[2];
  a->GetControlPoints(k);
  EXPECT_EQ(k[0].y.v, a->End().y.v);
  b->GetControlPoints(k);
  EXPECT_EQ(k[0].y.v, b->Start().y.v);
  EXPECT_EQ(a->GetTypeRank(), kRankConic);  // still elliptic: not demoted
  FreeCurveBlock(block, count, c.GetSize());
}

TEST(CurveConic, SegmentAlongADegenerateConicMeetsNothing) {
  const TConic flat = Conic(0, 0, 1, 0, 2, 0, 0.5);
  EV s[2], t[2];
  EXPECT_EQ(IntersectSegmentConic(Seg(-1, 0, 3, 0), flat, s, t), 0);
}

TEST(CurveConic, SegmentThroughTheQuarterCircle) {
  EV s[2], t[2];
  ASSERT_EQ(IntersectSegmentConic(Seg(0, 0, 1, 1), QuarterCircle(), s, t), 1);
  EXPECT_NEAR(t[0].v, 0.5, 1e-12);
  EXPECT_NEAR(s[0].v, kR2, 1e-12);
  // The tangent at 45 degrees touches once.
  ASSERT_EQ(IntersectSegmentConic(Seg(0, 2 * kR2, 2 * kR2, 0), QuarterCircle(), s, t), 1);
  EXPECT_NEAR(t[0].v, 0.5, 1e-6);
}

TEST(CurveConic, CoordinateRootsAgainstAnAxisLine) {
  EV s[2], t[2];
  ASSERT_EQ(ConicCoordinateRoots(false, EV(0.5), EV(0.0), EV(1.0), QuarterCircle(), s, t), 1);
  EXPECT_NEAR(s[0].v, std::sqrt(3.0) / 2, 1e-12);
  const EPoint p = QuarterCircle().PointAt(t[0]);
  EXPECT_NEAR(p.y.v, 0.5, 1e-12);
  // A side of no length.
  EXPECT_EQ(ConicCoordinateRoots(false, EV(0.5), EV(0.3), EV(0.3), QuarterCircle(), s, t), 0);
}

TEST(CurveConic, AppendToPathWritesTheConicElement) {
  TConic c = QuarterCircle();
  c.SetEllipseData(0.25, DPoint{0, 0}, DPoint{1, 1});
  SimplePath path;
  path.MoveTo(DPoint{1, 0});
  c.AppendToPath(path);
  ASSERT_EQ(path.get_Size(), 6u);
  EXPECT_NE(path.get_CurveTypes() & 16u, 0u);
  auto it = path.GetList().begin();
  ++it;
  EXPECT_DOUBLE_EQ(it->point.x, kR2);  // weight
  EXPECT_EQ(it->point.y, 0.25);        // rotation
  // Weight 1 comes out as a quadratic.
  SimplePath q;
  q.MoveTo(DPoint{0, 0});
  Conic(0, 0, 1, 2, 2, 0, 1.0).AppendToPath(q);
  EXPECT_EQ(q.get_Size(), 3u);
  EXPECT_EQ(q.Back().Code(), 4u);
}

TEST(CurveConic, IsSameCurveAndCompare) {
  const TConic c = QuarterCircle();
  TConic r = c;
  r.Reverse();
  EXPECT_EQ(c.Compare(r), -1);
  EXPECT_TRUE(c.IsSameCurve(r));
  const TConic w = Conic(1, 0, 1, 1, 0, 1, 0.8);
  EXPECT_EQ(c.Compare(w), 0);
  EXPECT_FALSE(c.IsSameCurve(w));
  // The same circle cut differently: half of it is not the whole.
  TConic half;
  c.SplitAt(kEvHalf, &half, nullptr);
  EXPECT_FALSE(c.IsSameCurve(half));
}

}  // namespace
}  // namespace Lattix
