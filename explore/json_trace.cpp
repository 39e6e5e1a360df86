#include "explore/json_trace.h"

#include <charconv>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string_view>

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

void write_store(Json& j, const StoreStep& s) {
  const block_deque::DequeCounters& c = s.counters;
  j.raw("{\"counters\": {\"len\": ")
      .number(std::uint64_t{c.len})
      .raw(", \"num_blocks\": ")
      .number(std::uint64_t{c.num_blocks})
      .raw(", \"head_pos\": ")
      .number(std::uint64_t{c.head_pos})
      .raw(", \"tail_pos\": ")
      .number(std::uint64_t{c.tail_pos})
      .raw("}, \"blocks\": [");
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
  j.raw("}, \"block_added\": ")
      .optional(s.changed.block_added)
      .raw(", \"block_discarded\": ")
      .optional(s.changed.block_discarded)
      .raw("}, \"cost\": {\"blocks_walked\": ")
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
      .raw(", \"error\": ")
      .optional(s.error)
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

JsonTrace::JsonTrace(std::ostream& out) : out_(out) {
  out_ << "{\"version\": 1, \"steps\": [";
}

std::string step_json(const Step& step) {
  Json j;
  j.raw("{\"line\": ")
      .number(step.line)
      .raw(", \"command\": ")
      .string(step.command)
      .raw(", \"operation\": ")
      .optional(step.operation)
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

std::string trace_script(std::string_view script, Stores stores,
                         Limits limits) {
  std::ostringstream out;
  Interpreter interpreter(stores, limits);
  JsonTrace trace(out);
  run_script(script, interpreter, trace);
  trace.finish();
  return out.str();
}

}  // namespace explore
