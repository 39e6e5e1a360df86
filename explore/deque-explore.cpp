// deque-explore: run explorer commands on the stores of the store table and
// watch their blocks, counters and costs, step by step.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

// libedit's readline-compatible interface.
#include <editline/readline.h>

#include "explore/interpreter.h"
#include "explore/json_trace.h"
#include "explore/lesson.h"
#include "explore/practice.h"
#include "explore/text_view.h"

#ifndef DEQUE_EXPLORE_VERSION
#define DEQUE_EXPLORE_VERSION "unknown"
#endif

namespace {

// A script read from a file descriptor, one line at a time. A line keeps at
// most kMaxLineLength + 1 characters and the rest of a longer one is dropped,
// so that no input can make a line use unbounded memory: the interpreter
// refuses the long line. A read error is told apart from the end, so that a
// script that cannot be read is never taken for an empty one.
class ScriptReader {
 public:
  enum class Got { kLine, kEnd, kError };

  explicit ScriptReader(int fd) : fd_(fd) {}

  Got next(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
      if (at_ == end_ && !fill()) {
        return error_ != 0 ? Got::kError : any ? Got::kLine : Got::kEnd;
      }
      const char ch = buffer_[at_++];
      any = true;
      if (ch == '\n') {
        return Got::kLine;
      }
      if (line.size() <= explore::kMaxLineLength) {
        line += ch;
      }
    }
  }

  // The errno of the read that failed.
  int error() const { return error_; }

 private:
  bool fill() {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
      if (got > 0) {
        at_ = 0;
        end_ = static_cast<std::size_t>(got);
        return true;
      }
      if (got < 0 && errno == EINTR) {
        continue;
      }
      error_ = got < 0 ? errno : 0;
      return false;
    }
  }

  int fd_;
  int error_ = 0;
  std::array<char, 65536> buffer_{};
  std::size_t at_ = 0;
  std::size_t end_ = 0;
};

// Closes a descriptor this program opened.
struct FdCloser {
  int fd = -1;
  FdCloser() = default;
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  ~FdCloser() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
};

// ---------------------------------------------------------------------------
// The interactive session (libedit).

// Set by Ctrl-C. The handler is installed without SA_RESTART, so the read
// the line editor is waiting in returns, and read_key below gives up the
// line instead of reading on.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void on_interrupt(int /*signal*/) { interrupted = 1; }

// The line editor's way of reading a key: EOF once Ctrl-C was pressed, so
// that readline returns and the line being typed is abandoned.
int read_key(FILE* /*stream*/) {
  for (;;) {
    unsigned char key = 0;
    const ssize_t got = ::read(STDIN_FILENO, &key, 1);
    if (got == 1) {
      return key;
    }
    if (got < 0 && errno == EINTR && interrupted == 0) {
      continue;
    }
    return EOF;
  }
}

// Tab completes a command name at the start of a line, and nothing else:
// no command takes a file name.
char* next_command(const char* text, int state) {
  static std::size_t at = 0;
  if (state == 0) {
    at = 0;
  }
  const std::vector<std::string_view> names = explore::command_names();
  const std::size_t typed = std::strlen(text);
  while (at < names.size()) {
    const std::string_view name = names[at++];
    if (name.substr(0, typed) == text) {
      return strdup(std::string(name).c_str());
    }
  }
  return nullptr;
}

char** complete(const char* text, int start, int /*end*/) {
  rl_attempted_completion_over = 1;  // never fall back to file names
  return start == 0 ? rl_completion_matches(text, next_command) : nullptr;
}

void start_line_editor() {
  rl_catch_signals = 0;
  rl_getc_function = read_key;
  rl_attempted_completion_function = complete;
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
}

// One line typed at the prompt, or nothing at the end of the session:
// Ctrl-D on an empty line. Ctrl-C only ever abandons the line being typed,
// however often it is pressed: a session ends when it is asked to, so that
// the deque is never lost to a key pressed once too often.
bool prompt_line(std::string& line, const char* prompt = "deque> ") {
  for (;;) {
    interrupted = 0;
    char* typed = readline(prompt);
    const bool was_interrupted = interrupted != 0;
    if (typed != nullptr) {
      line = typed;
      std::free(typed);  // NOLINT: readline hands over a malloc'd line
    }
    if (!was_interrupted) {
      return typed != nullptr;
    }
    std::cout << "\n(line abandoned; Ctrl-D on an empty line or quit leaves)\n";
  }
}

// ---------------------------------------------------------------------------

// Says once, on standard error, that standard output could not be written,
// with the reason the system gave.
bool output_lost() {
  std::cout.flush();
  if (std::cout) {
    return false;
  }
  const int error = errno;
  std::cerr << "deque-explore: cannot write to standard output"
            << (error != 0 ? std::string(": ") + std::strerror(error) : "")
            << "\n";
  return true;
}

// The terminal's width in columns, or 0 when standard output is none.
std::size_t terminal_width() {
  struct winsize size {};
  if (isatty(STDOUT_FILENO) == 0 ||
      ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
    return 0;
  }
  return size.ws_col;
}

bool colour_wanted(const std::string& when) {
  if (when != "auto") {
    return when == "always";
  }
  const char* no_colour = std::getenv("NO_COLOR");
  return isatty(STDOUT_FILENO) != 0 &&
         (no_colour == nullptr || *no_colour == '\0');
}

// What the command line asked for.
struct Options {
  std::string script;  // empty: standard input
  std::string lesson;  // a lesson file, "demo" for the built-in one
  std::optional<std::uint32_t> practice;  // the first practice lesson's seed
  std::string store = "all";
  std::string colour = "auto";
  bool quiet = false;
  bool json = false;
  bool each = false;
  std::size_t width = terminal_width();
  explore::Limits limits;
};

void add_limit_options(CLI::App& app, explore::Limits& limits) {
  app.add_option("--max-elements", limits.max_elements,
                 "Refuse commands that would make the deque longer")
      ->check(CLI::Range(1U, 100000000U))
      ->capture_default_str();
  app.add_option("--max-copies", limits.max_copies,
                 "Refuse commands for which the queue store would make more "
                 "block copies")
      ->check(CLI::Range(std::uint64_t{0}, std::uint64_t{1000000000000}))
      ->capture_default_str();
  app.add_option("--max-script-operations", limits.max_script_operations,
                 "Refuse commands once the script has run this many "
                 "operations in all")
      ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{10000000000}))
      ->capture_default_str();
  app.add_option("--max-script-copies", limits.max_script_copies,
                 "Refuse commands once the queue store would have made this "
                 "many block copies in all")
      ->check(CLI::Range(std::uint64_t{0}, std::uint64_t{10000000000000}))
      ->capture_default_str();
}

void add_options(CLI::App& app, Options& o) {
  app.set_version_flag("--version", "deque-explore " DEQUE_EXPLORE_VERSION);
  auto* script_option =
      app.add_option("script", o.script, "Script file, one command a line")
          ->check(CLI::ExistingFile);
  app.add_option("--lesson", o.lesson,
                 "Play a lesson (docs/lessons.md): its slides, and its "
                 "questions asked on standard input before each step; demo "
                 "plays the demonstration's tour. With --json, write its "
                 "trace")
      ->excludes(script_option);
  app.add_option("--practice", o.practice,
                 "Practise: lessons of one question each on a random script, "
                 "answered by the engine, from lesson SEED on, one after "
                 "another until standard input ends")
      ->type_name("SEED")
      ->excludes(script_option)
      ->excludes("--lesson");
  const CLI::Validator known_stores(
      [](const std::string& names) {
        return explore::parse_stores(names)
                   ? std::string()
                   : "unknown store selection " + names + " (" +
                         explore::selection_names() + ")";
      },
      "STORE", "");
  auto* store_option =
      app.add_option("--store", o.store,
                     "Which stores to run on: " + explore::store_names() +
                         ", both (list and queue) or all (every store)")
          ->check(known_stores)
          ->capture_default_str();
  app.add_option("--stores", o.store,
                 "The stores to run on, separated by commas (" +
                     explore::store_names(", ") + ")")
      ->check(known_stores)
      ->excludes(store_option);
  auto* quiet_flag = app.add_flag(
      "--quiet", o.quiet,
      "Print only what the commands print: values read, printer output and "
      "errors");
  auto* json_flag =
      app.add_flag("--json", o.json,
                   "Write every step as one JSON document to standard output")
          ->excludes(quiet_flag)
          ->excludes("--practice");
  app.add_flag("--each", o.each,
               "Draw every operation of a command as its own picture, with "
               "the slot it read, the value a pop removed and the links "
               "walked or blocks rotated")
      ->excludes(quiet_flag)
      ->excludes(json_flag);
  app.add_option("--width", o.width,
                 "Wrap rule lines and help at this many columns (0: never; "
                 "default: the terminal's width, or 0 when not a terminal)")
      ->check(CLI::Range(std::size_t{0}, std::size_t{10000}));
  app.add_option("--color", o.colour, "Colour the changes")
      ->check(CLI::IsMember({"auto", "always", "never"}))
      ->capture_default_str();
  add_limit_options(app, o.limits);
}

// Where the script comes from: the file named, or standard input.
class ScriptSource {
 public:
  explicit ScriptSource(const std::string& script)
      : name_(script.empty() ? "standard input" : script) {
    if (!script.empty()) {
      file_.fd = ::open(script.c_str(), O_RDONLY | O_CLOEXEC);
      open_error_ = file_.fd < 0 ? errno : 0;
    }
  }
  // The errno of an open that failed, or 0.
  int open_error() const { return open_error_; }
  int fd() const { return file_.fd >= 0 ? file_.fd : STDIN_FILENO; }
  // Says on standard error that the script cannot be read; returns the
  // exit status for it.
  int cannot_read(int error) const {
    std::cout.flush();
    std::cerr << "deque-explore: cannot read " << name_ << ": "
              << std::strerror(error) << "\n";
    return 2;
  }

 private:
  std::string name_;
  FdCloser file_;
  int open_error_ = 0;
};

// Where the steps go: the JSON trace, or the text view.
class Sink {
 public:
  Sink(const Options& o, const explore::StoreSelection& stores,
       bool interactive) {
    if (o.json) {
      trace_ = std::make_unique<explore::JsonTrace>(std::cout, stores);
    } else {
      view_ = std::make_unique<explore::TextView>(
          std::cout, explore::ViewOptions{colour_wanted(o.colour), o.quiet,
                                          !interactive, o.each, o.width});
    }
  }
  explore::StepSink& steps() {
    return trace_ ? static_cast<explore::StepSink&>(*trace_) : *view_;
  }
  // The command's steps are all in: the view draws them.
  void end_command() {
    if (view_) {
      view_->end_command();
    }
  }
  void finish() {
    if (trace_) {
      trace_->finish();
    }
  }

 private:
  std::unique_ptr<explore::JsonTrace> trace_;
  std::unique_ptr<explore::TextView> view_;
};

// Runs every line of the script, or every line typed, through the
// interpreter. Returns the exit status.
int run_lines(explore::Interpreter& interpreter, const ScriptSource& source,
              Sink& sink, bool interactive, const Options& options) {
  ScriptReader in(source.fd());
  if (interactive) {
    start_line_editor();
    std::cout << "deque-explore " DEQUE_EXPLORE_VERSION
                 ": type help for the commands, quit to leave.\n";
  }
  bool failed = false;
  int line_no = 0;
  for (;;) {
    if (output_lost()) {
      return 2;
    }
    std::string line;
    if (interactive) {
      if (!prompt_line(line)) {
        std::cout << "\n";
        break;
      }
    } else if (const ScriptReader::Got got = in.next(line);
               got != ScriptReader::Got::kLine) {
      if (got == ScriptReader::Got::kError) {
        return source.cannot_read(in.error());
      }
      break;
    }
    ++line_no;
    const explore::LineResult result =
        interpreter.run_line(line, line_no, sink.steps());
    // Only lines that ran go to the history: a refused one is retyped, not
    // recalled.
    if (interactive && result.ok &&
        line.find_first_not_of(" \t") != std::string::npos) {
      add_history(line.c_str());
    }
    if (!result.ok) {
      failed = true;
      sink.end_command();
      std::cout.flush();
      std::cerr << (interactive ? std::string()
                                : "line " + std::to_string(line_no) + ": ")
                << result.error << "\n";
      continue;
    }
    // Help is wrapped to the width the pictures use.
    if (!result.help.empty() && !options.json) {
      std::cout << explore::help_text(options.width);
    }
    sink.end_command();
    if (result.quit) {
      break;
    }
  }
  sink.finish();
  if (output_lost()) {
    return 2;
  }
  return failed && !interactive ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Lessons.

// The exit status of a lesson whose questions were not all answered, the
// answers having run out.
constexpr int kUnanswered = 3;

// A lesson's text: the built-in one, or the file's, whole.
bool read_lesson(const std::string& name, std::string& text) {
  if (name == "demo") {
    text = std::string(explore::demonstration_lesson());
    return true;
  }
  std::ifstream in(name, std::ios::binary);
  if (!in.is_open()) {
    return false;
  }
  std::ostringstream whole;
  whole << in.rdbuf();
  text = whole.str();
  return static_cast<bool>(in) || in.eof();
}

std::string said(const std::vector<std::int64_t>& numbers) {
  std::string text;
  for (const std::int64_t n : numbers) {
    text += (text.empty() ? "" : " ") + std::to_string(n);
  }
  return text;
}

// The answers the engine computed, as "4", or "list 0, queue 4, ring 0".
std::string computed(const explore::Question& q) {
  if (q.store != "all") {
    return std::to_string(q.answers.at(0).second);
  }
  std::string text;
  for (const auto& [store, answer] : q.answers) {
    text += (text.empty() ? "" : ", ") + std::string(store) + " " +
            std::to_string(answer);
  }
  return text;
}

// A lesson played on the terminal: each question asked before its step,
// marked after it, scored once, and summed up at the end.
class LessonPlayer {
 public:
  LessonPlayer(const Options& o, const explore::StoreSelection& stores,
               bool interactive)
      : options_(o),
        stores_(stores),
        interactive_(interactive),
        view_(std::cout, explore::ViewOptions{colour_wanted(o.colour), o.quiet,
                                              true, o.each, o.width}) {}

  int play(const std::string& lesson) {
    const explore::LessonCheck check =
        explore::check_lesson(lesson, stores_, options_.limits);
    if (!check.refused.empty()) {
      std::cout.flush();
      for (const auto& [line_no, result] : check.refused) {
        std::cerr << "line " << line_no << ": " << result.error << "\n";
      }
      std::cerr << "deque-explore: the lesson was not played\n";
      return 1;
    }
    run(lesson);
    if (read_error_ != 0) {
      return read_failed();
    }
    const bool all_answered = summary(check.questions);
    if (output_lost()) {
      return 2;
    }
    return all_answered ? 0 : kUnanswered;
  }

  // Practice lessons from `seed` on, until the answers end; the score so
  // far after each. Ending the input ends practice: it is not a failure.
  int practise(std::uint32_t seed) {
    std::size_t right = 0;
    std::size_t asked = 0;
    for (;; ++seed) {
      given_.clear();
      right_.clear();
      run(explore::practice_lesson(seed, stores_));
      if (read_error_ != 0) {
        return read_failed();
      }
      for (const auto& marked : right_) {
        right += marked.second ? 1 : 0;
        ++asked;
      }
      if (ended_) {
        break;
      }
      std::cout << "practice: " << right << " of " << asked
                << " right; next, lesson " << seed + 1 << "\n";
    }
    std::cout << "\npractice ended: " << right << " of " << asked << " right\n";
    return output_lost() ? 2 : 0;
  }

 private:
  void run(const std::string& lesson) {
    if (interactive_ && !editing_) {
      start_line_editor();
      editing_ = true;
    }
    explore::LessonHooks hooks;
    hooks.before = [&](const explore::Step& slide) { return show(slide); };
    hooks.after_line = [&](int line_no, const explore::LineResult& result) {
      after_line(line_no, result);
    };
    (void)explore::run_lesson(lesson, stores_, options_.limits, last_, hooks);
  }

  int read_failed() const {
    std::cout.flush();
    std::cerr << "deque-explore: cannot read standard input: "
              << std::strerror(read_error_) << "\n";
    return 2;
  }

  // Keeps the last step that asked questions, for marking them.
  struct Capture : explore::StepSink {
    explore::StepSink& view;
    std::optional<explore::Step> asked;
    Capture(explore::StepSink& v, std::optional<explore::Step> a)
        : view(v), asked(std::move(a)) {}
    void step(const explore::Step& step) override {
      if (!step.questions.empty()) {
        asked = step;
      }
      view.step(step);
    }
  };

  // The slide's title and caption, then its questions, each answered.
  bool show(const explore::Step& slide) {
    if (!slide.title.empty()) {
      std::cout << "\n== " << slide.title << "\n";
    }
    if (!slide.caption.empty()) {
      std::cout << slide.caption << "\n";
    }
    for (const explore::Question& q : slide.questions) {
      if (!ask(q)) {
        return false;
      }
    }
    return true;
  }

  // Asks until the answer is of the form asked for; false when the input
  // ends first.
  bool ask(const explore::Question& q) {
    const std::size_t wanted = q.store == "all" ? stores_.size() : 1;
    std::cout << "? " << q.ask << "\n";
    if (!q.choices.empty()) {
      std::cout << "  choices: " << said(q.choices) << "\n";
    }
    std::string form = wanted == 1 ? "a number" : "a number for each of";
    if (wanted > 1) {
      for (const explore::StoreRow* row : stores_) {
        form += " " + std::string(row->name);
      }
    }
    if (wanted > 1) {
      std::cout << "  (" << form << ", in that order)\n";
    }
    for (;;) {
      std::string line;
      if (!read_answer(line)) {
        return false;
      }
      std::istringstream words(line);
      std::vector<std::int64_t> numbers;
      std::string word;
      bool numeric = true;
      while (words >> word) {
        std::int64_t n = 0;
        const char* end = word.data() + word.size();
        const auto [ptr, ec] = std::from_chars(word.data(), end, n);
        numeric = numeric && ec == std::errc() && ptr == end;
        numbers.push_back(n);
      }
      const bool chosen =
          std::all_of(numbers.begin(), numbers.end(), [&](std::int64_t n) {
            return q.choices.empty() ||
                   std::find(q.choices.begin(), q.choices.end(), n) !=
                       q.choices.end();
          });
      if (numeric && numbers.size() == wanted && chosen) {
        given_[q.line] = numbers;
        return true;
      }
      std::cout << "  answer with " << form
                << (q.choices.empty() ? "" : ", from the choices") << "\n";
    }
  }

  bool read_answer(std::string& line) {
    if (ended_) {
      return false;
    }
    std::cout.flush();
    if (interactive_) {
      ended_ = !prompt_line(line, "answer> ");
      if (ended_) {
        std::cout << "\n";
      }
      return !ended_;
    }
    const ScriptReader::Got got = answers_.next(line);
    if (got != ScriptReader::Got::kLine) {
      ended_ = true;
      read_error_ = got == ScriptReader::Got::kError ? answers_.error() : 0;
      std::cout << "answer> (the answers have run out)\n";
      return false;
    }
    std::cout << "answer> " << line << "\n";
    return true;
  }

  void after_line(int line_no, const explore::LineResult& result) {
    if (!result.ok) {
      view_.end_command();
      std::cout.flush();
      std::cerr << "line " << line_no << ": " << result.error << "\n";
      return;
    }
    if (!result.help.empty()) {
      std::cout << explore::help_text(options_.width);
    }
    view_.end_command();
    if (!last_.asked) {
      return;
    }
    const explore::Step step = std::move(*last_.asked);
    last_.asked.reset();
    for (const explore::Question& q : step.questions) {
      mark(q, step);
    }
  }

  // Right, or wrong with the engine's own sentence for each store missed.
  void mark(const explore::Question& q, const explore::Step& step) {
    const std::vector<std::int64_t>& given = given_.at(q.line);
    std::string why;
    for (std::size_t i = 0; i < q.answers.size(); ++i) {
      if (given.at(i) == q.answers[i].second) {
        continue;
      }
      for (const explore::StoreStep& s : step.stores) {
        if (s.store == q.answers[i].first && !s.note.empty()) {
          why += "\n  the " + std::string(s.store) + " store: " + s.note;
        }
      }
    }
    right_[q.line] = why.empty();
    if (why.empty()) {
      std::cout << "right: " << computed(q) << "\n";
    } else {
      std::cout << "wrong: it was " << computed(q) << ", not " << said(given)
                << why << "\n";
    }
  }

  // Every question of the lesson, marked; true when all were answered.
  bool summary(const std::vector<explore::Question>& questions) {
    std::cout << "\n== summary\n";
    std::size_t right = 0;
    std::size_t unanswered = 0;
    for (const explore::Question& q : questions) {
      std::cout << "line " << q.line << ": " << q.ask << " ";
      const auto marked = right_.find(q.line);
      if (marked == right_.end()) {
        ++unanswered;
        std::cout << "unanswered (it was " << computed(q) << ")\n";
      } else if (marked->second) {
        ++right;
        std::cout << "right (" << computed(q) << ")\n";
      } else {
        std::cout << "wrong (" << said(given_.at(q.line)) << "; it was "
                  << computed(q) << ")\n";
      }
    }
    std::cout << "score: " << right << " of " << questions.size() << " right";
    if (unanswered > 0) {
      std::cout << ", " << unanswered << " unanswered";
    }
    std::cout << "\n";
    return unanswered == 0;
  }

  const Options& options_;
  const explore::StoreSelection& stores_;
  bool interactive_;
  explore::TextView view_;
  Capture last_{view_, {}};
  ScriptReader answers_{STDIN_FILENO};
  bool ended_ = false;
  bool editing_ = false;  // the line editor has started
  int read_error_ = 0;
  std::map<int, std::vector<std::int64_t>> given_;
  std::map<int, bool> right_;
};

// --lesson: the lesson played, or with --json its trace written.
int run_lesson_option(const Options& o, const explore::StoreSelection& stores) {
  std::string lesson;
  if (!read_lesson(o.lesson, lesson)) {
    std::cerr << "deque-explore: cannot read " << o.lesson << ": "
              << std::strerror(errno) << "\n";
    return 2;
  }
  if (o.json) {
    explore::JsonTrace trace(std::cout, stores);
    explore::LessonHooks hooks;
    hooks.after_line = [](int line_no, const explore::LineResult& result) {
      if (!result.ok) {
        std::cout.flush();
        std::cerr << "line " << line_no << ": " << result.error << "\n";
      }
    };
    const bool ok = explore::run_lesson(lesson, stores, o.limits, trace, hooks);
    trace.finish();
    return output_lost() ? 2 : ok ? 0 : 1;
  }
  LessonPlayer player(o, stores, isatty(STDIN_FILENO) != 0);
  return player.play(lesson);
}

int run(int argc, char** argv) {
  CLI::App app{
      "Runs deque commands on the block stores and shows each store's "
      "blocks, counters and measured costs after every command. "
      "Reads SCRIPT, or standard input; on a terminal it is interactive "
      "(type help there)."};
  Options options;
  add_options(app, options);
  // Not CLI11_PARSE: --help and --version write to standard output, and a
  // failed write there must be reported as in every other mode.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    return output_lost() ? 2 : status;
  }

  // CLI11 has checked the name already.
  const explore::StoreSelection stores = *explore::parse_stores(options.store);
  if (!options.lesson.empty()) {
    return run_lesson_option(options, stores);
  }
  if (options.practice) {
    LessonPlayer player(options, stores, isatty(STDIN_FILENO) != 0);
    return player.practise(*options.practice);
  }
  explore::Interpreter interpreter(stores, options.limits);
  const ScriptSource source(options.script);
  if (source.open_error() != 0) {
    return source.cannot_read(source.open_error());
  }
  const bool interactive =
      options.script.empty() && !options.json && isatty(STDIN_FILENO) != 0;
  Sink sink(options, stores, interactive);
  return run_lines(interpreter, source, sink, interactive, options);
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
