// Helpers shared by the test suites: the list of stores every typed suite
// runs against, and small ways to build and read a deque.

#ifndef TESTS_DEQUE_TEST_SUPPORT_H
#define TESTS_DEQUE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "list/deque.h"
#include "queue/deque4.h"
#include "ring/deque.h"
#include "shared/demonstration.h"
#include "tests/store_traits.h"

namespace block_deque {

inline void PrintTo(const DequeCounters& c, std::ostream* os) {
  *os << "{len " << c.len << ", num_blocks " << c.num_blocks << ", head_pos "
      << c.head_pos << ", tail_pos " << c.tail_pos << "}";
}

}  // namespace block_deque

namespace deque_test {

using block_deque::DequeCounters;

// Every typed suite runs against every store's deque, under short names so
// that a test reads "BookkeepingTest.BlockEdgesFromEitherEnd<deque_test::
// List>" rather than naming the whole engine and store.
struct List : list_backed::Deque {};
struct Queue : queue_backed::Deque {};
struct Ring : ring_backed::Deque {};
template <>
struct StoreTraits<List> : StoreTraits<list_backed::Deque> {};
template <>
struct StoreTraits<Queue> : StoreTraits<queue_backed::Deque> {};
template <>
struct StoreTraits<Ring> : StoreTraits<ring_backed::Deque> {};
using AllDeques = ::testing::Types<List, Queue, Ring>;
// Numbers the instantiations as GoogleTest does by default, so that CTest
// names each test by its type; spelled out because the suite macro needs a
// third argument to be warning-free under -Wpedantic.
struct IndexNames {
  template <class Deque>
  static std::string GetName(int index) {
    return std::to_string(index);
  }
};
// Each prints with its store's own printer.
inline std::ostream& operator<<(std::ostream& out, const List& q) {
  return out << static_cast<const list_backed::Deque&>(q);
}
inline std::ostream& operator<<(std::ostream& out, const Queue& q) {
  return out << static_cast<const queue_backed::Deque&>(q);
}
inline std::ostream& operator<<(std::ostream& out, const Ring& q) {
  return out << static_cast<const ring_backed::Deque&>(q);
}

// The inserts take a modifiable int; these wrappers let tests pass values.
template <class Deque>
void push_front(Deque& q, int value) {
  q.push_front(value);
}
template <class Deque>
void push_back(Deque& q, int value) {
  q.push_back(value);
}

// A deque built by push_back of 0, 1, ..., n - 1: block b holds 10b..10b+9.
template <class Deque>
Deque pushed_back(int n) {
  Deque q;
  for (int i = 0; i < n; ++i) {
    q.push_back(i);
  }
  return q;
}

// Reads every element through operator[], front to back.
template <class Deque>
std::vector<int> contents(const Deque& q) {
  std::vector<int> values;
  for (std::uint32_t num = 0; num < q.size(); ++num) {
    values.push_back(q[static_cast<int>(num)]);
  }
  return values;
}

inline std::vector<int> contents(const std::deque<int>& model) {
  return {model.begin(), model.end()};
}

template <class Deque>
std::string printed(const Deque& q) {
  std::ostringstream out;
  out << q;
  return out.str();
}

// Runs the demonstration script and calls inspect(q) once, right after its
// initial fill: 36 elements in five blocks, head_pos 5, tail_pos 0.
template <class Deque, class Inspect>
void at_initial_fill(Inspect inspect) {
  Deque q;
  std::ostringstream transcript;
  block_deque::run_demonstration(
      q, transcript, [&](block_deque::Stage stage, const Deque& d) {
        if (stage == block_deque::Stage::kInitialFill) {
          inspect(d);
        }
      });
}

// The whole of a file, byte for byte; fails the test if it cannot be read.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot open " << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Number of values on each printed line.
// Two texts compared line by line. When they differ, the message says where
// and shows it as it is, not escaped: the first differing line's number,
// up to three lines of context before it, then that line and the two after
// it as expected and as they are.
inline ::testing::AssertionResult same_lines(const std::string& expected,
                                             const std::string& actual) {
  if (expected == actual) {
    return ::testing::AssertionSuccess();
  }
  const auto lines_of = [](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    return lines;
  };
  const std::vector<std::string> want = lines_of(expected);
  const std::vector<std::string> got = lines_of(actual);
  std::size_t first = 0;
  while (first < want.size() && first < got.size() &&
         want[first] == got[first]) {
    ++first;
  }
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  if (first == want.size() && first == got.size()) {
    return failure << "the texts differ only in their last newline";
  }
  failure << "the texts differ first at line " << first + 1 << " ("
          << want.size() << " lines expected, " << got.size() << " actual)\n";
  for (std::size_t i = first < 3 ? 0 : first - 3; i < first; ++i) {
    failure << "  " << i + 1 << "  " << want[i] << "\n";
  }
  const auto show = [&](const char* mark, const std::vector<std::string>& in) {
    for (std::size_t i = first; i < first + 3; ++i) {
      failure << mark << i + 1 << "  "
              << (i < in.size() ? in[i] : std::string("(end of text)")) << "\n";
      if (i >= in.size()) {
        break;
      }
    }
  };
  failure << "expected:\n";
  show("- ", want);
  failure << "actual:\n";
  show("+ ", got);
  return failure;
}

inline std::vector<int> values_per_line(const std::string& text) {
  std::vector<int> counts;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream values(line);
    int count = 0;
    for (int value = 0; values >> value;) {
      ++count;
    }
    counts.push_back(count);
  }
  return counts;
}

}  // namespace deque_test

#endif  // TESTS_DEQUE_TEST_SUPPORT_H
