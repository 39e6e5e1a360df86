#include "explore/text_view.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace explore {
namespace {

constexpr const char* kHighlight = "\033[1;33m";  // bold yellow
constexpr const char* kPlain = "\033[0m";

std::string count(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string number_width(std::uint32_t value, std::size_t width) {
  std::ostringstream text;
  text << std::setw(static_cast<int>(width)) << value;
  return text.str();
}

}  // namespace

void TextView::Summary::add(const StoreStep& step) {
  const auto blocks = static_cast<std::int64_t>(step.counters.num_blocks);
  const StepChanges& c = step.changed;
  // Forgets everything in the blocks numbered from `first` on.
  const auto forget_from = [&](std::int64_t first) {
    slots.erase(slots.lower_bound({first, 0}), slots.end());
    new_blocks.erase(new_blocks.lower_bound(first), new_blocks.end());
  };
  if (c.block_added == BlockEnd::kFirst) {
    offset += 1;
    new_blocks.insert(-offset);
  } else if (c.block_added == BlockEnd::kLast) {
    new_blocks.insert(blocks - 1 - offset);
  }
  if (c.block_discarded == BlockEnd::kFirst) {
    const std::int64_t gone = -offset;
    slots.erase(slots.lower_bound({gone, 0}), slots.lower_bound({gone + 1, 0}));
    new_blocks.erase(gone);
    offset -= 1;
  } else if (c.block_discarded == BlockEnd::kLast) {
    forget_from(blocks - offset);
  } else if (c.block_discarded == BlockEnd::kAll) {
    slots.clear();
    new_blocks.clear();
    offset = 0;
  }
  for (const SlotRef& slot : c.slots) {
    slots.insert({slot.block - offset, slot.slot});
  }
  for (const auto& counter : c.counters) {
    const auto same_name = [&](const auto& known) {
      return known.first == counter.first;
    };
    if (std::none_of(counters.begin(), counters.end(), same_name)) {
      counters.push_back(counter);
    }
  }
  cost += step.cost;
  output += step.output;
  last = step;
  seen = true;
}

TextView::TextView(std::ostream& out, ViewOptions options)
    : out_(out), options_(options) {}

void TextView::step(const Step& step) {
  if (step.operation.empty()) {
    return;  // a refused command: the caller reports the error
  }
  ++steps_;
  command_ = step.command;
  if (options_.quiet) {
    // Both stores read the same values; only their printers differ.
    if (step.list && step.queue && step.list->output == step.queue->output) {
      out_ << step.list->output;
    } else {
      for (const auto& store : step.stores()) {
        out_ << store.second->output;
      }
    }
    return;
  }
  if (step.list) {
    list_.add(*step.list);
  }
  if (step.queue) {
    queue_.add(*step.queue);
  }
}

std::string TextView::mark(const std::string& text, bool changed) const {
  if (!changed) {
    return options_.colour ? text : text + " ";
  }
  return options_.colour ? kHighlight + text + kPlain : text + "*";
}

void TextView::draw(StoreKind kind, const Summary& s) const {
  const StoreStep& last = s.last;
  const block_deque::DequeCounters& c = last.counters;
  out_ << store_name(kind) << " store";
  if (!s.output.empty()) {
    out_ << ", output:\n" << s.output;
  } else {
    out_ << ":\n";
  }

  std::size_t width = 1;
  for (const BlockSnapshot& b : last.blocks) {
    for (int v : b.values) {
      width = std::max(width, std::to_string(v).size());
    }
  }
  const std::size_t index_width =
      std::to_string(c.num_blocks == 0 ? 0 : c.num_blocks - 1).size();
  // "  block K  [" and then a cell per slot: a space, the value right
  // aligned, and a column for the change marker.
  const std::size_t prefix = 2 + 6 + index_width + 3;
  const std::size_t cell = width + (options_.colour ? 1 : 2);
  const auto caret = [&](std::uint32_t slot, const std::string& label) {
    out_ << std::string(prefix + slot * cell + width, ' ') << "^ " << label
         << "\n";
  };

  if (last.blocks.empty()) {
    out_ << "  (no blocks)\n";
  }
  std::uint32_t expected = 0;
  for (const BlockSnapshot& b : last.blocks) {
    if (b.index != expected) {
      out_ << "  \xE2\x80\xA6 " << b.index - expected << " full blocks "
           << "\xE2\x80\xA6\n";
    }
    expected = b.index + 1;
    out_ << "  block " << number_width(b.index, index_width) << "  [";
    for (std::uint32_t slot = 0; slot < block_deque::BLOCK_SIZE; ++slot) {
      const bool used = slot >= b.first && slot <= b.last;
      std::ostringstream value;
      value << std::setw(static_cast<int>(width));
      if (used) {
        value << b.values[slot - b.first];
      } else {
        value << ".";
      }
      out_ << " " << mark(value.str(), s.written(b.index, slot));
    }
    out_ << "]";
    if (s.is_new(b.index)) {
      out_ << "  "
           << (options_.colour ? kHighlight + std::string("new") + kPlain
                               : std::string("(new)"));
    }
    out_ << "\n";
    const bool head = b.index == 0;
    const bool tail = b.index + 1 == c.num_blocks;
    if (head) {
      caret(c.head_pos, "head_pos " + std::to_string(c.head_pos));
    }
    if (tail) {
      caret(c.tail_pos, "tail_pos " + std::to_string(c.tail_pos));
    }
  }
  if (s.cost.blocks_discarded > 0) {
    out_ << "  "
         << mark(std::to_string(s.cost.blocks_discarded) +
                     (s.cost.blocks_discarded == 1 ? " block" : " blocks") +
                     " discarded",
                 true)
         << "\n";
  }

  out_ << " ";
  for (const block_deque::CounterField& field : block_deque::kCounterFields) {
    const std::string name = field.name;
    const std::uint32_t value = c.*field.member;
    const std::string text = name + " " + std::to_string(value);
    const auto was = std::find_if(
        s.counters.begin(), s.counters.end(),
        [&](const auto& changed) { return changed.first == name; });
    if (was == s.counters.end() || was->second == value) {
      out_ << " " << text;
    } else {
      out_ << " " << mark(text, true) << " (was " << was->second << ")";
    }
    out_ << (&field == &block_deque::kCounterFields.back() ? "" : " ");
  }
  out_ << "\n  cost: " << count(s.cost.blocks_walked, "block", "blocks")
       << " walked, "
       << count(s.cost.block_copies, "block copy", "block copies") << ", "
       << count(s.cost.blocks_added, "block", "blocks") << " added, "
       << s.cost.blocks_discarded << " discarded\n";
  out_ << "  rule: " << last.note << "\n";
}

void TextView::end_command() {
  if (!options_.quiet && steps_ > 0) {
    if (options_.echo) {
      out_ << "> " << command_ << "\n";
    }
    if (steps_ > 1) {
      out_ << steps_ << " operations; the rule is the last one's\n";
    }
    if (list_.seen) {
      draw(StoreKind::kList, list_);
    }
    if (queue_.seen) {
      draw(StoreKind::kQueue, queue_);
    }
    if (!options_.colour) {
      out_ << "(* marks what changed)\n";
    }
    out_ << "\n";
  }
  steps_ = 0;
  list_ = Summary();
  queue_ = Summary();
}

}  // namespace explore
