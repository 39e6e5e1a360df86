// The caps on one command, and the budget of a whole script (or of an
// interactive session), each checked before a command runs.

#ifndef EXPLORE_LIMITS_H
#define EXPLORE_LIMITS_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace explore {

// `reset` empties the deque but spends nothing back: the budget bounds the
// work a script can ask for, whatever it does between.
struct Limits {
  std::uint32_t max_elements = 100000;
  // Block copies the queue store may make for one command, as the cost model
  // predicts them before the command runs.
  std::uint64_t max_copies = 10000000;
  // Operations, and predicted queue block copies, for the script as a whole.
  std::uint64_t max_script_operations = 1000000;
  std::uint64_t max_script_copies = 50000000;
  // Who set the caps, as refusals name them: null for deque-explore, whose
  // options set them; "the page" where a page does.
  const char* owner = nullptr;

  // "--max-elements (50)", or "the page's limit (50)".
  std::string cap(const char* option, std::uint64_t value) const {
    return (owner == nullptr ? std::string(option)
                             : std::string(owner) + "'s limit") +
           " (" + std::to_string(value) + ")";
  }
  // "the script's budget of 12 operations (--max-script-operations)", or
  // "the page's budget of 12 operations".
  std::string budget(const char* option, std::uint64_t value,
                     const char* what) const {
    return owner == nullptr
               ? "the script's budget of " + std::to_string(value) + " " +
                     what + " (" + option + ")"
               : std::string(owner) + "'s budget of " + std::to_string(value) +
                     " " + what;
  }
};

// Lines longer than this are refused without being stored.
constexpr std::size_t kMaxLineLength = 4096;

}  // namespace explore

#endif  // EXPLORE_LIMITS_H
