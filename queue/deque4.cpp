#include "queue/deque4.h"

#include <ostream>

namespace queue_backed {

void QueueBlockStore::rotate(BlockQueue& from, BlockQueue& to, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    // A copy, not a move: the copy's allocation is the cost being shown.
    to.push(from.front());
    from.pop();
  }
}

void QueueBlockStore::add_first() {
  if (blocks.empty()) {
    blocks.emplace();
    return;
  }
  BlockQueue scratch;
  const std::size_t n = blocks.size();
  rotate(blocks, scratch, n);
  blocks.emplace();
  rotate(scratch, blocks, n);
}

void QueueBlockStore::drop_last() {
  const std::size_t n = blocks.size() - 1;
  if (n == 0) {
    blocks.pop();
    return;
  }
  BlockQueue scratch;
  rotate(blocks, scratch, n);
  blocks.pop();
  rotate(scratch, blocks, n);
}

const DequeBlock& QueueBlockStore::at(std::uint32_t k) const {
  BlockQueue scratch;
  const std::size_t n = blocks.size();
  rotate(blocks, scratch, n);
  rotate(scratch, blocks, std::size_t{k} + 1);
  // Holding a reference to the back while pushing more blocks behind it is
  // safe only because the queue sits on a std::deque, which never moves its
  // elements when pushing at an end (a std::vector would).
  const DequeBlock& wanted = blocks.back();
  rotate(scratch, blocks, n - k - 1);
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
