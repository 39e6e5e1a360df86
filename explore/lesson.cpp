// Playing a lesson. A lesson is run twice: once on a scratch interpreter to
// find every question it cannot ask (its step refused, or of more than one
// operation, or without the answer among its choices), and then for real,
// each such question refused at its own line, so that the steps and
// refusals come in the order of the lines. The engine is deterministic, so
// both runs meet the same steps.

#include "explore/lesson.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <string>
#include <system_error>

#include "explore/internal/parsing.h"

namespace explore {
namespace {

using detail::printable;
using detail::Refusal;
using detail::split_words;

// The field is a template argument, so each instantiation is an ordinary function that fits the
// answer column of the question table. A step that reached no slot has no answer, which is
// different from an answer of 0.
template <std::uint32_t Reached::*M>
std::optional<std::int64_t> at_answer(const StoreStep& s) {
  if (!s.at) {
    return std::nullopt;
  }
  // The unary star binds tighter than `.*`, so this takes the Reached out of the optional first
  // and then selects the field.
  return std::int64_t{*s.at.*M};
}

std::optional<std::int64_t> value_answer(const StoreStep& s) {
  if (!s.at) {
    return std::nullopt;
  }
  return std::int64_t{s.at->value};
}

std::optional<std::int64_t> pointer_slot_answer(const StoreStep& s) {
  // Either part may be missing: the step reached nothing, or the store has no pointer slots.
  if (!s.at || !s.at->pointer_slot) {
    return std::nullopt;
  }
  return std::int64_t{*s.at->pointer_slot};
}

// Gives a view into `text`, not a copy. The carriage return is in the set so that lines ending in
// "\r\n" read the same as others. For " ab " the first kept index is 1 and the last 2, so the
// length is 2 - 1 + 1 = 2.
std::string_view trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string join(const std::vector<std::int64_t>& numbers) {
  std::string text;
  for (const std::int64_t n : numbers) {
    text += (text.empty() ? "" : ", ") + std::to_string(n);
  }
  return text;
}

constexpr const char* kForm = "#? WORD STORE [CHOICE...] [: QUESTION]";

std::string store_choice() { return "all, or one of " + store_names(", "); }

std::string unknown_question(std::string_view word) {
  std::string best;
  std::size_t best_distance = std::numeric_limits<std::size_t>::max();
  for (const QuestionWord& q : question_words()) {
    // The word comes from the script and may be long; comparing only its first 64 characters
    // bounds the work. On equal distances the earlier table entry wins.
    const std::size_t d = detail::edit_distance(word.substr(0, 64), q.name);
    if (d < best_distance) {
      best_distance = d;
      best = std::string(q.name);
    }
  }
  const std::string quoted = "unknown question \"" + std::string(word) + "\"";
  // A suggestion must be within a third of the name's length, but two edits are allowed even for
  // short names: "slot" permits 2, "pointer_slot" 12 / 3 = 4. Beyond that the full list of names
  // is given.
  if (best_distance <= std::max<std::size_t>(2, best.size() / 3)) {
    return quoted + "; did you mean \"" + best + "\"?";
  }
  std::string names;
  for (const QuestionWord& q : question_words()) {
    names += (names.empty() ? "" : ", ") + std::string(q.name);
  }
  return quoted + "; the questions are " + names;
}

// A question line, read, or why it is refused.
detail::Expected<Question> parse_question(std::string_view text, int line_no,
                                          const StoreSelection& stores) {
  // The first colon ends the words, and later colons belong to the question's text. From "slot all
  // 1 2: Where?" come the words slot, all, 1 and 2 and the text "Where?".
  const std::size_t colon = text.find(':');
  const std::vector<std::string> words =
      split_words(text.substr(0, std::min(colon, text.size())));
  if (words.empty()) {
    return Refusal{RefusalKind::kArguments,
                   std::string("a question needs a question word and a "
                               "store: ") +
                       kForm};
  }
  const QuestionWord* word = find_question(words[0]);
  if (word == nullptr) {
    return Refusal{RefusalKind::kUnknownQuestion, unknown_question(words[0])};
  }
  if (words.size() < 2) {
    return Refusal{RefusalKind::kArguments,
                   words[0] + " needs a store (" + store_choice() + ")"};
  }
  Question q;
  q.line = line_no;
  q.about = words[0];
  q.store = words[1];
  if (q.store != "all") {
    // Two separate checks give two different reasons: the name is in no table row, or it is a real
    // store that was not selected for this run.
    const auto& table = store_table();
    if (std::none_of(table.begin(), table.end(), [&](const StoreRow& row) {
          return row.name == q.store;
        })) {
      return Refusal{RefusalKind::kStore, "unknown store \"" + q.store +
                                              "\" (" + store_choice() + ")"};
    }
    if (std::none_of(stores.begin(), stores.end(), [&](const StoreRow* row) {
          return row->name == q.store;
        })) {
      std::string run;
      for (const StoreRow* row : stores) {
        run += (run.empty() ? "" : ", ") + std::string(row->name);
      }
      return Refusal{RefusalKind::kStore, "the " + q.store +
                                              " store is not run (the "
                                              "stores run: " +
                                              run + ")"};
    }
  }
  for (std::size_t i = 2; i < words.size(); ++i) {
    const std::string& choice = words[i];
    std::int64_t n = 0;
    const char* end = choice.data() + choice.size();
    const auto [ptr, ec] = std::from_chars(choice.data(), end, n);
    // The whole word must be consumed: "3x" stops early, and a number too large for 64 bits sets
    // the error code. A minus sign is accepted, a leading plus is not.
    if (ec != std::errc() || ptr != end) {
      return Refusal{RefusalKind::kNotANumber,
                     "the choice \"" + choice + "\" is not a number"};
    }
    // Compared as numbers and not as text, so 3 and 03 count as the same choice.
    if (std::find(q.choices.begin(), q.choices.end(), n) != q.choices.end()) {
      return Refusal{RefusalKind::kChoices,
                     "the choice " + choice + " is given twice"};
    }
    q.choices.push_back(n);
  }
  // No choices at all is fine and makes an open question; a single one would give the answer away.
  if (q.choices.size() == 1) {
    return Refusal{RefusalKind::kChoices,
                   "a choice list needs two choices at least"};
  }
  const std::string_view ask =
      colon == std::string_view::npos ? "" : trim(text.substr(colon + 1));
  // A colon followed only by blanks counts as no text, and the table's wording is used instead.
  if (!ask.empty()) {
    q.ask = printable(ask);
  } else {
    const std::string store =
        q.store == "all" ? "each store" : "the " + q.store + " store";
    q.ask = std::string(word->asks);
    // Each table wording must contain STORE, since replace throws when find comes back with
    // nothing. "What is len on STORE after the step?" asked of all becomes "What is len on each
    // store after the step?".
    q.ask.replace(q.ask.find("STORE"), 5, store);
  }
  return q;
}

// The lesson's pending slide and questions, attached to the first step of
// the next command that runs any.
class Player : public StepSink {
 public:
  // The references and the hooks pointer are kept, not copied, so what they refer to must outlive
  // the player. `late` links the two runs: the finding run fills it and the real run reads it.
  Player(const StoreSelection& stores, const Limits& limits, StepSink& sink,
         const LessonHooks* hooks, std::map<int, Refusal>& late, bool finding)
      : interpreter_(stores, limits),
        stores_(stores),
        sink_(sink),
        hooks_(hooks),
        late_(late),
        finding_(finding) {}

  // In the order the refusals were reported, which need not be the order of the lines: a question
  // can be refused only after a later command has been looked at.
  std::vector<std::pair<int, LineResult>> refused;
  // Holds just the questions that got their answers and went out with a step.
  std::vector<Question> asked;

  // A last line without a newline still counts, and a final newline adds no empty line. In "a\nb"
  // the first line ends at 1 and the next starts at 2; that one ends at 3, and `at` becomes 4 and
  // stops the loop.
  bool play(std::string_view lesson) {
    int line_no = 0;
    for (std::size_t at = 0; at < lesson.size();) {
      const std::size_t end = std::min(lesson.find('\n', at), lesson.size());
      if (!line(lesson.substr(at, end - at), ++line_no)) {
        // Stopping early, by a quit or by the hook, is not a failure in itself, so the result so
        // far is returned.
        return ok_;
      }
      at = end + 1;
    }
    refuse_pending("no step follows it: the lesson ends");
    flush();
    return ok_;
  }

  // The first step of a command line takes what is pending.
  void step(const Step& step) override {
    // command() raises first_ just before it runs a line, so later steps of the same line pass
    // through unchanged.
    if (!first_) {
      sink_.step(step);
      return;
    }
    first_ = false;
    Step annotated = step;
    annotated.title = std::move(title_);
    annotated.caption = std::move(caption_);
    // A moved-from string has no specified content, so both are cleared to keep this slide off the
    // next command.
    title_.clear();
    caption_.clear();
    // The count taken beforehand cannot foresee a budget passed while running, so a command can
    // still be refused here. This empties questions_, and the loop below then finds nothing to
    // attach.
    if (!step.error.empty()) {
      refuse_pending("the command it asks about, on line " +
                     std::to_string(step.line) + ", was refused");
    }
    for (Question& q : questions_) {
      // When this is false, answer() has already queued the refusal, so the question is simply
      // dropped.
      if (answer(q, step)) {
        annotated.questions.push_back(std::move(q));
      }
    }
    questions_.clear();
    asked.insert(asked.end(), annotated.questions.begin(),
                 annotated.questions.end());
    sink_.step(annotated);
  }

 private:
  // Runs one line; false once the lesson stops.
  bool line(std::string_view text, int line_no) {
    const std::string_view lead = trim(text);
    // Only comment lines are refused here, with their first 20 characters standing for the line.
    // Another line that is too long skips the tests below and goes to the interpreter as a
    // command.
    if (text.size() > kMaxLineLength) {
      if (lead.substr(0, 1) == "#") {
        report(line_no,
               interpreter_.refuse(
                   text.substr(0, 20), line_no, RefusalKind::kLineTooLong,
                   "the line is longer than " + std::to_string(kMaxLineLength) +
                       " characters",
                   sink_));
        // "#?" and "##" have to be tested before the single "#", which would match them too and
        // turn them into caption text.
        return true;
      }
    } else if (lead.substr(0, 2) == "#?") {
      question(text, lead.substr(2), line_no);
      return true;
    } else if (lead.substr(0, 2) == "##") {
      // A second title before the next step replaces the first, whereas caption lines add up.
      title_ = printable(trim(lead.substr(2)));
      return true;
    } else if (lead.substr(0, 1) == "#") {
      std::string_view words = lead.substr(1);
      // Drops one space only, so deeper indentation in a caption survives. A bare "#" between
      // caption lines leaves an empty line in the caption.
      if (words.substr(0, 1) == " ") {
        words.remove_prefix(1);
      }
      caption_ += (caption_.empty() ? "" : "\n") + printable(words);
      return true;
    } else if (lead.empty()) {
      return true;
    }
    return command(text, line_no);
  }

  void question(std::string_view text, std::string_view rest, int line_no) {
    detail::Expected<Question> q = parse_question(rest, line_no, stores_);
    if (!q) {
      report(line_no, interpreter_.refuse(text, line_no, q.refusal().kind,
                                          q.refusal().reason, sink_));
      return;
    }
    // In the real run a question already known to fail is refused here, at its own line, before
    // anything after it runs. The finding run must let it through, since it is what discovers the
    // failure.
    if (const auto known = late_.find(line_no);
        !finding_ && known != late_.end()) {
      report(line_no, interpreter_.refuse(text, line_no, known->second.kind,
                                          known->second.reason, sink_));
      return;
    }
    questions_.push_back(*q);
    // A refusal can come after later lines have been read, and it must quote the question as
    // written, so the text is kept by line number.
    question_text_[line_no] = std::string(text);
  }

  bool command(std::string_view text, int line_no) {
    // Asked before anything runs, because a question goes with exactly one step. No value means
    // the line would be refused, 0 that it runs nothing, and a value over 1 that the question
    // would be ambiguous. With no question pending, the refusals below do nothing.
    const std::optional<std::uint64_t> steps = interpreter_.steps_of(text);
    const std::string at_line = "line " + std::to_string(line_no);
    if (!steps) {
      refuse_pending("the command it asks about, on " + at_line +
                     ", is refused");
    } else if (*steps == 0) {
      refuse_pending("no step follows it: " + at_line + " runs none");
    } else if (*steps > 1) {
      refuse_pending("it asks about one step, and " + at_line + " runs " +
                     std::to_string(*steps) +
                     " (write that operation on a line of its own)");
    }
    // Worked out after the refusals above, so it sees only the questions that are still alive.
    const bool slide =
        !title_.empty() || !caption_.empty() || !questions_.empty();
    // An empty optional differs from 0, so a command about to be refused still shows its slide. A
    // line that runs no step does not, and its title and caption wait for the next command.
    if (hooks_ != nullptr && hooks_->before && slide && steps != 0U) {
      Step next;
      next.line = line_no;
      next.title = title_;
      next.caption = caption_;
      next.questions = questions_;
      // The hook can stop the lesson before the command has changed any deque; the questions it
      // was shown carry no answers yet.
      if (!hooks_->before(next)) {
        return false;
      }
    }
    // The flag is up only during run_line and is lowered afterwards even if no step came. Refusals
    // of questions go straight to sink_, so they cannot use up the slide.
    first_ = true;
    const LineResult result = interpreter_.run_line(text, line_no, *this);
    first_ = false;
    ok_ = ok_ && result.ok;
    // By now the step has reached the sink, so refusals found while answering follow it, and the
    // hook hears of them before it gets the command's own result.
    flush();
    if (hooks_ != nullptr && hooks_->after_line) {
      hooks_->after_line(line_no, result);
    }
    return !result.quit;
  }

  // Reads q's answers from the step; false, with the refusal to come, when
  // the step has none or a choice list lacks one.
  bool answer(Question& q, const Step& step) {
    // The pointer can be followed without a test, because parse_question has already found this
    // word in the same table.
    const QuestionWord& word = *find_question(q.about);
    // For "all", one store without a fitting answer refuses the whole question. The answers
    // gathered until then do no harm, since the question is dropped.
    for (const StoreStep& s : step.stores) {
      if (q.store != "all" && s.store != q.store) {
        continue;
      }
      const std::optional<std::int64_t> a = word.answer(s);
      const std::string on = "the " + std::string(s.store) + " store";
      if (!a) {
        late(q.line,
             {RefusalKind::kNoAnswer, q.about + " has no answer for \"" +
                                          step.operation + "\" on " + on});
        return false;
      }
      // With the choices 2 and 4, an answer of 3 refuses the question, as nobody could pick the
      // right one.
      if (!q.choices.empty() && std::find(q.choices.begin(), q.choices.end(),
                                          *a) == q.choices.end()) {
        late(q.line,
             {RefusalKind::kChoices, on + "'s answer, " + std::to_string(*a) +
                                         ", is not among the choices (" +
                                         join(q.choices) + ")"});
        return false;
      }
      q.answers.emplace_back(s.store, *a);
    }
    return true;
  }

  // Only queues the refusals; flush() writes them. The title and caption are left alone, since
  // they can still go with a later step.
  void refuse_pending(const std::string& reason) {
    for (const Question& q : questions_) {
      late(q.line, {RefusalKind::kNoStep, reason});
    }
    questions_.clear();
  }

  void late(int line_no, Refusal refusal) {
    pending_refusals_.emplace_back(line_no, std::move(refusal));
  }

  // The refusals found once the step is known, written at once; when
  // finding them, also kept, so that the real run refuses each question at
  // its own line.
  void flush() {
    // The report reads the refusal's kind and reason, so it must come before the refusal is moved
    // into late_. Clearing the queue afterwards keeps a refusal from being reported twice.
    for (auto& [line_no, refusal] : pending_refusals_) {
      report(line_no, interpreter_.refuse(question_text_[line_no], line_no,
                                          refusal.kind, refusal.reason, sink_));
      if (finding_) {
        late_.emplace(line_no, std::move(refusal));
      }
    }
    pending_refusals_.clear();
  }

  // The single way a refused question or overlong comment is recorded: it makes the result of
  // play() false, and is told to the hook if there is one.
  void report(int line_no, const LineResult& result) {
    ok_ = false;
    refused.emplace_back(line_no, result);
    if (hooks_ != nullptr && hooks_->after_line) {
      hooks_->after_line(line_no, result);
    }
  }

  // Each player has its own interpreter, so the real run starts from the same state as the finding
  // run and is not affected by it.
  Interpreter interpreter_;
  const StoreSelection& stores_;
  StepSink& sink_;
  const LessonHooks* hooks_;
  std::map<int, Refusal>& late_;
  bool finding_;
  bool ok_ = true;
  bool first_ = false;
  std::string title_;
  std::string caption_;
  std::vector<Question> questions_;
  std::map<int, std::string> question_text_;
  std::vector<std::pair<int, Refusal>> pending_refusals_;
};

// Discards the steps of a finding run, of which only the refusals and the questions asked are
// wanted.
struct NoSink : StepSink {
  void step(const Step& /*step*/) override {}
};

}  // namespace

// The reached slot's questions, then one for each cost and each counter,
// from their field tables.
const std::vector<QuestionWord>& question_words() {
  // Built on the first call and unchanged after that, so the pointers find_question hands out stay
  // valid.
  static const std::vector<QuestionWord> table = [] {
    std::vector<QuestionWord> words = {
        {"block", "Which block does STORE reach?", "`at`: its block",
         at_answer<&Reached::block>},
        {"slot", "Which slot of its block does STORE reach?", "`at`: its slot",
         at_answer<&Reached::slot>},
        {"row_slot", "Which row slot (position + head_pos) does STORE reach?",
         "`at`: its row slot", at_answer<&Reached::row_slot>},
        {"pointer_slot", "Which pointer slot holds the block STORE reaches?",
         "`at`: its pointer slot (the ring's only)", pointer_slot_answer},
        {"value", "What value does STORE read, write or take out?",
         "`at`: the value read, written or removed there", value_answer},
    };
    for (const CostField& field : kCostFields) {
      words.push_back({field.name, field.asks,
                       std::string("`cost`: ") + field.name,
                       [member = field.member](const StoreStep& s) {
                         return std::optional<std::int64_t>(
                             static_cast<std::int64_t>(s.cost.*member));
                       }});
    }
    for (const block_deque::CounterField& field : block_deque::kCounterFields) {
      const std::string name = field.name;
      words.push_back({name, "What is " + name + " on STORE after the step?",
                       "`counters`: " + name,
                       [member = field.member](const StoreStep& s) {
                         return std::optional<std::int64_t>(
                             std::int64_t{s.counters.*member});
                       }});
    }
    return words;
  }();
  return table;
}

// The match is exact; a near miss gives null, and unknown_question then looks for a suggestion.
const QuestionWord* find_question(std::string_view name) {
  for (const QuestionWord& q : question_words()) {
    if (q.name == name) {
      return &q;
    }
  }
  return nullptr;
}

LessonCheck check_lesson(std::string_view lesson, const StoreSelection& stores,
                         const Limits& limits) {
  NoSink none;
  std::map<int, Refusal> late;
  // A single finding run without hooks is enough here: it meets the questions that cannot be asked
  // as well as the commands' effects on them.
  Player finder(stores, limits, none, nullptr, late, true);
  (void)finder.play(lesson);
  LessonCheck check{std::move(finder.refused), std::move(finder.asked)};
  // Refusals found late were recorded after those of later lines, so they are put back in line
  // order; the stable sort keeps several on one line in the order they were reported.
  std::stable_sort(
      check.refused.begin(), check.refused.end(),
      [](const auto& a, const auto& b) { return a.first < b.first; });
  return check;
}

bool run_lesson(std::string_view lesson, const StoreSelection& stores,
                const Limits& limits, StepSink& sink,
                const LessonHooks& hooks) {
  NoSink none;
  std::map<int, Refusal> late;
  {
    // The scope ends the scratch player, and its interpreter with all its deques, before the real
    // one is made. Only `late` survives it, and no hook is called during this pass.
    Player finder(stores, limits, none, nullptr, late, true);
    (void)finder.play(lesson);
  }
  Player player(stores, limits, sink, &hooks, late, false);
  return player.play(lesson);
}

}  // namespace explore
