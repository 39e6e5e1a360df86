#include "explore/text_view.h"

#include <algorithm>
#include <iomanip>
#include <iterator>
#include <sstream>

namespace explore {
namespace {

constexpr const char* kHighlight = "\033[1;33m";  // bold yellow
constexpr const char* kRead = "\033[1;36m";       // bold cyan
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

void TextView::Summary::add(const StoreStep& step, bool each) {
  for (const Event& e : step.events) {
    switch (e.kind) {
      case EventKind::kSlotWritten:
        written.insert({e.block, e.slot});
        break;
      case EventKind::kSlotRead:
        if (each) {
          read.insert({e.block, e.slot});
        }
        break;
      case EventKind::kValueRemoved:
        if (each) {
          removed.push_back(e);
        }
        break;
      case EventKind::kBlockAdded:
        added.insert(e.block);
        break;
      case EventKind::kLinkFollowed:
        if (walk.empty()) {
          walk.push_back(e.number);
        }
        // A walk is drawn as far as a step keeps its links in full.
        if (walk.size() <= kEventsInFull) {
          walk.push_back(e.number + 1);
        } else {
          ++links_left_out;
        }
        break;
      case EventKind::kMovedOut:
        ++moved_out;
        break;
      case EventKind::kRenumbered:
        renumbered += e.shift;
        break;
      case EventKind::kTally:
        links_left_out += e.tallied == EventKind::kLinkFollowed ? e.count : 0;
        moved_out += e.tallied == EventKind::kMovedOut ? e.count : 0;
        break;
      default:
        break;
    }
  }
  for (const block_deque::CounterField& field : block_deque::kCounterFields) {
    const std::uint32_t before = step.before.*field.member;
    const auto same_name = [&](const auto& known) {
      return known.first == field.name;
    };
    if (before != step.counters.*field.member &&
        std::none_of(counters.begin(), counters.end(), same_name)) {
      counters.emplace_back(field.name, before);
    }
  }
  cost += step.cost;
  output += step.output;
  last = step;
  // Which blocks are drawable changes only when a block comes or goes.
  const bool reshaped =
      std::any_of(step.events.begin(), step.events.end(), [](const Event& e) {
        return e.kind == EventKind::kBlockAdded ||
               e.kind == EventKind::kBlockDiscarded;
      });
  if (reshaped) {
    keep_only_drawable(step);
  }
}

// A deque of more than kWholeUpTo blocks is drawn as its kEndBlocks blocks
// at each end and the blocks the last step reached, so what was done to any
// other block is never shown, and is dropped whenever a block comes or goes:
// a command then keeps at most the marks of those blocks and of the ten
// operations at the most since, however many operations it has. A command of
// one kind (the ranges and counts) never brings a block it left behind in
// the middle back to an end; the demonstration, which mixes pushes and
// pops, holds five blocks at the most and is drawn whole.
void TextView::Summary::keep_only_drawable(const StoreStep& step) {
  const std::uint32_t n = step.counters.num_blocks;
  if (n <= kWholeUpTo) {
    return;
  }
  std::set<BlockId> drawable;
  for (std::uint32_t k = 0; k < kEndBlocks; ++k) {
    drawable.insert(step.state->block(k).id);
    drawable.insert(step.state->block(n - 1 - k).id);
  }
  for (const Event& e : step.events) {
    if (e.kind == EventKind::kSlotRead || e.kind == EventKind::kSlotWritten) {
      drawable.insert(e.block);
    }
  }
  const auto forget = [&](auto& kept, auto block_of) {
    for (auto it = kept.begin(); it != kept.end();) {
      it = drawable.count(block_of(*it)) == 0 ? kept.erase(it) : std::next(it);
    }
  };
  const auto slot_block = [](const std::pair<BlockId, std::uint32_t>& entry) {
    return entry.first;
  };
  forget(written, slot_block);
  forget(read, slot_block);
  forget(added, [](BlockId id) { return id; });
}

std::size_t TextView::kept_entries() const {
  std::size_t kept = 0;
  for (const Summary& s : stores_) {
    kept += s.written.size() + s.read.size() + s.removed.size() +
            s.added.size() + s.walk.size();
  }
  return kept;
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
    // The stores read the same values; only their printers differ. Each
    // different output is written once, in the stores' order.
    std::vector<const std::string*> written;
    for (const StoreStep& store : step.stores) {
      const auto same = [&](const std::string* w) {
        return *w == store.output;
      };
      if (std::none_of(written.begin(), written.end(), same)) {
        out_ << store.output;
        written.push_back(&store.output);
      }
    }
    return;
  }
  stores_.resize(step.stores.size());
  for (std::size_t i = 0; i < step.stores.size(); ++i) {
    stores_[i].add(step.stores[i], options_.each);
  }
  if (options_.each) {
    if (options_.echo && steps_ == 1) {
      out_ << "> " << command_ << "\n";
    }
    out_ << "-- " << step.operation << "\n";
    for (const Summary& store : stores_) {
      draw(store);
    }
    out_ << "\n";
    stores_.clear();
  }
}

std::string TextView::mark(const std::string& text, bool changed) const {
  if (!changed) {
    return options_.colour ? text : text + " ";
  }
  return options_.colour ? kHighlight + text + kPlain : text + "*";
}

void TextView::draw(const Summary& s) const {
  const StoreStep& last = s.last;
  out_ << last.store << " store";
  if (!s.output.empty()) {
    out_ << ", output:\n" << s.output;
    // A read may write its value with no line break (the demonstration's
    // reads write "-14  "); the blocks start on a line of their own.
    if (s.output.back() != '\n') {
      out_ << "\n";
    }
  } else {
    out_ << ":\n";
  }
  draw_blocks(s, shown_blocks(last));
  if (s.cost.blocks_discarded > 0) {
    out_ << "  "
         << mark(std::to_string(s.cost.blocks_discarded) +
                     (s.cost.blocks_discarded == 1 ? " block" : " blocks") +
                     " discarded",
                 true)
         << "\n";
  }
  draw_counters(s);
  if (options_.each) {
    draw_work(s);
  }
  draw_cost(s.cost);
  draw_rule(last.note);
}

// The blocks drawn, read from the store as the step left it: all of them,
// or for a long deque its end blocks and the blocks the step reached.
std::vector<TextView::NumberedBlock> TextView::shown_blocks(
    const StoreStep& last) {
  std::vector<std::uint32_t> shown;
  const auto show = [&](std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t k = from; k < to; ++k) {
      shown.push_back(k);
    }
  };
  const std::uint32_t n = last.counters.num_blocks;
  if (n <= kWholeUpTo) {
    show(0, n);
  } else {
    show(0, kEndBlocks);
    for (const Event& e : last.events) {
      const bool reached =
          e.kind == EventKind::kSlotRead || e.kind == EventKind::kSlotWritten;
      const std::optional<std::uint32_t> k =
          reached ? last.state->number_of(e.block) : std::nullopt;
      if (k && *k >= kEndBlocks && *k < n - kEndBlocks) {
        shown.push_back(*k);
      }
    }
    show(n - kEndBlocks, n);
  }
  std::vector<NumberedBlock> blocks;
  blocks.reserve(shown.size());
  for (std::uint32_t k : shown) {
    blocks.emplace_back(k, last.state->block(k));
  }
  return blocks;
}

void TextView::draw_blocks(const Summary& s,
                           const std::vector<NumberedBlock>& blocks) const {
  const block_deque::DequeCounters& c = s.last.counters;
  std::size_t width = 1;
  for (const auto& [k, b] : blocks) {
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

  if (blocks.empty()) {
    out_ << "  (no blocks)\n";
  }
  std::uint32_t expected = 0;
  for (const auto& [k, b] : blocks) {
    if (k != expected) {
      out_ << "  \xE2\x80\xA6 "
           << count(k - expected, "full block", "full blocks")
           << " \xE2\x80\xA6\n";
    }
    expected = k + 1;
    out_ << "  block " << number_width(k, index_width) << "  [";
    for (std::uint32_t slot = 0; slot < block_deque::BLOCK_SIZE; ++slot) {
      draw_slot(s, b, slot, width);
    }
    out_ << "]";
    if (s.added.count(b.id) != 0) {
      out_ << "  "
           << (options_.colour ? kHighlight + std::string("new") + kPlain
                               : std::string("(new)"));
    }
    out_ << "\n";
    if (k == 0) {
      caret(c.head_pos, "head_pos " + std::to_string(c.head_pos));
    }
    if (k + 1 == c.num_blocks) {
      caret(c.tail_pos, "tail_pos " + std::to_string(c.tail_pos));
    }
  }
}

// One slot's cell: a space and the value (or "." for a free slot) right
// aligned to `width`, marked if the command changed it or, under --each,
// read it.
void TextView::draw_slot(const Summary& s, const BlockSnapshot& b,
                         std::uint32_t slot, std::size_t width) const {
  const bool used = slot >= b.first && slot <= b.last;
  std::ostringstream value;
  value << std::setw(static_cast<int>(width));
  if (used) {
    value << b.values[slot - b.first];
  } else {
    value << ".";
  }
  if (options_.each && s.read.count({b.id, slot}) != 0) {
    out_ << " "
         << (options_.colour ? kRead + value.str() + kPlain
                             : value.str() + "@");
    return;
  }
  const bool emptied =
      options_.each &&
      std::any_of(s.removed.begin(), s.removed.end(), [&](const Event& e) {
        return e.block == b.id && e.slot == slot;
      });
  out_ << " "
       << mark(value.str(), s.written.count({b.id, slot}) != 0 || emptied);
}

// The counters now, each the command changed marked, with what it was.
void TextView::draw_counters(const Summary& s) const {
  const block_deque::DequeCounters& c = s.last.counters;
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
  out_ << "\n";
}

void TextView::draw_cost(const StepCost& cost) const {
  out_ << "  cost: " << count(cost.blocks_walked, "block", "blocks")
       << " walked, " << count(cost.block_copies, "block copy", "block copies")
       << ", " << count(cost.blocks_added, "block", "blocks") << " added, "
       << cost.blocks_discarded << " discarded";
  if (cost.pointer_growths > 0) {
    out_ << ", "
         << count(cost.pointer_growths, "pointer array growth",
                  "pointer array growths")
         << " (" << count(cost.pointers_copied, "pointer", "pointers")
         << " copied)";
  }
  out_ << "\n";
}

// What the store did to reach a block, and what a pop took out, as far as
// text shows it.
void TextView::draw_work(const Summary& s) const {
  for (const Event& e : s.removed) {
    out_ << "  removed: " << e.value << ", from block " << e.number << ", slot "
         << e.slot << "\n";
  }
  if (!s.walk.empty()) {
    out_ << "  walked: block";
    const char* sep = " ";
    for (std::uint32_t k : s.walk) {
      out_ << sep << k;
      sep = " -> ";
    }
    if (s.links_left_out > 0) {
      out_ << " -> ... (" << count(s.links_left_out, "link", "links")
           << " more)";
    }
    out_ << "\n";
  }
  if (s.renumbered != 0) {
    const std::uint64_t by = static_cast<std::uint64_t>(
        s.renumbered < 0 ? -s.renumbered : s.renumbered);
    out_ << "  renumbered: every other block's number is " << by
         << (s.renumbered > 0 ? " more" : " less") << " than before\n";
  }
  if (s.moved_out > 0) {
    out_ << "  rotated: " << count(s.moved_out, "block", "blocks")
         << " out to the scratch queue and back, "
         << count(s.cost.block_copies, "block copy", "block copies") << "\n";
  }
}

// "  rule: " and the sentence, wrapped at spaces to the width asked for,
// later lines under the sentence's first word.
void TextView::draw_rule(const std::string& note) const {
  const std::string lead = "  rule: ";
  if (options_.width <= lead.size() + 10) {
    out_ << lead << note << "\n";
    return;
  }
  const std::size_t room = options_.width - lead.size();
  std::string line;
  std::istringstream words(note);
  bool first = true;
  for (std::string word; words >> word;) {
    if (!line.empty() && line.size() + 1 + word.size() > room) {
      out_ << (first ? lead : std::string(lead.size(), ' ')) << line << "\n";
      first = false;
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  out_ << (first ? lead : std::string(lead.size(), ' ')) << line << "\n";
}

void TextView::end_command() {
  if (options_.each) {
    if (!options_.colour && steps_ > 0) {
      out_ << "(* marks what changed, @ the slot read)\n\n";
    }
  } else if (!options_.quiet && steps_ > 0) {
    if (options_.echo) {
      out_ << "> " << command_ << "\n";
    }
    if (steps_ > 1) {
      out_ << steps_ << " operations; the rule is the last one's\n";
    }
    for (const Summary& store : stores_) {
      draw(store);
    }
    if (!options_.colour) {
      out_ << "(* marks what changed)\n";
    }
    out_ << "\n";
  }
  steps_ = 0;
  stores_.clear();
}

}  // namespace explore
