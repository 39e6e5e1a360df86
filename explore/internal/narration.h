// The sentence that says which rule a step followed, built from what the step
// did: the counters before and after, the slot it reached or wrote (as the
// engine's block_no and pos_in_block placed it), the blocks added or
// discarded and the measured cost. No condition of the engine is restated
// here: a rule is told because the record shows it fired.
//
// Internal to the interpreter (explore/interpreter.cpp): nothing outside
// explore/ includes it.

#ifndef EXPLORE_INTERNAL_NARRATION_H
#define EXPLORE_INTERNAL_NARRATION_H

#include <cstdint>
#include <optional>
#include <string>

#include "explore/internal/operation.h"
#include "explore/step.h"

namespace explore::detail {

struct StepFacts {
  StoreKind kind = StoreKind::kList;
  Operation op;
  block_deque::DequeCounters before{};
  block_deque::DequeCounters after{};
  StepCost cost;
  // The slot the step read or wrote, numbered as the engine maps it.
  std::optional<SlotRef> slot;
  // Elements in the first block before the step (the engine's len_in_head),
  // when there was a block.
  std::uint32_t len_in_head = 0;
};

std::string narrate(const StepFacts& facts);

}  // namespace explore::detail

#endif  // EXPLORE_INTERNAL_NARRATION_H
