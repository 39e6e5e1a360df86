// Fuzzing lessons: any bytes, read as a lesson, checked and played on a
// store selection picked by the input's length. Nothing may crash, hang or
// pass the caps; after every step the blocks rebuilt from the events must be
// the store's own and the block arrays allocated the ones the events tell;
// each line's copies must be the cost model's prediction; every answer must
// be the step's own record, among its choices, for exactly the stores asked;
// the steps and refusals must come in the order of the lines; and the check
// made before a lesson is shown must find the questions the play asks and
// refuse no line the play lets through. (The page's lesson entry is this
// run_lesson with the page's caps; the explore fuzzer holds the page's own
// checks.)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "explore/json_trace.h"
#include "explore/lesson.h"
#include "instrument/allocation_counter.h"
#include "tests/rebuilt_state.h"
#include "tests/recorded_answer.h"

namespace {

// Small caps and budgets keep each input fast (a lesson runs twice); the
// checks are the same at any size.
constexpr explore::Limits kLimits{400, 20000, 1000, 100000};

[[noreturn]] void fail(const std::string& what, int line_no) {
  (void)std::fprintf(stderr, "line %d: %s\n", line_no, what.c_str());
  std::abort();
}

bool same(const explore::Question& a, const explore::Question& b) {
  return a.line == b.line && a.about == b.about && a.ask == b.ask &&
         a.store == b.store && a.choices == b.choices && a.answers == b.answers;
}

// The rebuilt state's checks, and the slides' and answers' own.
struct Checks : deque_test::StepChecks {
  std::vector<explore::Question> asked;
  int last_line = 0;
  void step(const explore::Step& step) override {
    deque_test::StepChecks::step(step);
    if (step.line < last_line) {
      fail("a step before the line before it", step.line);
    }
    last_line = step.line;
    // A refused command keeps the slide above it, but answers nothing.
    if (!step.questions.empty() && step.operation.empty()) {
      fail("a refused step answers questions", step.line);
    }
    for (const explore::Question& q : step.questions) {
      if (q.line >= step.line) {
        fail("a question about a step before it", q.line);
      }
      std::size_t on = 0;
      for (const explore::StoreStep& s : step.stores) {
        if (q.store != "all" && s.store != q.store) {
          continue;
        }
        const std::optional<std::int64_t> answer =
            deque_test::recorded_answer(s, q.about);
        if (on >= q.answers.size() || !answer ||
            q.answers[on] != std::pair{s.store, *answer}) {
          fail(q.about + " on the " + std::string(s.store) +
                   " store: an answer that is not the step's record (" +
                   (answer ? std::to_string(*answer) : "none") + ")",
               q.line);
        }
        if (!q.choices.empty() &&
            std::count(q.choices.begin(), q.choices.end(), *answer) != 1) {
          fail("an answer not among the choices", q.line);
        }
        ++on;
      }
      if (on == 0 || on != q.answers.size()) {
        fail("answers for other stores than those asked", q.line);
      }
      asked.push_back(q);
    }
  }
};

struct Both : explore::StepSink {
  explore::StepSink* a;
  explore::StepSink* b;
  Both(explore::StepSink* first, explore::StepSink* second)
      : a(first), b(second) {}
  void step(const explore::Step& step) override {
    a->step(step);
    b->step(step);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view lesson(reinterpret_cast<const char*>(data), size);
  constexpr const char* kSelections[] = {"all", "list,queue", "ring"};
  const explore::StoreSelection stores =
      *explore::parse_stores(kSelections[size % 3]);

  // The check is the run that run_lesson makes first to find the refusals:
  // the block arrays it allocates are no step's.
  explore::LessonCheck check;
  const std::size_t scratch_arrays =
      allocation_counter::during([&] {
        check = explore::check_lesson(lesson, stores, kLimits);
      }).block_arrays;

  Checks checks;
  checks.allow_arrays(scratch_arrays);
  std::ostringstream json;
  explore::JsonTrace trace(json, stores);
  Both sink(&checks, &trace);
  std::vector<std::pair<int, std::string>> refused;
  int last_line = 0;
  explore::LessonHooks hooks;
  hooks.after_line = [&](int line_no, const explore::LineResult& result) {
    const std::uint64_t copies = checks.take_line_copies();
    if (line_no < last_line) {
      fail("a line's result after a later line's", line_no);
    }
    last_line = line_no;
    if (result.ok == (checks.take_line_refusals() != 0)) {
      fail("a refusal and its step disagree", line_no);
    }
    if (!checks.failures().empty()) {
      fail(checks.failures().front(), line_no);
    }
    if (copies > kLimits.max_copies) {
      fail("more block copies than the cap", line_no);
    }
    if (result.ok && copies != result.predicted_copies) {
      fail("the block copies differ from the cost model's", line_no);
    }
    if (!result.ok) {
      refused.emplace_back(line_no, result.error);
    }
  };
  const bool ok = explore::run_lesson(lesson, stores, kLimits, sink, hooks);
  trace.finish();
  if (ok != refused.empty()) {
    fail("the lesson's result disagrees with its refusals", 0);
  }

  // What the check found before anything was shown is what the play met.
  if (check.questions.size() != checks.asked.size()) {
    fail("the check and the play ask different questions", 0);
  }
  for (std::size_t i = 0; i < check.questions.size(); ++i) {
    if (!same(check.questions[i], checks.asked[i])) {
      fail("the check and the play answer differently",
           check.questions[i].line);
    }
  }
  for (const auto& [line_no, result] : check.refused) {
    if (std::find(refused.begin(), refused.end(),
                  std::pair{line_no, result.error}) == refused.end()) {
      fail("the check refuses a line the play lets through", line_no);
    }
  }

  return 0;
}
