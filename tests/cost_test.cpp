// Block copies and allocations, observed: every block copy or new block of
// the queue store allocates one slot array on the blocks' own path, as every
// new ring block does, so counting those counts them without touching the
// stores. This binary links a replaced global operator new to do the
// counting.

#include <gtest/gtest.h>

#include <new>
#include <utility>
#include <vector>

#include "deque_test_support.h"
#include "fault_injection.h"
#include "instrument/allocation_counter.h"

namespace deque_test {
namespace {

using queue_backed::Deque;

// Block arrays allocated while running f.
template <class F>
std::size_t block_arrays_during(F&& f) {
  return allocation_counter::during(f).block_arrays;
}

TEST(QueueCostTest, PrintingTheInitialFillCopies310Blocks) {
  std::size_t copies = 0;
  at_initial_fill<Deque>([&](const Deque& q) {
    copies = block_arrays_during([&] { printed(q); });
  });
  EXPECT_EQ(copies, 310u);
}

TEST(QueueCostTest, IndexingBeyondFirstBlockRotatesEveryBlockWhicheverBlock) {
  Deque q = pushed_back<Deque>(41);  // five blocks
  for (int num : {10, 19, 20, 35, 40}) {
    SCOPED_TRACE(::testing::Message() << "position " << num);
    EXPECT_EQ(block_arrays_during([&] { (void)q[num]; }), 2u * 5);
  }
  for (int num : {0, 9}) {
    EXPECT_EQ(block_arrays_during([&] { (void)q[num]; }), 0u);
  }
}

TEST(QueueCostTest, EndOperationCosts) {
  Deque q =
      pushed_back<Deque>(30);  // three full blocks: head_pos 0, tail_pos 9
  EXPECT_EQ(block_arrays_during([&] { push_front(q, -1); }), 2u * 3 + 1);
  EXPECT_EQ(block_arrays_during([&] { push_front(q, -2); }), 0u);
  EXPECT_EQ(block_arrays_during([&] { push_back(q, 30); }), 1u);
  EXPECT_EQ(block_arrays_during([&] { push_back(q, 31); }), 0u);
  EXPECT_EQ(block_arrays_during([&] { q.pop_back(); }), 0u);
  // Five blocks now; the last holds one element, so this discards it.
  EXPECT_EQ(block_arrays_during([&] { q.pop_back(); }), 2u * (5 - 1));
  EXPECT_EQ(block_arrays_during([&] { q.pop_front(); }), 0u);
  EXPECT_EQ(block_arrays_during([&] { (void)q.front(); }), 0u);
  EXPECT_EQ(block_arrays_during([&] { (void)q.back(); }), 0u);
}

TEST(QueueCostTest, OneBlockDequeNeverRotates) {
  Deque q = pushed_back<Deque>(5);
  EXPECT_EQ(block_arrays_during([&] {
              for (int num = 0; num < 5; ++num) {
                (void)q[num];
              }
              q.pop_back();
            }),
            0u);
  Deque single = pushed_back<Deque>(1);
  EXPECT_EQ(block_arrays_during([&] { single.pop_back(); }), 0u);
  EXPECT_EQ(single.counters(), (DequeCounters{0, 0, 0, 9}));
}

// Small deques stay small: no allocation until the first element, and one
// block (one list node: two links and ten ints, 56 bytes on 64-bit targets)
// for up to ten elements pushed at one end.
TEST(ListCostTest, SmallDequesHoldAtMostOneBlock) {
  using list_backed::Deque;
  EXPECT_EQ(allocation_counter::during([] { Deque q; }).allocations, 0u);
  for (const bool at_front : {false, true}) {
    for (const int n : {1, 10, 11}) {
      SCOPED_TRACE(::testing::Message()
                   << n << (at_front ? " at front" : " at back"));
      Deque q;
      const auto fill = allocation_counter::during([&] {
        for (int i = 0; i < n; ++i) {
          at_front ? push_front(q, i) : push_back(q, i);
        }
      });
      const std::size_t nodes = n <= 10 ? 1 : 2;
      EXPECT_EQ(fill.allocations, nodes);
      EXPECT_EQ(fill.bytes, nodes * (2 * sizeof(void*) + 10 * sizeof(int)));
      EXPECT_EQ(q.counters().num_blocks, nodes);
    }
  }
}

TEST(ListCostTest, EmptiedDequeHoldsNothing) {
  list_backed::Deque q;
  const auto cycle = allocation_counter::during([&] {
    for (int i = 0; i < 25; ++i) {
      push_back(q, i);
    }
    while (!q.empty()) {
      q.pop_front();
    }
  });
  EXPECT_EQ(cycle.live_bytes, 0u);
}

// The ring allocates new blocks and pointer arrays, nothing else: reaching
// any block allocates nothing, and growing allocates one array of pointers
// and no block (a ring block is ten ints, so block_arrays counts blocks).
// Emptied, it holds its last pointer array and no block.
TEST(RingCostTest, AllocatesOnlyNewBlocksAndPointerArrays) {
  using ring_backed::Deque;
  EXPECT_EQ(allocation_counter::during([] { Deque q; }).allocations, 0u);
  Deque q;
  allocation_counter::Totals fill;
  allocation_counter::Totals reads;
  const auto cycle = allocation_counter::during([&] {
    fill = allocation_counter::during([&] {
      for (int i = 0; i < 1000; ++i) {
        i % 2 == 0 ? push_back(q, i) : push_front(q, i);
      }
    });
    reads = allocation_counter::during([&] {
      long sum = 0;
      for (int num = 0; num < 1000; ++num) {
        sum += q[num];
      }
      EXPECT_EQ(sum, 999 * 1000 / 2);
    });
    while (!q.empty()) {
      q.pop_front();
    }
  });
  // 500 at each end: 50 blocks at each, in an array grown 0, 1, 2, ... 128.
  EXPECT_EQ(fill.block_arrays, 100u);
  EXPECT_EQ(fill.allocations, 100u + 8);
  EXPECT_EQ(reads.allocations, 0u);
  EXPECT_EQ(cycle.live_bytes, 128 * sizeof(void*));
}

// The ring owns its blocks through raw pointers, so a failed allocation must
// leave nothing behind: a copy that fails at any of its allocations frees
// what it made and leaves the source as it was, and a push that fails
// growing the array or making the block leaves the deque as it was, and
// still usable.
TEST(RingCostTest, FailedAllocationsLeakNothingAndChangeNothing) {
  using ring_backed::Deque;
  Deque q = pushed_back<Deque>(35);  // four blocks, then a fifth at the
  push_front(q, -1);                 // front: block 0 in slot 7 of 8
  push_front(q, -2);
  const std::vector<int> held = contents(q);
  // Assigning a copy allocates the array, then the five blocks, and keeps
  // the target as it was if any of them fails.
  Deque target = pushed_back<Deque>(3);
  for (std::size_t succeeding = 0; succeeding < 6; ++succeeding) {
    SCOPED_TRACE(::testing::Message() << "failing after " << succeeding);
    const auto failed = allocation_counter::during([&] {
      allocation_counter::fail_after(succeeding);
      EXPECT_THROW(target = q, std::bad_alloc);
    });
    EXPECT_EQ(failed.allocations, succeeding);
    EXPECT_EQ(failed.live_bytes, 0u);
    EXPECT_EQ(contents(q), held);
    EXPECT_EQ(contents(target), (std::vector<int>{0, 1, 2}));
  }
  // Eight full blocks fill an array of eight, so the next push_back
  // allocates the doubled array, then the block (a failure there keeps the
  // doubled array, holding the same blocks); the next push_front, a block in
  // a free slot.
  q = pushed_back<Deque>(80);
  ASSERT_EQ(q.block_store().capacity(), q.block_store().size());
  EXPECT_EQ(fail_each_allocation(
                q, [&] { push_back(q, 99); }, (16 - 8) * sizeof(void*)),
            2u);
  EXPECT_EQ(q.back(), 99);
  EXPECT_EQ(fail_each_allocation(q, [&] { push_front(q, -1); }), 1u);
  EXPECT_EQ(q.front(), -1);
  EXPECT_EQ(q.broken_invariant(), "");
}

// A rotation copies every block it moves, so any of its allocations may
// fail: one that does must leave the deque exactly as it was, the same
// blocks in the same order holding the same values, and the operation can
// then be done again. Each row starts from four blocks (head_pos 0, tail_pos
// 0) and rotates all of them.
TEST(QueueCostTest, FailedAllocationInARotationChangesNothing) {
  struct Row {
    const char* what;
    void (*op)(Deque& q);
    std::vector<int> after;  // the deque's values once the operation is done
  };
  std::vector<int> filled(31);
  for (int i = 0; i < 31; ++i) {
    filled[static_cast<std::size_t>(i)] = i;
  }
  std::vector<int> with_front = filled;
  with_front.insert(with_front.begin(), -1);
  const std::vector<int> without_back(filled.begin(), filled.end() - 1);
  const Row rows[] = {
      {"push_front adding a block", [](Deque& q) { push_front(q, -1); },
       with_front},
      {"pop_back discarding a block", [](Deque& q) { q.pop_back(); },
       without_back},
      {"operator[] on the last block",
       [](Deque& q) { EXPECT_EQ(std::as_const(q)[30], 30); }, filled},
      {"operator[] on an inner block",
       [](Deque& q) { EXPECT_EQ(std::as_const(q)[15], 15); }, filled},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Deque q = pushed_back<Deque>(31);
    ASSERT_EQ(q.counters(), (DequeCounters{31, 4, 0, 0}));
    const std::size_t made = fail_each_allocation(q, [&] { row.op(q); });
    // Each of the eight block copies (or seven, without the discarded
    // block) allocates at least its array.
    EXPECT_GE(made, 7u);
    EXPECT_EQ(q.broken_invariant(), "");
    EXPECT_EQ(contents(q), row.after);
  }
}

}  // namespace
}  // namespace deque_test
