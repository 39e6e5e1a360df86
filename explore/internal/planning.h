// Planning a command: its operations, checked against the deque as it is
// before anything runs. Each planner is named by the command table
// (command_table.h); each returns the Plan, or the Refusal with the reason
// the command is refused.
//
// Internal to the interpreter (explore/interpreter.cpp): nothing outside
// explore/ includes it.

#ifndef EXPLORE_INTERNAL_PLANNING_H
#define EXPLORE_INTERNAL_PLANNING_H

#include <cstdint>
#include <string>
#include <vector>

#include "explore/internal/operation.h"
#include "explore/internal/parsing.h"
#include "explore/limits.h"

namespace explore::detail {

// What a planner may know: the deque's length and the caps.
struct PlanContext {
  std::uint32_t len = 0;
  Limits limits;

  // REQUIRES of a command: a non-empty deque.
  Checked need_elements() const;
  // REQUIRES of a command: `word` is a position inside the deque.
  Expected<std::uint32_t> position(const std::string& word) const;
};

// The planners, each of the operation `kind` its table entry names. `words`
// holds the command and as many arguments as the table allows.
using Words = std::vector<std::string>;
Expected<Plan> plan_push(OpKind kind, const Words& words, const PlanContext& c);
Expected<Plan> plan_pop(OpKind kind, const Words& words, const PlanContext& c);
Expected<Plan> plan_end_read(OpKind kind, const Words& words,
                             const PlanContext& c);
Expected<Plan> plan_at(OpKind kind, const Words& words, const PlanContext& c);
Expected<Plan> plan_once(OpKind kind, const Words& words, const PlanContext& c);

}  // namespace explore::detail

#endif  // EXPLORE_INTERNAL_PLANNING_H
