// Practice: endless lessons of one question each, made from a seed. Each is
// a short random script that builds a deque, then one question about the
// step that follows it; the engine reads the answer from that step, as it
// does for any lesson (explore/lesson.h).

#ifndef EXPLORE_PRACTICE_H
#define EXPLORE_PRACTICE_H

#include <cstdint>
#include <string>

namespace explore {

// The practice lesson of `seed`, on all three stores. The same seed gives
// the same lesson on every build and platform: the generator is the
// engine's own, not a standard distribution, whose results the standard
// leaves to each library.
std::string practice_lesson(std::uint32_t seed);

}  // namespace explore

#endif  // EXPLORE_PRACTICE_H
