// The interpreter's orchestration: a line is parsed, its command looked up
// in the command table and planned, checked by its size against the
// script's budget of operations, costed on the cost model, checked against
// the caps and the budget of copies, and only then run, one operation at a
// time, on each real store. The parts live in explore/internal/: the
// command table, parsing, planning, the queue's cost model, the store
// sessions, narration and demo recording.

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
using detail::CostModelDeque;
using detail::describe;
using detail::discard;
using detail::expect_arguments;
using detail::Expected;
using detail::kPassed;
using detail::Operation;
using detail::OperationCounter;
using detail::Plan;
using detail::printable;
using detail::record_demonstration;
using detail::Refusal;
using detail::split_words;
using detail::StoreSessionBase;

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
      copies_blocks = copies_blocks || row->copies_blocks;
    }
  }

  Limits limits;
  // A session for each store chosen, in the table's order.
  std::vector<std::unique_ptr<StoreSessionBase>> sessions;
  // Whether any of them copies blocks, so that the caps and the budget of
  // block copies apply.
  bool copies_blocks = false;
  // The same counters as the real deques, for checking and costing commands
  // before they run.
  CostModelDeque shape;

  bool on_queue() const { return copies_blocks; }

  // What the script has spent of its budget: operations run and queue block
  // copies predicted.
  std::uint64_t spent_operations = 0;
  std::uint64_t spent_copies = 0;

  // Refuses a command of `operations` that would take the script past its
  // budget of operations.
  Checked check_operations(std::uint64_t operations) const {
    if (operations > limits.max_script_operations - spent_operations) {
      return Refusal{limits.budget("--max-script-operations",
                                   limits.max_script_operations, "operations") +
                     " would run out: " + str(spent_operations) +
                     " spent, this command needs " + str(operations) + " more"};
    }
    return kPassed;
  }

  // Refuses a command that would take the script past its budget; else
  // spends it.
  Checked spend(std::uint64_t operations, std::uint64_t copies) {
    if (Checked budget = check_operations(operations); !budget) {
      return budget;
    }
    if (on_queue() && copies > limits.max_script_copies - spent_copies) {
      return Refusal{limits.budget("--max-script-copies",
                                   limits.max_script_copies, "block copies") +
                     " would run out: " + str(spent_copies) +
                     " spent, this command needs " + str(copies) + " more"};
    }
    spent_operations += operations;
    spent_copies += on_queue() ? copies : 0;
    return kPassed;
  }

  Checked check_copies(std::uint64_t predicted) const {
    if (on_queue() && predicted > limits.max_copies) {
      return Refusal{"it would make " + str(predicted) +
                     " block copies on the queue store, more than " +
                     limits.cap("--max-copies", limits.max_copies)};
    }
    return kPassed;
  }

  // Runs `demo` on the shape first, for its cost, its largest size and its
  // number of operations, which it returns.
  Expected<std::uint64_t> check_demo(CostModelDeque& trial) const {
    if (!shape.empty()) {
      return Refusal{"demo starts from an empty deque; type reset first"};
    }
    // The script is largest at the end of one of its stages: each stage
    // pushes, then pops.
    std::uint32_t peak = 0;
    OperationCounter<CostModelDeque> counted{trial};
    block_deque::run_demonstration(
        counted, discard(),
        [&](block_deque::Stage /*stage*/,
            const OperationCounter<CostModelDeque>& q) {
          peak = std::max(peak, q.q.size());
        });
    if (peak > limits.max_elements) {
      return Refusal{"demo needs " + str(peak) + " elements, more than " +
                     limits.cap("--max-elements", limits.max_elements)};
    }
    return counted.operations;
  }

  // Runs a line, or returns why it is refused; `command` is the line's
  // command as echoed, set as soon as it is known.
  Checked run_line(std::string_view line, int line_no, StepSink& sink,
                   std::string& command, LineResult& result) {
    if (line.size() > kMaxLineLength) {
      command = printable(line.substr(0, 20)) + "...";
      return Refusal{"the line is longer than " + str(kMaxLineLength) +
                     " characters"};
    }
    const std::vector<std::string> words =
        split_words(line.substr(0, line.find('#')));
    if (words.empty()) {
      return kPassed;
    }
    for (const std::string& word : words) {
      command += (command.empty() ? "" : " ") + word;
    }
    const detail::Command* found = detail::find_command(words[0]);
    if (found == nullptr) {
      return Refusal{detail::unknown_command(words[0])};
    }
    const detail::Command& c = *found;
    if (Checked arity =
            expect_arguments(words, c.least, c.most, std::string(c.needs));
        !arity) {
      return arity;
    }
    if (c.kind == detail::CommandKind::kHelp) {
      result.help = std::string(help_text());
      return kPassed;
    }
    if (c.kind == detail::CommandKind::kQuit) {
      result.quit = true;
      return kPassed;
    }
    CostModelDeque trial = shape;
    std::uint64_t operations = 0;
    std::uint64_t copies = 0;
    std::optional<Plan> plan;
    if (c.kind == detail::CommandKind::kDemo) {
      const std::uint64_t copies_before = trial.block_store().copies();
      const Expected<std::uint64_t> counted = check_demo(trial);
      if (!counted) {
        return counted.refusal();
      }
      operations = *counted;
      copies = trial.block_store().copies() - copies_before;
    } else {
      const Expected<Plan> planned =
          c.plan(c.op, words, {shape.size(), limits});
      if (!planned) {
        return planned.refusal();
      }
      plan = *planned;
      operations = plan->count;
    }
    // Decided from the command's size alone, before a plan is costed
    // operation by operation: a refused command costs next to nothing.
    if (Checked budget = check_operations(operations); !budget) {
      return budget;
    }
    // A plan is costed from the shape's counters, in closed form: a command
    // refused for its copies is never run on the model, however long.
    if (plan) {
      copies = detail::predicted_copies(shape.counters(), *plan);
    }
    if (Checked capped = check_copies(copies); !capped) {
      return capped;
    }
    if (Checked budget = spend(operations, copies); !budget) {
      return budget;
    }
    result.predicted_copies = on_queue() ? copies : 0;
    if (plan) {
      // The model follows the command, at the cost of running it.
      for (std::uint64_t i = 0; i < plan->count; ++i) {
        (void)detail::apply_to_shape(trial, plan->nth(i));
      }
    }
    shape = trial;
    if (plan) {
      run_ops(*plan, line_no, command, sink);
    } else {
      run_demo(line_no, command, sink);
    }
    return kPassed;
  }

  void emit_refusal(int line_no, const std::string& command,
                    const std::string& reason, StepSink& sink) const {
    Step step;
    step.line = line_no;
    step.command = command;
    step.error = reason;
    for (const auto& session : sessions) {
      step.stores.push_back(session->unchanged());
    }
    sink.step(step);
  }

  void run_ops(const Plan& plan, int line_no, const std::string& command,
               StepSink& sink) {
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
  }

  void run_demo(int line_no, const std::string& command, StepSink& sink) {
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
  }
};

Interpreter::Interpreter(const StoreSelection& stores, Limits limits)
    : impl_(std::make_unique<Impl>(stores, limits)) {}

Interpreter::~Interpreter() = default;

std::uint32_t Interpreter::size() const { return impl_->shape.size(); }

std::string Interpreter::broken_invariant() const {
  std::string broken = impl_->shape.broken_invariant();
  for (const auto& session : impl_->sessions) {
    if (broken.empty()) {
      broken = session->broken_invariant();
    }
    if (broken.empty() && session->counters() != impl_->shape.counters()) {
      broken = "the stores' counters disagree";
    }
  }
  return broken;
}

LineResult Interpreter::run_line(std::string_view line, int line_no,
                                 StepSink& sink) {
  LineResult result;
  std::string command;
  const Checked ran = impl_->run_line(line, line_no, sink, command, result);
  if (!ran) {
    result.ok = false;
    result.error = command + ": " + ran.refusal().reason;
    impl_->emit_refusal(line_no, command, ran.refusal().reason, sink);
  }
  return result;
}

}  // namespace explore
