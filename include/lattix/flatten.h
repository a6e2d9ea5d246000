// Curve flattening helpers shared by the path code and the pen code: segment
// counts of Bezier curves (Wang's formula) and the angular step of round
// joins and caps.
//
// Every flattener of the library cuts one curve into at most
// kMaxFlattenPieces line pieces, whatever the tolerance: a zero, negative,
// NaN or tiny tolerance never makes it insert more points than that.  When
// the tolerance asks for more, the caller gets the finest flattening within
// that bound (2^16 equal parameter steps, 16 halvings, or 2^16 arc steps per
// half turn) and the result may then lie farther than the tolerance from the
// curve.
#ifndef LATTIX_FLATTEN_H
#define LATTIX_FLATTEN_H

#include <lattix/export.h>
#include <lattix/geometry.h>

#include <cstdint>

namespace Lattix {

// The largest number of line pieces any flattener makes of one curve, and
// the largest number of arc steps per half turn.
inline constexpr std::uint32_t kMaxFlattenPieces = 65536;

// Angular step of the arcs that the pen code approximates by chords (round
// joins, caps and dots of one pen).  Filled by ComputeArcStep.
struct TArcStepper {
  double k;          // reciprocal of half the largest step angle
  double radius;     // the arc radius the step was computed for
  double stepAngle;  // radians; pi divided by a power of two, at least 2
  double sinStep;    // sin(stepAngle)
  double cosStep;    // cos(stepAngle)
};

// Fills stepper for arcs of the given radius whose chords stay within
// tolerance of the arc: k = pi/2 when tolerance >= radius, else
// 1 / acos(1 - tolerance / radius); the number of steps per half turn is the
// smallest power of two n >= 2 with n >= ceil(k * pi / 2), and at most
// kMaxFlattenPieces (so a zero, negative or NaN tolerance, or a NaN radius,
// gives pi / 65536).  stepAngle = pi / n.  Returns cos(stepAngle).  A radius
// not above the tolerance gives a step of pi / 4.
LATTIX_API double ComputeArcStep(TArcStepper& stepper, double radius,
                                 double tolerance) noexcept;

// Uniform segment count of a cubic Bezier (P0, P1, P2, P3): with M the
// largest absolute coordinate of the second differences P0 - 2P1 + P2 and
// P1 - 2P2 + P3, x = 0.75 * M / tolerance, the smallest power of two n with
// n * n >= x, at least 1 and at most kMaxFlattenPieces.  A NaN x gives 1; a
// zero tolerance gives 65536 for any curve that is not straight and evenly
// parameterised.
LATTIX_API std::uint32_t CubicSegmentCount(const DPoint& p0, const DPoint& p1,
                                           const DPoint& p2, const DPoint& p3,
                                           double tolerance) noexcept;

// The same for a quadratic Bezier (P0, P1, P2): M the largest absolute
// coordinate of P0 - 2P1 + P2, x = 0.25 * M / tolerance.
LATTIX_API std::uint32_t QuadSegmentCount(const DPoint& p0, const DPoint& p1,
                                          const DPoint& p2,
                                          double tolerance) noexcept;

}  // namespace Lattix

#endif  // LATTIX_FLATTEN_H
