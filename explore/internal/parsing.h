// Reading a line: its words, numbers and arguments. Every function here that
// may refuse input returns Expected: the value, or the Refusal with the
// reason (never the command). Refusals are returned, not thrown, so that a
// signature shows what can refuse, and the browser build needs no
// exceptions.
//
// Internal to the interpreter (explore/interpreter.cpp): nothing outside
// explore/ includes it.

#ifndef EXPLORE_INTERNAL_PARSING_H
#define EXPLORE_INTERNAL_PARSING_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace explore::detail {

// A refused command: the reason, without the command.
struct Refusal {
  std::string reason;
};

// A T, or the Refusal that stands in its place.
template <class T>
class [[nodiscard]] Expected {
 public:
  // Both convert implicitly, so that a function returns either as it is.
  Expected(T value) : held_(std::move(value)) {}            // NOLINT
  Expected(Refusal refusal) : held_(std::move(refusal)) {}  // NOLINT

  bool ok() const { return held_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // REQUIRES: ok().
  const T& operator*() const { return std::get<0>(held_); }
  // REQUIRES: !ok().
  const Refusal& refusal() const { return std::get<1>(held_); }

 private:
  std::variant<T, Refusal> held_;
};

// What a check returns: nothing, or a Refusal.
struct Passed {};
using Checked = Expected<Passed>;
inline constexpr Passed kPassed{};

// The number of single-character edits that turn a into b.
std::size_t edit_distance(std::string_view a, std::string_view b);

// Printable ASCII only, so that a command echoed to a terminal or a page
// cannot carry control sequences.
std::string printable(std::string_view text);

// The line's words, split at blanks, each made printable.
std::vector<std::string> split_words(std::string_view line);

// An int, or a Refusal naming the word.
Expected<int> parse_int(const std::string& word);

// A count or a position: a number that is refused as `what` when negative,
// and saturates at the largest std::uint64_t when too large for one, so that
// it is judged against the deque like any other (the caller quotes the word,
// never the saturated value).
Expected<std::uint64_t> parse_index(const std::string& word,
                                    const std::string& what);

// Refuses words[0] given fewer than `least` or more than `most` arguments;
// `needs` says what they are.
Checked expect_arguments(const std::vector<std::string>& words,
                         std::size_t least, std::size_t most,
                         const std::string& needs);

}  // namespace explore::detail

#endif  // EXPLORE_INTERNAL_PARSING_H
