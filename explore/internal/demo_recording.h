// The demonstration as explorer steps: the one existing script, run on a
// deque that records each operation, and run on the cost model to count
// its operations before it runs.
//
// Internal to the interpreter (explore/interpreter.cpp): nothing outside
// explore/ includes it.

#ifndef EXPLORE_INTERNAL_DEMO_RECORDING_H
#define EXPLORE_INTERNAL_DEMO_RECORDING_H

#include <cstdint>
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

// ---------------------------------------------------------------------------
// The demonstration, run by the one existing script on a deque that records
// each operation as a step. The script writes its transcript to `out`; each
// piece of text is given to the step it belongs with: a label to the
// operation after it, a value the script prints to the read before it.

template <class Deque>
class DemoRecorder {
 public:
  explicit DemoRecorder(StoreSession<Deque>& session) : session_(session) {}

  void push_front(int& x) { record({OpKind::kPushFront, x, 0}); }
  void push_back(int& x) { record({OpKind::kPushBack, x, 0}); }
  void pop_front() { record({OpKind::kPopFront, 0, 0}); }
  void pop_back() { record({OpKind::kPopBack, 0, 0}); }
  const int& front() {
    record({OpKind::kFront, 0, 0});
    return session_.last_read();
  }
  const int& back() {
    record({OpKind::kBack, 0, 0});
    return session_.last_read();
  }
  const int& operator[](int num) {
    record({OpKind::kGet, 0, static_cast<std::uint32_t>(num)});
    return session_.last_read();
  }
  friend std::ostream& operator<<(std::ostream& out, DemoRecorder& r) {
    const std::string text = r.record({OpKind::kPrint, 0, 0});
    r.steps_.back().second.output += text;
    out << text;
    r.consumed_ += text.size();
    return out;
  }

  std::ostringstream out;

  // The steps, each with the part of the transcript it wrote.
  std::vector<std::pair<Operation, StoreStep>> finish() {
    attribute_pending();
    if (!steps_.empty()) {
      steps_.back().second.output += carry_;
    }
    return std::move(steps_);
  }

 private:
  // Runs op and returns what it printed itself; the step's output is made
  // of the transcript instead.
  std::string record(const Operation& op) {
    attribute_pending();
    StoreStep step = session_.apply(op);
    std::string own = std::move(step.output);
    step.output = std::move(carry_);
    carry_.clear();
    steps_.emplace_back(op, std::move(step));
    read_line_open_ = reads_a_value(op.kind);
    return own;
  }

  // Text written since the last operation. After a read, the script prints
  // the value on the read's line: text up to the first newline finishes
  // it. The rest leads into the next operation.
  void attribute_pending() {
    const std::string all = out.str();
    std::string pending = all.substr(consumed_);
    consumed_ = all.size();
    if (read_line_open_ && !steps_.empty()) {
      const std::size_t nl = pending.find('\n');
      const std::size_t take =
          nl == std::string::npos ? pending.size() : nl + 1;
      steps_.back().second.output += pending.substr(0, take);
      pending.erase(0, take);
      read_line_open_ = nl == std::string::npos;
    }
    carry_ += pending;
  }

  StoreSession<Deque>& session_;
  std::vector<std::pair<Operation, StoreStep>> steps_;
  std::string carry_;
  std::size_t consumed_ = 0;
  bool read_line_open_ = false;
};

template <class Deque>
std::vector<std::pair<Operation, StoreStep>> record_demonstration(
    StoreSession<Deque>& session) {
  DemoRecorder<Deque> recorder(session);
  block_deque::run_demonstration(recorder, recorder.out);
  return recorder.finish();
}

}  // namespace explore::detail

#endif  // EXPLORE_INTERNAL_DEMO_RECORDING_H
