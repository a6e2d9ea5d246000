// Helpers shared by the shape-building tests: node listings, conic elements,
// polygon areas.
#ifndef LATTIX_TESTS_PATH_SHAPES_TEST_SUPPORT_H
#define LATTIX_TESTS_PATH_SHAPES_TEST_SUPPORT_H

#include <lattix/simple_path.h>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace Lattix {

inline std::ostream& operator<<(std::ostream& os, const DPoint& p) {
  return os << "(" << p.x << ", " << p.y << ")";
}

namespace shapes_test {

inline std::vector<PathElement> Nodes(const SimplePath& path) {
  std::vector<PathElement> out;
  for (TListIterator it = path.Begin(); it != path.End(); ++it) out.push_back(*it);
  return out;
}

// One conic element of a path: its start (the node before it) and its five
// nodes.
struct Conic {
  DPoint start;
  double weight;
  double rotation;
  DPoint centre;
  DPoint radii;
  DPoint control;
  DPoint end;
};

inline std::vector<Conic> Conics(const SimplePath& path) {
  const std::vector<PathElement> n = Nodes(path);
  std::vector<Conic> out;
  for (std::size_t i = 1; i + 4 < n.size(); ++i) {
    if (n[i].Code() != PathElementConic) continue;
    out.push_back(Conic{n[i - 1].point, n[i].point.x, n[i].point.y, n[i + 1].point,
                        n[i + 2].point, n[i + 3].point, n[i + 4].point});
    i += 4;
  }
  return out;
}

// Distance of p from the ellipse (centre, radii, rotation) measured as
// | |q| - 1 | with q the point in the ellipse's unit-circle frame.
inline double UnitCircleDeviation(const DPoint& p, const DPoint& centre, const DPoint& radii,
                                  double rotation) {
  const double c = std::cos(rotation);
  const double s = std::sin(rotation);
  const double dx = p.x - centre.x;
  const double dy = p.y - centre.y;
  const double x = (dx * c + dy * s) / radii.x;
  const double y = (dy * c - dx * s) / radii.y;
  return std::fabs(std::hypot(x, y) - 1.0);
}

// Signed area (y up, counter-clockwise positive) of the polygons through the
// nodes of each figure of a path of lines, each closed back to its start.
inline double PolygonArea(const SimplePath& path) {
  const std::vector<PathElement> n = Nodes(path);
  double area = 0.0;
  std::size_t i = 0;
  while (i < n.size()) {
    std::size_t j = i + 1;
    while (j < n.size() && !n[j].IsMove()) ++j;
    for (std::size_t k = i; k < j; ++k) {
      const DPoint& a = n[k].point;
      const DPoint& b = n[k + 1 < j ? k + 1 : i].point;
      area += a.x * b.y - b.x * a.y;
    }
    i = j;
  }
  return area * 0.5;
}

inline void ExpectPointNear(const DPoint& actual, const DPoint& expected, double tol,
                            const char* what = "") {
  EXPECT_NEAR(actual.x, expected.x, tol) << what << ": " << actual << " vs " << expected;
  EXPECT_NEAR(actual.y, expected.y, tol) << what << ": " << actual << " vs " << expected;
}

inline bool AllFinite(const SimplePath& path) {
  for (const PathElement& e : Nodes(path)) {
    if (!std::isfinite(e.point.x) || !std::isfinite(e.point.y)) return false;
  }
  return true;
}

}  // namespace shapes_test
}  // namespace Lattix

#endif  // LATTIX_TESTS_PATH_SHAPES_TEST_SUPPORT_H
