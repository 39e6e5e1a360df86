// Fuzzing the explorer's interpreter: any bytes, read as a script, run on
// both stores. Nothing may crash, hang or pass the caps, a refused command
// must change nothing, the queue store's measured copies must equal the cost
// model's prediction, and the deques' invariants must hold after every line.
// The same bytes then go through the page's entry point, NUL bytes and all.

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "explore/interpreter.h"
#include "explore/page_entry.h"

namespace {

// Small caps keep each input fast; the checks are the same at any size.
constexpr explore::Limits kLimits{400, 20000};

[[noreturn]] void fail(const char* what, int line_no) {
  (void)std::fprintf(stderr, "line %d: %s\n", line_no, what);
  std::abort();
}

// Adds up what each command did, to hold it to the caps.
struct CapCheck : explore::StepSink {
  std::uint64_t copies = 0;
  std::size_t refusals = 0;
  // Every store's counters before the line, and the values of its first and
  // last blocks: a refusal must leave them as they were.
  std::vector<explore::StoreStep> before;
  void step(const explore::Step& step) override {
    if (step.operation.empty()) {
      ++refusals;
      std::size_t i = 0;
      for (const auto& store : step.stores()) {
        const explore::StoreStep& was = before.at(i++);
        if (store.second->counters != was.counters ||
            store.second->blocks.size() != was.blocks.size() ||
            (!was.blocks.empty() && (store.second->blocks.front().values !=
                                         was.blocks.front().values ||
                                     store.second->blocks.back().values !=
                                         was.blocks.back().values))) {
          fail("a refused command changed the deque", step.line);
        }
      }
    }
    if (step.queue) {
      copies += step.queue->cost.block_copies;
    }
  }
};

// Keeps the last step it is given.
struct LastStep : explore::StepSink {
  explore::Step last;
  void step(const explore::Step& step) override { last = step; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  explore::Interpreter interpreter(explore::Stores::kBoth, kLimits);
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  // The deque as the last line left it, as a refusal reports it: a line
  // that is always refused ("size" takes no argument) reports every store.
  CapCheck check;
  const auto look = [&] {
    LastStep probe;
    interpreter.run_line("size x", 0, probe);
    check.before.clear();
    for (const auto& store : probe.last.stores()) {
      check.before.push_back(*store.second);
    }
    check.copies = 0;
    check.refusals = 0;
  };
  look();
  explore::run_script(
      script, interpreter, check,
      [&](int line_no, const explore::LineResult& result) {
        if (result.ok == (check.refusals != 0)) {
          fail("a refusal and its step disagree", line_no);
        }
        if (!interpreter.broken_invariant().empty()) {
          fail(interpreter.broken_invariant().c_str(), line_no);
        }
        if (interpreter.size() > kLimits.max_elements) {
          fail("more elements than --max-elements", line_no);
        }
        if (check.copies > kLimits.max_copies) {
          fail("more block copies than --max-copies", line_no);
        }
        // The cost model and the measurement, tied: what the model
        // predicted before the line ran is what the queue store made.
        if (result.ok && check.copies != result.predicted_copies) {
          fail("the measured block copies differ from the cost model's",
               line_no);
        }
        look();
      });

  // The page's entry: the whole input at once, on a store selection picked
  // by the input's length (an unknown one among them).
  LastStep sink;
  constexpr const char* kSelections[] = {"list", "queue", "both", "tree"};
  (void)explore::run_page_script(script, kSelections[size % 4], sink, kLimits);
  return 0;
}
