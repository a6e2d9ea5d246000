// Independent curve evaluation and distance measures for the flattening
// tests: Bernstein forms evaluated directly, distances found by dense
// sampling and local refinement.
#ifndef LATTIX_TESTS_PATH_FLATTEN_TEST_SUPPORT_H
#define LATTIX_TESTS_PATH_FLATTEN_TEST_SUPPORT_H

#include <lattix/simple_path.h>

#include "path/model_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace Lattix::flatten_test {

enum class Kind { Cubic, Quad, Conic };

// One curve: cubic P0..P3; quadratic P0, P1 (control), P2 (end); conic P0,
// P1 (control), P2 (end) with weight w.
struct TestCurve {
  Kind kind;
  DPoint p[4];
  double w = 1.0;

  DPoint Start() const { return p[0]; }
  DPoint End() const { return kind == Kind::Cubic ? p[3] : p[2]; }

  DPoint At(double t) const {
    const double u = 1.0 - t;
    switch (kind) {
      case Kind::Cubic: {
        const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t,
                     b3 = t * t * t;
        return {b0 * p[0].x + b1 * p[1].x + b2 * p[2].x + b3 * p[3].x,
                b0 * p[0].y + b1 * p[1].y + b2 * p[2].y + b3 * p[3].y};
      }
      case Kind::Quad: {
        const double b0 = u * u, b1 = 2 * u * t, b2 = t * t;
        return {b0 * p[0].x + b1 * p[1].x + b2 * p[2].x,
                b0 * p[0].y + b1 * p[1].y + b2 * p[2].y};
      }
      case Kind::Conic: {
        const double b0 = u * u, b1 = 2 * w * u * t, b2 = t * t;
        const double d = b0 + b1 + b2;
        return {(b0 * p[0].x + b1 * p[1].x + b2 * p[2].x) / d,
                (b0 * p[0].y + b1 * p[1].y + b2 * p[2].y) / d};
      }
    }
    return {0, 0};
  }

  // The same curve run the other way.
  TestCurve Reversed() const {
    TestCurve r = *this;
    if (kind == Kind::Cubic) {
      r.p[0] = p[3];
      r.p[1] = p[2];
      r.p[2] = p[1];
      r.p[3] = p[0];
    } else {
      r.p[0] = p[2];
      r.p[2] = p[0];
    }
    return r;
  }

  // Appends the curve's nodes to path (after its start point).
  void AppendTo(SimplePath& path) const {
    switch (kind) {
      case Kind::Cubic:
        path.BezierTo(p[1], p[2], p[3]);
        break;
      case Kind::Quad:
        path.Bezier2To(p[1], p[2]);
        break;
      case Kind::Conic:
        path.AddElement(PathElementConic, DPoint{w, 0.0});
        path.AddElement(PathElementConic, DPoint{0.0, 0.0});
        path.AddElement(PathElementConic, DPoint{-1.0, -1.0});
        path.AddElement(PathElementConic, p[1]);
        path.AddElement(PathElementConic, p[2]);
        path.AddCurveTypes(PathElementConic);
        path.ResetCachedBounds();
        break;
    }
  }
};

inline double Dist(const DPoint& a, const DPoint& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

inline double DistToSegment(const DPoint& q, const DPoint& a,
                            const DPoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 == 0) return Dist(q, a);
  double t = ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2;
  t = std::clamp(t, 0.0, 1.0);
  return Dist(q, DPoint{a.x + t * dx, a.y + t * dy});
}

// Distance of q from the curve: every local minimum among 2048 samples is
// refined by golden section search, and the best taken (a curve may pass
// near q more than once).
inline double DistToCurve(const TestCurve& c, const DPoint& q) {
  constexpr int kSamples = 2048;
  std::vector<double> d(kSamples + 1);
  for (int i = 0; i <= kSamples; ++i) {
    d[i] = Dist(c.At(static_cast<double>(i) / kSamples), q);
  }
  double best = std::numeric_limits<double>::infinity();
  const double g = (std::sqrt(5.0) - 1) / 2;
  for (int i = 0; i <= kSamples; ++i) {
    best = std::min(best, d[i]);
    const bool localMin = (i == 0 || d[i] <= d[i - 1]) &&
                          (i == kSamples || d[i] <= d[i + 1]);
    if (!localMin) continue;
    double lo = std::max(0.0, (i - 1.0) / kSamples);
    double hi = std::min(1.0, (i + 1.0) / kSamples);
    for (int k = 0; k < 60; ++k) {
      const double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
      if (Dist(c.At(m1), q) < Dist(c.At(m2), q)) {
        hi = m2;
      } else {
        lo = m1;
      }
    }
    best = std::min(best, Dist(c.At(0.5 * (lo + hi)), q));
  }
  return best;
}

inline double DistToPolyline(const std::vector<DPoint>& pts, const DPoint& q) {
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    best = std::min(best, DistToSegment(q, pts[i], pts[i + 1]));
  }
  if (pts.size() == 1) best = Dist(q, pts[0]);
  return best;
}

inline std::vector<DPoint> Points(const SimplePath& path) {
  std::vector<DPoint> out;
  for (TListIterator it = path.Begin(); it != path.End(); ++it) {
    out.push_back(it->point);
  }
  return out;
}

// Structure of a path: every figure begins with a move, every curve element
// is complete (3 cubic, 2 quadratic, 5 conic nodes in a row, after a node),
// no node follows a close-flagged node but a move, and the header's curve
// types include every code present.
inline ::testing::AssertionResult WellFormed(const SimplePath& path) {
  std::uint32_t codes = 0;
  std::uint32_t prevType = 0;
  bool first = true;
  TListIterator it = path.Begin();
  while (it != path.End()) {
    const std::uint32_t code = it->Code();
    codes |= code;
    if (first && code != PathElementMove) {
      return ::testing::AssertionFailure() << "first node is not a move";
    }
    if (!first && (prevType & kPathCloseFlag) && code != PathElementMove) {
      return ::testing::AssertionFailure() << "node after a closed node";
    }
    int run = 1;
    if (code == PathElementCubic) run = 3;
    if (code == PathElementQuadratic) run = 2;
    if (code == PathElementConic) run = 5;
    for (int k = 0; k < run; ++k) {
      if (it == path.End() || it->Code() != code) {
        return ::testing::AssertionFailure() << "curve element cut short";
      }
      prevType = it->type;
      ++it;
    }
    first = false;
  }
  if ((path.get_Flags() & codes) != codes) {
    return ::testing::AssertionFailure()
           << "header curve types 0x" << std::hex << path.get_CurveTypes()
           << " miss codes 0x" << codes;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace Lattix::flatten_test

#endif  // LATTIX_TESTS_PATH_FLATTEN_TEST_SUPPORT_H
