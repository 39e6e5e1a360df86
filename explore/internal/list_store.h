// The list store (list/deque.h) as the explorer runs it: how to read its
// blocks without disturbing it, and what it says in its own words.
//
// Internal to the interpreter: only explore/store_table.cpp includes it.

#ifndef EXPLORE_INTERNAL_LIST_STORE_H
#define EXPLORE_INTERNAL_LIST_STORE_H

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

#include "explore/internal/cost_model.h"
#include "explore/internal/narration.h"
#include "explore/step.h"
#include "list/deque.h"

namespace explore::detail {

struct ListStore {
  using Deque = list_backed::Deque;
  static constexpr const char* kName = "list";
  // What the container allows, and so what reaching a block must do.
  static constexpr const char* kContainer =
      "a doubly linked list of blocks: a block leads only to its "
      "neighbours, so a get or set walks k links from the first block to "
      "block k";
  // The costs its steps can have: walks, and blocks at either end.
  static constexpr std::uint64_t StepCost::*kCosts[] = {
      &StepCost::blocks_walked, &StepCost::blocks_added,
      &StepCost::blocks_discarded};
  // It copies no blocks: no cost model, and no cap or budget of copies.
  static constexpr const CostModel* kCostModel = nullptr;
  static constexpr bool kInBoth = true;

  static Layout layout(const Deque& /*q*/) { return {}; }
  // Its container holds no pointers to name a block by.
  static std::optional<std::uint32_t> pointer_slot(const Deque& /*q*/,
                                                   std::uint32_t /*k*/) {
    return std::nullopt;
  }

  template <class F>
  static void for_each_block(const Deque& q, F&& f) {
    for (const list_backed::DequeBlock& block : q.block_store()) {
      f(block);
    }
  }
  // Walks from the nearer end of the list, without telling the listener:
  // looking is not the store's own work.
  static const list_backed::DequeBlock& block(const Deque& q, std::uint32_t k) {
    const list_backed::ListBlockStore& store = q.block_store();
    const std::size_t n = store.size();
    if (k < n / 2) {
      return *std::next(store.begin(), static_cast<std::ptrdiff_t>(k));
    }
    return *std::prev(store.end(), static_cast<std::ptrdiff_t>(n - k));
  }

  static std::string reach(const StepFacts& f, const Deque& /*q*/) {
    return "the list walks " + count_of(f.cost.blocks_walked, "link", "links") +
           " from the first block to reach it";
  }
  static std::string end_work(const StepFacts& /*f*/, const Deque& /*q*/) {
    return "";
  }
  static std::string print(const StepFacts& /*f*/, const Deque& /*q*/) {
    return "the list printer follows the list from block to block and "
           "writes a line per block; that walk is the printer's own, not "
           "counted as blocks walked (the links followed to reach one "
           "block)";
  }
};

}  // namespace explore::detail

#endif  // EXPLORE_INTERNAL_LIST_STORE_H
