#include "instrument/allocation_counter.h"

#include <cstdlib>
#include <new>

#include "shared/block_storage.h"

namespace allocation_counter {
namespace {

Totals g_totals;
// Allocations left before one fails; none fails while it is 0.
std::size_t g_until_failure = 0;

// Each allocation carries its size in a header, so that live bytes can be
// kept without relying on sized delete. The header keeps the alignment malloc
// gives.
constexpr std::size_t kHeader = alignof(std::max_align_t);

// The blocks' allocation path (shared/block_storage.h) tells of each block
// it allocated, from before main on.
void count_block() { ++g_totals.block_arrays; }
[[maybe_unused]] const bool g_counting_blocks =
    (block_deque::g_on_block_allocated = count_block, true);

}  // namespace

Totals totals() { return g_totals; }

void fail_after(std::size_t succeeding) { g_until_failure = succeeding + 1; }

void fail_never() { g_until_failure = 0; }

}  // namespace allocation_counter

using allocation_counter::g_totals;
using allocation_counter::g_until_failure;
using allocation_counter::kHeader;

void* operator new(std::size_t size) {
  if (g_until_failure > 0 && --g_until_failure == 0) {
    throw std::bad_alloc();
  }
  void* raw = std::malloc(size + kHeader);
  if (raw == nullptr) {
    throw std::bad_alloc();
  }
  *static_cast<std::size_t*>(raw) = size;
  ++g_totals.allocations;
  g_totals.bytes += size;
  g_totals.live_bytes += size;
  return static_cast<char*>(raw) + kHeader;
}

// The header keeps any alignment up to its own size, which is all anything
// here asks for.
void* operator new(std::size_t size, std::align_val_t align) {
  if (static_cast<std::size_t>(align) > kHeader) {
    std::abort();  // nothing here asks for more
  }
  return operator new(size);
}
void* operator new(std::size_t size, std::align_val_t align,
                   const std::nothrow_t& /*tag*/) noexcept {
  try {
    return operator new(size, align);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return operator new(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align,
                     const std::nothrow_t& tag) noexcept {
  return operator new(size, align, tag);
}

void operator delete(void* p) noexcept {
  if (p == nullptr) {
    return;
  }
  void* raw = static_cast<char*>(p) - kHeader;
  g_totals.live_bytes -= *static_cast<std::size_t*>(raw);
  std::free(raw);
}

void operator delete(void* p, std::size_t /*size*/) noexcept {
  operator delete(p);
}

// Every other form shares the header, so that whichever form allocated a
// block, any form may free it (a runtime may supply its own nothrow forms
// otherwise, as the sanitizers do).
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t& /*tag*/) noexcept {
  operator delete(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t /*size*/) noexcept {
  operator delete(p);
}
void operator delete[](void* p, const std::nothrow_t& /*tag*/) noexcept {
  operator delete(p);
}
void operator delete(void* p, std::align_val_t /*align*/) noexcept {
  operator delete(p);
}
void operator delete(void* p, std::size_t /*size*/,
                     std::align_val_t /*align*/) noexcept {
  operator delete(p);
}
void operator delete(void* p, std::align_val_t /*align*/,
                     const std::nothrow_t& /*tag*/) noexcept {
  operator delete(p);
}
void operator delete[](void* p, std::align_val_t /*align*/) noexcept {
  operator delete(p);
}
void operator delete[](void* p, std::size_t /*size*/,
                       std::align_val_t /*align*/) noexcept {
  operator delete(p);
}
void operator delete[](void* p, std::align_val_t /*align*/,
                       const std::nothrow_t& /*tag*/) noexcept {
  operator delete(p);
}
