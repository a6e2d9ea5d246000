// Helpers for the rectangle-clip tests: raw paths, independent reference
// clips (Liang-Barsky for segments, Sutherland-Hodgman for polygons), areas
// and lengths of sampled paths, and seeded random inputs.
#ifndef LATTIX_TESTS_TRIANGULATE_CLIP_TEST_SUPPORT_H
#define LATTIX_TESTS_TRIANGULATE_CLIP_TEST_SUPPORT_H

#include <lattix/geometry.h>
#include <lattix/simple_path.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "path/model_test_util.h"
#include "path/walk_test_util.h"

namespace Lattix::clip_test {

using walk_test::AppendRaw;
using walk_test::RawNode;
inline constexpr std::uint32_t M = walk_test::M, L = walk_test::L, C = walk_test::C,
                               Q = walk_test::Q, K = walk_test::K, CL = walk_test::CL;

inline std::string Dump(const SimplePath& p) {
  std::ostringstream os;
  os.precision(17);
  for (TListIterator it = p.Begin(); it != p.End(); it = it.Next()) {
    os << "{0x" << std::hex << it->type << std::dec << ", " << it->point.x << ", "
       << it->point.y << "} ";
  }
  return os.str();
}

inline bool InRect(const DPoint& p, const DRect& r, double tol = 0.0) {
  return p.x >= r.xmin - tol && p.x <= r.xmax + tol && p.y >= r.ymin - tol && p.y <= r.ymax + tol;
}

// The figures of a path as sampled point loops (curves at `samples` steps,
// their start excluded, so consecutive figures' points never repeat), each
// with its closed state.
struct SampledFigure {
  std::vector<DPoint> points;
  bool closed = false;
};
inline std::vector<SampledFigure> SampleFigures(const SimplePath& p, int samples) {
  std::vector<SampledFigure> out;
  DPoint cur{0, 0};
  for (TListIterator it = p.Begin(); it != p.End();) {
    const std::uint32_t code = it->Code();
    if (code == PathElementMove) {
      out.push_back({});
      cur = it->point;
      out.back().points.push_back(cur);
      it = it.Next();
      continue;
    }
    if (out.empty()) out.push_back({});
    SampledFigure& f = out.back();
    bool closed = false;
    if (code == PathElementLine || code > PathElementConic) {
      cur = it->point;
      f.points.push_back(cur);
      closed = it->IsClosed();
      it = it.Next();
    } else {
      const int n = code == PathElementCubic ? 3 : code == PathElementQuadratic ? 2 : 5;
      TListIterator e[5];
      int got = 0;
      for (; got < n && it != p.End() && it->Code() == code; ++got, it = it.Next()) e[got] = it;
      if (got < n) {  // a truncated curve: its nodes as vertices
        for (int i = 0; i < got; ++i) f.points.push_back(e[i]->point);
        cur = e[got - 1]->point;
        closed = e[got - 1]->IsClosed();
      } else {
        for (int s = 1; s <= samples; ++s) {
          const double t = static_cast<double>(s) / samples;
          if (code == PathElementCubic) {
            f.points.push_back(walk_test::Cubic(cur, e[0]->point, e[1]->point, e[2]->point, t));
          } else if (code == PathElementQuadratic) {
            f.points.push_back(walk_test::Quad(cur, e[0]->point, e[1]->point, t));
          } else {
            f.points.push_back(
                walk_test::Rational(cur, e[3]->point, e[4]->point, e[0]->point.x, t));
          }
        }
        f.points.back() = e[n - 1]->point;
        cur = e[n - 1]->point;
        closed = e[n - 1]->IsClosed();
      }
    }
    if (closed) f.closed = true;
  }
  return out;
}

// Signed shoelace area of a point loop (counter-clockwise positive).
inline double LoopArea(const std::vector<DPoint>& pts) {
  double a = 0.0;
  for (std::size_t i = 0, n = pts.size(); i < n; ++i) {
    const DPoint& p = pts[i];
    const DPoint& q = pts[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return 0.5 * a;
}

// Sum of the signed areas of every figure, each read as closed.
inline double PathArea(const SimplePath& p, int samples = 64) {
  double a = 0.0;
  for (const SampledFigure& f : SampleFigures(p, samples)) a += LoopArea(f.points);
  return a;
}

// Independent Sutherland-Hodgman clip of a closed loop to a rectangle.
inline std::vector<DPoint> ReferencePolygonClip(std::vector<DPoint> poly, const DRect& r) {
  for (int side = 0; side < 4; ++side) {
    const auto inside = [&](const DPoint& p) {
      switch (side) {
        case 0: return p.x >= r.xmin;
        case 1: return p.y >= r.ymin;
        case 2: return p.x <= r.xmax;
        default: return p.y <= r.ymax;
      }
    };
    const auto cross = [&](const DPoint& a, const DPoint& b) {
      if (side == 0 || side == 2) {
        const double x = side == 0 ? r.xmin : r.xmax;
        const double t = (x - a.x) / (b.x - a.x);
        return DPoint{x, a.y + t * (b.y - a.y)};
      }
      const double y = side == 1 ? r.ymin : r.ymax;
      const double t = (y - a.y) / (b.y - a.y);
      return DPoint{a.x + t * (b.x - a.x), y};
    };
    std::vector<DPoint> out;
    for (std::size_t i = 0, n = poly.size(); i < n; ++i) {
      const DPoint& a = poly[(i + n - 1) % n];
      const DPoint& b = poly[i];
      if (inside(b)) {
        if (!inside(a)) out.push_back(cross(a, b));
        out.push_back(b);
      } else if (inside(a)) {
        out.push_back(cross(a, b));
      }
    }
    poly.swap(out);
    if (poly.empty()) break;
  }
  return poly;
}

// Area of the reference clip of every figure of the path (curves sampled).
inline double ReferenceClippedArea(const SimplePath& p, const DRect& r, int samples = 64) {
  double a = 0.0;
  for (const SampledFigure& f : SampleFigures(p, samples)) {
    a += LoopArea(ReferencePolygonClip(f.points, r));
  }
  return a;
}

// Independent Liang-Barsky clip: the parameter range of a-b inside r, false
// when it misses.
inline bool ReferenceSegmentRange(const DPoint& a, const DPoint& b, const DRect& r, double& t0,
                                  double& t1) {
  t0 = 0.0;
  t1 = 1.0;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - r.xmin, r.xmax - a.x, a.y - r.ymin, r.ymax - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
  }
  return t0 <= t1;
}

inline double Dist(const DPoint& a, const DPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Total length of the path's segments (curves sampled), closing segments of
// closed figures included.
inline double PathLength(const SimplePath& p, int samples = 64) {
  double len = 0.0;
  for (const SampledFigure& f : SampleFigures(p, samples)) {
    for (std::size_t i = 1; i < f.points.size(); ++i) len += Dist(f.points[i - 1], f.points[i]);
    if (f.closed && f.points.size() > 1) len += Dist(f.points.back(), f.points.front());
  }
  return len;
}

// Length of the part of the path inside r, by the reference segment clip of
// every sampled segment.
inline double ReferenceLengthInside(const SimplePath& p, const DRect& r, int samples = 64) {
  double len = 0.0;
  const auto add = [&](const DPoint& a, const DPoint& b) {
    double t0, t1;
    if (ReferenceSegmentRange(a, b, r, t0, t1)) len += (t1 - t0) * Dist(a, b);
  };
  for (const SampledFigure& f : SampleFigures(p, samples)) {
    for (std::size_t i = 1; i < f.points.size(); ++i) add(f.points[i - 1], f.points[i]);
    if (f.closed && f.points.size() > 1) add(f.points.back(), f.points.front());
  }
  return len;
}

// Points on the curve of every element of the path (on-curve nodes only:
// moves, line ends and curve end points), for containment checks.
template <class F>
void ForEachOnCurvePoint(const SimplePath& p, F&& f) {
  for (TListIterator it = p.Begin(); it != p.End(); it = it.Next()) {
    const std::uint32_t code = it->Code();
    if (code == PathElementMove || code == PathElementLine) {
      f(it->point);
      continue;
    }
    const int n = code == PathElementCubic ? 3 : code == PathElementQuadratic ? 2 : 5;
    for (int i = 1; i < n && it.Next() != p.End(); ++i) it = it.Next();
    f(it->point);
  }
}

// A seeded random closed polygon of n vertices in the box [-s, s]^2 (it may
// cross itself).
inline std::vector<DPoint> RandomPolygon(std::mt19937& rng, int n, double s) {
  std::uniform_real_distribution<double> c(-s, s);
  std::vector<DPoint> pts(static_cast<std::size_t>(n));
  for (DPoint& q : pts) q = DPoint{c(rng), c(rng)};
  return pts;
}

// A seeded random star-shaped polygon of n vertices around the origin, radii
// in [r0, r1]: simple, and concave for most seeds.
inline std::vector<DPoint> RandomStar(std::mt19937& rng, int n, double r0, double r1) {
  std::uniform_real_distribution<double> rad(r0, r1);
  std::vector<DPoint> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 6.283185307179586 * i / n;
    const double r = rad(rng);
    pts.push_back(DPoint{r * std::cos(a), r * std::sin(a)});
  }
  return pts;
}

// Appends the loop as one closed figure built with MoveTo, LineTo, CloseFigure.
inline void AddClosedPolygon(SimplePath& p, const std::vector<DPoint>& pts) {
  p.MoveTo(pts[0]);
  for (std::size_t i = 1; i < pts.size(); ++i) p.LineTo(pts[i]);
  p.CloseFigure();
}

}  // namespace Lattix::clip_test

#endif  // LATTIX_TESTS_TRIANGULATE_CLIP_TEST_SUPPORT_H
