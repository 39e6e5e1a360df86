/*
 * Checks a script's store selection and size, then hands it to the interpreter or the lesson
 * runner. check_page_script is the gate: the stores it parses are passed on to the run, so they
 * are parsed once. run_page_script does both halves in order, while the run_checked functions do
 * no check themselves and rely on the caller having passed the gate. Nothing is kept between
 * calls; steps leave through the caller's sink.
 */
#include "explore/page_entry.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "explore/lesson.h"

namespace explore {

PageCheck check_page_script(std::string_view script, std::string_view stores) {
  std::optional<StoreSelection> selection = parse_stores(stores);
  if (!selection) {
    // Quotes at most 16 characters, so a long selection cannot swell the message.
    return {"unknown store selection \"" + std::string(stores.substr(0, 16)) +
                "\" (" + selection_names() + ")",
            {}};
  }
  // An unterminated last line counts too: "a\nb" and "a\nb\n" are both 2 lines, and an empty
  // script is 0.
  const auto lines = static_cast<std::size_t>(
      std::count(script.begin(), script.end(), '\n') +
      (!script.empty() && script.back() != '\n' ? 1 : 0));
  std::string refusal = page_size_refusal(script.size(), lines);
  if (!refusal.empty()) {
    return {std::move(refusal), {}};
  }
  return {"", std::move(*selection)};
}

std::string page_refusal(std::string_view script, std::string_view stores) {
  return check_page_script(script, stores).refusal;
}

// The limits are inclusive: 10000 lines pass and 10001 are refused. With both limits passed, the
// two clauses are joined by ", and ".
std::string page_size_refusal(std::size_t bytes, std::size_t lines) {
  const bool too_many_bytes = bytes > kPageMaxBytes;
  const bool too_many_lines = lines > kPageMaxLines;
  if (!too_many_bytes && !too_many_lines) {
    return "";
  }
  // The owner must not be null here, since it is appended as a C string; kPageLimits sets it.
  const auto over = [](std::size_t n, std::size_t limit, const char* what) {
    return std::to_string(n) + " " + what + ", more than " + kPageLimits.owner +
           "'s limit (" + std::to_string(limit) + " " + what + ")";
  };
  std::string refusal = "This script has ";
  if (too_many_bytes) {
    refusal += over(bytes, kPageMaxBytes, "bytes");
  }
  if (too_many_bytes && too_many_lines) {
    refusal += ", and ";
  }
  if (too_many_lines) {
    refusal += over(lines, kPageMaxLines, "lines");
  }
  return refusal +
         ". Nothing was run. The terminal program, deque-explore, takes "
         "longer scripts.";
}

std::string page_limits_json() {
  // Names are written unescaped, so they must need no JSON escaping.
  const auto field = [](const char* name, std::uint64_t value) {
    return "\"" + std::string(name) + "\": " + std::to_string(value);
  };
  return "{" + field("max_bytes", kPageMaxBytes) + ", " +
         field("max_lines", kPageMaxLines) + ", " +
         field("max_line_length", kMaxLineLength) + ", " +
         field("max_elements", kPageLimits.max_elements) + ", " +
         field("max_copies", kPageLimits.max_copies) + ", " +
         field("max_script_operations", kPageLimits.max_script_operations) +
         ", " + field("max_script_copies", kPageLimits.max_script_copies) + "}";
}

std::string_view page_demo_lesson() { return demonstration_lesson(); }

std::string run_page_script(std::string_view script, std::string_view stores,
                            StepSink& sink, const Limits& limits) {
  PageCheck check = check_page_script(script, stores);
  if (check.refusal.empty()) {
    run_checked_page_script(script, check.stores, sink, limits);
  }
  // A member is not moved implicitly on return, hence the explicit move.
  return std::move(check.refusal);
}

void run_checked_page_script(std::string_view script,
                             const StoreSelection& stores, StepSink& sink,
                             const Limits& limits) {
  // A new interpreter for each call, so no run starts with an earlier one's deque.
  Interpreter interpreter(stores, limits);
  (void)run_script(script, interpreter, sink);
}

void run_checked_page_lesson(std::string_view lesson,
                             const StoreSelection& stores, StepSink& sink,
                             const Limits& limits) {
  (void)run_lesson(lesson, stores, limits, sink);
}

}  // namespace explore
