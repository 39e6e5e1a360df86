// The command table: every command of the explorer's language, once. Parsing,
// `help`, the nearest-command suggestion and the page's list of commands all
// come from it, and a test holds docs/explorer.md's table to it.
//
// Internal to the interpreter (explore/interpreter.cpp): nothing outside
// explore/ includes it.

#ifndef EXPLORE_INTERNAL_COMMAND_TABLE_H
#define EXPLORE_INTERNAL_COMMAND_TABLE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "explore/internal/planning.h"

namespace explore::detail {

enum class CommandKind {
  kOperations,  // planned into operations on the deque
  kDemo,        // the demonstration script
  kHelp,
  kQuit,
};

struct Command {
  std::string_view name;
  std::string_view arguments;  // as help shows them: "V", "[N]", "P V", ""
  std::string_view does;       // what help says of it
  std::size_t least = 0;       // arguments it takes, at least
  std::size_t most = 0;        // and at most
  std::string_view needs;      // what the arguments are, for a refusal
  CommandKind kind = CommandKind::kOperations;
  // Of a kOperations command: the operation it plans, and its planner, which
  // checks what the command needs of the deque (a non-empty one, a position
  // inside it).
  OpKind op = OpKind::kSize;
  Expected<Plan> (*plan)(OpKind kind, const Words& words,
                         const PlanContext& context) = nullptr;
};

const std::vector<Command>& commands();

// The command named `name`, or nullptr.
const Command* find_command(std::string_view name);

// The operation as a command that would run it alone: "push_back 14".
std::string describe(const Operation& op);

// The refusal of an unknown command, with the nearest command suggested
// when one is near enough.
std::string unknown_command(std::string_view name);

}  // namespace explore::detail

#endif  // EXPLORE_INTERNAL_COMMAND_TABLE_H
