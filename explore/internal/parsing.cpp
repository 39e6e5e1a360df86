/*
 * Turns typed text into words and numbers, and measures how far apart two words are. split_words
 * cuts a line and makes each word printable, so refusals that quote those words stay printable
 * too. The number parsers accept a word only if all of it is consumed, and return a Refusal
 * otherwise.
 */
#include "explore/internal/parsing.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

namespace explore::detail {

std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) {
    row[j] = j;
  }
  // One row serves for the whole table: after pass i, row[j] is the distance from a's first i
  // characters to b's first j. diagonal saves the entry that was just overwritten. For "pop" and
  // "pot" the last row is 3 2 1 1, so the distance is 1.
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                         diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string printable(std::string_view text) {
  std::string clean;
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    clean += byte >= 0x20 && byte < 0x7f ? ch : '?';
  }
  return clean;
}

std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() &&
           (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) {
      ++at;
    }
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t' &&
           line[at] != '\r') {
      ++at;
    }
    // Trailing blanks bring the loop here with an empty word, which is dropped.
    if (at > start) {
      words.push_back(printable(line.substr(start, at - start)));
    }
  }
  return words;
}

namespace {

constexpr const char* kOutsideInt = " is outside int (-2147483648..2147483647)";

}  // namespace

Expected<int> parse_int(const std::string& word) {
  int value = 0;
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, value);
  // from_chars stops after the last digit even on overflow, so ptr == end tells 99999999999, a
  // number too large, from 99999999999x, not a number.
  if (ec == std::errc::result_out_of_range && ptr == end) {
    return Refusal{RefusalKind::kNotANumber, word + kOutsideInt};
  }
  if (ec != std::errc() || ptr != end) {
    return Refusal{RefusalKind::kNotANumber,
                   "\"" + word + "\" is not a number"};
  }
  return value;
}

Expected<std::uint64_t> parse_index(const std::string& word,
                                    const Refusal& negative_refusal) {
  const bool negative = !word.empty() && word[0] == '-';
  std::uint64_t value = 0;
  const char* begin = word.data() + (negative ? 1 : 0);
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ptr != end ||
      (ec != std::errc() && ec != std::errc::result_out_of_range) ||
      begin == end) {
    return Refusal{RefusalKind::kNotANumber,
                   "\"" + word + "\" is not a number"};
  }
  // On overflow from_chars leaves value at 0, so ec is tested too, or a huge negative number would
  // pass as zero. "-0" is accepted as 0.
  if (negative && (value != 0 || ec == std::errc::result_out_of_range)) {
    return negative_refusal;
  }
  return ec == std::errc::result_out_of_range
             ? std::numeric_limits<std::uint64_t>::max()
             : value;
}

Checked expect_arguments(const std::vector<std::string>& words,
                         std::size_t least, std::size_t most,
                         const std::string& needs) {
  // Requires words to hold at least the command itself; on an empty vector the subtraction would
  // wrap.
  const std::size_t given = words.size() - 1;
  if (given < least) {
    return Refusal{RefusalKind::kArguments, words[0] + " needs " + needs};
  }
  if (given > most) {
    return Refusal{RefusalKind::kArguments,
                   most == 0 ? words[0] + " takes no argument"
                             : words[0] + " takes " + needs + ", nothing more"};
  }
  return kPassed;
}

}  // namespace explore::detail
