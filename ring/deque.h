// The ring-backed deque: blocks of ten inline slots reached through a
// circular array of block pointers, the design standard library deques use.
//
//   pointer slot:   0     1     2     3     4     5     6     7
//   pointers:     [ 2 ] [ 3 ] [ . ] [ . ] [ . ] [ . ] [ 0 ] [ 1 ]
//                                                      ^ start = 6
//
// Block k is at pointer slot (start + k) mod capacity: one index, whatever k
// is. Invariants:
//   - capacity is 0 (and there is no array) until the first block is added,
//     then a power of two, so that "mod capacity" is a mask;
//   - the size() slots from start onwards, wrapping, each own one block, in
//     order; every other slot is free, and nothing reads a free slot (the
//     array is not cleared when it is made, nor a slot when its block goes);
//   - start < capacity whenever capacity > 0;
//   - two cached pointers name blocks 0 and size() - 1 (null without a
//     block), so that the ends cost one load, as the list's do.
//
// A new end block takes the free slot next to its end. When no slot is free
// the array doubles: the pointers are copied, in order, to slots 0 .. n - 1
// of the new array (start becomes 0) and no block moves. So reaching a block
// never walks and never copies one, and a reference into a block stays valid
// until that block is discarded, as in the list store. The array never
// shrinks: an emptied deque keeps its array, every slot free, and no block.
//
// The array is a plain array of raw pointers, and the store owns the blocks
// they name: an end operation is then one allocation or one free and a few
// stores, with nothing to clear or test on the way, and a growth is one new
// array and two runs of pointers copied into it. Growing is rare (about
// log2 of the most blocks held) and kept out of line, so the end operations
// stay small enough to inline.
//
// Copying a store copies every block into new ones at the same pointer
// slots, so the copy has the same capacity and start. Moving takes the array
// and leaves the source as a new store is: no array, no block. Both carry the
// listener pointer, as the other stores' copies do.

#ifndef RING_DEQUE_H
#define RING_DEQUE_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>

#include "shared/block_deque.h"
#include "shared/block_listener.h"
#include "shared/block_storage.h"

// The store's own precondition checks stay on in every build, as the
// engine's do (shared/block_deque.h); NDEBUG is restored at the end.
#pragma push_macro("NDEBUG")
#undef NDEBUG
#include <cassert>

namespace ring_backed {

using block_deque::BLOCK_SIZE;

// Ten inline int slots, each block allocated on its own.
using DequeBlock = block_deque::InlineBlock;

class RingBlockStore {
 public:
  // The capacity of the first array, allocated with the first block. From
  // there every growth doubles.
  static constexpr std::uint32_t kFirstCapacity = 1;

  RingBlockStore() = default;
  RingBlockStore(const RingBlockStore& other);
  RingBlockStore(RingBlockStore&& other) noexcept;
  RingBlockStore& operator=(const RingBlockStore& other);
  RingBlockStore& operator=(RingBlockStore&& other) noexcept;
  ~RingBlockStore();

  // The four block operations are kept out of line. The engine calls one
  // once a block; inlined into its end operations, they made those too big
  // for clang -O2 to inline into a caller's loop, which then paid a call
  // an element instead of one a block.
  [[gnu::noinline]] void add_first() {
    if (count_ == capacity_) {
      grow();
    }
    auto* const block = new DequeBlock;
    start_ = (start_ + mask()) & mask();
    slots_[start_] = block;
    first_ = block;
    last_ = count_ == 0 ? block : last_;
    ++count_;
    told_.added(block_deque::End::kFirst);
  }
  [[gnu::noinline]] void add_last() {
    if (count_ == capacity_) {
      grow();
    }
    auto* const block = new DequeBlock;
    slots_[slot_of(count_)] = block;
    last_ = block;
    first_ = count_ == 0 ? block : first_;
    ++count_;
    told_.added(block_deque::End::kLast);
  }
  // REQUIRES: a block is held.
  [[gnu::noinline]] void drop_first() {
    assert(count_ > 0);
    delete first_;  // block 0, at slot start
    start_ = (start_ + 1) & mask();
    --count_;
    // Only the first block changed, unless none is left.
    first_ = count_ == 0 ? nullptr : slots_[start_];
    last_ = count_ == 0 ? nullptr : last_;
    told_.discarded(block_deque::End::kFirst);
  }
  // REQUIRES: a block is held.
  [[gnu::noinline]] void drop_last() {
    assert(count_ > 0);
    delete last_;  // block size() - 1
    --count_;
    last_ = count_ == 0 ? nullptr : slots_[slot_of(count_ - 1)];
    first_ = count_ == 0 ? nullptr : first_;
    told_.discarded(block_deque::End::kLast);
  }
  // REQUIRES: a block is held, so the cached end is not null; said to the
  // optimiser and to the static analyser, which cannot see the engine's
  // own checks.
  const DequeBlock& first() const {
    block_deque::assume(first_ != nullptr);
    return *first_;
  }
  const DequeBlock& last() const {
    block_deque::assume(last_ != nullptr);
    return *last_;
  }
  // One index into the pointer array. REQUIRES: k < size().
  const DequeBlock& at(std::uint32_t k) const { return *slots_[slot_of(k)]; }
  std::size_t size() const { return count_; }

  // Tells `listener` (or no one, when null) of every block added or
  // discarded and every growth of the pointer array from now on; making the
  // first array is told as a growth from 0 to 1 slot, copying none.
  void set_listener(block_deque::BlockListener* listener) {
    told_.set(listener);
  }

  // For observers (the explorer's pictures); none changes anything.
  // Pointer slots in the array: 0 before the first block, then a power of
  // two.
  std::uint32_t capacity() const { return capacity_; }
  // The pointer slot of block 0.
  std::uint32_t start() const { return start_; }
  // The pointer slot of block k: (start + k) mod capacity.
  // REQUIRES: capacity() > 0.
  std::uint32_t slot_of(std::uint32_t k) const { return (start_ + k) & mask(); }
  // Block k, checked. REQUIRES: k < size().
  const DequeBlock& peek(std::size_t k) const {
    assert(k < count_);
    return at(static_cast<std::uint32_t>(k));
  }

 private:
  std::uint32_t mask() const { return capacity_ - 1; }
  // Points first_ and last_ at the end blocks, or at none.
  void cache_ends() {
    first_ = count_ == 0 ? nullptr : slots_[start_];
    last_ = count_ == 0 ? nullptr : slots_[slot_of(count_ - 1)];
  }
  // Doubles the array (or makes the first one), copying the pointers in
  // order to its first slots. Called once per doubling, so it stays out of
  // the end operations' code.
  [[gnu::noinline]] void grow();
  void swap(RingBlockStore& other) noexcept;

  // capacity_ slots, of which the count_ from start_ (wrapping) own a block
  // each; the store frees those blocks itself.
  std::unique_ptr<DequeBlock*[]> slots_;
  std::uint32_t capacity_ = 0;
  std::uint32_t start_ = 0;
  std::uint32_t count_ = 0;
  // Blocks 0 and size() - 1, or null when no block is held: the engine
  // reaches an end block on every element added, read or removed there, and
  // these save it the index.
  DequeBlock* first_ = nullptr;
  DequeBlock* last_ = nullptr;
  block_deque::ListenerSlot told_;
};

using Deque = block_deque::BasicDeque<RingBlockStore>;

// Writes one line per block, so the block structure shows; an empty deque is
// written as "Q is empty\n". Returns out.
std::ostream& operator<<(std::ostream& out, const Deque& q);

}  // namespace ring_backed

#pragma pop_macro("NDEBUG")
#include <cassert>  // NOLINT: re-read so includers get the assert they asked for

#endif  // RING_DEQUE_H
