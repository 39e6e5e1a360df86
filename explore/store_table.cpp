#include "explore/store_table.h"

#include <algorithm>
#include <iterator>

#include "explore/internal/list_store.h"
#include "explore/internal/queue_store.h"
#include "explore/internal/ring_store.h"
#include "explore/internal/store_session.h"

namespace explore {
namespace {

// The policy's costs, in kCostFields' order whatever order it lists them.
template <class Policy>
std::vector<std::uint64_t StepCost::*> costs() {
  std::vector<std::uint64_t StepCost::*> in_order;
  for (const CostField& field : kCostFields) {
    if (std::find(std::begin(Policy::kCosts), std::end(Policy::kCosts),
                  field.member) != std::end(Policy::kCosts)) {
      in_order.push_back(field.member);
    }
  }
  return in_order;
}

// Whether the policy lists `cost` among its costs.
template <class Policy>
constexpr bool lists(std::uint64_t StepCost::*cost) {
  for (std::uint64_t StepCost::*listed : Policy::kCosts) {
    if (listed == cost) {
      return true;
    }
  }
  return false;
}

// Each store's costs are its own to list (what it can cost is its design,
// not something a trait can tell); the one they must agree with is its cost
// model: a store copies blocks exactly when a model predicts the copies.
template <class Policy>
StoreRow row() {
  static_assert(
      lists<Policy>(&StepCost::block_copies) == (Policy::kCostModel != nullptr),
      "a store that copies blocks needs a cost model, and one "
      "with a cost model lists block_copies");
  return {Policy::kName,
          Policy::kContainer,
          costs<Policy>(),
          Policy::kCostModel,
          Policy::kInBoth,
          [] {
            return std::unique_ptr<detail::StoreSessionBase>(
                new detail::StoreSession<Policy>());
          }};
}

}  // namespace

const std::vector<StoreRow>& store_table() {
  static const std::vector<StoreRow> table{
      row<detail::ListStore>(),
      row<detail::QueueStore>(),
      row<detail::RingStore>(),
  };
  return table;
}

namespace {

// The selections that name several rows at once.
struct SelectionSet {
  std::string_view name;
  bool StoreRow::*member;  // the rows in it; null: every row
};
constexpr SelectionSet kSelectionSets[] = {{"both", &StoreRow::in_both},
                                           {"all", nullptr}};

}  // namespace

std::optional<StoreSelection> parse_stores(std::string_view names) {
  const std::vector<StoreRow>& table = store_table();
  std::vector<bool> chosen(table.size(), false);
  const auto set =
      std::find_if(std::begin(kSelectionSets), std::end(kSelectionSets),
                   [&](const SelectionSet& s) { return s.name == names; });
  if (set != std::end(kSelectionSets)) {
    for (std::size_t i = 0; i < table.size(); ++i) {
      chosen[i] = set->member == nullptr || table[i].*set->member;
    }
  } else {
    std::size_t at = 0;
    for (;;) {
      const std::size_t comma = std::min(names.find(',', at), names.size());
      const std::string_view name = names.substr(at, comma - at);
      const auto found =
          std::find_if(table.begin(), table.end(),
                       [&](const StoreRow& r) { return r.name == name; });
      const auto index = static_cast<std::size_t>(found - table.begin());
      if (found == table.end() || chosen[index]) {
        return std::nullopt;
      }
      chosen[index] = true;
      if (comma == names.size()) {
        break;
      }
      at = comma + 1;
    }
  }
  StoreSelection selection;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (chosen[i]) {
      selection.push_back(&table[i]);
    }
  }
  return selection;
}

std::string selection_names() {
  std::string names = store_names(", ");
  const std::size_t sets = std::size(kSelectionSets);
  for (std::size_t i = 0; i < sets; ++i) {
    names += i + 1 == sets ? " or " : ", ";
    names += kSelectionSets[i].name;
  }
  return names;
}

std::string store_names(std::string_view last_joiner) {
  std::string names;
  const std::vector<StoreRow>& table = store_table();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (i > 0) {
      names += i + 1 == table.size() ? std::string(last_joiner) : ", ";
    }
    names += table[i].name;
  }
  return names;
}

}  // namespace explore
