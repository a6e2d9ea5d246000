// Fuzz target: paths from triangle lists.
//
// The input is a stream of pushes into a TriangleList: record headers of any
// kind and count (counts larger or smaller than the cells that follow, huge
// counts), coordinate cells of any value, long runs that cross the list's
// block boundaries, and headers rewritten after the fact through the cell
// pointer the list hands out.  Optionally the library's memory budget runs
// out part way.  The list then goes through CreatePathFromTriangles into an
// empty path or one that already holds figures.
//
// Checked against an independent reading of the same cells: the number of
// triangles appended and their corner points, each figure a move and two
// lines with the close flag on the last.
#include <lattix/shapes.h>
#include <lattix/simple_path.h>
#include <lattix/triangle_list.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "platform/fault_injection.h"

using namespace Lattix;
using lattix_fuzz::FuzzInput;
using lattix_fuzz::SameBits;

namespace {

constexpr unsigned kMaxPushes = 64;
constexpr unsigned kMaxRun = 1200;  // more than two blocks of 511 cells

// One cell as pushed, as its raw 8 bytes: a header {kind, count} and a
// coordinate share the cell, and a reader takes whichever it expects.
struct Cell {
  std::uint64_t bits;

  static Cell Header(std::uint32_t kind, std::uint32_t count) {
    TriangleList::DataCoord c;
    c.header.kind = kind;
    c.header.count = count;
    return Cell{std::bit_cast<std::uint64_t>(c)};
  }
  static Cell Coord(double v) { return Cell{std::bit_cast<std::uint64_t>(v)}; }
  double AsCoord() const { return std::bit_cast<double>(bits); }
  std::uint32_t Kind() const { return std::bit_cast<TriangleList::DataCoord>(bits).header.kind; }
  std::uint32_t Count() const { return std::bit_cast<TriangleList::DataCoord>(bits).header.count; }
};

struct Tri {
  DPoint p[3];
};

// Reads the cells as the list's contract describes them.
std::vector<Tri> ReferenceTriangles(const std::vector<Cell>& cells) {
  std::vector<Tri> out;
  std::size_t i = 0;
  auto coord = [&](double& v) {
    if (i >= cells.size()) return false;
    v = cells[i++].AsCoord();
    return true;
  };
  auto point = [&](DPoint& p) { return coord(p.x) && coord(p.y); };
  while (i < cells.size()) {
    const Cell& h = cells[i++];
    const std::uint32_t kind = h.Kind();
    const std::uint64_t count = h.Count();
    std::uint64_t used = 0;
    bool exhausted = false;
    if (kind == TriangleList::kTriangles) {
      for (; count - used >= 6; used += 6) {
        Tri t;
        if (!point(t.p[0]) || !point(t.p[1]) || !point(t.p[2])) {
          exhausted = true;
          break;
        }
        out.push_back(t);
      }
    } else if ((kind == TriangleList::kFan || kind == TriangleList::kStrip) &&
               count / 2 >= 3) {
      DPoint a, b;
      if (!point(a) || !point(b)) {
        exhausted = true;
      } else {
        used = 4;
        for (std::uint64_t k = 2; k < count / 2; ++k, used += 2) {
          DPoint c;
          if (!point(c)) {
            exhausted = true;
            break;
          }
          out.push_back(Tri{{a, b, c}});
          if (kind == TriangleList::kStrip) a = b;
          b = c;
        }
      }
    }
    if (exhausted) break;
    // The rest of the record is passed over; a record longer than the cells
    // stored ends the walk.
    const std::uint64_t rest = count - used;
    if (rest > cells.size() - i) break;
    i += static_cast<std::size_t>(rest);
  }
  return out;
}

bool SamePoint(const DPoint& a, const DPoint& b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y);
}

// The corners of t match those of u in some order.
bool SameCorners(const Tri& t, const Tri& u) {
  bool used[3] = {false, false, false};
  for (const DPoint& p : t.p) {
    bool found = false;
    for (int k = 0; k < 3 && !found; ++k) {
      if (!used[k] && SamePoint(p, u.p[k])) found = used[k] = true;
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const std::uint8_t mode = in.U8();
  const bool sharedPool = (mode & 1) != 0;
  const bool prefilled = (mode & 2) != 0;
  const bool budget = (mode & 0x1c) == 0x1c;  // one input in eight

  TriangleList::BlockPool* pool = sharedPool ? TriangleList::BlockPool::CreateDefault() : nullptr;
  if (budget) SetFaultBudget(in.U8() % 16, kFaultAny, in.U8() % 4 + 1);

  std::vector<Cell> cells;
  bool dropped = false;
  {
    TriangleList list(pool);
    const unsigned pushes = in.Below(kMaxPushes + 1);
    TriangleList::DataCoord* lastHeader = nullptr;
    std::size_t lastHeaderIndex = 0;
    for (unsigned op = 0; op < pushes; ++op) {
      switch (in.Below(8)) {
        case 0:
        case 1: {
          const std::uint8_t k = in.U8();
          const std::uint32_t kind = k < 240 ? k % 5 : in.U32();
          const std::uint8_t c = in.U8();
          const std::uint32_t count = c < 250 ? c % 40 : in.U32();
          lastHeader = list.Push_Back(kind, count);
          lastHeaderIndex = cells.size();
          cells.push_back(Cell::Header(kind, count));
          break;
        }
        case 2: {
          // Rewriting the last header's count (a producer that learns its
          // count late).
          if (lastHeader == nullptr) break;
          const std::uint32_t count = in.U8() % 40;
          lastHeader->header.count = count;
          if (!dropped && !list.NotEnoughMemory()) {
            cells[lastHeaderIndex] = Cell::Header(cells[lastHeaderIndex].Kind(), count);
          }
          break;
        }
        case 3: {
          // A long run of one value across block boundaries.
          const unsigned n = in.U16() % kMaxRun;
          const double v = in.Double();
          for (unsigned i = 0; i < n; ++i) {
            list.Push_Back(v + static_cast<double>(i % 7));
            cells.push_back(Cell::Coord(v + static_cast<double>(i % 7)));
          }
          break;
        }
        case 4:
          if (in.Bool()) {
            list.Clear();
            cells.clear();
            lastHeader = nullptr;
          }
          break;
        default: {
          const double v = in.Double();
          list.Push_Back(v);
          cells.push_back(Cell::Coord(v));
          break;
        }
      }
      if (list.NotEnoughMemory()) dropped = true;
    }
    if (budget) ClearFaultBudget();

    LATTIX_FUZZ_CHECK(list.get_Size() >= cells.size() || list.NotEnoughMemory() || dropped);

    // Walking the cells directly.
    {
      TriangleIterator it(list);
      std::uint64_t n = 0;
      for (auto* c = it.GetFirst(); c != nullptr; c = it.GetNext()) ++n;
      if (!list.NotEnoughMemory()) LATTIX_FUZZ_CHECK(n == list.get_Size());
    }

    SimplePath path;
    if (prefilled) {
      path.MoveTo(DPoint{1.0, 2.0});
      path.LineTo(DPoint{3.0, 4.0});
      if (in.Bool()) path.MoveTo(DPoint{5.0, 6.0});  // a trailing move to replace
    }
    const std::size_t before = path.get_Size();
    const bool lastIsMove = before != 0 && path.Back().IsMove();
    const bool ok = CreatePathFromTriangles(list, path);

    if (list.NotEnoughMemory()) {
      LATTIX_FUZZ_CHECK(!ok);
    } else if (ok && !dropped) {
      const std::vector<Tri> expect = ReferenceTriangles(cells);
      const std::size_t base = before - (lastIsMove && !expect.empty() ? 1 : 0);
      LATTIX_FUZZ_CHECK(path.get_Size() == base + 3 * expect.size());
      TListIterator it = path.Begin();
      for (std::size_t i = 0; i < base; ++i) it = it.Next();
      for (const Tri& t : expect) {
        Tri got;
        for (int k = 0; k < 3; ++k) {
          const std::uint32_t want = k == 0 ? PathElementMove
                                            : (k == 2 ? (PathElementLine | kPathCloseFlag)
                                                      : PathElementLine);
          LATTIX_FUZZ_CHECK(it->type == want);
          got.p[k] = it->point;
          it = it.Next();
        }
        LATTIX_FUZZ_CHECK(SameCorners(t, got));
      }
      LATTIX_FUZZ_CHECK(it == path.End());
    }
    DRect r;
    path.GetBounds(r);
  }
  if (pool != nullptr) pool->Release();
  ClearFaultBudget();
  return 0;
}
