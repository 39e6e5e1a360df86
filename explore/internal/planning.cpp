/*
 * Checks a command's arguments against the deque's current length and the limits, and turns them
 * into a Plan or a Refusal. Nothing is run here, so a refused command leaves the deque as it was.
 * The functions index words without checking its size, so the argument count has to be checked
 * before they are called.
 */
#include "explore/internal/planning.h"

#include <algorithm>

#include "explore/internal/parsing.h"

namespace explore::detail {
namespace {

std::string str(std::uint64_t n) { return std::to_string(n); }

constexpr const char* kCountAtLeastOne = "the count must be at least 1";

}  // namespace

Checked PlanContext::need_elements() const {
  if (len == 0) {
    return Refusal{RefusalKind::kEmpty, "the deque is empty"};
  }
  return kPassed;
}

Expected<std::uint32_t> PlanContext::position(const std::string& word) const {
  const std::string outside =
      "position " + word + " is outside the deque " +
      (len == 0 ? std::string("(it is empty)")
                : "(positions 0.." + str(len - 1) + ")");
  // Built before parsing because it serves two cases: a negative word, refused inside parse_index,
  // and a position at or past the end.
  const Refusal refused{RefusalKind::kPosition, outside};
  const Expected<std::uint64_t> pos = parse_index(word, refused);
  if (!pos) {
    return pos.refusal();
  }
  // Compared before narrowing: 4294967296 cast first would become 0 and pass as a valid position.
  if (*pos >= len) {
    return refused;
  }
  return static_cast<std::uint32_t>(*pos);
}

Expected<Plan> plan_push(OpKind kind, const Words& words,
                         const PlanContext& c) {
  const std::string& arg = words[1];
  const std::size_t dots = arg.find("..");
  const bool range = dots != std::string::npos;
  // ".." alone is reported as missing its start, since this test comes first.
  if (range && dots == 0) {
    return Refusal{RefusalKind::kRange,
                   "\"" + arg + "\" is missing the start of the range"};
  }
  if (range && dots + 2 == arg.size()) {
    return Refusal{RefusalKind::kRange,
                   "\"" + arg + "\" is missing the end of the range"};
  }
  const Expected<int> first = parse_int(range ? arg.substr(0, dots) : arg);
  if (!first) {
    return first.refusal();
  }
  const Expected<int> last = range ? parse_int(arg.substr(dots + 2)) : first;
  if (!last) {
    return last.refusal();
  }
  const int from = *first;
  const int to = *last;
  // The subtraction is done in 64 bits because the full int range has 4294967296 values, which
  // overflows int. Both ends count, hence the + 1: 5..2 gives 3 + 1 = 4.
  const std::uint64_t count =
      static_cast<std::uint64_t>(std::max(from, to) -
                                 std::int64_t{std::min(from, to)}) +
      1;
  // Tested before the sum below, so that a range too long for even an empty deque is refused for
  // its own size.
  if (count > c.limits.max_elements) {
    return Refusal{RefusalKind::kElements,
                   "the range " + arg + " has " + str(count) +
                       " values, more than " +
                       c.limits.cap("--max-elements", c.limits.max_elements)};
  }
  if (c.len + count > c.limits.max_elements) {
    return Refusal{RefusalKind::kElements,
                   "that would make " + str(c.len + count) +
                       " elements, more than " +
                       c.limits.cap("--max-elements", c.limits.max_elements)};
  }
  // 5..2 becomes first value 5, count 4, step -1, which pushes 5, 4, 3, 2. A single value has
  // count 1, so its step has no effect.
  return Plan{{kind, from, 0}, count, from <= to ? 1 : -1};
}

Expected<Plan> plan_pop(OpKind kind, const Words& words, const PlanContext& c) {
  std::uint64_t count = 1;
  // Keeps the word as typed for the refusal below, because count may have been saturated by
  // parse_index.
  const std::string given = words.size() == 2 ? words[1] : "1";
  if (words.size() == 2) {
    const Expected<std::uint64_t> parsed =
        parse_index(given, Refusal{RefusalKind::kCount, kCountAtLeastOne});
    if (!parsed) {
      return parsed.refusal();
    }
    count = *parsed;
    if (count == 0) {
      return Refusal{RefusalKind::kCount, kCountAtLeastOne};
    }
  }
  // Comes after the count is parsed, so a count of 0 is refused as a bad count even when the deque
  // is empty.
  if (const Checked held = c.need_elements(); !held) {
    return held.refusal();
  }
  // All or nothing: popping 5 from a deque of 3 is refused whole rather than removing 3.
  if (count > c.len) {
    return Refusal{RefusalKind::kCount,
                   "the deque holds " + str(c.len) + " element" +
                       (c.len == 1 ? "" : "s") + ", fewer than " + given +
                       "; nothing was removed"};
  }
  return Plan{{kind, 0, 0}, count};
}

Expected<Plan> plan_end_read(OpKind kind, const Words& /*words*/,
                             const PlanContext& c) {
  if (const Checked held = c.need_elements(); !held) {
    return held.refusal();
  }
  return Plan{{kind, 0, 0}};
}

// get P, set P V.
Expected<Plan> plan_at(OpKind kind, const Words& words, const PlanContext& c) {
  const Expected<std::uint32_t> pos = c.position(words[1]);
  if (!pos) {
    return pos.refusal();
  }
  // words[2] is read only for a set, as a get has no third word. The position was checked first,
  // so it is the one reported when both are bad.
  const Expected<int> value = kind == OpKind::kSet ? parse_int(words[2]) : 0;
  if (!value) {
    return value.refusal();
  }
  return Plan{{kind, *value, *pos}};
}

Expected<Plan> plan_once(OpKind kind, const Words& /*words*/,
                         const PlanContext& /*c*/) {
  return Plan{{kind, 0, 0}};
}

}  // namespace explore::detail
