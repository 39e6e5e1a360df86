// The design floor: the list-backed design reduced to its bones, to measure
// the list store against. Ten-int blocks in a std::list, the same four
// counters and the same rules for when blocks come and go, but no
// precondition checks, no block store layer and values written straight to
// their slot. Not for use outside the benchmark.

#ifndef BENCH_DESIGN_FLOOR_H
#define BENCH_DESIGN_FLOOR_H

#include <array>
#include <cstdint>
#include <list>

namespace design_floor {

class FloorDeque {
 public:
  void push_front(int x) {
    if (head_pos == 0) {
      blocks.emplace_front();
      ++num_blocks;
      head_pos = kBlock;
    }
    --head_pos;
    ++len;
    blocks.front().slots[head_pos] = x;
  }
  void push_back(int x) {
    if (tail_pos == kBlock - 1) {
      blocks.emplace_back();
      ++num_blocks;
      tail_pos = 0;
    } else {
      ++tail_pos;
    }
    ++len;
    blocks.back().slots[tail_pos] = x;
  }
  void pop_front() {
    --len;
    ++head_pos;
    if (head_pos == kBlock || len == 0) {
      blocks.pop_front();
      --num_blocks;
      head_pos = 0;
    }
    if (len == 0) {
      tail_pos = kBlock - 1;
    }
  }
  void pop_back() {
    --len;
    if (tail_pos == 0 || len == 0) {
      blocks.pop_back();
      --num_blocks;
      tail_pos = kBlock - 1;
    } else {
      --tail_pos;
    }
    if (len == 0) {
      head_pos = 0;
    }
  }
  int& front() { return blocks.front().slots[head_pos]; }
  int& back() { return blocks.back().slots[tail_pos]; }
  std::uint32_t size() const { return len; }

 private:
  static constexpr std::uint32_t kBlock = 10;
  struct Block {
    Block() {}  // NOLINT(modernize-use-equals-default): leave slots unset
    std::array<int, kBlock> slots;
  };
  std::list<Block> blocks;
  std::uint32_t len = 0;
  std::uint32_t num_blocks = 0;
  std::uint32_t head_pos = 0;
  std::uint32_t tail_pos = kBlock - 1;
};

}  // namespace design_floor

#endif  // BENCH_DESIGN_FLOOR_H
