// Fuzzing the explorer's interpreter: any bytes, read as a script, run on
// every store. Nothing may crash, hang or pass the caps; a refused command
// must change nothing; after every step, the blocks rebuilt from the events
// must be the store's own, and the block arrays the allocation counter saw
// must be the copies and blocks added the events tell; the copies measured
// must equal the cost model's prediction; and the deques' invariants must
// hold after every line. The same bytes then go through the page's entry
// point, NUL bytes and all.

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "explore/interpreter.h"
#include "explore/page_entry.h"
#include "instrument/allocation_counter.h"
#include "tests/rebuilt_state.h"

namespace {

// Small caps keep each input fast; the checks are the same at any size.
constexpr explore::Limits kLimits{400, 20000};

[[noreturn]] void fail(const std::string& what, int line_no) {
  (void)std::fprintf(stderr, "line %d: %s\n", line_no, what.c_str());
  std::abort();
}

// Every store's counters and blocks, as the store holds them.
std::vector<
    std::pair<block_deque::DequeCounters, std::vector<explore::BlockSnapshot>>>
look(const explore::Step& step) {
  std::vector<std::pair<block_deque::DequeCounters,
                        std::vector<explore::BlockSnapshot>>>
      all;
  for (const explore::StoreStep& s : step.stores) {
    all.emplace_back(s.state->counters(), deque_test::blocks_of(*s.state));
  }
  return all;
}

// Also keeps the state before each line, to hold a refusal to it.
struct Checks : deque_test::StepChecks {
  decltype(look(explore::Step{})) before;
  bool refusal_changed = false;
  void step(const explore::Step& step) override {
    deque_test::StepChecks::step(step);
    if (step.operation.empty() && look(step) != before) {
      refusal_changed = true;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  explore::Interpreter interpreter(*explore::parse_stores("all"), kLimits);
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  Checks check;
  // The state as the last line left it, as a refusal reports it: a line
  // that is always refused ("size" takes no argument) reports every store.
  const auto remember = [&] {
    struct Last : explore::StepSink {
      explore::Step last;
      void step(const explore::Step& step) override { last = step; }
    } probe;
    interpreter.run_line("size x", 0, probe);
    check.before = look(probe.last);
  };
  remember();
  explore::run_script(script, interpreter, check,
                      [&](int line_no, const explore::LineResult& result) {
                        const std::uint64_t copies = check.take_line_copies();
                        if (result.ok == (check.take_line_refusals() != 0)) {
                          fail("a refusal and its step disagree", line_no);
                        }
                        if (check.refusal_changed) {
                          fail("a refused command changed the deque", line_no);
                        }
                        if (!check.failures().empty()) {
                          fail(check.failures().front(), line_no);
                        }
                        if (!interpreter.broken_invariant().empty()) {
                          fail(interpreter.broken_invariant(), line_no);
                        }
                        if (interpreter.size() > kLimits.max_elements) {
                          fail("more elements than --max-elements", line_no);
                        }
                        if (copies > kLimits.max_copies) {
                          fail("more block copies than --max-copies", line_no);
                        }
                        // The cost model and the events, tied: what the model
                        // predicted before the line ran is what the stores
                        // copied.
                        if (result.ok && copies != result.predicted_copies) {
                          fail("the block copies differ from the cost model's",
                               line_no);
                        }
                        remember();
                      });

  // The page's entry: the whole input at once, on a store selection picked
  // by the input's length (an unknown one among them).
  deque_test::StepChecks sink;
  constexpr const char* kSelections[] = {"list", "queue", "both", "tree"};
  (void)explore::run_page_script(script, kSelections[size % 4], sink, kLimits);
  if (!sink.failures().empty()) {
    fail(sink.failures().front(), 0);
  }
  return 0;
}
