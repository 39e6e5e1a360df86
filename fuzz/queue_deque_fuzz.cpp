// Differential fuzzing of the queue-backed deque; its printer writes every
// element on one line.

#include "fuzz/deque_fuzz.h"
#include "queue/deque4.h"

namespace {

std::string print_on_one_line(const deque_fuzz::LayoutModel& model) {
  if (model.values.empty()) {
    return "Q is empty\n";
  }
  std::string line;
  for (const int v : model.values) {
    line += std::to_string(v) + "  ";
  }
  return line + '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  deque_fuzz::run<queue_backed::Deque>(data, size, print_on_one_line);
  return 0;
}
