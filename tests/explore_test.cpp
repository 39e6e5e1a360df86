// The explorer: its interpreter in-process (refusals, measured costs, the
// demonstration's steps) and the deque-explore program as a user runs it.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "deque_test_support.h"
#include "explore/interpreter.h"
#include "explore/json_trace.h"
#include "explore/page_entry.h"
#include "run_program.h"

namespace deque_test {
namespace {

using explore::Interpreter;
using explore::Limits;
using explore::Step;
using explore::Stores;

struct Recorder : explore::StepSink {
  std::vector<Step> steps;
  void step(const Step& step) override { steps.push_back(step); }
};

// Runs each line of `script`, failing the test on any refusal, and on any
// line whose measured queue copies differ from the cost model's prediction:
// every test that runs a script ties the model to the measurement.
std::vector<Step> run(Interpreter& interpreter, const std::string& script) {
  Recorder recorder;
  std::size_t first = 0;  // the line's first step
  explore::run_script(
      script, interpreter, recorder,
      [&](int line_no, const explore::LineResult& result) {
        EXPECT_TRUE(result.ok) << "line " << line_no << ": " << result.error;
        std::uint64_t measured = 0;
        for (std::size_t i = first; i < recorder.steps.size(); ++i) {
          const Step& step = recorder.steps[i];
          measured += step.queue ? step.queue->cost.block_copies : 0;
        }
        if (result.ok && recorder.steps.size() > first &&
            recorder.steps[first].queue) {
          EXPECT_EQ(measured, result.predicted_copies) << "line " << line_no;
        }
        first = recorder.steps.size();
      });
  return recorder.steps;
}

// Everything a user can see of both deques, read without changing them.
std::string visible_state(Interpreter& interpreter) {
  Recorder recorder;
  interpreter.run_line("print", 0, recorder);
  std::ostringstream state;
  for (const auto& [kind, store] : recorder.steps.at(0).stores()) {
    const block_deque::DequeCounters& c = store->counters;
    state << explore::store_name(kind) << " " << c.len << " " << c.num_blocks
          << " " << c.head_pos << " " << c.tail_pos << "\n"
          << store->output;
  }
  return state.str();
}

struct Refused {
  const char* setup;
  const char* line;
  const char* error;
};

// Names each case by its line, in test output and in CTest.
void PrintTo(const Refused& bad, std::ostream* out) { *out << bad.line; }

class ExploreRefusalTest : public ::testing::TestWithParam<Refused> {};

TEST_P(ExploreRefusalTest, NamesTheReasonAndChangesNothing) {
  const Refused& bad = GetParam();
  Interpreter interpreter(Stores::kBoth, Limits{50, 300});
  run(interpreter, bad.setup);
  const std::string before = visible_state(interpreter);

  Recorder recorder;
  const explore::LineResult result =
      interpreter.run_line(bad.line, 7, recorder);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, bad.error);
  // The refusal is a step of its own, on every store, with no operation.
  ASSERT_EQ(recorder.steps.size(), 1u);
  EXPECT_EQ(recorder.steps[0].line, 7);
  EXPECT_TRUE(recorder.steps[0].operation.empty());
  EXPECT_EQ(bad.line + std::string(": ") + recorder.steps[0].error,
            result.error);
  EXPECT_EQ(recorder.steps[0].stores().size(), 2u);
  EXPECT_EQ(visible_state(interpreter), before);
  EXPECT_EQ(interpreter.broken_invariant(), "");
}

// Limits: 50 elements, 300 queue block copies per command.
INSTANTIATE_TEST_SUITE_P(
    Table, ExploreRefusalTest,
    ::testing::Values(
        Refused{"", "pusj_back 3",
                "pusj_back 3: unknown command \"pusj_back\"; did you mean "
                "\"push_back\"?"},
        Refused{"", "frobnicate",
                "frobnicate: unknown command \"frobnicate\"; type help for "
                "the commands"},
        Refused{"", "push_back",
                "push_back: push_back needs a value (an int, or a range "
                "A..B)"},
        Refused{"", "push_back 1 2",
                "push_back 1 2: push_back takes a value (an int, or a range "
                "A..B), nothing more"},
        Refused{"", "push_front x1", "push_front x1: \"x1\" is not a number"},
        Refused{"", "push_back 1..z", "push_back 1..z: \"z\" is not a number"},
        Refused{"", "push_back 1..",
                "push_back 1..: \"1..\" is missing the end of the range"},
        Refused{"", "push_front ..4",
                "push_front ..4: \"..4\" is missing the start of the range"},
        Refused{"", "PUSH_BACK 1",
                "PUSH_BACK 1: unknown command \"PUSH_BACK\"; did you mean "
                "\"push_back\"?"},
        Refused{"", "push_back 2147483648",
                "push_back 2147483648: 2147483648 is outside int "
                "(-2147483648..2147483647)"},
        Refused{"", "push_front -99999999999999999999",
                "push_front -99999999999999999999: -99999999999999999999 is "
                "outside int (-2147483648..2147483647)"},
        Refused{"", "push_back 1..51",
                "push_back 1..51: the range 1..51 has 51 values, more than "
                "--max-elements (50)"},
        Refused{"push_back 1..45", "push_front 5..0",
                "push_front 5..0: that would make 51 elements, more than "
                "--max-elements (50)"},
        Refused{"push_back 1..5", "get 5",
                "get 5: position 5 is outside the deque (positions 0..4)"},
        Refused{"push_back 1..5", "set -1 0",
                "set -1 0: position -1 is outside the deque (positions 0..4)"},
        Refused{"", "get 0",
                "get 0: position 0 is outside the deque (it is empty)"},
        // However large the position, it is outside the deque, not outside
        // some integer type.
        Refused{"push_back 1..5", "get 9223372036854775808",
                "get 9223372036854775808: position 9223372036854775808 is "
                "outside the deque (positions 0..4)"},
        Refused{"push_back 1..5", "set -99999999999999999999 1",
                "set -99999999999999999999 1: position -99999999999999999999 "
                "is outside the deque (positions 0..4)"},
        Refused{"push_back 1..5", "pop_back 99999999999999999999",
                "pop_back 99999999999999999999: the deque holds 5 elements, "
                "fewer than 99999999999999999999; nothing was removed"},
        Refused{"push_back 1..5", "set 2",
                "set 2: set needs a position and a value"},
        Refused{"", "pop_front", "pop_front: the deque is empty"},
        Refused{"", "back", "back: the deque is empty"},
        Refused{"push_back 1", "front 2", "front 2: front takes no argument"},
        Refused{"push_back 1..3", "pop_back 4",
                "pop_back 4: the deque holds 3 elements, fewer than 4; "
                "nothing was removed"},
        Refused{"push_back 1", "pop_front 2",
                "pop_front 2: the deque holds 1 element, fewer than 2; "
                "nothing was removed"},
        Refused{"push_back 1..3", "pop_front 0",
                "pop_front 0: the count must be at least 1"},
        Refused{"push_back 1", "demo",
                "demo: demo starts from an empty deque; type reset first"},
        // Five blocks: each of the 35 positions beyond the first block
        // rotates all five blocks out and back, 35 x 2 x 5 copies.
        Refused{"push_back 1..45", "print",
                "print: it would make 350 block copies on the queue store, "
                "more than --max-copies (300)"}));

TEST(ExploreRefusalTest, CopyCapIsCheckedBeforeAnythingRuns) {
  // push_front onto full blocks adds a block in front each ten pushes,
  // rotating the whole queue: the cap refuses the command whole.
  // Ten full blocks: the first push_front adds an eleventh in front,
  // rotating the ten for 2 x 10 copies; the other nine push into it.
  Interpreter interpreter(Stores::kQueue, Limits{1000, 19});
  run(interpreter, "push_back 0..99");
  Recorder recorder;
  const explore::LineResult result =
      interpreter.run_line("push_front 0..9", 2, recorder);
  EXPECT_EQ(result.error,
            "push_front 0..9: it would make 20 block copies on the queue "
            "store, more than --max-copies (19)");
  EXPECT_EQ(interpreter.size(), 100u);
  EXPECT_TRUE(recorder.steps.at(0).operation.empty());
  // The list store has no copies to cap.
  Interpreter on_list(Stores::kList, Limits{1000, 19});
  run(on_list, "push_back 0..99\npush_front 0..9");
  EXPECT_EQ(on_list.size(), 110u);
}

// The budget bounds the script, not each command: reset spends nothing back,
// and the refusal says what was spent.
TEST(ExploreRefusalTest, TheScriptsBudgetRunsOutAtTheLineThatPassesIt) {
  Limits budget{50, 1000};
  budget.max_script_operations = 12;
  budget.max_script_copies = 400;
  Interpreter interpreter(Stores::kBoth, budget);
  run(interpreter, "push_back 1..10\nreset");
  Recorder recorder;
  EXPECT_EQ(interpreter.run_line("push_back 1..2", 3, recorder).error,
            "push_back 1..2: the script's budget of 12 operations "
            "(--max-script-operations) would run out: 11 spent, this command "
            "needs 2 more");
  EXPECT_EQ(interpreter.size(), 0u);

  // Each print of 45 elements rotates five blocks for 35 positions: 350
  // copies. The pushes' five new blocks are blocks added, not copies.
  budget.max_script_operations = 1000;
  Interpreter queue(Stores::kQueue, budget);
  run(queue, "push_back 1..45\nprint");
  EXPECT_EQ(queue.run_line("print", 3, recorder).error,
            "print: the script's budget of 400 block copies "
            "(--max-script-copies) would run out: 350 spent, this command "
            "needs 350 more");
}

// The budget of operations is decided from the command's size, before the
// command is costed on the cost model: a command that the copy cap would
// also refuse is refused by the budget.
TEST(ExploreRefusalTest, TheOperationsBudgetIsDecidedBeforeTheCosting) {
  Limits budget{1000, 19};
  budget.max_script_operations = 105;
  Interpreter interpreter(Stores::kQueue, budget);
  run(interpreter, "push_back 0..99");
  Recorder recorder;
  // 20 block copies, more than --max-copies, and 10 operations, more than
  // the 5 left.
  EXPECT_EQ(interpreter.run_line("push_front 0..9", 2, recorder).error,
            "push_front 0..9: the script's budget of 105 operations "
            "(--max-script-operations) would run out: 100 spent, this "
            "command needs 10 more");
  EXPECT_EQ(interpreter.size(), 100u);
}

TEST(ExploreTest, OneStepPerOperationInLoopOrder) {
  Interpreter interpreter(Stores::kBoth, Limits{});
  const std::vector<Step> steps =
      run(interpreter,
          "push_front -8..-1   # as the demonstration does\n"
          "\n# nothing here\npop_back 3\n"
          "reset\npush_back 3..0\npush_front 3..0\nprint");
  ASSERT_EQ(steps.size(), 21u);
  EXPECT_EQ(steps[0].operation, "push_front -8");
  EXPECT_EQ(steps[7].operation, "push_front -1");
  EXPECT_EQ(steps[7].command, "push_front -8..-1");
  EXPECT_EQ(steps[8].operation, "pop_back");
  EXPECT_EQ(steps[8].line, 4);
  EXPECT_EQ(steps[7].list->blocks.at(0).values,
            (std::vector<int>{-1, -2, -3, -4, -5, -6, -7, -8}));
  EXPECT_EQ(steps[7].list->note,
            "head_pos was 3, so the value goes in slot 2 of the first block; "
            "head_pos becomes 2");
  EXPECT_EQ(steps[0].queue->note,
            "head_pos was 0, so a block is added before the first; head_pos "
            "becomes 9");
  // A descending range too runs in loop order, its first value first.
  std::vector<std::string> descending;
  for (std::size_t i = 12; i < 20; ++i) {
    descending.push_back(steps[i].operation);
  }
  EXPECT_EQ(descending, (std::vector<std::string>{
                            "push_back 3", "push_back 2", "push_back 1",
                            "push_back 0", "push_front 3", "push_front 2",
                            "push_front 1", "push_front 0"}));
  EXPECT_EQ(steps.back().list->output, "0  1  2  3  \n3  2  1  0  \n");
}

TEST(ExploreTest, TheDemonstrationsStepsAndCostsMatchTheCostModel) {
  Interpreter interpreter(Stores::kBoth, Limits{});
  const std::vector<Step> steps = run(interpreter, "demo");
  // 36 pushes, then the first print.
  const Step& print = steps.at(36);
  ASSERT_EQ(print.operation, "print");
  const block_deque::DequeCounters initial_fill{36, 5, 5, 0};
  EXPECT_EQ(steps.at(35).list->counters, initial_fill);
  EXPECT_EQ(print.queue->cost.block_copies, 310u);  // (36 - 5) x 2 x 5
  EXPECT_EQ(print.list->cost.block_copies, 0u);
  EXPECT_EQ(print.list->output.rfind("The initial Q:\n-14  -15", 0), 0u);

  // Reads beyond the first block: 2 x num_blocks copies on the queue, as
  // many links walked on the list as the block's number.
  int beyond_first = 0;
  for (const Step& step : steps) {
    if (step.operation.rfind("get ", 0) != 0) {
      continue;
    }
    const std::uint32_t pos =
        static_cast<std::uint32_t>(std::stoul(step.operation.substr(4)));
    const block_deque::DequeCounters& c = step.queue->counters;
    const std::uint32_t block = (pos + c.head_pos) / 10;
    SCOPED_TRACE(step.operation);
    EXPECT_EQ(step.queue->cost.block_copies, block == 0 ? 0 : 2 * c.num_blocks);
    EXPECT_EQ(step.list->cost.blocks_walked, block);
    beyond_first += block == 0 ? 0 : 1;
  }
  EXPECT_EQ(beyond_first, 15);

  // The sentence tells a rotation exactly when the queue measured copies,
  // and a walk exactly when the list measured links.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.operation);
    EXPECT_EQ(step.queue->note.find("rotates") != std::string::npos,
              step.queue->cost.block_copies > 0)
        << step.queue->note;
    EXPECT_EQ(step.list->note.find("walks") != std::string::npos,
              step.list->cost.blocks_walked > 0)
        << step.list->note;
  }

  // Every character of the transcript belongs to exactly one step.
  std::string transcript;
  for (const Step& step : steps) {
    transcript += step.list->output;
  }
  EXPECT_EQ(transcript,
            read_file(std::string(DEQUE_TEST_DATA_DIR) + "/list-demo.txt"));
  EXPECT_EQ(interpreter.size(), 0u);
}

TEST(ExploreTest, ChangesNameTheSlotsBlocksAndCounters) {
  Interpreter interpreter(Stores::kQueue, Limits{});
  const std::vector<Step> steps =
      run(interpreter, "push_back 0..9\npush_back 10\nset 3 7\npop_front");
  const explore::StepChanges& added = steps.at(10).queue->changed;
  EXPECT_EQ(added.block_added, explore::BlockEnd::kLast);
  ASSERT_EQ(added.slots.size(), 1u);
  EXPECT_EQ(added.slots[0], (explore::SlotRef{1, 0}));
  EXPECT_EQ(added.counters,
            (std::vector<std::pair<std::string, std::uint32_t>>{
                {"len", 10}, {"num_blocks", 1}, {"tail_pos", 9}}));
  const explore::StepChanges& set = steps.at(11).queue->changed;
  EXPECT_EQ(set.slots.at(0), (explore::SlotRef{0, 3}));
  EXPECT_TRUE(set.counters.empty());
  EXPECT_EQ(steps.at(11).queue->blocks.at(0).values.at(3), 7);
  EXPECT_EQ(steps.at(12).queue->changed.block_discarded,
            explore::BlockEnd::kNone);
}

TEST(ExploreTest, LongDequesKeepEachSnapshotSmall) {
  Interpreter interpreter(Stores::kList, Limits{});
  const std::vector<Step> steps = run(interpreter, "push_back 0..999\nget 555");
  const std::vector<explore::BlockSnapshot>& blocks = steps.back().list->blocks;
  std::vector<std::uint32_t> shown;
  shown.reserve(blocks.size());
  for (const explore::BlockSnapshot& b : blocks) {
    shown.push_back(b.index);
  }
  EXPECT_EQ(shown, (std::vector<std::uint32_t>{0, 1, 2, 55, 97, 98, 99}));
  EXPECT_EQ(blocks.at(3).values.at(5), 555);
}

TEST(ExploreTest, JsonStringsEscapeEverythingButPrintableAscii) {
  EXPECT_EQ(explore::json_string("a\"b\\c\nd\x1b\x7f"),
            "\"a\\\"b\\\\c\\nd\\u001b\\u007f\"");
}

TEST(ExploreTest, CommandsAreEchoedAsPrintableAsciiOnly) {
  Interpreter interpreter(Stores::kList, Limits{});
  Recorder recorder;
  const explore::LineResult result =
      interpreter.run_line("push\x1b[2J_back 1", 1, recorder);
  EXPECT_EQ(result.error.find('\x1b'), std::string::npos);
  EXPECT_EQ(recorder.steps.at(0).command, "push?[2J_back 1");
  // Each byte outside printable ASCII, a control byte or one of a UTF-8
  // character, is one '?', in the echo and in the reason alike.
  for (const auto& [line, error] :
       std::vector<std::pair<std::string, std::string>>{
           {"push_back 1\xc3\xa9", "push_back 1??: \"1??\" is not a number"},
           {"push_front \x01\x7f"
            "2",
            "push_front ??2: \"??2\" is not a number"},
           {"\xe2\x80\x94size",
            "???size: unknown command \"???size\"; type help for the "
            "commands"}}) {
    SCOPED_TRACE(error);
    EXPECT_EQ(interpreter.run_line(line, 3, recorder).error, error);
    EXPECT_EQ(recorder.steps.back().command, error.substr(0, error.find(':')));
  }
  const std::string too_long(explore::kMaxLineLength + 1, 'x');
  EXPECT_FALSE(interpreter.run_line(too_long, 2, recorder).ok);
}

// The page's engine takes any bytes: a script too large for a page is refused
// whole before anything runs, and a NUL is a byte of its line.
TEST(ExplorePageTest, TooLargeIsRefusedWholeAndNulIsPartOfItsLine) {
  for (const std::string& huge : {std::string(1500000, 'x'), [] {
                                    std::string s;
                                    for (int i = 0; i < 130000; ++i) {
                                      s += "size\n";
                                    }
                                    return s;
                                  }()}) {
    Recorder recorder;
    EXPECT_NE(explore::run_page_script(huge, "both", recorder)
                  .find("Nothing was run"),
              std::string::npos);
    EXPECT_TRUE(recorder.steps.empty());
  }
  Recorder recorder;
  EXPECT_NE(explore::run_page_script("size", "tree", recorder), "");
  const std::string with_nul("push_back 1\npush_back 2\0\nsize\n", 30);
  EXPECT_EQ(explore::run_page_script(with_nul, "list", recorder), "");
  ASSERT_EQ(recorder.steps.size(), 3u);
  EXPECT_EQ(recorder.steps[1].error, "\"2?\" is not a number");
  EXPECT_EQ(recorder.steps[2].list->output, "1\n");
}

// The README's table of commands names every command of the interpreter's
// table, and no other.
TEST(ExploreTest, TheReadmeListsExactlyTheCommands) {
  const std::string readme =
      read_file(std::string(DEQUE_TEST_DATA_DIR) + "/../../README.md");
  const std::size_t start = readme.find("| command | does |");
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = readme.find("\n\n", start);
  std::set<std::string> listed;
  std::istringstream rows(readme.substr(start, end - start));
  for (std::string row; std::getline(rows, row);) {
    const std::string first_cell = row.substr(0, row.find(" | "));
    // Each `name ARGS` in the row's first cell.
    for (std::size_t at = first_cell.find('`'); at != std::string::npos;
         at = first_cell.find('`', first_cell.find('`', at + 1) + 1)) {
      const std::string code =
          first_cell.substr(at + 1, first_cell.find('`', at + 1) - at - 1);
      listed.insert(code.substr(0, code.find(' ')));
    }
  }
  std::set<std::string> known;
  for (const std::string_view name : explore::command_names()) {
    known.emplace(name);
  }
  EXPECT_EQ(listed, known);
}

// ---------------------------------------------------------------------------
// The program.

std::string explore_data(const std::string& name) {
  return std::string(DEQUE_TEST_DATA_DIR) + "/explore/" + name;
}

struct Golden {
  const char* script;
  int status;
};

void PrintTo(const Golden& golden, std::ostream* out) { *out << golden.script; }

class ExploreGoldenTest : public ::testing::TestWithParam<Golden> {};

TEST_P(ExploreGoldenTest, PlainOutputIsExactly) {
  const std::string name = GetParam().script;
  const ProgramRun run = run_program(
      DEQUE_EXPLORE, {"--color=never", explore_data(name + ".script")});
  EXPECT_EQ(run.out, read_file(explore_data(name + ".txt")));
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ExploreGoldenTest,
                         ::testing::Values(Golden{"every-command", 0},
                                           Golden{"demo", 0},
                                           Golden{"long-deque", 0}));

TEST(ExploreProgramTest, QuietDemonstrationIsEachProgramsTranscript) {
  for (const char* store : {"list", "queue"}) {
    SCOPED_TRACE(store);
    const ProgramRun run =
        run_program(DEQUE_EXPLORE, {"--store", store, "--quiet"}, "demo\n");
    EXPECT_EQ(run.out, read_file(std::string(DEQUE_TEST_DATA_DIR) + "/" +
                                 store + "-demo.txt"));
    EXPECT_EQ(run.status, 0);
  }
}

TEST(ExploreProgramTest, AScriptGoesOnAfterAnErrorAndExitsOne) {
  const ProgramRun run = run_program(DEQUE_EXPLORE, {"--quiet"},
                                     "push_back 1..3\npop_front 9\nback\n");
  EXPECT_EQ(run.out, "3\n");
  EXPECT_EQ(run.err,
            "line 2: pop_front 9: the deque holds 3 elements, fewer than 9; "
            "nothing was removed\n");
  EXPECT_EQ(run.status, 1);
}

TEST(ExploreProgramTest, ColourOnlyWhenAskedOrOnATerminal) {
  const std::string script = "push_back 1\n";
  const auto has_escape = [&](const std::vector<std::string>& args) {
    return run_program(DEQUE_EXPLORE, args, script).out.find('\x1b') !=
           std::string::npos;
  };
  EXPECT_TRUE(has_escape({"--color=always"}));
  EXPECT_FALSE(has_escape({"--color=never"}));
  EXPECT_FALSE(has_escape({}));  // not a terminal
}

// The documented format, version 2: the trace's own facts first, then one
// step a line, a refusal's reason on the step itself.
TEST(ExploreProgramTest, JsonTraceHasOneStepPerOperation) {
  const ProgramRun run = run_program(
      DEQUE_EXPLORE, {"--json", "--store", "queue"}, "push_back 1..2\nget 9\n");
  EXPECT_EQ(run.out.rfind("{\"version\": 2, \"block_size\": 10, "
                          "\"counters\": [\"len\", \"num_blocks\", "
                          "\"head_pos\", \"tail_pos\"], \"empty\": {\"len\": "
                          "0, \"num_blocks\": 0, \"head_pos\": 0, "
                          "\"tail_pos\": 9}, \"steps\": [\n{\"line\": 1, "
                          "\"command\": \"push_back 1..2\", \"operation\": "
                          "\"push_back 1\", \"error\": null, \"stores\": "
                          "{\"queue\": {\"counters\": {\"len\": 1,",
                          0),
            0u)
      << run.out;
  EXPECT_NE(run.out.find("{\"line\": 2, \"command\": \"get 9\", "
                         "\"operation\": null, \"error\": \"position 9 is "
                         "outside the deque (positions 0..1)\", \"stores\": "
                         "{\"queue\": {\"counters\": {\"len\": 2,"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\"block_added\": \"last\""), std::string::npos);
  EXPECT_EQ(run.out.substr(run.out.size() - 4), "\n]}\n");
  EXPECT_EQ(run.status, 1);
}

// Output that cannot be written is never lost in silence, in any mode.
TEST(ExploreProgramTest, AFailedWriteIsReportedAndFails) {
  for (const char* mode :
       {"--color=never", "--quiet", "--json", "--help", "--version"}) {
    SCOPED_TRACE(mode);
    const ProgramRun run =
        run_program(DEQUE_EXPLORE, {mode}, "size\n", "/dev/full");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "deque-explore: cannot write to standard output: No space left "
              "on device\n");
  }
}

// Nor is a script that cannot be read taken for an empty one, whether it is
// named or comes on standard input.
TEST(ExploreProgramTest, AFailedReadIsReportedAndFails) {
  struct Unreadable {
    const char* script;      // as the argument
    const char* stdin_from;  // or as standard input
    const char* err;
  };
  for (const Unreadable& bad : {
           Unreadable{"/proc/self/mem", "",
                      "deque-explore: cannot read /proc/self/mem: "
                      "Input/output error\n"},
           // This test's own memory, unmapped at address 0.
           Unreadable{"", "/proc/self/mem",
                      "deque-explore: cannot read standard input: "
                      "Input/output error\n"},
           Unreadable{"", "/",
                      "deque-explore: cannot read standard input: Is a "
                      "directory\n"},
       }) {
    for (const char* mode : {"--color=never", "--json"}) {
      SCOPED_TRACE(std::string(mode) + " " + bad.script + " < " +
                   bad.stdin_from);
      std::vector<std::string> args = {mode};
      if (*bad.script != '\0') {
        args.emplace_back(bad.script);
      }
      const ProgramRun run =
          run_program(DEQUE_EXPLORE, args, "", "", bad.stdin_from);
      EXPECT_EQ(run.err, bad.err);
      EXPECT_TRUE(run.exited);
      EXPECT_EQ(run.status, 2);
    }
  }
}

TEST(ExploreProgramTest, BadOptionsAreRefusedWithUsage) {
  const ProgramRun run = run_program(DEQUE_EXPLORE, {"--store", "tree"});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("--store"), std::string::npos) << run.err;
  for (const char* option :
       {"--max-copies", "--max-elements", "--max-script-operations",
        "--max-script-copies"}) {
    for (const char* value : {"-1", "", "x", "18446744073709551616"}) {
      SCOPED_TRACE(std::string(option) + " '" + value + "'");
      const ProgramRun bad = run_program(DEQUE_EXPLORE, {option, value});
      EXPECT_NE(bad.status, 0);
      EXPECT_NE(bad.err.find("not in range"), std::string::npos) << bad.err;
    }
  }
  const ProgramRun version = run_program(DEQUE_EXPLORE, {"--version"});
  EXPECT_EQ(version.out.rfind("deque-explore ", 0), 0u);
}

}  // namespace
}  // namespace deque_test
