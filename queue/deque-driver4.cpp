// deque-queue-demo: the demonstration script on the queue-backed deque.

#include <iostream>

#include "queue/deque4.h"
#include "shared/demonstration.h"

int main() {
  queue_backed::Deque q;
  block_deque::run_demonstration(q, std::cout);
  return 1;  // intended: every complete run ends with status 1
}
