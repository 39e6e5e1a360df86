// Lessons: a script of the explorer's commands with slide titles, captions
// and questions, whose answers the engine reads from the step each question
// precedes; the teacher never writes an answer. docs/lessons.md is the
// teacher's guide to the format.
//
//   ## TITLE                               a slide's title
//   # TEXT                                 a line of the caption
//   #? WORD STORE [CHOICE...] [: QUESTION]  a question about the next step
//
// Every lesson line is a comment to the plain interpreter, so a lesson runs
// as a script too, and a script runs as before: only run_lesson reads them.

#ifndef EXPLORE_LESSON_H
#define EXPLORE_LESSON_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "explore/interpreter.h"
#include "explore/limits.h"
#include "explore/step.h"
#include "explore/store_table.h"

namespace explore {

// The question words, once: the parser, the terminal, the trace and the
// docs' table all come from this table.
struct QuestionWord {
  std::string name;
  // The question asked when the lesson gives none; STORE stands for "the
  // queue store" or "each store".
  std::string asks;
  std::string reads;  // where the answer is read from the step
  // The answer on one store, or nothing when the step has none (no slot
  // reached, no pointer slots).
  std::function<std::optional<std::int64_t>(const StoreStep& store)> answer;
};
const std::vector<QuestionWord>& question_words();
const QuestionWord* find_question(std::string_view name);

// A lesson is checked whole before any of it is shown, so it is held whole:
// deque-explore refuses a lesson file larger than this (four times what the
// page takes, explore/page_entry.h) before it has read more.
constexpr std::size_t kMaxLessonBytes = std::size_t{1024} * 1024;

// The demonstration's guided tour, as a lesson.
std::string_view demonstration_lesson();

struct LessonHooks {
  // Before a line whose first step has a title, caption or questions: that
  // step as it will be, its questions not yet answered. Returning false
  // stops the lesson there.
  std::function<bool(const Step& slide)> before;
  AfterLine after_line;
};

// A lesson is checked whole before any of it is shown: every refusal of its
// own lines (not its commands'), by line, and every question with its
// answers.
struct LessonCheck {
  std::vector<std::pair<int, LineResult>> refused;
  std::vector<Question> questions;
};
LessonCheck check_lesson(std::string_view lesson, const StoreSelection& stores,
                         const Limits& limits);

// Runs a lesson's commands as run_script runs a script, each step handed to
// the sink with the title, caption and answered questions that precede it.
// A refused lesson line goes to the sink and to after_line as a refused
// command does, at its own line. Returns false if any line was refused.
bool run_lesson(std::string_view lesson, const StoreSelection& stores,
                const Limits& limits, StepSink& sink,
                const LessonHooks& hooks = {});

}  // namespace explore

#endif  // EXPLORE_LESSON_H
