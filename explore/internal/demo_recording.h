// The demonstration as explorer steps: the one existing script, run on a
// deque that records each operation, and run on the cost model to count
// its operations before it runs.
//
// Internal to the interpreter (explore/interpreter.cpp): nothing outside
// explore/ includes it.

#ifndef EXPLORE_INTERNAL_DEMO_RECORDING_H
#define EXPLORE_INTERNAL_DEMO_RECORDING_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "explore/internal/operation.h"
#include "explore/internal/store_session.h"
#include "shared/demonstration.h"

namespace explore::detail {

// The deque interface the demonstration script uses, passed on to q and
// counted: each call is one of the explorer's operations.
template <class Deque>
struct OperationCounter {
  Deque& q;
  std::uint64_t operations = 0;

  void push_front(int& x) { ++operations, q.push_front(x); }
  void push_back(int& x) { ++operations, q.push_back(x); }
  void pop_front() { ++operations, q.pop_front(); }
  void pop_back() { ++operations, q.pop_back(); }
  int front() { return ++operations, q.front(); }
  int back() { return ++operations, q.back(); }
  int operator[](int num) { return ++operations, q[num]; }
  friend std::ostream& operator<<(std::ostream& out, OperationCounter& c) {
    ++c.operations;
    return out << c.q;
  }
};

// The script's stages in the order it reaches them, each with the name a
// face shows. A stage's steps are the operations that lead to it and the
// reads and prints that show it, up to the next operation that changes the
// deque.
struct StageName {
  block_deque::Stage stage;
  const char* name;
};
inline constexpr std::array<StageName, 9> kStages{{
    {block_deque::Stage::kInitialFill, "the initial fill"},
    {block_deque::Stage::kFirstFiveDeleted, "the first five deleted"},
    {block_deque::Stage::kLastOneDeleted, "the last one deleted"},
    {block_deque::Stage::kTwelveMoreFromFront, "twelve more from the front"},
    {block_deque::Stage::kTwelveMoreFromBack, "twelve more from the back"},
    {block_deque::Stage::kRefilled, "refilled"},
    {block_deque::Stage::kEmptied, "emptied"},
    {block_deque::Stage::kRefilledAgain, "refilled again"},
    {block_deque::Stage::kEmptiedAgain, "emptied again"},
}};

// Which stage each operation of the script belongs to, told as they come.
class StageTracker {
 public:
  // The stage of the next operation; `changes` when it changes the deque.
  const char* next(bool changes) {
    if (changes && reached_) {
      ++at_;
      reached_ = false;
    }
    return kStages.at(at_).name;
  }
  // The script says it has reached `stage`.
  void reached(block_deque::Stage stage) {
    // The stages come in the table's order, or the table is wrong.
    if (kStages.at(at_).stage != stage) {
      std::abort();
    }
    reached_ = true;
  }

 private:
  std::size_t at_ = 0;
  bool reached_ = false;
};

inline bool changes_the_deque(OpKind kind) {
  return kind == OpKind::kPushFront || kind == OpKind::kPushBack ||
         kind == OpKind::kPopFront || kind == OpKind::kPopBack;
}

// ---------------------------------------------------------------------------
// The demonstration, run by the one existing script on a deque that records
// each operation as a step on every session at once. The script writes its
// transcript to `out`; each piece of text is given to the step it belongs
// with: a label to the operation after it, a value the script prints to the
// read before it. A step is handed on once its text is complete, before the
// next operation runs, so that the stores are then as the step left them.

class DemoRecorder {
 public:
  // The operation, the name of its stage, and its step on every store.
  using HandOn = std::function<void(const Operation&, const char*,
                                    std::vector<StoreStep>&&)>;

  DemoRecorder(const std::vector<std::unique_ptr<StoreSessionBase>>& sessions,
               HandOn hand_on)
      : sessions_(sessions), hand_on_(std::move(hand_on)) {}

  void push_front(int& x) { record({OpKind::kPushFront, x, 0}); }
  void push_back(int& x) { record({OpKind::kPushBack, x, 0}); }
  void pop_front() { record({OpKind::kPopFront, 0, 0}); }
  void pop_back() { record({OpKind::kPopBack, 0, 0}); }
  const int& front() { return record({OpKind::kFront, 0, 0}); }
  const int& back() { return record({OpKind::kBack, 0, 0}); }
  const int& operator[](int num) {
    return record({OpKind::kGet, 0, static_cast<std::uint32_t>(num)});
  }
  // Each store's printer writes its own text, straight into its step.
  friend std::ostream& operator<<(std::ostream& out, DemoRecorder& r) {
    r.record({OpKind::kPrint, 0, 0});
    return out;
  }

  std::ostringstream out;
  StageTracker stages;

  // Hands on the last step, with the text written after it.
  void finish() {
    attribute_pending();
    for (StoreStep& step : pending_) {
      step.output += carry_;
    }
    hand_on_pending();
  }

 private:
  // Runs op on every store and returns the value it read.
  const int& record(const Operation& op) {
    attribute_pending();
    hand_on_pending();
    for (const auto& session : sessions_) {
      StoreStep step = session->apply(op);
      // A read's value reaches the transcript through the script's own
      // text; a printer's text is the store's own.
      step.output = carry_ + (op.kind == OpKind::kPrint ? step.output : "");
      pending_.push_back(std::move(step));
    }
    carry_.clear();
    pending_op_ = op;
    pending_stage_ = stages.next(changes_the_deque(op.kind));
    read_line_open_ = reads_a_value(op.kind);
    return sessions_.front()->last_read();
  }

  void hand_on_pending() {
    if (!pending_.empty()) {
      hand_on_(pending_op_, pending_stage_, std::move(pending_));
      pending_.clear();
    }
  }

  // Text written since the last operation. After a read, the script prints
  // the value on the read's line: text up to the first newline finishes
  // it. The rest leads into the next operation.
  void attribute_pending() {
    const std::string all = out.str();
    std::string text = all.substr(consumed_);
    consumed_ = all.size();
    if (read_line_open_ && !pending_.empty()) {
      const std::size_t nl = text.find('\n');
      const std::size_t take = nl == std::string::npos ? text.size() : nl + 1;
      for (StoreStep& step : pending_) {
        step.output += text.substr(0, take);
      }
      text.erase(0, take);
      read_line_open_ = nl == std::string::npos;
    }
    carry_ += text;
  }

  const std::vector<std::unique_ptr<StoreSessionBase>>& sessions_;
  HandOn hand_on_;
  Operation pending_op_;
  const char* pending_stage_ = "";
  std::vector<StoreStep> pending_;
  std::string carry_;
  std::size_t consumed_ = 0;
  bool read_line_open_ = false;
};

inline void record_demonstration(
    const std::vector<std::unique_ptr<StoreSessionBase>>& sessions,
    const DemoRecorder::HandOn& hand_on) {
  DemoRecorder recorder(sessions, hand_on);
  block_deque::run_demonstration(
      recorder, recorder.out,
      [&](block_deque::Stage stage, const DemoRecorder& /*q*/) {
        recorder.stages.reached(stage);
      });
  recorder.finish();
}

// The demonstration as a script of commands that the interpreter accepts
// and runs as the same operations: each stage under a comment with its
// name, pushes of consecutive values as one range, pops at one end as one
// count, and the transcript's labels as comments where they are written.
std::string demonstration_script();

}  // namespace explore::detail

#endif  // EXPLORE_INTERNAL_DEMO_RECORDING_H
