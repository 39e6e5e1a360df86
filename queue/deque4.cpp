#include "queue/deque4.h"

#include <ostream>

namespace queue_backed {

// Every rotation below builds the rearranged queue beside the old one and
// takes it only once every copy has been made: a copy that fails to
// allocate then leaves the deque exactly as it was, the same blocks in the
// same order. The old blocks are copied out, not popped, and the scratch
// copies are popped as they are copied back, so at most about twice the
// blocks are held at once.

void QueueBlockStore::copy_out(BlockQueue& to, std::size_t n) const {
  for (std::size_t k = 0; k < n; ++k) {
    // A copy, not a move: the copy's allocation is the cost being shown.
    to.push(blocks.peek(k));
    if (told_.listening()) {
      told_.listener().block_moved(block_deque::Side::kQueue);
    }
  }
}

void QueueBlockStore::copy_back(BlockQueue& from, BlockQueue& to,
                                std::size_t n) const {
  for (std::size_t i = 0; i < n; ++i) {
    to.push(from.front());
    from.pop();
    if (told_.listening()) {
      told_.listener().block_moved(block_deque::Side::kScratch);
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
  copy_out(scratch, n);
  BlockQueue rotated;
  rotated.emplace();
  told_.added(block_deque::End::kFirst);
  copy_back(scratch, rotated, n);
  blocks.swap(rotated);
}

void QueueBlockStore::drop_last() {
  const std::size_t n = blocks.size() - 1;
  if (n == 0) {
    blocks.pop();
    told_.discarded(block_deque::End::kLast);
    return;
  }
  BlockQueue scratch;
  copy_out(scratch, n);
  told_.discarded(block_deque::End::kLast);
  BlockQueue rotated;
  copy_back(scratch, rotated, n);
  blocks.swap(rotated);
}

const DequeBlock& QueueBlockStore::at(std::uint32_t k) const {
  BlockQueue scratch;
  const std::size_t n = blocks.size();
  copy_out(scratch, n);
  BlockQueue rotated;
  copy_back(scratch, rotated, std::size_t{k} + 1);
  // Holding a reference to the back while pushing more blocks behind it,
  // and across the swap, is safe only because the queue sits on a
  // std::deque, which never moves its elements when pushing at an end or
  // swapping (a std::vector would on a push).
  const DequeBlock& wanted = rotated.back();
  copy_back(scratch, rotated, n - k - 1);
  blocks.swap(rotated);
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
