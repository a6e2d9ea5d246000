// Inputs found by the fuzz targets (tests/fuzz/) that broke the path code,
// each reduced to the smallest case that shows the fault.
//
// A test whose fault is still open carries the DISABLED_ prefix (it would
// fail, or never finish, in the normal test run); the prefix goes when the
// fault is mended.  Run them with --gtest_also_run_disabled_tests.
#include <gtest/gtest.h>

#include <lattix/shapes.h>
#include <lattix/simple_path.h>

namespace Lattix {
namespace {

// A figure whose move node carries the close flag, followed by a quadratic
// cut short after its first node:
//
//   move|close (0, 0)   quadratic (1, 1)   [end]
//
// The walk reads the close-flagged move as the start of a closing segment
// back to the figure's own first point, a segment of length 0.  Removing a
// zero-size curve erases the nodes after its start up to its end, which for
// a closing segment is the empty range, so the same segment is found again
// without end.  Every caller of the clean-up hangs with it, the corner and
// length splitting included.
TEST(FuzzRegression, DISABLED_RemoveZeroSizeCurvesAfterClosedMoveDoesNotHang) {
  SimplePath path;
  path.AddElement(PathElementMove | kPathCloseFlag, DPoint{0.0, 0.0});
  path.AddElement(PathElementQuadratic, DPoint{1.0, 1.0});
  const HRESULT r = RemoveZeroSizeCurves(path);
  EXPECT_TRUE(r == 1 || r < 0) << r;
  // The nodes are the caller's: a malformed element is left alone.
  ASSERT_EQ(path.get_Size(), 2u);
  EXPECT_EQ(path.Back().point.x, 1.0);

  SimplePath split;
  const HRESULT s = SplitVertexManipulatorHelper(path, 0.5, 1.0, 3, split);
  EXPECT_TRUE(s == 0 || s == 1 || s < 0) << s;
}

}  // namespace
}  // namespace Lattix
