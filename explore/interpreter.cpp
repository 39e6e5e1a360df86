// The interpreter's orchestration: a line is parsed, its command looked up
// in the command table and planned, checked by its size against the
// script's budget of operations, costed on the cost model of each store
// that copies blocks, checked against the caps and the budget of copies,
// and only then run, one operation at a time, on each real store. The parts
// live in explore/internal/: the command table, parsing, planning, the queue's
// cost model, the store sessions, narration and demo recording.

#include "explore/interpreter.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "explore/internal/command_table.h"
#include "explore/internal/demo_recording.h"
#include "explore/internal/operation.h"
#include "explore/internal/parsing.h"
#include "explore/internal/planning.h"
#include "explore/internal/queue_cost_model.h"
#include "explore/internal/store_session.h"
#include "shared/demonstration.h"

namespace explore {
namespace {

using detail::Checked;
using detail::Command;
using detail::CostModel;
using detail::describe;
using detail::expect_arguments;
using detail::Expected;
using detail::kPassed;
using detail::Operation;
using detail::Plan;
using detail::printable;
using detail::record_demonstration;
using detail::Refusal;
using detail::split_words;
using detail::StoreSessionBase;
using detail::Words;

std::string str(std::uint64_t n) { return std::to_string(n); }

}  // namespace

std::string demonstration_script() { return detail::demonstration_script(); }

bool run_script(std::string_view script, Interpreter& interpreter,
                StepSink& sink, const AfterLine& after_line) {
  bool ok = true;
  int line_no = 0;
  for (std::size_t at = 0; at < script.size();) {
    const std::size_t end = std::min(script.find('\n', at), script.size());
    const LineResult result =
        interpreter.run_line(script.substr(at, end - at), ++line_no, sink);
    ok = ok && result.ok;
    if (after_line) {
      after_line(line_no, result);
    }
    if (result.quit) {
      break;
    }
    at = end + 1;
  }
  return ok;
}

// ---------------------------------------------------------------------------

struct Interpreter::Impl {
  Impl(const StoreSelection& stores, Limits limits) : limits(limits) {
    for (const StoreRow* row : stores) {
      sessions.push_back(row->start());
      if (row->cost_model != nullptr) {
        costed.push_back(row);
      }
    }
  }

  Limits limits;
  // A session for each store chosen, in the table's order. Every one runs
  // the same operations, so they hold the same counters.
  std::vector<std::unique_ptr<StoreSessionBase>> sessions;
  // The stores chosen that copy blocks: the caps and the budget of block
  // copies apply to them alone, each costed on its own model.
  std::vector<const StoreRow*> costed;

  // What the script has spent of its budget: operations run and block
  // copies predicted.
  std::uint64_t spent_operations = 0;
  std::uint64_t spent_copies = 0;

  block_deque::DequeCounters counters() const {
    return sessions.front()->counters();
  }

  // Runs a line, or returns why it is refused; `command` is the line's
  // command as echoed, set as soon as it is known.
  Checked run_line(std::string_view line, int line_no, StepSink& sink,
                   std::string& command, LineResult& result) {
    const Expected<Words> words = words_of(line, command);
    if (!words) {
      return words.refusal();
    }
    if (words->empty()) {
      return kPassed;
    }
    const Expected<const Command*> found = command_for(*words);
    if (!found) {
      return found.refusal();
    }
    const Command& c = **found;
    switch (c.kind) {
      case detail::CommandKind::kHelp:
        result.help = std::string(help_text());
        return kPassed;
      case detail::CommandKind::kQuit:
        result.quit = true;
        return kPassed;
      case detail::CommandKind::kDemo:
        return run_demo(line_no, command, sink, result);
      case detail::CommandKind::kOperations:
        break;
    }
    return run_plan(c, *words, line_no, command, sink, result);
  }

  // The line's words, its comment removed; `command` is set to them.
  static Expected<Words> words_of(std::string_view line, std::string& command) {
    if (line.size() > kMaxLineLength) {
      command = printable(line.substr(0, 20)) + "...";
      return Refusal{
          RefusalKind::kLineTooLong,
          "the line is longer than " + str(kMaxLineLength) + " characters"};
    }
    Words words = split_words(line.substr(0, line.find('#')));
    for (const std::string& word : words) {
      command += (command.empty() ? "" : " ") + word;
    }
    return words;
  }

  // The command the words name, given as many arguments as it takes.
  static Expected<const Command*> command_for(const Words& words) {
    const Command* found = detail::find_command(words[0]);
    if (found == nullptr) {
      return Refusal{RefusalKind::kUnknownCommand,
                     detail::unknown_command(words[0])};
    }
    if (Checked arity = expect_arguments(words, found->least, found->most,
                                         std::string(found->needs));
        !arity) {
      return arity.refusal();
    }
    return found;
  }

  // Spends what a command of `operations` costs, or refuses it: past the
  // script's budget of operations, decided from its size alone before it is
  // costed; past the cap of copies on any store that copies; past the
  // budget of copies. `copies_on(model)` is the command's copies on a cost
  // model, asked only of the stores that have one.
  template <class CopiesOn>
  Checked afford(std::uint64_t operations, const CopiesOn& copies_on,
                 LineResult& result) {
    if (operations > limits.max_script_operations - spent_operations) {
      return Refusal{RefusalKind::kBudget,
                     limits.budget("--max-script-operations",
                                   limits.max_script_operations, "operations") +
                         " would run out: " + str(spent_operations) +
                         " spent, this command needs " + str(operations) +
                         " more"};
    }
    std::uint64_t copies = 0;
    for (const StoreRow* row : costed) {
      const std::uint64_t predicted = copies_on(*row->cost_model);
      if (predicted > limits.max_copies) {
        return Refusal{RefusalKind::kCopies,
                       "it would make " + str(predicted) +
                           " block copies on the " + std::string(row->name) +
                           " store, more than " +
                           limits.cap("--max-copies", limits.max_copies)};
      }
      copies += predicted;
    }
    if (copies > limits.max_script_copies - spent_copies) {
      return Refusal{RefusalKind::kBudget,
                     limits.budget("--max-script-copies",
                                   limits.max_script_copies, "block copies") +
                         " would run out: " + str(spent_copies) +
                         " spent, this command needs " + str(copies) + " more"};
    }
    spent_operations += operations;
    spent_copies += copies;
    result.predicted_copies = copies;
    return kPassed;
  }

  // A command of operations: planned against the deque as it is, costed in
  // closed form (a command refused for its copies is never run, however
  // long), then run.
  Checked run_plan(const Command& c, const Words& words, int line_no,
                   const std::string& command, StepSink& sink,
                   LineResult& result) {
    const block_deque::DequeCounters now = counters();
    const Expected<Plan> planned = c.plan(c.op, words, {now.len, limits});
    if (!planned) {
      return planned.refusal();
    }
    const Plan& plan = *planned;
    if (Checked spent = afford(
            plan.count,
            [&](const CostModel& model) {
              return model.plan_copies(now, plan);
            },
            result);
        !spent) {
      return spent;
    }
    for (std::uint64_t i = 0; i < plan.count; ++i) {
      const Operation op = plan.nth(i);
      Step step;
      step.line = line_no;
      step.command = command;
      step.operation = describe(op);
      for (const auto& session : sessions) {
        step.stores.push_back(session->apply(op));
      }
      sink.step(step);
    }
    return kPassed;
  }

  // `demo`: measured once, from an empty deque, for its largest size, its
  // operations and its copies; then run.
  Checked run_demo(int line_no, const std::string& command, StepSink& sink,
                   LineResult& result) {
    if (counters().len != 0) {
      return Refusal{RefusalKind::kNotEmpty,
                     "demo starts from an empty deque; type reset first"};
    }
    const detail::DemoMeasure& demo = detail::demo_measure();
    if (demo.peak > limits.max_elements) {
      return Refusal{RefusalKind::kElements,
                     "demo needs " + str(demo.peak) + " elements, more than " +
                         limits.cap("--max-elements", limits.max_elements)};
    }
    if (Checked spent = afford(
            demo.operations,
            [](const CostModel& model) { return model.demo_copies(); }, result);
        !spent) {
      return spent;
    }
    record_demonstration(sessions, [&](const Operation& op, const char* stage,
                                       std::vector<StoreStep>&& stores) {
      Step step;
      step.line = line_no;
      step.command = command;
      step.stage = stage;
      step.operation = describe(op);
      step.stores = std::move(stores);
      sink.step(step);
    });
    return kPassed;
  }

  std::optional<std::uint64_t> steps_of(std::string_view line) const {
    std::string command;
    const Expected<Words> words = words_of(line, command);
    if (!words) {
      return std::nullopt;
    }
    if (words->empty()) {
      return 0;
    }
    const Expected<const Command*> found = command_for(*words);
    if (!found) {
      return std::nullopt;
    }
    const Command& c = **found;
    switch (c.kind) {
      case detail::CommandKind::kHelp:
      case detail::CommandKind::kQuit:
        return 0;
      case detail::CommandKind::kDemo:
        return counters().len == 0 ? std::optional<std::uint64_t>(
                                         detail::demo_measure().operations)
                                   : std::nullopt;
      case detail::CommandKind::kOperations:
        break;
    }
    const Expected<Plan> planned =
        c.plan(c.op, *words, {counters().len, limits});
    if (!planned) {
      return std::nullopt;
    }
    return planned->count;
  }

  void emit_refusal(int line_no, const std::string& command,
                    const Refusal& refusal, StepSink& sink) const {
    Step step;
    step.line = line_no;
    step.command = command;
    step.error = refusal.reason;
    step.refused = refusal.kind;
    for (const auto& session : sessions) {
      step.stores.push_back(session->unchanged());
    }
    sink.step(step);
  }
};

Interpreter::Interpreter(const StoreSelection& stores, Limits limits)
    : impl_(std::make_unique<Impl>(stores, limits)) {}

Interpreter::~Interpreter() = default;

std::uint32_t Interpreter::size() const { return impl_->counters().len; }

std::string Interpreter::broken_invariant() const {
  std::string broken;
  for (const auto& session : impl_->sessions) {
    if (broken.empty()) {
      broken = session->broken_invariant();
    }
    if (broken.empty() && session->counters() != impl_->counters()) {
      broken = "the stores' counters disagree";
    }
  }
  return broken;
}

std::optional<std::uint64_t> Interpreter::steps_of(
    std::string_view line) const {
  return impl_->steps_of(line);
}

LineResult Interpreter::refuse(std::string_view line, int line_no,
                               RefusalKind kind, const std::string& reason,
                               StepSink& sink) const {
  std::string command;
  for (const std::string& word : split_words(line.substr(0, kMaxLineLength))) {
    command += (command.empty() ? "" : " ") + word;
  }
  LineResult result;
  result.ok = false;
  result.error = command + ": " + reason;
  result.refused = kind;
  impl_->emit_refusal(line_no, command, Refusal{kind, reason}, sink);
  return result;
}

LineResult Interpreter::run_line(std::string_view line, int line_no,
                                 StepSink& sink) {
  LineResult result;
  std::string command;
  const Checked ran = impl_->run_line(line, line_no, sink, command, result);
  if (!ran) {
    result.ok = false;
    result.error = command + ": " + ran.refusal().reason;
    result.refused = ran.refusal().kind;
    impl_->emit_refusal(line_no, command, ran.refusal(), sink);
  }
  return result;
}

}  // namespace explore
