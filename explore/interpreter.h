// The explorer's command language, run on the real stores of the store
// table. One command a line; `#` starts a comment. Every operation a command
// performs becomes one Step, handed to a StepSink as soon as it is done, so
// a long script never has to be held in memory.
//
// A command is checked whole before anything runs: a bad argument, a broken
// precondition or a cap exceeded refuses the command and leaves every deque
// as it was. The engine's own assertions therefore never fire from input.

#ifndef EXPLORE_INTERPRETER_H
#define EXPLORE_INTERPRETER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "explore/limits.h"
#include "explore/step.h"
#include "explore/store_table.h"

namespace explore {

// The names of the commands, in the order `help` lists them.
std::vector<std::string_view> command_names();
// The text `help` prints, wrapped at spaces to `width` columns (0: never),
// each description's later lines under its first.
std::string help_text(std::size_t width = 0);
// The demonstration as a script of commands that run the same operations
// as `demo`, each stage under a comment with its name.
std::string demonstration_script();

class StepSink {
 public:
  virtual ~StepSink() = default;
  virtual void step(const Step& step) = 0;
};

struct LineResult {
  bool ok = true;
  bool quit = false;
  std::string error;  // "command: reason" when !ok
  RefusalKind refused = RefusalKind::kUnknownCommand;  // when !ok
  std::string help;                                    // the text of `help`
  // The block copies of the stores that copy blocks, for the line, as their
  // cost models predicted them before it ran; the copies measured must add
  // up to the same.
  std::uint64_t predicted_copies = 0;
};

class Interpreter {
 public:
  // REQUIRES: stores is not empty.
  Interpreter(const StoreSelection& stores, Limits limits);
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // Runs one line of a script (line_no counts from 1). A refused command is
  // also handed to the sink, as a step with no operation and the error.
  LineResult run_line(std::string_view line, int line_no, StepSink& sink);

  // How many steps `line` would run now, without running it: 0 for a line
  // with no command, help or quit; nothing when it would be refused before
  // it runs (a budget it would pass is only found by running it).
  std::optional<std::uint64_t> steps_of(std::string_view line) const;

  // Refuses `line` for `reason`, as a refused command is: the refusal goes
  // to the sink as a step with no operation, and the result says it.
  LineResult refuse(std::string_view line, int line_no, RefusalKind kind,
                    const std::string& reason, StepSink& sink) const;

  std::uint32_t size() const;
  // The first broken invariant of any deque, or "" when all hold.
  std::string broken_invariant() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Called after each line a script runs, with its number and result.
using AfterLine = std::function<void(int line_no, const LineResult& result)>;

// Runs every line of `script` in turn, until a `quit`: the one way a script
// held in memory is run (the page, the JSON trace, the tests, the fuzzer).
// A line ends at '\n'; every other byte, NUL included, is part of its line,
// as when deque-explore reads a stream. Returns false if any line was
// refused.
bool run_script(std::string_view script, Interpreter& interpreter,
                StepSink& sink, const AfterLine& after_line = {});

}  // namespace explore

#endif  // EXPLORE_INTERPRETER_H
