// The ring store (ring/deque.h) as the explorer runs it: how to read its
// blocks and its pointer array, and what it says in its own words.
//
// Internal to the interpreter: only explore/store_table.cpp includes it.

#ifndef EXPLORE_INTERNAL_RING_STORE_H
#define EXPLORE_INTERNAL_RING_STORE_H

#include <cstdint>
#include <optional>
#include <string>

#include "explore/internal/cost_model.h"
#include "explore/internal/narration.h"
#include "explore/internal/peeked_blocks.h"
#include "explore/step.h"
#include "ring/deque.h"

namespace explore::detail {

struct RingStore : PeekedBlocks {
  using Deque = ring_backed::Deque;
  static constexpr const char* kName = "ring";
  static constexpr const char* kContainer =
      "a circular array of block pointers: any pointer slot is one index "
      "away, so block k is at pointer slot (start + k) mod capacity";
  // No walk and no copy of a block: only its pointer array grows.
  static constexpr std::uint64_t StepCost::*kCosts[] = {
      &StepCost::blocks_added, &StepCost::blocks_discarded,
      &StepCost::pointer_growths, &StepCost::pointers_copied};
  static constexpr const CostModel* kCostModel = nullptr;
  static constexpr bool kInBoth = false;

  // The pointer array's shape: its slots, and the slot of block 0.
  static Layout layout(const Deque& q) {
    return {{"capacity", q.block_store().capacity()},
            {"start", q.block_store().start()}};
  }

  // Where the pointer array holds block k.
  static std::optional<std::uint32_t> pointer_slot(const Deque& q,
                                                   std::uint32_t k) {
    return q.block_store().slot_of(k);
  }

  static std::string reach(const StepFacts& f, const Deque& q) {
    const ring_backed::RingBlockStore& ring = q.block_store();
    return "block " + std::to_string(f.at->block) +
           " is at pointer slot (start " + std::to_string(ring.start()) +
           " + " + std::to_string(f.at->block) + ") mod " +
           std::to_string(ring.capacity()) + " = " +
           std::to_string(*f.at->pointer_slot) + ", reached in one step";
  }
  static std::string end_work(const StepFacts& f, const Deque& /*q*/) {
    std::string work;
    for (const Event& e : f.growths) {
      work += work.empty() ? "" : "; ";
      work += e.from_capacity == 0
                  ? "its pointer goes in a new pointer array of " +
                        count_of(e.to_capacity, "slot", "slots")
                  : "the pointer array was full, so it doubles to " +
                        std::to_string(e.to_capacity) +
                        " slots: " + count_of(e.count, "pointer", "pointers") +
                        " copied; no block moves";
    }
    return work;
  }
  static std::string print(const StepFacts& /*f*/, const Deque& /*q*/) {
    return "the ring printer goes from block to block through the pointer "
           "array and writes a line per block";
  }
};

}  // namespace explore::detail

#endif  // EXPLORE_INTERNAL_RING_STORE_H
