// What a store's cost model says: the block copies its operations make,
// predicted before a command runs, so that the caps and the budget of block
// copies refuse a command before any store runs it. A store whose
// operations copy no blocks has none (its row's cost_model is null).
//
// Internal to the interpreter: nothing outside explore/ includes it.

#ifndef EXPLORE_INTERNAL_COST_MODEL_H
#define EXPLORE_INTERNAL_COST_MODEL_H

#include <cstdint>

#include "explore/internal/operation.h"
#include "shared/block_deque.h"

namespace explore::detail {

struct CostModel {
  // The copies of the plan's operations, from the counters of the deque
  // they start on, in closed form.
  std::uint64_t (*plan_copies)(const block_deque::DequeCounters& at,
                               const Plan& plan) = nullptr;
  // The copies of `demo`, which always starts from an empty deque.
  std::uint64_t (*demo_copies)() = nullptr;
};

}  // namespace explore::detail

#endif  // EXPLORE_INTERNAL_COST_MODEL_H
