// Helpers shared by the curve-class tests: curve construction from plain
// points, independent reference evaluations in long double, and gtest
// predicates that print both sides.
#ifndef LATTIX_TESTS_CURVES_CURVE_TEST_SUPPORT_H
#define LATTIX_TESTS_CURVES_CURVE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "curves/bezier2.h"
#include "curves/bezier3.h"
#include "curves/conic.h"
#include "curves/curve.h"
#include "curves/segment.h"

namespace Lattix::curve_test {

inline EPoint P(double x, double y) { return FreshPoint(x, y); }
inline EV T(double t) { return EV(t, 0.0); }

inline TSegment Seg(double x0, double y0, double x1, double y1) {
  return TSegment(P(x0, y0), P(x1, y1));
}
// Path order: start, control, end.
inline TBezier2 Quad(double x0, double y0, double kx, double ky, double x1, double y1) {
  return TBezier2(P(x0, y0), P(x1, y1), P(kx, ky));
}
// Path order: start, c1, c2, end.
inline TBezier3 Cubic(double x0, double y0, double ax, double ay, double bx, double by, double x1,
                      double y1) {
  return TBezier3(P(x0, y0), P(x1, y1), P(ax, ay), P(bx, by));
}
// Path order: start, control, end, weight.
inline TConic Conic(double x0, double y0, double kx, double ky, double x1, double y1, double w) {
  return TConic(P(x0, y0), P(x1, y1), P(kx, ky), EV(w));
}
// The quarter of the unit circle from (1, 0) to (0, 1).
inline TConic QuarterCircle() { return Conic(1, 0, 1, 1, 0, 1, std::sqrt(0.5)); }

struct LPoint {
  long double x, y;
};

// The curve's point at t computed independently in long double from its
// defining points (Bernstein form; rational for the conic).
inline LPoint Reference(const TCurve& c, long double t) {
  const long double s = 1.0L - t;
  const EPoint& a = c.Start();
  const EPoint& b = c.End();
  switch (c.GetTypeRank()) {
    case kRankSegment:
      return {s * a.x.v + t * b.x.v, s * a.y.v + t * b.y.v};
    case kRankBezier2: {
      const EPoint& k = static_cast<const TBezier2&>(c).Control();
      return {s * s * a.x.v + 2 * s * t * k.x.v + t * t * b.x.v,
              s * s * a.y.v + 2 * s * t * k.y.v + t * t * b.y.v};
    }
    case kRankConic: {
      const TConic& q = static_cast<const TConic&>(c);
      const long double w = q.Weight().v;
      const EPoint& k = q.Control();
      const long double d = s * s + 2 * s * t * w + t * t;
      return {(s * s * a.x.v + 2 * s * t * w * k.x.v + t * t * b.x.v) / d,
              (s * s * a.y.v + 2 * s * t * w * k.y.v + t * t * b.y.v) / d};
    }
    default: {
      const TBezier3& q = static_cast<const TBezier3&>(c);
      const EPoint& c1 = q.Control1();
      const EPoint& c2 = q.Control2();
      return {s * s * s * a.x.v + 3 * s * s * t * c1.x.v + 3 * s * t * t * c2.x.v + t * t * t * b.x.v,
              s * s * s * a.y.v + 3 * s * s * t * c1.y.v + 3 * s * t * t * c2.y.v + t * t * t * b.y.v};
    }
  }
}

// Distance from the long-double reference point of c at t to q.
inline double DistanceToReference(const TCurve& c, long double t, const EPoint& q) {
  const LPoint r = Reference(c, t);
  return static_cast<double>(std::hypot(r.x - q.x.v, r.y - q.y.v));
}

// True when p lies within its own error bound (plus slack) of the reference
// point at t.
inline ::testing::AssertionResult NearReference(const TCurve& c, long double t, const EPoint& p,
                                                double slack = 0.0) {
  const LPoint r = Reference(c, t);
  const double dx = static_cast<double>(std::fabs(r.x - p.x.v));
  const double dy = static_cast<double>(std::fabs(r.y - p.y.v));
  if (dx <= p.x.e + slack && dy <= p.y.e + slack) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "at t=" << static_cast<double>(t) << " point (" << p.x.v << " +-" << p.x.e << ", "
         << p.y.v << " +-" << p.y.e << ") vs reference (" << static_cast<double>(r.x) << ", "
         << static_cast<double>(r.y) << "), slack " << slack;
}

// Distance from q to the nearest of n + 1 evenly spaced reference points, then
// refined by a ternary search around it: the distance from q to the curve.
inline double DistanceToCurve(const TCurve& c, double qx, double qy, int n = 2000) {
  long double best = 1e300L, bestT = 0;
  for (int i = 0; i <= n; ++i) {
    const long double t = static_cast<long double>(i) / n;
    const LPoint r = Reference(c, t);
    const long double d = std::hypot(r.x - qx, r.y - qy);
    if (d < best) {
      best = d;
      bestT = t;
    }
  }
  long double lo = std::max(0.0L, bestT - 1.0L / n), hi = std::min(1.0L, bestT + 1.0L / n);
  for (int i = 0; i < 200; ++i) {
    const long double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    const LPoint r1 = Reference(c, m1), r2 = Reference(c, m2);
    if (std::hypot(r1.x - qx, r1.y - qy) < std::hypot(r2.x - qx, r2.y - qy)) {
      hi = m2;
    } else {
      lo = m1;
    }
  }
  const LPoint r = Reference(c, (lo + hi) / 2);
  return static_cast<double>(std::min(best, std::hypot(r.x - qx, r.y - qy)));
}

// Length of the reference polyline through n + 1 evenly spaced points.
inline double PolylineLength(const TCurve& c, int n = 200000) {
  long double sum = 0;
  LPoint prev = Reference(c, 0);
  for (int i = 1; i <= n; ++i) {
    const LPoint q = Reference(c, static_cast<long double>(i) / n);
    sum += std::hypot(q.x - prev.x, q.y - prev.y);
    prev = q;
  }
  return static_cast<double>(sum);
}

// The length of the reference polylines through n + 1, 2n + 1 and 4n + 1
// evenly spaced points, extrapolated twice (a chord polyline falls short of
// the arc by a term in 1/n^2): close to the arc length itself.  spread is
// the difference between the two extrapolations, a measure of how far the
// result may still be off (large near cusps, where the polyline converges
// slowly).
inline double ExtrapolatedPolylineLength(const TCurve& c, int n, double& spread) {
  const long double l1 = PolylineLength(c, n);
  const long double l2 = PolylineLength(c, 2 * n);
  const long double l4 = PolylineLength(c, 4 * n);
  const long double r1 = (4 * l2 - l1) / 3;
  const long double r2 = (4 * l4 - l2) / 3;
  spread = static_cast<double>(std::fabs(r2 - r1));
  return static_cast<double>(r2 + (r2 - r1) / 15);
}

// Integral of y dx along the reference polyline (trapezoids).
inline double PolylineAreaTerm(const TCurve& c, int n = 200000) {
  long double sum = 0;
  LPoint prev = Reference(c, 0);
  for (int i = 1; i <= n; ++i) {
    const LPoint q = Reference(c, static_cast<long double>(i) / n);
    sum += (q.x - prev.x) * (q.y + prev.y) * 0.5L;
    prev = q;
  }
  return static_cast<double>(sum);
}

// An owned copy of a curve of any class (heap storage of GetSize bytes).
struct CurveDeleter {
  void operator()(TCurve* c) const {
    if (c != nullptr) {
      c->~TCurve();
      ::operator delete(static_cast<void*>(c));
    }
  }
};
using CurvePtr = std::unique_ptr<TCurve, CurveDeleter>;
inline CurvePtr Clone(const TCurve& c) {
  void* mem = ::operator new(c.GetSize());
  TCurve* copy = c.ConstructAt(mem);
  c.CopyTo(*copy);
  return CurvePtr(copy);
}
inline CurvePtr Empty(const TCurve& c) {
  void* mem = ::operator new(c.GetSize());
  return CurvePtr(c.ConstructAt(mem));
}

inline std::string Describe(const TCurve& c) {
  std::string s;
  const auto pt = [&s](const EPoint& p) {
    s += "(" + std::to_string(p.x.v) + "," + std::to_string(p.y.v) + ")";
  };
  pt(c.Start());
  EPoint ctrl[2];
  const int n = c.GetControlPoints(ctrl);
  for (int i = 0; i < n; ++i) {
    s += " ";
    pt(ctrl[i]);
  }
  s += " ";
  pt(c.End());
  if (c.GetTypeRank() == kRankConic) {
    s += " w=" + std::to_string(static_cast<const TConic&>(c).Weight().v);
  }
  return s;
}

}  // namespace Lattix::curve_test

#endif  // LATTIX_TESTS_CURVES_CURVE_TEST_SUPPORT_H
