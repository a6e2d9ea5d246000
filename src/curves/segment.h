// The straight segment of the robust geometry: every line element of a path
// and every closing segment of a figure.  Implements the curve interface
// (curve.h) in closed form.
//
// Storage: start, end.  Type rank 0, degree 1, no control points.  The point at
// t is start + t*(end - start).
#ifndef LATTIX_SRC_CURVES_SEGMENT_H
#define LATTIX_SRC_CURVES_SEGMENT_H

#include <lattix/geometry.h>

#include "curves/curve.h"

namespace Lattix {

class TSegment final : public TCurve {
 public:
  TSegment() noexcept = default;
  TSegment(const EPoint& start, const EPoint& end) noexcept : TCurve(start, end) {}
  // From plain points; every coordinate gets the fresh bound |v|*2^-52.
  TSegment(const DPoint& start, const DPoint& end) noexcept
      : TCurve(FreshPoint(start.x, start.y), FreshPoint(end.x, end.y)) {}
  TSegment(const TSegment&) noexcept = default;
  TSegment& operator=(const TSegment&) noexcept = default;

  void Set(const EPoint& start, const EPoint& end) noexcept {
    m_start = start;
    m_end = end;
  }

  ~TSegment() override = default;
  void CopyTo(TCurve& dst) const noexcept override;
  // start + (end - start)*t by the rules (the difference carries the summed
  // errors of the ends).
  EPoint PointAt(const EV& t) const noexcept override;
  void SplitAt(const EV& t, TCurve* first, TCurve* second) const noexcept override;
  // out := (p0, p1); the parameters are not used.
  void SubCurve(const EV& t0, const EV& t1, const EPoint& p0, const EPoint& p1,
                TCurve& out) const noexcept override;
  // Always true.
  bool AsSegment(TSegment* out, bool strict) const noexcept override;
  void GetHullBounds(EValueRect& box) const noexcept override;
  void GetBounds(EValueRect& box) const noexcept override;
  // start, start, end, end.
  void GetChordBox(EPoint corners[4]) const noexcept override;
  std::size_t GetSize() const noexcept override { return sizeof(TSegment); }
  int Reserved() const noexcept override { return 0; }
  // Projects p onto the segment (direction with fresh bounds).  Writes at most
  // one parameter, also when it then reports 0: a caller must not use the
  // parameter of a failed search.  A segment whose squared length is possibly
  // zero is treated as a point: 0 at the start, 1 at the end, else none.
  int GetParameter(const EPoint& p, EV* t, int capacity, unsigned flags) const noexcept override;
  TCurve* ConstructAt(void* storage) const noexcept override;
  double GetApproxLength() const noexcept override;
  EV GetApproxLengthE() const noexcept override;
  bool IsSameCurve(const TCurve& other) const noexcept override;
  int Compare(const TCurve& other) const noexcept override;
  int GetTypeRank() const noexcept override { return kRankSegment; }
  int GetDegree() const noexcept override { return 1; }
  // Always 0: a segment is monotone.
  int SplitYMonotone(TCurve** pieces, int* count) const noexcept override;
  bool XAtY(const EPoint& p, EV& x) const noexcept override;
  int CrossAxisLine(bool horizontal, const double& c, EV* coord, EV* t) const noexcept override;
  void DerivativeAt(const EV& t, EPoint& d) const noexcept override;
  void SecondDerivativeAt(const EV& t, EPoint& d) const noexcept override;
  void ThirdDerivativeAt(const EV& t, EPoint& d) const noexcept override;
  void ResetErrors() noexcept override;
  // half*((x1 - x0)*(y0 + y1)).
  EV GetAreaTerm() const noexcept override;
  void Reverse() noexcept override;
  void SetStartPoint(const EPoint& p) noexcept override { m_start = p; }
  void SetEndPoint(const EPoint& p) noexcept override { m_end = p; }
  bool IsMonotone() const noexcept override { return true; }
  bool ForceMonotone() noexcept override { return false; }
  TCurve* NewFromPool(TCurvePool& pools) const noexcept override;
  void ReleaseToPool(TCurvePool& pools) noexcept override;
  // SwapXY: the base body (start and end).
  int GetControlPoints(EPoint* out) const noexcept override;
  void SetControlPoints(const EPoint* in) noexcept override;
  // One line element to the end point.
  void AppendToPath(SimplePath& path) const noexcept override;
  EPoint GetControlCentroid() const noexcept override;
  EV GetLength() const noexcept override;
  // other must be a segment.  Codes as in curve.h.
  bool SplitOverlap(bool reverseThis, TCurve& other, bool reverseOther, bool reserved,
                    TCurvePool& pools, TCurve*& before, TCurve*& common, TCurve*& after,
                    int& code) noexcept override;
};

}  // namespace Lattix

#endif  // LATTIX_SRC_CURVES_SEGMENT_H
