#include "explore/interpreter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>

#include "instrument/allocation_counter.h"
#include "list/deque.h"
#include "queue/deque4.h"
#include "shared/demonstration.h"

namespace explore {
namespace {

using block_deque::BLOCK_SIZE;
using block_deque::DequeCounters;
using block_deque::kLastSlot;

// ---------------------------------------------------------------------------
// Operations: what one step does.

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

std::string describe(const Operation& op) {
  switch (op.kind) {
    case OpKind::kPushFront:
      return "push_front " + std::to_string(op.value);
    case OpKind::kPushBack:
      return "push_back " + std::to_string(op.value);
    case OpKind::kPopFront:
      return "pop_front";
    case OpKind::kPopBack:
      return "pop_back";
    case OpKind::kFront:
      return "front";
    case OpKind::kBack:
      return "back";
    case OpKind::kGet:
      return "get " + std::to_string(op.pos);
    case OpKind::kSet:
      return "set " + std::to_string(op.pos) + " " + std::to_string(op.value);
    case OpKind::kSize:
      return "size";
    case OpKind::kPrint:
      return "print";
    case OpKind::kReset:
      return "reset";
  }
  return "";
}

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

bool reads_a_value(OpKind kind) {
  return kind == OpKind::kFront || kind == OpKind::kBack ||
         kind == OpKind::kGet || kind == OpKind::kSize;
}

// ---------------------------------------------------------------------------
// The cost model: a block store that holds no values, only how many blocks
// there are, and counts the block copies the queue store would make. Running
// the engine itself on it predicts a command's copies before the real queue
// store runs it, with the engine's own block rules.

struct ShapeBlock {
  std::array<int, BLOCK_SIZE> data{};
};

class ShapeStore {
 public:
  // Rotating n blocks out and back copies each twice. A new block is no
  // copy: it is counted as a block added.
  void add_first() {
    copies_ += 2 * n_;
    ++n_;
  }
  void add_last() { ++n_; }
  void drop_first() { --n_; }
  void drop_last() {
    copies_ += 2 * (n_ - 1);
    --n_;
  }
  const ShapeBlock& first() const { return scratch_; }
  const ShapeBlock& last() const { return scratch_; }
  const ShapeBlock& at(std::uint32_t /*k*/) const {
    copies_ += 2 * n_;
    return scratch_;
  }
  std::size_t size() const { return n_; }
  std::uint64_t copies() const { return copies_; }

 private:
  std::size_t n_ = 0;
  mutable std::uint64_t copies_ = 0;
  // Every slot of every block: values written here are never read back.
  mutable ShapeBlock scratch_;
};

using ShapeDeque = block_deque::BasicDeque<ShapeStore>;

// The queue printer's cost: it reads every position through operator[].
std::ostream& operator<<(std::ostream& out, const ShapeDeque& q) {
  for (std::uint32_t num = 0; num < q.size(); ++num) {
    (void)q[static_cast<int>(num)];
  }
  return out;
}

// The deque interface the demonstration script uses, passed on to q and
// counted: each call is one of the explorer's operations.
template <class Deque>
struct OperationCounter {
  Deque& q;
  std::uint64_t operations = 0;

  void push_front(int& x) { ++operations, q.push_front(x); }
  void push_back(int& x) { ++operations, q.push_back(x); }
  void pop_front() { ++operations, q.pop_front(); }
  void pop_back() { ++operations, q.pop_back(); }
  int front() { return ++operations, q.front(); }
  int back() { return ++operations, q.back(); }
  int operator[](int num) { return ++operations, q[num]; }
  friend std::ostream& operator<<(std::ostream& out, OperationCounter& c) {
    ++c.operations;
    return out << c.q;
  }
};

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
std::ostream& discard() {
  static std::ostream stream(nullptr);
  return stream;
}

// Applies op to the shape and returns the block copies it predicts.
std::uint64_t apply_to_shape(ShapeDeque& q, const Operation& op) {
  if (op.kind == OpKind::kReset) {
    q = ShapeDeque();  // discarding blocks copies none
    return 0;
  }
  const std::uint64_t copies_before = q.block_store().copies();
  int read = 0;
  perform(q, op, read, discard());
  return q.block_store().copies() - copies_before;
}

// ---------------------------------------------------------------------------
// Reading a real store without disturbing it.

template <class Deque>
struct Probe;

// Each Probe also says which of the block arrays a step allocated were
// copies: the list store's blocks live in list nodes, which are no bare
// arrays, so it allocates none; the queue store allocates one per block copy
// and one per block added.
template <>
struct Probe<list_backed::Deque> {
  static constexpr StoreKind kKind = StoreKind::kList;
  static std::uint64_t copies(std::uint64_t arrays, std::uint64_t /*added*/) {
    return arrays;
  }
  static std::uint64_t walked(const list_backed::Deque& q) {
    return q.block_store().links_walked();
  }
  // Walks from the nearer end of the list.
  static const list_backed::DequeBlock& block(const list_backed::Deque& q,
                                              std::uint32_t k) {
    const list_backed::ListBlockStore& store = q.block_store();
    const std::size_t n = store.size();
    if (k < n / 2) {
      return *std::next(store.begin(), static_cast<std::ptrdiff_t>(k));
    }
    return *std::prev(store.end(), static_cast<std::ptrdiff_t>(n - k));
  }
};

template <>
struct Probe<queue_backed::Deque> {
  static constexpr StoreKind kKind = StoreKind::kQueue;
  static std::uint64_t copies(std::uint64_t arrays, std::uint64_t added) {
    return arrays - added;
  }
  static std::uint64_t walked(const queue_backed::Deque& /*q*/) { return 0; }
  static const queue_backed::DequeBlock& block(const queue_backed::Deque& q,
                                               std::uint32_t k) {
    return q.block_store().peek(k);
  }
};

// A deque of up to this many blocks is shown whole; a longer one shows its
// first and last kEndBlocks blocks and any block the step reached. Blocks in
// between are always full, so only their values are left out, and every
// step's snapshot stays small however long the deque grows.
constexpr std::uint32_t kWholeUpTo = 12;
constexpr std::uint32_t kEndBlocks = 3;

template <class Deque>
std::vector<BlockSnapshot> snapshot(const Deque& q,
                                    std::optional<std::uint32_t> reached) {
  const std::uint32_t n = q.counters().num_blocks;
  // Listed without visiting the blocks left out, so that a step costs the
  // same however long the deque is.
  std::vector<std::uint32_t> shown;
  const auto show = [&](std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t k = from; k < to; ++k) {
      shown.push_back(k);
    }
  };
  if (n <= kWholeUpTo) {
    show(0, n);
  } else {
    show(0, kEndBlocks);
    if (reached && *reached >= kEndBlocks && *reached < n - kEndBlocks) {
      shown.push_back(*reached);
    }
    show(n - kEndBlocks, n);
  }
  std::vector<BlockSnapshot> blocks;
  for (std::uint32_t k : shown) {
    const block_deque::SlotRange slots = q.used_slots(k);
    const auto& data = Probe<Deque>::block(q, k).data;
    BlockSnapshot b;
    b.index = k;
    b.first = slots.first;
    b.last = slots.last;
    for (std::uint32_t slot = slots.first; slot <= slots.last; ++slot) {
      b.values.push_back(data[slot]);
    }
    blocks.push_back(std::move(b));
  }
  return blocks;
}

std::vector<std::pair<std::string, std::uint32_t>> changed_counters(
    const DequeCounters& before, const DequeCounters& after) {
  std::vector<std::pair<std::string, std::uint32_t>> changed;
  const std::array<std::pair<const char*, std::uint32_t DequeCounters::*>, 4>
      all{{{"len", &DequeCounters::len},
           {"num_blocks", &DequeCounters::num_blocks},
           {"head_pos", &DequeCounters::head_pos},
           {"tail_pos", &DequeCounters::tail_pos}}};
  for (const auto& [name, member] : all) {
    if (before.*member != after.*member) {
      changed.emplace_back(name, before.*member);
    }
  }
  return changed;
}

// ---------------------------------------------------------------------------
// The sentence saying which rule fired.

std::string str(std::uint64_t n) { return std::to_string(n); }

std::string explain_position(std::uint32_t pos, const DequeCounters& c) {
  const std::uint32_t row = pos + c.head_pos;
  return "position " + str(pos) + " is row slot " + str(pos) +
         " + head_pos = " + str(row) + ": block " + str(row / BLOCK_SIZE) +
         ", slot " + str(row % BLOCK_SIZE);
}

std::string explain_reach(StoreKind kind, std::uint32_t block,
                          const DequeCounters& c, const StepCost& cost) {
  if (block == 0) {
    return "the first block is reached directly";
  }
  if (kind == StoreKind::kList) {
    return "the list walks " + str(cost.blocks_walked) +
           (cost.blocks_walked == 1 ? " link" : " links") +
           " from the first block to reach it";
  }
  return "the queue rotates all " + str(c.num_blocks) +
         " blocks out to a scratch queue and back to reach it, " +
         str(cost.block_copies) + " block copies";
}

std::string explain(StoreKind kind, const Operation& op,
                    const DequeCounters& before, const DequeCounters& after,
                    const StepCost& cost) {
  const std::string rotation =
      cost.block_copies > 0 ? "; the queue rotates every block to do it, " +
                                  str(cost.block_copies) + " block copies"
                            : "";
  std::string emptied =
      "that was the last element, so its block is discarded and the counters "
      "start again: head_pos 0, tail_pos 9";
  switch (op.kind) {
    case OpKind::kPushFront:
      if (before.head_pos == 0) {
        return "head_pos was 0, so a block is added before the first; "
               "head_pos becomes 9" +
               rotation;
      }
      return "head_pos was " + str(before.head_pos) +
             ", so the value goes in slot " + str(after.head_pos) +
             " of the first block; head_pos becomes " + str(after.head_pos);
    case OpKind::kPushBack:
      if (before.tail_pos == kLastSlot) {
        return "tail_pos was 9, so a block is added after the last; tail_pos "
               "becomes 0";
      }
      return "tail_pos was " + str(before.tail_pos) +
             ", so the value goes in slot " + str(after.tail_pos) +
             " of the last block; tail_pos becomes " + str(after.tail_pos);
    case OpKind::kPopFront:
      if (after.len == 0) {
        return emptied;
      }
      if (before.head_pos == kLastSlot) {
        return "head_pos was 9, the first block's last slot, so the first "
               "block is discarded; head_pos becomes 0";
      }
      return "the first element leaves slot " + str(before.head_pos) +
             "; head_pos becomes " + str(after.head_pos);
    case OpKind::kPopBack:
      if (after.len == 0) {
        return emptied + rotation;
      }
      if (before.tail_pos == 0) {
        return "tail_pos was 0, so the last block is discarded; tail_pos "
               "becomes 9" +
               rotation;
      }
      return "the last element leaves slot " + str(before.tail_pos) +
             "; tail_pos becomes " + str(after.tail_pos);
    case OpKind::kFront:
      return "the first element is in slot head_pos = " + str(before.head_pos) +
             " of the first block";
    case OpKind::kBack:
      return "the last element is in slot tail_pos = " + str(before.tail_pos) +
             " of the last block";
    case OpKind::kGet:
    case OpKind::kSet:
      return explain_position(op.pos, before) + "; " +
             explain_reach(kind, (op.pos + before.head_pos) / BLOCK_SIZE,
                           before, cost);
    case OpKind::kSize:
      return "len is " + str(before.len);
    case OpKind::kPrint:
      if (before.len == 0) {
        return "the deque is empty, so the printer writes \"Q is empty\"";
      }
      if (kind == StoreKind::kList) {
        return "the list printer walks the blocks once and writes a line per "
               "block";
      }
      return "the queue printer reads every position through operator[]; "
             "each of the " +
             str(before.len -
                 std::min(before.len, BLOCK_SIZE - before.head_pos)) +
             " positions beyond the first block rotates the whole queue, " +
             str(cost.block_copies) + " block copies in all";
    case OpKind::kReset:
      return "every block is discarded and the counters start again: len 0, "
             "num_blocks 0, head_pos 0, tail_pos 9";
  }
  return "";
}

// ---------------------------------------------------------------------------
// One real deque, run one operation at a time and measured while it runs.

template <class Deque>
class StoreSession {
 public:
  static constexpr StoreKind kKind = Probe<Deque>::kKind;

  StoreStep apply(const Operation& op) {
    const DequeCounters before = q_.counters();
    const std::size_t blocks_before = q_.block_store().size();
    const std::uint64_t walked_before = Probe<Deque>::walked(q_);
    // Made before the measurement starts. The printer writes into it while
    // the operation runs, and its buffer grows then, but block_arrays counts
    // only allocations of exactly one block array, and a string buffer's
    // growth steps never are one: the count is the store's own.
    std::ostringstream printed;
    const allocation_counter::Totals used =
        allocation_counter::during([&] { run(op, printed); });

    StoreStep step;
    step.counters = q_.counters();
    const DequeCounters& after = step.counters;
    const std::size_t blocks_after = q_.block_store().size();
    step.cost.blocks_walked = op.kind == OpKind::kReset
                                  ? 0
                                  : Probe<Deque>::walked(q_) - walked_before;
    step.cost.blocks_added =
        blocks_after > blocks_before ? blocks_after - blocks_before : 0;
    step.cost.block_copies =
        Probe<Deque>::copies(used.block_arrays, step.cost.blocks_added);
    step.cost.blocks_discarded =
        blocks_before > blocks_after ? blocks_before - blocks_after : 0;

    std::optional<std::uint32_t> reached;
    StepChanges& changed = step.changed;
    switch (op.kind) {
      case OpKind::kPushFront:
        changed.slots.push_back({0, after.head_pos});
        break;
      case OpKind::kPushBack:
        changed.slots.push_back({after.num_blocks - 1, after.tail_pos});
        break;
      case OpKind::kSet:
        changed.slots.push_back({q_.block_no(op.pos), q_.pos_in_block(op.pos)});
        reached = q_.block_no(op.pos);
        break;
      case OpKind::kGet:
        reached = q_.block_no(op.pos);
        break;
      default:
        break;
    }
    if (step.cost.blocks_added > 0) {
      changed.block_added = op.kind == OpKind::kPushFront ? "first" : "last";
    }
    if (step.cost.blocks_discarded > 0) {
      changed.block_discarded = op.kind == OpKind::kReset      ? "all"
                                : op.kind == OpKind::kPopFront ? "first"
                                                               : "last";
    }
    changed.counters = changed_counters(before, after);

    if (op.kind == OpKind::kPrint) {
      step.output = printed.str();
    } else if (op.kind == OpKind::kSize) {
      step.output = str(before.len) + "\n";
    } else if (reads_a_value(op.kind)) {
      step.output = std::to_string(last_read_) + "\n";
    }
    step.note = explain(kKind, op, before, after, step.cost);
    step.blocks = snapshot(q_, reached);
    return step;
  }

  // The step of a refused command: the deque as it is, and why.
  StoreStep refused(const std::string& reason) const {
    StoreStep step;
    step.counters = q_.counters();
    step.blocks = snapshot(q_, std::nullopt);
    step.error = reason;
    return step;
  }

  const Deque& deque() const { return q_; }
  // The value the last front, back or get read.
  const int& last_read() const { return last_read_; }

 private:
  void run(const Operation& op, std::ostream& printed) {
    perform(q_, op, last_read_, printed);
  }

  Deque q_;
  int last_read_ = 0;
};

// ---------------------------------------------------------------------------
// The demonstration, run by the one existing script on a deque that records
// each operation as a step. The script writes its transcript to `out`; each
// piece of text is given to the step it belongs with: a label to the
// operation after it, a value the script prints to the read before it.

template <class Deque>
class DemoRecorder {
 public:
  explicit DemoRecorder(StoreSession<Deque>& session) : session_(session) {}

  void push_front(int& x) { record({OpKind::kPushFront, x, 0}); }
  void push_back(int& x) { record({OpKind::kPushBack, x, 0}); }
  void pop_front() { record({OpKind::kPopFront, 0, 0}); }
  void pop_back() { record({OpKind::kPopBack, 0, 0}); }
  const int& front() {
    record({OpKind::kFront, 0, 0});
    return session_.last_read();
  }
  const int& back() {
    record({OpKind::kBack, 0, 0});
    return session_.last_read();
  }
  const int& operator[](int num) {
    record({OpKind::kGet, 0, static_cast<std::uint32_t>(num)});
    return session_.last_read();
  }
  friend std::ostream& operator<<(std::ostream& out, DemoRecorder& r) {
    const std::string text = r.record({OpKind::kPrint, 0, 0});
    r.steps_.back().second.output += text;
    out << text;
    r.consumed_ += text.size();
    return out;
  }

  std::ostringstream out;

  // The steps, each with the part of the transcript it wrote.
  std::vector<std::pair<Operation, StoreStep>> finish() {
    attribute_pending();
    if (!steps_.empty()) {
      steps_.back().second.output += carry_;
    }
    return std::move(steps_);
  }

 private:
  // Runs op and returns what it printed itself; the step's output is made
  // of the transcript instead.
  std::string record(const Operation& op) {
    attribute_pending();
    StoreStep step = session_.apply(op);
    std::string own = std::move(step.output);
    step.output = std::move(carry_);
    carry_.clear();
    steps_.emplace_back(op, std::move(step));
    read_line_open_ = reads_a_value(op.kind);
    return own;
  }

  // Text written since the last operation. After a read, the script prints
  // the value on the read's line: text up to the first newline finishes
  // it. The rest leads into the next operation.
  void attribute_pending() {
    const std::string all = out.str();
    std::string pending = all.substr(consumed_);
    consumed_ = all.size();
    if (read_line_open_ && !steps_.empty()) {
      const std::size_t nl = pending.find('\n');
      const std::size_t take =
          nl == std::string::npos ? pending.size() : nl + 1;
      steps_.back().second.output += pending.substr(0, take);
      pending.erase(0, take);
      read_line_open_ = nl == std::string::npos;
    }
    carry_ += pending;
  }

  StoreSession<Deque>& session_;
  std::vector<std::pair<Operation, StoreStep>> steps_;
  std::string carry_;
  std::size_t consumed_ = 0;
  bool read_line_open_ = false;
};

template <class Deque>
std::vector<std::pair<Operation, StoreStep>> record_demonstration(
    StoreSession<Deque>& session) {
  DemoRecorder<Deque> recorder(session);
  block_deque::run_demonstration(recorder, recorder.out);
  return recorder.finish();
}

// ---------------------------------------------------------------------------
// Parsing.

struct CommandInfo {
  const char* name;
  const char* usage;
};

constexpr std::array<CommandInfo, 14> kCommands{{
    {"push_front",
     "push_front V     V, or each of A..B in turn, before the first"},
    {"push_back",
     "push_back V      V, or each of A..B in turn, after the last"},
    {"pop_front", "pop_front [N]    remove the first element (N times)"},
    {"pop_back", "pop_back [N]     remove the last element (N times)"},
    {"front", "front            read the first element"},
    {"back", "back             read the last element"},
    {"get", "get P            read position P through operator[]"},
    {"set", "set P V          write V at position P through operator[]"},
    {"size", "size             the number of elements"},
    {"print", "print            the store's own printer"},
    {"demo", "demo             the demonstration script, step by step"},
    {"reset", "reset            discard everything"},
    {"help", "help             this list"},
    {"quit", "quit             stop"},
}};

std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) {
    row[j] = j;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                         diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Command names are short: a word longer than this is no typo of one, and
// cutting it keeps the distance cheap however long the word.
constexpr std::size_t kLongestTypo = 64;

std::string unknown_command(std::string_view name) {
  // Case is no part of a typo: PUSH_BACK is push_back.
  std::string lower(name.substr(0, kLongestTypo));
  for (char& ch : lower) {
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  std::string best;
  std::size_t best_distance = std::numeric_limits<std::size_t>::max();
  for (const CommandInfo& c : kCommands) {
    const std::size_t d = edit_distance(lower, c.name);
    if (d < best_distance) {
      best_distance = d;
      best = c.name;
    }
  }
  const std::string quoted = "unknown command \"" + std::string(name) + "\"";
  // Two edits, or one in three characters for the longer names, is still
  // recognisably the command meant; more suggests a different word.
  if (best_distance <= std::max<std::size_t>(2, best.size() / 3)) {
    return quoted + "; did you mean \"" + best + "\"?";
  }
  return quoted + "; type help for the commands";
}

// Printable ASCII only, so that a command echoed to a terminal or a page
// cannot carry control sequences.
std::string printable(std::string_view text) {
  std::string clean;
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    clean += byte >= 0x20 && byte < 0x7f ? ch : '?';
  }
  return clean;
}

std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() &&
           (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) {
      ++at;
    }
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t' &&
           line[at] != '\r') {
      ++at;
    }
    if (at > start) {
      words.push_back(printable(line.substr(start, at - start)));
    }
  }
  return words;
}

// A refused command: the reason, without the command.
struct Refusal {
  std::string reason;
};

constexpr const char* kOutsideInt = " is outside int (-2147483648..2147483647)";

int parse_int(const std::string& word) {
  int value = 0;
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, value);
  if (ec == std::errc::result_out_of_range && ptr == end) {
    throw Refusal{word + kOutsideInt};
  }
  if (ec != std::errc() || ptr != end) {
    throw Refusal{"\"" + word + "\" is not a number"};
  }
  return value;
}

// A count or a position: a number that is refused as `what` when negative,
// and saturates at the largest std::uint64_t when too large for one, so that
// it is judged against the deque like any other (the caller quotes the word,
// never the saturated value).
std::uint64_t parse_index(const std::string& word, const std::string& what) {
  const bool negative = !word.empty() && word[0] == '-';
  std::uint64_t value = 0;
  const char* begin = word.data() + (negative ? 1 : 0);
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ptr != end ||
      (ec != std::errc() && ec != std::errc::result_out_of_range) ||
      begin == end) {
    throw Refusal{"\"" + word + "\" is not a number"};
  }
  if (negative && (value != 0 || ec == std::errc::result_out_of_range)) {
    throw Refusal{what};
  }
  return ec == std::errc::result_out_of_range
             ? std::numeric_limits<std::uint64_t>::max()
             : value;
}

void expect_arguments(const std::vector<std::string>& words, std::size_t least,
                      std::size_t most, const std::string& needs) {
  const std::size_t given = words.size() - 1;
  if (given < least) {
    throw Refusal{words[0] + " needs " + needs};
  }
  if (given > most) {
    throw Refusal{most == 0 ? words[0] + " takes no argument"
                            : words[0] + " takes " + needs + ", nothing more"};
  }
}

}  // namespace

std::optional<Stores> parse_stores(std::string_view name) {
  if (name == "list") {
    return Stores::kList;
  }
  if (name == "queue") {
    return Stores::kQueue;
  }
  if (name == "both") {
    return Stores::kBoth;
  }
  return std::nullopt;
}

bool run_script(std::string_view script, Interpreter& interpreter,
                StepSink& sink) {
  bool ok = true;
  int line_no = 0;
  for (std::size_t at = 0; at < script.size();) {
    const std::size_t end = std::min(script.find('\n', at), script.size());
    const LineResult result =
        interpreter.run_line(script.substr(at, end - at), ++line_no, sink);
    ok = ok && result.ok;
    if (result.quit) {
      break;
    }
    at = end + 1;
  }
  return ok;
}

std::vector<std::string_view> command_names() {
  std::vector<std::string_view> names;
  names.reserve(kCommands.size());
  for (const CommandInfo& c : kCommands) {
    names.emplace_back(c.name);
  }
  return names;
}

std::string_view help_text() {
  static const std::string text = [] {
    std::string t = "Commands, one a line (# starts a comment):\n";
    for (const CommandInfo& c : kCommands) {
      t += "  " + std::string(c.usage) + "\n";
    }
    return t;
  }();
  return text;
}

// ---------------------------------------------------------------------------

struct Interpreter::Impl {
  Stores stores;
  Limits limits;
  StoreSession<list_backed::Deque> list;
  StoreSession<queue_backed::Deque> queue;
  // The same counters as the real deques, for checking and costing commands
  // before they run.
  ShapeDeque shape;

  bool on_list() const { return stores != Stores::kQueue; }
  bool on_queue() const { return stores != Stores::kList; }

  // The operations of an operation command, checked against the deque as it
  // is. Throws Refusal.
  Plan plan(const std::vector<std::string>& words) const {
    const std::string& name = words[0];
    const std::uint32_t len = shape.size();
    const auto once = [&](OpKind kind) {
      expect_arguments(words, 0, 0, "");
      return Plan{{kind, 0, 0}};
    };
    const auto need_elements = [&] {
      if (len == 0) {
        throw Refusal{"the deque is empty"};
      }
    };
    const auto position = [&](const std::string& word) {
      const std::string outside =
          "position " + word + " is outside the deque " +
          (len == 0 ? std::string("(it is empty)")
                    : "(positions 0.." + str(len - 1) + ")");
      const std::uint64_t pos = parse_index(word, outside);
      if (pos >= len) {
        throw Refusal{outside};
      }
      return static_cast<std::uint32_t>(pos);
    };

    if (name == "push_front" || name == "push_back") {
      expect_arguments(words, 1, 1, "a value (an int, or a range A..B)");
      const OpKind kind =
          name == "push_front" ? OpKind::kPushFront : OpKind::kPushBack;
      const std::string& arg = words[1];
      const std::size_t dots = arg.find("..");
      int from = 0;
      int to = 0;
      if (dots == std::string::npos) {
        from = to = parse_int(arg);
      } else {
        if (dots == 0) {
          throw Refusal{"\"" + arg + "\" is missing the start of the range"};
        }
        if (dots + 2 == arg.size()) {
          throw Refusal{"\"" + arg + "\" is missing the end of the range"};
        }
        from = parse_int(arg.substr(0, dots));
        to = parse_int(arg.substr(dots + 2));
      }
      const std::uint64_t count =
          static_cast<std::uint64_t>(std::max(from, to) -
                                     std::int64_t{std::min(from, to)}) +
          1;
      if (count > limits.max_elements) {
        throw Refusal{"the range " + arg + " has " + str(count) +
                      " values, more than --max-elements (" +
                      str(limits.max_elements) + ")"};
      }
      if (len + count > limits.max_elements) {
        throw Refusal{"that would make " + str(len + count) +
                      " elements, more than --max-elements (" +
                      str(limits.max_elements) + ")"};
      }
      return Plan{{kind, from, 0}, count, from <= to ? 1 : -1};
    }
    if (name == "pop_front" || name == "pop_back") {
      expect_arguments(words, 0, 1, "a count");
      std::uint64_t count = 1;
      const std::string given = words.size() == 2 ? words[1] : "1";
      if (words.size() == 2) {
        count = parse_index(given, "the count must be at least 1");
        if (count == 0) {
          throw Refusal{"the count must be at least 1"};
        }
      }
      need_elements();
      if (count > len) {
        throw Refusal{"the deque holds " + str(len) + " element" +
                      (len == 1 ? "" : "s") + ", fewer than " + given +
                      "; nothing was removed"};
      }
      const OpKind kind =
          name == "pop_front" ? OpKind::kPopFront : OpKind::kPopBack;
      return Plan{{kind, 0, 0}, count};
    }
    if (name == "front" || name == "back") {
      expect_arguments(words, 0, 0, "");
      need_elements();
      return once(name == "front" ? OpKind::kFront : OpKind::kBack);
    }
    if (name == "get") {
      expect_arguments(words, 1, 1, "a position");
      return Plan{{OpKind::kGet, 0, position(words[1])}};
    }
    if (name == "set") {
      expect_arguments(words, 2, 2, "a position and a value");
      const std::uint32_t pos = position(words[1]);
      return Plan{{OpKind::kSet, parse_int(words[2]), pos}};
    }
    if (name == "size") {
      return once(OpKind::kSize);
    }
    if (name == "print") {
      return once(OpKind::kPrint);
    }
    if (name == "reset") {
      return once(OpKind::kReset);
    }
    throw Refusal{unknown_command(name)};
  }

  // What the script has spent of its budget: operations run and queue block
  // copies predicted.
  std::uint64_t spent_operations = 0;
  std::uint64_t spent_copies = 0;

  // Refuses a command that would take the script past its budget; else
  // spends it.
  void spend(std::uint64_t operations, std::uint64_t copies) {
    if (operations > limits.max_script_operations - spent_operations) {
      throw Refusal{"the script's budget of " +
                    str(limits.max_script_operations) +
                    " operations (--max-script-operations) would run out: " +
                    str(spent_operations) + " spent, this command needs " +
                    str(operations) + " more"};
    }
    if (on_queue() && copies > limits.max_script_copies - spent_copies) {
      throw Refusal{"the script's budget of " + str(limits.max_script_copies) +
                    " block copies (--max-script-copies) would run out: " +
                    str(spent_copies) + " spent, this command needs " +
                    str(copies) + " more"};
    }
    spent_operations += operations;
    spent_copies += on_queue() ? copies : 0;
  }

  void check_copies(std::uint64_t predicted) const {
    if (on_queue() && predicted > limits.max_copies) {
      throw Refusal{"it would make " + str(predicted) +
                    " block copies on the queue store, more than "
                    "--max-copies (" +
                    str(limits.max_copies) + ")"};
    }
  }

  // Runs `demo` on the shape first, for its cost, its largest size and its
  // number of operations, which it returns.
  std::uint64_t check_demo(ShapeDeque& trial) const {
    if (!shape.empty()) {
      throw Refusal{"demo starts from an empty deque; type reset first"};
    }
    // The script is largest at the end of one of its stages: each stage
    // pushes, then pops.
    std::uint32_t peak = 0;
    OperationCounter<ShapeDeque> counted{trial};
    block_deque::run_demonstration(counted, discard(),
                                   [&](block_deque::Stage /*stage*/,
                                       const OperationCounter<ShapeDeque>& q) {
                                     peak = std::max(peak, q.q.size());
                                   });
    if (peak > limits.max_elements) {
      throw Refusal{"demo needs " + str(peak) +
                    " elements, more than --max-elements (" +
                    str(limits.max_elements) + ")"};
    }
    return counted.operations;
  }

  void emit_refusal(int line_no, const std::string& command,
                    const std::string& reason, StepSink& sink) const {
    Step step;
    step.line = line_no;
    step.command = command;
    if (on_list()) {
      step.list = list.refused(reason);
    }
    if (on_queue()) {
      step.queue = queue.refused(reason);
    }
    sink.step(step);
  }

  void run_ops(const Plan& plan, int line_no, const std::string& command,
               StepSink& sink) {
    for (std::uint64_t i = 0; i < plan.count; ++i) {
      const Operation op = plan.nth(i);
      Step step;
      step.line = line_no;
      step.command = command;
      step.operation = describe(op);
      if (on_list()) {
        step.list = list.apply(op);
      }
      if (on_queue()) {
        step.queue = queue.apply(op);
      }
      sink.step(step);
    }
  }

  void run_demo(int line_no, const std::string& command, StepSink& sink) {
    std::vector<std::pair<Operation, StoreStep>> on_list_steps;
    std::vector<std::pair<Operation, StoreStep>> on_queue_steps;
    if (on_list()) {
      on_list_steps = record_demonstration(list);
    }
    if (on_queue()) {
      on_queue_steps = record_demonstration(queue);
    }
    const std::size_t n = std::max(on_list_steps.size(), on_queue_steps.size());
    for (std::size_t i = 0; i < n; ++i) {
      Step step;
      step.line = line_no;
      step.command = command;
      if (on_list()) {
        step.operation = describe(on_list_steps[i].first);
        step.list = std::move(on_list_steps[i].second);
      }
      if (on_queue()) {
        step.operation = describe(on_queue_steps[i].first);
        step.queue = std::move(on_queue_steps[i].second);
      }
      sink.step(step);
    }
  }
};

Interpreter::Interpreter(Stores stores, Limits limits)
    : impl_(new Impl{stores, limits, {}, {}, {}}) {}

Interpreter::~Interpreter() = default;

std::uint32_t Interpreter::size() const { return impl_->shape.size(); }

std::string Interpreter::broken_invariant() const {
  for (const std::string& broken : {impl_->list.deque().broken_invariant(),
                                    impl_->queue.deque().broken_invariant(),
                                    impl_->shape.broken_invariant()}) {
    if (!broken.empty()) {
      return broken;
    }
  }
  if (impl_->list.deque().counters() != impl_->shape.counters() ||
      impl_->queue.deque().counters() != impl_->shape.counters()) {
    return "the stores' counters disagree";
  }
  return "";
}

LineResult Interpreter::run_line(std::string_view line, int line_no,
                                 StepSink& sink) {
  LineResult result;
  std::string command;
  try {
    if (line.size() > kMaxLineLength) {
      command = printable(line.substr(0, 20)) + "...";
      throw Refusal{"the line is longer than " + str(kMaxLineLength) +
                    " characters"};
    }
    const std::vector<std::string> words =
        split_words(line.substr(0, line.find('#')));
    if (words.empty()) {
      return result;
    }
    for (const std::string& word : words) {
      command += (command.empty() ? "" : " ") + word;
    }
    Impl& s = *impl_;
    const std::string& name = words[0];
    if (name == "help" || name == "quit") {
      expect_arguments(words, 0, 0, "");
      result.quit = name == "quit";
      result.help = name == "help" ? std::string(help_text()) : "";
      return result;
    }
    ShapeDeque trial = s.shape;
    if (name == "demo") {
      expect_arguments(words, 0, 0, "");
      const std::uint64_t copies_before = trial.block_store().copies();
      const std::uint64_t operations = s.check_demo(trial);
      const std::uint64_t copies = trial.block_store().copies() - copies_before;
      s.check_copies(copies);
      s.spend(operations, copies);
      result.predicted_copies = copies;
      s.shape = trial;
      s.run_demo(line_no, command, sink);
      return result;
    }
    const Plan plan = s.plan(words);
    std::uint64_t copies = 0;
    for (std::uint64_t i = 0; i < plan.count; ++i) {
      copies += apply_to_shape(trial, plan.nth(i));
    }
    s.check_copies(copies);
    s.spend(plan.count, copies);
    result.predicted_copies = copies;
    s.shape = trial;
    s.run_ops(plan, line_no, command, sink);
  } catch (const Refusal& refusal) {
    result.ok = false;
    result.error = command + ": " + refusal.reason;
    impl_->emit_refusal(line_no, command, refusal.reason, sink);
  }
  return result;
}

}  // namespace explore
