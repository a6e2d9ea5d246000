// A doubly linked list whose nodes come from a fixed-size object pool.
//
// TLocalList<T> holds values of T in nodes (TListElement: previous link, next
// link, value) taken from a THeapMngr pool.  The pool is either given at
// construction (and shared by reference count with whoever else uses it) or
// created by the list on first use.  The end sentinel is embedded in the list
// object, so a list is never copied or moved bytewise; nodes move between
// lists only through Splice.
//
// Operations that need a node do nothing (PushBack, InsertBefore) or stop
// where the allocation failed (CopyRangeBefore) when none can be had, leaving
// the list well linked; NotEnoughMemory() then reports the shortage.
//
// Like its pool, a list is used by one thread at a time; lists sharing a pool
// share that restriction.
#ifndef LATTIX_LOCAL_LIST_H
#define LATTIX_LOCAL_LIST_H

#include <lattix/heap_mngr.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace Lattix {

template <class T, class PageSource = thm_allocator>
class TLocalList {
 public:
  // The two links every node starts with; the sentinel has only these.  The
  // first node's prev is null; the sentinel's next is always null and its prev
  // is the last node (null when the list is empty).
  struct TListLinks {
    TListLinks* prev;
    TListLinks* next;
  };
  struct TListElement : TListLinks {
    T value;
  };
  using TPool = THeapMngr<TListElement, PageSource>;

  // A position in the list: a node, or end() (the sentinel).  Dereferencing
  // end() is undefined; decrementing end() reaches the last node.
  class TListIterator {
   public:
    TListIterator() noexcept = default;
    explicit TListIterator(TListLinks* node) noexcept : m_node(node) {}

    T& operator*() const noexcept { return static_cast<TListElement*>(m_node)->value; }
    T* operator->() const noexcept { return &static_cast<TListElement*>(m_node)->value; }
    TListIterator& operator++() noexcept { m_node = m_node->next; return *this; }
    TListIterator& operator--() noexcept { m_node = m_node->prev; return *this; }
    TListIterator operator++(int) noexcept { TListIterator t = *this; m_node = m_node->next; return t; }
    TListIterator operator--(int) noexcept { TListIterator t = *this; m_node = m_node->prev; return t; }
    TListIterator Next() const noexcept { return TListIterator(m_node->next); }
    // Null (IsNull()) before the first node.
    TListIterator Prev() const noexcept { return TListIterator(m_node->prev); }
    bool IsNull() const noexcept { return m_node == nullptr; }
    TListLinks* Node() const noexcept { return m_node; }
    bool operator==(const TListIterator&) const noexcept = default;

   private:
    TListLinks* m_node = nullptr;
  };
  using iterator = TListIterator;

  // An empty list over pool (one more reference is taken on it), or, with
  // pool null, a list that creates its own pool when it first needs a node.
  explicit TLocalList(TPool* pool = nullptr) noexcept : m_pool(pool) {
    if (m_pool) m_pool->AddRef();
  }
  // Destroy(): every node back to the pool, then the reference dropped.
  ~TLocalList() { Destroy(); }
  TLocalList(const TLocalList&) = delete;
  TLocalList& operator=(const TLocalList&) = delete;

  std::size_t Count() const noexcept { return static_cast<std::size_t>(m_count); }
  std::size_t size() const noexcept { return Count(); }
  bool IsEmpty() const noexcept { return m_count == 0; }

  TListIterator Begin() const noexcept { return TListIterator(m_begin); }
  TListIterator End() const noexcept { return TListIterator(m_end); }
  TListIterator begin() const noexcept { return Begin(); }
  TListIterator end() const noexcept { return End(); }
  // The first and last value; undefined on an empty list.
  T& Front() const noexcept { return *Begin(); }
  T& Back() const noexcept { return static_cast<TListElement*>(m_sentinel.prev)->value; }

  // The node pool (null until the list has one).
  TPool* GetPool() const noexcept { return m_pool; }
  // The node pool, created first if the list has none; null if that fails.
  TPool* ForceGetPool() noexcept {
    if (m_pool == nullptr) CreatePool();
    return m_pool;
  }
  // Whether the list once tried to create a pool of its own.
  bool PoolRequested() const noexcept { return m_poolRequested; }
  // True if a pool of its own could not be created, or the pool has failed
  // to grow: some node operation may have been dropped.
  bool NotEnoughMemory() const noexcept {
    return m_pool == nullptr ? m_poolRequested : m_pool->IsFailed();
  }

  // Appends a copy of value; returns false (list unchanged) when no node can
  // be had.
  bool PushBack(const T& value) noexcept { return !InsertBefore(End(), value).IsNull(); }
  // Inserts a copy of value before pos; returns its position, or a null
  // iterator (list unchanged) when no node can be had.
  TListIterator InsertBefore(TListIterator pos, const T& value) noexcept {
    TListElement* node = AllocateNode();
    if (node == nullptr) return TListIterator();
    ::new (static_cast<void*>(&node->value)) T(value);
    LinkBefore(pos.Node(), node, node, 1);
    return TListIterator(node);
  }
  // Constructs a value in place at the end; returns its position or null.
  template <class... Args>
  TListIterator EmplaceBack(Args&&... args) noexcept {
    TListElement* node = AllocateNode();
    if (node == nullptr) return TListIterator();
    ::new (static_cast<void*>(&node->value)) T(std::forward<Args>(args)...);
    LinkBefore(m_end, node, node, 1);
    return TListIterator(node);
  }

  // Removes the node at pos (not end()) and returns the following position.
  TListIterator Erase(TListIterator pos) noexcept {
    return EraseRange(pos, pos.Next());
  }

  // Removes the nodes of [first, last) and returns last.  first's predecessor
  // and last are linked; if first was the first node, last becomes it.
  TListIterator EraseRange(TListIterator first, TListIterator last) noexcept {
    if (first == last) return last;
    TListLinks* before = first.Node()->prev;
    TListLinks* stop = last.Node();
    for (TListLinks* n = first.Node(); n != stop;) {
      TListLinks* next = n->next;
      ReleaseNode(static_cast<TListElement*>(n));
      --m_count;
      n = next;
    }
    stop->prev = before;
    if (before) {
      before->next = stop;
    } else {
      m_begin = stop;
    }
    if (m_count == 0) {
      m_sentinel.prev = nullptr;
      m_sentinel.next = nullptr;
      m_begin = m_end;
    }
    return last;
  }

  // Every node back to the pool; the list is empty afterwards.
  void Clear() noexcept {
    if (m_pool != nullptr) {
      for (TListLinks* n = m_begin; n != m_end;) {
        TListLinks* next = n->next;
        ReleaseNode(static_cast<TListElement*>(n));
        n = next;
      }
    }
    m_sentinel.prev = nullptr;
    m_sentinel.next = nullptr;
    m_begin = m_end;
    m_count = 0;
  }

  // Moves all nodes of other, in order and without copying, before pos;
  // other becomes empty.  A list without a pool takes other's pool (with a
  // reference), so the moved nodes always go back to the pool they came
  // from.  Lists over two different pools get copies of other's values from
  // this list's pool instead (other's nodes are given back to its pool); if
  // a copy cannot be allocated the remaining values stay in other.
  void Splice(TListIterator pos, TLocalList& other) noexcept {
    if (&other == this || other.m_count == 0) return;
    if (m_pool == nullptr) {
      m_pool = other.m_pool;
      m_pool->AddRef();
    }
    if (m_pool != other.m_pool) {
      SpliceByCopy(pos, other);
      return;
    }
    TListLinks* first = other.m_begin;
    TListLinks* last = other.m_sentinel.prev;
    const std::uint64_t n = other.m_count;
    other.m_sentinel.prev = nullptr;
    other.m_sentinel.next = nullptr;
    other.m_begin = other.m_end;
    other.m_count = 0;
    LinkBefore(pos.Node(), first, last, n);
  }

  // Inserts copies of the values of [first, last) (of any list, this one
  // included) before pos, in order.  If a node cannot be allocated the copy
  // stops there: the values copied so far stay, linked before pos, and the
  // count covers exactly them.  Returns the number copied.
  std::size_t CopyRangeBefore(TListIterator pos, TListIterator first,
                              TListIterator last) noexcept {
    // Build a detached chain first, so that a range that contains pos (or
    // ends at this list's end) never sees its own copies.
    TListLinks* head = nullptr;
    TListLinks* tail = nullptr;
    std::uint64_t n = 0;
    for (TListLinks* s = first.Node(); s != last.Node(); s = s->next) {
      TListElement* node = AllocateNode();
      if (node == nullptr) break;
      ::new (static_cast<void*>(&node->value))
          T(static_cast<TListElement*>(s)->value);
      node->prev = tail;
      node->next = nullptr;
      if (tail) {
        tail->next = node;
      } else {
        head = node;
      }
      tail = node;
      ++n;
    }
    if (n != 0) LinkBefore(pos.Node(), head, tail, n);
    return static_cast<std::size_t>(n);
  }

  // Clear, then the reference to the pool dropped (the last one releases it).
  void Destroy() noexcept {
    Clear();
    if (m_pool != nullptr) {
      m_pool->Release();
      m_pool = nullptr;
    }
  }

  // A node from the pool (created on first use) with its value storage
  // uninitialised and its links unset, or null.  For callers that build
  // values in place; link it with InsertNodeBefore or give it back with
  // FreeNode.
  TListElement* AllocateNode() noexcept {
    if (m_pool == nullptr && !CreatePool()) return nullptr;
    return m_pool->Allocate();
  }
  // Links a node from AllocateNode (value constructed) before pos.
  TListIterator InsertNodeBefore(TListIterator pos, TListElement* node) noexcept {
    LinkBefore(pos.Node(), node, node, 1);
    return TListIterator(node);
  }
  // Gives back a node from AllocateNode that was never linked (its value
  // not constructed).
  void FreeNode(TListElement* node) noexcept { m_pool->Deallocate(node); }

 private:
  bool CreatePool() noexcept {
    m_poolRequested = true;
    m_pool = TPool::CreateDefault();
    return m_pool != nullptr;
  }

  void ReleaseNode(TListElement* node) noexcept {
    node->value.~T();
    m_pool->Deallocate(node);
  }

  // Links the chain first..last (n nodes, internally linked) before pos.
  void LinkBefore(TListLinks* pos, TListLinks* first, TListLinks* last,
                  std::uint64_t n) noexcept {
    TListLinks* before = pos->prev;
    first->prev = before;
    last->next = pos;
    pos->prev = last;
    if (before) {
      before->next = first;
    } else {
      m_begin = first;
    }
    m_sentinel.next = nullptr;
    m_count += n;
  }

  void SpliceByCopy(TListIterator pos, TLocalList& other) noexcept {
    TListIterator it = other.Begin();
    while (it != other.End()) {
      if (InsertBefore(pos, *it).IsNull()) break;
      it = other.Erase(it);
    }
  }

  std::uint64_t m_count = 0;
  TListLinks m_sentinel{nullptr, nullptr};
  TPool* m_pool;
  TListLinks* m_begin = &m_sentinel;
  TListLinks* m_end = &m_sentinel;
  bool m_poolRequested = false;
};

}  // namespace Lattix

#endif  // LATTIX_LOCAL_LIST_H
