// The browser build's entry points. The script arrives in the engine's heap
// with its length, so that every byte of it, NUL included, reaches the
// interpreter as it does in the terminal program.

#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "explore/json_trace.h"
#include "explore/page_entry.h"
#include "explore/practice.h"

namespace {

// Hands text to the page's Module.onSteps (web/engine-worker.js).
EM_JS(void, hand_to_page, (const char* text, std::size_t length),
      { Module.onSteps(UTF8ToString(text, length)); });

// Collects step records, one JSON object a line, and hands them over in
// chunks as they are made, so that the page can draw the first steps and
// show progress while the rest run.
class ChunkedSteps : public explore::StepSink {
 public:
  explicit ChunkedSteps(explore::StoreSelection stores)
      : writer_(std::move(stores)) {}
  std::string facts() const { return writer_.facts() + "\n"; }
  void step(const explore::Step& step) override {
    chunk_ += writer_.step(step);
    chunk_ += '\n';
    if (++in_chunk_ == kStepsPerChunk) {
      flush();
    }
  }
  void flush() {
    if (!chunk_.empty()) {
      hand_to_page(chunk_.data(), chunk_.size());
    }
    chunk_.clear();
    in_chunk_ = 0;
  }

 private:
  // Small enough that the first chunk comes at once; large enough that
  // handing chunks over costs little next to making them.
  static constexpr int kStepsPerChunk = 200;
  explore::TraceWriter writer_;
  std::string chunk_;
  int in_chunk_ = 0;
};

std::string result;

// One run of a script or a lesson as `run` plays it, streamed to the page.
template <typename Run>
const char* stream(std::string_view text, const char* stores, Run run) {
  explore::PageCheck check = explore::check_page_script(text, stores);
  result = std::move(check.refusal);
  if (!result.empty()) {
    return result.c_str();
  }
  ChunkedSteps sink(check.stores);
  const std::string facts = sink.facts();
  hand_to_page(facts.data(), facts.size());
  run(text, check.stores, sink, explore::kPageLimits);
  sink.flush();
  return result.c_str();
}

}  // namespace

extern "C" {

// Runs a script on the stores named (as --stores takes them), handing the
// trace's facts and then its steps to Module.onSteps as they come. Returns ""
// when the script ran, or why the page refused it. The returned text stays
// valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* explore_stream(const char* script,
                                                std::size_t length,
                                                const char* stores) {
  return stream(std::string_view(script, length), stores,
                explore::run_checked_page_script);
}

// As explore_stream, for a lesson (explore/lesson.h): its steps carry the
// slides and the questions with the answers the engine read, and a refused
// lesson line is a refused step at its line.
EMSCRIPTEN_KEEPALIVE const char* explore_lesson_stream(const char* lesson,
                                                       std::size_t length,
                                                       const char* stores) {
  return stream(std::string_view(lesson, length), stores,
                explore::run_checked_page_lesson);
}

// The demonstration as a script of commands, for the page's editor.
EMSCRIPTEN_KEEPALIVE const char* explore_demo_script() {
  result = explore::demonstration_script();
  return result.c_str();
}

// The built-in lesson, the demonstration's tour (docs/lessons.md).
EMSCRIPTEN_KEEPALIVE const char* explore_demo_lesson() {
  result = std::string(explore::page_demo_lesson());
  return result.c_str();
}

// The practice lesson of `seed` (explore/practice.h).
EMSCRIPTEN_KEEPALIVE const char* explore_practice_lesson(std::uint32_t seed) {
  result = explore::practice_lesson(seed);
  return result.c_str();
}

// The page's limits as JSON (explore::page_limits_json), read once when the
// page is built (web/page-limits.cjs).
EMSCRIPTEN_KEEPALIVE const char* explore_page_limits() {
  result = explore::page_limits_json();
  return result.c_str();
}

// What `help` prints: the page's list of commands.
EMSCRIPTEN_KEEPALIVE const char* explore_help() {
  result = std::string(explore::help_text());
  return result.c_str();
}

}  // extern "C"
