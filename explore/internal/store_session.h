// One real store, run one operation at a time and measured while it runs,
// and read without being disturbed: its step records, snapshots included.
//
// Internal to the interpreter (explore/interpreter.cpp): nothing outside
// explore/ includes it.

#ifndef EXPLORE_INTERNAL_STORE_SESSION_H
#define EXPLORE_INTERNAL_STORE_SESSION_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "explore/internal/narration.h"
#include "explore/internal/operation.h"
#include "explore/step.h"
#include "instrument/allocation_counter.h"
#include "list/deque.h"
#include "queue/deque4.h"

namespace explore::detail {

using block_deque::DequeCounters;

// Reading a real store without disturbing it.
template <class Deque>
struct Probe;

// Each Probe also says which of the block arrays a step allocated were
// copies: the list store's blocks live in list nodes, which are no bare
// arrays, so it allocates none; the queue store allocates one per block copy
// and one per block added.
template <>
struct Probe<list_backed::Deque> {
  static constexpr StoreKind kKind = StoreKind::kList;
  static std::uint64_t copies(std::uint64_t arrays, std::uint64_t /*added*/) {
    return arrays;
  }
  static std::uint64_t walked(const list_backed::Deque& /*q*/) { return 0; }
  // Walks from the nearer end of the list.
  static const list_backed::DequeBlock& block(const list_backed::Deque& q,
                                              std::uint32_t k) {
    const list_backed::ListBlockStore& store = q.block_store();
    const std::size_t n = store.size();
    if (k < n / 2) {
      return *std::next(store.begin(), static_cast<std::ptrdiff_t>(k));
    }
    return *std::prev(store.end(), static_cast<std::ptrdiff_t>(n - k));
  }
};

template <>
struct Probe<queue_backed::Deque> {
  static constexpr StoreKind kKind = StoreKind::kQueue;
  static std::uint64_t copies(std::uint64_t arrays, std::uint64_t added) {
    return arrays - added;
  }
  static std::uint64_t walked(const queue_backed::Deque& /*q*/) { return 0; }
  static const queue_backed::DequeBlock& block(const queue_backed::Deque& q,
                                               std::uint32_t k) {
    return q.block_store().peek(k);
  }
};

// A deque of up to this many blocks is shown whole; a longer one shows its
// first and last kEndBlocks blocks and any block the step reached. Blocks in
// between are always full, so only their values are left out, and every
// step's snapshot stays small however long the deque grows.
constexpr std::uint32_t kWholeUpTo = 12;
constexpr std::uint32_t kEndBlocks = 3;

template <class Deque>
std::vector<BlockSnapshot> snapshot(const Deque& q,
                                    std::optional<std::uint32_t> reached) {
  const std::uint32_t n = q.counters().num_blocks;
  // Listed without visiting the blocks left out, so that a step costs the
  // same however long the deque is.
  std::vector<std::uint32_t> shown;
  const auto show = [&](std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t k = from; k < to; ++k) {
      shown.push_back(k);
    }
  };
  if (n <= kWholeUpTo) {
    show(0, n);
  } else {
    show(0, kEndBlocks);
    if (reached && *reached >= kEndBlocks && *reached < n - kEndBlocks) {
      shown.push_back(*reached);
    }
    show(n - kEndBlocks, n);
  }
  std::vector<BlockSnapshot> blocks;
  for (std::uint32_t k : shown) {
    const block_deque::SlotRange slots = q.used_slots(k);
    const auto& data = Probe<Deque>::block(q, k).data;
    BlockSnapshot b;
    b.index = k;
    b.first = slots.first;
    b.last = slots.last;
    for (std::uint32_t slot = slots.first; slot <= slots.last; ++slot) {
      b.values.push_back(data[slot]);
    }
    blocks.push_back(std::move(b));
  }
  return blocks;
}

inline std::vector<std::pair<std::string, std::uint32_t>> changed_counters(
    const DequeCounters& before, const DequeCounters& after) {
  std::vector<std::pair<std::string, std::uint32_t>> changed;
  for (const block_deque::CounterField& field : block_deque::kCounterFields) {
    if (before.*field.member != after.*field.member) {
      changed.emplace_back(field.name, before.*field.member);
    }
  }
  return changed;
}

// ---------------------------------------------------------------------------
// One real deque, run one operation at a time and measured while it runs.
template <class Deque>
class StoreSession {
 public:
  static constexpr StoreKind kKind = Probe<Deque>::kKind;

  StoreStep apply(const Operation& op) {
    const DequeCounters before = q_.counters();
    const std::size_t blocks_before = q_.block_store().size();
    const std::uint64_t walked_before = walked();
    StepFacts facts;
    facts.kind = kKind;
    facts.op = op;
    facts.before = before;
    facts.len_in_head = q_.empty() ? 0 : q_.len_in_head();
    // Where the operation reaches, as the engine maps it, before it runs
    // (a read or a write does not move it).
    std::optional<SlotRef> reached;
    if (op.kind == OpKind::kGet || op.kind == OpKind::kSet) {
      reached = SlotRef{q_.block_no(op.pos), q_.pos_in_block(op.pos)};
    } else if (op.kind == OpKind::kFront && !q_.empty()) {
      reached = SlotRef{q_.block_no(0), q_.pos_in_block(0)};
    } else if (op.kind == OpKind::kBack && !q_.empty()) {
      reached =
          SlotRef{q_.block_no(q_.size() - 1), q_.pos_in_block(q_.size() - 1)};
    }
    // Made before the measurement starts. The printer writes into it while
    // the operation runs, and its buffer grows then, but block_arrays counts
    // only allocations of exactly one block array, and a string buffer's
    // growth steps never are one: the count is the store's own.
    std::ostringstream printed;
    const allocation_counter::Totals used =
        allocation_counter::during([&] { run(op, printed); });

    StoreStep step;
    step.counters = q_.counters();
    const DequeCounters& after = step.counters;
    const std::size_t blocks_after = q_.block_store().size();
    step.cost.blocks_walked = walked() - walked_before;
    step.cost.blocks_added =
        blocks_after > blocks_before ? blocks_after - blocks_before : 0;
    step.cost.block_copies =
        Probe<Deque>::copies(used.block_arrays, step.cost.blocks_added);
    step.cost.blocks_discarded =
        blocks_before > blocks_after ? blocks_before - blocks_after : 0;

    // A push writes the new end position; where it went is the engine's
    // own mapping of that position.
    StepChanges& changed = step.changed;
    if (op.kind == OpKind::kPushFront) {
      reached = SlotRef{q_.block_no(0), q_.pos_in_block(0)};
    } else if (op.kind == OpKind::kPushBack) {
      reached =
          SlotRef{q_.block_no(q_.size() - 1), q_.pos_in_block(q_.size() - 1)};
    }
    if (reached && (op.kind == OpKind::kPushFront ||
                    op.kind == OpKind::kPushBack || op.kind == OpKind::kSet)) {
      changed.slots.push_back(*reached);
    }
    if (step.cost.blocks_added > 0) {
      changed.block_added =
          op.kind == OpKind::kPushFront ? BlockEnd::kFirst : BlockEnd::kLast;
    }
    if (step.cost.blocks_discarded > 0) {
      changed.block_discarded = op.kind == OpKind::kReset ? BlockEnd::kAll
                                : op.kind == OpKind::kPopFront
                                    ? BlockEnd::kFirst
                                    : BlockEnd::kLast;
    }
    changed.counters = changed_counters(before, after);

    if (op.kind == OpKind::kPrint) {
      step.output = printed.str();
    } else if (op.kind == OpKind::kSize) {
      step.output = std::to_string(before.len) + "\n";
    } else if (reads_a_value(op.kind)) {
      step.output = std::to_string(last_read_) + "\n";
    }
    facts.after = after;
    facts.cost = step.cost;
    facts.slot = reached;
    step.note = narrate(facts);
    const bool inner = op.kind == OpKind::kGet || op.kind == OpKind::kSet;
    step.blocks =
        snapshot(q_, inner ? std::optional<std::uint32_t>(reached->block)
                           : std::nullopt);
    return step;
  }

  // The store's part of a refused command's step: the deque as it is.
  StoreStep unchanged() const {
    StoreStep step;
    step.counters = q_.counters();
    step.blocks = snapshot(q_, std::nullopt);
    return step;
  }

  const Deque& deque() const { return q_; }
  // The value the last front, back or get read.
  const int& last_read() const { return last_read_; }

 private:
  void run(const Operation& op, std::ostream& printed) {
    perform(q_, op, last_read_, printed);
    q_.block_store().set_listener(&links_);  // a reset replaces the store
  }

  struct LinkCounter : block_deque::BlockListener {
    std::uint64_t links = 0;
    void block_added(block_deque::End /*end*/) override {}
    void block_discarded(block_deque::End /*end*/) override {}
    void link_followed(std::uint32_t /*from*/) override { ++links; }
    void block_moved(block_deque::Side /*from*/) override {}
    void pointers_grown(std::uint32_t /*from*/, std::uint32_t /*to*/,
                        std::uint32_t /*copied*/) override {}
  };
  std::uint64_t walked() const { return links_.links; }

  LinkCounter links_;
  Deque q_ = [this] {
    Deque q;
    q.block_store().set_listener(&links_);
    return q;
  }();
  int last_read_ = 0;
};

}  // namespace explore::detail

#endif  // EXPLORE_INTERNAL_STORE_SESSION_H
