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

namespace {

// Appends `text` at `column`, its words wrapped at spaces to `width`
// columns (0: never), later lines indented by `indent`; `at` is the column
// the caller's line has reached. A word wider than the room left on a fresh
// line goes on a line of its own, whole.
void append_wrapped(std::string& out, std::size_t at, std::size_t indent,
                    std::string_view text, std::size_t width) {
  std::size_t column = at;
  bool line_empty = true;
  while (!text.empty()) {
    const std::size_t space = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, space);
    text.remove_prefix(std::min(space + 1, text.size()));
    if (word.empty()) {
      continue;
    }
    if (!line_empty && width > 0 && column + 1 + word.size() > width) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      line_empty = true;
    }
    if (!line_empty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    line_empty = false;
  }
  out += '\n';
}

}  // namespace

std::string help_text(std::size_t width) {
  // A command and its arguments, then what it does, in a column; on a
  // terminal too narrow for the column beside a useful line, what it does
  // goes on the lines below, less indented.
  static constexpr std::size_t kColumn = 2 + 17;
  static constexpr std::size_t kNarrowIndent = 4;
  static constexpr std::size_t kLeastRoom = 20;
  const bool narrow = width > 0 && width < kColumn + kLeastRoom;
  std::string t;
  const auto entry = [&](std::string_view name, std::string_view does) {
    std::string lead = "  " + std::string(name);
    if (narrow) {
      t += lead + "\n" + std::string(kNarrowIndent, ' ');
      append_wrapped(t, kNarrowIndent, kNarrowIndent, does, width);
      return;
    }
    lead.resize(std::max(lead.size() + 1, kColumn), ' ');
    t += lead;
    append_wrapped(t, lead.size(), kColumn, does, width);
  };
  append_wrapped(t, 0, 2, "Commands, one a line (# starts a comment):", width);
  for (const detail::Command& c : detail::commands()) {
    std::string usage(c.name);
    if (!c.arguments.empty()) {
      usage += " " + std::string(c.arguments);
    }
    entry(usage, c.does);
  }
  append_wrapped(t, 0, 2, "Every command runs on each store chosen:", width);
  for (const StoreRow& row : store_table()) {
    entry(row.name, row.container);
  }
  return t;
}

}  // namespace explore
