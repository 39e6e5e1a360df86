// One real store, run one operation at a time. The store tells the session's
// recorder what it does while the operation runs; the session adds what it
// read, wrote and removed, and the step's cost and sentence are told from
// those events. The session is also the store's StoreState: it reads the
// blocks without disturbing them.
//
// Internal to the interpreter (explore/interpreter.cpp and
// explore/store_table.cpp): nothing outside explore/ includes it.

#ifndef EXPLORE_INTERNAL_STORE_SESSION_H
#define EXPLORE_INTERNAL_STORE_SESSION_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "explore/internal/narration.h"
#include "explore/internal/operation.h"
#include "explore/internal/recorder.h"
#include "explore/step.h"

namespace explore::detail {

using block_deque::DequeCounters;

// What the interpreter needs of a session, whichever store it runs.
class StoreSessionBase : public StoreState {
 public:
  virtual StoreStep apply(const Operation& op) = 0;
  // The store's part of a refused command's step: the deque as it is.
  virtual StoreStep unchanged() const = 0;
  // The value the last front, back or get read.
  virtual const int& last_read() const = 0;
  // The first broken invariant of the deque or of its record, or "".
  virtual std::string broken_invariant() const = 0;
};

// Policy is one store's row (explore/internal/list_store.h, say): its deque
// type, how to read its blocks, and its sentences.
template <class Policy>
class StoreSession final : public StoreSessionBase {
  using Deque = typename Policy::Deque;

 public:
  StoreSession() { q_.block_store().set_listener(&recorder_); }

  StoreStep apply(const Operation& op) override {
    StoreStep step;
    step.store = Policy::kName;
    step.before = q_.counters();
    step.layout_before = Policy::layout(q_);
    StepFacts facts;
    facts.op = op;
    facts.before = step.before;
    facts.len_in_head = q_.empty() ? 0 : q_.len_in_head();

    recorder_.begin();
    // A pop's value leaves before its block may be discarded.
    if (op.kind == OpKind::kPopFront || op.kind == OpKind::kPopBack) {
      const bool front = op.kind == OpKind::kPopFront;
      step.at =
          reach(front ? 0 : q_.size() - 1, front ? q_.front() : q_.back());
      recorder_.slot_event(EventKind::kValueRemoved, step.at->block,
                           step.at->slot, step.at->value);
    }
    if (op.kind == OpKind::kReset && !q_.empty()) {
      recorder_.all_discarded();
    }
    std::ostringstream printed;
    perform(q_, op, last_read_, printed);
    q_.block_store().set_listener(&recorder_);  // a reset replaces the store

    // What the operation read or wrote, where the engine's own mapping puts
    // its position now.
    if (const std::optional<std::uint32_t> pos = position(op)) {
      const bool written = writes(op.kind);
      step.at = reach(*pos, written ? op.value : last_read_);
      recorder_.slot_event(
          written ? EventKind::kSlotWritten : EventKind::kSlotRead,
          step.at->block, step.at->slot, step.at->value);
    }
    step.events = recorder_.finish();
    // Where each added block's pointer went, read once the step is done:
    // a step adds at most one block at each end, and moves no pointer after.
    for (Event& e : step.events) {
      if (e.kind == EventKind::kBlockAdded) {
        if (const std::optional<std::uint32_t> k =
                recorder_.number_of(e.block)) {
          e.pointer_slot = Policy::pointer_slot(q_, *k);
        }
      }
    }
    step.counters = q_.counters();
    step.layout = Policy::layout(q_);
    step.cost = cost_of(step.events);

    if (op.kind == OpKind::kPrint) {
      step.output = printed.str();
    } else if (op.kind == OpKind::kSize) {
      step.output = std::to_string(step.before.len) + "\n";
    } else if (reads_a_value(op.kind)) {
      step.output = std::to_string(last_read_) + "\n";
    }
    facts.after = step.counters;
    facts.cost = step.cost;
    facts.at = step.at;
    read_events(step.events, facts);
    const Sentences sentences{
        [this](const StepFacts& f) { return Policy::reach(f, q_); },
        [this](const StepFacts& f) { return Policy::end_work(f, q_); },
        [this](const StepFacts& f) { return Policy::print(f, q_); }};
    step.note = narrate(facts, sentences);
    step.state = this;
    return step;
  }

  StoreStep unchanged() const override {
    StoreStep step;
    step.store = Policy::kName;
    step.before = step.counters = q_.counters();
    step.layout_before = step.layout = Policy::layout(q_);
    step.state = this;
    return step;
  }

  const int& last_read() const override { return last_read_; }

  std::string broken_invariant() const override {
    std::string broken = q_.broken_invariant();
    if (broken.empty() && recorder_.blocks() != q_.counters().num_blocks) {
      broken = "the record of the " + std::string(Policy::kName) +
               " store's blocks disagrees with the store";
    }
    return broken;
  }

  DequeCounters counters() const override { return q_.counters(); }
  Layout layout() const override { return Policy::layout(q_); }
  BlockSnapshot block(std::uint32_t k) const override {
    return snapshot(k, Policy::block(q_, k));
  }
  std::optional<std::uint32_t> number_of(BlockId id) const override {
    return recorder_.number_of(id);
  }
  void for_each_block(
      const std::function<void(const BlockSnapshot&)>& f) const override {
    std::uint32_t k = 0;
    Policy::for_each_block(q_, [&](const auto& block) {
      f(snapshot(k, block));
      ++k;
    });
  }

 private:
  static bool writes(OpKind kind) {
    return kind == OpKind::kPushFront || kind == OpKind::kPushBack ||
           kind == OpKind::kSet;
  }
  // The position an operation read or wrote, after it ran.
  std::optional<std::uint32_t> position(const Operation& op) const {
    switch (op.kind) {
      case OpKind::kPushFront:
      case OpKind::kFront:
        return 0;
      case OpKind::kPushBack:
      case OpKind::kBack:
        return q_.size() - 1;
      case OpKind::kGet:
      case OpKind::kSet:
        return op.pos;
      default:
        return std::nullopt;
    }
  }
  // Position pos as the engine maps it now, with the value there: the one
  // place a step's position is worked out.
  Reached reach(std::uint32_t pos, int value) const {
    Reached at;
    at.position = pos;
    at.row_slot = pos + q_.counters().head_pos;
    at.block = q_.block_no(pos);
    at.slot = q_.pos_in_block(pos);
    at.value = value;
    at.pointer_slot = Policy::pointer_slot(q_, at.block);
    return at;
  }
  template <class Block>
  BlockSnapshot snapshot(std::uint32_t k, const Block& block) const {
    const block_deque::SlotRange slots = q_.used_slots(k);
    BlockSnapshot b;
    b.id = recorder_.id(k);
    b.first = slots.first;
    b.last = slots.last;
    const auto first = block.data.begin();
    b.values.assign(first + static_cast<std::ptrdiff_t>(slots.first),
                    first + static_cast<std::ptrdiff_t>(slots.last) + 1);
    b.pointer_slot = Policy::pointer_slot(q_, k);
    return b;
  }

  Recorder recorder_;
  Deque q_;
  int last_read_ = 0;
};

}  // namespace explore::detail

#endif  // EXPLORE_INTERNAL_STORE_SESSION_H
