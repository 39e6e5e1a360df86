// Differential fuzzing of the queue-backed deque, whose printer writes every
// element on one line.

#include "fuzz/deque_fuzz.h"
#include "queue/deque4.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  deque_fuzz::run<queue_backed::Deque>(data, size);
  return 0;
}
