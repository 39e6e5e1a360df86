// How the explorer reads the blocks of a store that can look at block k
// where it lies (the queue's and the ring's peek), without changing it.
//
// Internal to the interpreter: included by the stores' policies only.

#ifndef EXPLORE_INTERNAL_PEEKED_BLOCKS_H
#define EXPLORE_INTERNAL_PEEKED_BLOCKS_H

#include <cstdint>

namespace explore::detail {

struct PeekedBlocks {
  template <class Deque, class F>
  static void for_each_block(const Deque& q, F&& f) {
    for (std::uint32_t k = 0; k < q.block_store().size(); ++k) {
      f(q.block_store().peek(k));
    }
  }
  template <class Deque>
  static const auto& block(const Deque& q, std::uint32_t k) {
    return q.block_store().peek(k);
  }
};

}  // namespace explore::detail

#endif  // EXPLORE_INTERNAL_PEEKED_BLOCKS_H
