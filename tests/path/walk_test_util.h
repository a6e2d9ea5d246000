// Helpers for the path-walking tests: raw path construction, node positions,
// independent curve evaluation and seeded random paths.
#ifndef LATTIX_TESTS_PATH_WALK_TEST_UTIL_H
#define LATTIX_TESTS_PATH_WALK_TEST_UTIL_H

#include <lattix/geometry.h>
#include <lattix/simple_path.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

#include "path/model_test_util.h"

namespace Lattix::walk_test {

// Short names for type words in the tables.
inline constexpr std::uint32_t M = 8, L = 1, C = 2, Q = 4, K = 16, CL = 0x20;

struct RawNode {
  std::uint32_t type;
  double x;
  double y;
};

// Appends the nodes as they stand (no builder logic) and records their codes
// as curve types.
inline void AppendRaw(SimplePath& p, std::initializer_list<RawNode> nodes) {
  for (const RawNode& n : nodes) {
    p.AddElement(n.type, DPoint{n.x, n.y});
    p.AddCurveTypes(n.type);
  }
}
inline void AppendRaw(SimplePath& p, const std::vector<RawNode>& nodes) {
  for (const RawNode& n : nodes) {
    p.AddElement(n.type, DPoint{n.x, n.y});
    p.AddCurveTypes(n.type);
  }
}

// Index of a position in the list; the size for the end.
inline int IndexOf(const SimplePath& p, TListIterator pos) {
  int i = 0;
  for (TListIterator it = p.Begin(); it != p.End(); it = it.Next(), ++i) {
    if (it == pos) return i;
  }
  return pos == p.End() ? i : -1;
}

inline TListIterator At(const SimplePath& p, int index) {
  TListIterator it = p.Begin();
  for (int i = 0; i < index; ++i) it = it.Next();
  return it;
}

// Independent evaluations of the curve kinds (Bernstein form).
inline DPoint Quad(const DPoint& p0, const DPoint& k, const DPoint& p1, double t) {
  const double u = 1.0 - t;
  return DPoint{u * u * p0.x + 2 * u * t * k.x + t * t * p1.x,
                u * u * p0.y + 2 * u * t * k.y + t * t * p1.y};
}
inline DPoint Cubic(const DPoint& p0, const DPoint& c1, const DPoint& c2, const DPoint& p1,
                    double t) {
  const double u = 1.0 - t;
  const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return DPoint{a * p0.x + b * c1.x + c * c2.x + d * p1.x,
                a * p0.y + b * c1.y + c * c2.y + d * p1.y};
}
inline DPoint Rational(const DPoint& p0, const DPoint& k, const DPoint& p1, double w,
                       double t) {
  const double u = 1.0 - t;
  const double a = u * u, b = 2 * u * t * w, c = t * t;
  const double den = a + b + c;
  return DPoint{(a * p0.x + b * k.x + c * p1.x) / den, (a * p0.y + b * k.y + c * p1.y) / den};
}

// Calls f(point) for `samples` + 1 points along every element of the path,
// closing segments included (a segment is sampled at its ends only).
template <class F>
void SampleCurves(const SimplePath& p, int samples, F&& f) {
  DPoint start{0, 0}, cur{0, 0};
  for (TListIterator it = p.Begin(); it != p.End();) {
    const std::uint32_t code = it->Code();
    if (code == PathElementMove) {
      start = cur = it->point;
      f(cur);
      it = it.Next();
    } else if (code == PathElementLine) {
      cur = it->point;
      f(cur);
      if (it->IsClosed()) cur = start;
      it = it.Next();
    } else {
      const int n = code == PathElementCubic ? 3 : code == PathElementQuadratic ? 2 : 5;
      TListIterator e[5];
      for (int i = 0; i < n; ++i, it = it.Next()) e[i] = it;
      for (int s = 0; s <= samples; ++s) {
        const double t = static_cast<double>(s) / samples;
        if (code == PathElementCubic) {
          f(Cubic(cur, e[0]->point, e[1]->point, e[2]->point, t));
        } else if (code == PathElementQuadratic) {
          f(Quad(cur, e[0]->point, e[1]->point, t));
        } else {
          f(Rational(cur, e[3]->point, e[4]->point, e[0]->point.x, t));
        }
      }
      cur = e[n - 1]->point;
      if (e[n - 1]->IsClosed()) cur = start;
    }
  }
}

// A seeded random path of `figures` figures mixing every element kind, some
// closed.  Conics have weights in (0.2, 0.95) and no ellipse data, or, with
// ellipseData, half of them arbitrary (not matching) ellipse data, which only
// suits tests that do not measure them.  Coordinates in [-100, 100].
inline std::vector<RawNode> RandomPathNodes(std::mt19937& rng, int figures, int maxElements,
                                            bool ellipseData = false) {
  std::uniform_real_distribution<double> coord(-100.0, 100.0);
  std::uniform_real_distribution<double> weight(0.2, 0.95);
  std::uniform_int_distribution<int> kind(0, 3);
  std::uniform_int_distribution<int> count(1, maxElements);
  std::bernoulli_distribution coin(0.5);
  std::vector<RawNode> out;
  for (int f = 0; f < figures; ++f) {
    out.push_back({M, coord(rng), coord(rng)});
    const int n = count(rng);
    for (int e = 0; e < n; ++e) {
      switch (kind(rng)) {
        case 0:
          out.push_back({L, coord(rng), coord(rng)});
          break;
        case 1:
          out.push_back({Q, coord(rng), coord(rng)});
          out.push_back({Q, coord(rng), coord(rng)});
          break;
        case 2:
          for (int i = 0; i < 3; ++i) out.push_back({C, coord(rng), coord(rng)});
          break;
        default: {
          const bool known = coin(rng) && ellipseData;
          out.push_back({K, weight(rng), known ? 0.3 : 0.0});
          out.push_back({K, known ? coord(rng) : 0.0, known ? coord(rng) : 0.0});
          out.push_back({K, known ? 5.0 : -1.0, known ? 3.0 : -1.0});
          out.push_back({K, coord(rng), coord(rng)});
          out.push_back({K, coord(rng), coord(rng)});
          break;
        }
      }
    }
    if (coin(rng)) out.back().type |= CL;
  }
  return out;
}

}  // namespace Lattix::walk_test

#endif  // LATTIX_TESTS_PATH_WALK_TEST_UTIL_H
