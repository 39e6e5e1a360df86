#include "ring/deque.h"

#include <cstddef>
#include <iterator>
#include <ostream>
#include <utility>

namespace ring_backed {

RingBlockStore::RingBlockStore(const RingBlockStore& other)
    : slots_(other.slots_.size()), start_(other.start_), told_(other.told_) {
  // slots_ is a member already, so if an allocation throws, the blocks made
  // so far are freed with it.
  for (; count_ < other.count_; ++count_) {
    slots_[slot_of(count_)] = std::make_unique<DequeBlock>(other.at(count_));
  }
  cache_ends();
}

RingBlockStore::RingBlockStore(RingBlockStore&& other) noexcept
    : slots_(std::move(other.slots_)),
      start_(std::exchange(other.start_, 0)),
      count_(std::exchange(other.count_, 0)),
      first_(std::exchange(other.first_, nullptr)),
      last_(std::exchange(other.last_, nullptr)),
      told_(other.told_) {}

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
  std::swap(start_, other.start_);
  std::swap(count_, other.count_);
  std::swap(first_, other.first_);
  std::swap(last_, other.last_);
  std::swap(told_, other.told_);
}

void RingBlockStore::grow() {
  const std::uint32_t from = capacity();
  // Doubling cannot overflow: the engine's len is 32 bits wide, so a deque
  // holds fewer than 2^29 blocks and the capacity never passes 2^29.
  const std::uint32_t to = from == 0 ? kFirstCapacity : 2 * from;
  // The array is full, so in order its pointers are those from start to the
  // end of the array, then those before start.
  std::vector<BlockPointer> grown;
  grown.reserve(to);
  const auto begin = std::make_move_iterator(slots_.begin());
  const auto at_start = begin + static_cast<std::ptrdiff_t>(start_);
  grown.insert(grown.end(), at_start, std::make_move_iterator(slots_.end()));
  grown.insert(grown.end(), begin, at_start);
  grown.resize(to);
  slots_.swap(grown);
  // The blocks stayed where they were, so first_ and last_ still name them.
  start_ = 0;
  if (told_.listening()) {
    told_.listener().pointers_grown(from, to, count_);
  }
}

std::ostream& operator<<(std::ostream& out, const Deque& q) {
  if (q.empty()) {
    return out << "Q is empty\n";
  }
  const RingBlockStore& blocks = q.block_store();
  for (std::uint32_t k = 0; k < blocks.size(); ++k) {
    const DequeBlock& block = blocks.at(k);
    const block_deque::SlotRange slots = q.used_slots(k);
    for (std::uint32_t slot = slots.first; slot <= slots.last; ++slot) {
      out << block.data[slot] << "  ";
    }
    out << std::endl;
  }
  return out;
}

}  // namespace ring_backed
