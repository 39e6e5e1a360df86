// What only the tests ask of the product, kept out of its API: facts about
// the engine and the stores that the tests check against and the product
// itself never needs.

#ifndef TESTS_TEST_HOOKS_H
#define TESTS_TEST_HOOKS_H

#include <cstdint>
#include <string_view>

namespace deque_test {

// Whether position num is in the first block. REQUIRES: !q.empty().
template <class Deque>
bool in_first_block(const Deque& q, std::uint32_t num) {
  return num < q.len_in_head();
}

// Whether the store named allocates each block it adds or copies as one
// slot array on the blocks' own path (shared/block_storage.h), so that the
// allocation counter's block_arrays count them: the queue's and the ring's
// do; the list's blocks come inside its nodes.
inline bool allocates_block_arrays(std::string_view store) {
  return store == "queue" || store == "ring";
}

}  // namespace deque_test

#endif  // TESTS_TEST_HOOKS_H
