// The explorer: its interpreter in-process (refusals, measured costs, the
// demonstration's steps) and the deque-explore program as a user runs it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "deque_test_support.h"
#include "explore/interpreter.h"
#include "explore/json_trace.h"
#include "explore/page_entry.h"
#include "explore/text_view.h"
#include "explore_test_support.h"
#include "instrument/allocation_counter.h"
#include "rebuilt_state.h"
#include "run_program.h"
#include "text_view_probe.h"

namespace deque_test {
namespace {

// The step's record of the store named. REQUIRES: the step ran on it.
const StoreStep& on(const Step& step, std::string_view store) {
  for (const StoreStep& s : step.stores) {
    if (s.store == store) {
      return s;
    }
  }
  throw std::logic_error("no store " + std::string(store));
}

// Keeps every step, and every store's blocks as the step left them (the
// step's state is the store now, so it is read while the step is handed on).
struct Recorder : explore::StepSink {
  std::vector<Step> steps;
  std::vector<std::vector<std::vector<explore::BlockSnapshot>>> blocks;
  void step(const Step& step) override {
    steps.push_back(step);
    blocks.emplace_back();
    for (const StoreStep& s : step.stores) {
      blocks.back().push_back(blocks_of(*s.state));
    }
  }
};

// Both sinks at once.
struct Tee : explore::StepSink {
  std::vector<explore::StepSink*> sinks;
  void step(const Step& step) override {
    for (explore::StepSink* sink : sinks) {
      sink->step(step);
    }
  }
};

// Runs each line of `script`, failing the test on any refusal; on any step
// whose events do not rebuild the store's blocks or disagree with the
// allocation counter; and on any line whose block copies differ from the
// cost model's prediction: every test that runs a script ties the three.
// `predicted`, when given, gets each line's predicted copies.
Recorder run_recorded(Interpreter& interpreter, const std::string& script,
                      std::vector<std::uint64_t>* predicted = nullptr) {
  Recorder recorder;
  StepChecks checks;
  Tee both;
  both.sinks = {&recorder, &checks};
  explore::run_script(
      script, interpreter, both,
      [&](int line_no, const explore::LineResult& result) {
        EXPECT_TRUE(result.ok) << "line " << line_no << ": " << result.error;
        const std::uint64_t copies = checks.take_line_copies();
        if (predicted != nullptr) {
          predicted->push_back(result.predicted_copies);
        }
        if (result.ok) {
          EXPECT_EQ(copies, result.predicted_copies) << "line " << line_no;
        }
      });
  EXPECT_EQ(checks.failures(), std::vector<std::string>{});
  return recorder;
}

std::vector<Step> run(Interpreter& interpreter, const std::string& script) {
  return run_recorded(interpreter, script).steps;
}

// Everything a user can see of every deque, read without changing them.
std::string visible_state(Interpreter& interpreter) {
  Recorder recorder;
  interpreter.run_line("print", 0, recorder);
  std::ostringstream state;
  for (const StoreStep& store : recorder.steps.at(0).stores) {
    const block_deque::DequeCounters& c = store.counters;
    state << store.store << " " << c.len << " " << c.num_blocks << " "
          << c.head_pos << " " << c.tail_pos << "\n"
          << store.output;
  }
  return state.str();
}

struct Refused {
  const char* setup;
  const char* line;
  const char* error;
  explore::RefusalKind kind;
};

// Names each case by its line, in test output and in CTest.
void PrintTo(const Refused& bad, std::ostream* out) { *out << bad.line; }

class ExploreRefusalTest : public ::testing::TestWithParam<Refused> {};

TEST_P(ExploreRefusalTest, NamesTheReasonAndChangesNothing) {
  const Refused& bad = GetParam();
  Interpreter interpreter(stores("both"), Limits{50, 300});
  run(interpreter, bad.setup);
  const std::string before = visible_state(interpreter);

  Recorder recorder;
  const explore::LineResult result =
      interpreter.run_line(bad.line, 7, recorder);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, bad.error);
  EXPECT_EQ(explore::refusal_name(result.refused),
            explore::refusal_name(bad.kind));
  // The refusal is a step of its own, on every store, with no operation.
  ASSERT_EQ(recorder.steps.size(), 1u);
  EXPECT_EQ(recorder.steps[0].refused, bad.kind);
  EXPECT_EQ(recorder.steps[0].line, 7);
  EXPECT_TRUE(recorder.steps[0].operation.empty());
  EXPECT_EQ(bad.line + std::string(": ") + recorder.steps[0].error,
            result.error);
  EXPECT_EQ(recorder.steps[0].stores.size(), 2u);
  EXPECT_EQ(visible_state(interpreter), before);
  EXPECT_EQ(interpreter.broken_invariant(), "");
}

// Limits: 50 elements, 300 queue block copies per command.
using K = explore::RefusalKind;
INSTANTIATE_TEST_SUITE_P(
    Table, ExploreRefusalTest,
    ::testing::Values(
        Refused{"", "pusj_back 3",
                "pusj_back 3: unknown command \"pusj_back\"; did you mean "
                "\"push_back\"?",
                K::kUnknownCommand},
        Refused{"", "frobnicate",
                "frobnicate: unknown command \"frobnicate\"; type help for "
                "the commands",
                K::kUnknownCommand},
        Refused{"", "push_back",
                "push_back: push_back needs a value (an int, or a range "
                "A..B)",
                K::kArguments},
        Refused{"", "push_back 1 2",
                "push_back 1 2: push_back takes a value (an int, or a range "
                "A..B), nothing more",
                K::kArguments},
        Refused{"", "push_front x1", "push_front x1: \"x1\" is not a number",
                K::kNotANumber},
        Refused{"", "push_back 1..z", "push_back 1..z: \"z\" is not a number",
                K::kNotANumber},
        Refused{"", "push_back 1..",
                "push_back 1..: \"1..\" is missing the end of the range",
                K::kRange},
        Refused{"", "push_front ..4",
                "push_front ..4: \"..4\" is missing the start of the range",
                K::kRange},
        Refused{"", "PUSH_BACK 1",
                "PUSH_BACK 1: unknown command \"PUSH_BACK\"; did you mean "
                "\"push_back\"?",
                K::kUnknownCommand},
        Refused{"", "push_back 2147483648",
                "push_back 2147483648: 2147483648 is outside int "
                "(-2147483648..2147483647)",
                K::kNotANumber},
        Refused{"", "push_front -99999999999999999999",
                "push_front -99999999999999999999: -99999999999999999999 is "
                "outside int (-2147483648..2147483647)",
                K::kNotANumber},
        Refused{"", "push_back 1..51",
                "push_back 1..51: the range 1..51 has 51 values, more than "
                "--max-elements (50)",
                K::kElements},
        Refused{"push_back 1..45", "push_front 5..0",
                "push_front 5..0: that would make 51 elements, more than "
                "--max-elements (50)",
                K::kElements},
        Refused{"push_back 1..5", "get 5",
                "get 5: position 5 is outside the deque (positions 0..4)",
                K::kPosition},
        Refused{"push_back 1..5", "set -1 0",
                "set -1 0: position -1 is outside the deque (positions 0..4)",
                K::kPosition},
        Refused{"", "get 0",
                "get 0: position 0 is outside the deque (it is empty)",
                K::kPosition},
        // However large the position, it is outside the deque, not outside
        // some integer type.
        Refused{"push_back 1..5", "get 9223372036854775808",
                "get 9223372036854775808: position 9223372036854775808 is "
                "outside the deque (positions 0..4)",
                K::kPosition},
        Refused{"push_back 1..5", "set -99999999999999999999 1",
                "set -99999999999999999999 1: position -99999999999999999999 "
                "is outside the deque (positions 0..4)",
                K::kPosition},
        Refused{"push_back 1..5", "pop_back 99999999999999999999",
                "pop_back 99999999999999999999: the deque holds 5 elements, "
                "fewer than 99999999999999999999; nothing was removed",
                K::kCount},
        Refused{"push_back 1..5", "set 2",
                "set 2: set needs a position and a value", K::kArguments},
        Refused{"", "pop_front", "pop_front: the deque is empty", K::kEmpty},
        Refused{"", "back", "back: the deque is empty", K::kEmpty},
        Refused{"push_back 1", "front 2", "front 2: front takes no argument",
                K::kArguments},
        Refused{"push_back 1..3", "pop_back 4",
                "pop_back 4: the deque holds 3 elements, fewer than 4; "
                "nothing was removed",
                K::kCount},
        Refused{"push_back 1", "pop_front 2",
                "pop_front 2: the deque holds 1 element, fewer than 2; "
                "nothing was removed",
                K::kCount},
        Refused{"push_back 1..3", "pop_front 0",
                "pop_front 0: the count must be at least 1", K::kCount},
        Refused{"push_back 1", "demo",
                "demo: demo starts from an empty deque; type reset first",
                K::kNotEmpty},
        // Five blocks: each of the 35 positions beyond the first block
        // rotates all five blocks out and back, 35 x 2 x 5 copies.
        Refused{"push_back 1..45", "print",
                "print: it would make 350 block copies on the queue store, "
                "more than --max-copies (300)",
                K::kCopies}));

TEST(ExploreRefusalTest, CopyCapIsCheckedBeforeAnythingRuns) {
  // push_front onto full blocks adds a block in front each ten pushes,
  // rotating the whole queue: the cap refuses the command whole.
  // Ten full blocks: the first push_front adds an eleventh in front,
  // rotating the ten for 2 x 10 copies; the other nine push into it.
  Interpreter interpreter(stores("queue"), Limits{1000, 19});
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
  Interpreter on_list(stores("list"), Limits{1000, 19});
  run(on_list, "push_back 0..99\npush_front 0..9");
  EXPECT_EQ(on_list.size(), 110u);
}

// A command's copies are predicted from the deque's counters without running
// it: the number a refusal names is the number the queue store makes when
// the cap lets the command run, on layouts whose head and tail sit anywhere
// in their blocks and with commands that cross block boundaries.
TEST(ExploreRefusalTest, PredictedCopiesAreTheCopiesMadeWhateverTheLayout) {
  // push_back and pop_front copy nothing: the layouts cost no copies.
  for (const int shift : {0, 1, 5, 9, 13}) {
    for (const int len : {1, 5, 9, 10, 11, 25, 40}) {
      std::string setup = "push_back 1.." + std::to_string(shift + len) + "\n";
      if (shift > 0) {
        setup += "pop_front " + std::to_string(shift) + "\n";
      }
      std::vector<std::string> commands = {"push_front 0..9", "push_front 1",
                                           "push_front 0..20", "print"};
      for (const int count : {1, 9, 10, 11, 21, len}) {
        if (count >= 1 && count <= len) {
          commands.push_back("pop_back " + std::to_string(count));
        }
      }
      for (const int pos : {0, 9, len - 1}) {
        if (pos >= 0 && pos < len) {
          commands.push_back("get " + std::to_string(pos));
          commands.push_back("set " + std::to_string(pos) + " 5");
        }
      }
      for (const std::string& command : commands) {
        SCOPED_TRACE(setup + command);
        // run_recorded checks each prediction against the copies made.
        Interpreter free_run(stores("queue"), Limits{});
        std::vector<std::uint64_t> predicted;
        run_recorded(free_run, setup + command, &predicted);
        ASSERT_FALSE(predicted.empty());
        const std::uint64_t copies = predicted.back();
        if (copies == 0) {
          continue;
        }
        Recorder recorder;
        Interpreter capped(stores("queue"), Limits{1000, copies - 1});
        run(capped, setup);
        EXPECT_EQ(capped.run_line(command, 9, recorder).error,
                  command + ": it would make " + std::to_string(copies) +
                      " block copies on the queue store, more than "
                      "--max-copies (" +
                      std::to_string(copies - 1) + ")");
      }
    }
  }
}

// The budget bounds the script, not each command: reset spends nothing back,
// and the refusal says what was spent.
TEST(ExploreRefusalTest, TheScriptsBudgetRunsOutAtTheLineThatPassesIt) {
  Limits budget{50, 1000};
  budget.max_script_operations = 12;
  budget.max_script_copies = 400;
  Interpreter interpreter(stores("both"), budget);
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
  Interpreter queue(stores("queue"), budget);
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
  Interpreter interpreter(stores("queue"), budget);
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
  Interpreter interpreter(stores("both"), Limits{});
  const Recorder recorded =
      run_recorded(interpreter,
                   "push_front -8..-1   # as the demonstration does\n"
                   "\n# nothing here\npop_back 3\n"
                   "reset\npush_back 3..0\npush_front 3..0\nprint");
  const std::vector<Step>& steps = recorded.steps;
  ASSERT_EQ(steps.size(), 21u);
  EXPECT_EQ(steps[0].operation, "push_front -8");
  EXPECT_EQ(steps[7].operation, "push_front -1");
  EXPECT_EQ(steps[7].command, "push_front -8..-1");
  EXPECT_EQ(steps[8].operation, "pop_back");
  EXPECT_EQ(steps[8].line, 4);
  EXPECT_EQ(recorded.blocks[7][0].at(0).values,
            (std::vector<int>{-1, -2, -3, -4, -5, -6, -7, -8}));
  EXPECT_EQ(on(steps[7], "list").note,
            "head_pos was 3, so the value goes in slot 2 of the first block; "
            "head_pos becomes 2");
  EXPECT_EQ(on(steps[0], "queue").note,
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
  EXPECT_EQ(on(steps.back(), "list").output, "0  1  2  3  \n3  2  1  0  \n");
}

TEST(ExploreTest, TheDemonstrationsStepsAndCostsMatchTheCostModel) {
  Interpreter interpreter(stores("both"), Limits{});
  const Recorder recorded = run_recorded(interpreter, "demo");
  const std::vector<Step>& steps = recorded.steps;
  // 36 pushes, then the first print.
  const Step& print = steps.at(36);
  ASSERT_EQ(print.operation, "print");
  const block_deque::DequeCounters initial_fill{36, 5, 5, 0};
  EXPECT_EQ(on(steps.at(35), "list").counters, initial_fill);
  EXPECT_EQ(on(print, "queue").cost.block_copies, 310u);  // (36 - 5) x 2 x 5
  EXPECT_EQ(on(print, "list").cost.block_copies, 0u);
  EXPECT_EQ(on(print, "list").output.rfind("The initial Q:\n-14  -15", 0), 0u);

  // Reads beyond the first block: as many links walked on the list as the
  // number of the block read, and every block rotated out and back on the
  // queue; the block's number and the blocks held are the stores' own.
  int beyond_first = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    if (step.operation.rfind("get ", 0) != 0) {
      continue;
    }
    SCOPED_TRACE(step.operation);
    const StoreStep& list = on(step, "list");
    ASSERT_EQ(list.events.back().kind, explore::EventKind::kSlotRead);
    const std::vector<explore::BlockSnapshot>& blocks = recorded.blocks[i][0];
    const auto block = static_cast<std::uint64_t>(
        std::find_if(blocks.begin(), blocks.end(),
                     [&](const explore::BlockSnapshot& b) {
                       return b.id == list.events.back().block;
                     }) -
        blocks.begin());
    EXPECT_EQ(list.cost.blocks_walked, block);
    EXPECT_EQ(on(step, "queue").cost.block_copies,
              block == 0 ? 0 : 2 * blocks.size());
    beyond_first += block == 0 ? 0 : 1;
  }
  EXPECT_EQ(beyond_first, 15);

  // The sentence tells a rotation exactly when the queue measured copies,
  // and a walk exactly when the list measured links.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.operation);
    EXPECT_EQ(on(step, "queue").note.find("rotates") != std::string::npos,
              on(step, "queue").cost.block_copies > 0)
        << on(step, "queue").note;
    EXPECT_EQ(on(step, "list").note.find("walks") != std::string::npos,
              on(step, "list").cost.blocks_walked > 0)
        << on(step, "list").note;
  }

  // Every character of the transcript belongs to exactly one step.
  std::string transcript;
  for (const Step& step : steps) {
    transcript += on(step, "list").output;
  }
  EXPECT_EQ(transcript,
            read_file(std::string(DEQUE_TEST_DATA_DIR) + "/list-demo.txt"));
  EXPECT_EQ(interpreter.size(), 0u);
}

// Each store's costs, as the table lists them for the page to show, are
// exactly those its steps have: none outside the list in the demonstration
// and a reset, and each listed one met there.
TEST(ExploreTest, EachStoreHasExactlyTheCostsItsRowLists) {
  Interpreter interpreter(stores("all"), Limits{});
  const std::vector<Step> steps =
      run(interpreter, "demo\npush_back 0..99\npush_front -1\nreset");
  for (const explore::StoreRow& row : explore::store_table()) {
    SCOPED_TRACE(std::string(row.name));
    for (const explore::CostField& field : explore::kCostFields) {
      const bool listed = std::find(row.costs.begin(), row.costs.end(),
                                    field.member) != row.costs.end();
      std::uint64_t met = 0;
      for (const Step& step : steps) {
        met += on(step, row.name).cost.*field.member;
      }
      EXPECT_EQ(met > 0, listed) << field.name << ": " << met;
    }
  }
}

// The demonstration as a script: pinned line by line, and run, the same
// operations as `demo`, stage by stage.
TEST(ExploreTest, TheDemonstrationsScriptRunsItsOperations) {
  EXPECT_EQ(
      explore::demonstration_script(),
      read_file(std::string(DEQUE_TEST_DATA_DIR) + "/explore/demo-script.txt"));
  Interpreter demo(stores("list"), Limits{});
  Interpreter script(stores("list"), Limits{});
  const std::vector<Step> by_demo = run(demo, "demo");
  const std::vector<Step> by_script =
      run(script, explore::demonstration_script());
  ASSERT_EQ(by_demo.size(), by_script.size());
  std::vector<std::string> stages;
  for (std::size_t i = 0; i < by_demo.size(); ++i) {
    EXPECT_EQ(by_demo[i].operation, by_script[i].operation) << i;
    if (stages.empty() || stages.back() != by_demo[i].stage) {
      stages.push_back(by_demo[i].stage);
    }
  }
  EXPECT_EQ(stages, (std::vector<std::string>{
                        "the initial fill", "the first five deleted",
                        "the last one deleted", "twelve more from the front",
                        "twelve more from the back", "refilled", "emptied",
                        "refilled again", "emptied again"}));
  // Each stage's first step is the one after its comment in the script.
  EXPECT_EQ(by_demo.at(36).stage, "the initial fill");  // its print
  EXPECT_EQ(by_demo.at(59).stage, "the first five deleted");
}

// On every store, through the demonstration and a long script of every
// kind of operation, the events rebuild the store's blocks after every step
// (run_recorded checks each step) and the stores agree on every counter.
TEST(ExploreTest, EveryStoresEventsRebuildItAtEveryStep) {
  std::string script = "demo\n";
  std::uint32_t len = 0;
  std::uint32_t seed = 12345;  // fixed: the same script every run
  const auto next = [&](std::uint32_t below) {
    seed = seed * 1103515245U + 12345U;
    return (seed >> 16) % below;
  };
  for (int line = 0; line < 600; ++line) {
    const std::uint32_t kind = len == 0 ? next(2) : next(9);
    const int value = static_cast<int>(next(1000)) - 500;
    const std::uint32_t count = 1 + next(25);
    switch (kind) {
      case 0:
        script += "push_back " + std::to_string(value) + ".." +
                  std::to_string(value + static_cast<int>(count) - 1) + "\n";
        len += count;
        break;
      case 1:
        script += "push_front " + std::to_string(value) + "\n";
        len += 1;
        break;
      case 2:
      case 3: {
        const std::uint32_t n = std::min(len, count);
        script +=
            (kind == 2 ? "pop_front " : "pop_back ") + std::to_string(n) + "\n";
        len -= n;
        break;
      }
      case 4:
        script += "get " + std::to_string(next(len)) + "\n";
        break;
      case 5:
        script += "set " + std::to_string(next(len)) + " " +
                  std::to_string(value) + "\n";
        break;
      case 6:
        script += next(2) == 0 ? "front\n" : "back\n";
        break;
      case 7:
        script += next(8) == 0 ? "reset\n" : "print\n";
        len = script.substr(script.size() - 6) == "reset\n" ? 0 : len;
        break;
      default:
        script += "size\n";
        break;
    }
  }
  Interpreter interpreter(stores("all"), Limits{});
  (void)run(interpreter, script);  // refuses no line, or the test fails
  EXPECT_EQ(interpreter.broken_invariant(), "");
}

// What each step did, told as the events that happened, in order.
std::string events_of(const StoreStep& s) {
  std::ostringstream text;
  for (const explore::Event& e : s.events) {
    using explore::EventKind;
    switch (e.kind) {
      case EventKind::kLinkFollowed:
        text << "link " << e.block << ">" << e.to;
        break;
      case EventKind::kMovedOut:
        text << "out " << e.block;
        break;
      case EventKind::kMovedBack:
        text << "back " << e.block;
        break;
      case EventKind::kBlockAdded:
      case EventKind::kBlockDiscarded:
        text << (e.kind == EventKind::kBlockAdded ? "added " : "discarded ")
             << e.block
             << (e.end == block_deque::End::kFirst ? " first" : " last");
        if (e.pointer_slot) {
          text << " @" << *e.pointer_slot;
        }
        break;
      case EventKind::kAllDiscarded:
        text << "all discarded " << e.count;
        break;
      case EventKind::kRenumbered:
        text << "renumbered " << e.shift;
        break;
      case EventKind::kPointersGrown:
        text << "grown " << e.from_capacity << ">" << e.to_capacity;
        break;
      case EventKind::kPointerCopied:
        text << "copied " << e.block << " " << e.from_slot << ">" << e.to_slot;
        break;
      case EventKind::kSlotRead:
      case EventKind::kSlotWritten:
      case EventKind::kValueRemoved:
        text << (e.kind == EventKind::kSlotRead      ? "read "
                 : e.kind == EventKind::kSlotWritten ? "written "
                                                     : "removed ")
             << e.block << ":" << e.slot << "=" << e.value;
        break;
      case EventKind::kTally:
        text << "and " << e.count << " more "
             << (e.tallied == EventKind::kLinkFollowed ? "links"
                 : e.tallied == EventKind::kMovedOut   ? "out"
                                                       : "back");
        break;
    }
    text << "; ";
  }
  return text.str();
}

struct Told {
  const char* store;
  const char* setup;
  const char* line;
  std::string events;  // of the line's last step
};

// Names each case by its store, setup and line, which together are unique.
void PrintTo(const Told& told, std::ostream* out) {
  *out << told.store << ": " << told.setup << ", " << told.line;
}

class ExploreEventTest : public ::testing::TestWithParam<Told> {};

TEST_P(ExploreEventTest, TellWhatHappenedInOrder) {
  const Told& told = GetParam();
  Interpreter interpreter(stores(told.store), Limits{});
  const std::vector<Step> steps =
      run(interpreter, std::string(told.setup) + "\n" + told.line);
  EXPECT_EQ(events_of(steps.back().stores.at(0)), told.events);
}

std::string repeated(const std::string& format, int from, int to) {
  std::string all;
  for (int i = from; i <= to; ++i) {
    std::string one = format;
    one.replace(one.find('#'), 1, std::to_string(i));
    all += one;
  }
  return all;
}

// "link 0>1; link 1>2; ..." for the links from block `from` to block `to`.
std::string links(int from, int to) {
  std::string all;
  for (int k = from; k < to; ++k) {
    all += "link " + std::to_string(k) + ">" + std::to_string(k + 1) + "; ";
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExploreEventTest,
    ::testing::Values(
        Told{"list", "push_back 0..199", "get 105",
             "link 0>1; link 1>2; link 2>3; link 3>4; link 4>5; link 5>6; "
             "link 6>7; link 7>8; link 8>9; link 9>10; read 10:5=105; "},
        // A walk of 80 links keeps the first 64 in full and tallies 16.
        Told{"list", "push_back 0..999", "get 805",
             links(0, 64) + "read 80:5=805; and 16 more links; "},
        Told{"queue", "push_back 0..29", "get 15",
             "out 0; out 1; out 2; back 0; back 1; back 2; read 1:5=15; "},
        // Beyond the first events in full, a tally; they add up to the
        // 2 x 100 copies of the cost.
        Told{"queue", "push_back 0..999", "get 505",
             repeated("out #; ", 0, 63) + "read 50:5=505; and 36 more out; "
                                          "and 100 more back; "},
        Told{"list", "push_back 0..4", "pop_front", "removed 0:0=0; "},
        Told{"list", "push_back 0", "pop_back",
             "removed 0:0=0; discarded 0 last; "},
        // A block added in front renumbers the others; its rotation moves
        // them out and back around it.
        Told{"queue", "push_back 0..19", "push_front -1",
             "out 0; out 1; added 2 first; renumbered 1; back 0; back 1; "
             "written 2:9=-1; "},
        Told{"list", "push_front 0..9", "pop_back", "removed 0:9=0; "},
        Told{"list", "push_back 0..10", "reset", "all discarded 2; "},
        // The ring reaches any block by one index; its pointer array
        // doubles when full, copying each pointer in block order and moving
        // no block. An added block says where its pointer went.
        Told{"ring", "push_back 0..29", "get 15", "read 1:5=15; "},
        Told{"ring", "push_back 0..19", "push_back 20",
             "grown 2>4; copied 0 0>0; copied 1 1>1; added 2 last @2; "
             "written 2:0=20; "},
        Told{"ring", "push_back 0..9", "push_front -1",
             "grown 1>2; copied 0 0>0; added 1 first @1; renumbered 1; "
             "written 1:9=-1; "},
        // A wrapped array (block 0 at slot 1) is unwrapped by its growth.
        Told{"ring", "push_back 0..9\npush_front -1", "push_back 10",
             "grown 2>4; copied 1 1>0; copied 0 0>1; added 2 last @2; "
             "written 2:0=10; "},
        Told{"ring", "push_back 0..29", "push_back 30",
             "added 3 last @3; written 3:0=30; "},
        // Discarding the last block rotates the others out and back.
        Told{"queue", "push_back 0..10", "pop_back",
             "removed 1:0=10; out 0; discarded 1 last; back 0; "}));

// Every number a sentence puts before "block copies" is the step's copies,
// and a step that copied says how many.
::testing::AssertionResult tells_its_copies(const StoreStep& s) {
  static const std::regex told("([0-9]+) block cop(y|ies)");
  std::vector<std::uint64_t> numbers;
  for (auto it = std::sregex_iterator(s.note.begin(), s.note.end(), told);
       it != std::sregex_iterator(); ++it) {
    numbers.push_back(std::stoull((*it)[1].str()));
  }
  for (const std::uint64_t n : numbers) {
    if (n != s.cost.block_copies) {
      return ::testing::AssertionFailure()
             << s.store << " made " << s.cost.block_copies
             << " block copies but says " << n << ": " << s.note;
    }
  }
  if (s.cost.block_copies > 0 && numbers.empty()) {
    return ::testing::AssertionFailure()
           << s.store << " made " << s.cost.block_copies
           << " block copies and does not say so: " << s.note;
  }
  return ::testing::AssertionSuccess();
}

// With n blocks held, a block added in front makes the queue rotate the n
// blocks it held (2n copies), discarding the last block rotates the n - 1
// left (2(n - 1)), and a read beyond the first block rotates all n (2n),
// even in the last block. Each sentence says exactly that, in each store.
TEST(ExploreTest, NoSentenceContradictsTheCostShown) {
  const auto plural = [](std::uint32_t k) {
    return std::to_string(k) + (k == 1 ? " block" : " blocks");
  };
  for (const std::uint32_t n : {1U, 2U, 5U}) {
    SCOPED_TRACE("blocks held: " + std::to_string(n));
    const std::string full = "push_back 0.." + std::to_string(10 * n - 1);
    struct Case {
      std::string setup;
      std::string line;
      std::uint64_t copies;
      std::string said;  // by the queue, in its sentence
    };
    const std::vector<Case> cases = {
        {full, "push_front -1", std::uint64_t{2} * n,
         "the queue rotates the " + plural(n) +
             " it held out to a scratch queue and back around the new one, " +
             std::to_string(2 * n) + " block copies"},
        {"push_back 0.." + std::to_string(10 * (n - 1)), "pop_back",
         std::uint64_t{2} * (n - 1),
         n == 1 ? "that was the last element, so its block is discarded"
                : "the queue rotates the " + plural(n - 1) +
                      " left out to a scratch queue and back, " +
                      std::to_string(2 * (n - 1)) + " block copies"},
        {full, "get " + std::to_string(10 * n - 1),
         n == 1 ? 0 : std::uint64_t{2} * n,
         n == 1 ? "the first block is reached directly"
                : "the queue rotates all " + plural(n) +
                      " out to a scratch queue and back to reach it, " +
                      std::to_string(2 * n) + " block copies"},
        {full, "set " + std::to_string(10 * n - 10) + " 7", n == 1 ? 0 : 2 * n,
         n == 1 ? "the first block is reached directly"
                : "the queue rotates all " + plural(n) + " out"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.line);
      Interpreter interpreter(stores("all"), Limits{});
      const std::vector<Step> steps = run(interpreter, c.setup + "\n" + c.line);
      const StoreStep& queue = on(steps.back(), "queue");
      EXPECT_EQ(queue.cost.block_copies, c.copies);
      EXPECT_NE(queue.note.find(c.said), std::string::npos) << queue.note;
      for (const StoreStep& s : steps.back().stores) {
        EXPECT_TRUE(tells_its_copies(s));
      }
    }
  }
}

// The position a step reached, as the engine mapped it, on every store:
// after a push (head_pos as it left it), before a pop (as it found it), the
// ring's pointer slot beside; nothing for a step that reaches no slot.
TEST(ExploreTest, EachStepRecordsThePositionItReached) {
  struct Case {
    const char* setup;
    const char* line;
    std::optional<std::array<std::uint32_t, 4>> at;  // position, row slot,
    int value;                                       // block, slot; value
  };
  using At = std::array<std::uint32_t, 4>;
  const Case cases[] = {
      {"push_back 0..199", "get 105", At{105, 105, 10, 5}, 105},
      // head_pos 5: position 9 is row slot 14.
      {"push_back 0..29\npop_front 5", "get 9", At{9, 14, 1, 4}, 14},
      {"push_back 0..29\npop_front 5", "set 20 7", At{20, 25, 2, 5}, 7},
      // A block added in front: head_pos 9 of the new first block.
      {"push_back 0..9", "push_front -1", At{0, 9, 0, 9}, -1},
      {"push_back 0..10", "push_back 11", At{11, 11, 1, 1}, 11},
      // A pop is mapped before it runs, where its value was.
      {"push_back 0..10", "pop_back", At{10, 10, 1, 0}, 10},
      {"push_back 0..29\npop_front 3", "pop_front", At{0, 3, 0, 3}, 3},
      {"push_back 0..29\npop_front 3", "back", At{26, 29, 2, 9}, 29},
      {"push_back 0..29", "size", std::nullopt, 0},
      {"push_back 0..29", "print", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setup) + " / " + c.line);
    Interpreter interpreter(stores("all"), Limits{});
    const std::vector<Step> steps =
        run(interpreter, std::string(c.setup) + "\n" + c.line);
    for (const StoreStep& s : steps.back().stores) {
      SCOPED_TRACE(s.store);
      ASSERT_EQ(s.at.has_value(), c.at.has_value());
      if (!c.at) {
        continue;
      }
      EXPECT_EQ((At{s.at->position, s.at->row_slot, s.at->block, s.at->slot}),
                *c.at);
      EXPECT_EQ(s.at->value, c.value);
      if (s.store == "ring") {
        // Where the pointer array held the block then: before a pop, after
        // anything else.
        const bool pop = std::string_view(c.line).rfind("pop", 0) == 0;
        const explore::Layout& layout = pop ? s.layout_before : s.layout;
        ASSERT_TRUE(s.at->pointer_slot.has_value());
        EXPECT_EQ(*s.at->pointer_slot,
                  (layout.at(1).second + s.at->block) % layout.at(0).second);
      } else {
        EXPECT_FALSE(s.at->pointer_slot.has_value());
      }
    }
  }
}

TEST(ExploreTest, TheReachedBlockOfALongDequeIsShownWithItsEnds) {
  // Twelve blocks are drawn whole; thirteen lose their middle, but for the
  // block a read reached.
  const auto block_lines = [](const std::string& script) {
    const ProgramRun run = run_program(
        DEQUE_EXPLORE, {"--color=never", "--store", "list"}, script);
    std::string lines;
    std::istringstream out(run.out);
    for (std::string line; std::getline(out, line);) {
      if (line.rfind("  block ", 0) == 0 ||
          line.find("full block") != std::string::npos) {
        lines += line.substr(0, line.find('[')) + "\n";
      }
    }
    return lines;
  };
  const std::string twelve = block_lines("push_back 0..119\n");
  EXPECT_EQ(twelve.find("full block"), std::string::npos) << twelve;
  EXPECT_NE(twelve.find("block 11"), std::string::npos) << twelve;
  EXPECT_EQ(block_lines("push_back 0..129\nget 55\n")
                .substr(block_lines("push_back 0..129\n").size()),
            "  block  0  \n  block  1  \n  block  2  \n"
            "  \xE2\x80\xA6 2 full blocks \xE2\x80\xA6\n  block  5  \n"
            "  \xE2\x80\xA6 4 full blocks \xE2\x80\xA6\n"
            "  block 10  \n  block 11  \n  block 12  \n");
  EXPECT_NE(block_lines("push_back 0..129\n").find("7 full blocks"),
            std::string::npos);
}

// The picture of a command keeps the marks it can draw, not one an
// operation: a command ten times as long keeps exactly as much.
TEST(ExploreViewTest, ACommandKeepsTheSameWhateverItsLength) {
  const auto kept = [](int n) {
    Interpreter interpreter(stores("list,queue"), Limits{});
    std::ostringstream out;
    explore::TextView view(out, {});
    std::vector<std::size_t> sizes;
    const std::vector<std::string> lines = {
        "push_back 1.." + std::to_string(n), "push_front 1..500",
        "pop_front " + std::to_string(n - 200)};
    for (const std::string& line : lines) {
      EXPECT_TRUE(interpreter.run_line(line, 1, view).ok) << line;
      sizes.push_back(explore::TextViewProbe::kept_entries(view));
      view.end_command();
    }
    return sizes;
  };
  const std::vector<std::size_t> short_commands = kept(2000);
  EXPECT_EQ(kept(20000), short_commands);
  // In each of two stores, the six end blocks with their ten slots written
  // and each marked new; then the three front ones; the pops keep nothing
  // (their values are drawn only one at a time, under --each).
  EXPECT_EQ(short_commands, (std::vector<std::size_t>{132, 66, 0}));
}

// Every operation's picture under --each starts on a line of its own, even
// after a read whose value is written with no line break.
TEST(ExploreViewTest, EachPictureOfTheDemonstrationStartsOnItsOwnLine) {
  const ProgramRun run = run_program(
      DEQUE_EXPLORE, {"--each", "--color=never", "--store", "list"}, "demo\n");
  std::istringstream out(run.out);
  int pictures = 0;
  for (std::string line; std::getline(out, line);) {
    pictures += line.rfind("-- ", 0) == 0 ? 1 : 0;
    const std::size_t block = line.find("  block ");
    if (block != std::string::npos && line.find("  [") != std::string::npos) {
      EXPECT_EQ(block, 0u) << line;
    }
  }
  EXPECT_EQ(pictures, 155);
}

// A popped value is named by the number its block had, not the block's
// identity: here the block added in front is block 0 and identity 1.
TEST(ExploreViewTest, EachNamesAPoppedValuesBlockByItsNumber) {
  const ProgramRun run =
      run_program(DEQUE_EXPLORE, {"--each", "--color=never", "--store", "list"},
                  "push_back 0..9\npush_front -1\npop_back\npop_front\n");
  const std::size_t back = run.out.find("  removed: 9, from block 1, slot 9\n");
  EXPECT_NE(back, std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  removed: -1, from block 0, slot 9\n", back),
            std::string::npos)
      << run.out;
}

// The lines of `text`, without their line breaks.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

// help wraps at spaces to the width asked for: no line is wider unless it
// holds one word, no word is cut, and a description's later lines start
// under its first (or, too narrow for the column, indented under the
// command).
TEST(ExploreViewTest, HelpWrapsAtSpacesToTheWidth) {
  const std::string whole = std::string(explore::help_text());
  EXPECT_EQ(run_program(DEQUE_EXPLORE, {"--width=0"}, "help\n").out, whole);
  for (const std::size_t width : {19U, 40U, 80U, 200U}) {
    SCOPED_TRACE(width);
    const ProgramRun run = run_program(
        DEQUE_EXPLORE, {"--width=" + std::to_string(width)}, "help\n");
    EXPECT_EQ(words_of(run.out), words_of(whole));
    const std::size_t indent = width < 39 ? 4 : 19;
    for (const std::string& line : lines_of(run.out)) {
      const std::size_t text = line.find_first_not_of(' ');
      if (line.size() > width) {
        EXPECT_EQ(line.find(' ', text), std::string::npos) << line;
      }
      if (text > 2) {
        EXPECT_EQ(text, indent) << line;
      }
    }
  }
  // At 80 columns the ring's container wraps under its description.
  EXPECT_NE(run_program(DEQUE_EXPLORE, {"--width=80"}, "help\n")
                .out.find("  ring             a circular array of block "
                          "pointers: any pointer slot is one\n"
                          "                   index away, so block k is at "
                          "pointer slot (start + k) mod\n"
                          "                   capacity\n"),
            std::string::npos);
}

// Every store by default; --store and --stores narrow the stores.
TEST(ExploreProgramTest, EveryStoreIsShownUnlessNarrowed) {
  const auto shown = [](const std::vector<std::string>& args) {
    std::string names;
    for (const std::string& line :
         lines_of(run_program(DEQUE_EXPLORE, args, "push_back 1\n").out)) {
      if (line.size() > 7 && line.substr(line.size() - 7) == " store:") {
        names += line.substr(0, line.size() - 7) + " ";
      }
    }
    return names;
  };
  EXPECT_EQ(shown({}), "list queue ring ");
  EXPECT_EQ(shown({"--store", "all"}), "list queue ring ");
  EXPECT_EQ(shown({"--store", "both"}), "list queue ");
  EXPECT_EQ(shown({"--store", "ring"}), "ring ");
  EXPECT_EQ(shown({"--stores", "ring,list"}), "list ring ");
}

// The last picture's pointer array: its slots, the block each holds, start.
std::string pointer_lines(const std::string& out) {
  const std::size_t at = out.rfind("  pointer slot");
  if (at == std::string::npos) {
    return "";
  }
  std::size_t end = at;
  for (int i = 0; i < 3; ++i) {
    end = out.find('\n', end) + 1;
  }
  return out.substr(at, end - at);
}

// The ring's pointer array, drawn under its blocks: a block added in front
// goes in the slot before start, wrapping past the array's end; a long
// array shows the slots of the blocks drawn and the free slot at each end
// of the run; under --each the pointer slot a read used is marked.
TEST(ExploreViewTest, TheRingsPointerArrayIsDrawn) {
  struct Case {
    const char* script;
    bool each;
    const char* pointers;
  };
  const Case cases[] = {
      {"push_back 0..9\n", false,
       "  pointer slot  0\n"
       "  holds block [ 0*]\n"
       "                ^ start 0, capacity 1\n"},
      {"push_back 0..19\npush_front -1\n", false,
       "  pointer slot  0  1  2  3\n"
       "  holds block [ 1  2  .  0*]\n"
       "                         ^ start 3, capacity 4\n"},
      {"push_back 0..19\npush_front -1\nget 15\n", true,
       "  pointer slot  0  1  2  3\n"
       "  holds block [ 1  2@ .  0 ]\n"
       "                         ^ start 3, capacity 4\n"},
      {"push_back 0..199\nget 105\n", true,
       "  pointer slot   0   1   2      10      17  18  19  20      31\n"
       "  holds block [  0   1   2   \xE2\x80\xA6  10@  \xE2\x80\xA6  17  18"
       "  19   .   \xE2\x80\xA6   . ]\n"
       "                 ^ start 0, capacity 32\n"},
      // Emptied, the ring keeps its array.
      {"push_back 1\npop_back\n", false,
       "  pointer slot  0\n"
       "  holds block [ . ]\n"
       "                ^ start 0, capacity 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<std::string> args = {"--color=never", "--store", "ring"};
    if (c.each) {
      args.emplace_back("--each");
    }
    const ProgramRun run = run_program(DEQUE_EXPLORE, args, c.script);
    EXPECT_EQ(pointer_lines(run.out), c.pointers) << run.out;
  }
  // The stores that hold no pointers draw none.
  EXPECT_EQ(pointer_lines(run_program(DEQUE_EXPLORE,
                                      {"--color=never", "--store", "both"},
                                      "push_back 0..19\n")
                              .out),
            "");
}

// Under --each the slots are numbered over the blocks' columns, whatever
// the values' width.
TEST(ExploreViewTest, EachNumbersTheSlots) {
  struct Case {
    const char* script;
    const char* numbers;
    const char* block;
  };
  const Case cases[] = {
      {"push_back 0..9\nget 4\n", "  slot       0  1  2  3  4  5  6  7  8  9",
       "  block 0  [ 0  1  2  3  4@ 5  6  7  8  9 ]"},
      {"push_back -100..-91\nget 2\n",
       "  slot          0     1     2     3     4     5     6     7     8     "
       "9",
       "  block 0  [ -100   -99   -98@  -97   -96   -95   -94   -93   -92   "
       "-91 ]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const ProgramRun run =
        run_program(DEQUE_EXPLORE,
                    {"--each", "--color=never", "--store", "list"}, c.script);
    const std::string last = run.out.substr(run.out.rfind("-- get"));
    EXPECT_NE(last.find(std::string(c.numbers) + "\n" + c.block + "\n"),
              std::string::npos)
        << last;
  }
}

// Checkpoints fall after checkpoint_every steps, then at doubling distances
// while the deque grows a step at a time.
TEST(ExploreProgramTest, CheckpointsComeAtDoublingDistances) {
  const ProgramRun run = run_program(
      DEQUE_EXPLORE, {"--json", "--store", "list"}, "push_back 1..40000\n");
  std::istringstream out(run.out);
  std::string line;
  std::getline(out, line);  // the trace's facts
  std::vector<int> after;
  for (int step = 1; std::getline(out, line) && line != "]}"; ++step) {
    if (line.find("\"checkpoint\":") != std::string::npos) {
      after.push_back(step);
    }
  }
  EXPECT_EQ(after, (std::vector<int>{1000, 2000, 4000, 8000, 16000, 32000}));
  EXPECT_EQ(run.status, 0);
}

TEST(ExploreTest, JsonStringsEscapeEverythingButPrintableAscii) {
  EXPECT_EQ(explore::json_string("a\"b\\c\nd\x1b\x7f"),
            "\"a\\\"b\\\\c\\nd\\u001b\\u007f\"");
}

TEST(ExploreTest, CommandsAreEchoedAsPrintableAsciiOnly) {
  Interpreter interpreter(stores("list"), Limits{});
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
  const explore::LineResult refused =
      interpreter.run_line(too_long, 2, recorder);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.refused, explore::RefusalKind::kLineTooLong);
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
  EXPECT_EQ(on(recorder.steps[2], "list").output, "1\n");
}

// A script too large is refused by the limits it passes, each named, at
// their edges: the page's own wording of these (web/explorer.js) is checked
// against this one by the browser tests.
TEST(ExplorePageTest, ASizeRefusalNamesEachLimitPassed) {
  const std::string tail =
      ". Nothing was run. The terminal program, deque-explore, takes longer "
      "scripts.";
  const std::string max_bytes(explore::kPageMaxBytes, '#');
  std::string max_lines;
  for (std::size_t i = 0; i < explore::kPageMaxLines; ++i) {
    max_lines += "size\n";
  }
  const struct {
    std::string script;
    std::string refusal;
  } cases[] = {
      {max_bytes, ""},
      {max_lines, ""},
      {max_lines.substr(0, max_lines.size() - 1), ""},
      {max_bytes + "#",
       "This script has 262145 bytes, more than the page's limit (262144 "
       "bytes)" +
           tail},
      {max_lines + "size",
       "This script has 10001 lines, more than the page's limit (10000 lines)" +
           tail},
      {std::string(explore::kPageMaxBytes + 10001, '\n'),
       "This script has 272145 bytes, more than the page's limit (262144 "
       "bytes), and 272145 lines, more than the page's limit (10000 lines)" +
           tail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    EXPECT_EQ(explore::page_refusal(c.script, "all"), c.refusal);
  }
  EXPECT_EQ(explore::page_limits_json(),
            "{\"max_bytes\": 262144, \"max_lines\": 10000, "
            "\"max_line_length\": 4096, \"max_elements\": "
            "100000, \"max_copies\": 10000000, \"max_script_operations\": "
            "100000, \"max_script_copies\": 20000000}");
}

// The page's refusals name the page's own limits, not options it has not.
TEST(ExplorePageTest, RefusalsNameThePagesLimits) {
  struct Errors : explore::StepSink {
    std::vector<std::string> seen;
    void step(const Step& step) override {
      if (!step.error.empty()) {
        seen.push_back(step.error);
      }
    }
  } errors;
  EXPECT_EQ(explore::run_page_script("push_back 1..40000\npop_front 40000\n"
                                     "push_back 0..100000\n"
                                     "push_back 0..19999\npush_back 1\n",
                                     "list", errors),
            "");
  EXPECT_EQ(errors.seen,
            (std::vector<std::string>{
                "the range 0..100000 has 100001 values, more than the page's "
                "limit (100000)",
                "the page's budget of 100000 operations would run out: 100000 "
                "spent, this command needs 1 more"}));
}

// The explorer's guide (docs/explorer.md) has a table of commands that names
// every command of the interpreter's table, and no other.
TEST(ExploreTest, TheReadmeListsExactlyTheCommands) {
  const std::string readme =
      read_file(std::string(DEQUE_TEST_DATA_DIR) + "/../../docs/explorer.md");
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
  std::vector<std::string> options;
};

void PrintTo(const Golden& golden, std::ostream* out) { *out << golden.script; }

class ExploreGoldenTest : public ::testing::TestWithParam<Golden> {};

TEST_P(ExploreGoldenTest, PlainOutputIsExactly) {
  const std::string name = GetParam().script;
  std::vector<std::string> args = GetParam().options;
  args.emplace_back("--color=never");
  args.push_back(explore_data(name + ".script"));
  const ProgramRun run = run_program(DEQUE_EXPLORE, args);
  EXPECT_TRUE(same_lines(read_file(explore_data(name + ".txt")), run.out));
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ExploreGoldenTest,
    ::testing::Values(Golden{"every-command", 0, {}}, Golden{"demo", 0, {}},
                      Golden{"long-deque", 0, {}},
                      Golden{"each", 0, {"--each", "--width=60"}}));

// The ring prints a line per block, as the list program does.
TEST(ExploreProgramTest, QuietDemonstrationIsEachProgramsTranscript) {
  for (const auto& [store, transcript] :
       {std::pair{"list", "list"}, {"queue", "queue"}, {"ring", "list"}}) {
    SCOPED_TRACE(store);
    const ProgramRun run =
        run_program(DEQUE_EXPLORE, {"--store", store, "--quiet"}, "demo\n");
    EXPECT_EQ(run.out, read_file(std::string(DEQUE_TEST_DATA_DIR) + "/" +
                                 transcript + "-demo.txt"));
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

// The documented format, its version: docs/trace-format.md's example is the
// trace the program writes for the example's script, byte for byte.
TEST(ExploreProgramTest, JsonTraceIsTheDocumentedVersion) {
  const std::string readme = read_file(std::string(DEQUE_TEST_DATA_DIR) +
                                       "/../../docs/trace-format.md");
  const std::string marker = "$ printf '";
  const std::size_t script_end = readme.find("' | deque-explore --json");
  ASSERT_NE(script_end, std::string::npos);
  const std::size_t command = readme.rfind(marker, script_end);
  ASSERT_NE(command, std::string::npos);
  std::string script = readme.substr(command + marker.size(),
                                     script_end - command - marker.size());
  for (std::size_t at = script.find("\\n"); at != std::string::npos;
       at = script.find("\\n", at)) {
    script.replace(at, 2, "\n");
  }
  const std::size_t options_end = readme.find('\n', script_end);
  std::vector<std::string> args;
  std::istringstream options(
      readme.substr(script_end + 18,
                    options_end - script_end - 18));  // after "deque-explore"
  for (std::string word; options >> word;) {
    args.push_back(word);
  }
  const std::size_t json = readme.find("```json\n", options_end);
  ASSERT_NE(json, std::string::npos);
  const std::size_t json_end = readme.find("```\n", json + 8);
  const ProgramRun run = run_program(DEQUE_EXPLORE, args, script);
  EXPECT_TRUE(
      same_lines(readme.substr(json + 8, json_end - json - 8), run.out));
  EXPECT_EQ(run.status, 1);  // the example has a refused line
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
