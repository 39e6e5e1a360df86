// The step records as one JSON document, version 4, written as the steps
// come:
//
//   {"version":4, ...the trace's own facts..., "steps":[
//   {step},
//   {step}
//   ]}
//
// one step a line. A step says what changed: its events, the counters it
// changed, its cost, output and sentence; every so often it also carries a
// checkpoint of every block, so that any step's state is the checkpoint
// before it plus the events since. docs/trace-format.md documents every
// field and how to rebuild a step.

#ifndef EXPLORE_JSON_TRACE_H
#define EXPLORE_JSON_TRACE_H

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>

#include "explore/interpreter.h"

namespace explore {

// A checkpoint follows a step once at least this many steps, and at least
// half as many as the deque has elements, have passed since the last one:
// the checkpoints of a deque growing a step at a time then come at doubling
// distances and add up to about twice its final size, and rebuilding a step
// replays at most that many steps.
constexpr std::uint64_t kCheckpointEvery = 1000;

// Sentences are given numbers as they are first written, up to this many;
// a sentence after that is always written out.
constexpr std::size_t kMaxNumberedNotes = 4096;

// The trace's lines: its facts, then one line a step. Keeps what the lines
// refer back to (the last line's number, the sentences already written).
class TraceWriter {
 public:
  explicit TraceWriter(StoreSelection stores);
  // The trace's own facts, as one JSON object: its version, the block size,
  // the counters' and costs' names, an empty deque's counters, the stores,
  // the checkpoint interval, how many links or moves a step keeps in full,
  // how many sentences are numbered, and how much of a long deque is drawn.
  std::string facts() const;
  // One step as the JSON object the trace holds, on one line.
  std::string step(const Step& step);

 private:
  void write_store(std::string& out, const StoreStep& s);
  void write_note(std::string& out, const std::string& note);
  // Whether a checkpoint follows this step.
  bool checkpoint_due(const Step& step);

  StoreSelection stores_;
  int last_line_ = 0;
  std::string last_stage_;
  std::uint64_t since_checkpoint_ = 0;
  std::unordered_map<std::string, std::uint64_t> notes_;
};

class JsonTrace : public StepSink {
 public:
  JsonTrace(std::ostream& out, StoreSelection stores);
  void step(const Step& step) override;
  // Closes the document. REQUIRES: called once, after the last step.
  void finish();

 private:
  std::ostream& out_;
  TraceWriter writer_;
  bool first_ = true;
};

// `text` as a JSON string literal, quotes included.
std::string json_string(std::string_view text);

}  // namespace explore

#endif  // EXPLORE_JSON_TRACE_H
