// Lessons: their lines read and refused, their answers read from the steps
// they precede, and deque-explore --lesson played from a pipe.

#include "explore/lesson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "deque_test_support.h"
#include "explore/json_trace.h"
#include "explore/page_entry.h"
#include "explore_test_support.h"
#include "recorded_answer.h"
#include "run_program.h"

namespace deque_test {
namespace {

// Takes its own copy of each step it is handed, so a test can look at the whole run after
// run_lesson has returned.
struct Kept : explore::StepSink {
  std::vector<Step> steps;
  void step(const Step& step) override { steps.push_back(step); }
};

// One refused line as the after_line hook reports it. Equality covers all three fields, so a test
// can compare a whole vector of refusals and catch an extra one, a missing one or a wrong order at
// once.
struct Refusal {
  int line = 0;
  std::string error;
  RefusalKind kind = RefusalKind::kUnknownCommand;
  friend bool operator==(const Refusal& a, const Refusal& b) {
    return a.line == b.line && a.error == b.error && a.kind == b.kind;
  }
};

// GoogleTest finds this by argument-dependent lookup and uses it when a comparison fails; it has
// to stay in the namespace of Refusal to be found.
void PrintTo(const Refusal& r, std::ostream* out) {
  *out << "line " << r.line << ": " << r.error << " ("
       << explore::refusal_name(r.kind) << ")";
}

// What one run left behind: the steps given to the sink, the refusals given to the hook, and
// run_lesson's own verdict. The tests check these against each other, as a refusal should show in
// all three.
struct Played {
  std::vector<Step> steps;
  std::vector<Refusal> refused;
  bool ok = true;
};

// Runs a lesson in-process with default limits. The names must be a selection that parse_stores
// accepts, because stores() dereferences its result without a check.
Played play(const std::string& lesson, const char* names = "all") {
  Played played;
  Kept kept;
  explore::LessonHooks hooks;
  // Refused commands and refused lesson lines both arrive through this hook, so they end up in one
  // list, in the order they are reported. It captures played by reference, which outlives the run.
  hooks.after_line = [&](int line_no, const explore::LineResult& result) {
    if (!result.ok) {
      played.refused.push_back({line_no, result.error, result.refused});
    }
  };
  played.ok = explore::run_lesson(lesson, stores(names), explore::Limits{},
                                  kept, hooks);
  // Moved out only here, since the sink is still being filled while run_lesson runs.
  played.steps = std::move(kept.steps);
  return played;
}

// The docs directory is found relative to the test data directory, two levels up, so the tests
// read the documents of the source tree whatever the working directory is.
std::string doc(const std::string& name) {
  return read_file(std::string(DEQUE_TEST_DATA_DIR) + "/../../docs/" + name);
}

// The fenced block of `language` in the text, after `from`.
std::string fenced(const std::string& text, const std::string& language,
                   std::size_t from = 0) {
  // The newline belongs to the search text, so the language must be the whole rest of the fence
  // line: a fence for "text" does not match one that begins with "text" and goes on.
  const std::string open = "```" + language + "\n";
  const std::size_t start = text.find(open, from);
  // A missing block gives an empty string, not a failure; callers that need the block have to
  // check for it.
  if (start == std::string::npos) {
    return "";
  }
  // The search starts past the opening fence. With "text" the opening is 8 characters, so a block
  // at 10 whose closing fence is at 50 gives the 32 characters from 18. Without a closing fence
  // the result runs to the end of the text.
  const std::size_t end = text.find("```\n", start + open.size());
  return text.substr(start + open.size(), end - start - open.size());
}

std::string docs_example() { return fenced(doc("lessons.md"), "lesson"); }

// ---------------------------------------------------------------------------
// The lines.

struct Formed {
  // Shown in place of the raw bytes of the struct when a case fails.
  const char* name;
  // The lesson lines under test, without a final newline; the test puts one after them, before the
  // next command.
  const char* lesson;
  // The title and caption are compared exactly; an empty string expects the step to carry none.
  const char* title;
  const char* caption;
  // Of its one question, if it has one: "about store ask", choices, and how
  // many answers.
  const char* question;
  // The choices in the order written; empty when the question lists none.
  std::vector<std::int64_t> choices;
  // One answer for each store asked: 3 for a question of all the stores when all are run, 1 for a
  // named store.
  std::size_t answers;
};

void PrintTo(const Formed& f, std::ostream* out) { *out << f.name; }

class LessonLineTest : public ::testing::TestWithParam<Formed> {};

// Each line goes to the step of the command after it, and to no other.
TEST_P(LessonLineTest, BelongsToTheStepAfterIt) {
  const Formed& f = GetParam();
  // The range runs as 12 steps, at indexes 0 to 11, so get 3 is step 12 and get 4 is step 13, 14
  // in all. The pushes before and the get after are there to show a line attached to the wrong
  // step.
  const Played played =
      play(std::string("push_back 0..11\n") + f.lesson + "\nget 3\nget 4\n");
  EXPECT_TRUE(played.ok);
  EXPECT_EQ(played.refused, std::vector<Refusal>{});
  // Stops the test here if the count is off, because the next line indexes step 12.
  ASSERT_EQ(played.steps.size(), 14U);
  const Step& asked = played.steps[12];
  EXPECT_EQ(asked.operation, "get 3");
  EXPECT_EQ(asked.title, f.title);
  EXPECT_EQ(asked.caption, f.caption);
  // A null question means none is expected, and it must be tested first: the comparison below
  // would otherwise be made with a null string.
  if (f.question == nullptr) {
    EXPECT_TRUE(asked.questions.empty());
  } else {
    ASSERT_EQ(asked.questions.size(), 1U);
    const Question& q = asked.questions[0];
    // Joins the three fields into one string, so a case states them as one literal. For a question
    // without words of its own, ask holds the default wording with the store's phrase filled in.
    EXPECT_EQ(q.about + " " + q.store + " " + q.ask, f.question);
    EXPECT_EQ(q.choices, f.choices);
    EXPECT_EQ(q.answers.size(), f.answers);
  }
  // The twelve pushes and the second get must carry nothing, so a title, caption or question
  // neither starts early nor stays on after its step.
  for (std::size_t i = 0; i < played.steps.size(); ++i) {
    if (i != 12) {
      const Step& other = played.steps[i];
      EXPECT_TRUE(other.title.empty() && other.caption.empty() &&
                  other.questions.empty())
          << i;
    }
  }
}

// The caption case shows the rules together: one space after the sign is dropped and further ones
// kept, a bare sign gives an empty caption line, and a blank line in the lesson adds nothing. In
// the questions, runs of spaces separate words, and only the first colon starts the question's own
// wording, so a later colon stays in it.
INSTANTIATE_TEST_SUITE_P(
    Forms, LessonLineTest,
    ::testing::Values(
        Formed{"a title",
               "## The first read",
               "The first read",
               "",
               nullptr,
               {},
               0},
        Formed{"a title without a space",
               "##Tight   ",
               "Tight",
               "",
               nullptr,
               {},
               0},
        Formed{"a caption of several lines",
               "# one\n#\n#   two\n\n# three",
               "",
               "one\n\n  two\nthree",
               nullptr,
               {},
               0},
        Formed{"an indented title and caption",
               "  ## Both\n  # said",
               "Both",
               "said",
               nullptr,
               {},
               0},
        Formed{"a question of every store",
               "#? block all",
               "",
               "",
               "block all Which block does each store reach?",
               {},
               3},
        Formed{"a question with choices",
               "#? slot queue 1 3 5",
               "",
               "",
               "slot queue Which slot of its block does the queue store reach?",
               {1, 3, 5},
               1},
        Formed{"a question in its own words",
               "#?   value   list  -3 3 :  Which value?  ",
               "",
               "",
               "value list Which value?",
               {-3, 3},
               1},
        Formed{"a question with a colon in its words",
               "#? pointer_slot ring: Where is it held: which slot?",
               "",
               "",
               "pointer_slot ring Where is it held: which slot?",
               {},
               1}));

// Every question word of the table is read from a step it applies to.
TEST(LessonLineTest, EveryQuestionWordIsAnsweredOnTheRing) {
  // The ring is the store asked because pointer_slot has no answer on the queue, as the refusal
  // cases show. A word added to the table is tested here without a change to this test.
  for (const explore::QuestionWord& word : explore::question_words()) {
    SCOPED_TRACE(std::string(word.name));
    const Played played = play("push_back 0..11\n#? " + std::string(word.name) +
                               " ring\nget 3\n");
    EXPECT_EQ(played.refused, std::vector<Refusal>{});
    ASSERT_EQ(played.steps.size(), 13U);
    ASSERT_EQ(played.steps.back().questions.size(), 1U);
    const Question& q = played.steps.back().questions[0];
    EXPECT_EQ(q.about, word.name);
    // STORE is the placeholder in the table's wording; none may be left, and the ring's phrase
    // must stand in the text.
    EXPECT_EQ(q.ask.find("STORE"), std::string::npos);
    EXPECT_NE(q.ask.find("the ring store"), std::string::npos);
  }
}

// One bad lesson line, the stores it is run with, and the single refusal it must cause. The
// selection matters: a store can be known and still not be among those run.
struct Malformed {
  const char* name;
  const char* lesson;
  const char* stores;
  Refusal refusal;
};

void PrintTo(const Malformed& m, std::ostream* out) { *out << m.name; }

class LessonRefusalTest : public ::testing::TestWithParam<Malformed> {};

// A bad lesson line is refused at its own line, in the order of the lines,
// as a refused command is, and asks nothing; the lesson's check finds the
// same refusal before anything is shown.
TEST_P(LessonRefusalTest, NamesTheLineAndTheReason) {
  const Malformed& m = GetParam();
  const std::string lesson = std::string("push_back 1\n") + m.lesson;
  const Played played = play(lesson, m.stores);
  EXPECT_FALSE(played.ok);
  EXPECT_EQ(played.refused, std::vector<Refusal>{m.refusal});
  // The check is made from the lesson's text on its own, not from the run above, and must reach
  // the same line and the same words.
  const explore::LessonCheck check =
      explore::check_lesson(lesson, stores(m.stores), explore::Limits{});
  // Exactly one refusal: a bad question must not make the valid command after it fail as well. The
  // reads of element 0 below depend on this.
  ASSERT_EQ(check.refused.size(), 1U);
  EXPECT_EQ(check.refused[0].first, m.refusal.line);
  EXPECT_EQ(check.refused[0].second.error, m.refusal.error);
  EXPECT_TRUE(check.questions.empty());
  // Lines are numbered from 1, so 0 is below them all. Equal numbers are allowed, since one line
  // can run several steps: push_back 2..4 gives three steps of the same line.
  int last_line = 0;
  bool refusal_step = false;
  for (const Step& step : played.steps) {
    EXPECT_GE(step.line, last_line) << "steps out of the lines' order";
    last_line = step.line;
    EXPECT_TRUE(step.questions.empty());
    // A refusal is itself sent to the sink as a step, one with no operation. It is recognised by
    // its line and kind together.
    if (step.line == m.refusal.line && step.operation.empty() &&
        step.refused == m.refusal.kind) {
      refusal_step = true;
      // The step keeps the command and the reason apart, while the hook's error is the two joined
      // by a colon and a space.
      EXPECT_EQ(step.command + ": " + step.error, m.refusal.error);
    }
  }
  // Without this the loop would also pass if no step for the refusal had been sent.
  EXPECT_TRUE(refusal_step);
}

constexpr RefusalKind kArguments = RefusalKind::kArguments;
constexpr RefusalKind kStore = RefusalKind::kStore;
constexpr RefusalKind kChoices = RefusalKind::kChoices;
constexpr RefusalKind kNoStep = RefusalKind::kNoStep;
constexpr RefusalKind kNoAnswer = RefusalKind::kNoAnswer;

INSTANTIATE_TEST_SUITE_P(
    Lines, LessonRefusalTest,
    ::testing::Values(
        Malformed{"a question without a word",
                  "#?\nget 0",
                  "all",
                  {2,
                   "#?: a question needs a question word and a store: #? "
                   "WORD STORE [CHOICE...] [: QUESTION]",
                   kArguments}},
        Malformed{"a misspelt question word",
                  "#? blok_copies queue\nget 0",
                  "all",
                  {2,
                   "#? blok_copies queue: unknown question \"blok_copies\"; "
                   "did you mean \"block_copies\"?",
                   RefusalKind::kUnknownQuestion}},
        Malformed{"an unknown question word",
                  "#? colour all\nget 0",
                  "all",
                  {2,
                   "#? colour all: unknown question \"colour\"; the questions "
                   "are block, slot, row_slot, pointer_slot, value, "
                   "blocks_walked, block_copies, blocks_added, "
                   "blocks_discarded, pointer_growths, pointers_copied, len, "
                   "num_blocks, head_pos, tail_pos",
                   RefusalKind::kUnknownQuestion}},
        Malformed{"a question without a store",
                  "#? len : How long?\nget 0",
                  "all",
                  {2,
                   "#? len : How long?: len needs a store (all, or one of "
                   "list, queue, ring)",
                   kArguments}},
        Malformed{"an unknown store",
                  "#? len tree\nget 0",
                  "all",
                  {2,
                   "#? len tree: unknown store \"tree\" (all, or one of list, "
                   "queue, ring)",
                   kStore}},
        Malformed{"a store not run",
                  "#? len ring\nget 0",
                  "list,queue",
                  {2,
                   "#? len ring: the ring store is not run (the stores run: "
                   "list, queue)",
                   kStore}},
        Malformed{"a choice not a number",
                  "#? len all 1 x\nget 0",
                  "all",
                  {2, "#? len all 1 x: the choice \"x\" is not a number",
                   RefusalKind::kNotANumber}},
        Malformed{"a single choice",
                  "#? len all 1\nget 0",
                  "all",
                  {2, "#? len all 1: a choice list needs two choices at least",
                   kChoices}},
        Malformed{
            "a choice given twice",
            "#? len all 1 2 1\nget 0",
            "all",
            {2, "#? len all 1 2 1: the choice 1 is given twice", kChoices}},
        Malformed{"an answer not among the choices",
                  "#? block_copies all 2 4\nget 0",
                  "list,queue",
                  {2,
                   "#? block_copies all 2 4: the list store's answer, 0, is "
                   "not among the choices (2, 4)",
                   kChoices}},
        Malformed{
            "a question at the end of the lesson",
            "#? len all",
            "all",
            {2, "#? len all: no step follows it: the lesson ends", kNoStep}},
        Malformed{
            "a question before a command of no step",
            "#? len all\n\nhelp\nget 0",
            "all",
            {2, "#? len all: no step follows it: line 4 runs none", kNoStep}},
        Malformed{"a question before a command of three steps",
                  "#? len all\npush_back 2..4",
                  "all",
                  {2,
                   "#? len all: it asks about one step, and line 3 runs 3 "
                   "(write that operation on a line of its own)",
                   kNoStep}},
        Malformed{"a question with no answer on a print",
                  "#? block all\nprint",
                  "all",
                  {2,
                   "#? block all: block has no answer for \"print\" on the "
                   "list store",
                   kNoAnswer}},
        Malformed{"a pointer slot asked of the queue",
                  "#? pointer_slot queue\nget 0",
                  "all",
                  {2,
                   "#? pointer_slot queue: pointer_slot has no answer for "
                   "\"get 0\" on the queue store",
                   kNoAnswer}}));

// The refused command after a question is refused too, in its own words.
TEST(LessonRefusalTest, ARefusedCommandKeepsItsOwnRefusal) {
  const Played played = play("#? len all\nget 7\n");
  ASSERT_EQ(played.refused.size(), 2U);
  EXPECT_EQ(played.refused[0].line, 1);
  EXPECT_EQ(played.refused[1],
            (Refusal{2, "get 7: position 7 is outside the deque (it is empty)",
                     RefusalKind::kPosition}));
}

// The run goes on after the refused line, and no part of the long text may turn up as a caption on
// the last step.
TEST(LessonRefusalTest, ALongLessonLineIsRefused) {
  const Played played = play("# " + std::string(5000, 'x') + "\nsize\n");
  ASSERT_EQ(played.refused.size(), 1U);
  EXPECT_EQ(played.refused[0].kind, RefusalKind::kLineTooLong);
  EXPECT_EQ(played.steps.back().caption, "");
}

// ---------------------------------------------------------------------------
// The answers, held to the step's own record as the trace writes it: the
// costs and counters by their names in the trace, `at` by its fields.

class LessonAnswerTest : public ::testing::TestWithParam<const char*> {};

// Compares two readings of the same step: the answers the lesson gave, and those recorded_answer
// finds in each store's record.
TEST_P(LessonAnswerTest, EveryAnswerIsTheStepsOwnRecord) {
  // The std::string makes this a comparison of text; two const char pointers would be compared by
  // address. Any parameter but "demo" selects the docs' example, so the second parameter is a
  // label and is not opened as a path.
  const std::string lesson = GetParam() == std::string("demo")
                                 ? std::string(explore::demonstration_lesson())
                                 : docs_example();
  ASSERT_FALSE(lesson.empty());
  const Played played = play(lesson);
  EXPECT_TRUE(played.ok);
  EXPECT_EQ(played.refused, std::vector<Refusal>{});
  // Counted so that the loops below cannot pass by finding no questions, and to compare with the
  // number the check finds.
  std::size_t asked = 0;
  std::set<std::string> titles;
  for (const Step& step : played.steps) {
    if (!step.title.empty()) {
      titles.insert(step.title);
    }
    for (const Question& q : step.questions) {
      ++asked;
      SCOPED_TRACE("line " + std::to_string(q.line) + ": " + q.about);
      // Filled in the order of the step's stores, so the comparison holds the answers to that
      // order as well as to their values.
      std::vector<std::pair<std::string_view, std::int64_t>> expected;
      for (const StoreStep& s : step.stores) {
        if (q.store == "all" || s.store == q.store) {
          const std::optional<std::int64_t> answer =
              recorded_answer(s, q.about);
          // Ends the test before the empty optional would be read.
          ASSERT_TRUE(answer);
          expected.emplace_back(s.store, *answer);
        }
      }
      EXPECT_EQ(q.answers, expected);
      for (const auto& [store, answer] : q.answers) {
        // No choices means a free answer. Otherwise the answer must be listed exactly once, so
        // neither a missing nor a doubled choice passes.
        EXPECT_TRUE(q.choices.empty() ||
                    std::count(q.choices.begin(), q.choices.end(), answer) ==
                        1);
      }
    }
  }
  EXPECT_GE(asked, 5U);
  EXPECT_GE(titles.size(), 2U);
  // The check the terminal makes first finds the same questions.
  const explore::LessonCheck check =
      explore::check_lesson(lesson, stores("all"), explore::Limits{});
  EXPECT_EQ(check.questions.size(), asked);
}

INSTANTIATE_TEST_SUITE_P(Lessons, LessonAnswerTest,
                         ::testing::Values("demo", "docs/lessons.md"));

// The built-in lesson is the demonstration's tour: the queue's print makes
// its 310 copies, and the page is handed the same text.
TEST(LessonAnswerTest, TheBuiltInLessonAsksOfThePrintsCopies) {
  const Played played = play(std::string(explore::demonstration_lesson()));
  // Finds the first print in the lesson; the assertion after it must come before the iterator is
  // used.
  const auto print =
      std::find_if(played.steps.begin(), played.steps.end(),
                   [](const Step& s) { return s.operation == "print"; });
  ASSERT_NE(print, played.steps.end());
  ASSERT_EQ(print->questions.size(), 1U);
  EXPECT_EQ(print->questions[0].answers.at(0).second, 310);
  EXPECT_EQ(explore::page_demo_lesson(), explore::demonstration_lesson());
  // The page's entry point replays the lesson into a sink of its own. Step for step it must ask as
  // many questions as the run above.
  Kept page;
  explore::run_checked_page_lesson(explore::page_demo_lesson(), stores("all"),
                                   page);
  // The loop indexes both vectors by the same number, so their sizes must match first.
  ASSERT_EQ(page.steps.size(), played.steps.size());
  for (std::size_t i = 0; i < page.steps.size(); ++i) {
    EXPECT_EQ(page.steps[i].questions.size(), played.steps[i].questions.size());
  }
}

// In the trace, a question carries its answer as the step's record does.
TEST(LessonAnswerTest, TheTraceCarriesTheSlideAndTheAnswers) {
  std::ostringstream out;
  explore::JsonTrace trace(out, stores("list,queue"));
  EXPECT_TRUE(explore::run_lesson(
      "push_back 0..9\n## Full\n# caption\n#? block_copies queue 2 4\n"
      "#? blocks_added all\npush_front 1\n",
      stores("list,queue"), explore::Limits{}, trace));
  trace.finish();
  // A question of one store is written with a single "answer", one of all stores with an "answers"
  // object keyed by store. The expected text runs on to "operation", which fixes that the slide
  // and its questions are written before it.
  EXPECT_NE(out.str().find(
                "{\"line\":6,\"command\":\"push_front 1\",\"title\":\"Full\","
                "\"caption\":\"caption\",\"questions\":[{\"line\":4,\"ask\":"
                "\"How many block copies does the queue store make?\","
                "\"about\":\"block_copies\",\"store\":\"queue\",\"answer\":2,"
                "\"choices\":[2,4]},{\"line\":5,\"ask\":\"How many blocks "
                "does each store add?\",\"about\":\"blocks_added\",\"store\":"
                "\"all\",\"answers\":{\"list\":1,\"queue\":1}}],"
                "\"operation\":\"push_front 1\""),
            std::string::npos)
      << out.str();
  // The costs recorded in the trace hold the same 2 copies and 1 added block that the questions
  // gave as answers.
  EXPECT_NE(out.str().find("\"block_copies\":2,\"blocks_added\":1"),
            std::string::npos);
}

// docs/lessons.md lists every question word of the table, with its words.
TEST(LessonAnswerTest, TheDocsListExactlyTheQuestionWords) {
  const std::string text = doc("lessons.md");
  const std::size_t start = text.find("| question | asks |");
  ASSERT_NE(start, std::string::npos);
  // The table ends at the first blank line, so the cut text has no final newline. The expected
  // text is built to match, with each row's newline put before it.
  const std::string table =
      text.substr(start, text.find("\n\n", start) - start);
  std::string expected =
      "| question | asks | its answer, read from the step |\n|---|---|---|";
  for (const explore::QuestionWord& q : explore::question_words()) {
    expected += "\n| `" + std::string(q.name) + "` | " + std::string(q.asks) +
                " | " + std::string(q.reads) + " |";
  }
  EXPECT_EQ(table, expected);
}

// ---------------------------------------------------------------------------
// The terminal.

std::string explore_data(const std::string& name) {
  return std::string(DEQUE_TEST_DATA_DIR) + "/explore/" + name;
}

// The docs' example, as the file a teacher saves: a file for each test,
// as CTest runs tests side by side, each in a process of its own.
std::string example_file() {
  // GoogleTest has a current test only while one is running, so this helper must be called from
  // within a test body.
  const ::testing::TestInfo* test =
      ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : name) {
    // The names of parameterized tests contain slashes, which would be read as directories;
    // anything but a letter or digit becomes an underscore. The cast is needed because isalnum is
    // undefined for negative values.
    c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
  }
  std::string path = ::testing::TempDir() + name + ".lesson";
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // program is started on it.
  std::ofstream(path) << docs_example();
  return path;
}

// One session fed to the program's standard input. The status tells whether the session was
// finished, not how well: wrong answers still give 0, and 3 means the input ended with questions
// open.
struct Session {
  const char* name;
  const char* answers;
  int status;
  // Begins with a newline so that it matches only from the start of a line.
  const char* score;
};

void PrintTo(const Session& s, std::ostream* out) { *out << s.name; }

class LessonProgramTest : public ::testing::TestWithParam<Session> {};

TEST_P(LessonProgramTest, ScoresEachQuestionOnceAndSumsUp) {
  const ProgramRun run = run_program(
      DEQUE_EXPLORE,
      {"--lesson", example_file(), "--stores", "list,queue", "--quiet"},
      GetParam().answers);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, GetParam().status);
  const std::string out = run.out;
  // The score is looked for from here on, so nothing printed earlier in the session can satisfy
  // the check.
  const std::size_t summary = out.find("\n== summary\n");
  ASSERT_NE(summary, std::string::npos) << out;
  EXPECT_NE(out.find(GetParam().score, summary), std::string::npos) << out;
  // Counts newlines from the one that makes the blank line: 1 for it, 1 for the heading, 5 for the
  // questions and 1 for the score. A question listed twice, as after being asked again, would make
  // it 9.
  EXPECT_EQ(std::count(out.begin() + static_cast<std::ptrdiff_t>(summary),
                       out.end(), '\n'),
            8);  // a blank line, the heading, five questions, the score
}

// In the session that is asked again, "1" has too few numbers and "x y" has none, so "1 1" is the
// first answer scored; 5 is not a choice of the second question, so 0 is its answer. When the
// input ends after two answers, the other three count as unanswered, not wrong.
INSTANTIATE_TEST_SUITE_P(
    Answers, LessonProgramTest,
    ::testing::Values(Session{"every answer right", "1 1\n0\n1\n1\n4\n", 0,
                              "\nscore: 5 of 5 right\n"},
                      Session{"every answer wrong", "0 0\n9\n0\n0\n0\n", 0,
                              "\nscore: 0 of 5 right\n"},
                      // Asked again, unscored, until of the form asked: two
                      // numbers, one of the choices.
                      Session{"asked again until of the form asked",
                              "1\nx y\n1 1\n5\n0\n1\n1\n4\n", 0,
                              "\nscore: 5 of 5 right\n"},
                      Session{"the answers run out", "1 1\n0\n", 3,
                              "\nscore: 2 of 5 right, 3 unanswered\n"},
                      Session{"no answers at all", "", 3,
                              "\nscore: 0 of 5 right, 5 unanswered\n"}));

// docs/lessons.md's session is what the program prints for its answers.
TEST(LessonProgramTest, TheDocsSessionIsWhatItPrints) {
  const std::string text = doc("lessons.md");
  const std::string marker = "`printf '";
  // Searched from the heading on, so a printf command earlier in the document is not taken. The
  // answers are what stands between the single quotes.
  const std::size_t at = text.find(marker, text.find("## Playing a lesson"));
  ASSERT_NE(at, std::string::npos);
  std::string answers =
      text.substr(at + marker.size(),
                  text.find('\'', at + marker.size()) - at - marker.size());
  // The docs show each newline as a backslash and an n, as the shell command needs, and the
  // program must be given real ones. Searching again from the same position is enough, since a
  // newline now stands there.
  for (std::size_t nl = answers.find("\\n"); nl != std::string::npos;
       nl = answers.find("\\n", nl)) {
    answers.replace(nl, 2, "\n");
  }
  const ProgramRun run = run_program(
      DEQUE_EXPLORE,
      {"--lesson", example_file(), "--stores", "list,queue", "--color=never"},
      answers);
  EXPECT_EQ(run.status, 0);
  const std::size_t example = text.find("## An example");
  const std::size_t end = text.find("## Playing a lesson");
  int shown = 0;
  // Visits the text blocks between the two headings and stops at the first one past the second
  // heading. Each need only appear somewhere in the output, so the docs may show parts of the
  // session.
  for (std::size_t from = example;;) {
    const std::size_t block = text.find("```text\n", from);
    if (block == std::string::npos || block > end) {
      break;
    }
    const std::string lines = fenced(text, "text", block);
    EXPECT_NE(run.out.find(lines), std::string::npos) << lines << run.out;
    ++shown;
    // One past the fence just read, so the next search cannot find the same block again.
    from = block + 1;
  }
  // Fails if the docs lose or gain a block, which the loop alone would not notice.
  EXPECT_EQ(shown, 2);
}

// One whole session of the built-in lesson: right and wrong answers, an
// answer asked again, and the answers running out before the end.
TEST(LessonProgramTest, TheBuiltInLessonsSessionIsExactly) {
  // The whole transcript is compared, so a change to the built-in lesson or to the program's
  // wording needs the recorded file changed with it. Status 3 follows from the answers running
  // out.
  const ProgramRun run =
      run_program(DEQUE_EXPLORE, {"--lesson", "demo", "--color=never"},
                  read_file(explore_data("lesson-demo.answers")));
  EXPECT_TRUE(same_lines(read_file(explore_data("lesson-demo.txt")), run.out));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 3);
}

// A lesson with a refused line is not played: its refusals are listed, and
// nothing is asked.
TEST(LessonProgramTest, ARefusedLessonIsNotPlayed) {
  const std::string path = ::testing::TempDir() + "refused.lesson";
  std::ofstream(path) << "## One\n#? len al\nget 0\npush_back 1\n#? len all 5 "
                         "6\npush_back 3\n";
  // An answer is waiting on the input, and still the output must be empty.
  const ProgramRun run = run_program(DEQUE_EXPLORE, {"--lesson", path}, "1\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "line 2: #? len al: unknown store \"al\" (all, or one of list, "
            "queue, ring)\n"
            "line 5: #? len all 5 6: the list store's answer, 2, is not among "
            "the choices (5, 6)\n"
            "deque-explore: the lesson was not played\n");
  EXPECT_EQ(run.status, 1);
  // A file that cannot be read gives status 2, apart from the 1 of a lesson that was read and
  // refused.
  const ProgramRun missing =
      run_program(DEQUE_EXPLORE, {"--lesson", path + ".none"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
}

// A lesson is read whole, up to its limit and no further: a file of the
// limit's size is played, one a byte larger is refused, and so is a source
// without end.
TEST(LessonProgramTest, ALessonPastItsSizeIsRefusedUnread) {
  const std::string at_limit = ::testing::TempDir() + "at-limit.lesson";
  const std::string past_limit = ::testing::TempDir() + "past-limit.lesson";
  // The command with its newline is 5 bytes, so 5 fewer newlines make the file exactly the limit,
  // and 4 fewer make it one byte larger. Blank lines run nothing, so the command is the only thing
  // to play.
  std::ofstream(at_limit) << std::string(explore::kMaxLessonBytes - 5, '\n')
                          << "size\n";
  std::ofstream(past_limit)
      << std::string(explore::kMaxLessonBytes - 4, '\n') << "size\n";
  // A refused lesson: status 1, and this said of it.
  const auto refusal = [](const std::string& path) {
    std::string said = "deque-explore: ";
    said += path;
    said +=
        " is larger than a lesson may be (1048576 bytes); the lesson was "
        "not played\n";
    return said;
  };
  // The last path is wrapped in std::string so that the three pairs have one type, without which
  // the braced list could not be deduced. A program that read to the end of its source before
  // checking the size would never finish on /dev/zero.
  for (const auto& [path, status] :
       {std::pair{at_limit, 0}, std::pair{past_limit, 1},
        std::pair{std::string("/dev/zero"), 1}}) {
    SCOPED_TRACE(path);
    const ProgramRun run =
        run_program(DEQUE_EXPLORE, {"--lesson", path, "--quiet"}, "");
    EXPECT_EQ(run.err, status == 0 ? "" : refusal(path));
    EXPECT_EQ(run.status, status);
    // Compares two truth values: a played lesson must print something even when quiet, and a
    // refused one must print nothing on standard output.
    EXPECT_EQ(run.out.empty(), status != 0) << run.out;
  }
}

}  // namespace
}  // namespace deque_test
