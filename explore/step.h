// The explorer's step record: what one operation did to one store, told as
// the events that happened, in order, as the store and the session recorded
// them, and the record of one operation on every store the session runs.
// Every face of the explorer (the terminal view, the JSON trace, the browser
// page) reads these and nothing else.

#ifndef EXPLORE_STEP_H
#define EXPLORE_STEP_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/block_deque.h"
#include "shared/block_listener.h"

namespace explore {

// A block's identity: given when the block is added and kept, however its
// number (its place from the first block) changes, until it is discarded.
using BlockId = std::uint32_t;

enum class EventKind : std::uint8_t {
  kLinkFollowed,    // block -> to: the list went from one block to the next
  kMovedOut,        // block: from the queue's front to the scratch queue
  kMovedBack,       // block: from the scratch queue's front back to the queue
  kBlockAdded,      // block, end
  kBlockDiscarded,  // block, end
  kAllDiscarded,    // count: every block freed at once (a reset)
  kRenumbered,      // shift: every other block's number moved by shift
  kPointersGrown,   // from, to: capacities; count: pointers copied
  kPointerCopied,   // block, from_slot -> to_slot: one pointer of a growth
  kSlotRead,        // block, slot, value
  kSlotWritten,     // block, slot, value
  kValueRemoved,    // block, slot, value: the value a pop took out
  kTally,           // count more events of kind `tallied`, left out
};

struct Event {
  EventKind kind = EventKind::kSlotRead;
  BlockId block = 0;
  BlockId to = 0;
  // The block's number when it happened, for slots read, written and
  // emptied and for links (the block followed from). A face that names
  // blocks by number needs it once the block has gone.
  std::uint32_t number = 0;
  std::uint32_t slot = 0;
  int value = 0;
  block_deque::End end = block_deque::End::kFirst;
  std::int32_t shift = 0;
  std::uint32_t from_capacity = 0;
  std::uint32_t to_capacity = 0;
  std::uint64_t count = 0;
  EventKind tallied = EventKind::kMovedOut;
  // For a store of block pointers (the ring): the slot an added block's
  // pointer went to, and a growth's copy of one pointer.
  std::optional<std::uint32_t> pointer_slot;
  std::uint32_t from_slot = 0;
  std::uint32_t to_slot = 0;
};

// A step's events keep links and moves in full up to this many each; the
// rest of a long walk or rotation is one kTally event at the end of the
// step. Nothing a tally leaves out changes a block or its number. A
// growth's copied pointers are all kept: they change where each block's
// pointer is, and growths copy fewer than two pointers a block added.
constexpr std::uint64_t kEventsInFull = 64;

// What the store did, counted from its events: links followed to reach a
// block, blocks copied in rotations, blocks added and discarded, and the
// growths of a pointer array with the pointers they copied.
struct StepCost {
  std::uint64_t blocks_walked = 0;
  std::uint64_t block_copies = 0;
  std::uint64_t blocks_added = 0;
  std::uint64_t blocks_discarded = 0;
  std::uint64_t pointer_growths = 0;
  std::uint64_t pointers_copied = 0;

  StepCost& operator+=(const StepCost& c);
};

// The costs by name, in the order every face shows them, each with the
// question a lesson asks of it (STORE stands for the store asked about).
struct CostField {
  const char* name;
  std::uint64_t StepCost::*member;
  const char* asks;
};
inline constexpr std::array<CostField, 6> kCostFields{{
    {"blocks_walked", &StepCost::blocks_walked,
     "How many links does STORE walk?"},
    {"block_copies", &StepCost::block_copies,
     "How many block copies does STORE make?"},
    {"blocks_added", &StepCost::blocks_added,
     "How many blocks does STORE add?"},
    {"blocks_discarded", &StepCost::blocks_discarded,
     "How many blocks does STORE discard?"},
    {"pointer_growths", &StepCost::pointer_growths,
     "How many times does the pointer array of STORE grow?"},
    {"pointers_copied", &StepCost::pointers_copied,
     "How many pointers does STORE copy?"},
}};

inline StepCost& StepCost::operator+=(const StepCost& c) {
  for (const CostField& field : kCostFields) {
    this->*field.member += c.*field.member;
  }
  return *this;
}

// The shape of a store's container beyond its blocks, as named numbers (the
// ring's pointer array: its capacity and the slot of block 0); empty for a
// store that has none.
using Layout = std::vector<std::pair<const char*, std::uint32_t>>;

// One block as it stands now: its identity, the slots that hold elements
// (first..last inclusive) and their values.
struct BlockSnapshot {
  BlockId id = 0;
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::vector<int> values;
  // Where a store of block pointers (the ring) holds it; else nothing.
  std::optional<std::uint32_t> pointer_slot;

  friend bool operator==(const BlockSnapshot& a, const BlockSnapshot& b) {
    return a.id == b.id && a.first == b.first && a.last == b.last &&
           a.values == b.values && a.pointer_slot == b.pointer_slot;
  }
};

// A store as it is now, read without disturbing it. Valid for as long as the
// interpreter that made it.
class StoreState {
 public:
  StoreState() = default;
  StoreState(const StoreState&) = delete;
  StoreState& operator=(const StoreState&) = delete;
  virtual ~StoreState() = default;

  virtual block_deque::DequeCounters counters() const = 0;
  virtual Layout layout() const = 0;
  // Block k, counting from the first. REQUIRES: k < counters().num_blocks.
  virtual BlockSnapshot block(std::uint32_t k) const = 0;
  // The number block `id` has now, if it is held.
  virtual std::optional<std::uint32_t> number_of(BlockId id) const = 0;
  // Every block, first to last, in time linear in their number.
  virtual void for_each_block(
      const std::function<void(const BlockSnapshot&)>& f) const = 0;
};

// The position an operation read or wrote, or a pop emptied, as the engine
// mapped it: row slot position + head_pos, block row_slot / BLOCK_SIZE, slot
// row_slot % BLOCK_SIZE, with head_pos as it was when the slot was reached
// (before a pop, after a push). Worked out once, by the session, from the
// engine's own block_no and pos_in_block; every face reads it from here.
struct Reached {
  std::uint32_t position = 0;
  std::uint32_t row_slot = 0;
  std::uint32_t block = 0;  // its number, counting from the first
  std::uint32_t slot = 0;
  int value = 0;  // read, written or removed there
  // Where the store's container holds the block, for a store that has a
  // container of pointers (the ring's pointer slot); else nothing.
  std::optional<std::uint32_t> pointer_slot;
};

// Why a command was refused, for a test or a face that tells refusals
// apart; the refusal's text says it in words.
enum class RefusalKind : std::uint8_t {
  kLineTooLong,     // longer than kMaxLineLength
  kUnknownCommand,  // no such command
  kArguments,       // too few or too many arguments
  kNotANumber,      // an argument is not a number, or outside int
  kRange,           // a range without its start or end
  kEmpty,           // the command needs an element; the deque has none
  kPosition,        // a position outside the deque
  kCount,           // a pop count of 0, or more than the deque holds
  kNotEmpty,        // demo needs an empty deque
  kElements,        // more elements than the cap
  kCopies,          // more block copies than the cap
  kBudget,          // past the script's budget of operations or copies
  // A lesson's lines (explore/lesson.h):
  kUnknownQuestion,  // no such question word
  kStore,            // a question about a store unknown or not run
  kNoStep,           // a question that no step of one operation follows
  kNoAnswer,         // a question the step it precedes has no answer to
  kChoices,          // a choice list without the answer, or not a list
};

// The kinds by the names the JSON trace gives them, in enum order.
inline constexpr std::array<const char*, 17> kRefusalNames{{
    "line_too_long",
    "unknown_command",
    "arguments",
    "not_a_number",
    "range",
    "empty",
    "position",
    "count",
    "not_empty",
    "elements",
    "copies",
    "budget",
    "unknown_question",
    "store",
    "no_step",
    "no_answer",
    "choices",
}};
inline const char* refusal_name(RefusalKind kind) {
  return kRefusalNames[static_cast<std::size_t>(kind)];
}

struct StoreStep {
  std::string_view store;  // the store's name in the store table
  block_deque::DequeCounters before{};
  block_deque::DequeCounters counters{};  // after the step
  Layout layout_before;
  Layout layout;  // after the step
  std::vector<Event> events;
  // The slot the operation read, wrote or emptied, if it reached one.
  std::optional<Reached> at;
  StepCost cost;
  std::string output;  // what the operation printed
  std::string note;    // what happened, in one sentence
  // The store now: the step's own state while the step is being handed on;
  // later, the state of the last step run.
  const StoreState* state = nullptr;
};

// A question a lesson asks before a step, with the answers the engine read
// from that step: the teacher writes the question, never its answer.
struct Question {
  int line = 0;       // the lesson's line that asks it
  std::string about;  // its question word, such as "block_copies"
  std::string ask;    // the question as the learner reads it
  std::string store;  // the store asked about, or "all"
  std::vector<std::int64_t> choices;  // empty: answered with a number
  // One a store asked about, in the store table's order.
  std::vector<std::pair<std::string_view, std::int64_t>> answers;
};

struct Step {
  int line = 0;           // script line, counting from 1
  std::string command;    // the line's command, comment and blanks removed
  std::string operation;  // "push_back 14"; empty when the command failed
  std::string error;      // why the command was refused; then nothing changed
  RefusalKind refused = RefusalKind::kUnknownCommand;  // when error is set
  // For the steps of `demo`: the name of the demonstration's stage the step
  // belongs to (its operations that lead to the stage, and the reads and
  // prints that show it).
  std::string stage;
  // Of a lesson (explore/lesson.h), on the step its lines precede: the
  // slide's title, the caption (its comment lines, joined by newlines) and
  // the questions asked before the step, answered from it.
  std::string title;
  std::string caption;
  std::vector<Question> questions;
  // Every store the session runs, in the order of the store table (as it
  // was, with no events, for a refused command).
  std::vector<StoreStep> stores;
};

}  // namespace explore

#endif  // EXPLORE_STEP_H
