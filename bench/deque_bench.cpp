// Costs of the three block stores side by side with std::deque<int> and with
// the design floor (a bare model of the list-backed design). Every family is
// registered for each container it makes sense for; counters report heap
// traffic per operation from a replaced global operator new.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <ostream>
#include <streambuf>
#include <string>

#include "bench/design_floor.h"
#include "bench/end_workload.h"
#include "instrument/allocation_counter.h"
#include "list/deque.h"
#include "queue/deque4.h"
#include "ring/deque.h"

namespace {

using design_floor::FloorDeque;
using StdDeque = std::deque<int>;

// Uniform access to the four containers. The block deques take the element
// by modifiable reference; std::deque indexes by size_t.
template <class Q>
int& at(Q& q, int num) {
  return q[num];
}
template <>
int& at(StdDeque& q, int num) {
  return q[static_cast<std::size_t>(num)];
}

// A stream buffer that throws everything away, so printing measures the
// printer rather than a terminal.
class NullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return c; }
  std::streamsize xsputn(const char* /*s*/, std::streamsize n) override {
    return n;
  }
};

template <class Q>
void print(std::ostream& out, const Q& q) {
  out << q;
}
// std::deque has no printer; this one writes the queue store's format.
template <>
void print(std::ostream& out, const StdDeque& q) {
  if (q.empty()) {
    out << "Q is empty\n";
    return;
  }
  for (const int v : q) {
    out << v << "  ";
  }
  out << std::endl;
}

template <class Q>
void fill_back(Q& q, int n) {
  for (int i = 0; i < n; ++i) {
    q.push_back(i);
  }
}

// Heap traffic per operation over the whole run.
void report_allocations(benchmark::State& state,
                        const allocation_counter::Totals& used,
                        double operations) {
  const double per_op =
      1.0 / (static_cast<double>(state.iterations()) * operations);
  state.counters["allocs/op"] = static_cast<double>(used.allocations) * per_op;
  state.counters["bytes/op"] = static_cast<double>(used.bytes) * per_op;
  state.counters["block_copies/op"] =
      static_cast<double>(used.block_arrays) * per_op;
}

// An end workload (bench/end_workload.h), n pushes and n pops a pass.
template <class Q, bool kPushFront, bool kPopBack>
void BM_PushThenPop(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  const auto used = allocation_counter::during([&] {
    for (auto _ : state) {
      Q q;
      // One DoNotOptimize per pass keeps its memory barrier out of the loop.
      benchmark::DoNotOptimize(
          end_workload::push_then_pop<kPushFront, kPopBack>(q, n));
    }
  });
  state.SetItemsProcessed(state.iterations() * 2 * n);
  report_allocations(state, used, 2.0 * n);
}

constexpr int kIndexBlocks = 256;
constexpr int kIndexElements = 100000;

// operator[] at position num of a deque of n elements pushed at the back.
template <class Q>
void index_at(benchmark::State& state, int n, int num) {
  Q q;
  fill_back(q, n);
  const auto used = allocation_counter::during([&] {
    for (auto _ : state) {
      benchmark::DoNotOptimize(at(q, num));
    }
  });
  report_allocations(state, used, 1.0);
}

// operator[] at slot 5 of block k of a deque of `blocks` full blocks.
template <class Q>
void index_at_block(benchmark::State& state, int blocks, int k) {
  index_at<Q>(state, blocks * 10, k * 10 + 5);
}

// Block k varies in a deque of kIndexBlocks blocks.
template <class Q>
void BM_IndexByBlock(benchmark::State& state) {
  const auto k = static_cast<int>(state.range(0));
  index_at_block<Q>(state, kIndexBlocks, k);
}

// The deque's size varies; the position stays in block 1.
template <class Q>
void BM_IndexBySize(benchmark::State& state) {
  const auto blocks = static_cast<int>(state.range(0));
  index_at_block<Q>(state, blocks, 1);
}

// The position varies in a deque of kIndexElements elements.
template <class Q>
void BM_IndexByPosition(benchmark::State& state) {
  index_at<Q>(state, kIndexElements, static_cast<int>(state.range(0)));
}

// Every position of a deque of kIndexElements elements read once, in order;
// the values are summed, as a consumer would use them. Items are reads.
template <class Q>
void BM_IndexEveryPosition(benchmark::State& state) {
  Q q;
  fill_back(q, kIndexElements);
  const auto used = allocation_counter::during([&] {
    for (auto _ : state) {
      long sum = 0;
      for (int num = 0; num < kIndexElements; ++num) {
        sum += at(q, num);
      }
      benchmark::DoNotOptimize(sum);
    }
  });
  state.SetItemsProcessed(state.iterations() * kIndexElements);
  report_allocations(state, used, kIndexElements);
}

// Printing a deque of n elements to a stream that discards its output.
template <class Q>
void BM_Print(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  Q q;
  fill_back(q, n);
  NullBuffer discard;
  std::ostream out(&discard);
  const auto used = allocation_counter::during([&] {
    for (auto _ : state) {
      print(out, static_cast<const Q&>(q));
    }
  });
  report_allocations(state, used, 1.0);
}

// Bytes still held by a deque after n push_back calls.
template <class Q>
void BM_BytesHeld(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  std::size_t held = 0;
  for (auto _ : state) {
    Q* q = nullptr;
    held = allocation_counter::during([&] {
             q = new Q;
             fill_back(*q, n);
           }).live_bytes -
           sizeof(Q);
    delete q;
  }
  state.counters["bytes_held"] = static_cast<double>(held);
}

// The queue store's block copies for the operations of the cost model, in
// the demonstration's initial state (36 elements in 5 blocks, head_pos 5).
void BM_QueueCopies(benchmark::State& state) {
  const auto which = state.range(0);
  std::size_t copies = 0;
  for (auto _ : state) {
    queue_backed::Deque q;
    for (int i = 0; i < 31; ++i) {
      q.push_back(i);
    }
    for (int i = 0; i < 5; ++i) {
      q.push_front(i);
    }
    NullBuffer discard;
    std::ostream out(&discard);
    int v = 0;
    copies = allocation_counter::during([&] {
               switch (which) {
                 case 0:
                   out << static_cast<const queue_backed::Deque&>(q);
                   break;
                 case 1:
                   benchmark::DoNotOptimize(q[3]);
                   break;
                 case 2:
                   benchmark::DoNotOptimize(q[35]);
                   break;
                 case 3:
                   q.pop_back();  // the last block holds one element
                   break;
                 case 4:
                   for (int i = 0; i < 6; ++i) {
                     q.push_front(v);  // the sixth adds a block
                   }
                   break;
                 default:
                   for (int i = 0; i < 10; ++i) {
                     q.push_back(v);  // the tenth adds a block
                   }
                   break;
               }
             }).block_arrays;
  }
  static const char* const kLabels[] = {"print",
                                        "operator[] in first block",
                                        "operator[] in last block",
                                        "pop_back dropping a block",
                                        "6 x push_front adding a block",
                                        "10 x push_back adding a block"};
  state.SetLabel(kLabels[which]);
  state.counters["block_copies"] = static_cast<double>(copies);
}

// End operations, for every container; the n range stops at the given sizes.
template <class Q>
void register_end_operations(const std::string& name, std::int64_t fifo_max,
                             std::int64_t lifo_max) {
  benchmark::RegisterBenchmark(("Fifo/" + name).c_str(),
                               BM_PushThenPop<Q, false, false>)
      ->RangeMultiplier(10)
      ->Range(10, fifo_max);
  benchmark::RegisterBenchmark(("Lifo/" + name).c_str(),
                               BM_PushThenPop<Q, true, false>)
      ->RangeMultiplier(10)
      ->Range(10, lifo_max);
  // Pushed at the front, popped at the back: the last pair of ends. On the
  // queue store both ends rotate, as LIFO's pushes do.
  benchmark::RegisterBenchmark(("Rfifo/" + name).c_str(),
                               BM_PushThenPop<Q, true, true>)
      ->RangeMultiplier(10)
      ->Range(10, lifo_max);
  // Pushed and popped at the back. On the queue store every tenth pop_back
  // discards the last block, which rotates every block.
  benchmark::RegisterBenchmark(("Rlifo/" + name).c_str(),
                               BM_PushThenPop<Q, false, true>)
      ->RangeMultiplier(10)
      ->Range(10, lifo_max);
}

// operator[] across a deque of kIndexElements elements: positions from the
// first block to the last, and every position in turn. Only for containers
// whose cost does not grow with the position (and the list at a few
// positions, to show that it does).
template <class Q>
void register_positions(const std::string& name, bool every_position) {
  benchmark::RegisterBenchmark(("IndexByPosition/" + name).c_str(),
                               BM_IndexByPosition<Q>)
      ->Arg(0)
      ->Arg(15)
      ->DenseRange(10000, kIndexElements - 1, 10000)
      ->Arg(kIndexElements - 1);
  if (every_position) {
    benchmark::RegisterBenchmark(("IndexEveryPosition/" + name).c_str(),
                                 BM_IndexEveryPosition<Q>);
  }
}

// Indexing, printing and footprint, for the containers that print.
template <class Q>
void register_access(const std::string& name, std::int64_t print_max) {
  benchmark::RegisterBenchmark(("IndexByBlock/" + name).c_str(),
                               BM_IndexByBlock<Q>)
      ->DenseRange(1, kIndexBlocks - 1, 18);
  benchmark::RegisterBenchmark(("IndexBySize/" + name).c_str(),
                               BM_IndexBySize<Q>)
      ->RangeMultiplier(4)
      ->Range(2, 2048);
  benchmark::RegisterBenchmark(("Print/" + name).c_str(), BM_Print<Q>)
      ->RangeMultiplier(4)
      ->Range(10, print_max);
  benchmark::RegisterBenchmark(("BytesHeld/" + name).c_str(), BM_BytesHeld<Q>)
      ->Arg(0)
      ->Arg(1)
      ->Arg(10)
      ->Arg(11)
      ->Arg(1000);
}

}  // namespace

int main(int argc, char** argv) {
  // The queue store's LIFO rotates on every tenth push and its printer
  // rotates for every element, both growing as n squared: they stop early.
  register_end_operations<list_backed::Deque>("List", 1000000, 1000000);
  register_end_operations<FloorDeque>("Floor", 1000000, 1000000);
  register_end_operations<StdDeque>("StdDeque", 1000000, 1000000);
  register_end_operations<queue_backed::Deque>("Queue", 1000000, 10000);
  register_end_operations<ring_backed::Deque>("Ring", 1000000, 1000000);
  register_access<list_backed::Deque>("List", 40960);
  register_access<StdDeque>("StdDeque", 40960);
  register_access<queue_backed::Deque>("Queue", 2560);
  register_access<ring_backed::Deque>("Ring", 40960);
  register_positions<ring_backed::Deque>("Ring", true);
  register_positions<StdDeque>("StdDeque", true);
  register_positions<list_backed::Deque>("List", false);
  benchmark::RegisterBenchmark("QueueCopies", BM_QueueCopies)
      ->DenseRange(0, 5)
      ->Iterations(1);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
