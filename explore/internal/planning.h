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

// The planners. `words` holds the command and arguments as many as the
// table allows.
Plan plan_push(const std::vector<std::string>& words, const PlanContext& c);
Plan plan_pop(const std::vector<std::string>& words, const PlanContext& c);
Plan plan_end_read(const std::vector<std::string>& words, const PlanContext& c);
Plan plan_get(const std::vector<std::string>& words, const PlanContext& c);
Plan plan_set(const std::vector<std::string>& words, const PlanContext& c);
Plan plan_size(const std::vector<std::string>& words, const PlanContext& c);
Plan plan_print(const std::vector<std::string>& words, const PlanContext& c);
Plan plan_reset(const std::vector<std::string>& words, const PlanContext& c);

}  // namespace explore::detail

#endif  // EXPLORE_INTERNAL_PLANNING_H
