/*
 * Stores cells in a chain of fixed-size blocks and walks them back in order. SlowCell appends the
 * next block as soon as one fills, so the chain may end in an empty block, which TriangleIterator
 * takes as the end. A cell that finds no room sets m_dropped, which NotEnoughMemory reports until
 * Clear.
 */
#include <lattix/triangle_list.h>

namespace Lattix {

TriangleList::TriangleList(BlockPool* pool) noexcept : m_blockList(pool), m_blocks(&m_blockList) {
  AppendBlock();
}

TriangleList::~TriangleList() = default;

bool TriangleList::AppendBlock() noexcept {
  BlockNode* node = m_blockList.AppendUninitialised();
  if (node == nullptr) return false;
  node->payload.count = 0;
  return true;
}

TriangleList::DataCoord* TriangleList::SlowCell() noexcept {
  if (!m_dropped) {
    BlockNode* block = m_blockList.Current();
    if ((block == nullptr || block->payload.count >= kCellsPerBlock) && AppendBlock()) {
      block = m_blockList.Current();
    }
    if (block != nullptr && block->payload.count < kCellsPerBlock) {
      TTriPoints& p = block->payload;
      DataCoord* cell = &p.cells[p.count];
      // A failed append loses nothing yet: this cell is stored, and the next call finds the block
      // full and tries again.
      if (++p.count == kCellsPerBlock) AppendBlock();
      return cell;
    }
    // Sticky: later cells are refused even if memory returns, so the stored cells have no gap.
    m_dropped = true;
  }
  return nullptr;
}

void TriangleList::Clear() noexcept {
  m_blockList.Clear();
  AppendBlock();
  m_size = 0;
  m_coordCount = 0;
  m_dropped = false;
}

bool TriangleList::NotEnoughMemory() const noexcept {
  if (m_dropped) return true;
  const BlockPool* pool = m_blockList.GetPool();
  if (pool == nullptr) return m_blockList.PoolRequested();
  return pool->IsFailed();
}

TriangleList::DataCoord* TriangleIterator::GetFirst() noexcept {
  const TriangleList::BlockList& blocks = m_list->GetBlocks();
  m_block = nullptr;
  m_cell = m_end = nullptr;
  if (blocks.First() == blocks.End()) return nullptr;
  m_block = static_cast<TriangleList::BlockNode*>(blocks.First());
  TriangleList::TTriPoints& p = m_block->payload;
  if (p.count == 0) return nullptr;
  m_cell = &p.cells[0];
  m_end = m_cell + p.count;
  return m_cell;
}

// GetFirst must have succeeded before, since m_block is dereferenced unchecked.
TriangleList::DataCoord* TriangleIterator::NextBlock() noexcept {
  TriangleList::TTriPoints& p = m_block->payload;
  // Only a full block continues in the next one.
  if (m_cell != &p.cells[TriangleList::kCellsPerBlock - 1]) {
    m_cell = nullptr;
    return nullptr;
  }
  const TriangleList::BlockList& blocks = m_list->GetBlocks();
  if (m_block->next == blocks.End()) {
    m_cell = nullptr;
    return nullptr;
  }
  m_block = static_cast<TriangleList::BlockNode*>(m_block->next);
  TriangleList::TTriPoints& q = m_block->payload;
  // Exactly kCellsPerBlock cells leave a full block and an empty one behind it, which ends the
  // walk here.
  if (q.count == 0) {
    m_cell = nullptr;
    return nullptr;
  }
  m_cell = &q.cells[0];
  m_end = m_cell + q.count;
  return m_cell;
}

}  // namespace Lattix
