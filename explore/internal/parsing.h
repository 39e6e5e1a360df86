// Reading a line: its words, numbers and arguments. Every function here that
// may refuse input returns Expected (explore/internal/expected.h).
//
// Internal to the interpreter (explore/interpreter.cpp): nothing outside
// explore/ includes it.

#ifndef EXPLORE_INTERNAL_PARSING_H
#define EXPLORE_INTERNAL_PARSING_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "explore/internal/expected.h"

namespace explore::detail {

// The number of single-character edits that turn a into b.
std::size_t edit_distance(std::string_view a, std::string_view b);

// Printable ASCII only, so that a command echoed to a terminal or a page
// cannot carry control sequences.
std::string printable(std::string_view text);

// The line's words, split at blanks, each made printable.
std::vector<std::string> split_words(std::string_view line);

// An int, or a Refusal naming the word.
Expected<int> parse_int(const std::string& word);

// A count or a position: a number that is refused as `negative_refusal` when
// negative,
// and saturates at the largest std::uint64_t when too large for one, so that
// it is judged against the deque like any other (the caller quotes the word,
// never the saturated value).
Expected<std::uint64_t> parse_index(const std::string& word,
                                    const Refusal& negative_refusal);

// Refuses words[0] given fewer than `least` or more than `most` arguments;
// `needs` says what they are.
Checked expect_arguments(const std::vector<std::string>& words,
                         std::size_t least, std::size_t most,
                         const std::string& needs);

}  // namespace explore::detail

#endif  // EXPLORE_INTERNAL_PARSING_H
