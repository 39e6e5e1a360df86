// Broken preconditions end the process through the assertion facility, with
// the expression named, in every build type: this file is also compiled with
// NDEBUG defined into its own test binary.

#include <gtest/gtest.h>

#include "deque_test_support.h"

#if defined(DEQUE_TEST_EXPECTS_NDEBUG) && !defined(NDEBUG)
#error "this build of the death tests is meant to define NDEBUG"
#endif

namespace deque_test {
namespace {

constexpr char kNotEmpty[] = "!empty\\(\\)";
constexpr char kInRange[] = "num < len";

template <class Deque>
class PreconditionDeathTest : public ::testing::Test {};
TYPED_TEST_SUITE(PreconditionDeathTest, AllDeques, IndexNames);

TYPED_TEST(PreconditionDeathTest, EndOperationsOnEmptyDeque) {
  TypeParam q;
  EXPECT_DEATH(q.front(), kNotEmpty);
  EXPECT_DEATH(q.back(), kNotEmpty);
  EXPECT_DEATH(q.pop_front(), kNotEmpty);
  EXPECT_DEATH(q.pop_back(), kNotEmpty);
  EXPECT_DEATH(q[0], kInRange);

  // Emptied again: the checks must hold for a deque that has had blocks.
  push_back(q, 1);
  q.pop_front();
  EXPECT_DEATH(q.pop_back(), kNotEmpty);
  EXPECT_DEATH(q.front(), kNotEmpty);
}

TYPED_TEST(PreconditionDeathTest, PositionOutsideTheDeque) {
  TypeParam q;
  for (int i = 0; i < 15; ++i) {
    push_front(q, i);
  }
  EXPECT_DEATH(q[-1], kInRange);
  EXPECT_DEATH(q[15], kInRange);
  EXPECT_DEATH(q[-2147483647 - 1], kInRange);
  EXPECT_DEATH(q.pos_in_block(15), kInRange);
  const TypeParam& read_only = q;
  EXPECT_DEATH(read_only[15], kInRange);
}

}  // namespace
}  // namespace deque_test
