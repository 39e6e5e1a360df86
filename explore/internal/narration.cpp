/*
 * Turns the facts of one step into an English sentence. read_events folds the step's events into a
 * StepFacts, and has to run before narrate, which chooses its wording by the operation's kind and
 * by whether those facts show a block added or discarded. Counter values are quoted from the
 * before and after snapshots, not worked out again. Where the wording depends on the store,
 * narrate calls the functions held in Sentences.
 */
#include "explore/internal/narration.h"

namespace explore::detail {
namespace {

std::string str(std::uint64_t n) { return std::to_string(n); }

// The position's arithmetic, as docs/explorer.md tells it, ending in the block
// and slot the engine found.
std::string explain_position(const StepFacts& f) {
  // Requires f.at to be set, as it is dereferenced unchecked. The row slot, block and slot are
  // printed as they were found; no sum is done here.
  const Reached& at = *f.at;
  return "position " + str(at.position) + " is row slot " + str(at.position) +
         " + head_pos = " + str(at.row_slot) + ": block " + str(at.block) +
         ", slot " + str(at.slot);
}

std::string explain_reach(const StepFacts& f, const Sentences& store) {
  if (f.at->block == 0) {
    return "the first block is reached directly";
  }
  return store.reach(f);
}

std::string end_work(const StepFacts& f, const Sentences& store) {
  // The separator is added only when there is something to tell, so a store that returns "" leaves
  // no dangling "; " behind.
  const std::string work = store.end_work(f);
  return work.empty() ? "" : "; " + work;
}

// Shared by both pops, since removing the only element reads the same from either end.
std::string emptied(const StepFacts& f, const Sentences& store) {
  return "that was the last element, so its block is discarded and the "
         "counters start again: head_pos " +
         str(f.after.head_pos) + ", tail_pos " + str(f.after.tail_pos) +
         end_work(f, store);
}

}  // namespace

std::string count_of(std::uint64_t n, const char* one, const char* many) {
  return str(n) + " " + (n == 1 ? one : many);
}

// added and discarded keep the last event of their kind, but moved_out and growths accumulate, so
// f must be fresh for each step. f.at is not filled here and must be set separately.
void read_events(const std::vector<Event>& events, StepFacts& f) {
  for (const Event& e : events) {
    switch (e.kind) {
      case EventKind::kBlockAdded:
        f.added = e.end;
        break;
      case EventKind::kBlockDiscarded:
        f.discarded = e.end;
        break;
      case EventKind::kAllDiscarded:
        f.all_discarded = true;
        break;
      case EventKind::kMovedOut:
        ++f.moved_out;
        break;
      case EventKind::kTally:
        // One tally stands for many events: two single kMovedOut events and a tally of 3 make
        // moved_out 5. A tally of another kind adds 0.
        f.moved_out += e.tallied == EventKind::kMovedOut ? e.count : 0;
        break;
      case EventKind::kPointersGrown:
        f.growths.push_back(e);
        break;
      default:
        break;
    }
  }
}

std::string narrate(const StepFacts& f, const Sentences& store) {
  const auto& before = f.before;
  const auto& after = f.after;
  const bool none_left = after.num_blocks == 0;
  switch (f.op.kind) {
    case OpKind::kPushFront:
      // With a block added, f.at is not read; without one, the sentence needs its slot.
      if (f.added) {
        return "head_pos was " + str(before.head_pos) +
               ", so a block is added before the first; head_pos becomes " +
               str(after.head_pos) + end_work(f, store);
      }
      return "head_pos was " + str(before.head_pos) +
             ", so the value goes in slot " + str(f.at->slot) +
             " of the first block; head_pos becomes " + str(after.head_pos);
    case OpKind::kPushBack:
      if (f.added) {
        return "tail_pos was " + str(before.tail_pos) +
               ", so a block is added after the last; tail_pos becomes " +
               str(after.tail_pos) + end_work(f, store);
      }
      return "tail_pos was " + str(before.tail_pos) +
             ", so the value goes in slot " + str(f.at->slot) +
             " of the last block; tail_pos becomes " + str(after.tail_pos);
    case OpKind::kPopFront:
      // Must be tested before the plain discard below, which is also true here but would not say
      // that the counters start again.
      if (f.discarded && none_left) {
        return emptied(f, store);
      }
      if (f.discarded) {
        return "head_pos was " + str(before.head_pos) +
               ", the first block's last slot, so the first block is "
               "discarded; head_pos becomes " +
               str(after.head_pos) + end_work(f, store);
      }
      return "the first element leaves slot " + str(f.at->slot) +
             "; head_pos becomes " + str(after.head_pos);
    case OpKind::kPopBack:
      if (f.discarded && none_left) {
        return emptied(f, store);
      }
      if (f.discarded) {
        return "tail_pos was " + str(before.tail_pos) +
               ", so the last block is discarded; tail_pos becomes " +
               str(after.tail_pos) + end_work(f, store);
      }
      return "the last element leaves slot " + str(f.at->slot) +
             "; tail_pos becomes " + str(after.tail_pos);
    case OpKind::kFront:
      return "the first element is in slot head_pos = " + str(f.at->slot) +
             " of the first block";
    case OpKind::kBack:
      return "the last element is in slot tail_pos = " + str(f.at->slot) +
             " of the last block";
    case OpKind::kGet:
    case OpKind::kSet:
      return explain_position(f) + "; " + explain_reach(f, store);
    case OpKind::kSize:
      return "len is " + str(before.len);
    case OpKind::kPrint:
      if (before.num_blocks == 0) {
        return "the deque is empty, so the printer writes \"Q is empty\"";
      }
      return store.print(f);
    case OpKind::kReset:
      return "every block is discarded and the counters start again: len " +
             str(after.len) + ", num_blocks " + str(after.num_blocks) +
             ", head_pos " + str(after.head_pos) + ", tail_pos " +
             str(after.tail_pos);
  }
  // Reached only by a value outside OpKind's enumerators. The switch has no default, so a compiler
  // can warn when a new kind lacks a case.
  return "";
}

}  // namespace explore::detail
