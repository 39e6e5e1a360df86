#include "explore/internal/narration.h"

namespace explore::detail {
namespace {

std::string str(std::uint64_t n) { return std::to_string(n); }

std::string copies(std::uint64_t n) {
  return str(n) + (n == 1 ? " block copy" : " block copies");
}

// The position's arithmetic, as the README tells it, ending in the block
// and slot the engine found.
std::string explain_position(const StepFacts& f) {
  const std::uint32_t pos = f.op.pos;
  return "position " + str(pos) + " is row slot " + str(pos) +
         " + head_pos = " + str(pos + f.before.head_pos) + ": block " +
         str(f.slot->block) + ", slot " + str(f.slot->slot);
}

std::string explain_reach(const StepFacts& f) {
  if (f.cost.blocks_walked == 0 && f.cost.block_copies == 0) {
    return "the first block is reached directly";
  }
  if (f.kind == StoreKind::kList) {
    return "the list walks " + str(f.cost.blocks_walked) +
           (f.cost.blocks_walked == 1 ? " link" : " links") +
           " from the first block to reach it";
  }
  return "the queue rotates all " + str(f.before.num_blocks) +
         " blocks out to a scratch queue and back to reach it, " +
         copies(f.cost.block_copies);
}

// The queue's rotation behind an end operation, when it made any copies.
std::string rotation(const StepFacts& f) {
  return f.cost.block_copies > 0
             ? "; the queue rotates every block to do it, " +
                   copies(f.cost.block_copies)
             : "";
}

std::string emptied(const StepFacts& f) {
  return "that was the last element, so its block is discarded and the "
         "counters start again: head_pos " +
         str(f.after.head_pos) + ", tail_pos " + str(f.after.tail_pos) +
         rotation(f);
}

}  // namespace

std::string narrate(const StepFacts& f) {
  const auto& before = f.before;
  const auto& after = f.after;
  const bool added = f.cost.blocks_added > 0;
  const bool discarded = f.cost.blocks_discarded > 0;
  const bool none_left = after.num_blocks == 0;
  switch (f.op.kind) {
    case OpKind::kPushFront:
      if (added) {
        return "head_pos was " + str(before.head_pos) +
               ", so a block is added before the first; head_pos becomes " +
               str(after.head_pos) + rotation(f);
      }
      return "head_pos was " + str(before.head_pos) +
             ", so the value goes in slot " + str(f.slot->slot) +
             " of the first block; head_pos becomes " + str(after.head_pos);
    case OpKind::kPushBack:
      if (added) {
        return "tail_pos was " + str(before.tail_pos) +
               ", so a block is added after the last; tail_pos becomes " +
               str(after.tail_pos) + rotation(f);
      }
      return "tail_pos was " + str(before.tail_pos) +
             ", so the value goes in slot " + str(f.slot->slot) +
             " of the last block; tail_pos becomes " + str(after.tail_pos);
    case OpKind::kPopFront:
      if (discarded && none_left) {
        return emptied(f);
      }
      if (discarded) {
        return "head_pos was " + str(before.head_pos) +
               ", the first block's last slot, so the first block is "
               "discarded; head_pos becomes " +
               str(after.head_pos) + rotation(f);
      }
      return "the first element leaves slot " + str(before.head_pos) +
             "; head_pos becomes " + str(after.head_pos);
    case OpKind::kPopBack:
      if (discarded && none_left) {
        return emptied(f);
      }
      if (discarded) {
        return "tail_pos was " + str(before.tail_pos) +
               ", so the last block is discarded; tail_pos becomes " +
               str(after.tail_pos) + rotation(f);
      }
      return "the last element leaves slot " + str(before.tail_pos) +
             "; tail_pos becomes " + str(after.tail_pos);
    case OpKind::kFront:
      return "the first element is in slot head_pos = " + str(f.slot->slot) +
             " of the first block";
    case OpKind::kBack:
      return "the last element is in slot tail_pos = " + str(f.slot->slot) +
             " of the last block";
    case OpKind::kGet:
    case OpKind::kSet:
      return explain_position(f) + "; " + explain_reach(f);
    case OpKind::kSize:
      return "len is " + str(before.len);
    case OpKind::kPrint:
      if (before.num_blocks == 0) {
        return "the deque is empty, so the printer writes \"Q is empty\"";
      }
      if (f.kind == StoreKind::kList) {
        return "the list printer follows the list from block to block and "
               "writes a line per block; that walk is the printer's own, "
               "not counted as blocks walked (the links followed to reach "
               "one block)";
      }
      if (before.len == f.len_in_head) {
        return "the queue printer reads every position through operator[]; "
               "all " +
               str(before.len) +
               " are in the first block, which is reached directly";
      }
      return "the queue printer reads every position through operator[]; "
             "each of the " +
             str(before.len - f.len_in_head) +
             " positions beyond the first block rotates the whole queue, " +
             copies(f.cost.block_copies) + " in all";
    case OpKind::kReset:
      return "every block is discarded and the counters start again: len " +
             str(after.len) + ", num_blocks " + str(after.num_blocks) +
             ", head_pos " + str(after.head_pos) + ", tail_pos " +
             str(after.tail_pos);
  }
  return "";
}

}  // namespace explore::detail
