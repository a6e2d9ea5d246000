// Properties over seeded random paths of every element kind: Reverse twice
// is the identity, Transform then its inverse returns the points, bounds nest
// (curve samples inside exact bounds inside quick bounds), and enumeration
// visits every element once in both directions.
#include <lattix/path_enum.h>
#include <lattix/simple_path.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "path/walk_test_util.h"

namespace Lattix {
namespace {

using namespace walk_test;

// Trial numbers also choose the case by remainder; 300 divides by 3, 4 and 6, so each remainder
// comes up equally often.
constexpr int kTrials = 300;

class WalkProperty : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so each test starts from this seed whatever ran
  // before it. An extra draw inside a test changes all its later paths.
  std::mt19937 rng_{0x5eed1234u};
};

TEST_F(WalkProperty, ReverseTwiceIsTheIdentity) {
  const std::uint32_t flagSets[] = {0, SimplePathData::kConvex | SimplePathData::kGeomSimple,
                                    0x110000, 0x130000, 0x100000 | 0x40000, 0x200000};
  for (int trial = 0; trial < kTrials; ++trial) {
    SimplePath p;
    // A figure has a move and at least one element, so there are never fewer than two nodes and
    // Reverse cannot take its small-path exit, which leaves the flags alone.
    AppendRaw(p, RandomPathNodes(rng_, 1 + trial % 4, 6, true));
    p.put_Flags(p.get_Flags() | flagSets[trial % 6]);
    const std::vector<NodeView> nodes = Nodes(p);
    const std::uint32_t flags = p.get_Flags();
    p.Reverse();
    // The XOR keeps just the bits that changed: one Reverse must flip kReversed and no other path
    // flag.
    EXPECT_EQ(p.get_Flags() ^ flags, SimplePathData::kReversed) << trial;
    p.Reverse();
    ASSERT_EQ(Nodes(p), nodes) << trial;
    ASSERT_EQ(p.get_Flags(), flags) << trial;
  }
}

TEST_F(WalkProperty, ReversedFiguresHaveTheSameBoundsAndLength) {
  for (int trial = 0; trial < kTrials; ++trial) {
    SimplePath p;
    // A single figure without ellipse data, because its length is measured below and random
    // ellipse data would not match the curve.
    AppendRaw(p, RandomPathNodes(rng_, 1, 6));
    SimplePath r;
    p.CopyTo(&r);
    r.Reverse();
    DRect a, b;
    p.GetBounds(a);
    r.GetBounds(b);
    EXPECT_NEAR(a.xmin, b.xmin, 1e-9) << trial;
    EXPECT_NEAR(a.ymax, b.ymax, 1e-9) << trial;
    SimplePathEnum ep, er;
    ep.Init(p);
    er.Init(r);
    double lp = 0, ep_err = 0, lr = 0, er_err = 0;
    ASSERT_EQ(ep.CalculateFigureLength(lp, ep_err), S_FALSE);
    ASSERT_EQ(er.CalculateFigureLength(lr, er_err), S_FALSE);
    // Each length carries its own error estimate, so the two may differ by the sum, plus a
    // relative margin for rounding: 2e-7 for a length of 200.
    EXPECT_NEAR(lp, lr, ep_err + er_err + 1e-9 * lp) << trial;
  }
}

TEST_F(WalkProperty, TransformThenInverseReturnsThePoints) {
  std::uniform_real_distribution<double> m(-3.0, 3.0);
  for (int trial = 0; trial < kTrials; ++trial) {
    SimplePath p;
    AppendRaw(p, RandomPathNodes(rng_, 2, 5, true));
    const std::vector<NodeView> before = Nodes(p);
    const bool translation = trial % 3 == 0;
    const Transformation2D t = translation ? Transformation2D::Translation(m(rng_), m(rng_))
                                           : Transformation2D{m(rng_), m(rng_), m(rng_),
                                                              m(rng_), m(rng_), m(rng_)};
    // A determinant near zero would let the inverse magnify rounding errors beyond 1e-9.
    // Translations have determinant 1 and are never skipped here.
    if (std::fabs(t.a * t.e - t.b * t.d) < 0.1) continue;  // keep it well conditioned
    Transformation2D inv;
    t.Inverse(inv);
    p.Transform(t);
    p.Transform(inv);
    const std::vector<NodeView> after = Nodes(p);
    ASSERT_EQ(after.size(), before.size());
    // Walk by element so the conic data nodes can be told apart.
    for (std::size_t i = 0; i < before.size();) {
      ASSERT_EQ(after[i].type, before[i].type);
      // The mask drops the closing bit 0x20, so a conic's first node is recognised by its code
      // alone.
      if ((before[i].type & 0x1f) == K) {
        EXPECT_EQ(after[i].x, before[i].x) << "weight";
        // A conic is five nodes: weight and rotation, centre, radii, control, end. Only the last
        // two are ordinary points under every map.
        for (std::size_t j : {i + 3, i + 4}) {
          EXPECT_NEAR(after[j].x, before[j].x, 1e-9 * (1 + std::fabs(before[j].x)));
          EXPECT_NEAR(after[j].y, before[j].y, 1e-9 * (1 + std::fabs(before[j].y)));
        }
        if (translation) {
          EXPECT_EQ(after[i + 2].x, before[i + 2].x) << "radii kept";
          EXPECT_NEAR(after[i + 1].x, before[i + 1].x, 1e-9 * (1 + std::fabs(before[i + 1].x)));
        } else {
          // Conics generated without ellipse data already hold -1 here, so the check suits both
          // sorts.
          EXPECT_EQ(after[i + 2].x, -1.0) << "radii reset";
        }
        i += 5;
        continue;
      }
      EXPECT_NEAR(after[i].x, before[i].x, 1e-9 * (1 + std::fabs(before[i].x)));
      EXPECT_NEAR(after[i].y, before[i].y, 1e-9 * (1 + std::fabs(before[i].y)));
      ++i;
    }
  }
}

TEST_F(WalkProperty, BoundsNest) {
  for (int trial = 0; trial < kTrials; ++trial) {
    SimplePath p;
    AppendRaw(p, RandomPathNodes(rng_, 1 + trial % 3, 5));
    DRect exact, quick;
    p.GetBounds(exact);
    // Without this reset QuickGetBounds could answer from the cached exact bounds, and the
    // comparison would prove nothing.
    p.ResetCachedBounds();
    p.QuickGetBounds(quick);
    EXPECT_EQ(p.get_CacheState(), p.HasCurves() ? SimplePathData::kBoundsQuick
                                                : SimplePathData::kBoundsExact);
    const double tol = 1e-9;
    EXPECT_LE(quick.xmin, exact.xmin + tol);
    EXPECT_LE(quick.ymin, exact.ymin + tol);
    EXPECT_GE(quick.xmax, exact.xmax - tol);
    EXPECT_GE(quick.ymax, exact.ymax - tol);
    SampleCurves(p, 64, [&](const DPoint& q) {
      EXPECT_GE(q.x, exact.xmin - tol);
      EXPECT_LE(q.x, exact.xmax + tol);
      EXPECT_GE(q.y, exact.ymin - tol);
      EXPECT_LE(q.y, exact.ymax + tol);
    });
    EXPECT_TRUE(p.AreCachedBoundsValid());
  }
}

TEST_F(WalkProperty, EnumerationVisitsEveryElementBothWays) {
  for (int trial = 0; trial < kTrials; ++trial) {
    SimplePath p;
    const std::vector<RawNode> raw = RandomPathNodes(rng_, 1 + trial % 4, 6);
    AppendRaw(p, raw);
    // Expected: one curve per element, plus one per closed figure.
    int expected = 0;
    for (std::size_t i = 0; i < raw.size();) {
      const std::uint32_t code = raw[i].type & 0x1f;
      const int n = code == M || code == L ? 1 : code == Q ? 2 : code == C ? 3 : 5;
      if (code != M) ++expected;
      i += n;
      // After the step, i - 1 is the element's last node, the one that carries the closing bit. A
      // move and two lines with the last one closing count 2 + 1 = 3 curves.
      if (raw[i - 1].type & CL) ++expected;
    }
    int forward = 0, backward = 0;
    SimplePathEnum e;
    e.Init(p);
    do {
      // Every generated figure has at least one element, so a first curve must exist.
      ASSERT_EQ(e.FirstCurve(), S_OK);
      HRESULT hr;
      do {
        ++forward;
        SimplePathCurve curve;
        ASSERT_EQ(e.CurrentCurve(curve), S_OK);
        EXPECT_EQ(curve.Value(0.0).x, e.CurveStartPoint().x);
        EXPECT_NEAR(curve.Value(1.0).x, e.CurveEndPoint().x, 1e-12);
        hr = e.NextCurve();
      } while (hr == S_OK);
      ASSERT_EQ(hr, S_FALSE);
      // From the last curve back to the first.
      HRESULT back = S_OK;
      // A failed NextCurve leaves the enumerator on the last curve, so that curve is counted
      // before the first step back.
      while (back == S_OK) {
        ++backward;
        back = e.PrevCurve();
      }
      ASSERT_EQ(back, S_FALSE);
    } while (e.NextFigure() == S_OK);
    EXPECT_EQ(forward, expected) << trial;
    EXPECT_EQ(backward, expected) << trial;
  }
}

}  // namespace
}  // namespace Lattix
