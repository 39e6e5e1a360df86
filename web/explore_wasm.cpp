// The browser build's one entry point: run a script on the chosen stores and
// return the step records, the same JSON document deque-explore --json
// writes.

#include <cstring>
#include <string>

#include "explore/json_trace.h"

extern "C" {

// REQUIRES: script and stores are NUL-terminated; stores is "list", "queue"
// or "both". The returned text stays valid until the next call.
const char* explore_run(const char* script, const char* stores) {
  static std::string trace;
  const explore::Stores which =
      std::strcmp(stores, "list") == 0    ? explore::Stores::kList
      : std::strcmp(stores, "queue") == 0 ? explore::Stores::kQueue
                                          : explore::Stores::kBoth;
  trace = explore::trace_script(script, which, explore::Limits{});
  return trace.c_str();
}

}  // extern "C"
