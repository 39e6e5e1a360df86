// The terminal face of the explorer: after each command, each store's blocks
// with the values in their slots, head_pos and tail_pos marked, the counters,
// what the command cost and which rule fired. What the command changed
// stands out, in colour or with a `*`.

#ifndef EXPLORE_TEXT_VIEW_H
#define EXPLORE_TEXT_VIEW_H

#include <ostream>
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
  // changed, renumbered as blocks come and go.
  struct Summary {
    bool seen = false;
    StoreStep last;
    StepCost cost;
    std::vector<SlotRef> slots;
    std::vector<std::uint32_t> new_blocks;
    std::vector<std::pair<std::string, std::uint32_t>> counters;
    std::string output;
    void add(const StoreStep& step);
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
