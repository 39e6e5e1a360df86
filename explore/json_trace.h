// The step records as one JSON document, written as the steps come:
//
//   {"version": 2, "block_size": 10, "counters": [...], "empty": {...},
//    "steps": [ {step}, {step}, ... ]}
//
// one step a line. The README documents every field.

#ifndef EXPLORE_JSON_TRACE_H
#define EXPLORE_JSON_TRACE_H

#include <ostream>
#include <string>
#include <string_view>

#include "explore/interpreter.h"

namespace explore {

class JsonTrace : public StepSink {
 public:
  explicit JsonTrace(std::ostream& out);
  void step(const Step& step) override;
  // Closes the document. REQUIRES: called once, after the last step.
  void finish();

 private:
  std::ostream& out_;
  bool first_ = true;
};

// `text` as a JSON string literal, quotes included.
std::string json_string(const std::string& text);

// The trace's own facts, as one JSON object: its version, the block size,
// the counters' names and an empty deque's counters.
std::string trace_facts();

// One step as the JSON object the trace holds, on one line.
std::string step_json(const Step& step);

}  // namespace explore

#endif  // EXPLORE_JSON_TRACE_H
