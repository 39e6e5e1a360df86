// What a block store tells an observer about its own work, as it does it:
// the blocks it adds and discards, the links it follows, the blocks it
// copies in a rotation and the pointer arrays it grows. A store holds a
// listener pointer that is null by default, so the demonstration programs
// pay one well-predicted branch on the rare block operations and nothing on
// element access; the explorer sets one to record each step.
//
// Blocks are named by where they stand at the moment of the call: block 0 is
// the first. An observer that wants identities that survive renumbering
// keeps the order itself, from these calls (explore/internal/recorder.h).

#ifndef SHARED_BLOCK_LISTENER_H
#define SHARED_BLOCK_LISTENER_H

#include <cstdint>

namespace block_deque {

// The two ends of a row of blocks.
enum class End : std::uint8_t { kFirst, kLast };

// The two queues of a rotation: the store's own, and the scratch queue it
// moves blocks through.
enum class Side : std::uint8_t { kQueue, kScratch };

class BlockListener {
 public:
  BlockListener() = default;
  BlockListener(const BlockListener&) = default;
  BlockListener& operator=(const BlockListener&) = default;
  virtual ~BlockListener() = default;

  // A new block now stands at `end`.
  virtual void block_added(End end) = 0;
  // The block at `end` was freed.
  virtual void block_discarded(End end) = 0;
  // The store followed the link from block `from` to block from + 1.
  virtual void link_followed(std::uint32_t from) = 0;
  // A rotation copied the block at the front of `from` to the back of the
  // other queue and freed the original.
  virtual void block_moved(Side from) = 0;
  // The array of block pointers was full and grew from `from_capacity` to
  // `to_capacity` slots, copying `copied` pointers; no block moved.
  virtual void pointers_grown(std::uint32_t from_capacity,
                              std::uint32_t to_capacity,
                              std::uint32_t copied) = 0;
  // Told after pointers_grown, once for each pointer it copied, in the order
  // of the blocks: block k's pointer went from `from_slot` of the old array
  // to `to_slot` of the new one. Only a store of block pointers tells it.
  virtual void pointer_copied(std::uint32_t k, std::uint32_t from_slot,
                              std::uint32_t to_slot) {
    (void)k;
    (void)from_slot;
    (void)to_slot;
  }
};

// What a store holds to tell a listener: the pointer, null by default, and
// calls that do nothing without one.
class ListenerSlot {
 public:
  void set(BlockListener* listener) { listener_ = listener; }
  bool listening() const { return listener_ != nullptr; }

  void added(End end) const {
    if (listener_ != nullptr) {
      listener_->block_added(end);
    }
  }
  void discarded(End end) const {
    if (listener_ != nullptr) {
      listener_->block_discarded(end);
    }
  }
  // REQUIRES: listening().
  BlockListener& listener() const { return *listener_; }

 private:
  BlockListener* listener_ = nullptr;
};

}  // namespace block_deque

#endif  // SHARED_BLOCK_LISTENER_H
