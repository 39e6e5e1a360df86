// The explorer's operations: what one step does, how a command's operations
// are made one at a time, and the one mapping from an operation to the
// deque's own calls, shared by the real stores and the cost model.
//
// Internal to the interpreter (explore/interpreter.cpp): nothing outside
// explore/ includes it.

#ifndef EXPLORE_INTERNAL_OPERATION_H
#define EXPLORE_INTERNAL_OPERATION_H

#include <cstdint>
#include <ostream>
#include <string>

namespace explore::detail {

enum class OpKind {
  kPushFront,
  kPushBack,
  kPopFront,
  kPopBack,
  kFront,
  kBack,
  kGet,
  kSet,
  kSize,
  kPrint,
  kReset,
};

struct Operation {
  OpKind kind = OpKind::kSize;
  int value = 0;          // pushed or written
  std::uint32_t pos = 0;  // read or written
};

// The operations of one command, made one at a time as they run, so that a
// command of N operations needs no memory for them: `count` copies of `first`,
// each pushing a value `value_step` past the one before.
struct Plan {
  Operation first;
  std::uint64_t count = 1;
  int value_step = 0;

  // REQUIRES: i < count.
  Operation nth(std::uint64_t i) const {
    Operation op = first;
    op.value = static_cast<int>(std::int64_t{first.value} +
                                static_cast<std::int64_t>(i) * value_step);
    return op;
  }
};

inline bool reads_a_value(OpKind kind) {
  return kind == OpKind::kFront || kind == OpKind::kBack ||
         kind == OpKind::kGet || kind == OpKind::kSize;
}

// Runs op on q: the one place that maps an operation to the deque's own
// calls, for the real stores and for the cost model alike. A read leaves its
// value in `read`; print writes to `printed`.
template <class Deque>
void perform(Deque& q, const Operation& op, int& read, std::ostream& printed) {
  int value = op.value;
  const auto pos = static_cast<int>(op.pos);
  switch (op.kind) {
    case OpKind::kPushFront:
      q.push_front(value);
      break;
    case OpKind::kPushBack:
      q.push_back(value);
      break;
    case OpKind::kPopFront:
      q.pop_front();
      break;
    case OpKind::kPopBack:
      q.pop_back();
      break;
    case OpKind::kFront:
      read = q.front();
      break;
    case OpKind::kBack:
      read = q.back();
      break;
    case OpKind::kGet:
      read = q[pos];
      break;
    case OpKind::kSet:
      q[pos] = value;
      break;
    case OpKind::kPrint:
      printed << q;
      break;
    case OpKind::kReset:
      q = Deque();
      break;
    case OpKind::kSize:
      break;
  }
}

// A stream that discards what it is given, made once: constructing a stream
// costs more than most operations.
inline std::ostream& discard() {
  static std::ostream stream(nullptr);
  return stream;
}

}  // namespace explore::detail

#endif  // EXPLORE_INTERNAL_OPERATION_H
