// The terminal face of the explorer: after each command, each store's blocks
// with the values in their slots, head_pos and tail_pos marked, the counters,
// what the command cost and which rule fired. What the command changed
// stands out, in colour or with a `*`. A deque of up to kWholeUpTo blocks is
// drawn whole; a longer one shows its first and last kEndBlocks blocks and
// the block the last operation read or wrote (explore/display.h).

#ifndef EXPLORE_TEXT_VIEW_H
#define EXPLORE_TEXT_VIEW_H

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "explore/display.h"
#include "explore/interpreter.h"

namespace explore {

struct ViewOptions {
  bool colour = false;
  // Only what the commands print: values read and the printers' output.
  bool quiet = false;
  // Shows each command before its picture, for output read after the fact.
  bool echo = false;
  // Draws every operation of a command as its own picture, with the slot
  // it read, the value a pop removed, the links walked or the blocks
  // rotated.
  bool each = false;
  // Wraps rule lines at word boundaries to this many columns; 0: never.
  std::size_t width = 0;
};

class TextView : public StepSink {
 public:
  TextView(std::ostream& out, ViewOptions options);
  void step(const Step& step) override;
  // Draws the stores as the command left them and starts a new command.
  void end_command();

 private:
  friend struct TextViewProbe;  // tests/text_view_probe.h

  // One store's command so far: its last step, and everything the command
  // did to the blocks that can be drawn, kept by block identity so that
  // blocks added or discarded at the front renumber nothing here. What it
  // keeps is bounded whatever the command's length: see add().
  struct Summary {
    StoreStep last;
    StepCost cost;
    std::set<std::pair<BlockId, std::uint32_t>> written;
    std::set<std::pair<BlockId, std::uint32_t>> read;
    std::vector<Event> removed;
    std::vector<std::uint32_t> walk;  // block numbers, from the first
    std::uint64_t links_left_out = 0;
    std::uint64_t moved_out = 0;
    std::int64_t renumbered = 0;  // how far the other blocks' numbers moved
    std::set<BlockId> added;
    std::vector<std::pair<std::string, std::uint32_t>> counters;  // was
    std::string output;
    // each: whether reads and removed values are drawn (they are kept
    // only then).
    void add(const StoreStep& step, bool each);
    // Forgets what was done to blocks the picture cannot show.
    void keep_only_drawable(const StoreStep& step);
  };

  // What the summaries hold of the command so far, in entries.
  std::size_t kept_entries() const;
  using NumberedBlock = std::pair<std::uint32_t, BlockSnapshot>;
  void draw(const Summary& s) const;
  static std::vector<NumberedBlock> shown_blocks(const StoreStep& last);
  void draw_blocks(const Summary& s,
                   const std::vector<NumberedBlock>& blocks) const;
  void draw_slot(const Summary& s, const BlockSnapshot& b, std::uint32_t slot,
                 std::size_t width) const;
  void draw_counters(const Summary& s) const;
  void draw_cost(const StepCost& cost) const;
  void draw_work(const Summary& s) const;
  void draw_rule(const std::string& note) const;
  std::string mark(const std::string& text, bool changed) const;

  std::ostream& out_;
  ViewOptions options_;
  std::size_t steps_ = 0;
  std::string command_;
  std::vector<Summary> stores_;  // in the step's order of stores
};

}  // namespace explore

#endif  // EXPLORE_TEXT_VIEW_H
