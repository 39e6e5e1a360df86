// What the explorer page runs, and how much: the browser build's entry
// points (web/explore_wasm.cpp) are thin wrappers of these, so that the
// tests and the fuzzer exercise the page's engine natively.

#ifndef EXPLORE_PAGE_ENTRY_H
#define EXPLORE_PAGE_ENTRY_H

#include <cstddef>
#include <string>
#include <string_view>

#include "explore/interpreter.h"

namespace explore {

// A page keeps every step it is shown, so its script is held to less than
// the terminal program's: these bound the trace a page holds (see
// docs/explorer.md) and keep a run short enough to wait for.
constexpr std::size_t kPageMaxBytes = std::size_t{256} * 1024;
constexpr std::size_t kPageMaxLines = 10000;
constexpr Limits kPageLimits{100000, 10000000, 100000, 20000000, "the page"};

// What the page makes of a script and a store selection before it runs
// anything: the stores, parsed once, or why it refuses to run the script at
// all (a script too large, or an unknown store selection).
struct PageCheck {
  std::string refusal;    // "" when it may run
  StoreSelection stores;  // the stores it runs on, when it may
};
PageCheck check_page_script(std::string_view script, std::string_view stores);

// Why the page refuses to run `script` on `stores` at all, or "" when it
// may run: check_page_script's refusal.
std::string page_refusal(std::string_view script, std::string_view stores);

// The refusal of a script of `bytes` bytes in `lines` lines, naming each of
// the page's limits it passes, or "" when it passes none. The page words
// the same refusal itself (web/explorer.js), from page_limits_json(), so
// that a link to such a script is refused before it is laid out anywhere.
std::string page_size_refusal(std::size_t bytes, std::size_t lines);

// The page's limits, as one JSON object: max_bytes and max_lines of a
// script, max_line_length of a line (kMaxLineLength), and the caps and
// budgets of kPageLimits under their Limits names.
std::string page_limits_json();

// The built-in lesson's text (docs/lessons.md), for the page to play.
std::string_view page_demo_lesson();

// The page's run: the refusal, or "" after every step went to `sink`. The
// fuzzer passes smaller limits, to keep each input quick.
std::string run_page_script(std::string_view script, std::string_view stores,
                            StepSink& sink, const Limits& limits = kPageLimits);

// The page's run of a script check_page_script let through, on its stores.
void run_checked_page_script(std::string_view script,
                             const StoreSelection& stores, StepSink& sink,
                             const Limits& limits = kPageLimits);

// The page's run of a lesson check_page_script let through: its steps carry
// the slides and the computed answers, and its refused lines are refused
// steps at their own lines (explore/lesson.h).
void run_checked_page_lesson(std::string_view lesson,
                             const StoreSelection& stores, StepSink& sink,
                             const Limits& limits = kPageLimits);

}  // namespace explore

#endif  // EXPLORE_PAGE_ENTRY_H
