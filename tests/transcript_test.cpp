// The complete output of both programs, byte for byte: once from the script
// run in-process on every store (the ring, which has no program, writes the
// list program's), once from the real binaries.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "deque_test_support.h"
#include "run_program.h"
#include "shared/demonstration.h"

namespace deque_test {
namespace {

std::string expected_transcript(const std::string& name) {
  return read_file(std::string(DEQUE_TEST_DATA_DIR) + "/" + name);
}

// A string buffer that remembers how much had been written at each flush.
class FlushRecorder : public std::stringbuf {
 public:
  std::vector<std::size_t> flushes;

 protected:
  int sync() override {
    flushes.push_back(str().size());
    return 0;
  }
};

template <class Deque>
class TranscriptTest : public ::testing::Test {
 protected:
  static std::string file() { return StoreTraits<Deque>::kTranscript; }
};
TYPED_TEST_SUITE(TranscriptTest, AllDeques, IndexNames);

TYPED_TEST(TranscriptTest, ScriptWritesExactTranscript) {
  TypeParam q;
  std::ostringstream out;
  block_deque::run_demonstration(q, out);
  EXPECT_EQ(out.str(), expected_transcript(this->file()));
  EXPECT_TRUE(q.empty());
}

// Listing lines and the two element lines end with a flush; headings and the
// empty-deque line do not.
TYPED_TEST(TranscriptTest, OnlyListingAndElementLinesAreFlushed) {
  FlushRecorder buffer;
  std::ostream out(&buffer);
  TypeParam q;
  block_deque::run_demonstration(q, out);
  const std::string text = buffer.str();
  std::vector<std::size_t> expected;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos;
       start = end + 1, end = text.find('\n', start)) {
    const std::string line = text.substr(start, end - start);
    const bool listing =
        line.size() >= 2 && line.compare(line.size() - 2, 2, "  ") == 0;
    if (listing || line.rfind("The first element", 0) == 0 ||
        line.rfind("The last element", 0) == 0) {
      expected.push_back(end + 1);
    }
  }
  EXPECT_EQ(buffer.flushes, expected);
}

// Each store's printer: an empty deque is one line, unflushed; after the
// initial fill the lines follow the printer's layout.
TYPED_TEST(TranscriptTest, PrinterLaysOutTheInitialFill) {
  EXPECT_EQ(printed(TypeParam()), "Q is empty\n");
  std::vector<int> lengths;
  at_initial_fill<TypeParam>(
      [&](const TypeParam& q) { lengths = values_per_line(printed(q)); });
  const std::vector<int> expected =
      StoreTraits<TypeParam>::kLayout == PrintLayout::kLinePerBlock
          ? std::vector<int>{5, 10, 10, 10, 1}  // a line per block
          : std::vector<int>{36};
  EXPECT_EQ(lengths, expected);
}

struct Demo {
  const char* binary;
  const char* transcript;
};
const Demo kDemos[] = {
    {DEQUE_LIST_DEMO, StoreTraits<list_backed::Deque>::kTranscript},
    {DEQUE_QUEUE_DEMO, StoreTraits<queue_backed::Deque>::kTranscript}};

TEST(DemoProgramTest, WritesTranscriptAndExitsWithStatusOne) {
  for (const Demo& demo : kDemos) {
    SCOPED_TRACE(demo.binary);
    const ProgramRun run = run_program(demo.binary);
    EXPECT_EQ(run.out, expected_transcript(demo.transcript));
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1);
  }
}

TEST(DemoProgramTest, IgnoresArgumentsAndStandardInput) {
  for (const Demo& demo : kDemos) {
    SCOPED_TRACE(demo.binary);
    const ProgramRun run =
        run_program(demo.binary, {"--help", "-x", "42"}, "1 2 3\nquit\n");
    EXPECT_EQ(run.out, expected_transcript(demo.transcript));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
  }
}

}  // namespace
}  // namespace deque_test
