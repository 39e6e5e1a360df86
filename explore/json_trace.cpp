/*
 * Turns the records of executed steps into a single JSON document, written out while the steps are
 * still arriving. JsonTrace prints the trace's facts with their closing brace removed, opens the
 * array of steps inside that object, and hands each step to a TraceWriter; finish closes both. The
 * writer remembers the last line number, the last stage, the sentences already written and the
 * steps since the last checkpoint, and leaves out or shortens what a reader can recover from
 * earlier lines. Steps must therefore pass through one writer once each, in the order they ran.
 */
#include "explore/json_trace.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

#include "explore/display.h"
#include "explore/internal/store_session.h"

namespace explore {
namespace {

// Each step is built as one string and written in one call: stream
// insertion of every token costs a locale look-up and, in some standard
// libraries, a printf per number, which made long traces slow.
class Json {
 public:
  // Appends the text unescaped, so the caller answers for its being valid JSON. Text that may hold
  // quotes, backslashes or control characters has to go through string() instead.
  Json& raw(std::string_view text) {
    text_.append(text);
    return *this;
  }
  // The buffer holds any 64-bit integer, whose longest form is 20 characters, sign included, so
  // the error code of to_chars is not looked at.
  template <class Integer>
  Json& number(Integer n) {
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), n).ptr;
    text_.append(digits, end);
    return *this;
  }
  Json& string(std::string_view text) { return raw(json_string(text)); }
  // Writes `"key":` after a comma when anything came before in the object.
  Json& key(const char* name) {
    // The last character alone decides the comma, so nested objects need no depth count: after `{`
    // none is due, after a finished value one is. A string value that ends in a brace cannot
    // mislead this, because its closing quote comes last.
    if (!text_.empty() && text_.back() != '{') {
      text_ += ',';
    }
    return raw("\"").raw(name).raw("\":");
  }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

// [position,row_slot,block,slot], and the pointer slot after them for a
// store that has one.
void write_reached(Json& j, const Reached& at) {
  j.raw("[")
      .number(at.position)
      .raw(",")
      .number(at.row_slot)
      .raw(",")
      .number(at.block)
      .raw(",")
      .number(at.slot);
  // Left out rather than written as null, so a reader tells the two kinds of store apart by the
  // array's length, 4 or 5.
  if (at.pointer_slot) {
    j.raw(",").number(*at.pointer_slot);
  }
  j.raw("]");
}

// Costs of zero are left out, and the object is opened by the first cost that is not zero; when
// all are zero nothing is written. The piece brings its own leading comma, so it has to follow
// another field of the store's object.
void write_cost(Json& j, const StepCost& cost) {
  bool any_cost = false;
  for (const CostField& field : kCostFields) {
    if (cost.*field.member != 0) {
      j.raw(any_cost ? "," : ",\"cost\":{")
          .raw("\"")
          .raw(field.name)
          .raw("\":")
          .number(cost.*field.member);
      any_cost = true;
    }
  }
  if (any_cost) {
    j.raw("}");
  }
}

// The quotes are part of the returned text, which is why callers pass it to raw() and not to
// string().
const char* end_name(block_deque::End end) {
  return end == block_deque::End::kFirst ? "\"first\"" : "\"last\"";
}

// The name each event kind has in the trace.
const char* event_name(EventKind kind) {
  // There is no default label, so a compiler that checks switches can point at a kind added later
  // without a name here.
  switch (kind) {
    case EventKind::kLinkFollowed:
      return "\"link\"";
    case EventKind::kMovedOut:
      return "\"out\"";
    case EventKind::kMovedBack:
      return "\"back\"";
    case EventKind::kBlockAdded:
      return "\"added\"";
    case EventKind::kBlockDiscarded:
      return "\"discarded\"";
    case EventKind::kAllDiscarded:
      return "\"all_discarded\"";
    case EventKind::kRenumbered:
      return "\"renumbered\"";
    case EventKind::kPointersGrown:
      return "\"grown\"";
    case EventKind::kPointerCopied:
      return "\"copied\"";
    case EventKind::kSlotRead:
      return "\"read\"";
    case EventKind::kSlotWritten:
      return "\"written\"";
    case EventKind::kValueRemoved:
      return "\"removed\"";
    case EventKind::kTally:
      return "\"tally\"";
  }
  return "null";
}

// An event is an array: its name, then its numbers, told apart by position alone. A link followed
// from block 3 to block 4 becomes ["link",3,4], so reordering the fields of a case changes the
// format for every reader.
void write_event(Json& j, const Event& e) {
  j.raw("[").raw(event_name(e.kind));
  switch (e.kind) {
    case EventKind::kLinkFollowed:
      j.raw(",").number(e.block).raw(",").number(e.to);
      break;
    case EventKind::kMovedOut:
    case EventKind::kMovedBack:
      j.raw(",").number(e.block);
      break;
    case EventKind::kBlockAdded:
    case EventKind::kBlockDiscarded:
      j.raw(",").number(e.block).raw(",").raw(end_name(e.end));
      if (e.pointer_slot) {
        j.raw(",").number(*e.pointer_slot);
      }
      break;
    case EventKind::kAllDiscarded:
      j.raw(",").number(e.count);
      break;
    case EventKind::kRenumbered:
      j.raw(",").number(e.shift);
      break;
    case EventKind::kPointersGrown:
      j.raw(",")
          .number(e.from_capacity)
          .raw(",")
          .number(e.to_capacity)
          .raw(",")
          .number(e.count);
      break;
    case EventKind::kPointerCopied:
      j.raw(",")
          .number(e.block)
          .raw(",")
          .number(e.from_slot)
          .raw(",")
          .number(e.to_slot);
      break;
    case EventKind::kSlotRead:
    case EventKind::kSlotWritten:
    case EventKind::kValueRemoved:
      j.raw(",").number(e.block).raw(",").number(e.slot).raw(",").number(
          e.value);
      break;
    // A tally stands for many events of one kind: the name of that kind comes second and how many
    // there were third, as in ["tally","link",40].
    case EventKind::kTally:
      j.raw(",").raw(event_name(e.tallied)).raw(",").number(e.count);
      break;
  }
  j.raw("]");
}

void write_events(Json& j, const std::vector<Event>& events) {
  j.raw("[");
  const char* sep = "";
  for (const Event& e : events) {
    j.raw(sep);
    write_event(j, e);
    sep = ",";
  }
  j.raw("]");
}

// {"len":0,...}: the counters by the names of kCounterFields; only those
// that differ from `before` when it is given.
void write_counters(Json& j, const block_deque::DequeCounters& c,
                    const block_deque::DequeCounters* before = nullptr) {
  j.raw("{");
  for (const block_deque::CounterField& field : block_deque::kCounterFields) {
    // Without `before` every counter is written, as facts and checkpoints need; with it a counter
    // that kept its value is skipped, and a reader carries the old value on.
    if (before == nullptr || before->*field.member != c.*field.member) {
      j.key(field.name).number(std::uint64_t{c.*field.member});
    }
  }
  j.raw("}");
}

// {"capacity":8,...}: the layout's numbers; only those that differ from
// `before` when it is given.
void write_layout(Json& j, const Layout& layout,
                  const Layout* before = nullptr) {
  j.raw("{");
  for (std::size_t i = 0; i < layout.size(); ++i) {
    // Entries are paired by index and only their numbers are compared, so both layouts must list
    // the same names in the same order.
    if (before == nullptr || before->at(i).second != layout[i].second) {
      j.key(layout[i].first).number(layout[i].second);
    }
  }
  j.raw("}");
}

// Reads the store's live state, not values saved in the step, so it has to run before the next
// operation changes the store. Each block becomes [id,first,[values]] with the pointer slot after
// it when there is one: a block 5 with first 3 and values 7 and 8 is [5,3,[7,8]].
void write_checkpoint(Json& j, const StoreState& state) {
  j.raw("{\"counters\":");
  write_counters(j, state.counters());
  if (const Layout layout = state.layout(); !layout.empty()) {
    j.key("layout");
    write_layout(j, layout);
  }
  j.raw(",\"blocks\":[");
  const char* sep = "";
  // The separator lives outside the callback and is captured by reference, so it carries over from
  // one block to the next.
  state.for_each_block([&](const BlockSnapshot& b) {
    j.raw(sep).raw("[").number(b.id).raw(",").number(b.first).raw(",[");
    const char* value_sep = "";
    for (int v : b.values) {
      j.raw(value_sep).number(v);
      value_sep = ",";
    }
    j.raw("]");
    if (b.pointer_slot) {
      j.raw(",").number(*b.pointer_slot);
    }
    j.raw("]");
    sep = ",";
  });
  j.raw("]}");
}

// Writes each store's object into the step, or, when it is the same as an
// earlier store's in this step, that store's name.
template <class WriteOne>
void write_per_store(Json& j, const Step& step, WriteOne&& write_one) {
  // A reader tells the two forms apart by type: an object is the store's own, a string names the
  // store whose object to reuse. If A and B give the same text, the result is {"A":{...},"B":"A"}.
  j.raw("{");
  std::vector<std::pair<std::string_view, std::string>> written;
  for (const StoreStep& s : step.stores) {
    Json one;
    write_one(one, s);
    j.key(std::string(s.store).c_str());  // names are plain ASCII
    // The comparison is of the rendered text, byte for byte. Only objects written in full are kept
    // in `written`, so a name leads straight to an object and not to another name.
    const auto same = std::find_if(
        written.begin(), written.end(),
        [&](const auto& earlier) { return earlier.second == one.text(); });
    if (same != written.end()) {
      j.string(same->first);
    } else {
      j.raw(one.text());
      // Moves the text out of `one`, so it must come after the text has been appended to the step.
      written.emplace_back(s.store, std::move(one.text()));
    }
  }
  j.raw("}");
}

// A lesson's slide and questions, on the step they precede; a plain
// script's steps have none.
void write_lesson(Json& j, const Step& step) {
  if (!step.title.empty()) {
    j.key("title").string(step.title);
  }
  if (!step.caption.empty()) {
    j.key("caption").string(step.caption);
  }
  if (step.questions.empty()) {
    return;
  }
  j.key("questions").raw("[");
  const char* sep = "";
  for (const Question& q : step.questions) {
    j.raw(sep).raw("{").key("line").number(q.line);
    j.key("ask").string(q.ask);
    j.key("about").string(q.about);
    j.key("store").string(q.store);
    // A question about one store carries a single answer, written as a plain number; one about all
    // stores needs an object keyed by store name. at(0) relies on the answer having been filled in
    // before the step got here.
    if (q.store != "all") {
      j.key("answer").number(q.answers.at(0).second);
    } else {
      j.key("answers").raw("{");
      for (const auto& [store, answer] : q.answers) {
        j.key(std::string(store).c_str()).number(answer);
      }
      j.raw("}");
    }
    if (!q.choices.empty()) {
      j.key("choices").raw("[");
      const char* choice_sep = "";
      for (const std::int64_t choice : q.choices) {
        j.raw(choice_sep).number(choice);
        choice_sep = ",";
      }
      j.raw("]");
    }
    j.raw("}");
    sep = ",";
  }
  j.raw("]");
}

}  // namespace

std::string json_string(std::string_view text) {
  std::string quoted = "\"";
  for (char ch : text) {
    // Plain char may be signed, and then bytes from 0x80 up would compare as negative numbers. As
    // an unsigned byte the value also prints as the two hex digits wanted below.
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      quoted += '\\';
      quoted += ch;
    } else if (ch == '\n') {
      quoted += "\\n";
    } else if (byte < 0x20 || byte >= 0x7f) {
      // The interpreter writes ASCII only; anything else is escaped rather
      // than trusted to be valid UTF-8.
      char escaped[8];
      (void)std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      quoted += escaped;
    } else {
      quoted += ch;
    }
  }
  return quoted + "\"";
}

TraceWriter::TraceWriter(StoreSelection stores) : stores_(std::move(stores)) {}

// Touches none of the state that steps rely on, so calling it does not affect the lines written
// later.
std::string TraceWriter::facts() const {
  Json j;
  j.raw("{").key("version").number(5);
  j.key("block_size").number(std::uint64_t{block_deque::BLOCK_SIZE});
  j.key("counters").raw("[");
  const char* sep = "";
  for (const block_deque::CounterField& field : block_deque::kCounterFields) {
    j.raw(sep).string(field.name);
    sep = ",";
  }
  // What a deque starts as, asked of the bookkeeping itself.
  j.raw("]").key("empty");
  write_counters(j, block_deque::kEmptyCounters);
  j.key("costs").raw("[");
  sep = "";
  for (const CostField& field : kCostFields) {
    j.raw(sep).string(field.name);
    sep = ",";
  }
  j.raw("]").key("stores").raw("[");
  sep = "";
  for (const StoreRow* row : stores_) {
    j.raw(sep).raw("{").key("name").string(row->name);
    j.key("container").string(row->container);
    // The shape of an empty store's container, asked of a new session.
    if (const Layout layout = row->start()->layout(); !layout.empty()) {
      j.key("layout");
      write_layout(j, layout);
    }
    j.raw("}");
    sep = ",";
  }
  j.raw("]").key("checkpoint_every").number(kCheckpointEvery);
  j.key("events_in_full").number(kEventsInFull);
  j.key("numbered_notes").number(kMaxNumberedNotes);
  j.key("shown_whole_up_to").number(kWholeUpTo);
  j.key("end_blocks_shown").number(kEndBlocks).raw("}");
  // text() returns a reference, so without the move the whole string would be copied.
  return std::move(j.text());
}

std::string TraceWriter::step(const Step& step) {
  Json j;
  j.raw("{").key("line").number(step.line);
  // Script lines count from 1 and last_line_ starts at 0, so the first step shows its command.
  // When one line runs three steps, only the first of them repeats the command's text.
  if (step.line != last_line_) {
    j.key("command").string(step.command);
    last_line_ = step.line;
  }
  // Going from a stage to none writes nothing but still updates the memory, so a later return to
  // the same stage is named again.
  if (step.stage != last_stage_) {
    if (!step.stage.empty()) {
      j.key("stage").string(step.stage);
    }
    last_stage_ = step.stage;
  }
  write_lesson(j, step);
  // A step has either an error with the kind of refusal or an operation, not both; its stores are
  // written in either case.
  if (!step.error.empty()) {
    j.key("error").string(step.error);
    j.key("refused").string(refusal_name(step.refused));
  } else {
    j.key("operation").string(step.operation);
  }
  j.key("stores");
  write_per_store(j, step, [&](Json& one, const StoreStep& s) {
    write_store(one.text(), s);
  });
  // The checkpoint is taken now, while every store is as this step left it.
  if (checkpoint_due(step)) {
    j.key("checkpoint");
    write_per_store(j, step, [](Json& one, const StoreStep& s) {
      write_checkpoint(one, *s.state);
    });
  }
  j.raw("}");
  return std::move(j.text());
}

// One store's part of a step: only what the step changed or did.
void TraceWriter::write_store(std::string& out, const StoreStep& s) {
  Json one;
  one.raw("{");
  // Testing the whole set first keeps an empty "counters" object out of steps that changed none.
  if (s.counters != s.before) {
    one.key("counters");
    write_counters(one, s.counters, &s.before);
  }
  if (s.layout != s.layout_before) {
    one.key("layout");
    write_layout(one, s.layout, &s.layout_before);
  }
  if (!s.events.empty()) {
    one.key("events");
    write_events(one, s.events);
  }
  if (s.at) {
    one.key("at");
    write_reached(one, *s.at);
  }
  write_cost(one, s.cost);
  if (!s.output.empty()) {
    one.key("output").string(s.output);
  }
  // What has been built must reach `out` before the note, because write_note looks at the last
  // character of `out` to decide on a comma. The object stays open until the brace below.
  out += one.text();
  if (!s.note.empty()) {
    write_note(out, s.note);
  }
  out += '}';
}

// The sentence by its number once it has one, or written out.
void TraceWriter::write_note(std::string& out, const std::string& note) {
  Json j;
  // `j` is new and empty, so key() could not tell whether a comma is due; `out` can, and it must
  // already hold at least the opening brace.
  j.raw(out.back() == '{' ? "" : ",").raw("\"note\":");
  const auto known = notes_.find(note);
  if (known != notes_.end()) {
    j.number(known->second);
  } else {
    j.string(note);
    if (notes_.size() < kMaxNumberedNotes) {
      // The number is the table's size before the insertion, so the first sentence is 0 and the
      // next 1. A reader gets the same numbers by counting sentences as they appear written out,
      // which holds only while the order of writing is kept.
      notes_.emplace(note, notes_.size());
    }
  }
  out += j.text();
}

bool TraceWriter::checkpoint_due(const Step& step) {
  ++since_checkpoint_;
  // The first store's length stands for all of them, so the step must have at least one store.
  // With 600 elements a checkpoint is due after 1000 steps; with 5000 it waits for 2500, since 2 *
  // 2500 reaches 5000.
  const std::uint32_t len = step.stores.front().counters.len;
  if (since_checkpoint_ >= kCheckpointEvery && 2 * since_checkpoint_ >= len) {
    since_checkpoint_ = 0;
    return true;
  }
  return false;
}

JsonTrace::JsonTrace(std::ostream& out, StoreSelection stores)
    : out_(out), writer_(std::move(stores)) {
  std::string facts = writer_.facts();
  facts.pop_back();  // the steps go inside the same object
  out_ << facts << ",\"steps\":[";
}

void JsonTrace::step(const Step& step) {
  // The comma goes before each step except the first, so none is left dangling when the trace
  // ends, whenever that is.
  std::string text = first_ ? "\n" : ",\n";
  text += writer_.step(step);
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  first_ = false;
}

// Closes the array and then the object the constructor left open. With no steps at all the result
// is still valid JSON with an empty array.
void JsonTrace::finish() { out_ << "\n]}\n"; }

}  // namespace explore
