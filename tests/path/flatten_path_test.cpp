// SimplePath::FlattenPath: accuracy against the source curves, direction
// independence, node and header rules, bounded work for degenerate
// tolerances, cancellation and out-of-memory.
#include "path/flatten.h"

#include "path/flatten_test_support.h"
#include "platform/fault_injection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace Lattix {
namespace {

using flatten_test::DistToCurve;
using flatten_test::DistToPolyline;
using flatten_test::Kind;
using flatten_test::Points;
using flatten_test::TestCurve;
using flatten_test::WellFormed;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kSqrtHalf = std::sqrt(0.5);

struct AccuracyCase {
  const char* what;
  TestCurve curve;
};

const AccuracyCase kCurves[] = {
    // S-shaped cubic across 30 units
    {"s-cubic", {Kind::Cubic, {{0, 0}, {10, 20}, {20, -20}, {30, 0}}}},
    // cubic with a self-intersection loop
    {"loop cubic", {Kind::Cubic, {{0, 0}, {30, 30}, {-10, 30}, {20, 0}}}},
    // cubic with a cusp at t = 1/2
    {"cusp cubic", {Kind::Cubic, {{0, 0}, {20, 20}, {0, 20}, {20, 0}}}},
    // closed cubic: start = end, a teardrop above the origin
    {"closed cubic", {Kind::Cubic, {{0, 0}, {10, 10}, {-10, 10}, {0, 0}}}},
    // cubic running right to left and downwards (pushed end first)
    {"downward cubic", {Kind::Cubic, {{40, 30}, {10, 35}, {35, -5}, {0, 0}}}},
    // half-unit cubic far from the origin
    {"small far cubic", {Kind::Cubic, {{1000, 1000}, {1000.5, 1000.2}, {1000.1, 1000.6}, {1000.4, 1000.5}}}},
    // quadratic arch
    {"arch quad", {Kind::Quad, {{0, 0}, {10, 20}, {20, 0}}}},
    // collinear quadratic whose control point lies beyond its end
    {"overshoot quad", {Kind::Quad, {{0, 0}, {30, 0}, {10, 0}}}},
    // quadratic right to left
    {"leftward quad", {Kind::Quad, {{20, 5}, {-5, 15}, {0, 5}}}},
    // quarter circle of radius 20 as a conic (weight cos 45 degrees)
    {"quarter circle", {Kind::Conic, {{20, 0}, {20, 20}, {0, 20}}, kSqrtHalf}},
    // flat elliptic conic (weight 0.2)
    {"flat conic", {Kind::Conic, {{0, 0}, {15, 25}, {30, 0}}, 0.2}},
    // parabola (weight 1) and a hyperbolic piece (weight 3)
    {"parabola", {Kind::Conic, {{0, 0}, {15, 25}, {30, 0}}, 1.0}},
    {"hyperbola", {Kind::Conic, {{0, 0}, {15, 25}, {30, 0}}, 3.0}},
    // conic whose control point lies far beyond its end: the arc runs past
    // the end point and turns back to it
    {"overshooting conic", {Kind::Conic, {{0, 0}, {100, 1}, {30, 0}}, 0.5}},
    // light conic whose control point projects past the end while its
    // midpoint stays over the chord
    {"lopsided conic", {Kind::Conic, {{0, 0}, {57.3, -0.2}, {30, 0}}, 0.114}},
    // quarter of an ellipse with radii 100 and 1, as AddEllipse builds it:
    // the arc turns tightly at the end of the long axis
    {"eccentric quarter", {Kind::Conic, {{100, 0}, {100, 1}, {0, 1}}, kSqrtHalf}},
};

struct AccuracyParam {
  AccuracyCase c;
  double tolerance;
  bool adaptive;
};

std::vector<AccuracyParam> AccuracyParams() {
  std::vector<AccuracyParam> out;
  for (const AccuracyCase& c : kCurves) {
    for (double tol : {0.5, 0.01, 1e-4}) {
      for (bool adaptive : {true, false}) out.push_back({c, tol, adaptive});
    }
  }
  return out;
}

class FlattenAccuracy : public ::testing::TestWithParam<AccuracyParam> {};

// The nodes flattening inserts lie on the source curve, and the polyline and
// the curve stay within the tolerance of each other (both directions measured
// by dense sampling).  Wang's bound in the uniform mode is taken per
// coordinate (maximum norm), so there the distance may reach sqrt(2) times
// the tolerance.
TEST_P(FlattenAccuracy, PolylineWithinToleranceOfCurve) {
  const AccuracyParam& prm = GetParam();
  const TestCurve& curve = prm.c.curve;
  SimplePath path;
  path.MoveTo(curve.Start());
  curve.AppendTo(path);
  ASSERT_EQ(path.FlattenPath(prm.tolerance, prm.adaptive, false, true), S_OK);
  ASSERT_TRUE(WellFormed(path));
  EXPECT_EQ(path.get_CurveTypes(), 9u);

  const std::vector<NodeView> nodes = Nodes(path);
  const std::vector<DPoint> poly = Points(path);
  ASSERT_GE(nodes.size(), 2u);
  EXPECT_EQ(nodes.front().type, 8u);
  EXPECT_EQ(nodes.back().type, 1u);
  EXPECT_TRUE(poly.back() == curve.End());
  const double scale = 1e-9 * 100;
  // Curve distances are dear: look at about 300 nodes and segments.
  const std::size_t stride = std::max<std::size_t>(1, nodes.size() / 300);
  for (std::size_t i = 1; i + 1 < nodes.size(); ++i) {
    EXPECT_EQ(nodes[i].type, 0x41u);
    if (i % stride != 0) continue;
    EXPECT_LE(DistToCurve(curve, poly[i]), scale) << prm.c.what << " node " << i;
  }
  const bool conic = curve.kind == Kind::Conic;
  const double allowed =
      prm.tolerance * ((prm.adaptive || conic) ? 1.0 : std::sqrt(2.0)) + scale;
  double worst = 0;
  for (int i = 0; i <= 3000; ++i) {
    worst = std::max(worst, DistToPolyline(poly, curve.At(i / 3000.0)));
  }
  EXPECT_LE(worst, allowed) << prm.c.what << " tol " << prm.tolerance;
  for (std::size_t i = 0; i + 1 < poly.size(); i += stride) {
    for (int k = 1; k < 8; ++k) {
      const double s = k / 8.0;
      const DPoint q{poly[i].x + s * (poly[i + 1].x - poly[i].x),
                     poly[i].y + s * (poly[i + 1].y - poly[i].y)};
      EXPECT_LE(DistToCurve(curve, q), allowed) << prm.c.what << " seg " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Curves, FlattenAccuracy,
                         ::testing::ValuesIn(AccuracyParams()));

// Adaptive mode: a curve and its reverse give the same points, in mirrored
// order.  Conics too (both modes step them uniformly).
TEST(FlattenPath, ReversedCurveGivesSamePoints) {
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> coord(-50, 50);
  std::vector<TestCurve> curves;
  for (const AccuracyCase& c : kCurves) curves.push_back(c.curve);
  for (int i = 0; i < 60; ++i) {
    TestCurve c{static_cast<Kind>(i % 3), {}};
    for (DPoint& p : c.p) p = {coord(rng), coord(rng)};
    c.w = 0.1 + (i % 7) * 0.4;
    curves.push_back(c);
  }
  for (const TestCurve& c : curves) {
    for (double tol : {0.3, 0.003}) {
      SimplePath fwd, bwd;
      fwd.MoveTo(c.Start());
      c.AppendTo(fwd);
      const TestCurve r = c.Reversed();
      bwd.MoveTo(r.Start());
      r.AppendTo(bwd);
      ASSERT_EQ(fwd.FlattenPath(tol, true, false, true), S_OK);
      ASSERT_EQ(bwd.FlattenPath(tol, true, false, true), S_OK);
      std::vector<DPoint> a = Points(fwd), b = Points(bwd);
      ASSERT_EQ(a.size(), b.size());
      std::reverse(b.begin(), b.end());
      for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_TRUE(a[i] == b[i]) << "point " << i << " of " << a.size();
      }
    }
  }
}

TEST(FlattenPath, StraightCubics) {
  // Control points on the chord: the adaptive mode keeps one line.
  SimplePath a;
  a.MoveTo({0, 0});
  a.BezierTo({1, 0}, {2, 0}, {3, 0});
  ASSERT_EQ(a.FlattenPath(0.01, true, false, false), S_OK);
  EXPECT_EQ(Nodes(a), (std::vector<NodeView>{{8, 0, 0}, {1, 3, 0}}));

  // Unevenly spaced on the line: the uniform mode still steps along it.
  SimplePath u;
  u.MoveTo({0, 0});
  u.BezierTo({2, 0}, {2.5, 0}, {3, 0});
  ASSERT_EQ(u.FlattenPath(0.01, false, false, false), S_OK);
  const std::vector<NodeView> nodes = Nodes(u);
  const std::uint32_t n = CubicSegmentCount({0, 0}, {2, 0}, {2.5, 0}, {3, 0}, 0.01);
  ASSERT_GT(n, 1u);
  ASSERT_EQ(nodes.size(), n + 1);
  for (std::size_t i = 1; i + 1 < nodes.size(); ++i) {
    EXPECT_EQ(nodes[i].type, 0x41u);
    EXPECT_EQ(nodes[i].y, 0.0);
    EXPECT_GT(nodes[i].x, nodes[i - 1].x);
  }
}

// Curve end nodes keep their close and marked flags; a conic's end keeps
// only the close flag.  Every inserted node is 0x41.
TEST(FlattenPath, EndNodesKeepTheirFlags) {
  for (bool adaptive : {true, false}) {
    SimplePath p;
    p.MoveTo({0, 0});
    p.BezierTo({0, 10}, {10, 10}, {10, 0});
    p.Back().type |= kPathMarkedFlag;
    p.Bezier2To({20, 10}, {20, 0});
    p.Back().type |= kPathMarkedFlag;
    TestCurve{Kind::Conic, {{20, 0}, {25, -10}, {0, 0}}, 0.7}.AppendTo(p);
    p.Back().type |= kPathMarkedFlag;
    p.CloseFigure();
    p.MoveTo({50, 50});
    p.BezierTo({50, 60}, {60, 60}, {60, 50});
    p.CloseFigure();
    ASSERT_EQ(p.FlattenPath(0.05, adaptive, false, false), S_OK);
    ASSERT_TRUE(WellFormed(p));
    std::vector<std::uint32_t> ends;
    for (const NodeView& n : Nodes(p)) {
      if (n.type != 0x41u) ends.push_back(n.type);
    }
    EXPECT_EQ(ends, (std::vector<std::uint32_t>{8, 0x81, 0x81, 0x21, 8, 0x21}))
        << "adaptive " << adaptive;
    EXPECT_TRUE(p.IsEveryFigureClosed());
  }
}

// The conic routine on a quarter of the ellipse x^2/30^2 + y^2/10^2 = 1:
// every inserted point is on the ellipse and the polyline stays within the
// tolerance of it.
TEST(FlattenPath, ConicFollowsAnalyticEllipse) {
  const double a = 30, b = 10;
  for (double tol : {1.0, 0.05, 1e-3, 1e-6}) {
    const bool measure = tol >= 1e-3;  // the polyline distance is dear
    SimplePath p;
    p.MoveTo({a, 0});
    TestCurve{Kind::Conic, {{a, 0}, {a, b}, {0, b}}, kSqrtHalf}.AppendTo(p);
    ASSERT_EQ(p.FlattenPath(tol, true, false, true), S_OK);
    const std::vector<DPoint> poly = Points(p);
    for (const DPoint& q : poly) {
      EXPECT_NEAR(q.x * q.x / (a * a) + q.y * q.y / (b * b), 1.0, 1e-12);
    }
    if (!measure) continue;
    double worst = 0;
    for (int i = 0; i <= 20000; ++i) {
      const double th = (std::acos(-1.0) / 2) * i / 20000;
      worst = std::max(worst,
                       DistToPolyline(poly, {a * std::cos(th), b * std::sin(th)}));
    }
    EXPECT_LE(worst, tol) << "tol " << tol;
    EXPECT_GT(worst, tol / 1000) << "needlessly fine at tol " << tol;
  }
}

// Conic after M(0,0): weight 1, control (1,1), end (2,0).  Its midpoint
// (1, 0.5) lies 0.5 from the chord: exactly at tolerance 0.5 it is
// subdivided once; just inside it is replaced by its end point.
TEST(FlattenPath, ConicMidpointAtTolerance) {
  auto run = [](double tol) {
    SimplePath p;
    p.MoveTo({0, 0});
    TestCurve{Kind::Conic, {{0, 0}, {1, 1}, {2, 0}}, 1.0}.AppendTo(p);
    EXPECT_EQ(p.FlattenPath(tol, true, false, false), S_OK);
    return Nodes(p);
  };
  EXPECT_EQ(run(0.5), (std::vector<NodeView>{{8, 0, 0}, {0x41, 1, 0.5}, {1, 2, 0}}));
  EXPECT_EQ(run(0.5000001), (std::vector<NodeView>{{8, 0, 0}, {1, 2, 0}}));
}

// A zero, negative, NaN or tiny tolerance never gives more than 65536
// pieces per curve, in either mode.
TEST(FlattenPath, DegenerateToleranceIsBounded) {
  const TestCurve curves[] = {
      {Kind::Cubic, {{0, 0}, {10, 20}, {20, -20}, {30, 0}}},
      {Kind::Cubic, {{0, 0}, {10, 10}, {-10, 10}, {0, 0}}},  // zero chord
      {Kind::Quad, {{0, 0}, {10, 20}, {20, 0}}},
      {Kind::Conic, {{0, 0}, {10, 20}, {20, 0}}, 0.5},
  };
  for (double tol : {0.0, -1.0, kNaN, 1e-300, -std::numeric_limits<double>::infinity()}) {
    for (bool adaptive : {true, false}) {
      for (const TestCurve& c : curves) {
        SimplePath p;
        p.MoveTo(c.Start());
        c.AppendTo(p);
        ASSERT_EQ(p.FlattenPath(tol, adaptive, true, false), S_OK);
        EXPECT_LE(p.get_Size(), kMaxFlattenPieces + 1);
        EXPECT_GE(p.get_Size(), 1000u) << "tol " << tol;  // the finest
        EXPECT_TRUE(WellFormed(p));
      }
    }
  }
}

// Header: convex (with simple), reversed and the fill mode stay, everything
// else goes; the curve types become those of lines and moves; the cached
// bounds are kept and grown by the tolerance, or dropped with resetBounds.
TEST(FlattenPath, HeaderAndBoundsRules) {
  auto make = [](std::uint32_t flags) {
    auto p = std::make_unique<SimplePath>();
    p->MoveTo({0, 0});
    p->BezierTo({0, 10}, {10, 10}, {10, 0});
    p->CloseFigure();
    p->put_Flags(p->get_Flags() | flags);
    p->SetExactBounds(DRect{0, 0, 10, 7.5});
    return p;
  };
  const std::uint32_t kS = 0x10000, kC = 0x20000, kF = 0x40000, kG = 0x100000,
                      kR = 0x200000;
  {
    auto p = make(kC | kS | kG | kR | kF);
    ASSERT_EQ(p->FlattenPath(0.25, true, false, false), S_OK);
    EXPECT_EQ(p->get_Flags(), kC | kS | kR | kF | 9u);
    EXPECT_EQ(p->get_CacheState(), 2u);
    EXPECT_TRUE(SameRect(p->get_CachedBounds(), DRect{-0.25, -0.25, 10.25, 7.75}));
  }
  {
    auto p = make(kS | kG);
    ASSERT_EQ(p->FlattenPath(0.25, false, false, true), S_OK);
    EXPECT_EQ(p->get_Flags(), 9u);
    EXPECT_EQ(p->get_CacheState(), 0u);
  }
}

// A path without curves is not walked (its flags stay); with the filter it
// is still filtered, and its bounds grow only when a node went.
TEST(FlattenPath, LinesAreOnlyFiltered) {
  auto make = [] {
    auto p = std::make_unique<SimplePath>();
    p->MoveTo({0, 0});
    p->LineTo({5, 0});
    p->LineTo({5.05, 0.02});  // close to (5, 0)
    p->LineTo({10, 0});
    p->put_Flags(p->get_Flags() | 0x110000);
    p->SetExactBounds(DRect{0, 0, 10, 0.02});
    return p;
  };
  auto p = make();
  ASSERT_EQ(p->FlattenPath(0.1, true, true, false), S_OK);
  EXPECT_EQ(Nodes(*p), (std::vector<NodeView>{{8, 0, 0}, {1, 5, 0}, {1, 10, 0}}));
  EXPECT_EQ(p->get_Flags(), 0x110000u | 9u);
  EXPECT_TRUE(SameRect(p->get_CachedBounds(),
                       DRect{0 - 0.1, 0 - 0.1, 10 + 0.1, 0.02 + 0.1}));

  auto q = make();
  ASSERT_EQ(q->FlattenPath(0.01, true, true, false), S_OK);  // nothing close
  EXPECT_EQ(q->get_Size(), 4u);
  EXPECT_TRUE(SameRect(q->get_CachedBounds(), DRect{0, 0, 10, 0.02}));

  auto r = make();
  ASSERT_EQ(r->FlattenPath(0.1, false, true, true), S_OK);
  EXPECT_EQ(r->get_Size(), 3u);
  EXPECT_EQ(r->get_CacheState(), 0u);
}

// The in-place filter never removes the last node, a node before a move or a
// close-flagged node, a move or a close-flagged node.
TEST(FlattenPath, FilterKeepsFigureStructure) {
  // Two figures of nearly coincident points: a closed one, then an open one.
  SimplePath p;
  p.MoveTo({0, 0});
  p.LineTo({0.01, 0});
  p.LineTo({0.02, 0});
  p.LineTo({0.03, 0});  // before the close-flagged node
  p.LineTo({0.04, 0});
  p.CloseFigure();
  p.MoveTo({0.05, 0});
  p.LineTo({0.06, 0});
  p.LineTo({0.07, 0});  // the last node
  ASSERT_EQ(p.FlattenPath(1.0, true, true, true), S_OK);
  EXPECT_EQ(Nodes(p), (std::vector<NodeView>{{8, 0, 0},
                                             {1, 0.03, 0},
                                             {0x21, 0.04, 0},
                                             {8, 0.05, 0},
                                             {1, 0.07, 0}}));
}

// Flattening several figures with filtering: kept consecutive points are
// never closer than the tolerance (per coordinate) except where the filter
// must keep a node.
TEST(FlattenPath, FilteredFlatteningThinsPoints) {
  SimplePath p;
  p.MoveTo({0, 0});
  p.BezierTo({0, 50}, {50, 50}, {50, 0});
  p.Bezier2To({75, -40}, {100, 0});
  p.CloseFigure();
  ASSERT_EQ(p.FlattenPath(0.5, false, true, false), S_OK);
  const std::vector<NodeView> n = Nodes(p);
  ASSERT_GE(n.size(), 4u);
  for (std::size_t i = 1; i + 2 < n.size(); ++i) {
    const bool close = std::fabs(n[i].x - n[i - 1].x) < 0.5 &&
                       std::fabs(n[i].y - n[i - 1].y) < 0.5;
    EXPECT_FALSE(close) << "node " << i;
  }
}

// Cancellation: the tracker is polled every 32768 steps; the walk stops with
// 0x80040207 and leaves a well-formed, partly flattened path.
struct CancelAfter {
  int polls = 0;
  int cancelAt;
  static bool Callback(void* self) {
    auto* c = static_cast<CancelAfter*>(self);
    return ++c->polls >= c->cancelAt;
  }
};

TEST(FlattenPath, CancelledMidwayLeavesWellFormedPath) {
  // 300 figures of one cubic, one quadratic and one conic each, fine
  // tolerance: far more than 32768 steps in all.
  for (bool adaptive : {true, false}) {
    SimplePath p;
    for (int i = 0; i < 300; ++i) {
      const double x = i * 40.0;
      p.MoveTo({x, 0});
      p.BezierTo({x, 30}, {x + 30, 30}, {x + 30, 0});
      p.Bezier2To({x + 15, -20}, {x + 5, -5});
      TestCurve{Kind::Conic, {{x + 5, -5}, {x, -10}, {x, 0}}, 0.6}.AppendTo(p);
      p.CloseFigure();
    }
    CancelAfter state{0, 2};
    CancelTracker* tracker = new CancelTracker(&CancelAfter::Callback, &state);
    p.SetCancelTracker(tracker);
    tracker->Release();
    EXPECT_EQ(p.FlattenPath(0.001, adaptive, true, false), MakeHResult(0x80040207u));
    EXPECT_EQ(state.polls, 2);
    EXPECT_TRUE(WellFormed(p));
    EXPECT_TRUE(p.HasCurves());  // curves not yet reached are still there
    EXPECT_FALSE(p.get_IsGeomSimple());
    std::size_t flattened = 0, curveNodes = 0;
    for (const NodeView& n : Nodes(p)) {
      flattened += n.type == 0x41u;
      curveNodes += (n.type & 0x16u) != 0;
    }
    EXPECT_GT(flattened, 10000u);
    EXPECT_GT(curveNodes, 0u);
    EXPECT_TRUE(p.IsEveryFigureClosed());
    // Without cancellation the rest flattens.
    state.cancelAt = 1 << 30;
    EXPECT_EQ(p.FlattenPath(0.001, adaptive, false, false), S_OK);
    EXPECT_FALSE(p.HasCurves());
    EXPECT_TRUE(WellFormed(p));
  }
}

// Out of memory: with the pool unable to grow, flattening reports
// E_OUTOFMEMORY and the path stays well formed, at every failure point.
TEST(FlattenPath, OutOfMemoryIsReported) {
  for (bool adaptive : {true, false}) {
    for (std::uint64_t budget : {0u, 1u, 2u, 5u, 20u}) {
      SimplePath p;
      for (int i = 0; i < 50; ++i) {
        const double x = i * 40.0;
        p.MoveTo({x, 0});
        p.BezierTo({x, 30}, {x + 30, 30}, {x + 30, 0});
        TestCurve{Kind::Conic, {{x + 30, 0}, {x + 15, -20}, {x, 0}}, 0.6}.AppendTo(p);
        p.CloseFigure();
      }
      HRESULT hr;
      {
        ScopedFaultBudget faults(budget);
        hr = p.FlattenPath(1e-4, adaptive, true, false);
      }
      EXPECT_EQ(hr, E_OUTOFMEMORY) << "budget " << budget;
      EXPECT_TRUE(p.NotEnoughMemory());
      EXPECT_TRUE(WellFormed(p)) << "budget " << budget;
      EXPECT_TRUE(p.IsEveryFigureClosed());
    }
  }
}

// Curve elements cut short (raw nodes) become line nodes instead of being
// read past their end.
TEST(FlattenPath, TruncatedCurvesBecomeLines) {
  for (bool adaptive : {true, false}) {
    SimplePath p;
    p.AddElement(PathElementCubic, {5, 5});  // a curve before any node
    p.AddElement(PathElementMove, {0, 0});
    p.AddElement(PathElementCubic, {1, 1});
    p.AddElement(PathElementCubic, {2, 1});  // cut short by a move
    p.AddElement(PathElementMove, {10, 0});
    p.AddElement(PathElementQuadratic, {11, 1});
    p.AddElement(PathElementLine, {12, 0});  // quadratic missing its end
    p.AddElement(PathElementConic, {1, 0});
    p.AddElement(PathElementConic, {0, 0});  // conic cut by the list end
    p.AddCurveTypes(0x1f);
    ASSERT_EQ(p.FlattenPath(0.1, adaptive, false, false), S_OK);
    EXPECT_EQ(TypeWords(p),
              (std::vector<std::uint32_t>{1, 8, 1, 1, 8, 1, 1, 1, 1}));
    EXPECT_EQ(p.get_CurveTypes(), 9u);
  }
}

}  // namespace
}  // namespace Lattix
