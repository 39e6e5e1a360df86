// What is particular to the list-backed deque: its one-line-per-block printer
// and references that survive changes to other blocks.

#include <gtest/gtest.h>

#include <vector>

#include "deque_test_support.h"

namespace deque_test {
namespace {

using list_backed::Deque;

// Values per printed line for deques built by pushing at the front, then at
// the back.
struct LayoutCase {
  const char* what;
  int at_front;
  int at_back;
  std::vector<int> line_lengths;
};

TEST(ListPrinterTest, OneLinePerBlock) {
  const LayoutCase cases[] = {
      {"one element", 0, 1, {1}},
      {"one full block", 0, 10, {10}},
      {"two blocks have no middle line", 0, 13, {10, 3}},
      {"first block holding one element", 1, 10, {1, 10}},
      {"last block holding one element", 10, 1, {10, 1}},
      {"three blocks", 3, 15, {3, 10, 5}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    Deque q;
    for (int i = 0; i < c.at_front; ++i) {
      push_front(q, -i);
    }
    for (int i = 0; i < c.at_back; ++i) {
      push_back(q, i);
    }
    EXPECT_EQ(values_per_line(printed(q)), c.line_lengths);
  }
}

TEST(ListPrinterTest, ValuesAreFollowedByTwoSpaces) {
  Deque q;
  push_back(q, -3);
  push_back(q, 4);
  EXPECT_EQ(printed(q), "-3  4  \n");
  push_front(q, 0);  // a first block holding one element
  EXPECT_EQ(printed(q), "0  \n-3  4  \n");
}

// A reference into a block must survive any number of blocks being added and
// discarded around it (checked for dangling by the sanitizer build too).
TEST(ListReferenceTest, ReferencesSurviveChangesToOtherBlocks) {
  Deque q;
  for (int i = 0; i < 30; ++i) {
    push_back(q, i);
  }
  int& middle = q[15];
  int& first = q.front();
  int& last = q.back();
  for (int i = 0; i < 25; ++i) {
    push_front(q, -i);
    push_back(q, 100 + i);
  }
  for (int i = 0; i < 25; ++i) {
    q.pop_front();
    q.pop_back();
  }
  middle = -15;
  first = -100;
  last = -200;
  EXPECT_EQ(q[15], -15);
  EXPECT_EQ(q.front(), -100);
  EXPECT_EQ(q.back(), -200);
  EXPECT_EQ(q.size(), 30u);
}

}  // namespace
}  // namespace deque_test
