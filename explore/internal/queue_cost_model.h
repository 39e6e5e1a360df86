// The cost model of the queue store (queue/deque4.h, QueueBlockStore): what
// its rotations copy, predicted before a command runs.
//
// Internal to the interpreter (explore/interpreter.cpp): nothing outside
// explore/ includes it.

#ifndef EXPLORE_INTERNAL_QUEUE_COST_MODEL_H
#define EXPLORE_INTERNAL_QUEUE_COST_MODEL_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>

#include "explore/internal/operation.h"
#include "shared/block_deque.h"

namespace explore::detail {

using block_deque::BLOCK_SIZE;

// The cost model: a block store that holds no values, only how many blocks
// there are, and counts the block copies the queue store would make. Running
// the engine itself on it predicts a command's copies before the real queue
// store runs it, with the engine's own block rules.

struct CostModelBlock {
  std::array<int, BLOCK_SIZE> data{};
};

class QueueCostModel {
 public:
  // Rotating n blocks out and back copies each twice. A new block is no
  // copy: it is counted as a block added.
  void add_first() {
    copies_ += 2 * n_;
    ++n_;
  }
  void add_last() { ++n_; }
  void drop_first() { --n_; }
  void drop_last() {
    copies_ += 2 * (n_ - 1);
    --n_;
  }
  const CostModelBlock& first() const { return scratch_; }
  const CostModelBlock& last() const { return scratch_; }
  const CostModelBlock& at(std::uint32_t /*k*/) const {
    copies_ += 2 * n_;
    return scratch_;
  }
  std::size_t size() const { return n_; }
  std::uint64_t copies() const { return copies_; }

 private:
  std::size_t n_ = 0;
  mutable std::uint64_t copies_ = 0;
  // Every slot of every block: values written here are never read back.
  mutable CostModelBlock scratch_;
};

using CostModelDeque = block_deque::BasicDeque<QueueCostModel>;

// The queue printer's cost: it reads every position through operator[].
inline std::ostream& operator<<(std::ostream& out, const CostModelDeque& q) {
  for (std::uint32_t num = 0; num < q.size(); ++num) {
    (void)q[static_cast<int>(num)];
  }
  return out;
}

// Applies op to the shape and returns the block copies it predicts.
inline std::uint64_t apply_to_shape(CostModelDeque& q, const Operation& op) {
  if (op.kind == OpKind::kReset) {
    q = CostModelDeque();  // discarding blocks copies none
    return 0;
  }
  const std::uint64_t copies_before = q.block_store().copies();
  int read = 0;
  perform(q, op, read, discard());
  return q.block_store().copies() - copies_before;
}

}  // namespace explore::detail

#endif  // EXPLORE_INTERNAL_QUEUE_COST_MODEL_H
