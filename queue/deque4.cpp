#include "queue/deque4.h"

#include <ostream>

namespace queue_backed {

void QueueBlockStore::rotate(BlockQueue& from, BlockQueue& to, std::size_t n,
                             block_deque::Side side) const {
  for (std::size_t i = 0; i < n; ++i) {
    // A copy, not a move: the copy's allocation is the cost being shown.
    to.push(from.front());
    from.pop();
    if (told_.listening()) {
      told_.listener().block_moved(side);
    }
  }
}

void QueueBlockStore::add_first() {
  if (blocks.empty()) {
    blocks.emplace();
    told_.added(block_deque::End::kFirst);
    return;
  }
  BlockQueue scratch;
  const std::size_t n = blocks.size();
  rotate(blocks, scratch, n, block_deque::Side::kQueue);
  blocks.emplace();
  told_.added(block_deque::End::kFirst);
  rotate(scratch, blocks, n, block_deque::Side::kScratch);
}

void QueueBlockStore::drop_last() {
  const std::size_t n = blocks.size() - 1;
  if (n == 0) {
    blocks.pop();
    told_.discarded(block_deque::End::kLast);
    return;
  }
  BlockQueue scratch;
  rotate(blocks, scratch, n, block_deque::Side::kQueue);
  blocks.pop();
  told_.discarded(block_deque::End::kLast);
  rotate(scratch, blocks, n, block_deque::Side::kScratch);
}

const DequeBlock& QueueBlockStore::at(std::uint32_t k) const {
  BlockQueue scratch;
  const std::size_t n = blocks.size();
  rotate(blocks, scratch, n, block_deque::Side::kQueue);
  rotate(scratch, blocks, std::size_t{k} + 1, block_deque::Side::kScratch);
  // Holding a reference to the back while pushing more blocks behind it is
  // safe only because the queue sits on a std::deque, which never moves its
  // elements when pushing at an end (a std::vector would).
  const DequeBlock& wanted = blocks.back();
  rotate(scratch, blocks, n - k - 1, block_deque::Side::kScratch);
  return wanted;
}

std::ostream& operator<<(std::ostream& out, const Deque& q) {
  if (q.empty()) {
    return out << "Q is empty\n";
  }
  for (std::uint32_t num = 0; num < q.size(); ++num) {
    out << q[static_cast<int>(num)] << "  ";
  }
  return out << std::endl;
}

}  // namespace queue_backed
