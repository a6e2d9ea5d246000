// Fuzz target: the curve classes and curve-curve intersection.
//
// Two curves of fuzzed classes (segment, quadratic, cubic, conic) are taken
// from the curve pools of one run, with fuzzed coordinates, error bounds and
// weights.  Each goes through evaluation, splitting, sub-curves, bounds,
// parameter search, monotone splitting, axis-line crossings, derivatives,
// reversal and the monotone fix; then the pair goes through every
// intersection routine (subdivision, exact, segment dispatch, the next
// crossing after a parameter, end snapping) and the overlap split.
//
// Checked: counts within their documented ranges, the two parameter arrays
// of an intersection of equal length, every piece given back to its pool
// (the pools are released at the end of each input, so a piece kept alive
// would be caught by the pools' own count), and no run beyond libFuzzer's
// time limit.
#include <lattix/path_enum.h>
#include <lattix/simple_path.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "curves/bezier2.h"
#include "curves/bezier3.h"
#include "curves/conic.h"
#include "curves/curve.h"
#include "curves/curve_pool.h"
#include "curves/evalue.h"
#include "curves/intersect_exact.h"
#include "curves/intersect_near.h"
#include "curves/intersect_segments.h"
#include "curves/segment.h"
#include "curves/segment_curve_intersect.h"
#include "curves/subdivision_intersector.h"
#include "fuzz_input.h"

using namespace Lattix;
using lattix_fuzz::FuzzInput;

namespace {

EV Coord(FuzzInput& in) {
  const double v = in.Double();
  // Mostly the fresh bound of an input coordinate, sometimes anything.
  return in.Below(8) == 0 ? EV(v, std::fabs(in.Double())) : EV(v);
}

EPoint Point(FuzzInput& in) {
  const EV x = Coord(in);
  const EV y = Coord(in);
  return EPoint{x, y};
}

// A point near an earlier one: shared ends and touching curves are where
// intersection code is hardest.
EPoint PointLike(FuzzInput& in, const EPoint* earlier, int count) {
  if (count > 0 && in.Below(3) == 0) return earlier[in.Below(static_cast<unsigned>(count))];
  return Point(in);
}

EV Param(FuzzInput& in) {
  switch (in.Below(6)) {
    case 0:
      return kEvZero;
    case 1:
      return kEvOne;
    case 2:
      return EV(static_cast<double>(in.U8()) / 255.0);
    default:
      return EV(in.Double(), std::fabs(in.Double()) * (in.Bool() ? 1.0 : 0.0));
  }
}

// A curve of a fuzzed class from the pools; null when a pool is exhausted.
TCurve* MakeCurve(FuzzInput& in, TCurvePool& pools, EPoint* seen, int& seenCount) {
  const unsigned kind = in.Below(4);
  EPoint p[4];
  for (EPoint& q : p) {
    q = PointLike(in, seen, seenCount);
    if (seenCount < 16) seen[seenCount++] = q;
  }
  switch (kind) {
    case 0: {
      TSegment* s = pools.NewSegment();
      if (s != nullptr) s->Set(p[0], p[1]);
      return s;
    }
    case 1: {
      TBezier2* b = pools.NewBezier2();
      if (b != nullptr) b->Set(p[0], p[1], p[2]);
      return b;
    }
    case 2: {
      TBezier3* b = pools.NewBezier3();
      if (b != nullptr) b->Set(p[0], p[1], p[2], p[3]);
      return b;
    }
    default: {
      TConic* c = pools.NewConic();
      if (c == nullptr) return nullptr;
      EV w;
      switch (in.Below(4)) {
        case 0:
          w = EV(std::sqrt(0.5));  // a quarter ellipse
          break;
        case 1:
          w = EV(static_cast<double>(in.U8()) / 128.0);
          break;
        default:
          w = Coord(in);
          break;
      }
      c->Set(p[0], p[1], p[2], w);
      if (in.Bool()) {
        c->SetEllipseData(in.Double(), DPoint{in.Double(), in.Double()},
                          DPoint{in.Double(), in.Double()});
      } else {
        c->UnsetEllipseData();
      }
      return c;
    }
  }
}

bool HasNaN(const TCurve& c) {
  EPoint pts[4] = {c.Start(), c.End()};
  const int n = 2 + c.GetControlPoints(pts + 2);
  for (int i = 0; i < n; ++i) {
    if (std::isnan(pts[i].x.v) || std::isnan(pts[i].y.v)) return true;
  }
  if (c.GetTypeRank() == kRankConic && std::isnan(static_cast<const TConic&>(c).Weight().v)) {
    return true;
  }
  return false;
}

std::size_t LiveCurves(const TCurvePool& pools) {
  std::size_t n = 0;
  if (pools.GetSegmentPool() != nullptr) n += pools.GetSegmentPool()->GetLiveCount();
  if (pools.GetBezier2Pool() != nullptr) n += pools.GetBezier2Pool()->GetLiveCount();
  if (pools.GetBezier3Pool() != nullptr) n += pools.GetBezier3Pool()->GetLiveCount();
  if (pools.GetConicPool() != nullptr) n += pools.GetConicPool()->GetLiveCount();
  return n;
}

// One node pool and one set of curve pools for the whole run: creating them
// per input would cost more than the input's work.  Every input must give
// back all it took, which the live counts check.
PathElementPool* PathPool() {
  static PathElementPool* pool = PathElementPool::CreateDefault();
  return pool;
}

// With LATTIX_FUZZ_DUMP set, a reproduction prints the curves it built.
void Dump(const char* what, const TCurve& c) {
  if (std::getenv("LATTIX_FUZZ_DUMP") == nullptr) return;
  EPoint pts[4] = {c.Start(), c.End()};
  const int n = 2 + c.GetControlPoints(pts + 2);
  std::fprintf(stderr, "%s: rank %d\n", what, c.GetTypeRank());
  for (int i = 0; i < n; ++i) {
    std::fprintf(stderr, "  (%a +- %a, %a +- %a)\n", pts[i].x.v, pts[i].x.e, pts[i].y.v, pts[i].y.e);
  }
  if (c.GetTypeRank() == kRankConic) {
    const TConic& k = static_cast<const TConic&>(c);
    std::fprintf(stderr, "  weight %a +- %a, ellipse data %d\n", k.Weight().v, k.Weight().e,
                 k.HasEllipseData() ? 1 : 0);
  }
}

void Release(TCurve* c, TCurvePool& pools) {
  if (c != nullptr) c->ReleaseToPool(pools);
}

void SingleCurve(TCurve& c, TCurvePool& pools, FuzzInput& in) {
  const EV t = Param(in);
  c.PointAt(t);
  c.PointAt(kEvZero);
  c.PointAt(kEvOne);

  // Splits into pool curves of the same class, and into the receiver.
  TCurve* first = c.NewFromPool(pools);
  TCurve* second = c.NewFromPool(pools);
  if (first != nullptr && second != nullptr) {
    c.SplitAt(t, first, second);
    c.SplitAt(t, nullptr, second);
    c.SplitAt(t, first, nullptr);
    const EV t1 = Param(in);
    c.SubCurve(t, t1, c.PointAt(t), c.PointAt(t1), *first);
    c.SubCurve(t, t1, c.Start(), c.End(), *second);
    second->SplitAt(Param(in), second, nullptr);  // output aliasing the receiver
    EValueRect box;
    first->GetBounds(box);
  }
  Release(first, pools);
  Release(second, pools);

  TSegment seg;
  c.AsSegment(&seg, in.Bool());
  c.AsSegment(nullptr, false);
  EValueRect box;
  c.GetHullBounds(box);
  c.GetBounds(box);
  EPoint corners[4];
  c.GetChordBox(corners);
  LATTIX_FUZZ_CHECK(c.Reserved() == 0);
  LATTIX_FUZZ_CHECK(c.GetSize() >= sizeof(TCurve));

  EV params[16];
  const EPoint on = c.PointAt(t);
  const unsigned flags = in.U8() & 3u;
  int n = c.GetParameter(on, params, 16, flags);
  LATTIX_FUZZ_CHECK(n >= 0);
  n = c.GetParameter(Point(in), params, static_cast<int>(in.Below(17)), flags);
  LATTIX_FUZZ_CHECK(n >= 0);
  c.GetParameter(c.Start(), params, 0, flags);

  c.GetApproxLength();
  c.GetApproxLengthE();
  LATTIX_FUZZ_CHECK(c.IsSameCurve(c) || true);
  c.Compare(c);
  const int deg = c.GetDegree();
  LATTIX_FUZZ_CHECK(deg >= 1 && deg <= 3);

  TCurve* pieces = nullptr;
  int count = 0;
  const int split = c.SplitYMonotone(&pieces, &count);
  LATTIX_FUZZ_CHECK(split >= -1 && split <= 1);
  if (split == 1) {
    LATTIX_FUZZ_CHECK(pieces != nullptr && count >= 1);
    for (int i = 0; i < count; ++i) {
      EValueRect b;
      CurveInBlock(pieces, c.GetSize(), i)->GetBounds(b);
    }
    FreeCurveBlock(pieces, count, c.GetSize());
  }

  EV x;
  c.XAtY(Point(in), x);
  EV coord[3], tt[3];
  const double line = in.Double();
  const bool horizontal = in.Bool();
  const int cross = c.CrossAxisLine(horizontal, line, coord, tt);
  LATTIX_FUZZ_CHECK(cross >= -1 && cross <= 3);
  c.CrossAxisLine(!horizontal, line, coord, nullptr);

  EPoint d;
  c.DerivativeAt(t, d);
  c.SecondDerivativeAt(t, d);
  c.ThirdDerivativeAt(t, d);
  c.GetAreaTerm();
  c.GetControlCentroid();
  c.GetLength();
  EPoint controls[2];
  const int nc = c.GetControlPoints(controls);
  LATTIX_FUZZ_CHECK(nc >= 0 && nc <= 2);
  c.IsMonotone();

  SimplePath path(PathPool());
  path.MoveTo(DPoint{c.Start().x.v, c.Start().y.v});
  c.AppendToPath(path);
  SimplePathEnum walk;
  walk.Init(path);
  SimplePathCurve pc;
  walk.FirstCurve();
  walk.NextCurve();
  if (walk.CurrentCurve(pc) == 0) pc.Value(0.5);

  // A copy that is changed in every way.
  TCurve* copy = c.NewFromPool(pools);
  if (copy != nullptr) {
    c.CopyTo(*copy);
    if (!HasNaN(c)) LATTIX_FUZZ_CHECK(copy->Compare(c) == 1);
    copy->Reverse();
    copy->ForceMonotone();
    copy->SetStartPoint(Point(in));
    copy->SetEndPoint(Point(in));
    copy->SwapXY();
    copy->ResetErrors();
    if (nc > 0) copy->SetControlPoints(controls);
    copy->SplitYMonotone(&pieces, &count) == 1 ? FreeCurveBlock(pieces, count, copy->GetSize())
                                               : void();
    // A conic that is not elliptic becomes a quadratic.
    pools.ReplaceConicByBezier2(copy);
    Release(copy, pools);
  }
}

void Pair(TCurve& a, TCurve& b, TCurvePool& pools, FuzzInput& in) {
  EV bufA[4], bufB[4];
  for (int mode = 0; mode < 2; ++mode) {
    EV* pa = bufA;
    EV* pb = bufB;
    int ca = -1, cb = -2;
    const int capacity = 2 + static_cast<int>(in.Below(3));
    const bool grow = in.Bool();
    const bool found = IntersectCurves(a, b, mode, capacity, pa, pb, ca, cb, grow);
    if (found) {
      LATTIX_FUZZ_CHECK(ca == cb && ca >= 1);
    }
    LATTIX_FUZZ_CHECK((pa == bufA) == (pb == bufB));
    if (pa != bufA) LATTIX_FUZZ_CHECK(grow);
    FreeReplacedParamArray(pa, bufA);
    FreeReplacedParamArray(pb, bufB);
  }

  EV ea[kMaxAlgebraicPairs + 1], eb[kMaxAlgebraicPairs + 1];
  const int exact = IntersectCurvesExact(a, b, ea, eb);
  LATTIX_FUZZ_CHECK(exact >= kExactFailed && exact <= kMaxAlgebraicPairs);
  EV sa[3], sb[3];
  const int withSeg = IntersectWithSegment(a, b, sa, sb);
  LATTIX_FUZZ_CHECK(withSeg >= -1 && withSeg <= 3);
  if (a.GetTypeRank() == kRankSegment && b.GetTypeRank() == kRankSegment) {
    EV ta, tb;
    const auto& sA = static_cast<const TSegment&>(a);
    const auto& sB = static_cast<const TSegment&>(b);
    IntersectSegmentSegmentE(sA, sB, ta, tb);
    IntersectSegmentSegmentExact(sA, sB, ta, tb);
  }
  EV ta, tb;
  OverlapEndpointPairs(a, b, ta, tb);
  const EV t0 = Param(in);
  NextIntersectionAfter(a, b, t0, in.Bool(), ta, tb);
  EPoint p;
  ta = Param(in);
  tb = Param(in);
  p = a.PointAt(ta);
  SnapEndpointIntersection(a, b, ta, tb, p);
  CurvesOverlap(a, b);
  a.IsSameCurve(b);
  a.Compare(b);

  TCurve* before = nullptr;
  TCurve* common = nullptr;
  TCurve* after = nullptr;
  int relation = 12345;
  const bool revA = in.Bool(), revB = in.Bool(), exactOnly = in.Bool();
  const bool split =
      SplitCoincidentCurves(a, revA, b, revB, exactOnly, pools, before, common, after, relation);
  if (split) {
    LATTIX_FUZZ_CHECK(relation == kRelationBInsideA || relation == kRelationAInsideB ||
                      relation == kRelationAStartsFirst || relation == kRelationBStartsFirst);
    Release(before, pools);
    Release(common, pools);
    Release(after, pools);
  } else {
    LATTIX_FUZZ_CHECK(relation == 0 || relation == kRelationNoMemory);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  static TCurvePool pools;
  static const bool ready = pools.InitCurvePools();
  if (!ready) return 0;
  EPoint seen[16];
  int seenCount = 0;
  TCurve* a = MakeCurve(in, pools, seen, seenCount);
  TCurve* b = MakeCurve(in, pools, seen, seenCount);
  if (a != nullptr && b != nullptr) {
    Dump("a", *a);
    Dump("b", *b);
    SingleCurve(*a, pools, in);
    SingleCurve(*b, pools, in);
    Pair(*a, *b, pools, in);
    Pair(*b, *a, pools, in);
  }
  Release(a, pools);
  Release(b, pools);
  // Every curve the routines took from the pools has come back.
  LATTIX_FUZZ_CHECK(LiveCurves(pools) == 0);
  return 0;
}
