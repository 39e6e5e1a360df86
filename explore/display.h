// How much of a long deque the faces draw: the terminal view draws by these
// and the JSON trace's header carries them, so that the page draws the
// same.

#ifndef EXPLORE_DISPLAY_H
#define EXPLORE_DISPLAY_H

#include <cstdint>

namespace explore {

// A deque of up to kWholeUpTo blocks is drawn whole; a longer one shows its
// first and last kEndBlocks blocks and the block the last operation read or
// wrote.
constexpr std::uint32_t kWholeUpTo = 12;
constexpr std::uint32_t kEndBlocks = 3;

}  // namespace explore

#endif  // EXPLORE_DISPLAY_H
