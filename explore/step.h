// The explorer's step record: what one operation did to one deque, as
// measured on the real store, and the record of one operation on every store
// the session runs. Every face of the explorer (the terminal view, the JSON
// trace, the browser page) reads these and nothing else.

#ifndef EXPLORE_STEP_H
#define EXPLORE_STEP_H

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shared/block_deque.h"

namespace explore {

enum class StoreKind { kList, kQueue };

inline const char* store_name(StoreKind kind) {
  return kind == StoreKind::kList ? "list" : "queue";
}

// One block as the step left it: its number, the slots that hold elements
// (first..last inclusive) and their values.
struct BlockSnapshot {
  std::uint32_t index = 0;
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::vector<int> values;
};

struct SlotRef {
  std::uint32_t block = 0;  // numbered as after the step
  std::uint32_t slot = 0;
  friend bool operator==(const SlotRef& a, const SlotRef& b) {
    return a.block == b.block && a.slot == b.slot;
  }
};

// What the store did, counted while the operation ran: links the list
// followed to reach a block, block arrays the queue allocated (every block
// copy and every new block allocates one), and blocks added or discarded.
struct StepCost {
  std::uint64_t blocks_walked = 0;
  std::uint64_t block_copies = 0;
  std::uint64_t blocks_added = 0;
  std::uint64_t blocks_discarded = 0;

  StepCost& operator+=(const StepCost& c) {
    blocks_walked += c.blocks_walked;
    block_copies += c.block_copies;
    blocks_added += c.blocks_added;
    blocks_discarded += c.blocks_discarded;
    return *this;
  }
};

// Which end of the row of blocks a block was added at or discarded from.
enum class BlockEnd { kNone, kFirst, kLast, kAll };

// "first", "last" or "all"; nullptr for kNone.
inline const char* block_end_name(BlockEnd end) {
  switch (end) {
    case BlockEnd::kFirst:
      return "first";
    case BlockEnd::kLast:
      return "last";
    case BlockEnd::kAll:
      return "all";
    case BlockEnd::kNone:
      break;
  }
  return nullptr;
}

struct StepChanges {
  std::vector<SlotRef> slots;  // slots the step wrote
  // Counters the step changed, each with its value before the step.
  std::vector<std::pair<std::string, std::uint32_t>> counters;
  BlockEnd block_added = BlockEnd::kNone;  // never kAll
  BlockEnd block_discarded = BlockEnd::kNone;
};

struct StoreStep {
  block_deque::DequeCounters counters{};
  // Every block, or for a long deque the first and last three and any block
  // the step reached; the indices show which full blocks were left out.
  std::vector<BlockSnapshot> blocks;
  StepChanges changed;
  StepCost cost;
  std::string output;  // what the operation printed
  std::string note;    // which rule fired, in one sentence
};

struct Step {
  int line = 0;           // script line, counting from 1
  std::string command;    // the line's command, comment and blanks removed
  std::string operation;  // "push_back 14"; empty when the command failed
  std::string error;      // why the command was refused; then nothing changed
  // Every store the session runs, as the step left it (as it was, for a
  // refused command).
  std::optional<StoreStep> list;
  std::optional<StoreStep> queue;

  // The stores the step ran on, in order.
  std::vector<std::pair<StoreKind, const StoreStep*>> stores() const {
    std::vector<std::pair<StoreKind, const StoreStep*>> all;
    if (list) {
      all.emplace_back(StoreKind::kList, &*list);
    }
    if (queue) {
      all.emplace_back(StoreKind::kQueue, &*queue);
    }
    return all;
  }
};

}  // namespace explore

#endif  // EXPLORE_STEP_H
