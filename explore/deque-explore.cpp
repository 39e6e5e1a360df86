// deque-explore: run explorer commands on the list- and queue-backed deques
// and watch their blocks, counters and costs, step by step.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

// libedit's readline-compatible interface.
#include <editline/readline.h>

#include "explore/interpreter.h"
#include "explore/json_trace.h"
#include "explore/text_view.h"

#ifndef DEQUE_EXPLORE_VERSION
#define DEQUE_EXPLORE_VERSION "unknown"
#endif

namespace {

// Reads one line of at most kMaxLineLength + 1 characters, dropping the rest
// of a longer one, so that no input can make a line use unbounded memory.
// The interpreter refuses the long line.
bool read_line(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf& buf = *in.rdbuf();
  bool any = false;
  for (int ch = buf.sbumpc(); ch != std::char_traits<char>::eof();
       ch = buf.sbumpc()) {
    any = true;
    if (ch == '\n') {
      return true;
    }
    if (line.size() <= explore::kMaxLineLength) {
      line += static_cast<char>(ch);
    }
  }
  return any;
}

bool colour_wanted(const std::string& when) {
  if (when != "auto") {
    return when == "always";
  }
  const char* no_colour = std::getenv("NO_COLOR");
  return isatty(STDOUT_FILENO) != 0 &&
         (no_colour == nullptr || *no_colour == '\0');
}

int run(int argc, char** argv) {
  CLI::App app{
      "Runs deque commands on the list- and queue-backed deques and shows "
      "each store's blocks, counters and measured costs after every command. "
      "Reads SCRIPT, or standard input; on a terminal it is interactive "
      "(type help there)."};
  app.set_version_flag("--version", "deque-explore " DEQUE_EXPLORE_VERSION);
  std::string script;
  std::string store = "both";
  std::string colour = "auto";
  bool quiet = false;
  bool json = false;
  explore::Limits limits;
  app.add_option("script", script, "Script file, one command a line")
      ->check(CLI::ExistingFile);
  app.add_option("--store", store, "Which deque to run on")
      ->check(CLI::IsMember({"list", "queue", "both"}))
      ->capture_default_str();
  auto* quiet_flag = app.add_flag(
      "--quiet", quiet,
      "Print only what the commands print: values read, printer output and "
      "errors");
  app.add_flag("--json", json,
               "Write every step as one JSON document to standard output")
      ->excludes(quiet_flag);
  app.add_option("--color", colour, "Colour the changes")
      ->check(CLI::IsMember({"auto", "always", "never"}))
      ->capture_default_str();
  app.add_option("--max-elements", limits.max_elements,
                 "Refuse commands that would make the deque longer")
      ->check(CLI::Range(1U, 100000000U))
      ->capture_default_str();
  app.add_option("--max-copies", limits.max_copies,
                 "Refuse commands for which the queue store would make more "
                 "block copies")
      ->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  const explore::Stores stores = store == "list"    ? explore::Stores::kList
                                 : store == "queue" ? explore::Stores::kQueue
                                                    : explore::Stores::kBoth;
  explore::Interpreter interpreter(stores, limits);

  std::ifstream file;
  if (!script.empty()) {
    file.open(script);
    if (!file) {
      std::cerr << "deque-explore: cannot read " << script << "\n";
      return 2;
    }
  }
  std::istream& in = script.empty() ? std::cin : file;
  const bool interactive = script.empty() && !json && isatty(STDIN_FILENO) != 0;

  std::unique_ptr<explore::JsonTrace> trace;
  std::unique_ptr<explore::TextView> view;
  explore::StepSink* sink = nullptr;
  if (json) {
    trace = std::make_unique<explore::JsonTrace>(std::cout);
    sink = trace.get();
  } else {
    view = std::make_unique<explore::TextView>(
        std::cout,
        explore::ViewOptions{colour_wanted(colour), quiet, !interactive});
    sink = view.get();
  }

  if (interactive) {
    std::cout << "deque-explore " DEQUE_EXPLORE_VERSION
                 ": type help for the commands, quit to leave.\n";
  }
  bool failed = false;
  int line_no = 0;
  for (;;) {
    std::string line;
    if (interactive) {
      char* typed = readline("deque> ");
      if (typed == nullptr) {
        std::cout << "\n";
        break;
      }
      line = typed;
      std::free(typed);  // NOLINT: readline hands over a malloc'd line
      if (line.find_first_not_of(" \t") != std::string::npos) {
        add_history(line.c_str());
      }
    } else if (!read_line(in, line)) {
      break;
    }
    ++line_no;
    std::cout.flush();
    const explore::LineResult result =
        interpreter.run_line(line, line_no, *sink);
    if (!result.ok) {
      failed = true;
      if (view) {
        view->end_command();
      }
      std::cout.flush();
      std::cerr << (interactive ? std::string()
                                : "line " + std::to_string(line_no) + ": ")
                << result.error << "\n";
      continue;
    }
    if (!result.help.empty() && !json) {
      std::cout << result.help;
    }
    if (view) {
      view->end_command();
    }
    if (result.quit) {
      break;
    }
  }
  if (trace) {
    trace->finish();
  }
  std::cout.flush();
  return failed && !interactive ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    // Only running out of memory or a broken stream can get here: the
    // interpreter refuses every bad command itself.
    std::cerr << "deque-explore: " << e.what() << "\n";
    return 2;
  }
}
