// The list-backed deque: blocks of ten inline slots in a doubly linked list.
//
//   blocks:  [block 0] <-> [block 1] <-> ... <-> [block n-1]
//
// Adding or discarding an end block is one list insertion or erasure, and no
// block ever moves, so a reference into a block stays valid until that block
// is discarded. The price is reaching an inner block: block k is k steps from
// the front of the list.

#ifndef LIST_DEQUE_H
#define LIST_DEQUE_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <list>

#include "shared/block_deque.h"
#include "shared/block_listener.h"
#include "shared/block_storage.h"

namespace list_backed {

using block_deque::BLOCK_SIZE;

// Ten inline int slots, held in the list's node.
using DequeBlock = block_deque::InlineBlock;

class ListBlockStore {
 public:
  using const_iterator = std::list<DequeBlock>::const_iterator;

  void add_first() {
    blocks.emplace_front();
    told_.added(block_deque::End::kFirst);
  }
  void add_last() {
    blocks.emplace_back();
    told_.added(block_deque::End::kLast);
  }
  void drop_first() {
    blocks.pop_front();
    told_.discarded(block_deque::End::kFirst);
  }
  void drop_last() {
    blocks.pop_back();
    told_.discarded(block_deque::End::kLast);
  }
  const DequeBlock& first() const { return blocks.front(); }
  const DequeBlock& last() const { return blocks.back(); }
  // Walks k nodes from the first block. REQUIRES: k < size().
  const DequeBlock& at(std::uint32_t k) const {
    if (told_.listening()) {
      for (std::uint32_t from = 0; from < k; ++from) {
        told_.listener().link_followed(from);
      }
    }
    return *std::next(blocks.begin(), static_cast<std::ptrdiff_t>(k));
  }
  std::size_t size() const { return blocks.size(); }

  // Tells `listener` (or no one, when null) of every block added, discarded
  // or walked past from now on.
  void set_listener(block_deque::BlockListener* listener) {
    told_.set(listener);
  }

  const_iterator begin() const { return blocks.begin(); }
  const_iterator end() const { return blocks.end(); }

 private:
  std::list<DequeBlock> blocks;
  block_deque::ListenerSlot told_;
};

using Deque = block_deque::BasicDeque<ListBlockStore>;

// Writes one line per block, so the block structure shows; an empty deque is
// written as "Q is empty\n". Returns out.
std::ostream& operator<<(std::ostream& out, const Deque& q);

}  // namespace list_backed

#endif  // LIST_DEQUE_H
