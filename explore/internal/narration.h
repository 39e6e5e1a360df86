// The sentence that says what a step did, told from its events: the block
// added or discarded and at which end, the slot read, written or emptied,
// the links walked and the blocks rotated, with the counters before and
// after. No condition of the engine is restated here: a rule is told
// because the events show it fired. What only one store does (a walk, a
// rotation, a printer) is told by that store's own sentences.
//
// Internal to the interpreter (explore/interpreter.cpp): nothing outside
// explore/ includes it.

#ifndef EXPLORE_INTERNAL_NARRATION_H
#define EXPLORE_INTERNAL_NARRATION_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "explore/internal/operation.h"
#include "explore/step.h"

namespace explore::detail {

struct StepFacts {
  Operation op;
  block_deque::DequeCounters before{};
  block_deque::DequeCounters after{};
  StepCost cost;
  // Elements in the first block before the step (the engine's len_in_head),
  // when there was a block.
  std::uint32_t len_in_head = 0;
  // From the events.
  std::optional<block_deque::End> added;
  std::optional<block_deque::End> discarded;
  bool all_discarded = false;
  std::optional<Reached> at;    // the slot read, written or emptied
  std::uint64_t moved_out = 0;  // blocks a rotation moved to the scratch queue
  std::vector<Event> growths;   // pointer arrays grown
};

// Reads what narration needs from a step's events.
void read_events(const std::vector<Event>& events, StepFacts& facts);

// What one store says in its own words.
struct Sentences {
  // How it reached a block beyond the first for a read or write.
  std::function<std::string(const StepFacts&)> reach;
  // What an end operation cost beyond the block added or discarded, after
  // "; " (or "" when nothing).
  std::function<std::string(const StepFacts&)> end_work;
  // What its printer did.
  std::function<std::string(const StepFacts&)> print;
};

std::string narrate(const StepFacts& facts, const Sentences& store);

// Shared wording.
std::string count_of(std::uint64_t n, const char* one, const char* many);

}  // namespace explore::detail

#endif  // EXPLORE_INTERNAL_NARRATION_H
