// TriangleList: the container in which the library hands triangles to its
// callers, and the two interfaces that receive such lists in batches.
//
// A list is a flat stream of 8-byte cells (DataCoord).  A record is one
// header cell {kind, count} followed by count coordinate cells:
//
//   kind 0  separate triangles: every three vertices form one triangle
//   kind 1  fan: the first vertex is shared; every further vertex forms a
//           triangle with the first and the one before it
//   kind 2  convex polygon: the vertices in order around a convex outline
//   kind 3  strip: every vertex from the third on forms a triangle with the
//           two before it
//
// A vertex is two coordinates (x, y), or three in the lists of producers that
// say so; count is always the number of coordinate cells.  Cells live in
// pooled blocks of 511 cells and a record may continue into the next block.
//
// The list never fails loudly: when no block can be had the cells that find
// no room are dropped (the counters still count them) and NotEnoughMemory()
// reports it; the cells stored are then a prefix of the cells pushed.  A
// list and its pool are used by one thread at a time.
#ifndef LATTIX_TRIANGLE_LIST_H
#define LATTIX_TRIANGLE_LIST_H

#include <lattix/export.h>
#include <lattix/heap_mngr.h>
#include <lattix/result.h>

#include <cstddef>
#include <cstdint>

namespace Lattix {

// A singly linked list of fixed payloads in pooled nodes, appended at its
// end.  The end sentinel is embedded, so the list is never copied bytewise.
template <class T>
class TSimpleList {
 public:
  // The link every node starts with; the sentinel has only this (always
  // null).  The last node links to the sentinel.
  struct TListLinks {
    TListLinks* next;
  };
  struct TListElement : TListLinks {
    T payload;
  };
  using TPool = THeapMngr<TListElement, thm_allocator>;

  explicit TSimpleList(TPool* pool) noexcept : m_pool(pool) {
    if (m_pool != nullptr) m_pool->AddRef();
  }
  ~TSimpleList() {
    Clear();
    if (m_pool != nullptr) m_pool->Release();
  }
  TSimpleList(const TSimpleList&) = delete;
  TSimpleList& operator=(const TSimpleList&) = delete;

  // Appends a node whose payload is left uninitialised and makes it current;
  // null (nothing changed) when the pool cannot be created or has no node.
  // A list without a pool creates its own (first reservation max(100, one
  // granule's worth of nodes), floor 100).
  TListElement* AppendUninitialised() noexcept {
    if (m_pool == nullptr) {
      m_poolRequested = true;
      m_pool = TPool::CreateDefault();
      if (m_pool == nullptr) return nullptr;
    }
    TListElement* node = m_pool->Allocate();
    if (node == nullptr) return nullptr;
    node->next = &m_sentinel;
    if (m_current == nullptr) {
      m_first = node;
    } else {
      m_current->next = node;
    }
    m_current = node;
    ++m_blockCount;
    return node;
  }
  // Appends a node holding a copy of payload, as above.
  TListElement* Append(const T& payload) noexcept {
    TListElement* node = AppendUninitialised();
    if (node != nullptr) node->payload = payload;
    return node;
  }

  // Every node back to the pool (a pending pool reset runs when the pool's
  // last object comes back).
  void Clear() noexcept {
    if (m_pool != nullptr) {
      for (TListLinks* n = m_first; n != &m_sentinel;) {
        TListLinks* next = n->next;
        m_pool->Deallocate(static_cast<TListElement*>(n));
        n = next;
      }
    }
    m_sentinel.next = nullptr;
    m_first = &m_sentinel;
    m_current = nullptr;
    m_blockCount = 0;
  }

  // The first node, or End() when there is none.
  TListLinks* First() const noexcept { return m_first; }
  const TListLinks* End() const noexcept { return &m_sentinel; }
  // The last node (which receives the pushes), or null.
  TListElement* Current() const noexcept { return m_current; }
  std::uint64_t BlockCount() const noexcept { return m_blockCount; }
  TPool* GetPool() const noexcept { return m_pool; }
  bool PoolRequested() const noexcept { return m_poolRequested; }

 private:
  bool m_poolRequested = false;
  std::uint64_t m_blockCount = 0;
  TListLinks m_sentinel{nullptr};
  TPool* m_pool;
  TListLinks* m_first = &m_sentinel;
  TListElement* m_current = nullptr;
};

class LATTIX_API TriangleList {
 public:
  // Record kinds.
  static constexpr std::uint32_t kTriangles = 0;
  static constexpr std::uint32_t kFan = 1;
  static constexpr std::uint32_t kConvexPolygon = 2;
  static constexpr std::uint32_t kStrip = 3;

  static constexpr std::uint32_t kCellsPerBlock = 511;

  // One cell: a coordinate, or a record header {kind, count}.
  union DataCoord {
    double coord;
    struct {
      std::uint32_t kind;
      std::uint32_t count;  // coordinate cells that follow the header
    } header;
  };
  static_assert(sizeof(DataCoord) == 8, "cells are 8 bytes");

  // A block's payload: the cells in use, then room for 511 cells.
  struct TTriPoints {
    std::uint32_t count;
    DataCoord cells[kCellsPerBlock];
  };

  using BlockList = TSimpleList<TTriPoints>;
  using BlockNode = BlockList::TListElement;
  using BlockPool = BlockList::TPool;

  // An empty list over pool (one more reference taken), or with pool null
  // over a pool of its own, created at once.  The first, empty block is
  // appended at construction.
  explicit TriangleList(BlockPool* pool = nullptr) noexcept;
  // Every block back to the pool; the pool reference dropped.
  ~TriangleList();
  TriangleList(const TriangleList&) = delete;
  TriangleList& operator=(const TriangleList&) = delete;

  // Appends one coordinate cell; size plus one.
  void Push_Back(double v) noexcept {
    DataCoord* cell = NextCell();
    if (cell != nullptr) cell->coord = v;
  }
  // Appends a header cell {kind, count}; size plus one, coordinate count
  // plus count.  Returns the header cell, so that a producer that does not
  // know the count in advance can write it later (the coordinate count is
  // not updated by such a write).  When the cell was dropped for lack of
  // memory the result points at a scratch cell of the list, safe to write
  // and never read.
  DataCoord* Push_Back(std::uint32_t kind, std::uint32_t count) noexcept {
    m_coordCount += count;
    DataCoord* cell = NextCell();
    if (cell == nullptr) cell = &m_scratch;
    cell->header.kind = kind;
    cell->header.count = count;
    return cell;
  }

  // Every block back to the pool, a fresh empty block appended, both
  // counters 0.
  void Clear() noexcept;

  // Cells pushed since the last clear (headers and coordinates), dropped
  // ones included.
  std::uint64_t get_Size() const noexcept { return m_size; }
  // Sum of the count fields of the headers pushed.
  std::uint64_t get_CoordCount() const noexcept { return m_coordCount; }
  // True if the list could not create its pool, its pool has failed, or a
  // cell was dropped since the last clear.
  bool NotEnoughMemory() const noexcept;

  const BlockList& GetBlocks() const noexcept { return *m_blocks; }
  BlockPool* GetPool() const noexcept { return m_blockList.GetPool(); }

 private:
  // The cell for the next push, or null when it is dropped.  A block that
  // fills up is followed by a new one at once; when none can be had the
  // next push tries once more and, failing, drops it and every later one
  // until Clear, so that the cells stored stay a prefix of those pushed.
  DataCoord* NextCell() noexcept {
    ++m_size;
    BlockNode* block = m_blockList.Current();
    if (__builtin_expect(block == nullptr || m_dropped ||
                             block->payload.count >= kCellsPerBlock,
                         0)) {
      return SlowCell();
    }
    TTriPoints& p = block->payload;
    DataCoord* cell = &p.cells[p.count];
    if (++p.count == kCellsPerBlock) AppendBlock();
    return cell;
  }
  DataCoord* SlowCell() noexcept;
  bool AppendBlock() noexcept;

  BlockList m_blockList;
  std::uint64_t m_size = 0;
  std::uint64_t m_coordCount = 0;
  BlockList* m_blocks;  // always &m_blockList
  bool m_dropped = false;
  DataCoord m_scratch{};
};

// Walks the cells of a list in order, across block boundaries.  The list
// must not change during the walk.
class LATTIX_API TriangleIterator {
 public:
  using DataCoord = TriangleList::DataCoord;

  explicit TriangleIterator(const TriangleList& list) noexcept : m_list(&list) {}

  // The first cell, or null for a list without cells.
  DataCoord* GetFirst() noexcept;
  // The next cell, or null after the last one.
  DataCoord* GetNext() noexcept {
    if (m_cell == nullptr) return nullptr;
    if (m_cell + 1 < m_end) return ++m_cell;
    return NextBlock();
  }

 private:
  DataCoord* NextBlock() noexcept;

  TriangleList::BlockNode* m_block = nullptr;
  DataCoord* m_cell = nullptr;
  DataCoord* m_end = nullptr;
  const TriangleList* m_list;
};

// Caller-implemented sink of triangle lists.  A producer given a processor
// asks GetBatchSize() once; before the output of each further path element
// it hands the list to Process() when the list's size (cells) has reached
// that threshold, clears the list and stops with any non-zero answer; after
// the last element it hands the list over once more, even when empty.  When
// the list ran out of memory E_OUTOFMEMORY is taken as the answer instead of
// calling Process.  Process runs on the producer's thread and must keep no
// reference to the list: it is cleared right after the call.
class TriangleProcessor {
 public:
  virtual std::uint32_t GetBatchSize() = 0;
  virtual HRESULT Process(TriangleList& list) = 0;

 protected:
  TriangleProcessor() noexcept = default;
  TriangleProcessor(const TriangleProcessor&) noexcept = default;
  TriangleProcessor& operator=(const TriangleProcessor&) noexcept = default;
  // The library never deletes a processor.
  ~TriangleProcessor() = default;
};

// The same for producers of textured output, which fill two lists side by
// side and hand both over together.
class TexturedTriangleProcessor {
 public:
  virtual std::uint32_t GetBatchSize() = 0;
  virtual HRESULT Process(TriangleList& first, TriangleList& second) = 0;

 protected:
  TexturedTriangleProcessor() noexcept = default;
  TexturedTriangleProcessor(const TexturedTriangleProcessor&) noexcept = default;
  TexturedTriangleProcessor& operator=(const TexturedTriangleProcessor&) noexcept = default;
  ~TexturedTriangleProcessor() = default;
};

// The producers' side of the batch hand-over, for one list and an optional
// processor.  Call BeforeElement() before the output of every element and
// stop on a non-zero result; call Finish() once at the end and return its
// result.  Without a processor both return 0 and the list keeps everything.
class TriangleBatch {
 public:
  TriangleBatch(TriangleProcessor* processor, TriangleList& list)
      : m_processor(processor), m_list(list),
        m_threshold(processor != nullptr ? processor->GetBatchSize() : 0) {}

  HRESULT BeforeElement() {
    if (m_processor == nullptr || m_list.get_Size() < m_threshold) return S_OK;
    return HandOver();
  }
  HRESULT Finish() { return m_processor == nullptr ? S_OK : HandOver(); }

 private:
  HRESULT HandOver() {
    const HRESULT r = m_list.NotEnoughMemory() ? E_OUTOFMEMORY : m_processor->Process(m_list);
    m_list.Clear();
    return r;
  }

  TriangleProcessor* m_processor;
  TriangleList& m_list;
  std::uint32_t m_threshold;
};

// The same for a pair of lists and a textured processor; the threshold is
// compared with the larger of the two sizes, and either list running out of
// memory gives E_OUTOFMEMORY.
class TexturedTriangleBatch {
 public:
  TexturedTriangleBatch(TexturedTriangleProcessor* processor, TriangleList& first,
                        TriangleList& second)
      : m_processor(processor), m_first(first), m_second(second),
        m_threshold(processor != nullptr ? processor->GetBatchSize() : 0) {}

  HRESULT BeforeElement() {
    if (m_processor == nullptr) return S_OK;
    const std::uint64_t size =
        m_first.get_Size() > m_second.get_Size() ? m_first.get_Size() : m_second.get_Size();
    if (size < m_threshold) return S_OK;
    return HandOver();
  }
  HRESULT Finish() { return m_processor == nullptr ? S_OK : HandOver(); }

 private:
  HRESULT HandOver() {
    const HRESULT r = (m_first.NotEnoughMemory() || m_second.NotEnoughMemory())
                          ? E_OUTOFMEMORY
                          : m_processor->Process(m_first, m_second);
    m_first.Clear();
    m_second.Clear();
    return r;
  }

  TexturedTriangleProcessor* m_processor;
  TriangleList& m_first;
  TriangleList& m_second;
  std::uint32_t m_threshold;
};

}  // namespace Lattix

#endif  // LATTIX_TRIANGLE_LIST_H
