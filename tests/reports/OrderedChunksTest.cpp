// Rows formatted in chunks on several threads come out in row order, and a
// failed write stops the work.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "reports/OrderedChunks.h"

using namespace brisvane;

namespace {
const FormatRows numbers = [](std::size_t begin, std::size_t end, std::string &out) {
  for (std::size_t r = begin; r < end; ++r)
    out += std::to_string(r) + '\n';
};
} // namespace

TEST(OrderedChunks, RowsComeOutInOrderForEveryChunkSize) {
  for (std::size_t rows : {0, 1, 5000})
    for (std::size_t chunkRows : {1, 7, 4096, 100000}) {
      std::string expected, written;
      numbers(0, rows, expected);
      ReportOutput out(
          [&](std::string_view block) {
            written.append(block);
            return true;
          },
          64);
      ASSERT_TRUE(writeRowsInOrder(out, rows, numbers, chunkRows));
      ASSERT_TRUE(out.finish());
      EXPECT_EQ(written, expected) << rows << " rows, " << chunkRows << " a chunk";
    }
}

TEST(OrderedChunks, AFailedWriteStopsTheRest) {
  int blocks = 0;
  ReportOutput out(
      [&](std::string_view) {
        ++blocks;
        return false;
      },
      16);
  EXPECT_FALSE(writeRowsInOrder(out, 200000, numbers, 10));
  EXPECT_EQ(blocks, 1);
}

// A chunk that cannot be formatted (on a worker or the writing thread)
// ends the report with its exception; every started thread is joined.
TEST(OrderedChunks, AChunkThatThrowsEndsTheReportAndJoinsTheThreads) {
  for (std::size_t failing : {0, 10, 1990}) {
    const FormatRows failsOnce = [&](std::size_t begin, std::size_t end, std::string &out) {
      if (begin == failing)
        throw std::bad_alloc();
      numbers(begin, end, out);
    };
    ReportOutput out([](std::string_view) { return true; }, 64);
    EXPECT_THROW(writeRowsInOrder(out, 2000, failsOnce, 10), std::bad_alloc) << failing;
  }
}
