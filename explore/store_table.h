// The stores the explorer runs, one row each: its name, the container that
// holds its blocks, whether the queue's cost model and budget of block
// copies apply to it, and how to start a session on it. The session, the
// step records, the terminal's options and views, help, the JSON trace's
// header and the page's panels all read this table; adding a store is one
// row here plus the store's own files.

#ifndef EXPLORE_STORE_TABLE_H
#define EXPLORE_STORE_TABLE_H

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace explore {

namespace detail {
class StoreSessionBase;
}  // namespace detail

struct StoreRow {
  std::string_view name;
  std::string_view container;
  // Its rotations copy blocks: the cost model predicts them, and the caps
  // and the budget of block copies bound them.
  bool copies_blocks = false;
  std::unique_ptr<detail::StoreSessionBase> (*start)() = nullptr;
};

// Every store, in the order every face shows them.
const std::vector<StoreRow>& store_table();

// Some of the table's rows, in the table's order, each at most once.
using StoreSelection = std::vector<const StoreRow*>;

// A store's name, a comma-separated list of names, "both" (list and queue,
// as before there were more) or "all"; nothing for anything else.
std::optional<StoreSelection> parse_stores(std::string_view names);

// "list, queue or ring": the names a selection may use, for messages.
std::string store_names(std::string_view last_joiner = " or ");

}  // namespace explore

#endif  // EXPLORE_STORE_TABLE_H
