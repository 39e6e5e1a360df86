// Counts heap allocations by replacing the global operator new and delete.
// Link allocation_counter.cpp into a binary to use it; it then counts every
// allocation of that binary. Not thread-safe: the binaries using it run one
// thread.

#ifndef INSTRUMENT_ALLOCATION_COUNTER_H
#define INSTRUMENT_ALLOCATION_COUNTER_H

#include <cstddef>

namespace allocation_counter {

struct Totals {
  std::size_t allocations = 0;
  std::size_t bytes = 0;
  // Blocks' slot arrays, told apart by their own allocation path
  // (shared/block_storage.h): one per new block or block copy of the queue
  // and ring stores; the list's blocks come inside its nodes.
  std::size_t block_arrays = 0;
  std::size_t live_bytes = 0;  // allocated and not yet freed
};

Totals totals();

// Makes the allocation after the next `succeeding` ones throw
// std::bad_alloc, once, so that a test can check what a failed operation
// leaves behind.
void fail_after(std::size_t succeeding);
// Takes back a failure fail_after set and that has not happened yet.
void fail_never();

// What was allocated while running f (live_bytes: what f left allocated).
template <class F>
Totals during(F&& f) {
  const Totals before = totals();
  f();
  const Totals after = totals();
  return {after.allocations - before.allocations, after.bytes - before.bytes,
          after.block_arrays - before.block_arrays,
          after.live_bytes - before.live_bytes};
}

}  // namespace allocation_counter

#endif  // INSTRUMENT_ALLOCATION_COUNTER_H
