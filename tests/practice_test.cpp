// Practice lessons: every seed makes a lesson the engine plays whole, with
// one question it answers, and a seed names the same lesson on every build.

#include "explore/practice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "deque_test_support.h"
#include "explore/lesson.h"
#include "run_program.h"

namespace deque_test {
namespace {

TEST(Practice, EverySeedAsksOneQuestionTheNextStepAnswers) {
  std::set<std::string> asked;
  for (const char* names : {"all", "list", "queue", "ring", "list,ring"}) {
    const explore::StoreSelection stores = *explore::parse_stores(names);
    std::set<std::string> lessons;
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
      const std::string lesson = explore::practice_lesson(seed, stores);
      SCOPED_TRACE(std::string(names) + "\n" + lesson);
      const explore::LessonCheck check =
          explore::check_lesson(lesson, stores, explore::Limits{});
      ASSERT_TRUE(check.refused.empty()) << check.refused.front().second.error;
      ASSERT_EQ(check.questions.size(), 1U);
      const explore::Question& q = check.questions.front();
      ASSERT_FALSE(q.answers.empty());
      for (const auto& answer : q.answers) {
        if (!q.choices.empty()) {
          EXPECT_NE(
              std::find(q.choices.begin(), q.choices.end(), answer.second),
              q.choices.end());
        }
      }
      asked.insert(q.about + " " + q.store);
      lessons.insert(lesson);
    }
    // A generator stuck on a few lessons would not teach much.
    EXPECT_GT(lessons.size(), 290U) << names;
  }
  // Nor one that never reached a store's own costs.
  for (const char* expected :
       {"blocks_walked list", "block_copies queue", "pointer_slot ring",
        "pointer_growths ring", "blocks_added all", "blocks_discarded all"}) {
    EXPECT_EQ(asked.count(expected), 1U) << expected;
  }
}

// deque-explore --practice: lesson after lesson, marked with the engine's
// answers, until the input ends, which ends practice without failing.
TEST(Practice, TheTerminalPractisesUntilTheInputEnds) {
  const explore::StoreSelection queue = *explore::parse_stores("queue");
  // Lesson 5 answered right, lesson 6 wrong (from its choices, if any).
  std::string answers;
  for (const std::uint32_t seed : {5U, 6U}) {
    const explore::Question q =
        explore::check_lesson(explore::practice_lesson(seed, queue), queue,
                              explore::Limits{})
            .questions.at(0);
    std::int64_t given = q.answers.at(0).second;
    if (seed == 6U) {
      given = q.choices.empty()            ? given + 1
              : q.choices.front() == given ? q.choices.back()
                                           : q.choices.front();
    }
    answers += std::to_string(given) + "\n";
  }
  const ProgramRun run = run_program(
      DEQUE_EXPLORE, {"--practice", "5", "--store", "queue", "--color=never"},
      answers);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("practice: 1 of 1 right; next, lesson 6"),
            std::string::npos);
  EXPECT_NE(run.out.find("practice: 1 of 2 right; next, lesson 7"),
            std::string::npos);
  EXPECT_NE(run.out.find("practice ended: 1 of 2 right"), std::string::npos);
  EXPECT_EQ(run.err, "");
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
