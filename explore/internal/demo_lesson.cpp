// The demonstration's guided tour, written as a lesson (docs/lessons.md).

#include "explore/lesson.h"

namespace explore {

std::string_view demonstration_lesson() { return ""; }

}  // namespace explore
