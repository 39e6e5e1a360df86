// The storage-independent bookkeeping, run against every store: counters at
// the block edges, the demonstration's stage table, the position arithmetic
// and the invariants between operations.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <sstream>
#include <vector>

#include "deque_test_support.h"
#include "shared/demonstration.h"
#include "test_hooks.h"

namespace deque_test {
namespace {

constexpr DequeCounters kNewDeque{0, 0, 0, 9};

template <class Deque>
class BookkeepingTest : public ::testing::Test {
 protected:
  // Checks the invariants and compares every element with the model.
  void expect_matches(const Deque& q, const std::deque<int>& model) {
    EXPECT_EQ(q.broken_invariant(), "");
    ASSERT_EQ(q.size(), model.size());
    EXPECT_EQ(q.empty(), model.empty());
    EXPECT_EQ(contents(q), contents(model));
  }
};
TYPED_TEST_SUITE(BookkeepingTest, AllDeques, IndexNames);

TYPED_TEST(BookkeepingTest, NewDequeIsEmptyWithoutBlocks) {
  TypeParam q;
  EXPECT_TRUE(q.empty());
  EXPECT_EQ(q.size(), 0u);
  EXPECT_EQ(q.counters(), kNewDeque);
  EXPECT_EQ(q.broken_invariant(), "");
}

// Filling from one end to lengths around the block edges, then draining from
// either end: a block must appear exactly when an end block is full and go
// exactly when it empties, and an empty deque must look new again.
struct EdgeCase {
  bool at_front;
  int length;
  DequeCounters filled;
};
constexpr EdgeCase kEdgeCases[] = {
    {false, 0, {0, 0, 0, 9}},   {false, 1, {1, 1, 0, 0}},
    {false, 9, {9, 1, 0, 8}},   {false, 10, {10, 1, 0, 9}},
    {false, 11, {11, 2, 0, 0}}, {false, 20, {20, 2, 0, 9}},
    {false, 21, {21, 3, 0, 0}}, {true, 0, {0, 0, 0, 9}},
    {true, 1, {1, 1, 9, 9}},    {true, 9, {9, 1, 1, 9}},
    {true, 10, {10, 1, 0, 9}},  {true, 11, {11, 2, 9, 9}},
    {true, 20, {20, 2, 0, 9}},  {true, 21, {21, 3, 9, 9}},
};

TYPED_TEST(BookkeepingTest, BlockEdgesFromEitherEnd) {
  for (const EdgeCase& c : kEdgeCases) {
    for (const bool drain_front : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << "fill " << c.length
                   << (c.at_front ? " at front" : " at back") << ", drain from "
                   << (drain_front ? "front" : "back"));
      TypeParam q;
      std::deque<int> model;
      for (int i = 0; i < c.length; ++i) {
        if (c.at_front) {
          push_front(q, i);
          model.push_front(i);
        } else {
          push_back(q, i);
          model.push_back(i);
        }
        ASSERT_EQ(q.broken_invariant(), "");
      }
      EXPECT_EQ(q.counters(), c.filled);
      this->expect_matches(q, model);
      while (!model.empty()) {
        if (drain_front) {
          ASSERT_EQ(q.front(), model.front());
          q.pop_front();
          model.pop_front();
        } else {
          ASSERT_EQ(q.back(), model.back());
          q.pop_back();
          model.pop_back();
        }
        this->expect_matches(q, model);
      }
      EXPECT_EQ(q.counters(), kNewDeque);
    }
  }
}

// Both ends in use: f pushes at the front then b at the back, for counts on
// both sides of a block edge; then alternate removals from both ends.
TYPED_TEST(BookkeepingTest, FrontAndBackCountsAcrossBlockEdges) {
  for (const int f : {0, 1, 2, 9, 10, 11, 21}) {
    for (const int b : {0, 1, 2, 9, 10, 11, 21}) {
      SCOPED_TRACE(::testing::Message()
                   << f << " at front, " << b << " at back");
      TypeParam q;
      std::deque<int> model;
      for (int i = 0; i < f; ++i) {
        push_front(q, -i);
        model.push_front(-i);
      }
      for (int i = 0; i < b; ++i) {
        push_back(q, 100 + i);
        model.push_back(100 + i);
      }
      this->expect_matches(q, model);
      for (bool front = true; !model.empty(); front = !front) {
        if (front) {
          q.pop_front();
          model.pop_front();
        } else {
          q.pop_back();
          model.pop_back();
        }
        this->expect_matches(q, model);
      }
      EXPECT_EQ(q.counters(), kNewDeque);
    }
  }
}

TYPED_TEST(BookkeepingTest, FirstPushPlacesElementAtTheEndsSlot) {
  TypeParam q;
  push_front(q, 7);
  EXPECT_EQ(q.counters(), (DequeCounters{1, 1, 9, 9}));
  EXPECT_EQ(q.front(), 7);
  EXPECT_EQ(&q.front(), &q.back());

  TypeParam r;
  push_back(r, 7);
  EXPECT_EQ(r.counters(), (DequeCounters{1, 1, 0, 0}));
  EXPECT_EQ(&r.front(), &r.back());
}

TYPED_TEST(BookkeepingTest, OneElementInEachOfTwoBlocks) {
  TypeParam q;
  push_front(q, 1);
  push_back(q, 2);
  EXPECT_EQ(q.counters(), (DequeCounters{2, 2, 9, 0}));
  EXPECT_EQ(q.len_in_head(), 1u);
  EXPECT_EQ(q.block_no(1), 1u);
  EXPECT_EQ(q.pos_in_block(1), 0u);
  EXPECT_EQ(contents(q), (std::vector<int>{1, 2}));
}

// A deque of one block, whatever its first and last slots: every position is
// in the first block, at slot head_pos + num, and the first block holds
// every element. Built by pushes and pops so that both ends move.
TYPED_TEST(BookkeepingTest, PositionHelpersInADequeOfOneBlock) {
  struct OneBlock {
    int back;   // push_back 0..back-1
    int front;  // then push_front this many
    int pop_front;
    int pop_back;
  };
  constexpr OneBlock kCases[] = {{1, 0, 0, 0},  {10, 0, 0, 0}, {0, 1, 0, 0},
                                 {0, 10, 0, 0}, {7, 0, 3, 0},  {0, 8, 0, 2},
                                 {6, 0, 2, 3}};
  for (const OneBlock& c : kCases) {
    TypeParam q;
    for (int i = 0; i < c.back; ++i) {
      push_back(q, i);
    }
    for (int i = 0; i < c.front; ++i) {
      push_front(q, -i);
    }
    for (int i = 0; i < c.pop_front; ++i) {
      q.pop_front();
    }
    for (int i = 0; i < c.pop_back; ++i) {
      q.pop_back();
    }
    const DequeCounters k = q.counters();
    SCOPED_TRACE(::testing::Message()
                 << "head_pos " << k.head_pos << ", tail_pos " << k.tail_pos);
    ASSERT_EQ(k.num_blocks, 1u);
    EXPECT_EQ(q.len_in_head(), k.len);
    EXPECT_FALSE(in_first_block(q, k.len));
    for (std::uint32_t num = 0; num < k.len; ++num) {
      EXPECT_TRUE(in_first_block(q, num)) << "position " << num;
      EXPECT_EQ(q.block_no(num), 0u) << "position " << num;
      EXPECT_EQ(q.pos_in_block(num), k.head_pos + num) << "position " << num;
    }
  }
}

// Every counters assertion goes through this comparison, so it must see a
// difference in any one counter.
TEST(DequeCountersTest, ComparisonSeesEveryCounter) {
  const DequeCounters base{36, 5, 5, 0};
  for (std::uint32_t DequeCounters::*member :
       {&DequeCounters::len, &DequeCounters::num_blocks,
        &DequeCounters::head_pos, &DequeCounters::tail_pos}) {
    DequeCounters other = base;
    other.*member += 1;
    EXPECT_FALSE(other == base);
    EXPECT_TRUE(other != base);
  }
  const DequeCounters same = base;
  EXPECT_TRUE(same == base);
  EXPECT_FALSE(same != base);
}

// The demonstration's counters after each stage, and its position mapping
// after the initial fill, are the same whichever store holds the blocks.
TYPED_TEST(BookkeepingTest, DemonstrationStages) {
  using block_deque::Stage;
  const std::map<Stage, DequeCounters> expected = {
      {Stage::kInitialFill, {36, 5, 5, 0}},
      {Stage::kFirstFiveDeleted, {31, 4, 0, 0}},
      {Stage::kLastOneDeleted, {30, 3, 0, 9}},
      {Stage::kTwelveMoreFromFront, {18, 2, 2, 9}},
      {Stage::kTwelveMoreFromBack, {6, 1, 2, 7}},
      {Stage::kRefilled, {19, 3, 5, 3}},
      {Stage::kEmptied, {0, 0, 0, 9}},
      {Stage::kRefilledAgain, {13, 2, 3, 5}},
      {Stage::kEmptiedAgain, {0, 0, 0, 9}},
  };
  std::vector<Stage> seen;
  const auto check_stage = [&](Stage stage, const TypeParam& q) {
    SCOPED_TRACE(::testing::Message()
                 << "after step " << static_cast<int>(stage));
    seen.push_back(stage);
    EXPECT_EQ(q.counters(), expected.at(stage));
    EXPECT_EQ(q.broken_invariant(), "");
    if (stage == Stage::kInitialFill) {
      EXPECT_EQ(q.len_in_head(), 5u);
      // {position, block, slot}
      const std::uint32_t mapping[][3] = {{0, 0, 5},  {4, 0, 9},  {5, 1, 0},
                                          {14, 1, 9}, {15, 2, 0}, {35, 4, 0}};
      for (const auto& m : mapping) {
        EXPECT_EQ(q.block_no(m[0]), m[1]) << "position " << m[0];
        EXPECT_EQ(in_first_block(q, m[0]), m[1] == 0) << "position " << m[0];
        EXPECT_EQ(q.pos_in_block(m[0]), m[2]) << "position " << m[0];
      }
    }
  };
  TypeParam q;
  std::ostringstream sink;
  block_deque::run_demonstration(q, sink, check_stage);
  std::vector<Stage> in_order;
  in_order.reserve(expected.size());
  for (const auto& stage : expected) {
    in_order.push_back(stage.first);
  }
  EXPECT_EQ(seen, in_order);
}

// Copies own their blocks, and a deque moved from or replaced takes new
// elements again: the explorer resets with q = Deque(), and tests return
// deques by value. 15 elements at the front and 25 at the back, so that the
// first blocks are the most recently added (on the ring, they wrap around its
// pointer array).
TYPED_TEST(BookkeepingTest, CopiesOwnTheirBlocksAndMovedDequesAreReusable) {
  std::deque<int> model;
  TypeParam copy;
  TypeParam assigned;
  push_back(assigned, 5);  // blocks for the assignment to replace
  {
    TypeParam original;
    for (int i = 1; i <= 15; ++i) {
      push_front(original, -i);
      model.push_front(-i);
    }
    for (int i = 1; i <= 25; ++i) {
      push_back(original, i);
      model.push_back(i);
    }
    copy = original;
    assigned = original;
    TypeParam changed = original;
    changed[3] = 77;
    changed.pop_front();
    push_back(changed, 99);
    this->expect_matches(original, model);
    const TypeParam& same = assigned;
    assigned = same;
  }
  // The original is gone: only the copies' own blocks remain.
  this->expect_matches(copy, model);
  this->expect_matches(assigned, model);

  TypeParam moved = std::move(copy);
  this->expect_matches(moved, model);
  moved = std::move(assigned);
  this->expect_matches(moved, model);
  // Reusing the deques moved from is the point here.
  // NOLINTNEXTLINE(bugprone-use-after-move)
  for (TypeParam* reused : {&copy, &assigned}) {
    *reused = TypeParam();
    EXPECT_EQ(reused->counters(), kNewDeque);
    for (int i = 0; i < 21; ++i) {
      push_front(*reused, i);
    }
    EXPECT_EQ(reused->counters(), (DequeCounters{21, 3, 9, 9}));
    EXPECT_EQ(reused->back(), 0);
  }
}

TYPED_TEST(BookkeepingTest, EndAccessorsAliasTheEndPositions) {
  TypeParam q;
  for (int i = 0; i < 25; ++i) {
    push_front(q, i);
  }
  push_back(q, -1);
  EXPECT_EQ(&q.front(), &q[0]);
  // Indexing first: for the queue store it rotates, replacing every block,
  // while back() reaches the last block without moving anything.
  const int* last = &q[static_cast<int>(q.size()) - 1];
  EXPECT_EQ(&q.back(), last);
}

TYPED_TEST(BookkeepingTest, WritesThroughReturnedReferencesAreStored) {
  TypeParam q;
  for (int i = 0; i < 23; ++i) {
    push_back(q, i);
  }
  q.front() = 100;
  q.back() = 200;
  q[12] = 300;
  EXPECT_EQ(q[0], 100);
  EXPECT_EQ(q[22], 200);
  EXPECT_EQ(q[12], 300);
  EXPECT_EQ(q.broken_invariant(), "");
}

}  // namespace
}  // namespace deque_test
