// Rectangle, point and transformation helpers.
#include <lattix/geometry.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "path/model_test_util.h"
#include "path/point_boxes.h"

namespace Lattix {
namespace {

// The default quiet NaN, whose payload is zero on IEEE platforms. As a coordinate it is just an
// unknown number and does not make a rectangle empty.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Emptiness is read from the bit pattern of xmin alone: a quiet NaN with a nonzero payload,
// whatever its sign.
TEST(DRectEmpty, OnlyQuietNaNWithPayloadIsEmpty) {
  struct Case {
    std::uint64_t bits;
    bool empty;
  } cases[] = {
      {0x7FF8000000000001ull, true},   // the library's marker
      {0xFFF8000000000001ull, true},   // sign ignored
      {0x7FF8000000001234ull, true},   // any payload
      {0x7FF8000000000000ull, false},  // the default quiet NaN is not the marker
      {0xFFF8000000000000ull, false},
      {0x7FF0000000000001ull, false},  // signalling NaN
      {0x7FF0000000000000ull, false},  // infinity
      {0x0000000000000000ull, false},
  };
  for (const Case& c : cases) {
    // bit_cast carries the exact payload into xmin, and the other sides are ordinary numbers, so
    // xmin alone decides the result.
    DRect r{std::bit_cast<double>(c.bits), 0, 1, 1};
    EXPECT_EQ(r.IsEmpty(), c.empty) << std::hex << c.bits;
  }
  DRect e = DRect::Empty();
  // Compared as bits because a NaN never equals itself.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(e.xmin), 0x7FF8000000000001ull);
  DRect r{1, 2, 3, 4};
  r.SetEmpty();
  EXPECT_TRUE(r.IsEmpty());
  EXPECT_EQ(r.ymin, 2);  // the other sides are left as they were
  EXPECT_EQ(r.ymax, 4);
}

TEST(DRectHelpers, SetCornersNormalisesUnlessMarked) {
  DRect r;
  r.SetCorners(3, 4, 1, 2);
  EXPECT_PRED2(SameRect, r, (DRect{1, 2, 3, 4}));
  // With the marker as the first x, the y pair stays 4, 2 instead of being sorted to 2, 4.
  r.SetCorners(DRect::EmptyMarker(), 4, 1, 2);
  EXPECT_TRUE(r.IsEmpty());
  EXPECT_EQ(r.ymin, 4);  // not reordered
  EXPECT_EQ(r.ymax, 2);
}

TEST(DRectHelpers, InflateGrowsShrinksAndEmpties) {
  DRect r{0, 0, 3, 10};
  r.Inflate(1);
  EXPECT_PRED2(SameRect, r, (DRect{-1, -1, 4, 11}));
  DRect s{0, 0, 3, 10};
  s.Inflate(-1.5);  // exactly degenerate in x: still a rectangle
  EXPECT_PRED2(SameRect, s, (DRect{1.5, 1.5, 1.5, 8.5}));
  DRect t{0, 0, 3, 10};
  // Width 3 shrinks by 4, so the x sides cross (2 and 1) while y still spans 2 to 8; one crossed
  // axis is enough to empty the rectangle.
  t.Inflate(-2);
  EXPECT_TRUE(t.IsEmpty());
  DRect e = DRect::Empty();
  e.Inflate(1);
  EXPECT_TRUE(e.IsEmpty());
}

// An empty operand on either side is neutral; its NaN must not leak into the result.
TEST(DRectHelpers, UnionIsEmptyAware) {
  DRect a{0, 0, 1, 1};
  a.Union(DRect{2, -1, 3, 0.5});
  EXPECT_PRED2(SameRect, a, (DRect{0, -1, 3, 1}));
  DRect b{0, 0, 1, 1};
  b.Union(DRect::Empty());
  EXPECT_PRED2(SameRect, b, (DRect{0, 0, 1, 1}));
  DRect c = DRect::Empty();
  c.Union(DRect{5, 6, 7, 8});
  EXPECT_PRED2(SameRect, c, (DRect{5, 6, 7, 8}));
}

TEST(DRectHelpers, AddPointAndNaNCoordinates) {
  DRect r = DRect::Empty();
  r.AddPoint(DPoint{2, 3});
  EXPECT_PRED2(SameRect, r, (DRect{2, 3, 2, 3}));
  // A NaN coordinate is skipped on its own axis only: here y = 5 still raises ymax from 3 to 5.
  r.AddPoint(DPoint{kNaN, 5});
  EXPECT_PRED2(SameRect, r, (DRect{2, 3, 2, 5}));
  r.AddPoint(DPoint{-1, kNaN});
  EXPECT_PRED2(SameRect, r, (DRect{-1, 3, 2, 5}));
  const DPoint pts[] = {{4, 4}, {-2, 9}, {0, -7}};
  DRect q = DRect::Empty();
  q.AddPoints(pts, 3);
  EXPECT_PRED2(SameRect, q, (DRect{-2, -7, 4, 9}));
}

// Random clouds: the bounds agree with a plain min/max scan.
TEST(DRectHelpers, PointArrayBoundsMatchesScan) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> d(-1e6, 1e6);
  for (int round = 0; round < 50; ++round) {
    // Sizes run from 1 to 344, never 0, so pts[0] below is always valid.
    std::vector<DPoint> pts(1 + round * 7);
    for (DPoint& p : pts) p = DPoint{d(rng), d(rng)};
    DRect r;
    GetPointArrayBounds(r, pts.data(), static_cast<int>(pts.size()));
    double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (const DPoint& p : pts) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    EXPECT_PRED2(SameRect, r, (DRect{x0, y0, x1, y1}));
  }
}

TEST(Transformation2DHelpers, InverseKnownMapsAndSingular) {
  Transformation2D inv;
  // The map is x' = 2x + 4, y' = 4y - 8, so its inverse is x = 0.5x' - 2, y = 0.25y' + 2.
  Transformation2D{2, 0, 4, 0, 4, -8}.Inverse(inv);
  EXPECT_EQ(inv.a, 0.5);
  EXPECT_EQ(inv.b, 0);
  EXPECT_EQ(inv.c, -2);
  EXPECT_EQ(inv.d, 0);
  EXPECT_EQ(inv.e, 0.25);
  EXPECT_EQ(inv.f, 2);
  // The determinant is 1*4 - 2*2 = 0. inv still holds the previous inverse, so the zeros must
  // really be written.
  Transformation2D{1, 2, 0, 2, 4, 0}.Inverse(inv);
  for (double v : {inv.a, inv.b, inv.c, inv.d, inv.e, inv.f}) EXPECT_EQ(v, 0);
  // A NaN determinant is not the singular case: the result is NaN, not zeros.
  Transformation2D{kNaN, 0, 0, 0, 1, 0}.Inverse(inv);
  EXPECT_TRUE(std::isnan(inv.a));
}

// A random map composed with its inverse sends points back within rounding.
TEST(Transformation2DHelpers, InverseUndoesTransformPoints) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> d(-10, 10);
  for (int round = 0; round < 100; ++round) {
    const Transformation2D t{d(rng), d(rng), d(rng), d(rng), d(rng), d(rng)};
    const double det = t.a * t.e - t.b * t.d;
    // Nearly singular maps are skipped, since their inverse magnifies rounding too much to
    // compare.
    if (std::fabs(det) < 1e-3) continue;
    Transformation2D inv;
    t.Inverse(inv);
    DPoint pts[3] = {{d(rng), d(rng)}, {1, 2}, {-3, 0.5}};
    // Kept because TransformPoints overwrites pts in place.
    const DPoint orig[3] = {pts[0], pts[1], pts[2]};
    TransformPoints(t, pts, 3);
    TransformPoints(inv, pts, 3);
    for (int i = 0; i < 3; ++i) {
      // The allowance grows with 1/|det|, as the rounding error does: about 1e-4 at the smallest
      // determinant admitted, 1e-3.
      EXPECT_NEAR(pts[i].x, orig[i].x, 1e-9 * (1 + 100 / std::fabs(det)));
      EXPECT_NEAR(pts[i].y, orig[i].y, 1e-9 * (1 + 100 / std::fabs(det)));
    }
  }
}

TEST(Transformation2DHelpers, TransformPointsUsesOldCoordinates) {
  // A rotation by 90 degrees: both new coordinates come from the old point.
  DPoint p[2] = {{1, 0}, {2, 3}};
  // Here x' = 10 - y and y' = x + 20, so (2, 3) goes to (7, 22); using the new x for y' would give
  // 27.
  TransformPoints(Transformation2D{0, -1, 10, 1, 0, 20}, p, 2);
  EXPECT_EQ(p[0], (DPoint{10, 21}));
  EXPECT_EQ(p[1], (DPoint{7, 22}));
  EXPECT_TRUE(Transformation2D::Identity().IsIdentity());
  EXPECT_TRUE((Transformation2D{1, 0, 0, 0, 1, -0.0}).IsIdentity());  // -0 == 0
  // The identity test is exact, without a tolerance: even a shift of 1e-300 fails it.
  EXPECT_FALSE((Transformation2D{1, 0, 1e-300, 0, 1, 0}).IsIdentity());
}

TEST(BoxesOverlap, FactorOneOnBothBounds) {
  using EV = EValue<double, ECoordBoolOpLimit>;
  // Each coordinate is a value with its error bound, so p covers -0.1 to 0.1 on both axes.
  const TPoint2D<EV> p{EV(0.0, 0.1), EV(0.0, 0.1)};
  const TPoint2D<EV> q{EV(0.2, 0.1), EV(0.0, 0.0)};
  EXPECT_TRUE(BoxesOverlap(p, q));  // 0.2 <= 0.1 + 0.1, touching counts
  EXPECT_FALSE(BoxesApart(p, q));
  const TPoint2D<EV> r{EV(0.2000001, 0.1), EV(0.0, 0.0)};
  EXPECT_FALSE(BoxesOverlap(p, r));
  EXPECT_TRUE(BoxesApart(p, r));
  const TPoint2D<EV> s{EV(0.0, 0.0), EV(0.3, 0.1)};
  EXPECT_FALSE(BoxesOverlap(p, s));  // apart along y only
}

}  // namespace
}  // namespace Lattix
