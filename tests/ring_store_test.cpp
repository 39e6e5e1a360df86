// What is particular to the ring-backed deque: how its pointer array grows,
// told through the listener and checked against the closed form, and that
// no block ever moves, so that block k is always one index away.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "deque_test_support.h"
#include "shared/block_listener.h"

namespace deque_test {
namespace {

using ring_backed::Deque;
using ring_backed::RingBlockStore;

// Everything the store tells; the ring may only add, discard and grow.
struct Recorder : block_deque::BlockListener {
  struct Growth {
    std::uint32_t from;
    std::uint32_t to;
    std::uint32_t copied;
  };
  std::uint32_t added = 0;
  std::uint32_t discarded = 0;
  std::uint32_t walked_or_moved = 0;
  std::vector<Growth> growths;

  void block_added(block_deque::End /*end*/) override { ++added; }
  void block_discarded(block_deque::End /*end*/) override { ++discarded; }
  void link_followed(std::uint32_t /*from*/) override { ++walked_or_moved; }
  void block_moved(block_deque::Side /*from*/) override { ++walked_or_moved; }
  void pointers_grown(std::uint32_t from, std::uint32_t to,
                      std::uint32_t copied) override {
    growths.push_back({from, to, copied});
  }
  std::uint32_t copied() const {
    std::uint32_t total = 0;
    for (const Growth& g : growths) {
      total += g.copied;
    }
    return total;
  }
};

// A new deque filled with `front` elements at the front, then `back` at the
// back, holds b blocks. Its array was made with the first block (capacity
// 1) and doubled whenever full, so it ends at C, the least power of two at
// least b, after 1 + log2(C) growths that copied 1 + 2 + ... + C/2 = C - 1
// pointers.
struct Fill {
  int front;
  int back;
  std::uint32_t blocks;
  std::uint32_t growths;
  std::uint32_t copied;
  std::uint32_t capacity;
};
constexpr Fill kFills[] = {
    {0, 0, 0, 0, 0, 0},          {1, 0, 1, 1, 0, 1},
    {0, 10, 1, 1, 0, 1},         {0, 11, 2, 2, 1, 2},
    {21, 0, 3, 3, 3, 4},         {0, 40, 4, 3, 3, 4},
    {41, 0, 5, 4, 7, 8},         {15, 25, 5, 4, 7, 8},
    {0, 1280, 128, 8, 127, 128}, {640, 641, 129, 9, 255, 256},
};

TEST(RingGrowthTest, FillsGrowAsTheClosedFormSays) {
  for (const Fill& f : kFills) {
    SCOPED_TRACE(::testing::Message()
                 << f.front << " at front, " << f.back << " at back");
    Deque q;
    Recorder told;
    q.block_store().set_listener(&told);
    for (int i = 0; i < f.front; ++i) {
      push_front(q, i);
    }
    for (int i = 0; i < f.back; ++i) {
      push_back(q, i);
    }
    const RingBlockStore& store = q.block_store();
    EXPECT_EQ(q.counters().num_blocks, f.blocks);
    EXPECT_EQ(told.added, f.blocks);
    EXPECT_EQ(told.growths.size(), f.growths);
    EXPECT_EQ(told.copied(), f.copied);
    EXPECT_EQ(store.capacity(), f.capacity);
    // Each growth found the array full and doubled it (the first made it).
    std::uint32_t capacity = 0;
    for (const Recorder::Growth& g : told.growths) {
      EXPECT_EQ(g.from, capacity);
      EXPECT_EQ(g.to, capacity == 0 ? 1 : 2 * capacity);
      EXPECT_EQ(g.copied, capacity);
      capacity = g.to;
    }
    // Reading every position and emptying the deque neither grows the
    // array nor walks or moves a block.
    EXPECT_EQ(contents(q).size(), q.size());
    while (!q.empty()) {
      q.pop_back();
    }
    EXPECT_EQ(told.discarded, f.blocks);
    EXPECT_EQ(told.growths.size(), f.growths);
    EXPECT_EQ(told.walked_or_moved, 0u);
    EXPECT_EQ(store.capacity(), f.capacity);  // the array never shrinks
  }
}

// The observers the explorer draws from: block k sits at pointer slot
// (start + k) mod capacity, each in a slot of its own, and peek(k) is the
// block that holds the positions of block k.
void expect_layout(const Deque& q) {
  const RingBlockStore& store = q.block_store();
  std::set<std::uint32_t> used;
  for (std::uint32_t k = 0; k < store.size(); ++k) {
    const std::uint32_t slot = store.slot_of(k);
    EXPECT_EQ(slot, (store.start() + k) % store.capacity()) << "block " << k;
    used.insert(slot);
  }
  EXPECT_EQ(used.size(), store.size());
  for (std::uint32_t num = 0; num < q.size(); ++num) {
    const int& held = store.peek(q.block_no(num)).data[q.pos_in_block(num)];
    EXPECT_EQ(&held, &q[static_cast<int>(num)]) << "position " << num;
  }
}

// Blocks added at the front take the slots below start, wrapping round the
// end of the array, until it is full; the growth that follows moves the
// pointers, never the blocks, so every block and every reference into one
// stays where it was.
TEST(RingLayoutTest, GrowthMovesPointersNotBlocks) {
  Deque q = pushed_back<Deque>(15);  // two blocks: capacity 2, start 0
  push_front(q, -1);                 // a third: capacity 4, start 3
  push_front(q, -2);
  ASSERT_EQ(q.block_store().capacity(), 4u);
  ASSERT_EQ(q.block_store().start(), 3u);  // block 0 in the last slot
  expect_layout(q);
  for (int i = 3; i <= 20; ++i) {
    push_front(q, -i);  // the fourth block, at slot 2, fills the array
  }
  ASSERT_EQ(q.counters(), (DequeCounters{35, 4, 0, 4}));
  ASSERT_EQ(q.block_store().capacity(), 4u);
  expect_layout(q);

  std::vector<const ring_backed::DequeBlock*> blocks;
  for (std::uint32_t k = 0; k < q.block_store().size(); ++k) {
    blocks.push_back(&q.block_store().peek(k));
  }
  int& middle = q[20];
  const int middle_value = middle;
  push_front(q, -21);  // a fifth block: the array doubles to 8
  ASSERT_EQ(q.block_store().capacity(), 8u);
  expect_layout(q);
  for (std::uint32_t k = 0; k < blocks.size(); ++k) {
    EXPECT_EQ(&q.block_store().peek(k + 1), blocks[k]) << "block " << k;
  }
  EXPECT_EQ(q[21], middle_value);
  middle = 1234;
  EXPECT_EQ(q[21], 1234);
}

// A copy has the same layout in blocks of its own.
TEST(RingLayoutTest, CopyKeepsTheLayoutInNewBlocks) {
  Deque q = pushed_back<Deque>(25);
  push_front(q, -1);
  const Deque copy = q;
  const RingBlockStore& a = q.block_store();
  const RingBlockStore& b = copy.block_store();
  EXPECT_EQ(b.capacity(), a.capacity());
  EXPECT_EQ(b.start(), a.start());
  for (std::uint32_t k = 0; k < a.size(); ++k) {
    EXPECT_NE(&b.peek(k), &a.peek(k)) << "block " << k;
  }
  EXPECT_EQ(contents(copy), contents(q));
  EXPECT_EQ(printed(copy), printed(q));
}

// A store moved from is left as a new one, and can hold blocks again.
TEST(RingLayoutTest, MovedFromStoreIsLikeNew) {
  RingBlockStore from;
  from.add_last();
  from.add_first();
  RingBlockStore to(std::move(from));
  EXPECT_EQ(to.size(), 2u);
  RingBlockStore assigned;
  assigned.add_last();
  assigned = std::move(to);
  EXPECT_EQ(assigned.size(), 2u);
  // Using the stores moved from is the point here.
  // NOLINTNEXTLINE(bugprone-use-after-move)
  for (RingBlockStore* moved : {&from, &to}) {
    EXPECT_EQ(moved->size(), 0u);
    EXPECT_EQ(moved->capacity(), 0u);
    moved->add_first();
    moved->add_last();
    EXPECT_EQ(moved->size(), 2u);
    EXPECT_NE(&moved->first(), &moved->last());
  }
}

}  // namespace
}  // namespace deque_test
