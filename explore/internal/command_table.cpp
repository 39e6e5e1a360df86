#include "explore/internal/command_table.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "explore/internal/parsing.h"
#include "explore/store_table.h"

namespace explore::detail {

const std::vector<Command>& commands() {
  using K = CommandKind;
  static const std::vector<Command> table = {
      {"push_front", "V", "V, or each of A..B in turn, before the first", 1, 1,
       "a value (an int, or a range A..B)", K::kOperations, OpKind::kPushFront,
       plan_push},
      {"push_back", "V", "V, or each of A..B in turn, after the last", 1, 1,
       "a value (an int, or a range A..B)", K::kOperations, OpKind::kPushBack,
       plan_push},
      {"pop_front", "[N]", "remove the first element (N times)", 0, 1,
       "a count", K::kOperations, OpKind::kPopFront, plan_pop},
      {"pop_back", "[N]", "remove the last element (N times)", 0, 1, "a count",
       K::kOperations, OpKind::kPopBack, plan_pop},
      {"front", "", "read the first element", 0, 0, "", K::kOperations,
       OpKind::kFront, plan_end_read},
      {"back", "", "read the last element", 0, 0, "", K::kOperations,
       OpKind::kBack, plan_end_read},
      {"get", "P", "read position P through operator[]", 1, 1, "a position",
       K::kOperations, OpKind::kGet, plan_at},
      {"set", "P V", "write V at position P through operator[]", 2, 2,
       "a position and a value", K::kOperations, OpKind::kSet, plan_at},
      {"size", "", "the number of elements", 0, 0, "", K::kOperations,
       OpKind::kSize, plan_once},
      {"print", "", "the store's own printer", 0, 0, "", K::kOperations,
       OpKind::kPrint, plan_once},
      {"demo", "", "the demonstration script, step by step", 0, 0, "",
       K::kDemo},
      {"reset", "", "discard everything", 0, 0, "", K::kOperations,
       OpKind::kReset, plan_once},
      {"help", "", "this list", 0, 0, "", K::kHelp},
      {"quit", "", "stop", 0, 0, "", K::kQuit},
  };
  return table;
}

const Command* find_command(std::string_view name) {
  for (const Command& c : commands()) {
    if (c.name == name) {
      return &c;
    }
  }
  return nullptr;
}

std::string describe(const Operation& op) {
  for (const Command& c : commands()) {
    if (c.kind == CommandKind::kOperations && c.op == op.kind) {
      std::string text(c.name);
      switch (op.kind) {
        case OpKind::kPushFront:
        case OpKind::kPushBack:
          return text + " " + std::to_string(op.value);
        case OpKind::kGet:
          return text + " " + std::to_string(op.pos);
        case OpKind::kSet:
          return text + " " + std::to_string(op.pos) + " " +
                 std::to_string(op.value);
        default:
          return text;
      }
    }
  }
  return "";
}

namespace {

// Command names are short: a word longer than this is no typo of one, and
// cutting it keeps the distance cheap however long the word.
constexpr std::size_t kLongestTypo = 64;

}  // namespace

std::string unknown_command(std::string_view name) {
  // Case is no part of a typo: PUSH_BACK is push_back.
  std::string lower(name.substr(0, kLongestTypo));
  for (char& ch : lower) {
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  std::string best;
  std::size_t best_distance = std::numeric_limits<std::size_t>::max();
  for (const Command& c : commands()) {
    const std::size_t d = edit_distance(lower, c.name);
    if (d < best_distance) {
      best_distance = d;
      best = std::string(c.name);
    }
  }
  const std::string quoted = "unknown command \"" + std::string(name) + "\"";
  // Two edits, or one in three characters for the longer names, is still
  // recognisably the command meant; more suggests a different word.
  if (best_distance <= std::max<std::size_t>(2, best.size() / 3)) {
    return quoted + "; did you mean \"" + best + "\"?";
  }
  return quoted + "; type help for the commands";
}

}  // namespace explore::detail

namespace explore {

std::vector<std::string_view> command_names() {
  std::vector<std::string_view> names;
  names.reserve(detail::commands().size());
  for (const detail::Command& c : detail::commands()) {
    names.push_back(c.name);
  }
  return names;
}

std::string_view help_text() {
  // A command and its arguments, then what it does, in a column.
  static constexpr std::size_t kColumn = 17;
  static const std::string text = [] {
    std::string t = "Commands, one a line (# starts a comment):\n";
    for (const detail::Command& c : detail::commands()) {
      std::string usage(c.name);
      if (!c.arguments.empty()) {
        usage += " " + std::string(c.arguments);
      }
      usage.resize(std::max(usage.size() + 1, kColumn), ' ');
      t += "  " + usage + std::string(c.does) + "\n";
    }
    t += "Every command runs on each store chosen:\n";
    for (const StoreRow& row : store_table()) {
      std::string name(row.name);
      name.resize(std::max(name.size() + 1, kColumn), ' ');
      t += "  " + name + std::string(row.container) + "\n";
    }
    return t;
  }();
  return text;
}

}  // namespace explore
