// Test helpers shared by the path-model tests: printers for the value types
// and a dump of a path's nodes.
#ifndef LATTIX_TESTS_PATH_MODEL_TEST_UTIL_H
#define LATTIX_TESTS_PATH_MODEL_TEST_UTIL_H

#include <lattix/geometry.h>
#include <lattix/simple_path.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace Lattix {

// Turns paths and geometry values into plain values that tests can compare exactly and GoogleTest
// can print. Nodes and TypeWords walk a path from Begin to End and copy what they read, in path
// order.
inline void PrintTo(const DPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const DRect& r, std::ostream* os) {
  if (r.IsEmpty()) {
    *os << "DRect{empty}";
  } else {
    *os << "DRect{" << r.xmin << ", " << r.ymin << ", " << r.xmax << ", " << r.ymax << "}";
  }
}
inline bool operator==(const DPoint& a, const DPoint& b) { return a.x == b.x && a.y == b.y; }
// Equal sides, or both empty.
inline bool SameRect(const DRect& a, const DRect& b) {
  // Two empty rectangles match even if their stored sides differ; one empty and one not never
  // match.
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  return a.xmin == b.xmin && a.ymin == b.ymin && a.xmax == b.xmax && a.ymax == b.ymax;
}

struct NodeView {
  std::uint32_t type;
  double x;
  double y;
  // Compares all three members exactly, without tolerance, so a NaN coordinate makes a node
  // unequal even to itself.
  bool operator==(const NodeView&) const = default;
};
// std::hex stays set on the stream, so std::dec follows to keep later integers decimal.
inline void PrintTo(const NodeView& n, std::ostream* os) {
  *os << "{0x" << std::hex << n.type << std::dec << ", " << n.x << ", " << n.y << "}";
}

inline std::vector<NodeView> Nodes(const SimplePath& p) {
  std::vector<NodeView> out;
  for (TListIterator it = p.Begin(); it != p.End(); ++it) {
    out.push_back(NodeView{it->type, it->point.x, it->point.y});
  }
  return out;
}

// Leaves out the points, so rounding in coordinates cannot affect a comparison.
inline std::vector<std::uint32_t> TypeWords(const SimplePath& p) {
  std::vector<std::uint32_t> out;
  for (TListIterator it = p.Begin(); it != p.End(); ++it) out.push_back(it->type);
  return out;
}

}  // namespace Lattix

#endif  // LATTIX_TESTS_PATH_MODEL_TEST_UTIL_H
