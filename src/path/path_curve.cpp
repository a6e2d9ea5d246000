// SimplePathCurve: one curve of a path built in place as a curve object.
#include <lattix/memory.h>
#include <lattix/path_enum.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "curves/bezier2.h"
#include "curves/bezier3.h"
#include "curves/conic.h"
#include "curves/curve.h"
#include "curves/segment.h"
#include "path/path_walk.h"
#include "platform/error.h"

namespace Lattix {

namespace {

// One block fits any of the four curve classes, so Init can change the kind of curve without
// allocating again.
constexpr std::size_t kCurveBufferSize =
    std::max({sizeof(TSegment), sizeof(TBezier2), sizeof(TBezier3), sizeof(TConic)});
// The library allocator hands out 8-byte aligned blocks.
static_assert(std::max({alignof(TSegment), alignof(TBezier2), alignof(TBezier3),
                        alignof(TConic)}) <= 8);

// Minimum ratio of a value to its error bound for the value to count as
// non-zero in the tangent decisions: the loose factor of the error model.
constexpr double kTangentZeroFactor = kLooseFactor;
// Weight of the second derivative added where the first one vanishes.
constexpr double kSecondDerivativeWeight = 0.001 * 0.5;

inline EPoint Fresh(const DPoint& p) noexcept { return FreshPoint(p.x, p.y); }
inline DPoint Values(const EPoint& p) noexcept { return DPoint{p.x.v, p.y.v}; }

}  // namespace

// m_type is zero while no curve object lives in the buffer. A failed allocation leaves a null
// buffer, which Init reports.
SimplePathCurve::SimplePathCurve() noexcept
    : m_buffer(Malloc(kCurveBufferSize)), m_type(0) {}

SimplePathCurve::~SimplePathCurve() {
  if (m_buffer != nullptr) {
    Reset();
    Free(m_buffer);
  }
}

// m_type must be zero before the assignment, whose Reset would otherwise destroy an object that
// was never built.
SimplePathCurve::SimplePathCurve(const SimplePathCurve& other) noexcept
    : m_buffer(Malloc(kCurveBufferSize)), m_type(0) {
  *this = other;
}

// The source builds an object of its own class in this buffer and copies itself into it. A buffer
// lost to a move is allocated again; if that fails, or the source is empty, the result is empty.
SimplePathCurve& SimplePathCurve::operator=(const SimplePathCurve& other) noexcept {
  if (this == &other) return *this;
  Reset();
  if (m_buffer == nullptr) m_buffer = Malloc(kCurveBufferSize);
  const TCurve* src = other.GetCurve();
  if (m_buffer != nullptr && src != nullptr) {
    TCurve* dst = src->ConstructAt(m_buffer);
    src->CopyTo(*dst);
    m_type = other.m_type;
  }
  return *this;
}

// The source keeps no buffer, so Init on it fails until an assignment supplies one.
SimplePathCurve::SimplePathCurve(SimplePathCurve&& other) noexcept
    : m_buffer(other.m_buffer), m_type(other.m_type) {
  other.m_buffer = nullptr;
  other.m_type = 0;
}

// Swapping hands the old curve to other, whose destructor releases it.
SimplePathCurve& SimplePathCurve::operator=(SimplePathCurve&& other) noexcept {
  if (this != &other) {
    std::swap(m_buffer, other.m_buffer);
    std::swap(m_type, other.m_type);
  }
  return *this;
}

const TCurve* SimplePathCurve::GetCurve() const noexcept {
  if (m_type == 0 || m_buffer == nullptr) return nullptr;
  // Every curve class derives from TCurve alone, so the TCurve part of the
  // object built into the buffer starts at the buffer.
  return std::launder(static_cast<const TCurve*>(m_buffer));
}

void SimplePathCurve::Reset() noexcept {
  if (m_type != 0) {
    std::launder(static_cast<TCurve*>(m_buffer))->~TCurve();
    m_type = 0;
  }
}

// A closed start node yields the closing segment to closePoint. Otherwise the next node's code
// fixes the curve and how many nodes to collect; a shorter run is refused. The old curve is gone
// before the node checks, so a refusal leaves the object empty.
HRESULT SimplePathCurve::Init(const DPoint& closePoint, TListIterator start) noexcept {
  if (m_buffer == nullptr) return MakeError(E_OUTOFMEMORY);
  Reset();
  if (!path_walk::IsNode(start)) return MakeError(kResultBadElement);
  const EPoint s = Fresh(start->point);
  if (start->IsClosed()) {
    ::new (m_buffer) TSegment(s, Fresh(closePoint));
    m_type = PathElementLine;
    return S_OK;
  }
  const TListIterator first = start.Next();
  if (!path_walk::IsNode(first)) return MakeError(kResultBadElement);
  const std::uint32_t code = first->Code();
  const int want = path_walk::NodesOfCode(code);
  TListIterator n[path_walk::kMaxElementNodes];
  // A null stop position: only the list's own end limits the run.
  if (want == 0 || path_walk::CollectRun(first, TListIterator(), code, want, n) != want) {
    return MakeError(kResultBadElement);
  }
  switch (code) {
    case PathElementLine:
      ::new (m_buffer) TSegment(s, Fresh(n[0]->point));
      break;
    case PathElementQuadratic:
      ::new (m_buffer) TBezier2(s, Fresh(n[1]->point), Fresh(n[0]->point));
      break;
    case PathElementCubic:
      ::new (m_buffer)
          TBezier3(s, Fresh(n[2]->point), Fresh(n[0]->point), Fresh(n[1]->point));
      break;
    default: {  // PathElementConic
      // A conic's nodes carry weight and rotation, centre, radii, control point and end, in that
      // order; GetParams writes the same order after the start.
      TConic* c = ::new (m_buffer)
          TConic(s, Fresh(n[4]->point), Fresh(n[3]->point), EV(n[0]->point.x, 0.0));
      c->SetEllipseData(n[0]->point.y, n[1]->point, n[2]->point);
      break;
    }
  }
  m_type = code;
  return S_OK;
}

HRESULT SimplePathCurve::InitSegment(const DPoint& a, const DPoint& b) noexcept {
  if (m_buffer == nullptr) return MakeError(E_OUTOFMEMORY);
  Reset();
  ::new (m_buffer) TSegment(Fresh(a), Fresh(b));
  m_type = PathElementLine;
  return S_OK;
}

double SimplePathCurve::Length(double& error) const noexcept {
  const TCurve* c = GetCurve();
  if (c == nullptr) {
    error = 0.0;
    return 0.0;
  }
  const EV len = c->GetLength();
  error = len.e;
  return len.v;
}

// points must have room for the start, up to two controls and the end, plus three more entries for
// a conic; with no curve, count is zero.
void SimplePathCurve::GetParams(DPoint* points, int& count) const noexcept {
  const TCurve* c = GetCurve();
  count = 0;
  if (c == nullptr) return;
  points[count++] = Values(c->Start());
  if (m_type == PathElementConic) {
    const TConic* k = static_cast<const TConic*>(c);
    points[count++] = DPoint{k->Weight().v, k->Rotation()};
    points[count++] = k->Centre();
    points[count++] = k->Radii();
  }
  EPoint controls[2];
  const int n = c->GetControlPoints(controls);
  for (int i = 0; i < n; ++i) points[count++] = Values(controls[i]);
  points[count++] = Values(c->End());
}

// Without a curve the result is NaN, unlike Tangent, which returns a zero vector.
DPoint SimplePathCurve::Value(double t) const noexcept {
  const TCurve* c = GetCurve();
  if (c == nullptr) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return DPoint{nan, nan};
  }
  return Values(c->PointAt(EV(t, 0.0)));
}

DPoint SimplePathCurve::Tangent(double t) const noexcept {
  const TCurve* c = GetCurve();
  if (c == nullptr) return DPoint{0.0, 0.0};
  const EV te(t, std::fabs(t) * kEpsilon);
  EPoint d;
  c->DerivativeAt(te, d);
  if (m_type == PathElementLine) {
    if (kTangentZeroFactor * d.x.e >= std::fabs(d.x.v) &&
        kTangentZeroFactor * d.y.e >= std::fabs(d.y.v)) {
      return DPoint{0.0, 0.0};
    }
    return Values(d);
  }
  const EV len = c->GetApproxLengthE();
  // A curve whose whole length is lost in its error has no direction to offer.
  if (kTangentZeroFactor * len.e >= std::fabs(len.v)) return DPoint{0.0, 0.0};
  // Where the first derivative vanishes, as at t = 0 of a cubic whose first control equals its
  // start, a little of the second gives a direction: (6, 0) there adds 6 * 0.0005 and returns
  // (0.003, 0).
  if (kTangentZeroFactor * len.e >= std::fabs(d.x.v) + std::fabs(d.y.v)) {
    EPoint d2;
    c->SecondDerivativeAt(te, d2);
    return DPoint{d.x.v + kSecondDerivativeWeight * d2.x.v,
                  d.y.v + kSecondDerivativeWeight * d2.y.v};
  }
  return Values(d);
}

// The outputs are written only for a conic whose arc parameters are found. The direction comes
// from the cross product of start and end seen from the centre: (1, 0) to (0, -1) gives -1, hence
// clockwise.
bool SimplePathCurve::GetArcProperties(DPoint& centre, DPoint& radii, double& rotation,
                                       bool& clockwise) const noexcept {
  if (m_type != PathElementConic) return false;
  const TConic& k = *static_cast<const TConic*>(GetCurve());
  EPoint c;
  EPoint r;
  EV rot;
  bool cw = false;
  if (!GetConicArcParams(k, c, r, rot, cw)) return false;
  centre = Values(c);
  radii = Values(r);
  rotation = rot.v;
  const double sx = k.Start().x.v - centre.x;
  const double sy = k.Start().y.v - centre.y;
  const double ex = k.End().x.v - centre.x;
  const double ey = k.End().y.v - centre.y;
  clockwise = sx * ey - sy * ex < 0.0;
  return true;
}

// No curve counts as degenerate; otherwise the approximate length must be exactly zero, with no
// tolerance.
bool SimplePathCurve::IsDegenerate() const noexcept {
  const TCurve* c = GetCurve();
  if (c == nullptr) return true;
  return c->GetApproxLength() == 0.0;
}

}  // namespace Lattix
