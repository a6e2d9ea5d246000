// The conic arc of the robust geometry: a rational quadratic Bezier curve
// whose control point carries a weight, for the conic-arc elements of a path.
// Elliptic arcs arrive with a weight below 1; a weight of 1 (within
// tolerance) or above is a parabola or hyperbola, which the code replaces by
// the quadratic Bezier with the same three points wherever it can.
//
// Storage: start P0, end P2, control K, weight w, then the ellipse data
// (rotation, centre, radii) as plain doubles.  A negative first radius means
// the ellipse data are unset (both radii -1, rotation 0, centre (0, 0)) and are
// recovered from the points when needed.  Every operation that moves the
// control off the ellipse unsets them.
//
// P(t) = N(t) / D(t) with N(t) = P0 + t(2B + t(P2 - P0 - 2B)), B = wK - P0, and
// D(t) = 1 - t(2(1 - w)(1 - t)).  Elliptic when 1 - w.v > 1000 w.e; else
// hyperbolic when w.v - 1 > 1000 w.e; else parabolic.  Type rank 2, degree 2.
#ifndef LATTIX_SRC_CURVES_CONIC_H
#define LATTIX_SRC_CURVES_CONIC_H

#include <lattix/geometry.h>

#include "curves/bezier2.h"
#include "curves/curve.h"

namespace Lattix {

class TConic final : public TCurve {
 public:
  TConic() noexcept = default;
  // Storage order: start, end, control, weight; ellipse data unset.
  TConic(const EPoint& start, const EPoint& end, const EPoint& control, const EV& weight) noexcept
      : TCurve(start, end), m_control(control), m_weight(weight) {}
  TConic(const TConic&) noexcept = default;
  TConic& operator=(const TConic&) noexcept = default;

  void Set(const EPoint& start, const EPoint& end, const EPoint& control,
           const EV& weight) noexcept {
    m_start = start;
    m_end = end;
    m_control = control;
    m_weight = weight;
  }
  const EPoint& Control() const noexcept { return m_control; }
  EPoint& Control() noexcept { return m_control; }
  const EV& Weight() const noexcept { return m_weight; }
  EV& Weight() noexcept { return m_weight; }

  // --- ellipse data ---
  double Rotation() const noexcept { return m_rotation; }
  const DPoint& Centre() const noexcept { return m_centre; }
  const DPoint& Radii() const noexcept { return m_radii; }
  bool HasEllipseData() const noexcept { return m_radii.x >= 0.0; }
  void SetEllipseData(double rotation, const DPoint& centre, const DPoint& radii) noexcept {
    m_rotation = rotation;
    m_centre = centre;
    m_radii = radii;
  }
  void UnsetEllipseData() noexcept {
    m_rotation = 0.0;
    m_centre = DPoint{0.0, 0.0};
    m_radii = DPoint{-1.0, -1.0};
  }
  bool IsElliptic() const noexcept { return 1.0 - m_weight.v > 1000.0 * m_weight.e; }

  ~TConic() override = default;
  void CopyTo(TCurve& dst) const noexcept override;
  // Divide(RationalPointAt(t), RationalDenominatorAt(t)).
  EPoint PointAt(const EV& t) const noexcept override;
  // Homogeneous split; the piece weights are normalised (a / sqrt(D(t))) and
  // clamped to 1; the ellipse data are copied to both pieces.
  void SplitAt(const EV& t, TCurve* first, TCurve* second) const noexcept override;
  void SubCurve(const EV& t0, const EV& t1, const EPoint& p0, const EPoint& p1,
                TCurve& out) const noexcept override;
  bool AsSegment(TSegment* out, bool strict) const noexcept override;
  void GetHullBounds(EValueRect& box) const noexcept override;
  void GetBounds(EValueRect& box) const noexcept override;
  void GetChordBox(EPoint corners[4]) const noexcept override;
  std::size_t GetSize() const noexcept override { return sizeof(TConic); }
  int Reserved() const noexcept override { return 0; }
  int GetParameter(const EPoint& p, EV* t, int capacity, unsigned flags) const noexcept override;
  TCurve* ConstructAt(void* storage) const noexcept override;
  double GetApproxLength() const noexcept override;
  EV GetApproxLengthE() const noexcept override;
  bool IsSameCurve(const TCurve& other) const noexcept override;
  int Compare(const TCurve& other) const noexcept override;
  int GetTypeRank() const noexcept override { return kRankConic; }
  int GetDegree() const noexcept override { return 2; }
  // Two pieces at most; a piece that is no longer elliptic is demoted in its
  // slot to a TBezier2 (the block keeps the stride sizeof(TConic)).
  int SplitYMonotone(TCurve** pieces, int* count) const noexcept override;
  bool XAtY(const EPoint& p, EV& x) const noexcept override;
  int CrossAxisLine(bool horizontal, const double& c, EV* coord, EV* t) const noexcept override;
  void DerivativeAt(const EV& t, EPoint& d) const noexcept override;
  void SecondDerivativeAt(const EV& t, EPoint& d) const noexcept override;
  void ThirdDerivativeAt(const EV& t, EPoint& d) const noexcept override;
  void ResetErrors() noexcept override;
  // From the ellipse of the arc (GetConicArcParams).  For a conic that has no
  // ellipse (weight about 1, above 1 or about 0) or a negative weight (an arc
  // beyond a half turn), from the weight: the chord's term less the area
  // between arc and chord, a fraction of the control triangle that depends
  // on the weight only.  Infinite or NaN at a weight of -1 or less.
  EV GetAreaTerm() const noexcept override;
  void Reverse() noexcept override;
  void SetStartPoint(const EPoint& p) noexcept override;
  void SetEndPoint(const EPoint& p) noexcept override;
  bool IsMonotone() const noexcept override;
  bool ForceMonotone() noexcept override;
  TCurve* NewFromPool(TCurvePool& pools) const noexcept override;
  void ReleaseToPool(TCurvePool& pools) noexcept override;
  // Exchanges x and y of the three points; the ellipse data are not changed.
  void SwapXY() noexcept override;
  int GetControlPoints(EPoint* out) const noexcept override;
  void SetControlPoints(const EPoint* in) noexcept override;
  // SimplePath::NURBSArcToEx(weight, control, end, rotation, centre, radii).
  void AppendToPath(SimplePath& path) const noexcept override;
  EPoint GetControlCentroid() const noexcept override;
  EV GetLength() const noexcept override;
  // other must be a conic, a quadratic or a segment.  Conic pieces that are
  // not elliptic are replaced by quadratics (TCurvePool::ReplaceConicByBezier2).
  bool SplitOverlap(bool reverseThis, TCurve& other, bool reverseOther, bool reserved,
                    TCurvePool& pools, TCurve*& before, TCurve*& common, TCurve*& after,
                    int& code) noexcept override;

  // --- outside the interface ---
  // N(t) with the points' and the weight's own errors.
  EPoint RationalPointAt(const EV& t) const noexcept;
  // D(t); the term 1 - w enters as a fresh value.
  EV RationalDenominatorAt(const EV& t) const noexcept;
  static constexpr int kMaxBoxParameters = 9;
  // As TBezier2::FindParametersInBox, with the box sides met by
  // ConicCoordinateRoots; t needs kMaxBoxParameters entries.
  int FindParametersInBox(double px, double hx, double py, double hy, EV* t) const noexcept;

 private:
  EPoint m_control{};
  EV m_weight{};
  double m_rotation = 0.0;
  DPoint m_centre{0.0, 0.0};
  DPoint m_radii{-1.0, -1.0};
};

// The ellipse of a conic arc: centre, radii (x: first axis, y: second axis),
// rotation of the first axis (radians) and the orientation (clockwise true
// when the arc turns clockwise about the centre).  Stored ellipse data are
// used when present (with fresh bounds); otherwise they are recovered from the
// points and the weight.  False when the weight makes no ellipse (its square
// possibly 1, certainly above 1 or not certainly positive, or the radius
// equation without two roots); the outputs are then not meaningful.
bool GetConicArcParams(const TConic& conic, EPoint& centre, EPoint& radii, EV& rotation,
                       bool& clockwise) noexcept;

// When the curve is a conic that is not elliptic, turns it in place into a
// TBezier2 with the same three points (values and errors) and returns true;
// otherwise changes nothing and returns false.  The storage keeps its size and
// its pool: a demoted curve that lived in the conic pool goes back to the
// conic pool through ReleaseToPool.
bool DemoteToBezier2(TCurve& curve) noexcept;

// Where the conic meets an axis-parallel piece of line: x = h when
// verticalLine, else y = h; u0 and u1 are the other coordinate of the piece's
// ends.  0 to 2 pairs; sideParams (the parameter along the piece, 0 at u0)
// and conicParams need room for 2 each.  A piece of zero length yields 0.
int ConicCoordinateRoots(bool verticalLine, const EV& h, const EV& u0, const EV& u1,
                         const TConic& conic, EV* sideParams, EV* conicParams) noexcept;

}  // namespace Lattix

#endif  // LATTIX_SRC_CURVES_CONIC_H
