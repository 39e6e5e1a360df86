// A look inside the text view for tests: how much of a command it keeps.

#ifndef TESTS_TEXT_VIEW_PROBE_H
#define TESTS_TEXT_VIEW_PROBE_H

#include <cstddef>

#include "explore/text_view.h"

namespace explore {

struct TextViewProbe {
  // Slots written and read, values removed, blocks added and links walked,
  // kept for the picture of the command so far, in every store.
  static std::size_t kept_entries(const TextView& view) {
    return view.kept_entries();
  }
};

}  // namespace explore

#endif  // TESTS_TEXT_VIEW_PROBE_H
