// The terminal face of the explorer: after each command, each store's blocks
// with the values in their slots, head_pos and tail_pos marked, the counters,
// what the command cost and which rule fired. What the command changed
// stands out, in colour or with a `*`.

#ifndef EXPLORE_TEXT_VIEW_H
#define EXPLORE_TEXT_VIEW_H

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "explore/interpreter.h"

namespace explore {

struct ViewOptions {
  bool colour = false;
  // Only what the commands print: values read and the printers' output.
  bool quiet = false;
  // Shows each command before its picture, for output read after the fact.
  bool echo = false;
};

class TextView : public StepSink {
 public:
  TextView(std::ostream& out, ViewOptions options);
  void step(const Step& step) override;
  // Draws the stores as the command left them and starts a new command.
  void end_command();

 private:
  // One store's command so far: its last step, and everything the command
  // changed. Blocks are kept by a number that does not change as blocks
  // come and go at the front: index - offset, where offset counts the
  // blocks added at the front less those discarded there.
  struct Summary {
    bool seen = false;
    StoreStep last;
    StepCost cost;
    std::int64_t offset = 0;
    std::set<std::pair<std::int64_t, std::uint32_t>> slots;
    std::set<std::int64_t> new_blocks;
    std::vector<std::pair<std::string, std::uint32_t>> counters;
    std::string output;
    void add(const StoreStep& step);
    bool written(std::uint32_t block, std::uint32_t slot) const {
      return slots.count({block - offset, slot}) != 0;
    }
    bool is_new(std::uint32_t block) const {
      return new_blocks.count(block - offset) != 0;
    }
  };

  void draw(StoreKind kind, const Summary& s) const;
  std::string mark(const std::string& text, bool changed) const;

  std::ostream& out_;
  ViewOptions options_;
  std::size_t steps_ = 0;
  std::string command_;
  Summary list_;
  Summary queue_;
};

}  // namespace explore

#endif  // EXPLORE_TEXT_VIEW_H
