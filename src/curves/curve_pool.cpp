// The curve pools, the bodies the curve classes share through TCurve, and the
// overlap split common to the curved classes.
#include "curves/curve_pool.h"

#include <lattix/memory.h>

#include <new>
#include <utility>

namespace Lattix {

// --- TCurve's own bodies -------------------------------------------------------------

void TCurve::SecondDerivativeAt(const EV&, EPoint&) const noexcept {}
void TCurve::ThirdDerivativeAt(const EV&, EPoint&) const noexcept {}

void TCurve::SwapXY() noexcept {
  std::swap(m_start.x, m_start.y);
  std::swap(m_end.x, m_end.y);
}

void FreeCurveBlock(TCurve* block, int count, std::size_t stride) noexcept {
  if (block == nullptr) return;
  for (int i = 0; i < count; ++i) CurveInBlock(block, stride, i)->~TCurve();
  Free(block);
}

// The sum adds the bound of offset to the bound of each corner, so repeated translations widen the
// errors.
void TranslateControlPoints4(EPoint corners[4], const EPoint& offset) noexcept {
  for (int i = 0; i < 4; ++i) corners[i] = corners[i] + offset;
}

// Both arrays or neither: first and second are written only after both allocations succeed, so on
// false the caller still holds its old pointers. The old arrays are not freed here;
// FreeReplacedParamArray tells a replacement from the caller's own array when it is time to free.
bool ReplaceParamArrays(EV*& first, EV*& second, int needed) noexcept {
  if (needed <= 0) return false;
  const std::size_t bytes = sizeof(EV) * static_cast<std::size_t>(needed);
  EV* a = static_cast<EV*>(Malloc(bytes));
  if (a == nullptr) return false;
  EV* b = static_cast<EV*>(Malloc(bytes));
  if (b == nullptr) {
    Free(a);
    return false;
  }
  for (int i = 0; i < needed; ++i) {
    new (a + i) EV();
    new (b + i) EV();
  }
  first = a;
  second = b;
  return true;
}

void FreeReplacedParamArray(EV* array, const EV* callerArray) noexcept {
  if (array != nullptr && array != callerArray) Free(array);
}

namespace curve_detail {

// Gives the half width and height of a search box around p: 1000 times p's own bounds, but at
// least 1000 times the largest bound among the points. The floor keeps a very exact p from missing
// a curve whose points are less exact.
void LooseSearchHalfSizes(const EPoint& p, const EPoint* points, int count, double& hx,
                          double& hy) noexcept {
  double maxError = 0.0;
  double maxCoord = 0.0;
  for (int i = 0; i < count; ++i) {
    const EPoint& q = points[i];
    if (q.x.e > maxError) maxError = q.x.e;
    if (q.y.e > maxError) maxError = q.y.e;
    const double ax = q.x.v < 0.0 ? -q.x.v : q.x.v;
    const double ay = q.y.v < 0.0 ? -q.y.v : q.y.v;
    if (ax > maxCoord) maxCoord = ax;
    if (ay > maxCoord) maxCoord = ay;
  }
  // With no bound at all the floor would be 0, so one is derived from the largest coordinate: for
  // points reaching 8 it becomes 8*2^-52, and the half sizes are at least 8000*2^-52.
  if (maxError == 0.0) maxError = maxCoord * kEpsilon;
  const double floor = kLooseFactor * maxError;
  hx = kLooseFactor * p.x.e;
  hy = kLooseFactor * p.y.e;
  // Written as a negated comparison so that a NaN half size is replaced by the floor as well.
  if (!(hx >= floor)) hx = floor;
  if (!(hy >= floor)) hy = floor;
}

namespace {
// Strict test on the summed bounds: a point whose distance past the edge is within the error is
// not outside. InsidePlain below ignores the bounds, so a point just past an edge can fail both
// tests.
bool CertainlyOutside(const EPoint& p, const EValueRect& box) noexcept {
  return CertainlyLess(p.x, box.xmin) || CertainlyGreater(p.x, box.xmax) ||
         CertainlyLess(p.y, box.ymin) || CertainlyGreater(p.y, box.ymax);
}
bool InsidePlain(const EPoint& p, const EValueRect& box) noexcept {
  return p.x.v >= box.xmin.v && p.x.v <= box.xmax.v && p.y.v >= box.ymin.v &&
         p.y.v <= box.ymax.v;
}
}  // namespace

// Turns the crossings of a curve with box into one parameter for each stretch inside: 0 or 1 where
// the stretch holds that end, the midpoint where it lies between two crossings, the crossing
// itself for a touch. At most n values are written to out, and c is sorted in place when n exceeds
// 1. With crossings 0.2 and 0.6, both ends outside and the middle inside, out gets 0.4.
int WalkBoxCrossings(const TCurve& curve, EV* c, int n, const EValueRect& box,
                     EV* out) noexcept {
  const EPoint& p0 = curve.Start();
  const EPoint& p1 = curve.End();
  if (n == 1) {
    // One crossing: the curve enters or leaves once (or touches).  An end
    // inside the box stands for the stretch inside.
    if (CertainlyOutside(p1, box)) {
      out[0] = CertainlyOutside(p0, box) ? c[0] : kEvZero;
    } else {
      out[0] = kEvOne;
    }
    return 1;
  }
  for (int i = 1; i < n; ++i) {  // insertion sort by value
    const EV key = c[i];
    int j = i - 1;
    while (j >= 0 && c[j].v > key.v) {
      c[j + 1] = c[j];
      --j;
    }
    c[j + 1] = key;
  }
  int written = 0;
  int i = 0;
  // A start inside the box uses up the first crossing as its exit. A crossing at the start itself
  // encloses no stretch, hence the PointsDiffer test, and the halfway point confirms that the
  // curve stays in the box up to c[0].
  if (n >= 1 && InsidePlain(p0, box) && PointsDiffer(curve.PointAt(c[0]), p0) &&
      !CertainlyOutside(curve.PointAt((kEvZero + c[0]) * kEvHalf), box)) {
    out[written++] = kEvZero;
    i = 1;
  }
  while (i < n) {
    if (i == n - 1) {
      if (InsidePlain(p1, box) && PointsDiffer(curve.PointAt(c[i]), p1) &&
          !CertainlyOutside(curve.PointAt((kEvOne + c[i]) * kEvHalf), box)) {
        out[written++] = kEvOne;
      } else {
        out[written++] = c[i];
      }
      ++i;
      break;
    }
    // A midpoint inside pairs the two crossings as entry and exit, and both are spent. A midpoint
    // outside makes c[i] a touch, and c[i + 1] is tried again as the start of the next pair.
    const EV m = (c[i] + c[i + 1]) * kEvHalf;
    if (!CertainlyOutside(curve.PointAt(m), box)) {
      out[written++] = m;
      i += 2;
    } else {
      out[written++] = c[i];
      ++i;
    }
  }
  return written;
}

// --- overlap split of the curved classes --------------------------------------------

namespace {

// The pieces an overlap split has taken from the pools, handed back unless the
// split succeeds.
class PieceSet {
 public:
  explicit PieceSet(TCurvePool& pools) noexcept : m_pools(pools) {}
  ~PieceSet() {
    if (m_keep) return;
    for (int i = 0; i < m_count; ++i) {
      if (m_pieces[i] != nullptr) m_pieces[i]->ReleaseToPool(m_pools);
    }
  }
  PieceSet(const PieceSet&) = delete;
  PieceSet& operator=(const PieceSet&) = delete;

  // A new curve of cls's class; null when the pool is exhausted.
  TCurve* Take(const TCurve& cls) noexcept {
    // A null is recorded as well, so several takes can be followed by one AllTaken. The slots
    // allow three takes per set.
    TCurve* c = cls.NewFromPool(m_pools);
    m_pieces[m_count++] = c;
    return c;
  }
  // Replaces piece slot i's conic by a quadratic where it is not elliptic.
  TCurve* Replace(int i) noexcept {
    // The slot is passed by reference, so the destructor hands back whatever curve it now holds.
    // Pointers read from the slot earlier may be stale.
    m_pools.ReplaceConicByBezier2(m_pieces[i]);
    return m_pieces[i];
  }
  TCurve* operator[](int i) const noexcept { return m_pieces[i]; }
  bool AllTaken() const noexcept {
    for (int i = 0; i < m_count; ++i) {
      if (m_pieces[i] == nullptr) return false;
    }
    return true;
  }
  void Keep() noexcept { m_keep = true; }

 private:
  TCurvePool& m_pools;
  TCurve* m_pieces[3] = {nullptr, nullptr, nullptr};
  int m_count = 0;
  bool m_keep = false;
};

// Reverses the two curves as asked and restores them on every exit.
class ReversalGuard {
 public:
  ReversalGuard(TCurve& a, bool ra, TCurve& b, bool rb) noexcept
      : m_a(a), m_b(b), m_ra(ra), m_rb(rb) {
    if (m_ra) m_a.Reverse();
    if (m_rb) m_b.Reverse();
  }
  ~ReversalGuard() {
    if (m_ra) m_a.Reverse();
    if (m_rb) m_b.Reverse();
  }
  ReversalGuard(const ReversalGuard&) = delete;
  ReversalGuard& operator=(const ReversalGuard&) = delete;

 private:
  TCurve& m_a;
  TCurve& m_b;
  bool m_ra;
  bool m_rb;
};

// Every point of `probed` at the first `count` probe parameters, each scaled
// by scale, lies on `on` (loose search with the range rule).
bool ProbeOn(const TCurve& probed, const TCurve& on, int count, const EV* scale) noexcept {
  // With a scale of 0.4 the first probe 0.25 becomes 0.1, which keeps the probes within the part
  // of the curve up to the scale. count may not exceed kProbeParameterCount.
  for (int i = 0; i < count; ++i) {
    const EV t = scale != nullptr ? ProbeParameters[i] * *scale : ProbeParameters[i];
    EV found;
    if (on.GetParameter(probed.PointAt(t), &found, 1, kParamEndRange) == 0) return false;
  }
  return true;
}

bool OutOfMemory(int& code) noexcept {
  code = kRelationNoMemory;
  return false;
}

}  // namespace

bool SplitCurvedOverlap(TCurve& a, bool reverseA, TCurve& b, bool reverseB, TCurvePool& pools,
                        int probeCount, bool replaceConics, TCurve*& before, TCurve*& common,
                        TCurve*& after, int& code) noexcept {
  code = 0;
  // The guard comes before the ends are read, since the parameters, the pieces and their order all
  // refer to the curves as reversed.
  ReversalGuard guard(a, reverseA, b, reverseB);
  const EPoint a0 = a.Start();
  const EPoint a1 = a.End();
  const EPoint b0 = b.Start();
  const EPoint b1 = b.End();

  EV tB0, tB1;
  const bool hasB0 = a.GetParameter(b0, &tB0, 1, kParamEndRange) > 0;
  const bool hasB1 = a.GetParameter(b1, &tB1, 1, kParamEndRange) > 0;
  PieceSet pieces(pools);
  auto replace = [&](int i) { return replaceConics ? pieces.Replace(i) : pieces[i]; };

  // inner within outer, its ends (i0, i1) at outer's parameters t0 < t1:
  // outer's piece before i0, inner itself, outer's piece after i1.
  auto within = [&](TCurve& outer, TCurve& inner, const EV& t0, const EV& t1, const EPoint& i0,
                    const EPoint& i1, int relation) {
    if ((t0.v < 0.0 && t1.v < 0.0) || (t0.v > 1.0 && t1.v > 1.0)) return false;
    if (!ProbeOn(inner, outer, probeCount, nullptr)) return false;
    // Equal or descending parameters mean that inner has no length on outer or runs against it:
    // 0.7 and 0.3 are refused, since the pieces would not chain from start to end.
    if (t0.v >= t1.v) return false;
    pieces.Take(outer);
    pieces.Take(outer);
    pieces.Take(inner);
    if (!pieces.AllTaken()) return OutOfMemory(code);
    // SplitAt fills the part before and the part after the parameter, and null drops a half: with
    // 0.25 and 0.75, piece 0 covers 0 to 0.25 and piece 1 covers 0.75 to 1.
    outer.SplitAt(t0, pieces[0], nullptr);
    outer.SplitAt(t1, nullptr, pieces[1]);
    TCurve* pb = replace(0);
    TCurve* pa = replace(1);
    // The computed split points give way to inner's own ends, so that the three pieces join at
    // identical points.
    pb->SetEndPoint(i0);
    pa->SetStartPoint(i1);
    inner.CopyTo(*pieces[2]);
    pb->ResetErrors();
    pa->ResetErrors();
    before = pb;
    common = pieces[2];
    after = pa;
    pieces.Keep();
    code = relation;
    return true;
  };

  // B within A.
  if (hasB0 && hasB1) return within(a, b, tB0, tB1, b0, b1, kRelationBInsideA);

  EV tA0, tA1;
  const bool hasA0 = b.GetParameter(a0, &tA0, 1, kParamEndRange) > 0;
  const bool hasA1 = b.GetParameter(a1, &tA1, 1, kParamEndRange) > 0;
  // A within B.
  if (hasA0 && hasA1) return within(b, a, tA0, tA1, a0, a1, kRelationAInsideB);

  // Both ends of one curve on the other were handled above, so equal flags here mean neither end
  // was found.
  if (hasB0 == hasB1 || hasA0 == hasA1) return false;  // not one end of each

  // On one line with B from 0 to 6 and A from 4 to 10, tA0 is 2/3 and tB1 is 1/3: before is B from
  // 0 to 4, common is A from 4 to 6, after is A from 6 to 10.
  if (hasB1 && hasA0) {
    // B starts first, A ends last: B1 on A, A0 on B.
    if (!(curve_detail::InUnitPlain(tB1) || curve_detail::InUnitPlain(tA0))) return false;
    if (PointsEqualWithin(b1, a0)) return false;
    if (!ProbeOn(a, b, probeCount, &tB1)) return false;
    pieces.Take(b);
    pieces.Take(a);
    pieces.Take(a);
    if (!pieces.AllTaken()) return OutOfMemory(code);
    b.SplitAt(tA0, pieces[0], nullptr);
    a.SplitAt(tB1, pieces[1], pieces[2]);
    TCurve* pBefore = replace(0);
    TCurve* pCommon = replace(1);
    TCurve* pAfter = replace(2);
    pBefore->SetEndPoint(a0);
    pCommon->SetEndPoint(b1);
    pAfter->SetStartPoint(b1);
    pBefore->ResetErrors();
    pCommon->ResetErrors();
    pAfter->ResetErrors();
    before = pBefore;
    common = pCommon;
    after = pAfter;
    pieces.Keep();
    code = kRelationBStartsFirst;
    return true;
  }

  // The mirror case: with A from 0 to 6 and B from 4 to 10, before and common are cut from A at
  // tB0 = 2/3, and after is cut from B at tA1 = 1/3.
  if (hasB0 && hasA1) {
    // A starts first, B ends last: B0 on A, A1 on B.
    if (!(curve_detail::InUnitPlain(tB0) || curve_detail::InUnitPlain(tA1))) return false;
    if (PointsEqualWithin(a1, b0)) return false;
    if (!ProbeOn(b, a, probeCount, &tA1)) return false;
    pieces.Take(a);
    pieces.Take(a);
    pieces.Take(b);
    if (!pieces.AllTaken()) return OutOfMemory(code);
    a.SplitAt(tB0, pieces[0], pieces[1]);
    b.SplitAt(tA1, nullptr, pieces[2]);
    TCurve* pBefore = replace(0);
    TCurve* pCommon = replace(1);
    TCurve* pAfter = replace(2);
    pBefore->SetEndPoint(b0);
    pCommon->SetStartPoint(b0);
    pAfter->SetStartPoint(a1);
    pBefore->ResetErrors();
    pCommon->ResetErrors();
    pAfter->ResetErrors();
    before = pBefore;
    common = pCommon;
    after = pAfter;
    pieces.Keep();
    code = kRelationAStartsFirst;
    return true;
  }
  return false;
}

}  // namespace curve_detail

// --- TCurvePool -----------------------------------------------------------------------

namespace {
// Clearing the pointer makes a second release a no-op and lets the New methods see that the pool
// is gone.
template <class Pool>
void DropPool(Pool*& pool) noexcept {
  if (pool != nullptr) {
    pool->Release();
    pool = nullptr;
  }
}
}  // namespace

TCurvePool::~TCurvePool() { ReleaseCurvePools(); }

void TCurvePool::ReleaseCurvePools() noexcept {
  DropPool(m_conics);
  DropPool(m_bezier3);
  DropPool(m_bezier2);
  DropPool(m_segments);
}

bool TCurvePool::InitCurvePools() noexcept {
  ReleaseCurvePools();
  m_segments = SegmentPool::Create(kSegmentInitialCount, kSegmentMinimumCount, true, true);
  m_bezier2 = Bezier2Pool::Create(0, 0, true, true);
  m_bezier3 = Bezier3Pool::Create(0, 0, true, true);
  m_conics = ConicPool::Create(0, 0, true, true);
  // One missing pool releases the others, so after false the New methods all return null.
  if (m_segments == nullptr || m_bezier2 == nullptr || m_bezier3 == nullptr ||
      m_conics == nullptr) {
    ReleaseCurvePools();
    return false;
  }
  return true;
}

namespace {
template <class T, class Pool>
T* NewFrom(Pool* pool) noexcept {
  if (pool == nullptr) return nullptr;
  void* storage = pool->AllocateRaw();
  if (storage == nullptr) return nullptr;
  return new (storage) T();
}
// The object is ended before its storage goes back. The address is passed on as a TCurve pointer,
// so TCurve has to lie at the very start of T.
template <class T, class Pool>
void ReleaseTo(Pool* pool, TCurve* curve) noexcept {
  if (curve == nullptr) return;
  curve->~TCurve();
  if (pool != nullptr) pool->DeallocateRaw(curve);
}
}  // namespace

TSegment* TCurvePool::NewSegment() noexcept { return NewFrom<TSegment>(m_segments); }
TBezier2* TCurvePool::NewBezier2() noexcept { return NewFrom<TBezier2>(m_bezier2); }
TBezier3* TCurvePool::NewBezier3() noexcept { return NewFrom<TBezier3>(m_bezier3); }
TConic* TCurvePool::NewConic() noexcept { return NewFrom<TConic>(m_conics); }

void TCurvePool::ReleaseSegment(TSegment* curve) noexcept {
  ReleaseTo<TSegment>(m_segments, curve);
}
void TCurvePool::ReleaseBezier2(TBezier2* curve) noexcept {
  ReleaseTo<TBezier2>(m_bezier2, curve);
}
void TCurvePool::ReleaseBezier3(TBezier3* curve) noexcept {
  ReleaseTo<TBezier3>(m_bezier3, curve);
}
void TCurvePool::ReleaseConicSlot(TCurve* curve) noexcept {
  ReleaseTo<TConic>(m_conics, curve);
}

bool TCurvePool::ReplaceConicByBezier2(TCurve*& curve) noexcept {
  if (curve == nullptr || curve->GetTypeRank() != kRankConic) return false;
  TConic* conic = static_cast<TConic*>(curve);
  if (conic->IsElliptic()) return false;
  TBezier2* q = NewBezier2();
  if (q == nullptr) {
    // No quadratic to be had: turn the conic into one in its own slot, which
    // stays with the conic pool.
    return DemoteToBezier2(*curve);
  }
  // The conic is read before its release, which ends the object.
  q->Set(conic->Start(), conic->End(), conic->Control());
  conic->ReleaseToPool(*this);
  curve = q;
  return true;
}

}  // namespace Lattix
