// The cost model of the queue store (queue/deque4.h, QueueBlockStore): what
// its rotations copy, predicted before a command runs.
//
// Internal to the interpreter (explore/interpreter.cpp): nothing outside
// explore/ includes it.

#ifndef EXPLORE_INTERNAL_QUEUE_COST_MODEL_H
#define EXPLORE_INTERNAL_QUEUE_COST_MODEL_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>

#include "explore/internal/cost_model.h"
#include "explore/internal/demo_recording.h"
#include "explore/internal/operation.h"
#include "shared/block_deque.h"
#include "shared/demonstration.h"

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

// The block copies the plan's operations would make, from the counters of
// the shape they start on: what running them one by one on the model
// counts, in closed form, so that a command refused for its copies costs
// nothing like its size. Only the model's rotations copy: a block added at
// the front rotates the n blocks held, a block dropped at the back the n - 1
// left, and reaching block k >= 1 rotates all n (block 0 is reached through
// first()). The tests and the explore fuzzer hold it to the copies the queue
// store makes, on every command they run.
inline std::uint64_t predicted_copies(const block_deque::DequeCounters& at,
                                      const Plan& plan) {
  const std::uint64_t n = at.num_blocks;
  const std::uint64_t count = plan.count;
  // Blocks n, n + 1, ... rotated by d blocks added, or n - 1, n - 2, ... by
  // d dropped.
  const auto added = [n](std::uint64_t d) {
    return 2 * (d * n + d * (d - 1) / 2);
  };
  const auto dropped = [n](std::uint64_t d) {
    return 2 * (d * (n - 1) - d * (d - 1) / 2);
  };
  switch (plan.first.kind) {
    case OpKind::kPushFront: {
      // head_pos free slots before the first element (none when empty),
      // then a block every BLOCK_SIZE pushes.
      const std::uint64_t room = at.head_pos;
      return count <= room
                 ? 0
                 : added((count - room + BLOCK_SIZE - 1) / BLOCK_SIZE);
    }
    case OpKind::kPopBack: {
      // The last block goes with its tail_pos + 1 elements, each block
      // before with BLOCK_SIZE more; the first stays unless all go.
      if (count >= at.len) {
        return dropped(n);
      }
      const std::uint64_t in_last = std::uint64_t{at.tail_pos} + 1;
      return count < in_last ? 0 : dropped(1 + (count - in_last) / BLOCK_SIZE);
    }
    case OpKind::kGet:
    case OpKind::kSet:
      return block_deque::block_of(plan.first.pos, at.head_pos) == 0
                 ? 0
                 : count * 2 * n;
    case OpKind::kPrint: {
      // Every position past the first block's.
      const std::uint64_t in_first = BLOCK_SIZE - at.head_pos;
      return at.len <= in_first ? 0 : count * 2 * n * (at.len - in_first);
    }
    case OpKind::kPushBack:
    case OpKind::kPopFront:
    case OpKind::kFront:
    case OpKind::kBack:
    case OpKind::kSize:
    case OpKind::kReset:
      return 0;
  }
  return 0;
}

// What `demo` does, run once on the model: it always starts from an empty
// deque, so its operations, its largest size and its copies never change.
struct DemoMeasure {
  std::uint64_t operations = 0;
  std::uint32_t peak = 0;  // the most elements it holds at once
  std::uint64_t copies = 0;
};

inline const DemoMeasure& demo_measure() {
  static const DemoMeasure measured = [] {
    DemoMeasure m;
    CostModelDeque model;
    OperationCounter<CostModelDeque> counted{model};
    // The script is largest at the end of one of its stages: each stage
    // pushes, then pops.
    block_deque::run_demonstration(
        counted, discard(),
        [&](block_deque::Stage /*stage*/,
            const OperationCounter<CostModelDeque>& q) {
          m.peak = std::max(m.peak, q.q.size());
        });
    m.operations = counted.operations;
    m.copies = model.block_store().copies();
    return m;
  }();
  return measured;
}

inline std::uint64_t demo_copies() { return demo_measure().copies; }

inline constexpr CostModel kQueueCostModel{&predicted_copies, &demo_copies};

}  // namespace explore::detail

#endif  // EXPLORE_INTERNAL_QUEUE_COST_MODEL_H
