// ClipSegmentCS: fixed cases with exact expectations, and every pair of
// outcode regions in both orders against an independent Liang-Barsky clip.
#include <lattix/rect_clip.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "triangulate/clip_test_support.h"

namespace Lattix {
namespace {

using clip_test::ReferenceSegmentRange;

constexpr DRect kRect{0.0, 0.0, 10.0, 10.0};

bool SameBits(const DPoint& a, const DPoint& b) {
  return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
         std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y);
}

struct SegmentCase {
  const char* what;
  DPoint p1, p2;
  int result;
  DPoint q1, q2;  // expected points after a clip (results 1 to 4)
};

// Rectangle (0, 0)-(10, 10).
const SegmentCase kCases[] = {
    {"inside", {2, 2}, {8, 8}, 4, {2, 2}, {8, 8}},
    {"along the bottom edge", {0, 0}, {10, 0}, 4, {0, 0}, {10, 0}},
    {"along the left edge, downwards", {0, 10}, {0, 0}, 4, {0, 10}, {0, 0}},
    {"both left of xmin", {-5, 1}, {-1, 9}, 0, {}, {}},
    {"both above ymax", {2, 11}, {9, 15}, 0, {}, {}},
    {"across left to right", {-5, 5}, {15, 5}, 3, {0, 5}, {10, 5}},
    {"across right to left", {15, 5}, {-5, 5}, 3, {10, 5}, {0, 5}},
    {"leaves through the right side", {5, 5}, {15, 5}, 2, {5, 5}, {10, 5}},
    {"enters through the left side", {-5, 5}, {5, 5}, 1, {0, 5}, {5, 5}},
    {"misses the top-left corner", {-1, 9}, {1, 12}, 0, {}, {}},
    {"misses the bottom-right corner after two moves", {8, -3}, {13, 2}, 0, {}, {}},
    {"leaves through the top", {9, 1}, {5, 15}, 2, {9, 1}, {6.428571428571429, 10}},
    // dx = -4, dy = -14: dx > dy on the signed values, so the vertical sides
    // are tried first; p1 has only the top bit and moves onto y = 10.
    {"enters from above, signed comparison", {5, 15}, {1, 1}, 1, {3.571428571428571, 10}, {1, 1}},
    {"right to left, almost horizontal", {14, 4}, {-6, 5}, 3, {10, 4.2}, {0, 4.7}},
    {"diagonal through two corners", {-5, -5}, {15, 15}, 3, {0, 0}, {10, 10}},
    {"touches the corner from outside", {-5, 5}, {5, 15}, 3, {0, 10}, {0, 10}},
};

class ClipSegmentTable : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(ClipSegmentTable, ResultAndPoints) {
  const SegmentCase& c = GetParam();
  DPoint a = c.p1, b = c.p2;
  ASSERT_EQ(ClipSegmentCS(a, b, kRect), c.result) << c.what;
  if (c.result == 4) {
    EXPECT_TRUE(SameBits(a, c.p1) && SameBits(b, c.p2)) << c.what;
  } else if (c.result != 0) {
    EXPECT_NEAR(a.x, c.q1.x, 1e-12) << c.what;
    EXPECT_NEAR(a.y, c.q1.y, 1e-12) << c.what;
    EXPECT_NEAR(b.x, c.q2.x, 1e-12) << c.what;
    EXPECT_NEAR(b.y, c.q2.y, 1e-12) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipSegmentTable, ::testing::ValuesIn(kCases));

TEST(ClipSegment, MovedPointsTakeTheSideCoordinateExactly) {
  // Crossing left to right with both ends outside.
  DPoint a{-3.3, 1.7}, b{13.1, 8.9};
  ASSERT_EQ(ClipSegmentCS(a, b, kRect), 3);
  EXPECT_EQ(a.x, 0.0);
  EXPECT_EQ(b.x, 10.0);
  // Leaving through the bottom.
  DPoint c{3.1, 4.7}, d{7.3, -9.1};
  ASSERT_EQ(ClipSegmentCS(c, d, kRect), 2);
  EXPECT_EQ(d.y, 0.0);
  EXPECT_TRUE(SameBits(c, DPoint{3.1, 4.7}));
}

// Nine regions around the rectangle (0, 0)-(10, 10): columns x < 0, inside,
// x > 10 and rows likewise.  For every ordered pair of regions, random
// segments agree with the reference clip: result 0 exactly when the
// reference range is empty, the moved ends at the reference points, and the
// result bits from the entry outcodes.
TEST(ClipSegment, EveryRegionPairInBothOrdersAgreesWithLiangBarsky) {
  std::mt19937 rng(8111);
  const double lo[3] = {-20.0, 0.5, 10.5};
  const double hi[3] = {-0.5, 9.5, 30.0};
  const auto draw = [&](int region) {
    std::uniform_real_distribution<double> x(lo[region % 3], hi[region % 3]);
    std::uniform_real_distribution<double> y(lo[region / 3], hi[region / 3]);
    return DPoint{x(rng), y(rng)};
  };
  int rejected = 0, clipped = 0, inside = 0;
  for (int r1 = 0; r1 < 9; ++r1) {
    for (int r2 = 0; r2 < 9; ++r2) {
      for (int k = 0; k < 40; ++k) {
        const DPoint p1 = draw(r1), p2 = draw(r2);
        double t0, t1;
        const bool hit = ReferenceSegmentRange(p1, p2, kRect, t0, t1);
        // Skip segments that only graze a corner: their outcome hangs on the
        // last bit.
        if (hit && (t1 - t0) * clip_test::Dist(p1, p2) < 1e-6) continue;
        DPoint a = p1, b = p2;
        const int r = ClipSegmentCS(a, b, kRect);
        SCOPED_TRACE(::testing::Message() << "regions " << r1 << "," << r2 << " p1=("
                                          << p1.x << "," << p1.y << ") p2=(" << p2.x << ","
                                          << p2.y << ")");
        if (!hit) {
          EXPECT_EQ(r, 0);
          ++rejected;
          continue;
        }
        const int expected = (r1 == 4 ? 0 : 1) | (r2 == 4 ? 0 : 2);
        EXPECT_EQ(r, expected == 0 ? 4 : expected);
        const DPoint e1{p1.x + t0 * (p2.x - p1.x), p1.y + t0 * (p2.y - p1.y)};
        const DPoint e2{p1.x + t1 * (p2.x - p1.x), p1.y + t1 * (p2.y - p1.y)};
        EXPECT_NEAR(a.x, e1.x, 1e-9);
        EXPECT_NEAR(a.y, e1.y, 1e-9);
        EXPECT_NEAR(b.x, e2.x, 1e-9);
        EXPECT_NEAR(b.y, e2.y, 1e-9);
        EXPECT_TRUE(clip_test::InRect(a, kRect) && clip_test::InRect(b, kRect));
        if (r == 4) {
          ++inside;
        } else {
          ++clipped;
        }
      }
    }
  }
  EXPECT_GT(rejected, 0);
  EXPECT_GT(clipped, 0);
  EXPECT_GT(inside, 0);
}

TEST(ClipSegment, NaNAndInfiniteCoordinatesEndWithoutLooping) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A NaN coordinate sets no outcode bit.
  DPoint a{nan, 5}, b{5, 5};
  EXPECT_EQ(ClipSegmentCS(a, b, kRect), 4);
  DPoint c{-inf, 5}, d{5, 5};
  const int r = ClipSegmentCS(c, d, kRect);
  EXPECT_TRUE(r == 0 || r == 1);
  DPoint e{-inf, -inf}, f{inf, inf};
  const int r2 = ClipSegmentCS(e, f, kRect);
  EXPECT_TRUE(r2 >= 0 && r2 <= 4);
}

}  // namespace
}  // namespace Lattix
