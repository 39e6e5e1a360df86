// A question's answer as a step's record holds it, read by the trace's own
// names (the costs and counters by their fields' names, `at` by its
// fields), not through the lesson's question table: the tests and the
// lesson fuzzer hold the engine's answers to it.

#ifndef DEQUE_TESTS_RECORDED_ANSWER_H
#define DEQUE_TESTS_RECORDED_ANSWER_H

#include <cstdint>
#include <optional>
#include <string>

#include "explore/step.h"

namespace deque_test {

// The answer to `about` on store step `s`, or nothing when its record has
// none (no slot reached, no pointer slot, or no such name).
inline std::optional<std::int64_t> recorded_answer(const explore::StoreStep& s,
                                                   const std::string& about) {
  for (const explore::CostField& field : explore::kCostFields) {
    if (about == field.name) {
      return static_cast<std::int64_t>(s.cost.*field.member);
    }
  }
  for (const block_deque::CounterField& field : block_deque::kCounterFields) {
    if (about == field.name) {
      return std::int64_t{s.counters.*field.member};
    }
  }
  if (!s.at) {
    return std::nullopt;
  }
  const explore::Reached& at = *s.at;
  if (about == "block") {
    return at.block;
  }
  if (about == "slot") {
    return at.slot;
  }
  if (about == "row_slot") {
    return at.row_slot;
  }
  if (about == "value") {
    return at.value;
  }
  if (about == "pointer_slot" && at.pointer_slot) {
    return *at.pointer_slot;
  }
  return std::nullopt;
}

}  // namespace deque_test

#endif  // DEQUE_TESTS_RECORDED_ANSWER_H
