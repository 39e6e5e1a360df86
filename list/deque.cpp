#include "list/deque.h"

#include <ostream>

namespace list_backed {

std::ostream& operator<<(std::ostream& out, const Deque& q) {
  if (q.empty()) {
    return out << "Q is empty\n";
  }
  // The printer walks the list itself rather than going through operator[],
  // which would walk from the front again for every element.
  std::uint32_t k = 0;
  for (const DequeBlock& block : q.block_store()) {
    const block_deque::SlotRange slots = q.used_slots(k++);
    for (std::uint32_t slot = slots.first; slot <= slots.last; ++slot) {
      out << block.data[slot] << "  ";
    }
    out << std::endl;
  }
  return out;
}

}  // namespace list_backed
