// A store's blocks rebuilt from nothing but its step events, as the page
// rebuilds them from a trace: tests and the fuzzer hold it against the
// store itself after every step, so that the events are known to say
// everything that changed.

#ifndef TESTS_REBUILT_STATE_H
#define TESTS_REBUILT_STATE_H

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "explore/interpreter.h"
#include "explore/step.h"
#include "explore/store_table.h"
#include "instrument/allocation_counter.h"
#include "tests/test_hooks.h"

namespace deque_test {

class RebuiltStore {
 public:
  // Applies one step's events; returns what was wrong with them, or "".
  std::string apply(const std::vector<explore::Event>& events) {
    using explore::EventKind;
    for (const explore::Event& e : events) {
      switch (e.kind) {
        case EventKind::kBlockAdded:
          if (e.end == block_deque::End::kFirst) {
            blocks_.push_front({e.block, {}, e.pointer_slot});
          } else {
            blocks_.push_back({e.block, {}, e.pointer_slot});
          }
          break;
        case EventKind::kPointerCopied: {
          // A growth copies every pointer from where the trace last put it.
          Block* b = find(e.block);
          if (b == nullptr || b->pointer_slot != e.from_slot) {
            return "block " + std::to_string(e.block) +
                   "'s pointer copied from a slot it was not in";
          }
          b->pointer_slot = e.to_slot;
          break;
        }
        case EventKind::kBlockDiscarded: {
          const bool first = e.end == block_deque::End::kFirst;
          if (blocks_.empty() ||
              (first ? blocks_.front() : blocks_.back()).id != e.block) {
            return "block " + std::to_string(e.block) +
                   " discarded from the wrong end";
          }
          first ? blocks_.pop_front() : blocks_.pop_back();
          break;
        }
        case EventKind::kAllDiscarded:
          blocks_.clear();
          break;
        case EventKind::kSlotWritten:
        case EventKind::kValueRemoved: {
          Block* b = find(e.block);
          if (b == nullptr || e.slot >= block_deque::BLOCK_SIZE) {
            return "a slot of a block not held";
          }
          if (e.kind == EventKind::kValueRemoved) {
            b->slots.at(e.slot).reset();
          } else {
            b->slots.at(e.slot) = e.value;
          }
          break;
        }
        default:
          break;  // reaching a block changes none
      }
    }
    return "";
  }

  // Every block as a store reports it: identity, used slots and values.
  std::vector<explore::BlockSnapshot> blocks() const {
    std::vector<explore::BlockSnapshot> all;
    for (const Block& b : blocks_) {
      explore::BlockSnapshot s;
      s.id = b.id;
      s.pointer_slot = b.pointer_slot;
      bool seen = false;
      for (std::uint32_t slot = 0; slot < block_deque::BLOCK_SIZE; ++slot) {
        if (b.slots[slot]) {
          s.first = seen ? s.first : slot;
          s.last = slot;
          seen = true;
        }
      }
      for (std::uint32_t slot = s.first; seen && slot <= s.last; ++slot) {
        // A hole among the used slots shows as a value no store holds.
        s.values.push_back(b.slots[slot].value_or(kHole));
      }
      all.push_back(s);
    }
    return all;
  }

  static constexpr int kHole = -1234567;

 private:
  struct Block {
    explore::BlockId id;
    std::array<std::optional<int>, block_deque::BLOCK_SIZE> slots;
    std::optional<std::uint32_t> pointer_slot;  // a store of pointers only
  };
  Block* find(explore::BlockId id) {
    const auto found = std::find_if(blocks_.begin(), blocks_.end(),
                                    [&](const Block& b) { return b.id == id; });
    return found == blocks_.end() ? nullptr : &*found;
  }
  std::deque<Block> blocks_;
};

// Every block of a store, read from the store itself.
inline std::vector<explore::BlockSnapshot> blocks_of(
    const explore::StoreState& state) {
  std::vector<explore::BlockSnapshot> all;
  state.for_each_block(
      [&](const explore::BlockSnapshot& b) { all.push_back(b); });
  return all;
}

// Checks every step it is given against the stores themselves, and adds up
// what a line did: the rebuilt blocks must equal the store's after each
// step, and the block arrays allocated since the step before (nothing
// between two steps makes a block) must be the copies and blocks added of
// the stores whose blocks are arrays of their own. (The binary must link
// instrument/allocation_counter.cpp.)
class StepChecks : public explore::StepSink {
 public:
  void step(const explore::Step& step) override {
    if (rebuilt_.empty()) {
      rebuilt_.resize(step.stores.size());
    }
    refused_ += step.operation.empty() ? 1U : 0U;
    std::uint64_t told_arrays = 0;
    for (std::size_t i = 0; i < step.stores.size(); ++i) {
      const explore::StoreStep& s = step.stores[i];
      const std::string where = "line " + std::to_string(step.line) + ", " +
                                step.operation + ", " + std::string(s.store) +
                                " store: ";
      const std::string wrong = rebuilt_[i].apply(s.events);
      if (!wrong.empty()) {
        failures_.push_back(where + wrong);
      } else if (rebuilt_[i].blocks() != blocks_of(*s.state)) {
        failures_.push_back(where + "the events rebuild other blocks");
      }
      if (allocates_block_arrays(s.store)) {
        told_arrays += s.cost.block_copies + s.cost.blocks_added;
      }
      line_copies_ +=
          row_of(s.store).cost_model != nullptr ? s.cost.block_copies : 0;
    }
    const std::size_t arrays = allocation_counter::totals().block_arrays;
    const std::size_t made = arrays - std::exchange(arrays_, arrays);
    if (made != told_arrays) {
      failures_.push_back("line " + std::to_string(step.line) + ", " +
                          step.operation + ": " + std::to_string(made) +
                          " block arrays allocated, " +
                          std::to_string(told_arrays) + " by the events");
    }
  }

  // Block arrays that no step makes will be allocated before the next step
  // (a lesson's run to find its refusals first): left out of its count.
  void allow_arrays(std::size_t n) { arrays_ += n; }

  // What the line did, and starts the next.
  std::uint64_t take_line_copies() { return std::exchange(line_copies_, 0); }
  std::size_t take_line_refusals() { return std::exchange(refused_, 0); }
  const std::vector<std::string>& failures() const { return failures_; }

 private:
  static const explore::StoreRow& row_of(std::string_view name) {
    const std::vector<explore::StoreRow>& table = explore::store_table();
    return *std::find_if(
        table.begin(), table.end(),
        [&](const explore::StoreRow& r) { return r.name == name; });
  }

  std::vector<RebuiltStore> rebuilt_;
  std::size_t arrays_ = allocation_counter::totals().block_arrays;
  std::vector<std::string> failures_;
  std::uint64_t line_copies_ = 0;
  std::size_t refused_ = 0;
};

}  // namespace deque_test

#endif  // TESTS_REBUILT_STATE_H
