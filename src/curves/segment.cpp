// The straight segment: every operation of the curve interface in closed form.
#include "curves/segment.h"

#include <lattix/simple_path.h>

#include <new>
#include <utility>

#include "curves/curve_common.h"
#include "curves/curve_pool.h"

namespace Lattix {

using curve_common::SameValues;
using curve_detail::PointsMatch;

// The cast is unchecked: dst must be a TSegment.
void TSegment::CopyTo(TCurve& dst) const noexcept {
  TSegment& d = static_cast<TSegment&>(dst);
  d.m_start = m_start;
  d.m_end = m_end;
}

EPoint TSegment::PointAt(const EV& t) const noexcept {
  // The ends themselves at the exact end parameters: x0 + 1*(x1 - x0) need
  // not give x1, and callers compare these points bit for bit.
  if (t.e == 0.0) {
    if (t.v == 0.0) return m_start;
    if (t.v == 1.0) return m_end;
  }
  // Interpolates each coordinate from the start, carrying the bounds of the ends and of t. t is
  // not clamped: values outside [0, 1] give points on the extended line, which GetParameter relies
  // on.
  return EPoint{m_start.x + (m_end.x - m_start.x) * t, m_start.y + (m_end.y - m_start.y) * t};
}

// Both halves get the same point p, so they join without a gap. The ends are copied first so that
// first or second may be this very segment. Either output may be null when only one half is
// wanted.
void TSegment::SplitAt(const EV& t, TCurve* first, TCurve* second) const noexcept {
  const EPoint p = Refreshed(PointAt(t));
  const EPoint s = m_start;
  const EPoint e = m_end;
  if (first != nullptr) static_cast<TSegment*>(first)->Set(s, p);
  if (second != nullptr) static_cast<TSegment*>(second)->Set(p, e);
}

void TSegment::SubCurve(const EV&, const EV&, const EPoint& p0, const EPoint& p1,
                        TCurve& out) const noexcept {
  // The parameters are ignored and the given end points are taken as they are, so the caller must
  // pass points that belong to them.
  static_cast<TSegment&>(out).Set(p0, p1);
}

bool TSegment::AsSegment(TSegment* out, bool) const noexcept {
  // A null out just asks whether the curve is a segment.
  if (out != nullptr && out != this) out->Set(m_start, m_end);
  return true;
}

namespace {

// The smaller and the larger of the start's and the end's coordinate; on a
// tie the start's.
void AxisSpan(const EV& start, const EV& end, EV& lo, EV& hi) noexcept {
  // Only the values are compared; each chosen coordinate brings its own bound along.
  if (end.v < start.v) {
    lo = end;
    hi = start;
  } else if (end.v > start.v) {
    lo = start;
    hi = end;
  } else {
    lo = hi = start;
  }
}

}  // namespace

void TSegment::GetHullBounds(EValueRect& box) const noexcept {
  AxisSpan(m_start.x, m_end.x, box.xmin, box.xmax);
  AxisSpan(m_start.y, m_end.y, box.ymin, box.ymax);
}

// A segment fills its hull from corner to corner, so the hull box is already the tight one.
void TSegment::GetBounds(EValueRect& box) const noexcept { GetHullBounds(box); }

void TSegment::GetChordBox(EPoint corners[4]) const noexcept {
  // The box around a straight chord has no width, so each end stands for two neighbouring corners.
  corners[0] = m_start;
  corners[1] = m_start;
  corners[2] = m_end;
  corners[3] = m_end;
}

// Projects p on the line, t = ((p - start) . d) / |d|^2, and accepts t if the point there matches
// p. From (0,0) to (4,2), p = (2,1) gives 10/20 = 0.5 and matches; p = (1,3) also gives 0.5 but
// lies off the line, so the result is 0. With a capacity of 0 the result is returned without
// writing t.
int TSegment::GetParameter(const EPoint& p, EV* t, int capacity, unsigned flags) const noexcept {
  const bool strict = (flags & kParamStrict) != 0;
  const double dxv = m_end.x.v - m_start.x.v;
  const double dyv = m_end.y.v - m_start.y.v;
  const EV dx(dxv);
  const EV dy(dyv);
  const double adx = dxv < 0.0 ? -dxv : dxv;
  const double ady = dyv < 0.0 ? -dyv : dyv;
  const double ex = dx.e;
  const double ey = dy.e;
  const double lv = dxv * dxv + dyv * dyv;
  const double le = ady * ey + (ady + ey) * ey + (adx + ex) * ex + adx * ex;
  // When the error of the squared length reaches the squared length itself, the division below
  // would mean nothing. Coinciding ends, with lv = 0, land here too.
  if (le >= (lv < 0.0 ? -lv : lv)) {
    // A point-like segment: only its ends can be found.
    if (PointsMatch(p, m_start, strict)) {
      if (capacity > 0) t[0] = kEvZero;
      return 1;
    }
    if (PointsMatch(p, m_end, strict)) {
      if (capacity > 0) t[0] = kEvOne;
      return 1;
    }
    return 0;
  }
  const EV u = p.y - m_start.y;
  const EV w = p.x - m_start.x;
  const EV n = dy * u + w * dx;
  const EV tt = n / EV(lv, le);
  // Written before the match is known, so t[0] counts only when the return value is 1.
  if (capacity > 0) t[0] = tt;
  const EPoint q = PointAt(tt);
  // With this flag a parameter outside [0, 1] passes only if its point still matches the nearer
  // end. Without it points on the extended line are found as well: on (0,0) to (4,2), p = (8,4)
  // gives t = 2.
  if ((flags & kParamEndRange) != 0) {
    if (tt.v < 0.0 && !PointsMatch(q, m_start, strict)) return 0;
    if (tt.v > 1.0 && !PointsMatch(q, m_end, strict)) return 0;
  }
  return PointsMatch(q, p, strict) ? 1 : 0;
}

TCurve* TSegment::ConstructAt(void* storage) const noexcept {
  return storage != nullptr ? new (storage) TSegment() : nullptr;
}

double TSegment::GetApproxLength() const noexcept {
  const double dx = m_start.x.v - m_end.x.v;
  const double dy = m_start.y.v - m_end.y.v;
  // The sum of the absolute differences needs no square root. It is at least the true length and
  // at most about 1.42 times it: differences of 3 and 4 give 7 for a length of 5.
  return (dx < 0.0 ? -dx : dx) + (dy < 0.0 ? -dy : dy);
}

EV TSegment::GetApproxLengthE() const noexcept {
  return EV(GetApproxLength(), m_start.x.e + m_end.x.e + m_start.y.e + m_end.y.e);
}

bool TSegment::IsSameCurve(const TCurve& other) const noexcept {
  // A different type decides for itself, so its version must not hand a segment back, or the two
  // would call each other forever.
  if (other.GetTypeRank() != kRankSegment) return other.IsSameCurve(*this);
  const EPoint& s = other.Start();
  const EPoint& e = other.End();
  return (PointsMatch(m_start, s, true) && PointsMatch(m_end, e, true)) ||
         (PointsMatch(m_start, e, true) && PointsMatch(m_end, s, true));
}


// The result is a direction, not an ordering: 1 for the same ends, -1 for swapped ends, 0 for
// anything else. The forward test runs first, so a segment whose two ends are equal compares as 1
// with itself.
int TSegment::Compare(const TCurve& other) const noexcept {
  if (other.GetTypeRank() != kRankSegment) return 0;
  if (SameValues(m_start, other.Start()) && SameValues(m_end, other.End())) return 1;
  if (SameValues(m_start, other.End()) && SameValues(m_end, other.Start())) return -1;
  return 0;
}

// A straight line never turns back in y, so there is nothing to split and the outputs stay
// untouched.
int TSegment::SplitYMonotone(TCurve**, int*) const noexcept { return 0; }

// Solves for t from the y values, then takes x there: from (0,0) to (20,10), y = 2.5 gives t =
// 0.25 and x = 5. A t just outside [0, 1] but within its own bound snaps to the end's x. When the
// result is false, x is not written.
bool TSegment::XAtY(const EPoint& p, EV& x) const noexcept {
  const double gv = m_end.y.v - m_start.y.v;
  if (gv != 0.0) {
    const EV u(p.y.v - m_start.y.v);
    const EV t = u / EV(gv);
    if (t.v >= 0.0 && t.v <= 1.0) {
      x = m_start.x + (m_end.x - m_start.x) * t;
    } else if ((t.v < 0.0 ? -t.v : t.v) > t.e) {
      const double d1 = t.v - 1.0;
      if ((d1 < 0.0 ? -d1 : d1) <= t.e) {
        x = m_end.x;
      } else {
        return false;
      }
    } else {
      x = m_start.x;
    }
    return true;
  }
  // Level segment: p must lie on it; beyond an end the end's x.
  EV t;
  // Called without kParamEndRange so that points past an end but on the line are still found; the
  // branches below then choose the end.
  if (GetParameter(p, &t, 1, kParamStrict) == 0) return false;
  if (t.v < 0.0) {
    x = m_start.x;
  } else if (t.v > 1.0) {
    x = m_end.x;
  } else {
    x = p.x;
  }
  return true;
}

int TSegment::CrossAxisLine(bool horizontal, const double& c, EV* coord, EV* t) const noexcept {
  // u across the line, w along it.
  const EV& u0 = horizontal ? m_start.y : m_start.x;
  const EV& u1 = horizontal ? m_end.y : m_end.x;
  const EV& w0 = horizontal ? m_start.x : m_start.y;
  const EV& w1 = horizontal ? m_end.x : m_end.y;
  const double g = u1.v - u0.v;
  // A segment parallel to the line has no single crossing: -1 says it lies on the line, 0 that it
  // misses it.
  if (g == 0.0) return c == u1.v ? -1 : 0;
  const EV tau = EV(c - u0.v) / EV(g);
  // Leaves room for rounding at both ends: a crossing is refused only when tau is outside [0, 1]
  // by more than its bound. Nothing is clamped, so coord and t may lie slightly past an end. For a
  // horizontal line at c = 3 and a segment from (0,1) to (8,5), tau is 2/4 and coord is 4.
  if (CertainlyNegative(tau) || tau.v - 1.0 > tau.e) return 0;
  coord[0] = w0 + EV(w1.v - w0.v) * tau;
  if (t != nullptr) t[0] = tau;
  return 1;
}

void TSegment::DerivativeAt(const EV&, EPoint& d) const noexcept {
  // The same vector for every t. It is built from the plain values, so the bounds of the end
  // points do not enter.
  d = EPoint{EV(m_end.x.v - m_start.x.v), EV(m_end.y.v - m_start.y.v)};
}

void TSegment::SecondDerivativeAt(const EV&, EPoint& d) const noexcept {
  d = EPoint{kEvZero, kEvZero};
}

void TSegment::ThirdDerivativeAt(const EV&, EPoint& d) const noexcept {
  d = EPoint{kEvZero, kEvZero};
}

void TSegment::ResetErrors() noexcept {
  m_start = Refreshed(m_start);
  m_end = Refreshed(m_end);
}

EV TSegment::GetAreaTerm() const noexcept {
  // The signed area between the segment and the x axis: (0,0) to (4,2) gives 4, and the reversed
  // segment -4. Summed round a closed outline, the parts outside it cancel.
  return kEvHalf * ((m_end.x - m_start.x) * (m_start.y + m_end.y));
}

void TSegment::Reverse() noexcept { std::swap(m_start, m_end); }

TCurve* TSegment::NewFromPool(TCurvePool& pools) const noexcept { return pools.NewSegment(); }

void TSegment::ReleaseToPool(TCurvePool& pools) noexcept { pools.ReleaseSegment(this); }

// The two ends are not counted as control points, and a segment has no others.
int TSegment::GetControlPoints(EPoint*) const noexcept { return 0; }

void TSegment::SetControlPoints(const EPoint*) noexcept {}

void TSegment::AppendToPath(SimplePath& path) const noexcept {
  // Adds only the end, so the path must already stand at the start.
  path.LineTo(DPoint{m_end.x.v, m_end.y.v});
}

EPoint TSegment::GetControlCentroid() const noexcept {
  return EPoint{kEvHalf * (m_start.x + m_end.x), kEvHalf * (m_start.y + m_end.y)};
}

EV TSegment::GetLength() const noexcept {
  return EPoint::Length(EPoint{m_end.x - m_start.x, m_end.y - m_start.y});
}

// Cuts two overlapping segments into the piece before the overlap, the overlap and the piece after
// it. On true the caller receives three pool segments, some possibly of zero length where ends
// coincide. On false the three pointers are untouched, and code is 0 for no overlap or
// kRelationNoMemory.
bool TSegment::SplitOverlap(bool reverseThis, TCurve& other, bool reverseOther, bool,
                            TCurvePool& pools, TCurve*& before, TCurve*& common,
                            TCurve*& after, int& code) noexcept {
  code = 0;
  if (other.GetTypeRank() != kRankSegment) return false;
  TSegment& b = static_cast<TSegment&>(other);
  if (reverseThis) Reverse();
  if (reverseOther) b.Reverse();
  // Turns the segments back on every way out, including the early returns. The end points below
  // are copied after the turning, so the pieces follow the turned directions.
  struct Restore {
    TSegment& a;
    TSegment& b;
    bool ra, rb;
    ~Restore() {
      if (ra) a.Reverse();
      if (rb) b.Reverse();
    }
  } restore{*this, b, reverseThis, reverseOther};

  const EPoint a0 = m_start;
  const EPoint a1 = m_end;
  const EPoint b0 = b.m_start;
  const EPoint b1 = b.m_end;

  // Three new segments, all or none.
  auto take3 = [&](TSegment*& s0, TSegment*& s1, TSegment*& s2) {
    s0 = pools.NewSegment();
    s1 = pools.NewSegment();
    s2 = pools.NewSegment();
    // Whatever was obtained goes back to the pool, so a partial failure leaks nothing.
    if (s0 != nullptr && s1 != nullptr && s2 != nullptr) return true;
    pools.ReleaseSegment(s0);
    pools.ReleaseSegment(s1);
    pools.ReleaseSegment(s2);
    code = kRelationNoMemory;
    return false;
  };
  TSegment* pb = nullptr;
  TSegment* pc = nullptr;
  TSegment* pa = nullptr;

  EV tB0, tB1;
  // First case: both ends of B lie on A. With A from 0 to 10 and B from 2 to 6 the parameters are
  // 0.2 and 0.6, and the pieces are 0..2, 2..6 and 6..10.
  const bool hasB0 = GetParameter(b0, &tB0, 1, kParamEndRange) > 0;
  const bool hasB1 = GetParameter(b1, &tB1, 1, kParamEndRange) > 0;
  if (hasB0 && hasB1) {
    // No usable overlap when B is beyond one end of A, runs against A or shrinks to a point on it.
    if ((tB0.v < 0.0 && tB1.v < 0.0) || (tB0.v > 1.0 && tB1.v > 1.0) || tB0.v >= tB1.v) {
      return false;
    }
    if (!take3(pb, pc, pa)) return false;
    SplitAt(tB0, pb, nullptr);
    // SplitAt computes its own point at the parameter; the real end of B replaces it so that the
    // piece meets the common stretch exactly.
    pb->m_end = b0;
    SplitAt(tB1, nullptr, pa);
    pa->m_start = b1;
    if (tB0.v < 0.0) {
      pb->Reverse();  // now B0 .. A0, a piece of B
      if (tB1.v > 1.0) {
        pa->Reverse();
        pc->Set(a0, a1);
        code = kRelationAInsideB;
      } else {
        pc->Set(a0, b1);
        code = kRelationBStartsFirst;
      }
    } else if (tB1.v > 1.0) {
      pa->Reverse();  // now A1 .. B1, a piece of B
      pc->Set(b0, a1);
      code = kRelationAStartsFirst;
    } else {
      pc->Set(b0, b1);
      code = kRelationBInsideA;
    }
    before = pb;
    common = pc;
    after = pa;
    return true;
  }

  // first's piece before s0 (at tS on first), the stretch s0 .. f1, and
  // second's piece after f1 (at tF on second).
  auto cut = [&](const TSegment& first, const TSegment& second, const EV& tS, const EV& tF,
                 const EPoint& s0, const EPoint& f1, int relation) {
    if (!take3(pb, pc, pa)) return false;
    first.SplitAt(tS, pb, nullptr);
    pb->m_end = s0;
    second.SplitAt(tF, nullptr, pa);
    pa->m_start = f1;
    pc->Set(s0, f1);
    before = pb;
    common = pc;
    after = pa;
    code = relation;
    return true;
  };

  EV tA0, tA1;
  // Second case, the roles swapped: both ends of A lie on B, and both outer pieces are cut from B.
  const bool hasA0 = b.GetParameter(a0, &tA0, 1, kParamEndRange) > 0;
  const bool hasA1 = b.GetParameter(a1, &tA1, 1, kParamEndRange) > 0;
  if (hasA0 && hasA1) {
    // Written as a negated less-than so that a NaN parameter is refused as well.
    if (!(tA0.v < tA1.v) || (tA0.v < 0.0 && tA1.v < 0.0) || (tA0.v > 1.0 && tA1.v > 1.0)) {
      return false;
    }
    return cut(b, b, tA0, tA1, a0, a1, kRelationAInsideB);
  }
  // What remains is a staggered overlap, which needs exactly one end of each segment on the other.
  // With A from 0 to 10 and B from 6 to 15, the start of B and the end of A qualify, and the
  // pieces are 0..6, 6..10 and 10..15.
  if (hasB0 == hasB1 || hasA0 == hasA1) return false;
  // first starts first and ends within second: second's start s0 lies on
  // first at tS, first's end f1 on second at tF.  first's piece before s0,
  // the common stretch, second's piece after f1.
  auto firstThenSecond = [&](const TSegment& first, const TSegment& second, const EV& tS,
                             const EV& tF, const EPoint& s0, const EPoint& f1, int relation) {
    if (!(curve_detail::InUnitPlain(tS) || curve_detail::InUnitPlain(tF))) return false;
    // Segments that just touch end to start share a point, not a stretch.
    if (PointsEqualWithin(f1, s0)) return false;
    return cut(first, second, tS, tF, s0, f1, relation);
  };
  if (hasB0 && hasA1) return firstThenSecond(*this, b, tB0, tA1, b0, a1, kRelationAStartsFirst);
  if (hasB1 && hasA0) return firstThenSecond(b, *this, tA0, tB1, a0, b1, kRelationBStartsFirst);
  // Left over are two starts or two ends lying on each other's segment, as when A runs from 0 to
  // 10 and B from 6 to -5. Such opposed segments count as no overlap unless the caller asks for
  // one to be reversed.
  return false;
}

}  // namespace Lattix
