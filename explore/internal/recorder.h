// The listener a store session attaches to its store: it turns what the
// store says it did into the step's events, gives each block an identity
// when it is added, and keeps the blocks' order (and, during a rotation,
// the scratch queue's) so that every event names blocks by identity.
//
// Internal to the interpreter (explore/interpreter.cpp): nothing outside
// explore/ includes it.

#ifndef EXPLORE_INTERNAL_RECORDER_H
#define EXPLORE_INTERNAL_RECORDER_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "explore/step.h"
#include "shared/block_listener.h"

namespace explore::detail {

class Recorder : public block_deque::BlockListener {
 public:
  // Starts a step's events.
  void begin() {
    events_.clear();
    links_ = 0;
    moves_ = 0;
    left_out_ = {};
  }
  // Ends the step: its events, the tallies last.
  std::vector<Event> finish() {
    for (std::size_t i = 0; i < kTallied.size(); ++i) {
      if (left_out_[i] > 0) {
        Event e;
        e.kind = EventKind::kTally;
        e.tallied = kTallied[i];
        e.count = left_out_[i];
        events_.push_back(e);
      }
    }
    return std::move(events_);
  }

  // Events the session itself records: what it read, wrote and removed.
  void slot_event(EventKind kind, std::uint32_t k, std::uint32_t slot,
                  int value) {
    Event e;
    e.kind = kind;
    e.block = order_.at(k);
    e.number = k;
    e.slot = slot;
    e.value = value;
    events_.push_back(e);
  }
  // A reset: every block freed at once, with no word from the store.
  void all_discarded() {
    Event e;
    e.kind = EventKind::kAllDiscarded;
    e.count = order_.size();
    events_.push_back(e);
    order_.clear();
  }

  // The identity of block k. REQUIRES: k < blocks().
  BlockId id(std::uint32_t k) const { return order_.at(k); }
  std::size_t blocks() const { return order_.size(); }
  std::optional<std::uint32_t> number_of(BlockId id) const {
    // An end block is the one most often asked for: the block just added.
    if (!order_.empty() && order_.back() == id) {
      return static_cast<std::uint32_t>(order_.size() - 1);
    }
    const auto found = std::find(order_.begin(), order_.end(), id);
    if (found == order_.end()) {
      return std::nullopt;
    }
    return static_cast<std::uint32_t>(found - order_.begin());
  }

  void block_added(block_deque::End end) override {
    Event e;
    e.kind = EventKind::kBlockAdded;
    e.block = next_id_++;
    e.end = end;
    // During a rotation the store's own queue is empty when a block is
    // added in front: the others wait in the scratch queue and come back
    // behind it, so the front is also the back.
    const bool others = !order_.empty() || !scratch_.empty();
    if (end == block_deque::End::kFirst) {
      order_.push_front(e.block);
    } else {
      order_.push_back(e.block);
    }
    events_.push_back(e);
    if (end == block_deque::End::kFirst && others) {
      renumbered(+1);
    }
  }
  void block_discarded(block_deque::End end) override {
    Event e;
    e.kind = EventKind::kBlockDiscarded;
    e.end = end;
    if (end == block_deque::End::kFirst) {
      e.block = order_.front();
      order_.pop_front();
    } else {
      e.block = order_.back();
      order_.pop_back();
    }
    events_.push_back(e);
    if (end == block_deque::End::kFirst && !order_.empty()) {
      renumbered(-1);
    }
  }
  void link_followed(std::uint32_t from) override {
    if (++links_ > kEventsInFull) {
      ++left_out_[0];
      return;
    }
    Event e;
    e.kind = EventKind::kLinkFollowed;
    e.block = order_.at(from);
    e.to = order_.at(from + 1);
    e.number = from;
    events_.push_back(e);
  }
  void block_moved(block_deque::Side from) override {
    std::deque<BlockId>& source =
        from == block_deque::Side::kQueue ? order_ : scratch_;
    std::deque<BlockId>& target =
        from == block_deque::Side::kQueue ? scratch_ : order_;
    const BlockId moved = source.front();
    source.pop_front();
    target.push_back(moved);
    if (++moves_ > kEventsInFull) {
      ++left_out_[from == block_deque::Side::kQueue ? 1 : 2];
      return;
    }
    Event e;
    e.kind = from == block_deque::Side::kQueue ? EventKind::kMovedOut
                                               : EventKind::kMovedBack;
    e.block = moved;
    events_.push_back(e);
  }
  void pointers_grown(std::uint32_t from_capacity, std::uint32_t to_capacity,
                      std::uint32_t copied) override {
    Event e;
    e.kind = EventKind::kPointersGrown;
    e.from_capacity = from_capacity;
    e.to_capacity = to_capacity;
    e.count = copied;
    events_.push_back(e);
  }
  void pointer_copied(std::uint32_t k, std::uint32_t from_slot,
                      std::uint32_t to_slot) override {
    Event e;
    e.kind = EventKind::kPointerCopied;
    e.block = order_.at(k);
    e.number = k;
    e.from_slot = from_slot;
    e.to_slot = to_slot;
    events_.push_back(e);
  }

 private:
  void renumbered(std::int32_t shift) {
    Event e;
    e.kind = EventKind::kRenumbered;
    e.shift = shift;
    events_.push_back(e);
  }

  std::vector<Event> events_;
  // The blocks in order, as identities; outside a rotation, block k is
  // order_[k]. During one, order_ is the store's queue and scratch_ the
  // scratch queue, each front to back.
  std::deque<BlockId> order_;
  std::deque<BlockId> scratch_;
  BlockId next_id_ = 0;
  std::uint64_t links_ = 0;
  std::uint64_t moves_ = 0;
  // The kinds a step may tally, and how many of each it left out.
  static constexpr std::array<EventKind, 3> kTallied{
      EventKind::kLinkFollowed, EventKind::kMovedOut, EventKind::kMovedBack};
  std::array<std::uint64_t, 3> left_out_{};
};

// The step's cost, counted from its events.
inline StepCost cost_of(const std::vector<Event>& events) {
  StepCost c;
  for (const Event& e : events) {
    const EventKind kind = e.kind == EventKind::kTally ? e.tallied : e.kind;
    const std::uint64_t n = e.kind == EventKind::kTally ? e.count : 1;
    switch (kind) {
      case EventKind::kLinkFollowed:
        c.blocks_walked += n;
        break;
      case EventKind::kMovedOut:
      case EventKind::kMovedBack:
        c.block_copies += n;  // a rotation copies each block it moves
        break;
      case EventKind::kBlockAdded:
        c.blocks_added += n;
        break;
      case EventKind::kBlockDiscarded:
        c.blocks_discarded += n;
        break;
      case EventKind::kAllDiscarded:
        c.blocks_discarded += e.count;
        break;
      case EventKind::kPointersGrown:
        // Making the first array is no growth, and copies nothing.
        c.pointer_growths += e.from_capacity > 0 ? 1 : 0;
        c.pointers_copied += e.count;
        break;
      default:
        break;
    }
  }
  return c;
}

}  // namespace explore::detail

#endif  // EXPLORE_INTERNAL_RECORDER_H
