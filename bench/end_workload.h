// The end workloads, written once for the Google Benchmark suite and the
// plain loop: push n at one end, then read and pop n at an end. FIFO pushes
// at the back and pops at the front, LIFO pushes and pops at the front, RFIFO
// pushes at the front and pops at the back, RLIFO pushes and pops at the
// back: the four pairs of ends.

#ifndef BENCH_END_WORKLOAD_H
#define BENCH_END_WORKLOAD_H

namespace end_workload {

// One pass on an empty q, which it leaves empty. Returns the sum of the values
// read, so that they are consumed as a real queue's would be.
template <bool kPushFront, bool kPopBack, class Q>
long push_then_pop(Q& q, int n) {
  for (int i = 0; i < n; ++i) {
    if constexpr (kPushFront) {
      q.push_front(i);
    } else {
      q.push_back(i);
    }
  }
  long sum = 0;
  for (int i = 0; i < n; ++i) {
    if constexpr (kPopBack) {
      sum += q.back();
      q.pop_back();
    } else {
      sum += q.front();
      q.pop_front();
    }
  }
  return sum;
}

}  // namespace end_workload

#endif  // BENCH_END_WORKLOAD_H
