// Differential fuzzing of the list-backed deque, whose printer writes one
// line per block.

#include "fuzz/deque_fuzz.h"
#include "list/deque.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  deque_fuzz::run<list_backed::Deque>(data, size);
  return 0;
}
