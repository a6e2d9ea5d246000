// Properties every curve class must have, checked on a table of curves of all
// four classes against an independent long-double evaluation.
#include <gtest/gtest.h>

#include <lattix/simple_path.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <lattix/memory.h>

#include "curve_test_support.h"
#include "curves/curve_pool.h"

namespace Lattix {
namespace {

using namespace curve_test;

// The arc of the ellipse with centre (2, 3), radii (5, 2) and rotation 0.3
// from parameter angle a0 to a1 (control at the meeting point of the end
// tangents, weight cos of half the sweep); ellipse data left unset.
TConic EllipseArc(double a0, double a1) {
  const double cx = 2, cy = 3, rx = 5, ry = 2, rot = 0.3;
  const auto pt = [&](double a) {
    const double ex = rx * std::cos(a), ey = ry * std::sin(a);
    return std::pair<double, double>{cx + ex * std::cos(rot) - ey * std::sin(rot),
                                     cy + ex * std::sin(rot) + ey * std::cos(rot)};
  };
  const double am = 0.5 * (a0 + a1), h = 0.5 * (a1 - a0);
  const double kx = rx * std::cos(am) / std::cos(h), ky = ry * std::sin(am) / std::cos(h);
  const auto [x0, y0] = pt(a0);
  const auto [x1, y1] = pt(a1);
  const double kxr = cx + kx * std::cos(rot) - ky * std::sin(rot);
  const double kyr = cy + kx * std::sin(rot) + ky * std::cos(rot);
  return Conic(x0, y0, kxr, kyr, x1, y1, std::cos(h));
}

struct CurveCase {
  const char* name;
  std::function<CurvePtr()> make;
};

template <class C>
std::function<CurvePtr()> Make(C c) {
  return [c]() { return Clone(c); };
}

const CurveCase kCases[] = {
    // A diagonal segment.
    {"SegmentDiagonal", Make(Seg(0, 0, 2, 2))},
    // A horizontal segment away from the origin, running right to left.
    {"SegmentLevel", Make(Seg(5, 3, -1, 3))},
    // A parabolic arch over (0,0)-(2,0) reaching y = 1.
    {"QuadArch", Make(Quad(0, 0, 1, 2, 2, 0))},
    // A skew quadratic whose control lies far outside the chord.
    {"QuadSkew", Make(Quad(-3, 1, 4, 5, 2, -2))},
    // An S-shaped cubic over (0,0)-(3,0) with two interior y extremes.
    {"CubicS", Make(Cubic(0, 0, 1, 2, 2, -2, 3, 0))},
    // A cubic whose controls cross over: a tight arch with x extremes.
    {"CubicArch", Make(Cubic(0, 0, 3, 3, -1, 3, 2, 0))},
    // A cubic monotone in both axes.
    {"CubicMonotone", Make(Cubic(0, 0, 1, 0.5, 2, 1.5, 3, 3))},
    // The quarter of the unit circle from (1,0) to (0,1).
    {"ConicQuarterCircle", Make(QuarterCircle())},
    // An arc of a rotated ellipse (centre (2,3), radii 5 and 2).
    {"ConicRotatedEllipse", Make(EllipseArc(0.2, 1.5))},
    // A flat elliptic arch over (0,0)-(4,0) with weight 0.9.
    {"ConicArch", Make(Conic(0, 0, 2, 3, 4, 0, 0.9))},
};

class CurveProperties : public ::testing::TestWithParam<CurveCase> {
 protected:
  void SetUp() override { curve = GetParam().make(); }
  // Largest absolute coordinate of the curve's points, for tolerances.
  double Scale() const {
    EValueRect b;
    curve->GetHullBounds(b);
    return std::max({std::fabs(b.xmin.v), std::fabs(b.xmax.v), std::fabs(b.ymin.v),
                     std::fabs(b.ymax.v), 1.0});
  }
  bool Polynomial() const { return curve->GetTypeRank() != kRankConic; }
  CurvePtr curve;
};

std::string CaseName(const ::testing::TestParamInfo<CurveCase>& info) { return info.param.name; }

constexpr double kSamples[] = {0.0, 0.01, 0.1, 0.25, 0.3, 0.5, 0.61, 0.75, 0.9, 0.99, 1.0};

TEST_P(CurveProperties, PointAtMatchesIndependentEvaluation) {
  for (double t : kSamples) {
    EXPECT_TRUE(NearReference(*curve, t, curve->PointAt(T(t)), 1e-15 * Scale()))
        << Describe(*curve);
  }
}

TEST_P(CurveProperties, PointAtEndParametersGiveStoredEndsExactly) {
  const EPoint p0 = curve->PointAt(kEvZero);
  const EPoint p1 = curve->PointAt(kEvOne);
  EXPECT_EQ(p0.x.v, curve->Start().x.v);
  EXPECT_EQ(p0.y.v, curve->Start().y.v);
  EXPECT_EQ(p1.x.v, curve->End().x.v);
  EXPECT_EQ(p1.y.v, curve->End().y.v);
  EXPECT_EQ(p1.x.e, curve->End().x.e);
}

TEST_P(CurveProperties, SplitPiecesMeetAndLieOnTheParent) {
  for (double t : {0.3, 0.5, 0.77}) {
    CurvePtr a = Empty(*curve), b = Empty(*curve);
    curve->SplitAt(T(t), a.get(), b.get());
    const EPoint mid = curve->PointAt(T(t));
    // Shared split point with fresh bounds; outer ends taken over unchanged.
    EXPECT_EQ(a->End().x.v, mid.x.v);
    EXPECT_EQ(a->End().y.v, mid.y.v);
    EXPECT_EQ(a->End().x.e, Refreshed(mid).x.e);
    EXPECT_EQ(b->Start().x.v, mid.x.v);
    EXPECT_EQ(a->Start().x.v, curve->Start().x.v);
    EXPECT_EQ(b->End().y.v, curve->End().y.v);
    for (double u : {0.2, 0.5, 0.8}) {
      const EPoint pa = a->PointAt(T(u));
      const EPoint pb = b->PointAt(T(u));
      EXPECT_LT(DistanceToCurve(*curve, pa.x.v, pa.y.v), 1e-12 * Scale());
      EXPECT_LT(DistanceToCurve(*curve, pb.x.v, pb.y.v), 1e-12 * Scale());
      if (Polynomial()) {
        // Polynomial pieces keep the parent's parameter, scaled.
        EXPECT_TRUE(NearReference(*curve, t * u, pa, 1e-13 * Scale()));
        EXPECT_TRUE(NearReference(*curve, t + (1 - t) * u, pb, 1e-13 * Scale()));
      }
    }
  }
}

TEST_P(CurveProperties, SplitIntoItselfIsSafe) {
  CurvePtr expect = Empty(*curve);
  curve->SplitAt(T(0.4), expect.get(), nullptr);
  CurvePtr self = Clone(*curve);
  self->SplitAt(T(0.4), self.get(), nullptr);
  EXPECT_EQ(self->Compare(*expect), 1) << Describe(*self) << " vs " << Describe(*expect);
}

TEST_P(CurveProperties, SubCurveSpansTheStretchBetweenGivenEnds) {
  const double t0 = 0.2, t1 = 0.7;
  const EPoint p0 = curve->PointAt(T(t0));
  const EPoint p1 = curve->PointAt(T(t1));
  CurvePtr out = Empty(*curve);
  curve->SubCurve(T(t0), T(t1), p0, p1, *out);
  EXPECT_EQ(out->Start().x.v, p0.x.v);
  EXPECT_EQ(out->Start().y.e, p0.y.e);
  EXPECT_EQ(out->End().y.v, p1.y.v);
  for (double u : {0.25, 0.5, 0.75}) {
    const EPoint q = out->PointAt(T(u));
    EXPECT_LT(DistanceToCurve(*curve, q.x.v, q.y.v), 1e-12 * Scale()) << "u=" << u;
    if (Polynomial()) EXPECT_TRUE(NearReference(*curve, t0 + (t1 - t0) * u, q, 1e-13 * Scale()));
  }
}

TEST_P(CurveProperties, TightBoundsContainAndTouchTheCurve) {
  EValueRect box, hull;
  curve->GetBounds(box);
  curve->GetHullBounds(hull);
  const double tol = 1e-13 * Scale();
  double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
  for (int i = 0; i <= 4000; ++i) {
    const LPoint r = Reference(*curve, i / 4000.0L);
    const double x = static_cast<double>(r.x), y = static_cast<double>(r.y);
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
    EXPECT_GE(x, box.xmin.v - box.xmin.e - tol);
    EXPECT_LE(x, box.xmax.v + box.xmax.e + tol);
    EXPECT_GE(y, box.ymin.v - box.ymin.e - tol);
    EXPECT_LE(y, box.ymax.v + box.ymax.e + tol);
  }
  // Dense sampling misses an extreme by at most a second-order amount.
  const double touch = 1e-6 * Scale();
  EXPECT_NEAR(box.xmin.v, minX, touch);
  EXPECT_NEAR(box.xmax.v, maxX, touch);
  EXPECT_NEAR(box.ymin.v, minY, touch);
  EXPECT_NEAR(box.ymax.v, maxY, touch);
  EXPECT_LE(hull.xmin.v, box.xmin.v);
  EXPECT_GE(hull.xmax.v, box.xmax.v);
  EXPECT_LE(hull.ymin.v, box.ymin.v);
  EXPECT_GE(hull.ymax.v, box.ymax.v);
}

TEST_P(CurveProperties, ChordBoxEnclosesTheCurve) {
  EPoint c[4];
  curve->GetChordBox(c);
  const double tol = 1e-12 * Scale();
  // The corners run around a rectangle; every sample lies on the inner side
  // of (or on) each edge.
  double orient = 0;
  for (int i = 0; i < 4; ++i) {
    const EPoint& a = c[i];
    const EPoint& b = c[(i + 1) % 4];
    const EPoint& n = c[(i + 2) % 4];
    const double cr = (b.x.v - a.x.v) * (n.y.v - a.y.v) - (b.y.v - a.y.v) * (n.x.v - a.x.v);
    if (std::fabs(cr) > std::fabs(orient)) orient = cr;
  }
  const double sign = orient >= 0 ? 1.0 : -1.0;
  for (int i = 0; i <= 1000; ++i) {
    const LPoint r = Reference(*curve, i / 1000.0L);
    for (int e = 0; e < 4; ++e) {
      const EPoint& a = c[e];
      const EPoint& b = c[(e + 1) % 4];
      const double ex = b.x.v - a.x.v, ey = b.y.v - a.y.v;
      const double len = std::hypot(ex, ey);
      if (len < tol) continue;
      const double side =
          sign * (ex * static_cast<double>(r.y - a.y.v) - ey * static_cast<double>(r.x - a.x.v)) /
          len;
      EXPECT_GE(side, -tol) << "sample " << i << " edge " << e;
    }
  }
}

TEST_P(CurveProperties, ParameterSearchFindsPointsOnTheCurveOnly) {
  for (double t : {0.15, 0.3, 0.5, 0.85}) {
    const EPoint p = curve->PointAt(T(t));
    for (unsigned flags : {0u, kParamEndRange, kParamStrict}) {
      EV found[16];
      const int n = curve->GetParameter(p, found, 16, flags);
      ASSERT_GE(n, 1) << "t=" << t << " flags=" << flags;
      double best = 1;
      for (int i = 0; i < std::min(n, 16); ++i) best = std::min(best, std::fabs(found[i].v - t));
      EXPECT_LT(best, 1e-6) << "t=" << t << " flags=" << flags;
    }
    // A point off the curve by 1e-4 of its scale, across the tangent.
    EPoint d;
    curve->DerivativeAt(T(t), d);
    const double len = std::hypot(d.x.v, d.y.v);
    const EPoint off = P(p.x.v - d.y.v / len * 1e-4 * Scale(), p.y.v + d.x.v / len * 1e-4 * Scale());
    EV found[16];
    EXPECT_EQ(curve->GetParameter(off, found, 16, 0), 0) << "t=" << t;
    EXPECT_EQ(curve->GetParameter(off, found, 16, kParamStrict), 0) << "t=" << t;
    // A point off by 1e-14 of the scale lies on the curve within tolerance.
    const EPoint nearby =
        P(p.x.v - d.y.v / len * 1e-14 * Scale(), p.y.v + d.x.v / len * 1e-14 * Scale());
    ASSERT_GE(curve->GetParameter(nearby, found, 16, 0), 1) << "t=" << t;
    EXPECT_NEAR(found[0].v, t, 1e-6);
  }
}

TEST_P(CurveProperties, ParameterSearchGivesExactEndParameters) {
  for (unsigned flags : {0u, kParamEndRange | kParamStrict}) {
    EV t;
    // The segment projects (exact values, propagated bounds); the curved
    // classes answer an end with the exact constants.
    const bool curved = curve->GetTypeRank() != kRankSegment;
    ASSERT_EQ(curve->GetParameter(curve->Start(), &t, 1, flags), 1);
    EXPECT_EQ(t.v, 0.0);
    if (curved) EXPECT_EQ(t.e, 0.0);
    ASSERT_EQ(curve->GetParameter(curve->End(), &t, 1, flags), 1);
    EXPECT_EQ(t.v, 1.0);
    if (curved) EXPECT_EQ(t.e, 0.0);
  }
}

TEST_P(CurveProperties, MonotonePiecesAreMonotoneAndContiguous) {
  TCurve* block = nullptr;
  int count = 0;
  const int r = curve->SplitYMonotone(&block, &count);
  ASSERT_GE(r, 0);
  const std::size_t stride = curve->GetSize();
  std::vector<const TCurve*> pieces;
  if (r == 0) {
    pieces.push_back(curve.get());
  } else {
    ASSERT_GE(count, 2);
    for (int i = 0; i < count; ++i) pieces.push_back(CurveInBlock(block, stride, i));
  }
  EXPECT_EQ(pieces.front()->Start().y.v, curve->Start().y.v);
  EXPECT_EQ(pieces.back()->End().x.v, curve->End().x.v);
  const double tol = 1e-12 * Scale();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const TCurve& pc = *pieces[i];
    if (i + 1 < pieces.size()) {
      EXPECT_EQ(pc.End().x.v, pieces[i + 1]->Start().x.v);
      EXPECT_EQ(pc.End().y.v, pieces[i + 1]->Start().y.v);
    }
    const double dir = pc.End().y.v - pc.Start().y.v;
    double prev = pc.Start().y.v;
    for (int k = 1; k <= 400; ++k) {
      const double y = static_cast<double>(Reference(pc, k / 400.0L).y);
      EXPECT_GE((y - prev) * (dir >= 0 ? 1 : -1), -tol) << "piece " << i << " sample " << k;
      prev = y;
      if (k % 50 == 0) {
        const LPoint q = Reference(pc, k / 400.0L);
        EXPECT_LT(DistanceToCurve(*curve, static_cast<double>(q.x), static_cast<double>(q.y)),
                  1e-9 * Scale());
      }
    }
  }
  if (r == 1) FreeCurveBlock(block, count, stride);
}

TEST_P(CurveProperties, AxisLineCrossingsMatchSignChanges) {
  EValueRect box;
  curve->GetBounds(box);
  for (bool horizontal : {true, false}) {
    const double lo = horizontal ? box.ymin.v : box.xmin.v;
    const double hi = horizontal ? box.ymax.v : box.xmax.v;
    if (hi - lo < 1e-9) continue;
    for (double f : {0.137, 0.5, 0.911}) {
      const double c = lo + f * (hi - lo);
      // Independent count: sign changes of the coordinate minus c.
      int changes = 0;
      double prev = 0;
      for (int i = 0; i <= 20000; ++i) {
        const LPoint r = Reference(*curve, i / 20000.0L);
        const double v = static_cast<double>(horizontal ? r.y : r.x) - c;
        if (i > 0 && ((prev < 0 && v >= 0) || (prev > 0 && v <= 0))) ++changes;
        prev = v;
      }
      EV coord[3], t[3];
      const int n = curve->CrossAxisLine(horizontal, c, coord, t);
      ASSERT_EQ(n, changes) << (horizontal ? "y = " : "x = ") << c;
      for (int i = 0; i < n; ++i) {
        const LPoint r = Reference(*curve, t[i].v);
        EXPECT_NEAR(static_cast<double>(horizontal ? r.y : r.x), c, 1e-9 * Scale());
        EXPECT_NEAR(static_cast<double>(horizontal ? r.x : r.y), coord[i].v, 1e-9 * Scale());
        if (i > 0) EXPECT_LT(t[i - 1].v, t[i].v);
      }
    }
  }
}

TEST_P(CurveProperties, XAtYAgreesWithAxisCrossing) {
  EValueRect box;
  curve->GetBounds(box);
  if (box.ymax.v - box.ymin.v < 1e-9) return;  // level curves: see the class tests
  const double c = box.ymin.v + 0.4 * (box.ymax.v - box.ymin.v);
  EV x;
  ASSERT_TRUE(curve->XAtY(P(0, c), x));
  EXPECT_LT(DistanceToCurve(*curve, x.v, c), 1e-9 * Scale());
  EXPECT_FALSE(curve->XAtY(P(0, box.ymax.v + 1), x));
}

TEST_P(CurveProperties, AreaTermMatchesDenseFlattening) {
  const EV a = curve->GetAreaTerm();
  const double ref = PolylineAreaTerm(*curve);
  EXPECT_NEAR(a.v, ref, 1e-8 * Scale() * Scale());
  // Closed by the chord back to the start, the sum is the negated signed area
  // of the figure, which the shoelace of the flattening gives independently.
  TSegment back(curve->End(), curve->Start());
  const double closed = a.v + back.GetAreaTerm().v;
  long double shoelace = 0;
  LPoint prev = Reference(*curve, 0);
  const int n = 200000;
  for (int i = 1; i <= n; ++i) {
    const LPoint q = Reference(*curve, static_cast<long double>(i) / n);
    shoelace += prev.x * q.y - q.x * prev.y;
    prev = q;
  }
  const LPoint s = Reference(*curve, 0);
  shoelace += prev.x * s.y - s.x * prev.y;
  EXPECT_NEAR(closed, -0.5 * static_cast<double>(shoelace), 1e-8 * Scale() * Scale());
}

TEST_P(CurveProperties, LengthMatchesDensePolyline) {
  const EV len = curve->GetLength();
  const double ref = PolylineLength(*curve);
  EXPECT_NEAR(len.v, ref, 1e-9 * ref) << Describe(*curve);
  EXPECT_LE(std::fabs(len.v - ref), len.e + 1e-9 * ref);
}

TEST_P(CurveProperties, ReverseRunsBackwards) {
  CurvePtr r = Clone(*curve);
  r->Reverse();
  EXPECT_EQ(r->Compare(*curve), -1);
  EXPECT_EQ(curve->Compare(*r), -1);
  EXPECT_EQ(curve->Compare(*curve), 1);
  for (double t : {0.2, 0.5, 0.9}) {
    const EPoint q = r->PointAt(T(1 - t));
    EXPECT_LT(DistanceToCurve(*curve, q.x.v, q.y.v), 1e-12 * Scale());
    if (Polynomial()) EXPECT_TRUE(NearReference(*curve, t, q, 1e-13 * Scale()));
  }
  EXPECT_TRUE(curve->IsSameCurve(*r));
  EXPECT_TRUE(r->IsSameCurve(*curve));
  r->Reverse();
  EXPECT_EQ(r->Compare(*curve), 1);
}

TEST_P(CurveProperties, AreaTermAndLengthOfReversedCurve) {
  CurvePtr r = Clone(*curve);
  r->Reverse();
  EXPECT_NEAR(r->GetAreaTerm().v, -curve->GetAreaTerm().v, 1e-12 * Scale() * Scale());
  EXPECT_NEAR(r->GetLength().v, curve->GetLength().v, 1e-10 * Scale());
}

TEST_P(CurveProperties, DerivativeMatchesFiniteDifference) {
  for (double t : {0.2, 0.5, 0.8}) {
    EPoint d;
    curve->DerivativeAt(T(t), d);
    const long double h = 1e-6L;
    const LPoint a = Reference(*curve, t - h), b = Reference(*curve, t + h);
    EXPECT_NEAR(d.x.v, static_cast<double>((b.x - a.x) / (2 * h)), 1e-6 * Scale());
    EXPECT_NEAR(d.y.v, static_cast<double>((b.y - a.y) / (2 * h)), 1e-6 * Scale());
    EPoint d2;
    curve->SecondDerivativeAt(T(t), d2);
    EPoint da, db;
    curve->DerivativeAt(T(t - 1e-5), da);
    curve->DerivativeAt(T(t + 1e-5), db);
    EXPECT_NEAR(d2.x.v, (db.x.v - da.x.v) / 2e-5, 1e-4 * Scale());
    EXPECT_NEAR(d2.y.v, (db.y.v - da.y.v) / 2e-5, 1e-4 * Scale());
  }
}

TEST_P(CurveProperties, SwapXYMirrorsTheCurve) {
  CurvePtr s = Clone(*curve);
  s->SwapXY();
  for (double t : {0.0, 0.3, 1.0}) {
    const EPoint a = curve->PointAt(T(t));
    const EPoint b = s->PointAt(T(t));
    EXPECT_DOUBLE_EQ(a.x.v, b.y.v);
    EXPECT_DOUBLE_EQ(a.y.v, b.x.v);
  }
}

TEST_P(CurveProperties, IsSameCurveRejectsABentCopy) {
  CurvePtr bent = Clone(*curve);
  EPoint ctrl[2];
  const int n = bent->GetControlPoints(ctrl);
  if (n == 0) {
    bent->SetEndPoint(P(curve->End().x.v + 0.01, curve->End().y.v - 0.01));
  } else {
    ctrl[0] = P(ctrl[0].x.v + 0.05, ctrl[0].y.v - 0.05);
    bent->SetControlPoints(ctrl);
  }
  EXPECT_FALSE(curve->IsSameCurve(*bent));
  EXPECT_FALSE(bent->IsSameCurve(*curve));
  EXPECT_EQ(curve->Compare(*bent), 0);
}

TEST_P(CurveProperties, AppendToPathWritesTheElement) {
  SimplePath path;
  path.MoveTo(DPoint{curve->Start().x.v, curve->Start().y.v});
  path.SetCachedBounds(DRect{0, 0, 1, 1}, SimplePathData::kBoundsExact);
  curve->AppendToPath(path);
  EXPECT_EQ(path.get_CacheState(), SimplePathData::kBoundsNone);
  const std::uint32_t codes[] = {1, 4, 16, 2};
  const int rank = curve->GetTypeRank();
  const std::uint32_t code = codes[rank == kRankBezier3 ? 3 : rank];
  EXPECT_NE(path.get_CurveTypes() & code, 0u);
  EXPECT_EQ(path.Back().point.x, curve->End().x.v);
  EXPECT_EQ(path.Back().point.y, curve->End().y.v);
  EXPECT_EQ(path.Back().Code(), code);
  const std::size_t nodes[] = {2, 3, 6, 4};
  EXPECT_EQ(path.get_Size(), nodes[rank == kRankBezier3 ? 3 : rank]);
}

TEST_P(CurveProperties, ApproxLengthBoundsTheArcLength) {
  // The L1 length of the control polygon is at least the curve's L2 length.
  EXPECT_GE(curve->GetApproxLength() * (1 + 1e-12), curve->GetLength().v);
  EXPECT_EQ(curve->GetApproxLengthE().v, curve->GetApproxLength());
  EXPECT_GT(curve->GetApproxLengthE().e, 0.0);
}

INSTANTIATE_TEST_SUITE_P(CurveClasses, CurveProperties, ::testing::ValuesIn(kCases), CaseName);

// --- seeded random curves -------------------------------------------------------------

class RandomCurves : public ::testing::Test {
 protected:
  std::mt19937_64 rng{20240611};
  double U(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
  CurvePtr Next(int kind) {
    const auto p = [this]() { return P(U(-10, 10), U(-10, 10)); };
    switch (kind) {
      case 0: return Clone(TSegment(p(), p()));
      case 1: return Clone(TBezier2(p(), p(), p()));
      case 2: return Clone(TBezier3(p(), p(), p(), p()));
      default: return Clone(TConic(p(), p(), p(), EV(U(0.2, 0.95))));
    }
  }
};

// Random curves of every class (coordinates in [-10, 10]): every split piece
// evaluates onto its parent, and the split point is the parent's point.
TEST_F(RandomCurves, SplitAndEvaluateAgree) {
  for (int iter = 0; iter < 400; ++iter) {
    CurvePtr c = Next(iter % 4);
    const double t = U(0.01, 0.99);
    CurvePtr a = Empty(*c), b = Empty(*c);
    c->SplitAt(T(t), a.get(), b.get());
    const EPoint m = c->PointAt(T(t));
    ASSERT_TRUE(NearReference(*c, t, m, 1e-13)) << Describe(*c);
    for (double u : {0.0, 0.37, 1.0}) {
      const EPoint pa = a->PointAt(T(u));
      const EPoint pb = b->PointAt(T(u));
      ASSERT_LT(DistanceToCurve(*c, pa.x.v, pa.y.v, 400), 1e-10) << Describe(*c) << " t=" << t;
      ASSERT_LT(DistanceToCurve(*c, pb.x.v, pb.y.v, 400), 1e-10) << Describe(*c) << " t=" << t;
    }
  }
}

// Random curves: the parameter search, loose and strict, finds every sampled
// point of the curve (a point that carries the bound of its evaluation), and
// its point at the parameter found is the point searched.
TEST_F(RandomCurves, ParameterSearchRoundTrips) {
  for (int iter = 0; iter < 400; ++iter) {
    CurvePtr c = Next(iter % 4);
    const double t = U(0.02, 0.98);
    const EPoint p = c->PointAt(T(t));
    for (unsigned flags : {kParamEndRange, kParamEndRange | kParamStrict}) {
      EV found[16];
      const int n = c->GetParameter(p, found, 16, flags);
      ASSERT_GE(n, 1) << Describe(*c) << " t=" << t << " flags=" << flags;
      double best = 1e300;
      for (int i = 0; i < std::min(n, 16); ++i) {
        const EPoint q = c->PointAt(found[i]);
        best = std::min(best, std::hypot(q.x.v - p.x.v, q.y.v - p.y.v));
      }
      EXPECT_LT(best, 1e-8) << Describe(*c) << " t=" << t << " flags=" << flags;
    }
  }
}

// Random curved pieces (coordinates in [-10, 10]): the length is the arc
// length to within a few units of the last place, and its bound covers the
// difference.  Curves whose reference has not settled (near a cusp) are
// skipped.
TEST_F(RandomCurves, LengthIsTheArcLengthWithinItsBound) {
  int compared = 0;
  for (int iter = 0; iter < 240; ++iter) {
    CurvePtr c = Next(1 + iter % 3);
    double spread = 0;
    const double ref = ExtrapolatedPolylineLength(*c, 4096, spread);
    if (spread > 1e-15 * ref) continue;
    ++compared;
    const EV len = c->GetLength();
    EXPECT_NEAR(len.v, ref, 1e-13 * ref) << Describe(*c);
    EXPECT_LE(std::fabs(len.v - ref), len.e + 2 * spread) << Describe(*c);
  }
  EXPECT_GT(compared, 200);
}

}  // namespace
}  // namespace Lattix
