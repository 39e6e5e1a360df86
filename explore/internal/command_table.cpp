#include "explore/internal/command_table.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "explore/internal/parsing.h"

namespace explore::detail {

const std::vector<Command>& commands() {
  using K = CommandKind;
  static const std::vector<Command> table = {
      {"push_front", "V", "V, or each of A..B in turn, before the first", 1, 1,
       "a value (an int, or a range A..B)", K::kOperations, plan_push},
      {"push_back", "V", "V, or each of A..B in turn, after the last", 1, 1,
       "a value (an int, or a range A..B)", K::kOperations, plan_push},
      {"pop_front", "[N]", "remove the first element (N times)", 0, 1,
       "a count", K::kOperations, plan_pop},
      {"pop_back", "[N]", "remove the last element (N times)", 0, 1, "a count",
       K::kOperations, plan_pop},
      {"front", "", "read the first element", 0, 0, "", K::kOperations,
       plan_end_read},
      {"back", "", "read the last element", 0, 0, "", K::kOperations,
       plan_end_read},
      {"get", "P", "read position P through operator[]", 1, 1, "a position",
       K::kOperations, plan_get},
      {"set", "P V", "write V at position P through operator[]", 2, 2,
       "a position and a value", K::kOperations, plan_set},
      {"size", "", "the number of elements", 0, 0, "", K::kOperations,
       plan_size},
      {"print", "", "the store's own printer", 0, 0, "", K::kOperations,
       plan_print},
      {"demo", "", "the demonstration script, step by step", 0, 0, "",
       K::kDemo},
      {"reset", "", "discard everything", 0, 0, "", K::kOperations, plan_reset},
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
    return t;
  }();
  return text;
}

}  // namespace explore
