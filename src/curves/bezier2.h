// The quadratic Bezier curve of the robust geometry: every quadratic element
// of a path and every quadratic piece that splitting produces.
//
// Storage: start P0, end P1, control K.  Type rank 1, degree 2, one control
// point.  B(t) = (1 - t)^2*P0 + 2t(1 - t)*K + t^2*P1.  Power form
// B(t) = a0 + a1*t + a2*t^2 with a1 = two*(K - P0), a2 = (P1 - P0) - a1,
// a0 = P0, each difference with a fresh bound.
//
// The conic (conic.h) shares several bodies with this class on its first
// three points; they live in quad_shared below.
#ifndef LATTIX_SRC_CURVES_BEZIER2_H
#define LATTIX_SRC_CURVES_BEZIER2_H

#include <lattix/geometry.h>

#include "curves/curve.h"

namespace Lattix {

class TBezier3;

// Bodies shared by TBezier2 and TConic, on (start, end, control).
namespace quad_shared {
bool AsSegment(const EPoint& p0, const EPoint& p1, const EPoint& k, TSegment* out,
               bool strict) noexcept;
void GetHullBounds(const EPoint& p0, const EPoint& p1, const EPoint& k, EValueRect& box) noexcept;
double GetApproxLength(const EPoint& p0, const EPoint& p1, const EPoint& k) noexcept;
EV GetApproxLengthE(const EPoint& p0, const EPoint& p1, const EPoint& k) noexcept;
// False when y0 - ky and y1 - ky are both positive or both negative, or
// likewise in x.
bool IsMonotone(const EPoint& p0, const EPoint& p1, const EPoint& k) noexcept;
EPoint GetControlCentroid(const EPoint& p0, const EPoint& p1, const EPoint& k) noexcept;
// Replaces the end point `end` by p and keeps the control monotone: per axis,
// the control coordinate takes p's when the sign of (control - end) was 0
// before, or flips; it stays when the sign is unchanged or becomes 0.
void SetEndKeepingMonotone(EPoint& end, EPoint& control, const EPoint& p) noexcept;
}  // namespace quad_shared

class TBezier2 : public TCurve {
 public:
  TBezier2() noexcept = default;
  // Storage order: start, end, control.
  TBezier2(const EPoint& start, const EPoint& end, const EPoint& control) noexcept
      : TCurve(start, end), m_control(control) {}
  // From plain points in path order (start, control, end), fresh bounds.
  static TBezier2 FromPathPoints(const DPoint& start, const DPoint& control,
                                 const DPoint& end) noexcept {
    return TBezier2(FreshPoint(start.x, start.y), FreshPoint(end.x, end.y),
                    FreshPoint(control.x, control.y));
  }
  TBezier2(const TBezier2&) noexcept = default;
  TBezier2& operator=(const TBezier2&) noexcept = default;

  // Storage order: start, end, control.
  void Set(const EPoint& start, const EPoint& end, const EPoint& control) noexcept {
    m_start = start;
    m_end = end;
    m_control = control;
  }
  const EPoint& Control() const noexcept { return m_control; }
  EPoint& Control() noexcept { return m_control; }

  ~TBezier2() override = default;
  void CopyTo(TCurve& dst) const noexcept override;
  // Horner form P0 + t*(b + t*a), b = two*(K - P0), a = (P1 - b) - P0.
  EPoint PointAt(const EV& t) const noexcept override;
  void SplitAt(const EV& t, TCurve* first, TCurve* second) const noexcept override;
  void SubCurve(const EV& t0, const EV& t1, const EPoint& p0, const EPoint& p1,
                TCurve& out) const noexcept override;
  bool AsSegment(TSegment* out, bool strict) const noexcept override;
  void GetHullBounds(EValueRect& box) const noexcept override;
  void GetBounds(EValueRect& box) const noexcept override;
  void GetChordBox(EPoint corners[4]) const noexcept override;
  std::size_t GetSize() const noexcept override { return sizeof(TBezier2); }
  int Reserved() const noexcept override { return 0; }
  // Loose (no kParamStrict): an end equal within tolerance gives exactly 0 or
  // 1; otherwise the box search of FindParametersInBox around p, which may
  // find more parameters than capacity (all are counted, capacity written).
  // Strict: at most one parameter, checked against both coordinate equations.
  int GetParameter(const EPoint& p, EV* t, int capacity, unsigned flags) const noexcept override;
  TCurve* ConstructAt(void* storage) const noexcept override;
  double GetApproxLength() const noexcept override;
  EV GetApproxLengthE() const noexcept override;
  bool IsSameCurve(const TCurve& other) const noexcept override;
  int Compare(const TCurve& other) const noexcept override;
  int GetTypeRank() const noexcept override { return kRankBezier2; }
  int GetDegree() const noexcept override { return 2; }
  int SplitYMonotone(TCurve** pieces, int* count) const noexcept override;
  bool XAtY(const EPoint& p, EV& x) const noexcept override;
  int CrossAxisLine(bool horizontal, const double& c, EV* coord, EV* t) const noexcept override;
  void DerivativeAt(const EV& t, EPoint& d) const noexcept override;
  void SecondDerivativeAt(const EV& t, EPoint& d) const noexcept override;
  void ThirdDerivativeAt(const EV& t, EPoint& d) const noexcept override;
  void ResetErrors() noexcept override;
  EV GetAreaTerm() const noexcept override;
  void Reverse() noexcept override;
  void SetStartPoint(const EPoint& p) noexcept override;
  void SetEndPoint(const EPoint& p) noexcept override;
  bool IsMonotone() const noexcept override;
  bool ForceMonotone() noexcept override;
  TCurve* NewFromPool(TCurvePool& pools) const noexcept override;
  void ReleaseToPool(TCurvePool& pools) noexcept override;
  void SwapXY() noexcept override;
  int GetControlPoints(EPoint* out) const noexcept override;
  void SetControlPoints(const EPoint* in) noexcept override;
  // Two quadratic elements: control, then end.
  void AppendToPath(SimplePath& path) const noexcept override;
  EPoint GetControlCentroid() const noexcept override;
  EV GetLength() const noexcept override;
  // other must be a quadratic or a segment.
  bool SplitOverlap(bool reverseThis, TCurve& other, bool reverseOther, bool reserved,
                    TCurvePool& pools, TCurve*& before, TCurve*& common, TCurve*& after,
                    int& code) noexcept override;

  // --- outside the interface ---
  void GetPowerCoefficients(EPoint& a2, EPoint& a1, EPoint& a0) const noexcept;
  // out := the same curve as a cubic: c1 = (two*K + P0)*third,
  // c2 = (P1 - P0)*third + c1; the ends keep their errors.
  void ElevateToCubic(TBezier3& out) const noexcept;
  // Maximum number of parameters FindParametersInBox writes.
  static constexpr int kMaxBoxParameters = 9;
  // The parameters at which the curve runs inside the box
  // [px - hx, px + hx] x [py - hy, py + hy]; t needs kMaxBoxParameters
  // entries.  Returns the number written.
  int FindParametersInBox(double px, double hx, double py, double hy, EV* t) const noexcept;

 protected:
  EPoint m_control{};
};

}  // namespace Lattix

#endif  // LATTIX_SRC_CURVES_BEZIER2_H
