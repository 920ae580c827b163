// The CSV export's lines, flags, quoting and failure text.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "reports/CsvExport.h"
#include "reports/ReportFile.h"
#include "texts/ExportStatusText.h"
#include "support/CsvExportOf.h"
#include "support/GridBuilder.h"
#include "support/TempTree.h"

using namespace brisvane;

namespace {
// Exports through the shared test helper with fixed roots, so the heading rows name "/data/left/"
// and "/data/right/" as the expected texts spell them.
std::string exportOf(const ComparisonGrid &grid, DisplayFormat format = {}) {
  return testsupport::csvExportOf(grid, format, "/data/left/", "/data/right/");
}
} // namespace

TEST(CsvExport, HeadingRowsFlagsAndTotals) {
  // Entries marked 1 land in the left columns and 2 in the right; "a.txt" and "A.TXT" share one
  // row, where sizes 1234 and 1235 set the Size flag and 10:00 against 9:00 sets Left Newer.
  auto grid = testsupport::buildGrid({{1, "a.txt", 1234, 20240101100000},
                                      {2, "A.TXT", 1235, 20240101090000},
                                      {1, "left.only", 5, 20240101100000},
                                      {2, "r.txt", 7, 20240101100000},
                                      {1, "same", 7, 20240101100000},
                                      {2, "same", 7, 20240101100000}});
  // Totals count only filled cells per side: left 1234+5+7 = 1246 bytes over 3 files, right
  // 1235+7+7 = 1249.
  EXPECT_EQ(exportOf(grid),
            "File Specs: *.*,,Filter: All Files,,03/07/24\r\n"
            ",,,,,,,,,,Different,Left,Right\r\n"
            "/data/left/,,,,,/data/right/,,,,,Size,Newer,Newer\r\n"
            "\r\n"
            "a.txt,1234,01/01/24,10:00:00am,,A.TXT,1235,01/01/24,9:00:00am,,Y,Y\r\n"
            "left.only,5,01/01/24,10:00:00am,,,,,,,,,\r\n"
            ",,,,,r.txt,7,01/01/24,10:00:00am,,,,\r\n"
            "same,7,01/01/24,10:00:00am,,same,7,01/01/24,10:00:00am,,,,\r\n"
            "\r\n"
            "Files:,3,,,,Files:,3\r\n"
            "Bytes:,1246,,,,Bytes:,1249\r\n");
}

TEST(CsvExport, KilobyteTextsThatLookEqualSetNoSizeFlag) {
  DisplayFormat kb;
  kb.sizeInKB = true;
  // 2048 and 2050 bytes both print as 2.0 KB, so the flag columns stay empty and the row ends
  // ",,,".
  auto grid = testsupport::buildGrid({{1, "a", 2048, 20240101100000}, {2, "a", 2050, 20240101100000}});
  const std::string csv = exportOf(grid, kb);
  EXPECT_NE(csv.find("a,2.0 KB,01/01/24,10:00:00am,,a,2.0 KB,01/01/24,10:00:00am,,,,\r\n"), std::string::npos);
}

TEST(CsvExport, NamesWithCommasQuotesOrLineBreaksAreQuoted) {
  auto grid = testsupport::buildGrid({{1, "a,b \"x\".txt", 1, 20240101100000}, {1, "line\nbreak", 1}});
  const std::string csv = exportOf(grid);
  EXPECT_NE(csv.find("\r\n\"a,b \"\"x\"\".txt\",1,"), std::string::npos);
  // The field is matched only up to its size, so the entry given without a time needs no date in
  // the check.
  EXPECT_NE(csv.find("\r\n\"line\nbreak\",1,"), std::string::npos);
  EXPECT_EQ(csvField("plain name.txt"), "plain name.txt");
}

// Any one of the characters that end a field or a line quotes the field on
// its own, in the rows and in the heading alike.
TEST(CsvExport, EachSeparatorAloneQuotesTheField) {
  const struct {
    // Each name goes with the exact field the export must write for it; "plain.txt" is the one
    // that stays unquoted.
    std::string name, field;
  } cases[] = {
      {",", "\",\""},
      {"a,b.txt", "\"a,b.txt\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"cr\rname", "\"cr\rname\""},
      {"lf\nname", "\"lf\nname\""},
      {"plain.txt", "plain.txt"},
  };
  for (const auto &c : cases) {
    const std::string csv = exportOf(testsupport::buildGrid({{1, c.name, 1, 20240101100000}}));
    // Matching from "\r\n" through the size and date pins the field to the start of a row.
    EXPECT_NE(csv.find("\r\n" + c.field + ",1,01/01/24,"), std::string::npos) << c.name << "\n" << csv;
    EXPECT_EQ(csvField(c.name), c.field);
  }
}

TEST(CsvExport, EmptyGridAndWriteFailure) {
  auto grid = testsupport::buildGrid({});
  grid.applyDisplayFilter(DisplayFilter::AllFiles); // leaves the one empty row
  const std::string csv = exportOf(grid);
  EXPECT_NE(csv.find("Newer\r\n\r\n\r\nFiles:,0,,,,Files:,0\r\nBytes:,0,,,,Bytes:,0\r\n"), std::string::npos);

  Totals totals;
  CsvExportInput in;
  in.grid = &grid;
  in.totals = &totals;
  // Only the grid and totals are set, and the folder does not exist, so the error carries
  // no_such_file_or_directory.
  const Result<void> failed = exportCsvFile("/nonexistent-folder/x.csv", in);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, std::errc::no_such_file_or_directory);
  EXPECT_EQ(exportStatusText("/nonexistent-folder/x.csv", failed), " Error exporting to file");
  testsupport::TempTree tree;
  const std::string path = tree.path("out.csv");
  EXPECT_EQ(exportStatusText(path, exportCsvFile(path, in)), " Export to " + path + " completed");
  std::ifstream written(path);
  std::string first;
  std::getline(written, first);
  // With no format set, the heading's spec, filter and date are blank or zero; std::getline stops
  // at '\n', so the '\r' of each line ending stays on the line read.
  EXPECT_EQ(first, "File Specs: ,,Filter: ,,00/00/00\r");
}
