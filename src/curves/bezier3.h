// The cubic Bezier curve of the robust geometry: every cubic element of a
// path, every quadratic raised to a cubic and every cubic piece that
// splitting produces.  Its type rank 16 is the highest, so it does the work of
// the pairwise operations (IsSameCurve, SplitOverlap) it takes part in.
//
// Storage: start P0, end P1, first control c1 (next to P0), second control c2
// (next to P1).  B(t) = (1-t)^3 P0 + 3t(1-t)^2 c1 + 3t^2(1-t) c2 + t^3 P1.
// Power form B(t) = a0 + a1 t + a2 t^2 + a3 t^3 with a1 = three*(c1 - P0),
// a2 = three*(c2 - c1) - a1, a3 = (P1 - P0) - three*(c2 - c1), a0 = P0, each
// difference with a fresh bound.
#ifndef LATTIX_SRC_CURVES_BEZIER3_H
#define LATTIX_SRC_CURVES_BEZIER3_H

#include <lattix/geometry.h>

#include "curves/curve.h"

namespace Lattix {

class TBezier3 final : public TCurve {
 public:
  TBezier3() noexcept = default;
  // Storage order: start, end, first control, second control.
  TBezier3(const EPoint& start, const EPoint& end, const EPoint& c1, const EPoint& c2) noexcept
      : TCurve(start, end), m_c1(c1), m_c2(c2) {}
  // From plain points in path order (start, c1, c2, end), fresh bounds.
  static TBezier3 FromPathPoints(const DPoint& start, const DPoint& c1, const DPoint& c2,
                                 const DPoint& end) noexcept {
    return TBezier3(FreshPoint(start.x, start.y), FreshPoint(end.x, end.y),
                    FreshPoint(c1.x, c1.y), FreshPoint(c2.x, c2.y));
  }
  TBezier3(const TBezier3&) noexcept = default;
  TBezier3& operator=(const TBezier3&) noexcept = default;

  // Storage order: start, end, first control, second control.
  void Set(const EPoint& start, const EPoint& end, const EPoint& c1, const EPoint& c2) noexcept {
    m_start = start;
    m_end = end;
    m_c1 = c1;
    m_c2 = c2;
  }
  const EPoint& Control1() const noexcept { return m_c1; }
  const EPoint& Control2() const noexcept { return m_c2; }
  EPoint& Control1() noexcept { return m_c1; }
  EPoint& Control2() noexcept { return m_c2; }

  ~TBezier3() override = default;
  void CopyTo(TCurve& dst) const noexcept override;
  EPoint PointAt(const EV& t) const noexcept override;
  void SplitAt(const EV& t, TCurve* first, TCurve* second) const noexcept override;
  void SubCurve(const EV& t0, const EV& t1, const EPoint& p0, const EPoint& p1,
                TCurve& out) const noexcept override;
  bool AsSegment(TSegment* out, bool strict) const noexcept override;
  void GetHullBounds(EValueRect& box) const noexcept override;
  void GetBounds(EValueRect& box) const noexcept override;
  void GetChordBox(EPoint corners[4]) const noexcept override;
  std::size_t GetSize() const noexcept override { return sizeof(TBezier3); }
  int Reserved() const noexcept override { return 0; }
  // As the quadratic's; the strict search may return up to three parameters.
  int GetParameter(const EPoint& p, EV* t, int capacity, unsigned flags) const noexcept override;
  TCurve* ConstructAt(void* storage) const noexcept override;
  double GetApproxLength() const noexcept override;
  EV GetApproxLengthE() const noexcept override;
  // Against another cubic the controls are paired the way the ends matched
  // (directly: c1-c1, c2-c2; crosswise: c1-c2', c2-c1'); otherwise, and when
  // the controls differ, 3n - 1 probe points of other must lie on this curve.
  bool IsSameCurve(const TCurve& other) const noexcept override;
  int Compare(const TCurve& other) const noexcept override;
  int GetTypeRank() const noexcept override { return kRankBezier3; }
  int GetDegree() const noexcept override { return 3; }
  // Two or three pieces.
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
  // Per axis, c1 must not lie beyond P0 and c2 not beyond P1 against the
  // direction from P0 to P1.  This is a test of the end tangents only: a curve
  // whose controls overshoot each other (c1 beyond c2) passes although it is
  // not monotone.  Monotone pieces from SplitYMonotone always pass.
  bool IsMonotone() const noexcept override;
  bool ForceMonotone() noexcept override;
  TCurve* NewFromPool(TCurvePool& pools) const noexcept override;
  void ReleaseToPool(TCurvePool& pools) noexcept override;
  void SwapXY() noexcept override;
  int GetControlPoints(EPoint* out) const noexcept override;
  void SetControlPoints(const EPoint* in) noexcept override;
  // Three cubic elements: c1, c2, then end.
  void AppendToPath(SimplePath& path) const noexcept override;
  EPoint GetControlCentroid() const noexcept override;
  EV GetLength() const noexcept override;
  // other may be of any class.
  bool SplitOverlap(bool reverseThis, TCurve& other, bool reverseOther, bool reserved,
                    TCurvePool& pools, TCurve*& before, TCurve*& common, TCurve*& after,
                    int& code) noexcept override;

  // --- outside the interface ---
  void GetPowerCoefficients(EPoint& a3, EPoint& a2, EPoint& a1, EPoint& a0) const noexcept;
  static constexpr int kMaxBoxParameters = 13;
  // As TBezier2::FindParametersInBox; t needs kMaxBoxParameters entries.
  int FindParametersInBox(double px, double hx, double py, double hy, EV* t) const noexcept;

 private:
  EPoint m_c1{};
  EPoint m_c2{};
};

}  // namespace Lattix

#endif  // LATTIX_SRC_CURVES_BEZIER3_H
