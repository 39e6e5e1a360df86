// The engine against a store that records how it is used: the engine must
// keep to the store contract (no block 0 through at(), no block discarded
// from an empty store), and must survive a store that moves every block
// whenever it adds one or reaches one, as the queue store does.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "deque_test_support.h"
#include "shared/block_deque.h"

namespace deque_test {
namespace {

struct RecordedBlock {
  std::array<int, block_deque::BLOCK_SIZE> data{};
};

// Replaces every block with a copy whenever it adds a block or reaches one,
// and fills each replaced block with kPoison. The replaced blocks are kept
// (never freed) so that a stale reference reads kPoison in every build,
// instead of whatever the allocator left there.
class RecordingStore {
 public:
  static constexpr int kPoison = std::numeric_limits<int>::min() + 7;

  void add_first() {
    move_every_block();
    blocks_.push_front(std::make_unique<RecordedBlock>());
  }
  void add_last() {
    move_every_block();
    blocks_.push_back(std::make_unique<RecordedBlock>());
  }
  void drop_first() {
    if (blocks_.empty()) {
      ADD_FAILURE() << "drop_first on an empty store";
      return;
    }
    blocks_.pop_front();
  }
  void drop_last() {
    if (blocks_.empty()) {
      ADD_FAILURE() << "drop_last on an empty store";
      return;
    }
    blocks_.pop_back();
  }
  const RecordedBlock& first() const { return *blocks_.front(); }
  const RecordedBlock& last() const { return *blocks_.back(); }
  const RecordedBlock& at(std::uint32_t k) const {
    if (k == 0 || k >= blocks_.size()) {
      ADD_FAILURE() << "at(" << k << ") with " << blocks_.size()
                    << " blocks: the engine reaches block 0 through first()";
    }
    move_every_block();
    return *blocks_.at(k);
  }
  std::size_t size() const { return blocks_.size(); }

 private:
  void move_every_block() const {
    for (std::unique_ptr<RecordedBlock>& block : blocks_) {
      auto copy = std::make_unique<RecordedBlock>(*block);
      block->data.fill(kPoison);
      replaced_.push_back(std::move(block));
      block = std::move(copy);
    }
  }

  mutable std::deque<std::unique_ptr<RecordedBlock>> blocks_;
  mutable std::vector<std::unique_ptr<RecordedBlock>> replaced_;
};

static_assert(block_deque::is_block_store<RecordingStore>::value);
static_assert(block_deque::is_block_store<list_backed::ListBlockStore>::value);
static_assert(
    block_deque::is_block_store<queue_backed::QueueBlockStore>::value);
static_assert(block_deque::is_block_store<ring_backed::RingBlockStore>::value);
// A block type without int slots is refused.
struct NoSlots {
  void add_first();
  void add_last();
  void drop_first();
  void drop_last();
  const NoSlots& first() const;
  const NoSlots& last() const;
  const NoSlots& at(std::uint32_t) const;
  std::size_t size() const;
};
static_assert(!block_deque::is_block_store<NoSlots>::value);

using RecordedDeque = block_deque::BasicDeque<RecordingStore>;

// A short name for CTest.
struct Recorded : RecordedDeque {};

// Inserting an element of the deque itself: the value must be read before a
// new block is added, because adding a block may move every other block. On
// the recording store a late read finds kPoison in every build; on the real
// stores the sanitizers catch it.
template <class Deque>
class InsertOwnElementTest : public ::testing::Test {};
using InsertTargets = ::testing::Types<List, Queue, Ring, Recorded>;
TYPED_TEST_SUITE(InsertOwnElementTest, InsertTargets, IndexNames);

TYPED_TEST(InsertOwnElementTest, ReadsItsArgumentBeforeBlocksMove) {
  TypeParam q;
  for (int i = 1; i <= 20; ++i) {
    push_back(q, i);  // head_pos 0 and tail_pos 9: both inserts add a block
  }
  q.push_front(q.back());
  EXPECT_EQ(q.front(), 20);
  q.push_back(q[1]);
  EXPECT_EQ(q.back(), 1);
  EXPECT_EQ(q.counters(), (DequeCounters{22, 4, 9, 0}));
}

// Every operation, compared with std::deque after each step, keeping to the
// contract throughout (any breach is reported by the store).
TEST(StoreContractTest, EngineKeepsToTheContract) {
  RecordedDeque q;
  std::deque<int> model;
  // A fixed seed, so that a failure replays exactly.
  std::mt19937 random(7);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
  for (int step = 0; step < 600; ++step) {
    const auto op = random() % 6;
    const int value = static_cast<int>(random() % 1000);
    if (op == 0 || model.size() < 3) {
      push_back(q, value);
      model.push_back(value);
    } else if (op == 1) {
      push_front(q, value);
      model.push_front(value);
    } else if (op == 2) {
      q.pop_front();
      model.pop_front();
    } else if (op == 3) {
      q.pop_back();
      model.pop_back();
    } else {
      const auto num = static_cast<int>(random() % model.size());
      ASSERT_EQ(q[num], model[static_cast<std::size_t>(num)]);
    }
    ASSERT_EQ(q.broken_invariant(), "") << "step " << step;
    ASSERT_EQ(contents(q), contents(model)) << "step " << step;
  }
  while (!model.empty()) {
    q.pop_back();
    model.pop_back();
  }
  EXPECT_EQ(q.counters(), (DequeCounters{0, 0, 0, 9}));
}

}  // namespace
}  // namespace deque_test
