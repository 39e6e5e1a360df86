// What tests and fuzzers need to know about each store, in one place: its
// program's transcript and its printer's layout. A new store gets a
// specialisation here, or fails to compile where it is used.

#ifndef TESTS_STORE_TRAITS_H
#define TESTS_STORE_TRAITS_H

#include "list/deque.h"
#include "queue/deque4.h"
#include "ring/deque.h"

namespace deque_test {

// How a store's printer lays the elements out.
enum class PrintLayout { kLinePerBlock, kOneLine };

template <class Deque>
struct StoreTraits;

template <>
struct StoreTraits<list_backed::Deque> {
  static constexpr const char* kTranscript = "list-demo.txt";
  static constexpr PrintLayout kLayout = PrintLayout::kLinePerBlock;
};

template <>
struct StoreTraits<queue_backed::Deque> {
  static constexpr const char* kTranscript = "queue-demo.txt";
  static constexpr PrintLayout kLayout = PrintLayout::kOneLine;
};

// The ring has no program of its own; its printer writes the list's lines,
// so the script on it writes the list program's transcript.
template <>
struct StoreTraits<ring_backed::Deque> {
  static constexpr const char* kTranscript = "list-demo.txt";
  static constexpr PrintLayout kLayout = PrintLayout::kLinePerBlock;
};

}  // namespace deque_test

#endif  // TESTS_STORE_TRAITS_H
