// Differential fuzzing of the ring-backed deque, whose printer writes one
// line per block. Pushes at the front walk the start of its pointer array
// backwards round the ring, and the size cap (deque_fuzz::kMaxSize) still
// leaves room for four growths.

#include "fuzz/deque_fuzz.h"
#include "ring/deque.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  deque_fuzz::run<ring_backed::Deque>(data, size);
  return 0;
}
