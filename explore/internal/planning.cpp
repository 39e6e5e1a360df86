#include "explore/internal/planning.h"

#include <algorithm>

#include "explore/internal/parsing.h"

namespace explore::detail {
namespace {

std::string str(std::uint64_t n) { return std::to_string(n); }

}  // namespace

void PlanContext::need_elements() const {
  if (len == 0) {
    throw Refusal{"the deque is empty"};
  }
}

std::uint32_t PlanContext::position(const std::string& word) const {
  const std::string outside =
      "position " + word + " is outside the deque " +
      (len == 0 ? std::string("(it is empty)")
                : "(positions 0.." + str(len - 1) + ")");
  const std::uint64_t pos = parse_index(word, outside);
  if (pos >= len) {
    throw Refusal{outside};
  }
  return static_cast<std::uint32_t>(pos);
}

Plan plan_push(OpKind kind, const Words& words, const PlanContext& c) {
  const std::string& arg = words[1];
  const std::size_t dots = arg.find("..");
  int from = 0;
  int to = 0;
  if (dots == std::string::npos) {
    from = to = parse_int(arg);
  } else {
    if (dots == 0) {
      throw Refusal{"\"" + arg + "\" is missing the start of the range"};
    }
    if (dots + 2 == arg.size()) {
      throw Refusal{"\"" + arg + "\" is missing the end of the range"};
    }
    from = parse_int(arg.substr(0, dots));
    to = parse_int(arg.substr(dots + 2));
  }
  const std::uint64_t count =
      static_cast<std::uint64_t>(std::max(from, to) -
                                 std::int64_t{std::min(from, to)}) +
      1;
  if (count > c.limits.max_elements) {
    throw Refusal{"the range " + arg + " has " + str(count) +
                  " values, more than --max-elements (" +
                  str(c.limits.max_elements) + ")"};
  }
  if (c.len + count > c.limits.max_elements) {
    throw Refusal{"that would make " + str(c.len + count) +
                  " elements, more than --max-elements (" +
                  str(c.limits.max_elements) + ")"};
  }
  return Plan{{kind, from, 0}, count, from <= to ? 1 : -1};
}

Plan plan_pop(OpKind kind, const Words& words, const PlanContext& c) {
  std::uint64_t count = 1;
  const std::string given = words.size() == 2 ? words[1] : "1";
  if (words.size() == 2) {
    count = parse_index(given, "the count must be at least 1");
    if (count == 0) {
      throw Refusal{"the count must be at least 1"};
    }
  }
  c.need_elements();
  if (count > c.len) {
    throw Refusal{"the deque holds " + str(c.len) + " element" +
                  (c.len == 1 ? "" : "s") + ", fewer than " + given +
                  "; nothing was removed"};
  }
  return Plan{{kind, 0, 0}, count};
}

Plan plan_end_read(OpKind kind, const Words& /*words*/, const PlanContext& c) {
  c.need_elements();
  return Plan{{kind, 0, 0}};
}

// get P, set P V.
Plan plan_at(OpKind kind, const Words& words, const PlanContext& c) {
  const std::uint32_t pos = c.position(words[1]);
  const int value = kind == OpKind::kSet ? parse_int(words[2]) : 0;
  return Plan{{kind, value, pos}};
}

Plan plan_once(OpKind kind, const Words& /*words*/, const PlanContext& /*c*/) {
  return Plan{{kind, 0, 0}};
}

}  // namespace explore::detail
