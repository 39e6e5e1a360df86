// Runs a program as a child process and collects what it wrote.

#ifndef TESTS_RUN_PROGRAM_H
#define TESTS_RUN_PROGRAM_H

#include <string>
#include <vector>

namespace deque_test {

struct ProgramRun {
  std::string out;
  std::string err;
  bool exited = false;  // false if it was ended by a signal
  int status = -1;      // the exit status when `exited`
};

// Runs `path` with `args`, feeding it `input` on standard input. The
// environment is inherited; no shell is involved. With `stdout_to` (a file
// such as /dev/full), standard output goes there instead of into `out`. With
// `stdin_from`, standard input is that file instead of `input`, opened by
// this process (so /proc/self/mem is this live process's memory).
ProgramRun run_program(const std::string& path,
                       const std::vector<std::string>& args = {},
                       const std::string& input = "",
                       const std::string& stdout_to = "",
                       const std::string& stdin_from = "");

}  // namespace deque_test

#endif  // TESTS_RUN_PROGRAM_H
