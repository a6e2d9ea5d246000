// Pen descriptor: flags, miter limit, the 16-byte saved form and the reach
// of a stroke beyond its path.
#include <lattix/pen.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace Lattix {
namespace {

using Bytes = std::array<unsigned char, 16>;

// Filling the buffer with 0xCC first makes a byte that Save leaves unwritten show up as 0xCC in a
// comparison, instead of happening to match as zero.
Bytes SaveOf(const TPenDescriptor& pen) {
  Bytes b;
  b.fill(0xCC);
  pen.Save(b.data());
  return b;
}

TEST(PenDescriptor, DefaultSavedFormByteForByte) {
  const TPenDescriptor pen;
  EXPECT_EQ(TPenDescriptor::GetSize(), 16u);
  // The fields follow each other without padding: 4 bytes of flags, 8 of width, 4 of miter limit,
  // 16 in all. The default width 1.0 has the bits 0x3FF0000000000000 and the limit 10.0f the bits
  // 0x41200000, both stored low byte first.
  const Bytes expected = {0x00, 0x00, 0x00, 0x00,                          // flags
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,  // 1.0
                          0x00, 0x00, 0x20, 0x41};                         // 10.0f
  EXPECT_EQ(SaveOf(pen), expected);
}

TEST(PenDescriptor, SavedFormRoundTripsAtAnyAlignment) {
  TPenDescriptor pen(penCapsSquare, penJoinsMiter, 2.5);
  pen.put_MiterLimit(3.25f);
  // Neither 0x80000000 nor 0x1 falls in the caps field 0x300 or the joins field 0x3000. Square
  // caps and miter joins give 0x2100, so the word to be saved is 0x80002101.
  pen.put_Flags(pen.get_Flags() | 0x80000001u);  // foreign bits are kept
  const Bytes saved = SaveOf(pen);
  // flags 0x80002101 little-endian at 0, width 2.5 at 4, limit 3.25f at 12
  EXPECT_EQ(saved[0], 0x01);
  EXPECT_EQ(saved[1], 0x21);
  EXPECT_EQ(saved[3], 0x80);
  double w;
  std::memcpy(&w, saved.data() + 4, 8);
  EXPECT_EQ(w, 2.5);
  float m;
  std::memcpy(&m, saved.data() + 12, 4);
  EXPECT_EQ(m, 3.25f);

  unsigned char buffer[17];
  std::memcpy(buffer + 1, saved.data(), 16);  // an odd address
  TPenDescriptor back;
  back.Load(buffer + 1);
  EXPECT_EQ(back.get_Flags(), pen.get_Flags());
  EXPECT_EQ(back.get_Width(), 2.5);
  EXPECT_EQ(back.get_MiterLimit(), 3.25f);
  EXPECT_EQ(SaveOf(back), saved);
}

TEST(PenDescriptor, CapsAndJoinsSetters) {
  TPenDescriptor pen(penCapsFlat, penJoinsBevel, 1.0);
  // Flat caps add 0x200 and bevel joins add 0x1000; the two fields do not touch each other.
  EXPECT_EQ(pen.get_Flags(), 0x1200u);
  EXPECT_EQ(pen.get_Caps(), penCapsFlat);
  EXPECT_EQ(pen.get_Joins(), penJoinsBevel);
  pen.put_Caps(penCapsSquare);
  pen.put_Joins(penJoinsMiter);
  EXPECT_EQ(pen.get_Flags(), 0x2100u);
  pen.put_Flags(0xFFFFFFFFu);
  pen.put_Caps(penCapsRound);
  // Round caps are the value 0, so setting them only clears the field 0x300: 0xFFFFFFFF becomes
  // 0xFFFFFCFF and the other bits stay.
  EXPECT_EQ(pen.get_Flags(), 0xFFFFFCFFu);
  EXPECT_EQ(TPenDescriptor::CapsFromFlags(0x12345), 0x300u & 0x12345);
  EXPECT_EQ(TPenDescriptor::JoinsFromFlags(0x12345), 0x3000u & 0x12345);
  // Unlike put_Caps and put_Joins, the form with two arguments replaces the whole word. Nothing of
  // 0xFFFFFCFF survives, and round joins add 0.
  pen.put_Flags(penCapsFlat, penJoinsRound);
  EXPECT_EQ(pen.get_Flags(), 0x200u);
}

TEST(PenDescriptor, MiterLimitNeverNegative) {
  TPenDescriptor pen;
  pen.put_MiterLimit(-3.0f);
  EXPECT_EQ(pen.get_MiterLimit(), 0.0f);
  // The clamp to zero applies to negative numbers only; a NaN passes through and is stored as it
  // is.
  pen.put_MiterLimit(std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(std::isnan(pen.get_MiterLimit()));
}

struct InflateCase {
  const char* name;
  penCaps caps;
  penJoins joins;
  double width;
  float limit;
  double angle;
  double expected;
};

class PenInflate : public testing::TestWithParam<InflateCase> {};

TEST_P(PenInflate, Reach) {
  const InflateCase& c = GetParam();
  TPenDescriptor pen(c.caps, c.joins, c.width);
  // The limit goes through the setter, so a case with limit -3 is computed with a limit of 0.
  pen.put_MiterLimit(c.limit);
  EXPECT_NEAR(pen.QueryInflateSize(c.angle), c.expected, 1e-12) << c.name;
}

const double kPi = 3.141592653589793;

// With h as half the width, a miter join reaches h/sin(angle/2), but no further than h*limit and
// no less than h. For width 2 and limit 10, a right angle gives 1/sin(pi/4), about 1.414, while
// angle 0.01 would give about 200 and is cut to 10. Square caps raise the result to at least
// h*sqrt(2), and a width that is zero, negative or NaN gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PenInflate,
    testing::Values(
        InflateCase{"miter angle 0 gives h*limit", penCapsRound, penJoinsMiter, 2, 10, 0, 10},
        InflateCase{"miter at a right angle", penCapsRound, penJoinsMiter, 2, 10, kPi / 2,
                    1 / std::sin(kPi / 4)},
        InflateCase{"miter capped by the limit", penCapsRound, penJoinsMiter, 2, 10, 0.01, 10},
        InflateCase{"round joins: half width", penCapsRound, penJoinsRound, 2, 10, 1.0, 1},
        InflateCase{"bevel joins: half width", penCapsFlat, penJoinsBevel, 4, 10, 1.0, 2},
        InflateCase{"limit 0 stored for negative", penCapsRound, penJoinsMiter, 2, -3, 0.5, 1},
        InflateCase{"limit 1 is no miter", penCapsRound, penJoinsMiter, 2, 1, 0.5, 1},
        InflateCase{"zero width", penCapsSquare, penJoinsMiter, 0, 10, 1.0, 0},
        InflateCase{"negative width", penCapsRound, penJoinsRound, -1, 10, 1.0, 0},
        InflateCase{"NaN width", penCapsRound, penJoinsRound,
                    std::numeric_limits<double>::quiet_NaN(), 10, 1.0, 0},
        // A square cap's corners lie h*sqrt(2) from the figure end.
        InflateCase{"square caps, round joins", penCapsSquare, penJoinsRound, 2, 10, 1.0,
                    std::sqrt(2.0)},
        InflateCase{"square caps, sharp miter", penCapsSquare, penJoinsMiter, 2, 10, kPi / 2,
                    std::sqrt(2.0)},
        InflateCase{"square caps, long miter", penCapsSquare, penJoinsMiter, 2, 10, 0, 10}));

// The reach is a bound: the corners of a square cap at the start of the
// segment (0,0)-(10,10), width 2, lie inside the segment's box inflated by it.
TEST(PenDescriptor, SquareCapCornersInsideInflatedBox) {
  const TPenDescriptor pen(penCapsSquare, penJoinsRound, 2.0);
  const double reach = pen.QueryInflateSize(0.0);
  const double h = 1.0, s = 1.0 / std::sqrt(2.0);
  // end direction (-s, -s); normal (-s, s)
  const double cx = -h * s, cy = -h * s;
  // The corners come out at about (-1.414, 0) and (0, -1.414), exactly sqrt(2) from the start
  // point. The half width 1 would therefore be too small a reach, and the comparison needs the
  // slack of 1e-12 for rounding.
  const double corners[2][2] = {{cx - h * s, cy + h * s}, {cx + h * s, cy - h * s}};
  for (const auto& c : corners) {
    EXPECT_GE(c[0], -reach - 1e-12);
    EXPECT_GE(c[1], -reach - 1e-12);
  }
}

}  // namespace
}  // namespace Lattix
