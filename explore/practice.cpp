#include "explore/practice.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "explore/lesson.h"
#include "explore/store_table.h"

namespace explore {
namespace {

// splitmix64: small, fast, and the same numbers everywhere.
class Generator {
 public:
  explicit Generator(std::uint32_t seed) : state_(seed) {}
  std::uint64_t next() {
    state_ += 0x9e3779b97f4a7c15U;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30U)) * 0xbf58476d1ce4e5b9U;
    z = (z ^ (z >> 27U)) * 0x94d049bb133111ebU;
    return z ^ (z >> 31U);
  }
  // A number in [low, high]; the slight bias of % is of no matter here.
  int between(int low, int high) {
    const auto span = static_cast<std::uint64_t>(high - low) + 1U;
    return low + static_cast<int>(next() % span);
  }
  template <typename T>
  const T& pick(const std::vector<T>& from) {
    return from[static_cast<std::size_t>(
        between(0, static_cast<int>(from.size()) - 1))];
  }

 private:
  std::uint64_t state_;
};

// What may be asked of a step, and of which store: a word every store
// answers alike is asked of one store picked at random ("any"); a cost only
// one store can have is asked of that store.
struct Askable {
  std::string_view word;
  std::string_view store;  // "any", "all", or a store's name
};

const std::vector<Askable> kReach = {
    {"block", "any"},          {"slot", "any"},
    {"row_slot", "any"},       {"blocks_walked", "list"},
    {"block_copies", "queue"}, {"pointer_slot", "ring"}};
const std::vector<Askable> kPush = {
    {"blocks_added", "all"},     {"block_copies", "queue"},
    {"num_blocks", "any"},       {"pointer_growths", "ring"},
    {"pointers_copied", "ring"}, {"blocks_walked", "list"}};
const std::vector<Askable> kPop = {{"value", "any"},
                                   {"blocks_discarded", "all"},
                                   {"block_copies", "queue"},
                                   {"num_blocks", "any"},
                                   {"len", "any"}};

// Wrong choices near the answer, as a learner's slips would give: one off,
// a block's worth off, doubled, none.
std::vector<std::int64_t> choices_around(std::int64_t answer, Generator& g) {
  std::vector<std::int64_t> near;
  for (const std::int64_t c : {answer - 1, answer + 1, answer + 2, answer * 2,
                               answer + 10, answer - 10, std::int64_t{0}}) {
    if (c >= 0 && c != answer &&
        std::find(near.begin(), near.end(), c) == near.end()) {
      near.push_back(c);
    }
  }
  std::vector<std::int64_t> chosen = {answer};
  while (chosen.size() < 4 && !near.empty()) {
    const auto at =
        near.begin() + g.between(0, static_cast<int>(near.size()) - 1);
    chosen.push_back(*at);
    near.erase(at);
  }
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

}  // namespace

std::string practice_lesson(std::uint32_t seed) {
  return practice_lesson(seed, *parse_stores("all"));
}

std::string practice_lesson(std::uint32_t seed, const StoreSelection& stores) {
  Generator g(seed);
  std::vector<std::string_view> names;
  for (const StoreRow* row : stores) {
    names.push_back(row->name);
  }
  // The fill: a few runs of pushes at either end, perhaps a pop, so that
  // head_pos and tail_pos land anywhere in their blocks.
  std::string fill;
  int len = 0;
  int next_value = g.between(0, 9) * 10;
  const int runs = g.between(1, 3);
  for (int r = 0; r < runs; ++r) {
    const int count = g.between(1, 16);
    const bool front = g.between(0, 1) == 1;
    const int first = next_value;
    next_value += count;
    fill += front ? "push_front " : "push_back ";
    fill += count == 1 ? std::to_string(first)
                       : std::to_string(first) + ".." +
                             std::to_string(first + count - 1);
    fill += '\n';
    len += count;
  }
  if (len > 2 && g.between(0, 2) == 0) {
    const int popped = g.between(1, len - 1);
    fill += (g.between(0, 1) == 1 ? "pop_front " : "pop_back ") +
            std::to_string(popped) + '\n';
    len -= popped;
  }

  // The step asked about, and what may be asked of it.
  std::string step;
  const std::vector<Askable>* askable = &kPush;
  switch (g.between(0, 4)) {
    case 0:
    case 1:
      step = "get " + std::to_string(g.between(0, len - 1));
      askable = &kReach;
      break;
    case 2:
      step = (g.between(0, 1) == 1 ? "push_front " : "push_back ") +
             std::to_string(next_value);
      break;
    default:
      step = g.between(0, 1) == 1 ? "pop_front" : "pop_back";
      askable = &kPop;
      break;
  }

  // A question the step answers: every word above has an answer on the
  // store it names, so the lesson is checked only to read the answer its
  // choices are made around.
  std::vector<Askable> run;  // those about a store that runs
  std::copy_if(askable->begin(), askable->end(), std::back_inserter(run),
               [&](const Askable& a) {
                 return a.store == "any" || a.store == "all" ||
                        std::find(names.begin(), names.end(), a.store) !=
                            names.end();
               });
  const Askable& ask = g.pick(run);
  // "all" of one store is asked of that store, in its name.
  const std::string store =
      ask.store == "any" || (ask.store == "all" && names.size() == 1)
          ? std::string(g.pick(names))
          : std::string(ask.store);
  const std::string head =
      "## Practice " + std::to_string(seed) +
      "\n# The steps above build a deque. What will the next one do?\n";
  const std::string tail = "#? " + std::string(ask.word) + " " + store;
  std::string lesson = fill + head + tail + "\n" + step + "\n";
  if (store == "all" || g.between(0, 1) == 0) {
    return lesson;
  }
  const LessonCheck check = check_lesson(lesson, stores, Limits{});
  if (!check.refused.empty() || check.questions.size() != 1) {
    return lesson;
  }
  std::string choices;
  for (std::int64_t c :
       choices_around(check.questions.front().answers.front().second, g)) {
    choices += " " + std::to_string(c);
  }
  return fill + head + tail + choices + "\n" + step + "\n";
}

}  // namespace explore
