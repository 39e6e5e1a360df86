// Practice lessons: every seed makes a lesson the engine plays whole, with
// one question it answers, and a seed names the same lesson on every build.

#include "explore/practice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "deque_test_support.h"
#include "explore/lesson.h"

namespace deque_test {
namespace {

TEST(Practice, EverySeedAsksOneQuestionTheNextStepAnswers) {
  const explore::StoreSelection all = *explore::parse_stores("all");
  std::set<std::string> asked;
  std::set<std::string> lessons;
  for (std::uint32_t seed = 0; seed < 600; ++seed) {
    const std::string lesson = explore::practice_lesson(seed);
    SCOPED_TRACE(lesson);
    const explore::LessonCheck check =
        explore::check_lesson(lesson, all, explore::Limits{});
    ASSERT_TRUE(check.refused.empty()) << check.refused.front().second.error;
    ASSERT_EQ(check.questions.size(), 1U);
    const explore::Question& q = check.questions.front();
    ASSERT_FALSE(q.answers.empty());
    for (const auto& answer : q.answers) {
      if (!q.choices.empty()) {
        EXPECT_NE(std::find(q.choices.begin(), q.choices.end(), answer.second),
                  q.choices.end());
      }
    }
    asked.insert(q.about + " " + q.store);
    lessons.insert(lesson);
  }
  // A generator stuck on a few lessons, or never reaching a store's own
  // costs, would not teach much.
  EXPECT_GT(lessons.size(), 590U);
  for (const char* expected :
       {"blocks_walked list", "block_copies queue", "pointer_slot ring",
        "pointer_growths ring", "blocks_added all", "blocks_discarded all"}) {
    EXPECT_EQ(asked.count(expected), 1U) << expected;
  }
}

// The page's engine makes the same lessons from the same seeds: its test
// compares them with this file too (web/tests/engine.test.mjs).
TEST(Practice, SeedsNameTheSameLessonsOnEveryBuild) {
  std::string made;
  for (const std::uint32_t seed : {1U, 2U, 3U, 4000000000U}) {
    made += explore::practice_lesson(seed) + "\n";
  }
  EXPECT_EQ(made, read_file(std::string(DEQUE_TEST_DATA_DIR) +
                            "/explore/practice-seeds.txt"));
}

}  // namespace
}  // namespace deque_test
