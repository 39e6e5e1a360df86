// The list store against its design floor in plain loops, with no benchmark
// library around them: the end workloads of bench/end_workload.h.
// Rounds alternate between the two containers so that both see the same
// machine, and each keeps its fastest round: on a shared machine
// interference only ever adds time.
//
// Usage: deque-plain-loop [n] [rounds]   (defaults 100000 and 25)
// Prints one line per workload: "FIFO list_ns floor_ns ratio".

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "bench/design_floor.h"
#include "bench/end_workload.h"
#include "list/deque.h"

namespace {

// Keeps a result alive without a memory barrier inside the timed loops.
volatile long g_sink = 0;

// Not inlined, so that each container's loop is code of its own, laid out
// and optimised on its own, and can be read with objdump.
template <class Q, bool kPushFront, bool kPopBack>
[[gnu::noinline]] double one_round_ns(int n) {
  const auto start = std::chrono::steady_clock::now();
  Q q;
  const long sum = end_workload::push_then_pop<kPushFront, kPopBack>(q, n);
  const auto stop = std::chrono::steady_clock::now();
  g_sink = g_sink + sum;
  return std::chrono::duration<double, std::nano>(stop - start).count();
}

template <bool kPushFront, bool kPopBack>
void compare(const char* name, int n, int rounds) {
  double list = std::numeric_limits<double>::infinity();
  double floor = std::numeric_limits<double>::infinity();
  for (int r = 0; r < rounds; ++r) {
    list = std::min(list,
                    one_round_ns<list_backed::Deque, kPushFront, kPopBack>(n));
    floor = std::min(
        floor, one_round_ns<design_floor::FloorDeque, kPushFront, kPopBack>(n));
  }
  (void)std::printf("%s %.0f %.0f %.3f\n", name, list, floor, list / floor);
}

// A positive count from argument i, or `fallback` when it is absent; 0 when
// it is not a positive number below ten million.
int count_argument(int argc, char** argv, int i, int fallback) {
  if (argc <= i) {
    return fallback;
  }
  char* end = nullptr;
  const long value = std::strtol(argv[i], &end, 10);
  return *end == '\0' && value > 0 && value < 10000000 ? static_cast<int>(value)
                                                       : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = count_argument(argc, argv, 1, 100000);
  const int rounds = count_argument(argc, argv, 2, 25);
  if (n == 0 || rounds == 0) {
    (void)std::fprintf(stderr, "usage: deque-plain-loop [n] [rounds]\n");
    return 2;
  }
  compare<false, false>("FIFO", n, rounds);
  compare<true, false>("LIFO", n, rounds);
  compare<true, true>("RFIFO", n, rounds);
  return 0;
}
