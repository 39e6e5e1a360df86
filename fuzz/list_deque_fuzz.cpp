// Differential fuzzing of the list-backed deque; its printer writes one line
// per block, so the expected text follows the modelled block layout.

#include "fuzz/deque_fuzz.h"
#include "list/deque.h"

namespace {

std::string print_by_blocks(const deque_fuzz::LayoutModel& model) {
  if (model.values.empty()) {
    return "Q is empty\n";
  }
  std::string text;
  std::int64_t slot = model.head;
  for (const int v : model.values) {
    if (slot != model.head && slot % 10 == 0) {
      text += '\n';
    }
    text += std::to_string(v) + "  ";
    ++slot;
  }
  return text + '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  deque_fuzz::run<list_backed::Deque>(data, size, print_by_blocks);
  return 0;
}
