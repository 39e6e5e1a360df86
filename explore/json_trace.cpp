#include "explore/json_trace.h"

#include <charconv>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "list/deque.h"

namespace explore {
namespace {

// Each step is built as one string and written in one call: stream
// insertion of every token costs a locale look-up and, in some standard
// libraries, a printf per number, which made long traces slow.
class Json {
 public:
  Json& raw(std::string_view text) {
    text_.append(text);
    return *this;
  }
  template <class Integer>
  Json& number(Integer n) {
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), n).ptr;
    text_.append(digits, end);
    return *this;
  }
  Json& string(const std::string& text) { return raw(json_string(text)); }
  // null for "", else the string.
  Json& optional(const std::string& text) {
    return text.empty() ? raw("null") : string(text);
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// {"len": 0, ...}: every counter, by the names of kCounterFields.
void write_counters(Json& j, const block_deque::DequeCounters& c) {
  const char* sep = "{";
  for (const block_deque::CounterField& field : block_deque::kCounterFields) {
    j.raw(sep)
        .string(field.name)
        .raw(": ")
        .number(std::uint64_t{c.*field.member});
    sep = ", ";
  }
  j.raw("}");
}

// "first", "last", "all" or null.
void write_end(Json& j, BlockEnd end) {
  const char* name = block_end_name(end);
  if (name == nullptr) {
    j.raw("null");
  } else {
    j.raw("\"").raw(name).raw("\"");
  }
}

void write_store(Json& j, const StoreStep& s) {
  j.raw("{\"counters\": ");
  write_counters(j, s.counters);
  j.raw(", \"blocks\": [");
  const char* sep = "";
  for (const BlockSnapshot& b : s.blocks) {
    j.raw(sep)
        .raw("{\"index\": ")
        .number(std::uint64_t{b.index})
        .raw(", \"first\": ")
        .number(std::uint64_t{b.first})
        .raw(", \"last\": ")
        .number(std::uint64_t{b.last})
        .raw(", \"values\": [");
    const char* value_sep = "";
    for (int v : b.values) {
      j.raw(value_sep).number(v);
      value_sep = ", ";
    }
    j.raw("]}");
    sep = ", ";
  }
  j.raw("], \"changed\": {\"slots\": [");
  sep = "";
  for (const SlotRef& slot : s.changed.slots) {
    j.raw(sep)
        .raw("[")
        .number(std::uint64_t{slot.block})
        .raw(", ")
        .number(std::uint64_t{slot.slot})
        .raw("]");
    sep = ", ";
  }
  j.raw("], \"counters\": {");
  sep = "";
  for (const auto& [name, before] : s.changed.counters) {
    j.raw(sep).string(name).raw(": ").number(std::uint64_t{before});
    sep = ", ";
  }
  j.raw("}, \"block_added\": ");
  write_end(j, s.changed.block_added);
  j.raw(", \"block_discarded\": ");
  write_end(j, s.changed.block_discarded);
  j.raw("}, \"cost\": {\"blocks_walked\": ")
      .number(s.cost.blocks_walked)
      .raw(", \"block_copies\": ")
      .number(s.cost.block_copies)
      .raw(", \"blocks_added\": ")
      .number(s.cost.blocks_added)
      .raw(", \"blocks_discarded\": ")
      .number(s.cost.blocks_discarded)
      .raw("}, \"output\": ")
      .string(s.output)
      .raw(", \"note\": ")
      .string(s.note)
      .raw("}");
}

}  // namespace

std::string json_string(const std::string& text) {
  std::string quoted = "\"";
  for (char ch : text) {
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

std::string trace_facts() {
  Json j;
  j.raw("{\"version\": 2, \"block_size\": ")
      .number(std::uint64_t{block_deque::BLOCK_SIZE})
      .raw(", \"counters\": [");
  const char* sep = "";
  for (const block_deque::CounterField& field : block_deque::kCounterFields) {
    j.raw(sep).string(field.name);
    sep = ", ";
  }
  // What a deque starts as, asked of the engine itself.
  j.raw("], \"empty\": ");
  write_counters(j, list_backed::Deque().counters());
  j.raw("}");
  return j.text();
}

JsonTrace::JsonTrace(std::ostream& out) : out_(out) {
  std::string facts = trace_facts();
  facts.pop_back();  // the steps go inside the same object
  out_ << facts << ", \"steps\": [";
}

std::string step_json(const Step& step) {
  Json j;
  j.raw("{\"line\": ")
      .number(step.line)
      .raw(", \"command\": ")
      .string(step.command)
      .raw(", \"operation\": ")
      .optional(step.operation)
      .raw(", \"error\": ")
      .optional(step.error)
      .raw(", \"stores\": {");
  const char* sep = "";
  for (const auto& [kind, store] : step.stores()) {
    j.raw(sep).raw("\"").raw(store_name(kind)).raw("\": ");
    write_store(j, *store);
    sep = ", ";
  }
  j.raw("}}");
  return j.text();
}

void JsonTrace::step(const Step& step) {
  std::string text = first_ ? "\n" : ",\n";
  text += step_json(step);
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  first_ = false;
}

void JsonTrace::finish() { out_ << "\n]}\n"; }

}  // namespace explore
