#include "curves/subdivision_intersector.h"

#include <lattix/memory.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "curves/bezier2.h"
#include "curves/bezier3.h"
#include "curves/conic.h"
#include "curves/curve_pool.h"
#include "curves/intersect_exact.h"
#include "curves/intersect_segments.h"
#include "platform/assert.h"

namespace Lattix {
namespace {

static_assert(sizeof(TSegment) <= 256 && sizeof(TBezier2) <= 256 && sizeof(TBezier3) <= 256 &&
                  sizeof(TConic) <= 256,
              "the intersector's inline curve storage is too small");

// Chords are parallel when |cross| is below this many times its bound.
constexpr double kChordParallelFactor = 16.0;

bool IsFinitePoint(const EPoint& p) noexcept {
  return std::isfinite(p.x.v) && std::isfinite(p.y.v) && std::isfinite(p.x.e) &&
         std::isfinite(p.y.e);
}

// All defining values of the curve are finite: a NaN or an infinity would
// otherwise defeat every bound test of the subdivision and of the exact
// routines.
bool IsFiniteCurve(const TCurve& c) noexcept {
  if (!IsFinitePoint(c.Start()) || !IsFinitePoint(c.End())) return false;
  EPoint controls[2];
  const int n = c.GetControlPoints(controls);
  for (int i = 0; i < n; ++i) {
    if (!IsFinitePoint(controls[i])) return false;
  }
  if (c.GetTypeRank() == kRankConic) {
    const EV& w = static_cast<const TConic&>(c).Weight();
    if (!std::isfinite(w.v) || !std::isfinite(w.e)) return false;
  }
  return true;
}

// |v - target| within v's own error (factor 1) of the exact constant target.
bool NearConstant(const EV& v, const EV& target) noexcept { return EqualWithin(v, target, 1.0); }

// +1 / -1 when the dot product of (x - p) with n exceeds its bound, else 0.
int SideOf(const EPoint& x, const EPoint& p, const EPoint& n) noexcept {
  const EV d = Dot(x - p, n);
  if (CertainlyPositive(d)) return 1;
  if (CertainlyNegative(d)) return -1;
  return 0;
}

// Both coordinates possibly zero (certain-order family).
bool DegenerateVector(const EPoint& v) noexcept { return PossiblyZero(v.x) && PossiblyZero(v.y); }

// v turned through a right angle: RotateBack with cosine {0, 0} and sine
// {1, 2^-52}.
EPoint TurnedRightAngle(const EPoint& v) noexcept {
  EPoint r = v;
  return EPoint::RotateBack(r, kEvZero, EV(1.0, kEpsilon));
}

// Along one axis of length len, with the projections spanning [lo, hi]:
// separated when both ends lie certainly below 0, or (lo not certainly below
// 0) lo lies certainly beyond len.
bool AxisSeparates(const EV& lo, const EV& hi, const EV& len) noexcept {
  if (CertainlyNegative(lo)) return CertainlyNegative(hi);
  return CertainlyGreater(lo, len);
}

// A candidate parameter never claims less than the fresh bound |t|*2^-52 of
// a double: the mapped bound covers the chord crossing only.
EV WithFreshFloor(const EV& t) noexcept {
  const double fresh = std::fabs(t.v) * kEpsilon;
  return EV(t.v, t.e > fresh ? t.e : fresh);
}

// Newton steps of the crossing refinement.
constexpr int kRefineSteps = 16;

// The piece's parameter mapped from s in [0, 1] on its chord.
EV MapToCurve(const TCurvePiece& piece, const EV& s) noexcept {
  return piece.t0 + s * (piece.t1 - piece.t0);
}

// Writes n pairs into the caller's arrays by the rule of the algebraic
// results: when they do not fit, either the arrays are grown to n entries or
// nothing is written.  False when growing failed.
bool StorePairs(int n, const EV* srcA, const EV* srcB, int capacity, EV*& paramsA, EV*& paramsB,
                bool allowGrow) noexcept {
  if (n > capacity) {
    if (!allowGrow) return true;
    EV* grownA = paramsA;
    EV* grownB = paramsB;
    if (!ReplaceParamArrays(grownA, grownB, n)) return false;
    paramsA = grownA;
    paramsB = grownB;
  }
  for (int i = 0; i < n; ++i) {
    paramsA[i] = srcA[i];
    paramsB[i] = srcB[i];
  }
  return true;
}

// Mode 1: end points shared exactly (values equal).
bool SameValues(const EPoint& p, const EPoint& q) noexcept {
  return p.x.v == q.x.v && p.y.v == q.y.v;
}

int FindSharedEnds(const TCurve& a, const TCurve& b, EV* pa, EV* pb) noexcept {
  const EPoint& a0 = a.Start();
  const EPoint& a1 = a.End();
  const EPoint& b0 = b.Start();
  const EPoint& b1 = b.End();
  const bool bothSegments =
      a.GetTypeRank() == kRankSegment && b.GetTypeRank() == kRankSegment;
  int n = 0;
  auto add = [&](const EV& ta, const EV& tb) {
    pa[n] = ta;
    pb[n] = tb;
    ++n;
  };
  if (SameValues(a0, b0)) {
    add(kEvZero, kEvZero);
    if (!bothSegments && SameValues(a1, b1)) add(kEvOne, kEvOne);
  } else if (SameValues(a0, b1)) {
    add(kEvZero, kEvOne);
    if (!bothSegments && SameValues(a1, b0)) add(kEvOne, kEvZero);
  } else if (SameValues(a1, b0)) {
    add(kEvOne, kEvZero);
    // (0, 1) was tried first and did not match.
    if (!bothSegments && SameValues(a0, b1)) add(kEvZero, kEvOne);
  } else if (SameValues(a1, b1)) {
    add(kEvOne, kEvOne);
  }
  return n;
}

// The first count entries of the probe table evaluated on `curve`, each
// parameter scaled by scale when given, must all lie on `on` (loose
// GetParameter with the end range rule).
bool ProbesLieOn(const TCurve& curve, const TCurve& on, int count, const EV* scale) noexcept {
  for (int i = 0; i < count && i < kProbeParameterCount; ++i) {
    const EV t = scale ? ProbeParameters[i] * *scale : ProbeParameters[i];
    const EPoint p = curve.PointAt(t);
    EV u;
    if (on.GetParameter(p, &u, 1, kParamEndRange) < 1) return false;
  }
  return true;
}

}  // namespace

// --- helpers -----------------------------------------------------------------------

EValueRect ControlBox4(const EPoint* c) noexcept {
  EValueRect box{c[0].x, c[0].y, c[0].x, c[0].y};
  for (int i = 1; i < 4; ++i) {
    if (c[i].x.v < box.xmin.v) box.xmin = c[i].x;
    if (c[i].x.v > box.xmax.v) box.xmax = c[i].x;
    if (c[i].y.v < box.ymin.v) box.ymin = c[i].y;
    if (c[i].y.v > box.ymax.v) box.ymax = c[i].y;
  }
  return box;
}

bool FatBoxesOverlap(const EPoint* p, const EPoint* q) noexcept {
  const EPoint edgeU = p[0] - p[1];
  const EPoint edgeV = p[2] - p[1];
  EPoint u = edgeU;
  EPoint v = edgeV;
  const bool degU = DegenerateVector(u);
  const bool degV = DegenerateVector(v);
  if (degU && degV) {
    if (DegenerateVector(q[0] - q[1]) && DegenerateVector(q[2] - q[1])) {
      return IntersectsEValueRect(ControlBox4(q), ControlBox4(p));
    }
    return FatBoxesOverlap(q, p);
  }
  if (degU) u = TurnedRightAngle(v);
  if (degV) v = TurnedRightAngle(u);

  EPoint proj[4];
  for (int i = 0; i < 4; ++i) {
    const EPoint d = q[i] - p[1];
    proj[i] = EPoint{Dot(d, u), Dot(d, v)};
  }
  const EValueRect range = ControlBox4(proj);
  const EV lenU = Dot(edgeU, u);
  const EV lenV = Dot(edgeV, v);
  if (AxisSeparates(range.xmin, range.xmax, lenU)) return false;
  if (AxisSeparates(range.ymin, range.ymax, lenV)) return false;
  return true;
}

int IntersectChordsE(const TSegment& chordA, const TSegment& chordB, EV& sA, EV& sB) noexcept {
  const EPoint dA = chordA.End() - chordA.Start();
  const EPoint dB = chordB.End() - chordB.Start();
  const EPoint d = chordB.Start() - chordA.Start();
  const EV cross = dB.x * dA.y - dB.y * dA.x;
  if (std::fabs(cross.v) < kChordParallelFactor * cross.e) return -1;

  // The quotients from fresh operands: the chords' own bounds already
  // decided that the crossing is well defined.
  const EV fdx(d.x.v), fdy(d.y.v), fax(dA.x.v), fay(dA.y.v), fbx(dB.x.v), fby(dB.y.v);
  const EV fcross(cross.v);
  const EV a = (fdy * fbx - fdx * fby) / fcross;
  const EV b = (fdy * fax - fdx * fay) / fcross;
  if (0.0 - a.v > a.e || a.v - 1.0 > a.e) return 0;
  if (0.0 - b.v > b.e || b.v - 1.0 > b.e) return 0;
  sA = a;
  sB = b;
  return 1;
}

bool SeparatedAtSharedEnd(const TCurve& a, const TCurve& b, const EV& endA,
                          const EV& endB) noexcept {
  const bool aAtStart = endA.v == 0.0;
  const bool bAtStart = endB.v == 0.0;
  const EPoint& p = aAtStart ? a.Start() : a.End();
  const EPoint n = a.GetControlCentroid() - b.GetControlCentroid();
  const int sA = SideOf(aAtStart ? a.End() : a.Start(), p, n);
  const int sB = SideOf(bAtStart ? b.End() : b.Start(), p, n);
  if (sA * sB >= 0) return false;
  EPoint controls[2];
  int count = a.GetControlPoints(controls);
  for (int i = 0; i < count; ++i) {
    if (SideOf(controls[i], p, n) * sB >= 0) return false;
  }
  count = b.GetControlPoints(controls);
  for (int i = 0; i < count; ++i) {
    if (SideOf(controls[i], p, n) * sA >= 0) return false;
  }
  return true;
}

bool TangentAtSharedEnd(const TCurve& a, const TCurve& b, int n, const EV* pa,
                        const EV* pb) noexcept {
  for (int i = 0; i < n; ++i) {
    EPoint dA, dB;
    a.DerivativeAt(pa[i], dA);
    b.DerivativeAt(pb[i], dB);
    // Make both point away from the shared point, or both into it.
    if ((pa[i].v == 0.0) != (pb[i].v == 0.0)) dA = -dA;
    const EV dot = Dot(dA, dB);
    if (dot.v > 0.0) {
      const EV q = Abs(Cross(dA, dB) / dot);
      if (ZeroWithin(q)) return true;
    }
  }
  return false;
}

// --- the intersector ------------------------------------------------------------------

TSubdivisionIntersector::TSubdivisionIntersector(const TCurve& a, const TCurve& b) noexcept
    : m_a(a), m_b(b), m_candidates(m_inlineCandidates) {
  LATTIX_ASSERT(a.GetSize() <= kCurveStorage && b.GetSize() <= kCurveStorage);
  m_workA = a.ConstructAt(m_storageA);
  m_workB = b.ConstructAt(m_storageB);
}

TSubdivisionIntersector::~TSubdivisionIntersector() {
  if (m_workA) m_workA->~TCurve();
  if (m_workB) m_workB->~TCurve();
  if (m_candidates != m_inlineCandidates) Free(m_candidates);
}

TCurvePiece TSubdivisionIntersector::RootPiece(bool first, std::uint8_t sharedEnds) const noexcept {
  const TCurve& c = first ? m_a : m_b;
  TCurvePiece piece;
  piece.t0 = kEvZero;
  piece.t1 = kEvOne;
  piece.start = c.Start();
  piece.end = c.End();
  piece.sharedEnds = sharedEnds;
  return piece;
}

bool TSubdivisionIntersector::AppendCandidate(const EV& a, const EV& b) noexcept {
  if (m_candidateCount == m_candidateCapacity) {
    const std::size_t capacity = m_candidateCapacity * 2;
    void* block;
    if (m_candidates == m_inlineCandidates) {
      block = Malloc(capacity * sizeof(TCrossingCandidate));
      if (block) {
        std::copy(m_inlineCandidates, m_inlineCandidates + m_candidateCount,
                  static_cast<TCrossingCandidate*>(block));
      }
    } else {
      block = Realloc(m_candidates, capacity * sizeof(TCrossingCandidate));
    }
    if (!block) {
      m_outOfMemory = 1;
      m_gaveUp = 1;
      return false;
    }
    m_candidates = static_cast<TCrossingCandidate*>(block);
    m_candidateCapacity = capacity;
  }
  m_candidates[m_candidateCount++] = TCrossingCandidate{a, b};
  return true;
}

bool TSubdivisionIntersector::ConfirmCrossing(const EV& tA, const EV& tB) noexcept {
  m_acceptedA = EV(tA.v);
  m_acceptedB = EV(tB.v);
  const EPoint p = m_a.PointAt(m_acceptedA);
  const EPoint q = m_b.PointAt(m_acceptedB);
  if (SameValues(p, q)) return true;
  EPoint dA, dB;
  m_a.DerivativeAt(m_acceptedA, dA);
  m_b.DerivativeAt(m_acceptedB, dB);
  const EV cross = Cross(dA, dB);
  const bool atAngle = std::fabs(cross.v) > cross.e;
  const bool close = EqualWithin(p.x, q.x, 1.0) && EqualWithin(p.y, q.y, 1.0);
  if (atAngle || close) {
    m_acceptedA = tA;
    m_acceptedB = tB;
    return true;
  }
  return false;
}

bool TSubdivisionIntersector::RefineCrossing(const TCurvePiece& pieceA,
                                             const TCurvePiece& pieceB, EV& tA,
                                             EV& tB) const noexcept {
  // Stay within one piece length of each piece: a step that leaves is
  // heading for another crossing (or none).
  const double spanA = pieceA.t1.v - pieceA.t0.v;
  const double spanB = pieceB.t1.v - pieceB.t0.v;
  const double loA = pieceA.t0.v - spanA, hiA = pieceA.t1.v + spanA;
  const double loB = pieceB.t0.v - spanB, hiB = pieceB.t1.v + spanB;
  double t = tA.v;
  double s = tB.v;
  double stepT = 0.0, stepS = 0.0;
  for (int i = 0; i < kRefineSteps; ++i) {
    const EPoint p = m_a.PointAt(EV(t, 0.0));
    const EPoint q = m_b.PointAt(EV(s, 0.0));
    EPoint dA, dB;
    m_a.DerivativeAt(EV(t, 0.0), dA);
    m_b.DerivativeAt(EV(s, 0.0), dB);
    const double fx = p.x.v - q.x.v;
    const double fy = p.y.v - q.y.v;
    // A'(t) dt - B'(s) ds = -(A(t) - B(s)).
    const double det = dB.x.v * dA.y.v - dA.x.v * dB.y.v;
    if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) return false;
    stepT = (fx * dB.y.v - dB.x.v * fy) / det;
    stepS = (fx * dA.y.v - fy * dA.x.v) / det;
    t += stepT;
    s += stepS;
    if (!(t >= loA && t <= hiA && s >= loB && s <= hiB)) return false;
    if (std::fabs(stepT) <= 4.0 * kEpsilon && std::fabs(stepS) <= 4.0 * kEpsilon) break;
  }
  const EV rt(t, std::fabs(t) * kEpsilon + std::fabs(stepT));
  const EV rs(s, std::fabs(s) * kEpsilon + std::fabs(stepS));
  if (CertainlyLess(rt, kEvZero) || CertainlyGreater(rt, kEvOne) || CertainlyLess(rs, kEvZero) ||
      CertainlyGreater(rs, kEvOne)) {
    return false;
  }
  if (!PointsEqualWithin(m_a.PointAt(rt), m_b.PointAt(rs))) return false;
  tA = rt;
  tB = rs;
  return true;
}

void TSubdivisionIntersector::Measure(const TCurve& whole, TCurve& working,
                                      TCurvePiece& piece) noexcept {
  whole.SubCurve(piece.t0, piece.t1, piece.start, piece.end, working);
  working.GetHullBounds(piece.hull);
  piece.known |= kPieceKnownHull;
}

TCurve& TSubdivisionIntersector::Working(bool first, const TCurvePiece& piece) noexcept {
  const TCurvePiece*& holder = first ? m_workPieceA : m_workPieceB;
  TCurve& working = first ? *m_workA : *m_workB;
  if (holder != &piece) {
    (first ? m_a : m_b).SubCurve(piece.t0, piece.t1, piece.start, piece.end, working);
    holder = &piece;
  }
  return working;
}

bool TSubdivisionIntersector::SubdivideIntersect(TCurvePiece& pieceA,
                                                 TCurvePiece& pieceB) noexcept {
  ++m_calls;
  if (m_gaveUp) return false;
  if (m_calls > kSubdivisionCallLimit) {
    m_gaveUp = 1;
    m_needsExact = 1;
    return false;
  }
  ++m_depth;
  const bool top = m_topLevel != 0;
  m_topLevel = 0;
  // Every exit of the body comes back here, so a crossing that the first
  // call records itself is finished too.
  const bool result = SubdivideBody(pieceA, pieceB);
  if (top && result) FinishSubdivisionResults();
  --m_depth;
  return result;
}

bool TSubdivisionIntersector::SubdivideBody(TCurvePiece& pa, TCurvePiece& pb) noexcept {
  // 1. Hull boxes.  A piece keeps what was measured of it: it meets two
  //    pieces of the other curve after a split, and a straight piece is
  //    never measured again.
  if (!(pa.known & kPieceKnownHull)) {
    Measure(m_a, *m_workA, pa);
    m_workPieceA = &pa;
  }
  if (!(pb.known & kPieceKnownHull)) {
    Measure(m_b, *m_workB, pb);
    m_workPieceB = &pb;
  }
  if (!IntersectsEValueRect(pa.hull, pb.hull)) return false;

  // 2. Chord boxes.
  if (!(pa.known & kPieceKnownChord)) {
    Working(true, pa).GetChordBox(pa.chord);
    pa.known |= kPieceKnownChord;
  }
  if (!(pb.known & kPieceKnownChord)) {
    Working(false, pb).GetChordBox(pb.chord);
    pb.known |= kPieceKnownChord;
  }
  if (!FatBoxesOverlap(pa.chord, pb.chord) || !FatBoxesOverlap(pb.chord, pa.chord)) return false;

  // 3. A piece that has shrunk to its own error size cannot be decided by
  //    subdivision.
  auto shrunk = [](const EValueRect& h) {
    const EV w(std::fabs(h.xmax.v - h.xmin.v), h.xmax.e + h.xmin.e);
    const EV ht(std::fabs(h.ymax.v - h.ymin.v), h.ymax.e + h.ymin.e);
    return w.v + ht.v <= w.e + ht.e;
  };
  if (shrunk(pa.hull) || shrunk(pb.hull)) {
    m_gaveUp = 1;
    m_needsExact = 1;
    return false;
  }

  // 4. Straightness (strict).  The chord segment of a straight piece is the
  //    piece's own start and end.
  if (!(pa.known & kPieceKnownStraight)) {
    pa.straight = Working(true, pa).AsSegment(nullptr, true) ? 1 : 0;
    pa.known |= kPieceKnownStraight;
  }
  if (!(pb.known & kPieceKnownStraight)) {
    pb.straight = Working(false, pb).AsSegment(nullptr, true) ? 1 : 0;
    pb.known |= kPieceKnownStraight;
  }

  // 5. Both straight: their chords cross or they do not.
  if (pa.straight && pb.straight) {
    const TSegment chordA(pa.start, pa.end);
    const TSegment chordB(pb.start, pb.end);
    EV sA, sB;
    const int r = IntersectChordsE(chordA, chordB, sA, sB);
    if (r < 0) {
      m_needsExact = 1;
      m_gaveUp = 1;
      return false;
    }
    if (r == 0) return false;
    const EV tA = MapToCurve(pa, sA);
    const EV tB = MapToCurve(pb, sB);
    EV ca = tA;
    EV cb = tB;
    if (ConfirmCrossing(tA, tB)) {
      ca = m_acceptedA;
      cb = m_acceptedB;
    }
    // The chord parameters are the curve parameters only where the pieces
    // are evenly parameterised, and a pair whose points agree within
    // tolerance can still be far from the meeting point along a shallow
    // crossing: Newton steps take the pair onto the curves themselves.  A
    // pair that meets within tolerance stays as it is when they fail; what
    // they cannot settle otherwise, the exact routines do.
    EV ra = ca;
    EV rb = cb;
    if (RefineCrossing(pa, pb, ra, rb)) {
      ca = ra;
      cb = rb;
    } else if (!PointsEqualWithin(m_a.PointAt(ca), m_b.PointAt(cb))) {
      m_needsExact = 1;
      m_gaveUp = 1;
      return false;
    }
    // The bounds must cover where the curves really meet; a crossing too
    // close to a tangency to say goes to the exact routines.
    ca = WithFreshFloor(ca);
    cb = WithFreshFloor(cb);
    if (!WidenCrossingBounds(m_a, m_b, ca, cb)) {
      m_needsExact = 1;
      m_gaveUp = 1;
      return false;
    }
    return AppendCandidate(ca, cb);
  }

  // 6. Pieces at a shared end that lie on opposite sides of it meet only
  //    there.  The working curves may describe other pieces by now.
  if (pa.sharedEnds && pb.sharedEnds && m_depth > 1) {
    const EV endA = pa.sharedEnds == 1 ? kEvZero : kEvOne;
    const EV endB = pb.sharedEnds == 1 ? kEvZero : kEvOne;
    const TCurve& workA = Working(true, pa);
    if (SeparatedAtSharedEnd(workA, Working(false, pb), endA, endB)) {
      return AppendCandidate(MapToCurve(pa, endA), MapToCurve(pb, endB));
    }
  }

  // 7. Halve the pieces that are not straight.
  const bool splitA = !pa.straight;
  const bool splitB = !pb.straight;
  TCurvePiece a1, a2, b1, b2;
  auto halve = [](const TCurve& whole, const TCurvePiece& p, TCurvePiece& first,
                  TCurvePiece& second) {
    const EV m = (p.t0 + p.t1) * kEvHalf;
    const EPoint mid = whole.PointAt(m);
    first.t0 = p.t0;
    first.t1 = m;
    first.start = p.start;
    first.end = mid;
    first.straight = 0;
    first.sharedEnds = static_cast<std::uint8_t>(p.sharedEnds & 1);
    first.known = 0;
    second.t0 = m;
    second.t1 = p.t1;
    second.start = mid;
    second.end = p.end;
    second.straight = 0;
    second.sharedEnds = static_cast<std::uint8_t>(p.sharedEnds & 2);
    second.known = 0;
  };
  if (splitA) halve(m_a, pa, a1, a2);
  if (splitB) halve(m_b, pb, b1, b2);

  // 8. Recursion; every call runs, the results joined by a logical or.
  bool found = false;
  if (splitA && splitB) {
    if (SubdivideIntersect(a1, b1)) found = true;
    if (SubdivideIntersect(a1, b2)) found = true;
    if (SubdivideIntersect(a2, b1)) found = true;
    if (SubdivideIntersect(a2, b2)) found = true;
  } else if (splitA) {
    if (SubdivideIntersect(a1, pb)) found = true;
    if (SubdivideIntersect(a2, pb)) found = true;
  } else {
    if (SubdivideIntersect(pa, b1)) found = true;
    if (SubdivideIntersect(pa, b2)) found = true;
  }
  return found;
}

void TSubdivisionIntersector::FinishSubdivisionResults() noexcept {
  m_countA = 0;
  m_countB = 0;
  TCrossingCandidate* c = m_candidates;
  const std::size_t n = m_candidateCount;
  // Insertion sort by the parameter on A: short lists, stable, no
  // allocation.
  for (std::size_t i = 1; i < n; ++i) {
    const TCrossingCandidate x = c[i];
    std::size_t j = i;
    while (j > 0 && c[j - 1].a.v > x.a.v) {
      c[j] = c[j - 1];
      --j;
    }
    c[j] = x;
  }

  auto write = [this](const EV& ta, const EV& tb) {
    if (m_countA < m_capacityA) m_resultA[m_countA] = ta;
    if (m_countB < m_capacityB) m_resultB[m_countB] = tb;
    ++m_countA;
    ++m_countB;
  };

  std::size_t first = 0;
  while (first < n) {
    std::size_t last = first;
    while (last + 1 < n &&
           c[last + 1].a.v - c[last].a.v <= kLooseFactor * (c[last + 1].a.e + c[last].a.e)) {
      ++last;
    }
    const TCrossingCandidate& f = c[first];
    const TCrossingCandidate& l = c[last];
    if (NearConstant(f.a, kEvZero)) {
      write(kEvZero, f.b);
    } else if (NearConstant(l.a, kEvOne)) {
      write(kEvOne, l.b);
    } else if (NearConstant(f.b, kEvZero)) {
      write(f.a, kEvZero);
    } else if (NearConstant(f.b, kEvOne)) {
      write(f.a, kEvOne);
    } else if (NearConstant(l.b, kEvZero)) {
      write(l.a, kEvZero);
    } else if (NearConstant(l.b, kEvOne)) {
      write(l.a, kEvOne);
    } else {
      const TCrossingCandidate& m = c[first + (last - first + 1) / 2];
      write(m.a, m.b);
    }
    first = last + 1;
  }

  // Neighbours that describe one meeting point are merged, when everything
  // was written and there is room to spare.
  if (m_countA >= 2 && m_countA < m_capacityA && m_countB < m_capacityB) {
    EV* ra = m_resultA;
    EV* rb = m_resultB;
    const int count = m_countA;
    auto continues = [&](int i) {
      if (PointsEqualWithin(m_a.PointAt(ra[i]), m_a.PointAt(ra[i - 1]))) return true;
      return PointsEqualWithin(m_b.PointAt(rb[i]), m_b.PointAt(rb[i - 1]));
    };
    int out = 0;
    int i = 0;
    while (i < count) {
      int j = i;
      while (j + 1 < count && continues(j + 1)) ++j;
      int keep = i;
      if (j > i) {
        const int len = j - i + 1;
        if (ra[j].v == 1.0 || rb[j].v == 1.0) {
          keep = j;
        } else if (ra[i].v != 0.0 && rb[i].v != 0.0) {
          keep = i + len / 2;
        }
      }
      ra[out] = ra[keep];
      rb[out] = rb[keep];
      ++out;
      i = j + 1;
    }
    m_countA = out;
    m_countB = out;
  }
}

// --- entry points -----------------------------------------------------------------------

bool IntersectCurves(const TCurve& a, const TCurve& b, int mode, int capacity, EV*& paramsA,
                     EV*& paramsB, int& countA, int& countB, bool allowGrow) noexcept {
  countA = 0;
  countB = 0;

  if (mode == kIntersectSharedEnds) {
    EV sa[2], sb[2];
    const int n = FindSharedEnds(a, b, sa, sb);
    if (n == 0) return false;
    if (capacity < 2) {
      if (!allowGrow) {
        countA = countB = n;
        return true;
      }
      EV* grownA = paramsA;
      EV* grownB = paramsB;
      if (!ReplaceParamArrays(grownA, grownB, 2)) return false;
      paramsA = grownA;
      paramsB = grownB;
    }
    for (int i = 0; i < n; ++i) {
      paramsA[i] = sa[i];
      paramsB[i] = sb[i];
    }
    countA = countB = n;
    return true;
  }
  if (mode != kIntersectFull) return false;
  if (!IsFiniteCurve(a) || !IsFiniteCurve(b)) return false;

  // 1. A segment takes part: its routine answers.
  if (a.GetTypeRank() == kRankSegment || b.GetTypeRank() == kRankSegment) {
    EV la[3], lb[3];
    const int n = IntersectWithSegment(a, b, la, lb);
    if (n <= 0) return false;
    if (!StorePairs(n, la, lb, capacity, paramsA, paramsB, allowGrow)) return false;
    countA = countB = n;
    return true;
  }

  // 2. Exactly shared end points.
  EV sa[2], sb[2];
  const int shared = FindSharedEnds(a, b, sa, sb);

  bool exact = false;
  // 3. One shared end with the curves on opposite sides of it: that is the
  //    only meeting point.
  if (shared == 1 && SeparatedAtSharedEnd(a, b, sa[0], sb[0])) {
    if (!StorePairs(1, sa, sb, capacity, paramsA, paramsB, allowGrow)) return false;
    countA = countB = 1;
    return true;
  }
  // 4. A tangency at a shared end is for the exact routines.
  if (shared >= 1 && TangentAtSharedEnd(a, b, shared, sa, sb)) {
    intersect_detail::Count(intersect_detail::ECount::kTangentToExact);
    exact = true;
  }

  if (!exact) {
    // 5. Subdivision.
    intersect_detail::Count(intersect_detail::ECount::kSubdivisionRun);
    TSubdivisionIntersector it(a, b);
    it.SetResultArrays(paramsA, capacity, paramsB, capacity);
    std::uint8_t flagsA = 0;
    std::uint8_t flagsB = 0;
    if (shared == 2) {
      flagsA = flagsB = 3;
    } else if (shared == 1) {
      flagsA = sa[0].v != 0.0 ? 2 : 1;
      flagsB = sb[0].v != 0.0 ? 2 : 1;
    }
    TCurvePiece rootA = it.RootPiece(true, flagsA);
    TCurvePiece rootB = it.RootPiece(false, flagsB);
    it.SubdivideIntersect(rootA, rootB);

    if (it.GaveUp()) {
      // 6. Out of its depth: exact when that can settle it, else failure.
      if (!it.NeedsExact()) return false;
      intersect_detail::Count(intersect_detail::ECount::kSubdivisionToExact);
      exact = true;
    } else {
      // 8. Collect, growing the arrays to the count when allowed.
      const int na = it.CountA();
      const int nb = it.CountB();
      if (allowGrow && (na > capacity || nb > capacity)) {
        EV* grownA = paramsA;
        EV* grownB = paramsB;
        if (!ReplaceParamArrays(grownA, grownB, std::max(na, nb))) return false;
        it.SetResultArrays(grownA, na, grownB, nb);
        it.FinishSubdivisionResults();
        paramsA = grownA;
        paramsB = grownB;
      }
      countA = it.CountA();
      countB = it.CountB();
      return countA + countB != 0;
    }
  }

  // 7. The exact routines.
  EV la[kMaxAlgebraicPairs], lb[kMaxAlgebraicPairs];
  const int n = IntersectCurvesExact(a, b, la, lb);
  if (n <= 0) return false;
  if (!StorePairs(n, la, lb, capacity, paramsA, paramsB, allowGrow)) return false;
  countA = countB = n;
  return true;
}

bool SplitCoincidentCurves(TCurve& a, bool reversedA, TCurve& b, bool reversedB, bool exactOnly,
                           TCurvePool& pools, TCurve*& before, TCurve*& common,
                           TCurve*& after, int& relation) noexcept {
  relation = 0;
  if (exactOnly) {
    if (a.Compare(b) == 0) return false;
    if (reversedA) a.Reverse();
    if (reversedB) b.Reverse();
    TCurve* copy = b.NewFromPool(pools);
    TSegment* head = pools.NewSegment();
    TSegment* tail = pools.NewSegment();
    const bool ok = copy && head && tail;
    if (ok) {
      b.CopyTo(*copy);
      head->Set(a.Start(), a.Start());
      tail->Set(a.End(), a.End());
    }
    if (reversedA) a.Reverse();
    if (reversedB) b.Reverse();
    if (!ok) {
      if (copy) copy->ReleaseToPool(pools);
      if (head) head->ReleaseToPool(pools);
      if (tail) tail->ReleaseToPool(pools);
      relation = kRelationNoMemory;
      return false;
    }
    before = head;
    common = copy;
    after = tail;
    relation = kRelationAInsideB;
    return true;
  }

  int code = 0;
  if (b.GetTypeRank() > a.GetTypeRank()) {
    const bool ok =
        b.SplitOverlap(reversedB, a, reversedA, false, pools, before, common, after, code);
    relation = ok ? SwapRelationHalves(code) : code;
    return ok;
  }
  const bool ok =
      a.SplitOverlap(reversedA, b, reversedB, false, pools, before, common, after, code);
  relation = code;
  return ok;
}

bool CurvesOverlap(const TCurve& a, const TCurve& b) noexcept {
  EV pA0, pA1, pB0, pB1;
  const bool hasA0 = a.GetParameter(b.Start(), &pA0, 1, kParamEndRange) >= 1;
  const bool hasA1 = a.GetParameter(b.End(), &pA1, 1, kParamEndRange) >= 1;
  // Only parameters that were found say anything about where b lies.
  if (hasA0 && hasA1) {
    if ((pA0.v < 0.0 && pA1.v < 0.0) || (pA0.v > 1.0 && pA1.v > 1.0)) return false;
  }
  const int probes = a.GetDegree() * b.GetDegree() - 1;
  if (hasA0 && hasA1) return ProbesLieOn(b, a, probes, nullptr);

  const bool hasB0 = b.GetParameter(a.Start(), &pB0, 1, kParamEndRange) >= 1;
  const bool hasB1 = b.GetParameter(a.End(), &pB1, 1, kParamEndRange) >= 1;
  if (hasB0 && hasB1) return ProbesLieOn(a, b, probes, nullptr);

  if ((hasA0 || hasA1) && (hasB0 || hasB1) && (hasA0 != hasA1) && (hasB0 != hasB1)) {
    // b's end on a and a's start on b: the common stretch is a over [0, pA1].
    if (hasA1 && hasB0 && PointsDiffer(a.Start(), b.End())) {
      return ProbesLieOn(a, b, probes, &pA1);
    }
    // b's start on a and a's end on b: the stretch is b over [0, pB1].
    if (hasA0 && hasB1 && PointsDiffer(a.End(), b.Start())) {
      return ProbesLieOn(b, a, probes, &pB1);
    }
  }
  return false;
}

}  // namespace Lattix
