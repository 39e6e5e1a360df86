// What the explorer's tests share: its names, and a store selection by name.

#ifndef TESTS_EXPLORE_TEST_SUPPORT_H
#define TESTS_EXPLORE_TEST_SUPPORT_H

#include "explore/interpreter.h"
#include "explore/step.h"
#include "explore/store_table.h"

namespace deque_test {

using explore::Interpreter;
using explore::Limits;
using explore::Question;
using explore::RefusalKind;
using explore::Step;
using explore::StoreStep;

// The stores of a selection the test knows to be good ("all", "list,ring").
inline explore::StoreSelection stores(const char* names) {
  return *explore::parse_stores(names);
}

}  // namespace deque_test

#endif  // TESTS_EXPLORE_TEST_SUPPORT_H
