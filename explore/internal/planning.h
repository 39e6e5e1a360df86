// Planning a command: its operations, checked against the deque as it is
// before anything runs. Each planner is named by the command table
// (command_table.h); each throws Refusal with the reason a command is refused.
//
// Internal to the interpreter (explore/interpreter.cpp): nothing outside
// explore/ includes it.

#ifndef EXPLORE_INTERNAL_PLANNING_H
#define EXPLORE_INTERNAL_PLANNING_H

#include <cstdint>
#include <string>
#include <vector>

#include "explore/internal/operation.h"
#include "explore/interpreter.h"

namespace explore::detail {

// What a planner may know: the deque's length and the caps.
struct PlanContext {
  std::uint32_t len = 0;
  Limits limits;

  // REQUIRES of a command: a non-empty deque.
  void need_elements() const;
  // REQUIRES of a command: `word` is a position inside the deque.
  std::uint32_t position(const std::string& word) const;
};

// The planners, each of the operation `kind` its table entry names. `words`
// holds the command and as many arguments as the table allows.
using Words = std::vector<std::string>;
Plan plan_push(OpKind kind, const Words& words, const PlanContext& c);
Plan plan_pop(OpKind kind, const Words& words, const PlanContext& c);
Plan plan_end_read(OpKind kind, const Words& words, const PlanContext& c);
Plan plan_at(OpKind kind, const Words& words, const PlanContext& c);
Plan plan_once(OpKind kind, const Words& words, const PlanContext& c);

}  // namespace explore::detail

#endif  // EXPLORE_INTERNAL_PLANNING_H
