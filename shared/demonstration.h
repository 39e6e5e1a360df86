// The demonstration script both programs run, written once for any deque
// type with the interface of block_deque::BasicDeque and a printer found by
// argument-dependent lookup.

#ifndef SHARED_DEMONSTRATION_H
#define SHARED_DEMONSTRATION_H

#include <ostream>

namespace block_deque {

// Writes the values at positions first..last, each followed by two spaces,
// and ends the line.
template <class Deque>
void list_positions(std::ostream& out, Deque& q, int first, int last) {
  for (int num = first; num <= last; ++num) {
    out << q[num] << "  ";
  }
  out << std::endl;
}

// The stages of the script after which the deque has changed, numbered by
// the script's own steps.
enum class Stage {
  kInitialFill = 5,
  kFirstFiveDeleted = 11,
  kLastOneDeleted = 12,
  kTwelveMoreFromFront = 13,
  kTwelveMoreFromBack = 14,
  kRefilled = 15,
  kEmptied = 16,
  kRefilledAgain = 17,
  kEmptiedAgain = 18,
};

// Called after each stage with the deque as the stage left it; lets tests
// look at the deque between stages.
struct IgnoreStages {
  template <class Deque>
  void operator()(Stage /*stage*/, const Deque& /*q*/) const {}
};

// Runs the fixed script on q, which must be empty, writing the transcript to
// out. The loop counters themselves are passed to the inserts, so the value
// stored is the counter's current value. Leaves q empty.
template <class Deque, class OnStage = IgnoreStages>
void run_demonstration(Deque& q, std::ostream& out, OnStage on_stage = {}) {
  for (int i = 0; i <= 14; ++i) {
    q.push_back(i);
  }
  for (int i = -8; i <= -1; ++i) {
    q.push_front(i);
  }
  for (int i = 20; i <= 25; ++i) {
    q.push_back(i);
  }
  for (int i = -20; i <= -14; ++i) {
    q.push_front(i);
  }
  on_stage(Stage::kInitialFill, q);

  out << "The initial Q:\n" << q;
  out << "The first element : " << q.front() << std::endl;
  out << "The last element  : " << q.back() << std::endl;
  out << "The first ten elements are: \n";
  list_positions(out, q, 0, 9);
  out << "The last ten elements are: \n";
  list_positions(out, q, 26, 35);

  for (int i = 0; i < 5; ++i) {
    q.pop_front();
  }
  on_stage(Stage::kFirstFiveDeleted, q);
  out << "After deleting the first five elements\n" << q;

  q.pop_back();
  on_stage(Stage::kLastOneDeleted, q);
  out << "After deleting the last one element\n" << q;

  for (int i = 0; i < 12; ++i) {
    q.pop_front();
  }
  on_stage(Stage::kTwelveMoreFromFront, q);
  out << "After deleting the first 12 more elements\n" << q;

  for (int i = 0; i < 12; ++i) {
    q.pop_back();
  }
  on_stage(Stage::kTwelveMoreFromBack, q);
  out << "After deleting the last 12 more elements\n" << q;

  out << "Insert/append some more elements\n";
  for (int i = 20; i <= 25; ++i) {
    q.push_back(i);
  }
  for (int i = -20; i <= -14; ++i) {
    q.push_front(i);
  }
  on_stage(Stage::kRefilled, q);
  out << q;

  out << "After delete all\n";
  for (int i = 0; i < 9; ++i) {
    q.pop_front();
    q.pop_back();
  }
  q.pop_front();
  on_stage(Stage::kEmptied, q);
  out << q << "===End of Q\n";

  out << "Insert/append some more elements again\n";
  for (int i = -20; i <= -14; ++i) {
    q.push_front(i);
  }
  for (int i = 20; i <= 25; ++i) {
    q.push_back(i);
  }
  on_stage(Stage::kRefilledAgain, q);
  out << q;

  out << "After delete all again\n";
  for (int i = 0; i < 6; ++i) {
    q.pop_back();
    q.pop_front();
  }
  q.pop_back();
  on_stage(Stage::kEmptiedAgain, q);
  out << q << "===End of Q\n";
}

}  // namespace block_deque

#endif  // SHARED_DEMONSTRATION_H
