#include "list/deque.h"

#include <ostream>

namespace list_backed {

std::ostream& operator<<(std::ostream& out, const Deque& q) {
  // The printer walks the list itself rather than going through operator[],
  // which would walk from the front again for every element.
  return block_deque::write_line_per_block(out, q, [&](const auto& f) {
    for (const DequeBlock& block : q.block_store()) {
      f(block);
    }
  });
}

}  // namespace list_backed
