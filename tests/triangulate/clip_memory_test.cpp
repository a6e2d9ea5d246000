// The path clips when the node pool runs dry part way: every node that
// cannot be had is left out, and the call still ends with its usual result
// and a well linked path.
#include <lattix/rect_clip.h>
#include <lattix/simple_path.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "platform/fault_injection.h"
#include "triangulate/clip_test_support.h"

namespace Lattix {
namespace {

using namespace clip_test;  // NOLINT(google-build-using-namespace)

constexpr DRect kRect{-40.0, -40.0, 40.0, 40.0};

// A closed star of 160 points of radius 30 to 60 around the origin whose
// edges alternate between lines and cubics bulging outwards: most edges
// cross the rectangle's sides, so a clip inserts many nodes and pieces.
void BuildStar(SimplePath& p) {
  constexpr int kPoints = 160;
  const auto at = [](int i, double scale) {
    const double a = 6.283185307179586 * i / kPoints;
    const double r = (i % 2 == 0 ? 60.0 : 30.0) * scale;
    return DPoint{r * std::cos(a), r * std::sin(a)};
  };
  p.MoveTo(at(0, 1.0));
  for (int i = 1; i <= kPoints; ++i) {
    if (i % 4 == 0) {
      const DPoint c1 = at(i - 1, 1.1), c2 = at(i, 1.1);
      p.BezierTo(c1, c2, at(i % kPoints, 1.0));
    } else {
      p.LineTo(at(i % kPoints, 1.0));
    }
  }
  p.CloseFigure();
}

// The list's links agree in both directions and with its count.
void ExpectWellLinked(const SimplePath& p) {
  std::size_t n = 0;
  TListIterator prev;
  for (TListIterator it = p.Begin(); it != p.End(); it = it.Next()) {
    if (n > 0) {
      EXPECT_EQ(it.Prev(), prev);
    } else {
      EXPECT_TRUE(it.Prev().IsNull());
    }
    prev = it;
    ++n;
  }
  EXPECT_EQ(n, p.get_Size());
}

// The star on a pool that cannot grow any more and has exactly `spare` free
// nodes: a filler path takes every free node while the pool's growth fails
// (which marks the pool exhausted for good), then gives back `spare` of them.
struct StarvedStar {
  SimplePath path;
  SimplePath filler;
  explicit StarvedStar(int spare) : filler(nullptr) {
    BuildStar(path);
    SimplePath take(path.get_PathElementAllocatorPtr());
    {
      ScopedFaultBudget budget(0, kFaultCommit | kFaultReserve);
      for (;;) {
        const std::size_t before = take.get_Size();
        take.AddElement(PathElementLine, DPoint{0, 0});
        if (take.get_Size() == before) break;
      }
    }
    for (int i = 0; i < spare && !take.IsEmpty(); ++i) take.EraseElement(take.Begin());
    filler.MovePathToEnd(&take);
  }
};

// Each clip with 0 to 300 spare nodes: the result code is the usual one, the
// path is well linked, some runs are short of nodes, and with enough nodes
// the result is exactly that of an unhindered clip.
template <class Clip>
void SweepSpareNodes(Clip clip, int expectedResult) {
  SimplePath reference;
  BuildStar(reference);
  ASSERT_EQ(clip(reference), expectedResult);
  const double referenceArea = PathArea(reference);
  const double referenceLength = PathLength(reference);

  int short_ = 0;
  bool enough = false;
  for (int spare = 0; spare <= 300; spare += 3) {
    StarvedStar s(spare);
    ASSERT_TRUE(s.path.NotEnoughMemory());
    SCOPED_TRACE(::testing::Message() << "spare nodes " << spare);
    EXPECT_EQ(clip(s.path), expectedResult);
    ExpectWellLinked(s.path);
    const bool same = std::fabs(PathArea(s.path) - referenceArea) < 1e-9 &&
                      std::fabs(PathLength(s.path) - referenceLength) < 1e-9 &&
                      s.path.get_Size() == reference.get_Size();
    if (!same) ++short_;
    enough = same;
  }
  EXPECT_GT(short_, 0);
  EXPECT_TRUE(enough);
}

TEST(ClipMemory, PolygonClipSurvivesExhaustion) {
  SweepSpareNodes([](SimplePath& p) { return ClipPolygon(p, kRect); }, 0);
}

TEST(ClipMemory, PolylineClipSurvivesExhaustion) {
  SweepSpareNodes([](SimplePath& p) { return ClipPolyline(p, kRect); }, 0);
}

}  // namespace
}  // namespace Lattix
