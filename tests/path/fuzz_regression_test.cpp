// Inputs found by the fuzz targets (tests/fuzz/) that broke the path code,
// each reduced to the smallest case that shows the fault.
//
// A test whose fault is still open carries the DISABLED_ prefix (it would
// fail, or never finish, in the normal test run); the prefix goes when the
// fault is mended.  Run them with --gtest_also_run_disabled_tests.
#include <gtest/gtest.h>

#include <lattix/shapes.h>
#include <lattix/simple_path.h>

#include <cstdint>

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
TEST(FuzzRegression, RemoveZeroSizeCurvesAfterClosedMoveDoesNotHang) {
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

// A line appended after a closed figure without a move of its own:
//
//   move (0, 0)  line (1, 0)  line|close (1, 1)  line (2, 2)
//
// (MoveTo, LineTo, LineTo, CloseFigure, LineTo: only the builders.)  Reverse
// carries every close flag of a figure to the figure's new last node, so the
// triangle with a line hanging off it comes back as a closed quadrilateral
// through (2, 2), and reversing again does not restore the path, although
// Reverse promises both the same shape and the exact round trip.
TEST(FuzzRegression, ReverseTwiceKeepsNodesAfterClose) {
  SimplePath path;
  path.MoveTo(DPoint{0.0, 0.0});
  path.LineTo(DPoint{1.0, 0.0});
  path.LineTo(DPoint{1.0, 1.0});
  path.CloseFigure();
  path.LineTo(DPoint{2.0, 2.0});
  const std::uint32_t types[] = {PathElementMove, PathElementLine,
                                 PathElementLine | kPathCloseFlag, PathElementLine};
  const DPoint points[] = {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {2.0, 2.0}};

  path.Reverse();
  path.Reverse();
  ASSERT_EQ(path.get_Size(), 4u);
  int i = 0;
  for (TListIterator it = path.Begin(); it != path.End(); it = it.Next(), ++i) {
    EXPECT_EQ(it->type, types[i]) << "node " << i;
    EXPECT_EQ(it->point.x, points[i].x) << "node " << i;
    EXPECT_EQ(it->point.y, points[i].y) << "node " << i;
  }
}

}  // namespace
}  // namespace Lattix
