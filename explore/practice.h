// Practice: endless lessons of one question each, made from a seed. Each is
// a short random script that builds a deque, then one question about the
// step that follows it; the engine reads the answer from that step, as it
// does for any lesson (explore/lesson.h).

#ifndef EXPLORE_PRACTICE_H
#define EXPLORE_PRACTICE_H

#include <cstdint>
#include <string>

#include "explore/store_table.h"

namespace explore {

// The practice lesson of `seed`, asking only about the stores given (all
// of them by default). The same seed and stores give the same lesson on
// every build and platform: the generator is the engine's own, not a
// standard distribution, whose results the standard leaves to each library.
std::string practice_lesson(std::uint32_t seed);
std::string practice_lesson(std::uint32_t seed, const StoreSelection& stores);

}  // namespace explore

#endif  // EXPLORE_PRACTICE_H
