// The list store against its design floor, or the ring store against the
// list and std::deque, in plain loops with no benchmark library around them.
// Rounds alternate between the containers so that all see the same machine,
// and each keeps its fastest round: on a shared machine interference only
// ever adds time. The two comparisons run in separate processes, so that
// neither leaves the heap in a state the other's rounds then meet.
//
// Usage: deque-plain-loop [n] [rounds] [floor|ring]
//        (defaults 100000, 25 and floor)
// floor: one line per end workload of bench/end_workload.h,
//   "FIFO list_ns floor_ns list/floor".
// ring: one line per end workload, "FIFO ring_ns list_ns ring/list"; then
// one for reading every position of n elements in order, in ns per read,
// with the slowest tenth of the positions over the fastest tenth:
//   "INDEX ring_ns std_ns ring/std ring_slowest/fastest std_slowest/fastest".

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>

#include "bench/design_floor.h"
#include "bench/end_workload.h"
#include "list/deque.h"
#include "ring/deque.h"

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

constexpr double kNever = std::numeric_limits<double>::infinity();

// Times the end workload on Q against Base and prints one line of it.
template <class Q, class Base, bool kPushFront, bool kPopBack>
void compare(const char* name, int n, int rounds) {
  double q = kNever;
  double base = kNever;
  for (int r = 0; r < rounds; ++r) {
    q = std::min(q, one_round_ns<Q, kPushFront, kPopBack>(n));
    base = std::min(base, one_round_ns<Base, kPushFront, kPopBack>(n));
  }
  (void)std::printf("%s %.0f %.0f %.3f\n", name, q, base, q / base);
}

template <class Q, class Base>
void compare_ends(int n, int rounds) {
  compare<Q, Base, false, false>("FIFO", n, rounds);
  compare<Q, Base, true, false>("LIFO", n, rounds);
  compare<Q, Base, true, true>("RFIFO", n, rounds);
  compare<Q, Base, false, true>("RLIFO", n, rounds);
}

int read(const ring_backed::Deque& q, int num) { return q[num]; }
int read(const std::deque<int>& q, int num) {
  return q[static_cast<std::size_t>(num)];
}

constexpr int kTenths = 10;
using TenthsNs = std::array<double, kTenths>;

// Reads every position of q once, in order, timing each tenth of the
// positions; `fastest` keeps the quickest time yet of each tenth.
template <class Q>
[[gnu::noinline]] void index_round_ns(const Q& q, int n, TenthsNs& fastest) {
  long sum = 0;
  for (int tenth = 0; tenth < kTenths; ++tenth) {
    const int first = n / kTenths * tenth;
    const int last = tenth + 1 == kTenths ? n : n / kTenths * (tenth + 1);
    const auto start = std::chrono::steady_clock::now();
    for (int num = first; num < last; ++num) {
      sum += read(q, num);
    }
    const auto stop = std::chrono::steady_clock::now();
    const auto idx = static_cast<std::size_t>(tenth);
    fastest[idx] = std::min(
        fastest[idx],
        std::chrono::duration<double, std::nano>(stop - start).count());
  }
  g_sink = g_sink + sum;
}

struct IndexTimes {
  double per_read;      // ns, the fastest tenths added up, over n reads
  double slowest_over;  // the slowest tenth over the fastest
};

IndexTimes summarise(const TenthsNs& tenths, int n) {
  double total = 0;
  for (const double t : tenths) {
    total += t;
  }
  const auto [low, high] = std::minmax_element(tenths.begin(), tenths.end());
  return {total / n, *high / *low};
}

void compare_index(int n, int rounds) {
  ring_backed::Deque ring;
  std::deque<int> standard;
  for (int i = 0; i < n; ++i) {
    ring.push_back(i);
    standard.push_back(i);
  }
  TenthsNs ring_tenths;
  TenthsNs std_tenths;
  ring_tenths.fill(kNever);
  std_tenths.fill(kNever);
  for (int r = 0; r < rounds; ++r) {
    index_round_ns(ring, n, ring_tenths);
    index_round_ns(standard, n, std_tenths);
  }
  const IndexTimes a = summarise(ring_tenths, n);
  const IndexTimes b = summarise(std_tenths, n);
  (void)std::printf("INDEX %.3f %.3f %.3f %.3f %.3f\n", a.per_read, b.per_read,
                    a.per_read / b.per_read, a.slowest_over, b.slowest_over);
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
  const char* which = argc > 3 ? argv[3] : "floor";
  const bool ring = std::strcmp(which, "ring") == 0;
  if (n == 0 || rounds == 0 || (!ring && std::strcmp(which, "floor") != 0) ||
      argc > 4) {
    (void)std::fprintf(stderr,
                       "usage: deque-plain-loop [n] [rounds] [floor|ring]\n");
    return 2;
  }
  if (ring) {
    compare_ends<ring_backed::Deque, list_backed::Deque>(n, rounds);
    if (n >= kTenths) {
      compare_index(n, rounds);
    }
  } else {
    compare_ends<list_backed::Deque, design_floor::FloorDeque>(n, rounds);
  }
  return 0;
}
