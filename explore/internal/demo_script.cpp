// The demonstration written out as a script of the explorer's commands.

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "explore/internal/command_table.h"
#include "explore/internal/demo_recording.h"
#include "list/deque.h"

namespace explore::detail {
namespace {

// One line of the script being written: a command, perhaps a range or a
// count of several operations, or a comment.
struct Line {
  Operation first;
  std::uint64_t count = 0;  // operations; 0 for a comment
  int last_value = 0;
  std::string comment;
};

// The deque interface the demonstration uses, recording each operation
// (run on a real deque, so that every read is of a real element) and the
// transcript's text between them.
class ScriptWriter {
 public:
  void push_front(int& x) { add({OpKind::kPushFront, x, 0}), q_.push_front(x); }
  void push_back(int& x) { add({OpKind::kPushBack, x, 0}), q_.push_back(x); }
  void pop_front() { add({OpKind::kPopFront, 0, 0}), q_.pop_front(); }
  void pop_back() { add({OpKind::kPopBack, 0, 0}), q_.pop_back(); }
  int front() { return add({OpKind::kFront, 0, 0}), q_.front(); }
  int back() { return add({OpKind::kBack, 0, 0}), q_.back(); }
  int operator[](int num) {
    return add({OpKind::kGet, 0, static_cast<std::uint32_t>(num)}), q_[num];
  }
  // What is written onto a print in the same expression (`out << q <<
  // "===End of Q\n"`) closes that print, so it goes to the trailer and
  // stays with the print's stage, not with the stage of what follows.
  friend std::ostream& operator<<(std::ostream& /*out*/, ScriptWriter& w) {
    w.add({OpKind::kPrint, 0, 0});
    return w.trailer_;
  }

  std::ostringstream out;
  StageTracker stages;

  std::string finish() {
    take_text();  // what closes the last stage
    std::string script =
        "# The demonstration, as the commands it runs: each stage under its\n"
        "# name, the transcript's own words as comments.\n";
    for (const Line& line : lines_) {
      if (line.count == 0) {
        script += line.comment + "\n";
        continue;
      }
      std::string text = describe(line.first);
      if (line.count > 1 && (line.first.kind == OpKind::kPushFront ||
                             line.first.kind == OpKind::kPushBack)) {
        text += ".." + std::to_string(line.last_value);
      } else if (line.count > 1) {
        text += " " + std::to_string(line.count);
      }
      script += text + "\n";
    }
    return script;
  }

 private:
  void add(const Operation& op) {
    // The last print's trailer ends the stage it is in: it comes before
    // the next stage's heading.
    comments(trailer_.str());
    trailer_.str("");
    const char* stage = stages.next(changes_the_deque(op.kind));
    if (stage != stage_) {
      comment(std::string("# -- ") + stage + " --");
      stage_ = stage;
    }
    take_text();
    after_read_ = reads_a_value(op.kind);

    Line* last = lines_.empty() ? nullptr : &lines_.back();
    const bool pushes =
        op.kind == OpKind::kPushFront || op.kind == OpKind::kPushBack;
    const bool pops =
        op.kind == OpKind::kPopFront || op.kind == OpKind::kPopBack;
    if (last != nullptr && last->count > 0 && last->first.kind == op.kind) {
      // A range runs in loop order from its first value: step +1 or -1.
      const int step = last->count == 1 ? op.value - last->first.value
                       : last->last_value - last->first.value < 0 ? -1
                                                                  : 1;
      if (pushes && (step == 1 || step == -1) &&
          op.value == last->last_value + step) {
        ++last->count;
        last->last_value = op.value;
        return;
      }
      if (pops) {
        ++last->count;
        return;
      }
    }
    lines_.push_back({op, 1, op.value, ""});
  }
  // Text written since the last operation, as comments: after a read, the
  // rest of its line is the value it read; what follows labels what comes
  // next.
  void take_text() {
    comments(trailer_.str());
    trailer_.str("");
    std::string text = out.str().substr(consumed_);
    consumed_ = out.str().size();
    if (after_read_) {
      const std::size_t nl = text.find('\n');
      text.erase(0, nl == std::string::npos ? text.size() : nl + 1);
      after_read_ = false;
    }
    comments(text);
  }
  void comments(const std::string& text) {
    std::istringstream labels(text);
    for (std::string label; std::getline(labels, label);) {
      if (label.find_first_not_of(' ') != std::string::npos) {
        comment("# " + label.substr(0, label.find_last_not_of(' ') + 1));
      }
    }
  }
  void comment(std::string text) {
    lines_.push_back({{}, 0, 0, std::move(text)});
  }

  list_backed::Deque q_;
  std::ostringstream trailer_;
  std::vector<Line> lines_;
  const char* stage_ = "";
  std::size_t consumed_ = 0;
  bool after_read_ = false;
};

}  // namespace

std::string demonstration_script() {
  ScriptWriter writer;
  block_deque::run_demonstration(
      writer, writer.out,
      [&](block_deque::Stage stage, const ScriptWriter& /*q*/) {
        writer.stages.reached(stage);
      });
  return writer.finish();
}

}  // namespace explore::detail
