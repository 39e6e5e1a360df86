// The queue-backed deque: blocks held in a FIFO queue, which can only add at
// its back, remove at its front and look at either end.
//
//   blocks:  front -> [block 0][block 1] ... [block n-1] <- back
//
// Everything else is done by rotation: blocks are copied one at a time, in
// order, out to a scratch queue and back again to a new queue, which then
// takes the old one's place; so a copy that fails leaves the deque as it
// was. Each copy allocates a new array, and that cost is what this program
// demonstrates: an inner block, a new first block or the removal of the last
// block costs about 2 x num_blocks block copies.
//
// References into a block stay valid while that block lives; a rotation
// replaces every block it moves with a copy, so operator[] beyond the first
// block, push_front that adds a block and pop_back that discards one
// invalidate every reference into the deque.

#ifndef QUEUE_DEQUE4_H
#define QUEUE_DEQUE4_H

#include <cstdint>
#include <iosfwd>
#include <queue>
#include <vector>

#include "shared/block_deque.h"
#include "shared/block_listener.h"
#include "shared/block_storage.h"

namespace queue_backed {

using block_deque::BLOCK_SIZE;

// A growable array sized once, to ten zeros; it is never resized, so its slots
// keep their addresses for as long as the block lives. Copying a block
// allocates a new array.
struct DequeBlock {
  DequeBlock() : data(BLOCK_SIZE, 0) {}
  std::vector<int, block_deque::BlockAllocator<int>> data;
};

class QueueBlockStore {
 public:
  void add_first();
  void add_last() {
    blocks.emplace();
    told_.added(block_deque::End::kLast);
  }
  void drop_first() {
    blocks.pop();
    told_.discarded(block_deque::End::kFirst);
  }
  void drop_last();
  const DequeBlock& first() const { return blocks.front(); }
  const DequeBlock& last() const { return blocks.back(); }
  // Rotates every block out and back, stopping on the way to take block k.
  // REQUIRES: 1 <= k < size().
  const DequeBlock& at(std::uint32_t k) const;
  std::size_t size() const { return blocks.size(); }

  // Block k where it lies, without rotating. REQUIRES: k < size(). For
  // observers only (the explorer's pictures): the deque itself reaches its
  // blocks through the ends of the queue.
  const DequeBlock& peek(std::size_t k) const { return blocks.peek(k); }

  // Tells `listener` (or no one, when null) of every block added, discarded
  // or copied in a rotation from now on.
  void set_listener(block_deque::BlockListener* listener) {
    told_.set(listener);
  }

 private:
  // A FIFO queue of blocks that lets an observer look inside.
  class BlockQueue : public std::queue<DequeBlock> {
   public:
    const DequeBlock& peek(std::size_t k) const { return c[k]; }
  };

  // Copies blocks 0 .. n - 1 to the back of `to`, in order, leaving them
  // where they are; told as moves out of the queue.
  void copy_out(BlockQueue& to, std::size_t n) const;
  // Copies n blocks from the front of `from` to the back of `to`, in order,
  // popping each from `from` once copied; told as moves out of the scratch
  // queue.
  void copy_back(BlockQueue& from, BlockQueue& to, std::size_t n) const;

  // Reaching a block rearranges the queue but leaves the same values in the
  // same order, so it is allowed on a const deque: the queue is mutable. So
  // a const queue-backed deque is not safe to read from two threads at
  // once: every read beyond the first block rotates the queue.
  mutable BlockQueue blocks;
  block_deque::ListenerSlot told_;
};

using Deque = block_deque::BasicDeque<QueueBlockStore>;

// Writes every element on one line, reading each through operator[]; an empty
// deque is written as "Q is empty\n". Returns out.
std::ostream& operator<<(std::ostream& out, const Deque& q);

}  // namespace queue_backed

#endif  // QUEUE_DEQUE4_H
