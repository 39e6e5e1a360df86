// Fuzzing the explorer's interpreter: any bytes, read as a script, run on
// both stores. Nothing may crash, hang or pass the caps, a refused command
// must change nothing, and the deques' invariants must hold after every line.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "explore/interpreter.h"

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
  std::uint32_t len_before = 0;
  void step(const explore::Step& step) override {
    if (step.operation.empty()) {
      ++refusals;
      for (const auto& store : step.stores()) {
        if (store.second->counters.len != len_before) {
          fail("a refused command changed the deque", step.line);
        }
      }
    }
    if (step.queue) {
      copies += step.queue->cost.block_copies;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  explore::Interpreter interpreter(explore::Stores::kBoth, kLimits);
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  int line_no = 0;
  while (at < script.size()) {
    const std::size_t end = std::min(script.find('\n', at), script.size());
    CapCheck check;
    check.len_before = interpreter.size();
    const explore::LineResult result =
        interpreter.run_line(script.substr(at, end - at), ++line_no, check);
    at = end + 1;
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
    if (result.quit) {
      break;
    }
  }
  return 0;
}
