// deque-list-demo: the demonstration script on the list-backed deque.

#include <iostream>

#include "list/deque.h"
#include "shared/demonstration.h"

int main() {
  list_backed::Deque q;
  block_deque::run_demonstration(q, std::cout);
  // A complete run exits with status 1 by design; callers rely on it.
  return 1;
}
