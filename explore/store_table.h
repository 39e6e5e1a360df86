// The stores the explorer runs, one row each: its name, the container that
// holds its blocks, the costs it can have, its cost model (if its operations
// copy blocks), the selection sets it belongs to, and how to start a session on
// it, which brings its layout and its drawing. The session, the step records,
// the terminal's options and views, help, the JSON trace's header and the
// page's panels all read this table; adding a store is one row here plus the
// store's own files.

#ifndef EXPLORE_STORE_TABLE_H
#define EXPLORE_STORE_TABLE_H

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "explore/step.h"

namespace explore {

namespace detail {
class StoreSessionBase;
struct CostModel;
}  // namespace detail

struct StoreRow {
  std::string_view name;
  // What the container allows, and so what each operation must do.
  std::string_view container;
  // The costs its steps can have, in kCostFields' order; a step's other
  // costs are always 0.
  std::vector<std::uint64_t StepCost::*> costs;
  // What its operations copy, predicted before a command runs; the caps and
  // the budget of block copies bound it. Null for a store that copies no
  // blocks, to which neither applies.
  const detail::CostModel* cost_model = nullptr;
  // In the selection "both" (list and queue, as before there were more);
  // "all" is every row.
  bool in_both = false;
  std::unique_ptr<detail::StoreSessionBase> (*start)() = nullptr;
};

// Every store, in the order every face shows them.
const std::vector<StoreRow>& store_table();

// Some of the table's rows, in the table's order, each at most once.
using StoreSelection = std::vector<const StoreRow*>;

// A store's name, a comma-separated list of names, "both" or "all";
// nothing for anything else.
std::optional<StoreSelection> parse_stores(std::string_view names);

// "list, queue, ring, both or all": every selection by name, for messages.
std::string selection_names();

// "list, queue or ring": the names a selection may use, for messages.
std::string store_names(std::string_view last_joiner = " or ");

}  // namespace explore

#endif  // EXPLORE_STORE_TABLE_H
