#include "ring/deque.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <ostream>
#include <utility>

namespace ring_backed {

// Delegating to the default constructor makes this a constructed object
// before the first block is made, so if an allocation throws, the destructor
// frees the blocks copied so far and the array.
RingBlockStore::RingBlockStore(const RingBlockStore& other) : RingBlockStore() {
  told_ = other.told_;
  if (other.capacity_ == 0) {
    return;
  }
  slots_.reset(new DequeBlock*[other.capacity_]);
  capacity_ = other.capacity_;
  start_ = other.start_;
  for (; count_ < other.count_; ++count_) {
    slots_[slot_of(count_)] = new DequeBlock(other.at(count_));
  }
  cache_ends();
}

RingBlockStore::RingBlockStore(RingBlockStore&& other) noexcept
    : slots_(std::move(other.slots_)),
      capacity_(std::exchange(other.capacity_, 0)),
      start_(std::exchange(other.start_, 0)),
      count_(std::exchange(other.count_, 0)),
      first_(std::exchange(other.first_, nullptr)),
      last_(std::exchange(other.last_, nullptr)),
      told_(other.told_) {}

RingBlockStore::~RingBlockStore() {
  for (std::uint32_t k = 0; k < count_; ++k) {
    delete slots_[slot_of(k)];
  }
}

RingBlockStore& RingBlockStore::operator=(const RingBlockStore& other) {
  if (this != &other) {
    RingBlockStore copy(other);
    swap(copy);
  }
  return *this;
}

RingBlockStore& RingBlockStore::operator=(RingBlockStore&& other) noexcept {
  // Taking other's state into a local first makes self-assignment harmless:
  // the local gets everything and gives it straight back.
  RingBlockStore taken(std::move(other));
  swap(taken);
  return *this;
}

void RingBlockStore::swap(RingBlockStore& other) noexcept {
  std::swap(slots_, other.slots_);
  std::swap(capacity_, other.capacity_);
  std::swap(start_, other.start_);
  std::swap(count_, other.count_);
  std::swap(first_, other.first_);
  std::swap(last_, other.last_);
  std::swap(told_, other.told_);
}

void RingBlockStore::grow() {
  const std::uint32_t from = capacity_;
  // Doubling cannot overflow: the engine's len is 32 bits wide, so a deque
  // holds fewer than 2^29 blocks and the capacity never passes 2^29.
  const std::uint32_t to = from == 0 ? kFirstCapacity : 2 * from;
  // Not value-initialised: slots past the pointers copied are free, and a
  // free slot is written before it is read.
  std::unique_ptr<DequeBlock*[]> grown(new DequeBlock*[to]);
  // The array is full, so in order its pointers are those from start to the
  // end of the array, then those before start.
  DequeBlock** const old = slots_.get();
  DequeBlock** const rest = std::copy(old + start_, old + from, grown.get());
  std::copy(old, old + start_, rest);
  slots_ = std::move(grown);
  capacity_ = to;
  // The blocks stayed where they were, so first_ and last_ still name them.
  const std::uint32_t old_start = start_;
  start_ = 0;
  if (told_.listening()) {
    block_deque::BlockListener& listener = told_.listener();
    listener.pointers_grown(from, to, count_);
    // Block k's pointer came from slot (old start + k) mod from, as the
    // copies above took them, and went to slot k.
    for (std::uint32_t k = 0; k < count_; ++k) {
      listener.pointer_copied(k, (old_start + k) & (from - 1), k);
    }
  }
}

std::ostream& operator<<(std::ostream& out, const Deque& q) {
  const RingBlockStore& blocks = q.block_store();
  return block_deque::write_line_per_block(out, q, [&](const auto& f) {
    for (std::uint32_t k = 0; k < blocks.size(); ++k) {
      f(blocks.at(k));
    }
  });
}

}  // namespace ring_backed
