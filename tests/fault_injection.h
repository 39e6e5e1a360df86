// Failing a deque operation's allocations one at a time, for the tests that
// check what a failed allocation leaves: the operation must throw
// std::bad_alloc, leak nothing and leave the deque exactly as it was. Needs
// the replaced operator new (instrument/allocation_counter.cpp) linked in.

#ifndef TESTS_FAULT_INJECTION_H
#define TESTS_FAULT_INJECTION_H

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <new>
#include <vector>

#include "instrument/allocation_counter.h"
#include "shared/block_deque.h"
#include "shared/block_listener.h"

namespace deque_test {

// All a deque is, seen without disturbing it: its counters and, block by
// block through the store's peek, where each block is and what it holds.
// Reading through operator[] would not do: the queue's rotates.
struct HeldBlocks {
  block_deque::DequeCounters counters;
  std::vector<const void*> addresses;
  std::vector<std::array<int, block_deque::BLOCK_SIZE>> slots;

  template <class Deque>
  static HeldBlocks of(const Deque& q) {
    HeldBlocks held{q.counters(), {}, {}};
    for (std::size_t k = 0; k < q.block_store().size(); ++k) {
      const auto& block = q.block_store().peek(k);
      held.addresses.push_back(&block);
      const block_deque::SlotRange used =
          q.used_slots(static_cast<std::uint32_t>(k));
      std::array<int, block_deque::BLOCK_SIZE> values{};
      // Only the used slots: a free slot may never have been written.
      for (std::uint32_t slot = used.first; slot <= used.last; ++slot) {
        values[slot] = block.data[slot];
      }
      held.slots.push_back(values);
    }
    return held;
  }
  friend bool operator==(const HeldBlocks& a, const HeldBlocks& b) {
    return a.counters == b.counters && a.addresses == b.addresses &&
           a.slots == b.slots;
  }
};

// Runs op with its first allocation failing, then its second, and so on,
// until op runs through; each failure must throw std::bad_alloc, free all
// op allocated but `may_keep` bytes (a ring's grown pointer array, which
// holds the same blocks), and leave q's blocks as they were. Returns the
// allocations op made when it ran through.
template <class Deque, class Op>
std::size_t fail_each_allocation(const Deque& q, Op op,
                                 std::size_t may_keep = 0) {
  for (std::size_t succeeding = 0;; ++succeeding) {
    SCOPED_TRACE(::testing::Message() << "failing after " << succeeding);
    const HeldBlocks before = HeldBlocks::of(q);
    bool failed = false;
    const allocation_counter::Totals during = allocation_counter::during([&] {
      allocation_counter::fail_after(succeeding);
      try {
        op();
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      allocation_counter::fail_never();
    });
    if (!failed) {
      return succeeding;
    }
    EXPECT_EQ(during.allocations, succeeding);
    EXPECT_LE(during.live_bytes, may_keep);
    EXPECT_EQ(q.broken_invariant(), "");
    EXPECT_TRUE(HeldBlocks::of(q) == before);
    if (::testing::Test::HasFailure()) {
      return succeeding;  // one failing allocation's report is enough
    }
  }
}

}  // namespace deque_test

#endif  // TESTS_FAULT_INJECTION_H
