// Cutting curves at side lines (CurveOnKeptSide, SplitCurveAtLine) and
// against whole rectangles (TCurveRectClipper), for every curve class.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "curves/bezier2.h"
#include "curves/bezier3.h"
#include "curves/conic.h"
#include "curves/segment.h"
#include "platform/fault_injection.h"
#include "triangulate/clip_test_support.h"
#include "triangulate/curve_clip.h"

namespace Lattix {
namespace {

constexpr DRect kRect{0.0, 0.0, 10.0, 10.0};

DPoint At(const TCurve& c, double t) {
  const EPoint p = c.PointAt(EV(t));
  return DPoint{p.x.v, p.y.v};
}

// Distance from p to the curve: 200 samples, each local minimum among them
// refined by a golden-section search on the parameter around it.
double DistanceToCurve(const TCurve& c, const DPoint& p) {
  const auto d = [&](double t) { return clip_test::Dist(At(c, t), p); };
  constexpr int kSteps = 200;
  double ds[kSteps + 1];
  for (int i = 0; i <= kSteps; ++i) ds[i] = d(static_cast<double>(i) / kSteps);
  double best = std::numeric_limits<double>::infinity();
  for (int i = 0; i <= kSteps; ++i) {
    if ((i > 0 && ds[i - 1] < ds[i]) || (i < kSteps && ds[i + 1] < ds[i])) continue;
    best = std::fmin(best, ds[i]);
    double lo = std::fmax(0.0, (i - 1.0) / kSteps), hi = std::fmin(1.0, (i + 1.0) / kSteps);
    constexpr double kG = 0.6180339887498949;
    for (int k = 0; k < 60; ++k) {
      const double a = hi - kG * (hi - lo), b = lo + kG * (hi - lo);
      if (d(a) < d(b)) {
        hi = b;
      } else {
        lo = a;
      }
    }
    best = std::fmin(best, d(0.5 * (lo + hi)));
  }
  return best;
}

// Four constructed pieces of the curve's class.
struct PieceSet {
  explicit PieceSet(const TCurve& c) {
    for (int i = 0; i < 4; ++i) ptr[i] = c.ConstructAt(slot[i].bytes);
  }
  ~PieceSet() {
    for (TCurve* p : ptr) p->~TCurve();
  }
  TCurveSlot slot[4];
  TCurve* ptr[4];
};

TBezier3 Cubic(DPoint a, DPoint b, DPoint c, DPoint d) { return MakeClipBezier3(a, b, c, d); }

// ---- CurveOnKeptSide and SplitCurveAtLine ---------------------------------------------

TEST(ClipCurveSplit, KeptSideIsStrictAndUsesTheTightBox) {
  // A flat arch from (2, 11) to (8, 11) whose control points dip to y = 9.8;
  // the curve itself stays above y = 10.1.
  const TBezier3 arch = Cubic({2, 11}, {4, 9.8}, {6, 9.8}, {8, 11});
  EXPECT_TRUE(CurveOnKeptSide(arch, 10.0, true, true));
  EXPECT_FALSE(CurveOnKeptSide(arch, 10.0, true, false));
  // A segment lying on the line is on neither side.
  const TSegment onLine(DPoint{0, 10}, DPoint{5, 10});
  EXPECT_FALSE(CurveOnKeptSide(onLine, 10.0, true, true));
  EXPECT_FALSE(CurveOnKeptSide(onLine, 10.0, true, false));
  const TSegment nan(DPoint{std::nan(""), 1}, DPoint{2, 3});
  EXPECT_FALSE(CurveOnKeptSide(nan, 0.0, false, true));
  EXPECT_FALSE(CurveOnKeptSide(nan, 0.0, false, false));
}

TEST(ClipCurveSplit, HullDecidesPlainCasesWithoutCrossings) {
  const TBezier3 c = Cubic({1, 1}, {3, 4}, {5, 4}, {7, 1});
  PieceSet ps(c);
  EXPECT_EQ(SplitCurveAtLine(c, 0.0, false, true, ps.ptr), 0);    // keep x >= 0
  EXPECT_EQ(SplitCurveAtLine(c, 0.0, false, false, ps.ptr), -1);  // keep x <= 0
  EXPECT_EQ(SplitCurveAtLine(c, 1.0, false, true, ps.ptr), 0);    // touching at x = 1
  // The arch above: its hull straddles y = 10, the curve does not cross it.
  const TBezier3 arch = Cubic({2, 11}, {4, 9.8}, {6, 9.8}, {8, 11});
  PieceSet pa(arch);
  EXPECT_EQ(SplitCurveAtLine(arch, 10.0, true, false, pa.ptr), -1);
  EXPECT_EQ(SplitCurveAtLine(arch, 10.0, true, true, pa.ptr), 0);
}

TEST(ClipCurveSplit, SegmentAlongTheLineIsKeptWhole) {
  // Its crossing query reports "on the line"; the split keeps it whole.
  const TSegment s(DPoint{3, 5}, DPoint{3, 9});
  PieceSet ps(s);
  EXPECT_EQ(SplitCurveAtLine(s, 3.0, false, true, ps.ptr), 0);
  EXPECT_EQ(SplitCurveAtLine(s, 3.0, false, false, ps.ptr), 0);
}

// An S-shaped cubic crossing x = 5 three times, cut on both sides.
TEST(ClipCurveSplit, ThreeCrossingsGivePiecesInOrderWithEndsOnTheLine) {
  const TBezier3 s = Cubic({0, 0}, {15, 3}, {-5, 6}, {10, 9});
  for (const bool keep : {true, false}) {
    PieceSet ps(s);
    const int n = SplitCurveAtLine(s, 5.0, false, keep, ps.ptr);
    SCOPED_TRACE(keep ? "keep x >= 5" : "keep x <= 5");
    ASSERT_EQ(n, 2);
    double lastY = -1.0;
    for (int i = 0; i < n; ++i) {
      const TCurve& p = *ps.ptr[i];
      EXPECT_EQ(p.GetTypeRank(), kRankBezier3);
      // y grows along this curve, so curve order shows in y.
      EXPECT_GT(p.Start().y.v, lastY - 1e-12);
      lastY = p.End().y.v;
      for (int k = 0; k <= 16; ++k) {
        const DPoint q = At(p, k / 16.0);
        EXPECT_LT(DistanceToCurve(s, q), 1e-9);
        if (keep) {
          EXPECT_GE(q.x, 5.0 - 1e-9);
        } else {
          EXPECT_LE(q.x, 5.0 + 1e-9);
        }
      }
    }
    if (keep) {
      // Both pieces run between crossings or to the end: the crossing ends
      // lie exactly on the line.
      EXPECT_EQ(ps.ptr[0]->Start().x.v, 5.0);
      EXPECT_EQ(ps.ptr[0]->End().x.v, 5.0);
      EXPECT_EQ(ps.ptr[1]->Start().x.v, 5.0);
      EXPECT_EQ(ps.ptr[1]->End().x.v, 10.0);
    } else {
      EXPECT_EQ(ps.ptr[0]->Start().x.v, 0.0);
      EXPECT_EQ(ps.ptr[0]->End().x.v, 5.0);
      EXPECT_EQ(ps.ptr[1]->Start().x.v, 5.0);
      EXPECT_EQ(ps.ptr[1]->End().x.v, 5.0);
    }
  }
}

TEST(ClipCurveSplit, EveryCurveClassIsCutIntoPiecesOfItsOwnClass) {
  const TSegment seg(DPoint{-4, 1}, DPoint{6, 3});
  const TBezier2 quad = MakeClipBezier2({-4, 0}, {6, 8}, {-4, 9});
  const TBezier3 cub = Cubic({-4, 0}, {8, 2}, {8, 7}, {-4, 9});
  const DPoint conicData[5] = {{0.6, 0.0}, {0, 0}, {-1, -1}, {7, 4}, {-4, 9}};
  const TConic con = MakeClipConic({-4, 0}, conicData);
  const TCurve* curves[] = {&seg, &quad, &cub, &con};
  const int expected[] = {1, 1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    const TCurve& c = *curves[i];
    PieceSet ps(c);
    const int n = SplitCurveAtLine(c, 0.0, false, true, ps.ptr);
    SCOPED_TRACE(i);
    ASSERT_EQ(n, expected[i]);
    EXPECT_EQ(ps.ptr[0]->GetTypeRank(), c.GetTypeRank());
    for (int k = 0; k <= 16; ++k) {
      const DPoint q = At(*ps.ptr[0], k / 16.0);
      EXPECT_GE(q.x, -1e-9);
      EXPECT_LT(DistanceToCurve(c, q), 1e-9);
    }
  }
}

TEST(ClipCurveSplit, TangentTouchKeepsBothSidesAndDropsTheTouch) {
  // y = 4t(1 - t) * 10 peaks at y = 10 when t = 0.5: the quadratic touches
  // y = 10 from below.  Kept below, it stays whole; kept above, nothing.
  const TBezier2 q = MakeClipBezier2({0, 0}, {5, 20}, {10, 0});
  PieceSet ps(q);
  const int below = SplitCurveAtLine(q, 10.0, true, false, ps.ptr);
  EXPECT_TRUE(below == 0 || below == 2) << below;
  if (below == 2) {
    EXPECT_EQ(ps.ptr[0]->Start().x.v, 0.0);
    EXPECT_EQ(ps.ptr[1]->End().x.v, 10.0);
  }
  EXPECT_EQ(SplitCurveAtLine(q, 10.0, true, true, ps.ptr), -1);
}

// ---- TCurveRectClipper ---------------------------------------------------------------

TEST(ClipCurveRect, InsideAndOutsideByTheControlBox) {
  TCurveRectClipper clipper(kRect);
  EXPECT_TRUE(clipper.ClipCurve(Cubic({1, 1}, {3, 3}, {5, 3}, {7, 1})));
  EXPECT_EQ(clipper.PieceCount(), 0);
  EXPECT_FALSE(clipper.WasSplit());
  EXPECT_FALSE(clipper.ClipCurve(Cubic({11, 1}, {13, 3}, {15, 3}, {17, 1})));
  EXPECT_EQ(clipper.PieceCount(), 0);
  // Touching the rectangle's edge from inside is inside.
  EXPECT_TRUE(clipper.ClipCurve(Cubic({0, 0}, {0, 10}, {10, 10}, {10, 0})));
  EXPECT_EQ(clipper.PieceCount(), 0);
}

TEST(ClipCurveRect, OneCrossingLeavesThePartUpToIt) {
  TCurveRectClipper clipper(kRect);
  // A straight cubic from (5, 5) to (15, 5).
  ASSERT_TRUE(clipper.ClipCurve(Cubic({5, 5}, {8, 5}, {12, 5}, {15, 5})));
  ASSERT_EQ(clipper.PieceCount(), 1);
  EXPECT_EQ(clipper.Piece(0).Start().x.v, 5.0);
  EXPECT_EQ(clipper.Piece(0).End().x.v, 10.0);
  EXPECT_NEAR(clipper.Piece(0).End().y.v, 5.0, 1e-12);
}

// The flat arch above the top edge whose control points dip below it, on its
// own and shifted so that a vertical side cuts it first: never "inside".
TEST(ClipCurveRect, ArchJustOutsideTheTopIsOutsideEvenWhenCutFirst) {
  TCurveRectClipper clipper(kRect);
  EXPECT_FALSE(clipper.ClipCurve(Cubic({2, 11}, {4, 9.8}, {6, 9.8}, {8, 11})));
  EXPECT_EQ(clipper.PieceCount(), 0);
  EXPECT_FALSE(clipper.ClipCurve(Cubic({7, 11}, {9, 9.8}, {11, 9.8}, {13, 11})));
  EXPECT_EQ(clipper.PieceCount(), 0);
  // A segment touching the left side at its end and otherwise outside.
  EXPECT_FALSE(clipper.ClipCurve(TSegment(DPoint{-5, 3}, DPoint{0, 5})));
}

TEST(ClipCurveRect, EnteringAndLeavingThroughOneSideGivesPiecesInOrder) {
  TCurveRectClipper clipper(kRect);
  // Starts above the top, dips in, goes back out through the top, comes in
  // again and leaves through the bottom; x runs from 1 to 9.
  const TBezier3 c = Cubic({1, 14}, {3, -20}, {7, 40}, {9, -5});
  ASSERT_TRUE(clipper.ClipCurve(c));
  ASSERT_EQ(clipper.PieceCount(), 2);
  double lastX = -1.0;
  for (int i = 0; i < clipper.PieceCount(); ++i) {
    const TCurve& p = clipper.Piece(i);
    EXPECT_GE(p.Start().x.v, lastX);
    lastX = p.End().x.v;
    // Every piece starts and ends on a side line.
    const auto onSide = [](const EPoint& e) {
      return e.x.v == 0.0 || e.x.v == 10.0 || e.y.v == 0.0 || e.y.v == 10.0;
    };
    EXPECT_TRUE(onSide(p.Start()));
    EXPECT_TRUE(onSide(p.End()));
    for (int k = 0; k <= 16; ++k) {
      const DPoint q = At(p, k / 16.0);
      EXPECT_TRUE(clip_test::InRect(q, kRect, 1e-9));
      EXPECT_LT(DistanceToCurve(c, q), 1e-9);
    }
  }
}

// Every class of curve, random in [-5, 15]^2 against (0, 0)-(10, 10): the
// pieces lie on the source curve and in the rectangle, and every sample of
// the source curve well inside the rectangle lies on some piece.
TEST(ClipCurveRect, RandomCurvesOfEveryClassAreCoveredExactly) {
  std::mt19937 rng(4112);
  std::uniform_real_distribution<double> c(-5.0, 15.0);
  std::uniform_real_distribution<double> w(0.3, 0.95);
  TCurveRectClipper clipper(kRect);
  int cut = 0;
  for (int iter = 0; iter < 80; ++iter) {
    const DPoint p[4] = {{c(rng), c(rng)}, {c(rng), c(rng)}, {c(rng), c(rng)}, {c(rng), c(rng)}};
    const DPoint conicData[5] = {{w(rng), 0.0}, {0, 0}, {-1, -1}, p[1], p[2]};
    const TSegment seg(p[0], p[3]);
    const TBezier2 quad = MakeClipBezier2(p[0], p[1], p[3]);
    const TBezier3 cub = Cubic(p[0], p[1], p[2], p[3]);
    const TConic con = MakeClipConic(p[0], conicData);
    const TCurve* curves[] = {&seg, &quad, &cub, &con};
    for (const TCurve* curve : curves) {
      SCOPED_TRACE(::testing::Message() << "iteration " << iter << " rank "
                                        << curve->GetTypeRank());
      const bool kept = clipper.ClipCurve(*curve);
      std::vector<const TCurve*> pieces;
      if (kept && clipper.PieceCount() == 0) {
        pieces.push_back(curve);
      } else {
        for (int i = 0; i < clipper.PieceCount(); ++i) pieces.push_back(&clipper.Piece(i));
        if (clipper.PieceCount() > 0) ++cut;
      }
      EXPECT_EQ(kept, !pieces.empty());
      for (const TCurve* piece : pieces) {
        EXPECT_EQ(piece->GetTypeRank(), curve->GetTypeRank());
        for (int k = 0; k <= 8; ++k) {
          const DPoint q = At(*piece, k / 8.0);
          EXPECT_TRUE(clip_test::InRect(q, kRect, 1e-7)) << q.x << "," << q.y;
          EXPECT_LT(DistanceToCurve(*curve, q), 1e-7);
        }
      }
      for (int k = 0; k <= 64; ++k) {
        const DPoint q = At(*curve, k / 64.0);
        if (!clip_test::InRect(q, DRect{0.01, 0.01, 9.99, 9.99})) continue;
        double best = std::numeric_limits<double>::infinity();
        for (const TCurve* piece : pieces) best = std::fmin(best, DistanceToCurve(*piece, q));
        EXPECT_LT(best, 1e-6) << "sample " << k << " at " << q.x << "," << q.y;
      }
    }
  }
  EXPECT_GT(cut, 40);
}

// Pieces beyond the clipper's own slots go to its overflow block; when that
// block cannot be had, they are dropped and reported, never written past the
// slots.
TEST(ClipCurveRect, PiecesBeyondTheInlineSlotsOverflowSafely) {
  // In and out through the top edge, in again and out through the bottom:
  // two pieces.
  const TBezier3 c = Cubic({1, 14}, {3, -20}, {7, 40}, {9, -5});
  TCurveRectClipper full(kRect);
  ASSERT_TRUE(full.ClipCurve(c));
  const int n = full.PieceCount();
  ASSERT_GE(n, 2);

  TCurveRectClipper small(kRect, 1);
  for (int round = 0; round < 2; ++round) {  // the block is reused
    ASSERT_TRUE(small.ClipCurve(c));
    ASSERT_EQ(small.PieceCount(), n);
    EXPECT_FALSE(small.LostPieces());
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(small.Piece(i).Start().x.v, full.Piece(i).Start().x.v);
      EXPECT_EQ(small.Piece(i).End().y.v, full.Piece(i).End().y.v);
    }
  }
  {
    TCurveRectClipper starved(kRect, 1);
    ScopedFaultBudget budget(0, kFaultHeap);
    ASSERT_TRUE(starved.ClipCurve(c));
    EXPECT_EQ(starved.PieceCount(), 1);
    EXPECT_TRUE(starved.LostPieces());
  }
}

TEST(ClipCurveRect, NaNCurvesEndWithoutHarm) {
  TCurveRectClipper clipper(kRect);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN end point: on neither side of any line, so nothing is kept.
  EXPECT_FALSE(clipper.ClipCurve(Cubic({nan, 1}, {3, 3}, {5, 3}, {17, 1})));
  EXPECT_EQ(clipper.PieceCount(), 0);
  // A NaN control point does not count in the control box; whatever the
  // outcome, pieces have finite ends.
  clipper.ClipCurve(Cubic({1, 1}, {nan, 3}, {5, 3}, {17, 1}));
  for (int i = 0; i < clipper.PieceCount(); ++i) {
    EXPECT_TRUE(std::isfinite(clipper.Piece(i).Start().x.v));
    EXPECT_TRUE(std::isfinite(clipper.Piece(i).End().x.v));
  }
}

}  // namespace
}  // namespace Lattix
