#include "explore/json_trace.h"

#include <cstdio>
#include <sstream>

namespace explore {
namespace {

void write_store(std::ostream& out, const StoreStep& s) {
  const block_deque::DequeCounters& c = s.counters;
  out << "{\"counters\": {\"len\": " << c.len
      << ", \"num_blocks\": " << c.num_blocks
      << ", \"head_pos\": " << c.head_pos << ", \"tail_pos\": " << c.tail_pos
      << "}, \"blocks\": [";
  const char* sep = "";
  for (const BlockSnapshot& b : s.blocks) {
    out << sep << "{\"index\": " << b.index << ", \"first\": " << b.first
        << ", \"last\": " << b.last << ", \"values\": [";
    const char* value_sep = "";
    for (int v : b.values) {
      out << value_sep << v;
      value_sep = ", ";
    }
    out << "]}";
    sep = ", ";
  }
  out << "], \"changed\": {\"slots\": [";
  sep = "";
  for (const SlotRef& slot : s.changed.slots) {
    out << sep << "[" << slot.block << ", " << slot.slot << "]";
    sep = ", ";
  }
  out << "], \"counters\": {";
  sep = "";
  for (const auto& [name, before] : s.changed.counters) {
    out << sep << json_string(name) << ": " << before;
    sep = ", ";
  }
  const auto optional_string = [](const std::string& text) {
    return text.empty() ? std::string("null") : json_string(text);
  };
  out << "}, \"block_added\": " << optional_string(s.changed.block_added)
      << ", \"block_discarded\": " << optional_string(s.changed.block_discarded)
      << "}, \"cost\": {\"blocks_walked\": " << s.cost.blocks_walked
      << ", \"block_copies\": " << s.cost.block_copies
      << ", \"blocks_added\": " << s.cost.blocks_added
      << ", \"blocks_discarded\": " << s.cost.blocks_discarded
      << "}, \"output\": " << json_string(s.output)
      << ", \"note\": " << json_string(s.note)
      << ", \"error\": " << optional_string(s.error) << "}";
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

void JsonTrace::step(const Step& step) {
  out_ << (first_ ? "\n" : ",\n") << "{\"line\": " << step.line
       << ", \"command\": " << json_string(step.command) << ", \"operation\": "
       << (step.operation.empty() ? std::string("null")
                                  : json_string(step.operation))
       << ", \"stores\": {";
  const char* sep = "";
  for (const auto& [kind, store] : step.stores()) {
    out_ << sep << "\"" << store_name(kind) << "\": ";
    write_store(out_, *store);
    sep = ", ";
  }
  out_ << "}}";
  first_ = false;
}

void JsonTrace::finish() { out_ << "\n]}\n"; }

std::string trace_script(const std::string& script, Stores stores,
                         Limits limits) {
  std::ostringstream out;
  Interpreter interpreter(stores, limits);
  JsonTrace trace(out);
  std::istringstream lines(script);
  int line_no = 0;
  for (std::string line; std::getline(lines, line);) {
    if (interpreter.run_line(line, ++line_no, trace).quit) {
      break;
    }
  }
  trace.finish();
  return out.str();
}

}  // namespace explore
