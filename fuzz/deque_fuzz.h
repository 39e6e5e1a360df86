// A differential fuzz harness: the fuzzer's bytes are an operation stream
// applied to a deque and mirrored on std::deque<int>. An operation whose
// precondition would fail is skipped; any divergence in contents, size, ends,
// counters or printed text, or a broken invariant, aborts the process.

#ifndef FUZZ_DEQUE_FUZZ_H
#define FUZZ_DEQUE_FUZZ_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <sstream>
#include <string>

#include "shared/block_deque.h"
#include "tests/store_traits.h"

namespace deque_fuzz {

// Pushes are skipped beyond this size: seven blocks cover every block-edge
// case, and a bounded size keeps the queue store's rotations cheap enough to
// compare the whole contents after every operation.
constexpr std::size_t kMaxSize = 64;

inline std::uint64_t& operations() {
  static std::uint64_t count = 0;
  return count;
}

// Reports the number of operations run, once, when the fuzzer exits.
inline void report_operations_at_exit() {
  static const bool registered = [] {
    return std::atexit([] {
             (void)std::fprintf(stderr, "operations executed: %llu\n",
                                static_cast<unsigned long long>(operations()));
           }) == 0;
  }();
  (void)registered;
}

[[noreturn]] inline void diverged(const char* what, std::size_t op_index) {
  (void)std::fprintf(stderr, "divergence after operation %zu: %s\n", op_index,
                     what);
  std::abort();
}

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size)
      : data_(data), size_(size) {}
  bool done() const { return at_ == size_; }
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
  // A position from -64 to 191: negative and past-the-end ones included, so
  // that skipping them is exercised too.
  int position() { return static_cast<int>(next()) - 64; }
  int value() {
    const auto high = static_cast<unsigned>(next());
    return static_cast<int>(static_cast<std::int16_t>((high << 8U) | next()));
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Where the elements would sit, worked out from the operation history alone:
// `head` is the absolute slot of the front element on an unbounded row of
// ten-slot blocks. A first element pushed at the front lands in slot 9, one
// pushed at the back in slot 0.
struct LayoutModel {
  std::deque<int> values;
  std::int64_t head = 0;

  // A multiple of ten, far enough from 0 that no input reaches below it.
  static constexpr std::int64_t kOrigin = 1000000000000;

  void push_front(int v) {
    head = values.empty() ? kOrigin + 9 : head - 1;
    values.push_front(v);
  }
  void push_back(int v) {
    if (values.empty()) {
      head = kOrigin;
    }
    values.push_back(v);
  }
  void pop_front() {
    values.pop_front();
    head += 1;
  }
  void pop_back() { values.pop_back(); }

  block_deque::DequeCounters counters() const {
    if (values.empty()) {
      return {0, 0, 0, 9};
    }
    const auto n = static_cast<std::int64_t>(values.size());
    const std::int64_t last = head + n - 1;
    return {static_cast<std::uint32_t>(n),
            static_cast<std::uint32_t>(last / 10 - head / 10 + 1),
            static_cast<std::uint32_t>(head % 10),
            static_cast<std::uint32_t>(last % 10)};
  }
};

using deque_test::PrintLayout;

// The text a printer must write for the modelled deque: one line per block,
// or every element on one line.
inline std::string expected_print(const LayoutModel& model,
                                  PrintLayout layout) {
  if (model.values.empty()) {
    return "Q is empty\n";
  }
  std::string text;
  std::int64_t slot = model.head;
  for (const int v : model.values) {
    if (layout == PrintLayout::kLinePerBlock && slot != model.head &&
        slot % 10 == 0) {
      text += '\n';
    }
    text += std::to_string(v) + "  ";
    ++slot;
  }
  return text + '\n';
}

// Runs one input against a deque, whose printer lays it out as its store's
// traits say.
template <class Deque>
void run(const std::uint8_t* data, std::size_t size) {
  constexpr PrintLayout layout = deque_test::StoreTraits<Deque>::kLayout;
  report_operations_at_exit();
  Deque q;
  LayoutModel model;
  Bytes in(data, size);
  for (std::size_t op_index = 0; !in.done(); ++op_index) {
    ++operations();
    const bool empty = model.values.empty();
    const bool room = model.values.size() < kMaxSize;
    const int n = static_cast<int>(model.values.size());
    const unsigned op = in.next() % 10U;
    switch (op) {
      case 0:
      case 1: {
        int v = in.value();
        if (room) {
          (op == 0 ? model.push_front(v) : model.push_back(v));
          (op == 0 ? q.push_front(v) : q.push_back(v));
        }
        break;
      }
      case 2:
        if (!empty) {
          q.pop_front();
          model.pop_front();
        }
        break;
      case 3:
        if (!empty) {
          q.pop_back();
          model.pop_back();
        }
        break;
      case 4: {
        // The read-only path the queue printer takes; the contents check
        // below reads through the modifiable one.
        const int num = in.position();
        if (num >= 0 && num < n &&
            static_cast<const Deque&>(q)[num] !=
                model.values[static_cast<std::size_t>(num)]) {
          diverged("operator[] read on a const deque", op_index);
        }
        break;
      }
      case 5: {
        const int num = in.position();
        const int v = in.value();
        if (num >= 0 && num < n) {
          q[num] = v;
          model.values[static_cast<std::size_t>(num)] = v;
        }
        break;
      }
      case 6:
      case 7: {
        const int v = in.value();
        if (!empty) {
          (op == 6 ? q.front() : q.back()) = v;
          (op == 6 ? model.values.front() : model.values.back()) = v;
        }
        break;
      }
      case 8: {
        std::ostringstream out;
        out << static_cast<const Deque&>(q);
        if (out.str() != expected_print(model, layout)) {
          diverged("printed text", op_index);
        }
        break;
      }
      default: {
        // Insert one of the deque's own elements at either end.
        const int num = in.position();
        const bool at_front = in.next() % 2 == 0;
        if (room && num >= 0 && num < n) {
          const int v = model.values[static_cast<std::size_t>(num)];
          at_front ? q.push_front(q[num]) : q.push_back(q[num]);
          at_front ? model.push_front(v) : model.push_back(v);
        }
        break;
      }
    }
    if (!q.broken_invariant().empty()) {
      diverged(q.broken_invariant().c_str(), op_index);
    }
    if (q.counters() != model.counters()) {
      diverged("counters", op_index);
    }
    if (q.size() != model.values.size() || q.empty() != model.values.empty()) {
      diverged("size", op_index);
    }
    if (!model.values.empty() && (q.front() != model.values.front() ||
                                  q.back() != model.values.back())) {
      diverged("front or back", op_index);
    }
    for (std::size_t i = 0; i < model.values.size(); ++i) {
      if (q[static_cast<int>(i)] != model.values[i]) {
        diverged("contents", op_index);
      }
    }
  }
}

}  // namespace deque_fuzz

#endif  // FUZZ_DEQUE_FUZZ_H
