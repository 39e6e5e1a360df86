// Where the stores' blocks live: the one allocation path for block slots,
// the block of ten inline slots that the list and ring stores share, and
// the printer that writes a line per block.
//
// Every block's slots are allocated through allocate_block, which tells
// g_on_block_allocated, when it is set, of each one: the tests' allocation
// counter (instrument/allocation_counter.cpp) sets it, and so counts blocks
// exactly, whatever else happens to be their size, with nothing in the
// stores for it.

#ifndef SHARED_BLOCK_STORAGE_H
#define SHARED_BLOCK_STORAGE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <ostream>

#include "shared/block_deque.h"

namespace block_deque {

// Null in the programs, which then pay a load and a branch a block. (An
// earlier form told blocks apart by the aligned form of operator new
// instead, which glibc serves some thirty instructions slower than the
// plain one: a tenth of the ring's cost at its ends.)
inline void (*g_on_block_allocated)() = nullptr;

inline void* allocate_block(std::size_t bytes) {
  void* const p = ::operator new(bytes);
  if (g_on_block_allocated != nullptr) {
    g_on_block_allocated();
  }
  return p;
}
inline void free_block(void* p) noexcept { ::operator delete(p); }

// Ten int slots and nothing else. The slots start out uninitialised: every
// slot is written before it is read, so zeroing a new block would be wasted.
struct InlineBlock {
  InlineBlock() {
  }  // NOLINT(modernize-use-equals-default): = default would zero
  std::array<int, BLOCK_SIZE> data;

  // A block made on its own (the ring's) comes from the block path; one
  // held inside another object (a list node) comes with that object.
  static void* operator new(std::size_t bytes) { return allocate_block(bytes); }
  static void operator delete(void* p) noexcept { free_block(p); }
};

// A standard allocator on the block path, for a block held in a container
// (the queue's std::vector).
template <class T>
struct BlockAllocator {
  using value_type = T;
  BlockAllocator() = default;
  template <class U>
  explicit BlockAllocator(const BlockAllocator<U>& /*other*/) {}
  T* allocate(std::size_t n) {
    return static_cast<T*>(allocate_block(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t /*n*/) noexcept { free_block(p); }
  friend bool operator==(const BlockAllocator&, const BlockAllocator&) {
    return true;
  }
  friend bool operator!=(const BlockAllocator&, const BlockAllocator&) {
    return false;
  }
};

// Writes each block's used slots on a line of its own, so that the block
// structure shows; an empty deque is written as "Q is empty\n". `blocks`
// calls its argument on every block, first to last. Returns out.
template <class Deque, class ForEachBlock>
std::ostream& write_line_per_block(std::ostream& out, const Deque& q,
                                   ForEachBlock blocks) {
  if (q.empty()) {
    return out << "Q is empty\n";
  }
  std::uint32_t k = 0;
  blocks([&](const auto& block) {
    const SlotRange slots = q.used_slots(k++);
    for (std::uint32_t slot = slots.first; slot <= slots.last; ++slot) {
      out << block.data[slot] << "  ";
    }
    out << std::endl;
  });
  return out;
}

}  // namespace block_deque

#endif  // SHARED_BLOCK_STORAGE_H
