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
  // What the container allows, and so what each operation must do: only
  // push_back and pop_front are free; every other end and every block
  // past the first is reached by rotating.
  static constexpr const char* kContainer =
      "a FIFO queue of blocks: it adds only at its back and takes only from "
      "its front, so a block added before the first, the last block "
      "discarded, or a get, set or print past the first block rotates "
      "blocks through a scratch queue and back";
  static constexpr std::uint64_t StepCost::*kCosts[] = {
      &StepCost::block_copies, &StepCost::blocks_added,
      &StepCost::blocks_discarded};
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
  // The blocks a rotation moved out and back, each copied twice: the
  // copies and the blocks are told from the same events, so the sentence
  // never says more or fewer than the cost shows.
  static std::string reach(const StepFacts& f, const Deque& /*q*/) {
    return "the queue rotates all " + count_of(f.moved_out, "block", "blocks") +
           " out to a scratch queue and back to reach it, " +
           copies(f.cost.block_copies);
  }
  // A block added in front is put behind the n blocks held, which then go
  // round it; discarding the last block rotates the n - 1 in front of it.
  static std::string end_work(const StepFacts& f, const Deque& /*q*/) {
    if (f.cost.block_copies == 0) {
      return "";
    }
    const std::string which =
        f.added ? "the " + count_of(f.moved_out, "block", "blocks") +
                      " it held out to a scratch queue and back around the "
                      "new one"
                : "the " + count_of(f.moved_out, "block", "blocks") +
                      " left out to a scratch queue and back";
    return "the queue rotates " + which + ", " + copies(f.cost.block_copies);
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
