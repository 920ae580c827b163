// The printed listing as the command line hands it to the printing
// program: everything the pages are drawn from arrives as sent, across the
// sender's buffer blocks, and a stream that stops short or carries no
// listing is told from a whole one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "reports/ListingOrder.h"
#include "support/GridBuilder.h"

using namespace brisvane;
using testsupport::FakeFile;

namespace {

// The same day: kTen is 10:00:00 and kNine is 9:00:00.
const long long kTen = 20240101100000, kNine = 20240101090000;

// Joins every field with '|' so that one string comparison checks them all.
std::string textOf(const ReportSide &s) {
  return std::to_string(s.present) + "|" + s.name + "|" + s.size + "|" + s.date + "|" + s.time + "|" + s.attr + "|" +
         std::to_string(s.timeKey);
}
// The five marks are written as digits in a fixed order: sizes, left newer, right newer, dates,
// times.
std::string textOf(const ReportRow &r) {
  const RowMarks &m = r.marks;
  return textOf(r.left) + " / " + textOf(r.right) + " / " + std::to_string(m.sizesDiffer) +
         std::to_string(m.leftNewer) + std::to_string(m.rightNewer) + std::to_string(m.datesDiffer) +
         std::to_string(m.timesDiffer);
}
// Drains a row source until next reports no more rows; the source is used up afterwards.
std::vector<std::string> rowsOf(ReportRowSource &rows) {
  std::vector<std::string> out;
  for (ReportRow row; rows.next(row);)
    out.push_back(textOf(row));
  return out;
}

// Pairs of every kind, and enough long names to fill several of the
// sender's 64 KiB blocks.
ComparisonGrid sampleGrid() {
  // A pair whose names differ in case, a one-sided file, a 2^40-byte size and an identical pair.
  // The 1500 long names alternate sides through i % 2.
  std::vector<FakeFile> files = {{1, "both.txt", 10, kTen, 1},  {2, "BOTH.TXT", 12, kNine, 4},
                                 {1, "left only", 5, kTen},     {2, "right/only\xff.bin", 1ll << 40, kNine},
                                 {1, "same.doc", 1500, kTen},   {2, "same.doc", 1500, kTen}};
  for (int i = 0; i < 1500; ++i)
    files.push_back({1 + i % 2, "folder/" + std::string(100, 'n') + std::to_string(i), i, kTen});
  return testsupport::buildGrid(files);
}

// Every field is set away from its default, so a field lost on the way shows as a difference. The
// path has a blank, and the right root has a lone non-UTF-8 byte.
ListingOrder sampleOrder(const ComparisonGrid &grid) {
  ListingOrder order{"/tmp/out put.pdf", true, true, {}};
  PrintListingInput &in = order.input;
  in.grid = &grid;
  in.format.datePattern = "dd/mm/yy";
  in.format.amText = "vorm.";
  in.format.sizeInKB = true;
  in.filespecText = "*.txt";
  in.excludeText = "build/ + .gitignore";
  in.filterText = "Mismatches";
  in.sortText = "Size (Left)";
  in.leftRoot = "/data/left/";
  in.rightRoot = "/data/r\xe9ght/";
  in.leftTotals = "2 files; 1,510 bytes;  Sel 0";
  in.rightTotals = "3 files";
  in.now = LocalDateTime{2024, 3, 7, 15, 4, 59};
  in.colours.newerB = 0x123456;
  in.colour = true;
  in.ownPdfWriter = false;
  return order;
}

// The order as sent, in a file the reader then reads from its start.
int sentToFile(const ListingOrder &order) {
  // An in-memory file holds the whole stream; it is rewound so the reader starts at byte 0.
  const int fd = ::memfd_create("listing", 0);
  EXPECT_TRUE(sendListingOrder(fd, order));
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

} // namespace

// The sender runs on its own thread because the stream is larger than a pipe's buffer: one thread
// writing and then reading would block.
TEST(ListingOrder, EverythingArrivesAsSentThroughAPipe) {
  const ComparisonGrid grid = sampleGrid();
  const ListingOrder sent = sampleOrder(grid);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::thread sender([&] {
    EXPECT_TRUE(sendListingOrder(ends[1], sent));
    ::close(ends[1]);
  });
  ListingOrderReader reader(ends[0]);
  // Only the order's header is read here; the rows are pulled afterwards through the reader
  // itself, which becomes in.rows.
  Result<ListingOrder> got = reader.readOrder();
  ASSERT_TRUE(got);
  const PrintListingInput &in = got->input, &was = sent.input;
  EXPECT_EQ(got->path, sent.path);
  EXPECT_TRUE(got->landscape);
  EXPECT_TRUE(got->quiet);
  EXPECT_EQ(in.format.datePattern, "dd/mm/yy");
  EXPECT_EQ(in.format.amText, "vorm.");
  EXPECT_EQ(in.format.timePattern, was.format.timePattern);
  EXPECT_TRUE(in.format.sizeInKB);
  using Text = std::string PrintListingInput::*;
  for (Text text : {Text(&PrintListingInput::filespecText), Text(&PrintListingInput::excludeText),
                    Text(&PrintListingInput::filterText), Text(&PrintListingInput::sortText),
                    Text(&PrintListingInput::leftRoot), Text(&PrintListingInput::rightRoot),
                    Text(&PrintListingInput::leftTotals), Text(&PrintListingInput::rightTotals)})
    EXPECT_EQ(in.*text, was.*text);
  EXPECT_EQ(in.now, was.now);
  EXPECT_EQ(in.colours.newerB, 0x123456u);
  EXPECT_EQ(in.colours.sizeF, was.colours.sizeF);
  EXPECT_TRUE(in.colour);
  EXPECT_FALSE(in.ownPdfWriter);
  ASSERT_EQ(in.rows, &reader);

  // Reference rows are made straight from the grid with the sent format; the rows read from the
  // stream must match them one for one.
  GridReportRows fromGrid(grid, was.format);
  const std::vector<std::string> expected = rowsOf(fromGrid);
  EXPECT_EQ(rowsOf(reader), expected);
  EXPECT_TRUE(reader.ended());
  sender.join();
  ::close(ends[0]);
  // The first pair: 10 and 12 bytes shown as "0.0 KB", attributes 1 and 4 shown as r and s, and
  // marks 01001, meaning left newer and times differ.
  ASSERT_GT(expected.size(), 1500u);
  EXPECT_EQ(expected[0], "1|both.txt|0.0 KB|01/01/24|10:00:00am|r|20240101100000 / "
                         "1|BOTH.TXT|0.0 KB|01/01/24|9:00:00am|s|20240101090000 / 01001")
      << "the rows carry the sender's format and marks";
}

// Losing only the end mark still delivers every row but fails ended() with broken_pipe. Cutting
// mid-row loses rows and also fails.
TEST(ListingOrder, AStreamThatStopsShortIsNoListing) {
  const ComparisonGrid grid = sampleGrid();
  const int fd = sentToFile(sampleOrder(grid));
  const off_t whole = ::lseek(fd, 0, SEEK_END);
  ASSERT_EQ(::ftruncate(fd, whole - 1), 0); // the end mark is lost
  ::lseek(fd, 0, SEEK_SET);
  ListingOrderReader cut(fd);
  ASSERT_TRUE(cut.readOrder());
  EXPECT_EQ(rowsOf(cut).size(), grid.rowCount()) << "every row before the cut arrives";
  const Result<void> ended = cut.ended();
  ASSERT_FALSE(ended);
  EXPECT_EQ(ended.error().code, std::errc::broken_pipe);

  // The same file is shrunk again, to half its full length, and re-read from the start.
  ASSERT_EQ(::ftruncate(fd, whole / 2), 0); // mid-row
  ::lseek(fd, 0, SEEK_SET);
  ListingOrderReader half(fd);
  ASSERT_TRUE(half.readOrder());
  EXPECT_LT(rowsOf(half).size(), grid.rowCount());
  EXPECT_FALSE(half.ended());
  ::close(fd);
}

TEST(ListingOrder, InputThatIsNoListingIsRefused) {
  // An empty input, a short word and 200 filler bytes are each refused with NotReadable before any
  // row is read.
  for (const std::string &input : {std::string(), std::string("brisvane"), std::string(200, 'x')}) {
    const int fd = ::memfd_create("other", 0);
    ASSERT_EQ(::write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::lseek(fd, 0, SEEK_SET);
    ListingOrderReader reader(fd);
    const Result<ListingOrder> order = reader.readOrder();
    ASSERT_FALSE(order) << input;
    EXPECT_EQ(order.error().code, Errc::NotReadable);
    ::close(fd);
  }
}

TEST(ListingOrder, ASenderWhoseReaderLeftGetsTheReason) {
  const ComparisonGrid grid = sampleGrid();
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  // SIGPIPE is ignored so that writing to a pipe with no reader fails with EPIPE instead of ending
  // the process. The earlier handler is put back afterwards.
  struct sigaction ignore {}, before{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &before);
  const Result<void> sent = sendListingOrder(ends[1], sampleOrder(grid));
  ::sigaction(SIGPIPE, &before, nullptr);
  ::close(ends[1]);
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().code, std::errc::broken_pipe);
}
