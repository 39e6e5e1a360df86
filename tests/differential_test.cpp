// Seeded random operation sequences applied to each deque and to
// std::deque<int>; the contents are compared after every step.

#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "deque_test_support.h"

namespace deque_test {
namespace {

template <class Deque>
class DifferentialTest : public ::testing::Test {};
TYPED_TEST_SUITE(DifferentialTest, AllDeques, IndexNames);

TYPED_TEST(DifferentialTest, RandomOperationsMatchStdDeque) {
  for (const std::uint32_t seed : {1u, 2u, 3u, 20261215u}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    TypeParam q;
    std::deque<int> model;
    // The bias toward growing drifts with the step, so the deque repeatedly
    // grows to several blocks and shrinks back through empty.
    for (int step = 0; step < 1500; ++step) {
      const bool growing = (step / 150) % 2 == 0;
      const int value = static_cast<int>(rng() % 2001) - 1000;
      const auto op = static_cast<unsigned>(rng() % 10);
      if (op < 4 && (growing || op < 2)) {
        if (op % 2 == 0) {
          push_front(q, value);
          model.push_front(value);
        } else {
          push_back(q, value);
          model.push_back(value);
        }
      } else if (op < 7 && !model.empty()) {
        if (op % 2 == 0) {
          q.pop_front();
          model.pop_front();
        } else {
          q.pop_back();
          model.pop_back();
        }
      } else if (!model.empty()) {
        const auto num = static_cast<int>(rng() % model.size());
        switch (op) {
          case 7:
            q[num] = value;
            model[static_cast<std::size_t>(num)] = value;
            break;
          case 8:
            q.front() = value;
            model.front() = value;
            break;
          default:
            q.back() = value;
            model.back() = value;
            break;
        }
      }
      ASSERT_EQ(q.broken_invariant(), "") << "step " << step;
      ASSERT_EQ(contents(q), contents(model)) << "step " << step;
      if (!model.empty()) {
        ASSERT_EQ(q.front(), model.front()) << "step " << step;
        ASSERT_EQ(q.back(), model.back()) << "step " << step;
      }
    }
  }
}

}  // namespace
}  // namespace deque_test
