// What is particular to the queue-backed deque: rotation keeps the blocks in
// order, the printer is one line read through operator[] on a const deque,
// and which operations keep references valid.

#include <gtest/gtest.h>

#include <vector>

#include "deque_test_support.h"

namespace deque_test {
namespace {

using queue_backed::Deque;

// A deque of `count` full blocks; block b holds 10b .. 10b + 9.
Deque full_blocks(int count) { return pushed_back<Deque>(count * 10); }

std::vector<int> iota_vector(int first, int last) {
  std::vector<int> values;
  for (int v = first; v <= last; ++v) {
    values.push_back(v);
  }
  return values;
}

TEST(QueuePrinterTest, AllValuesOnOneLine) {
  const Deque q = full_blocks(3);
  std::string expected;
  for (int v = 0; v < 30; ++v) {
    expected += std::to_string(v) + "  ";
  }
  EXPECT_EQ(printed(q), expected + "\n");
}

TEST(QueueRotationTest, PushFrontAddsNewFirstBlockAndKeepsOthersInOrder) {
  Deque q = full_blocks(3);
  push_front(q, -1);
  EXPECT_EQ(q.counters(), (DequeCounters{31, 4, 9, 9}));
  std::vector<int> expected = {-1};
  for (int v : iota_vector(0, 29)) {
    expected.push_back(v);
  }
  EXPECT_EQ(contents(q), expected);
  EXPECT_EQ(q.block_store().first().data[9], -1);
  EXPECT_EQ(q.block_store().last().data[9], 29);
}

TEST(QueueRotationTest, PopBackDiscardingLastOfThreeKeepsFirstTwoInOrder) {
  Deque q = full_blocks(2);
  push_back(q, 20);  // a third block holding one element
  q.pop_back();
  EXPECT_EQ(q.counters(), (DequeCounters{20, 2, 0, 9}));
  EXPECT_EQ(contents(q), iota_vector(0, 19));
  EXPECT_EQ(q.block_store().first().data[0], 0);
  EXPECT_EQ(q.block_store().last().data[0], 10);
}

TEST(QueueRotationTest, ReadingEveryPositionChangesNothing) {
  at_initial_fill<Deque>([](const Deque& q) {
    const std::string direct = printed(q);
    const DequeCounters before = q.counters();
    EXPECT_EQ(contents(q).size(), 36u);
    EXPECT_EQ(q.counters(), before);
    EXPECT_EQ(q.broken_invariant(), "");
    EXPECT_EQ(printed(q), direct);
  });
}

TEST(QueueBlockTest, FreshBlockReadsAsTenZeros) {
  const queue_backed::DequeBlock block;
  EXPECT_EQ(std::vector<int>(block.data.begin(), block.data.end()),
            std::vector<int>(10, 0));
}

// References from push_back's paths and from operations that neither rotate
// nor discard their block stay valid; the sanitizer build checks that none
// of these writes lands in freed memory.
TEST(QueueReferenceTest, NonRotatingOperationsKeepReferences) {
  Deque q = full_blocks(2);
  int& first = q.front();  // block 0
  int& in_head = q[3];     // block 0, no rotation
  int& last = q.back();    // block 1
  for (int i = 0; i < 25; ++i) {
    push_back(q, 100 + i);  // adds blocks behind
  }
  q.pop_front();  // same block, not discarded
  q.pop_back();   // last block, not discarded
  first = -1;
  in_head = -4;
  last = -19;
  EXPECT_EQ(q[2], -4);
  EXPECT_EQ(q[18], -19);
  EXPECT_EQ(q.block_store().first().data[0], -1);
}

}  // namespace
}  // namespace deque_test
