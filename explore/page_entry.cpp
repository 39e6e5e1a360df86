#include "explore/page_entry.h"

#include <algorithm>

namespace explore {

std::string page_refusal(std::string_view script, std::string_view stores) {
  if (!parse_stores(stores)) {
    return "unknown store selection \"" + std::string(stores.substr(0, 16)) +
           "\" (" + store_names() + ", both or all)";
  }
  const auto lines = static_cast<std::size_t>(
      std::count(script.begin(), script.end(), '\n') +
      (!script.empty() && script.back() != '\n' ? 1 : 0));
  if (script.size() > kPageMaxBytes || lines > kPageMaxLines) {
    return "This script has " + std::to_string(script.size()) + " bytes in " +
           std::to_string(lines) + " lines; the page runs scripts of up to " +
           std::to_string(kPageMaxBytes) + " bytes and " +
           std::to_string(kPageMaxLines) +
           " lines. Nothing was run. The terminal program, deque-explore, "
           "takes longer scripts.";
  }
  return "";
}

std::string run_page_script(std::string_view script, std::string_view stores,
                            StepSink& sink, const Limits& limits) {
  std::string refusal = page_refusal(script, stores);
  if (refusal.empty()) {
    Interpreter interpreter(*parse_stores(stores), limits);
    run_script(script, interpreter, sink);
  }
  return refusal;
}

}  // namespace explore
