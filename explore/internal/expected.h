// How every part of the interpreter says that it refuses input: a function
// that may refuse returns Expected, the value or the Refusal with the reason
// (never the command). Refusals are returned, not thrown, so that a
// signature shows what can refuse, and the browser build needs no
// exceptions.
//
// Internal to the interpreter: nothing outside explore/ includes it.

#ifndef EXPLORE_INTERNAL_EXPECTED_H
#define EXPLORE_INTERNAL_EXPECTED_H

#include <string>
#include <utility>
#include <variant>

#include "explore/step.h"

namespace explore::detail {

// A refused command: its kind and the reason, without the command.
struct Refusal {
  RefusalKind kind = RefusalKind::kUnknownCommand;
  std::string reason;
};

// A T, or the Refusal that stands in its place.
template <class T>
class [[nodiscard]] Expected {
 public:
  // Both convert implicitly, so that a function returns either as it is.
  Expected(T value) : held_(std::move(value)) {}            // NOLINT
  Expected(Refusal refusal) : held_(std::move(refusal)) {}  // NOLINT

  bool ok() const { return held_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // REQUIRES: ok().
  const T& operator*() const { return std::get<0>(held_); }
  const T* operator->() const { return &std::get<0>(held_); }
  // REQUIRES: !ok().
  const Refusal& refusal() const { return std::get<1>(held_); }

 private:
  std::variant<T, Refusal> held_;
};

// What a check returns: nothing, or a Refusal.
struct Passed {};
using Checked = Expected<Passed>;
inline constexpr Passed kPassed{};

}  // namespace explore::detail

#endif  // EXPLORE_INTERNAL_EXPECTED_H
