// The queue store (queue/deque4.h) as the explorer runs it: how to read its
// blocks without rotating it, and what it says in its own words.
//
// Internal to the interpreter: only explore/store_table.cpp includes it.

#ifndef EXPLORE_INTERNAL_QUEUE_STORE_H
#define EXPLORE_INTERNAL_QUEUE_STORE_H

#include <cstdint>
#include <optional>
#include <string>

#include "explore/internal/narration.h"
#include "explore/internal/peeked_blocks.h"
#include "explore/internal/queue_cost_model.h"
#include "explore/step.h"
#include "queue/deque4.h"

namespace explore::detail {

// Its blocks are read where they lie, without rotating it.
struct QueueStore : PeekedBlocks {
  using Deque = queue_backed::Deque;
  static constexpr const char* kName = "queue";
  static constexpr const char* kContainer =
      "a FIFO queue of blocks: reaching an inner block rotates every block "
      "through a scratch queue";
  // Its rotations copy blocks: the model predicts them, and the caps and
  // the budget of block copies bound them.
  static constexpr const CostModel* kCostModel = &kQueueCostModel;
  static constexpr bool kInBoth = true;

  static Layout layout(const Deque& /*q*/) { return {}; }
  // Its container holds no pointers to name a block by.
  static std::optional<std::uint32_t> pointer_slot(const Deque& /*q*/,
                                                   std::uint32_t /*k*/) {
    return std::nullopt;
  }

  static std::string copies(std::uint64_t n) {
    return count_of(n, "block copy", "block copies");
  }
  static std::string reach(const StepFacts& f, const Deque& /*q*/) {
    return "the queue rotates all " + std::to_string(f.moved_out) +
           " blocks out to a scratch queue and back to reach it, " +
           copies(f.cost.block_copies);
  }
  static std::string end_work(const StepFacts& f, const Deque& /*q*/) {
    return f.cost.block_copies > 0
               ? "the queue rotates every block to do it, " +
                     copies(f.cost.block_copies)
               : "";
  }
  static std::string print(const StepFacts& f, const Deque& /*q*/) {
    if (f.cost.block_copies == 0) {
      return "the queue printer reads every position through operator[]; "
             "all " +
             std::to_string(f.before.len) +
             " are in the first block, which is reached directly";
    }
    return "the queue printer reads every position through operator[]; "
           "each of the " +
           std::to_string(f.before.len - f.len_in_head) +
           " positions beyond the first block rotates the whole queue, " +
           copies(f.cost.block_copies) + " in all";
  }
};

}  // namespace explore::detail

#endif  // EXPLORE_INTERNAL_QUEUE_STORE_H
