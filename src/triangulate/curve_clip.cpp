// Cutting curves at the side lines of a clip rectangle.
#include "triangulate/curve_clip.h"

#include <lattix/memory.h>

#include <cmath>

#include "curves/evalue.h"

namespace Lattix {

namespace {

using clip_detail::kCoordRelError;
using clip_detail::kMaxAxisCrossings;
using clip_detail::kMaxSplitPieces;

// Outcome of the control-point test of one side line.
enum class HullSide { kOutside, kInside, kStraddles };

// The curve lies within the convex hull of its control points, so the values
// of the hull box (without their bounds) decide the plain cases.
HullSide TestHull(const TCurve& curve, double v, bool axis, bool keptSide) noexcept {
  EValueRect box;
  curve.GetHullBounds(box);
  const double lo = axis ? box.ymin.v : box.xmin.v;
  const double hi = axis ? box.ymax.v : box.xmax.v;
  if (keptSide) {
    if (lo >= v) return HullSide::kInside;
    if (v > hi) return HullSide::kOutside;
  } else {
    if (v >= hi) return HullSide::kInside;
    if (lo > v) return HullSide::kOutside;
  }
  return HullSide::kStraddles;
}

// The point at t with fresh bounds and its tested coordinate put exactly on
// the line.
EPoint CrossingPoint(const TCurve& curve, const EV& t, double v, bool axis) noexcept {
  EPoint p = Refreshed(curve.PointAt(t));
  if (axis) {
    p.y = EV(v);
  } else {
    p.x = EV(v);
  }
  return p;
}

}  // namespace

bool CurveOnKeptSide(const TCurve& curve, double v, bool axis, bool keptSide) noexcept {
  EValueRect box;
  curve.GetBounds(box);
  const EV& lo = axis ? box.ymin : box.xmin;
  const EV& hi = axis ? box.ymax : box.xmax;
  const double mid = (lo.v + hi.v) * 0.5;
  const double tol = 0.5 * (lo.e + hi.e) + std::fabs(v) * kCoordRelError;
  return keptSide ? (mid - v > tol) : (v - mid > tol);
}

int SplitCurveAtLine(const TCurve& curve, double v, bool axis, bool keptSide,
                     TCurve* const pieces[kMaxSplitPieces]) noexcept {
  switch (TestHull(curve, v, axis, keptSide)) {
    case HullSide::kInside:
      return 0;
    case HullSide::kOutside:
      return -1;
    case HullSide::kStraddles:
      break;
  }

  EV coord[kMaxAxisCrossings];
  EV raw[kMaxAxisCrossings];
  const int found = curve.CrossAxisLine(axis, v, coord, raw);
  // A curve lying along the line is on its boundary: keep it whole.
  if (found < 0) return 0;

  // Keep the crossings certainly inside (0, 1), ascending, without repeats.
  // One within error of an end would only cut off a sliver of no extent.
  EV t[kMaxAxisCrossings];
  int k = 0;
  for (int i = 0; i < found && i < kMaxAxisCrossings; ++i) {
    if (!curve_detail::CertainlyInsideUnit(raw[i])) continue;
    int j = k++;
    while (j > 0 && t[j - 1].v > raw[i].v) {
      t[j] = t[j - 1];
      --j;
    }
    t[j] = raw[i];
  }
  int unique = 0;
  for (int i = 0; i < k; ++i) {
    if (unique > 0 && t[i].v == t[unique - 1].v) continue;
    t[unique++] = t[i];
  }
  k = unique;
  if (k == 0) return CurveOnKeptSide(curve, v, axis, keptSide) ? 0 : -1;

  // Each piece is written into the next free slot and the slot advances only
  // when the piece is kept.  The start of every later piece is the crossing
  // point itself, kept apart from the slots, so overwriting a rejected piece
  // never loses it.
  int next = 0;
  EPoint crossing = CrossingPoint(curve, t[0], v, axis);
  curve.SplitAt(t[0], pieces[0], nullptr);
  pieces[0]->End() = crossing;
  if (CurveOnKeptSide(*pieces[0], v, axis, keptSide)) ++next;
  for (int i = 1; i < k; ++i) {
    const EPoint end = CrossingPoint(curve, t[i], v, axis);
    curve.SubCurve(t[i - 1], t[i], crossing, end, *pieces[next]);
    crossing = end;
    if (CurveOnKeptSide(*pieces[next], v, axis, keptSide)) ++next;
  }
  curve.SplitAt(t[k - 1], nullptr, pieces[next]);
  pieces[next]->Start() = crossing;
  if (CurveOnKeptSide(*pieces[next], v, axis, keptSide)) ++next;
  return next == 0 ? -1 : next;
}

// ---- TCurveRectClipper ----------------------------------------------------------------

TCurveRectClipper::~TCurveRectClipper() {
  ClearPieces();
  Free(m_overflow);
}

TCurveSlot* TCurveRectClipper::SlotAt(int i) const noexcept {
  if (i < m_inline) return const_cast<TCurveSlot*>(&m_slots[i]);
  return &m_overflow[i - m_inline];
}

void TCurveRectClipper::ClearPieces() noexcept {
  for (int i = 0; i < m_count; ++i) SlotCurve(i)->~TCurve();
  m_count = 0;
}

TCurveSlot* TCurveRectClipper::NextSlot() noexcept {
  const int over = m_count - m_inline;
  if (over < 0) return &m_slots[m_count];
  if (over >= m_overflowCapacity) {
    const int capacity = m_overflowCapacity == 0 ? 16 : 2 * m_overflowCapacity;
    auto* grown = static_cast<TCurveSlot*>(
        Malloc(static_cast<std::size_t>(capacity) * sizeof(TCurveSlot)));
    if (grown == nullptr) return nullptr;
    // Move the pieces already there by copy: curve objects are rebuilt in
    // place, never relocated bytewise.
    for (int i = 0; i < over; ++i) {
      TCurve* old = std::launder(reinterpret_cast<TCurve*>(m_overflow[i].bytes));
      TCurve* copy = old->ConstructAt(grown[i].bytes);
      old->CopyTo(*copy);
      old->~TCurve();
    }
    Free(m_overflow);
    m_overflow = grown;
    m_overflowCapacity = capacity;
  }
  return &m_overflow[over];
}

void TCurveRectClipper::Keep(const TCurve& curve) noexcept {
  if (&curve == m_original) {
    m_keptWhole = true;
    return;
  }
  TCurveSlot* slot = NextSlot();
  if (slot == nullptr) {
    m_lost = true;
    return;
  }
  TCurve* piece = curve.ConstructAt(slot->bytes);
  curve.CopyTo(*piece);
  ++m_count;
}

void TCurveRectClipper::RunPass(const TCurve& curve, int pass) noexcept {
  if (pass == 4) {
    Keep(curve);
    return;
  }
  const DRect& r = *m_rect;
  // x <= xmax, x >= xmin, y <= ymax, y >= ymin.
  static constexpr bool kAxis[4] = {false, false, true, true};
  static constexpr bool kKeptSide[4] = {false, true, false, true};
  const double v = pass == 0 ? r.xmax : pass == 1 ? r.xmin : pass == 2 ? r.ymax : r.ymin;
  const bool axis = kAxis[pass];
  const bool keptSide = kKeptSide[pass];

  // Most curves are decided by their hull alone; only a straddling one needs
  // the temporaries.
  switch (TestHull(curve, v, axis, keptSide)) {
    case HullSide::kInside:
      RunPass(curve, pass + 1);
      return;
    case HullSide::kOutside:
      return;
    case HullSide::kStraddles:
      break;
  }
  TCurveSlot storage[kMaxSplitPieces];
  TCurve* pieces[kMaxSplitPieces];
  for (int i = 0; i < kMaxSplitPieces; ++i) pieces[i] = curve.ConstructAt(storage[i].bytes);
  const int n = SplitCurveAtLine(curve, v, axis, keptSide, pieces);
  if (n == 0) {
    RunPass(curve, pass + 1);
  } else if (n > 0) {
    m_split = true;
    for (int i = 0; i < n; ++i) RunPass(*pieces[i], pass + 1);
  }
  for (int i = 0; i < kMaxSplitPieces; ++i) pieces[i]->~TCurve();
}

bool TCurveRectClipper::ClipCurve(const TCurve& curve) noexcept {
  ClearPieces();
  m_split = false;
  m_keptWhole = false;
  m_lost = false;

  const DRect& r = *m_rect;
  EValueRect box;
  curve.GetHullBounds(box);
  if (box.xmax.v < r.xmin || box.xmin.v > r.xmax || box.ymax.v < r.ymin ||
      box.ymin.v > r.ymax) {
    return false;
  }
  if (box.xmin.v >= r.xmin && box.xmax.v <= r.xmax && box.ymin.v >= r.ymin &&
      box.ymax.v <= r.ymax) {
    return true;
  }

  m_original = &curve;
  RunPass(curve, 0);
  m_original = nullptr;
  // Only the uncut curve surviving every pass is "inside"; a curve that a
  // pass dropped, cut or not, is outside unless pieces of it survived.
  if (m_keptWhole) {
    ClearPieces();
    return true;
  }
  return m_count > 0;
}

}  // namespace Lattix
