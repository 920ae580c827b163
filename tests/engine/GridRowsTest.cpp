// Pairing, cell texts, display filter, colours and totals of grid rows.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ComparisonGrid.h"
#include "engine/SortGrid.h"
#include "engine/TextRules.h"
#include "engine/Totals.h"
#include "support/GridBuilder.h"

using namespace brisvane;
using testsupport::buildGrid;
using testsupport::column;
using V = std::vector<std::string>;

// buildGrid entries are side, relative path, and optionally size, a yyyymmddhhmmss time and
// attributes. Left and right names pair without case, and rows follow table order, where root
// files come before "sub/" files. So "a.txt" and "sub/a.txt" stay apart.
TEST(Pairing, PairsAcrossSidesIgnoringCaseInTableOrder) {
  auto grid = buildGrid({{1, "a.txt"}, {1, "b.txt"}, {2, "B.TXT"}, {2, "c.txt"}, {1, "z.txt"}, {2, "sub/a.txt"}});
  EXPECT_EQ(column(grid, col::LeftName), (V{"a.txt", "b.txt", "", "z.txt", ""}));
  EXPECT_EQ(column(grid, col::RightName), (V{"", "B.TXT", "c.txt", "", "sub/a.txt"}));
  // Build numbers start at 2, as the first name follows a spare row.
  EXPECT_EQ(column(grid, col::BuildNumber), (V{"2", "3", "4", "5", "6"}));
}

// Left has "A.TXT" and "a.txt", and right's exact "a.txt" takes the second. In the mixed grid the
// exact "A.TXT" pair forms first. Left "a.txt" then takes right "A.txt", the lowest remaining in
// byte order, and "a.TXT" is left alone.
TEST(Pairing, NamesFoldingAlikeOnOneSideKeepTheirOwnRows) {
  // Exact-case matches pair first; the rest pair in byte order.
  auto grid = buildGrid({{1, "a.txt"}, {1, "A.TXT"}, {2, "a.txt"}});
  EXPECT_EQ(column(grid, col::LeftName), (V{"A.TXT", "a.txt"}));
  EXPECT_EQ(column(grid, col::RightName), (V{"", "a.txt"}));

  auto mixed = buildGrid({{1, "a.txt"}, {1, "A.TXT"}, {2, "a.TXT"}, {2, "A.txt"}, {2, "A.TXT"}});
  EXPECT_EQ(column(mixed, col::LeftName), (V{"A.TXT", "a.txt", ""}));
  EXPECT_EQ(column(mixed, col::RightName), (V{"A.TXT", "A.txt", "a.TXT"}));
}

// The same left record given twice collapses into one and then pairs with the right file.
TEST(Pairing, SameFileReportedTwiceIsOneRow) {
  auto grid = buildGrid({{1, "a.txt", 5}, {1, "a.txt", 5}, {2, "a.txt", 5}});
  ASSERT_EQ(grid.rowCount(), 1u);
  EXPECT_TRUE(grid.row(0).isPair());
}

// Plain sizes group thousands. The size key is right-aligned to 15 characters (11 spaces and 4
// digits). The time key keeps the raw digits. The extension is the text after the last dot. The
// full time text has a four-digit year and upper-case AM or PM. The right size passes 32 bits.
TEST(CellTexts, SizeDateTimeAndKeys) {
  DisplayFormat f; // mm/dd/yy, h:mm:ssam/pm, "," thousands
  auto grid = buildGrid({{1, "sub/x.tar.gz", 1536, 20240131090506, faReadOnly | faHidden},
                         {2, "sub/X.TAR.GZ", 5368709120LL, 20231201233000}});
  EXPECT_EQ(grid.cellText(0, col::LeftSize, f), "1,536");
  EXPECT_EQ(grid.cellText(0, col::RightSize, f), "5,368,709,120");
  EXPECT_EQ(grid.cellText(0, col::LeftSizeKey, f), "           1536");
  EXPECT_EQ(grid.cellText(0, col::LeftDate, f), "01/31/24");
  EXPECT_EQ(grid.cellText(0, col::LeftTime, f), "9:05:06am");
  EXPECT_EQ(grid.cellText(0, col::RightTime, f), "11:30:00pm");
  EXPECT_EQ(grid.cellText(0, col::LeftTimeKey, f), "20240131090506");
  EXPECT_EQ(grid.cellText(0, col::LeftAttr, f), "rh");
  EXPECT_EQ(grid.cellText(0, col::LeftPathKey, f), "2sub/x.tar.gz");
  EXPECT_EQ(grid.cellText(0, col::LeftBaseName, f), "x.tar.gz");
  EXPECT_EQ(grid.cellText(0, col::LeftExt, f), ".gz");
  EXPECT_EQ(grid.cellText(0, col::LeftTimeText, f), "1/31/2024 9:05:06 AM");
  // 1536 / 1024 = 1.5, so the KB form is "1.5 KB".
  f.sizeInKB = true;
  EXPECT_EQ(grid.cellText(0, col::LeftSize, f), "1.5 KB");

  // At exact midnight the full time text drops the time, and a name without a dot has an empty
  // extension.
  auto midnight = buildGrid({{1, "m", 0, 20240131000000}});
  EXPECT_EQ(midnight.cellText(0, col::LeftTimeText, DisplayFormat{}), "1/31/2024");
  EXPECT_EQ(midnight.cellText(0, col::LeftExt, DisplayFormat{}), "");
}

// Only the pattern and separators change. "dd.MM.yyyy" gives day, month, two-digit year joined by
// '.'. The time keeps its 12-hour form, and size groups use '.'.
TEST(CellTexts, LocalePiecesAndEmptyDatePattern) {
  DisplayFormat de;
  de.datePattern = DisplayFormat::datePatternFor("dd.MM.yyyy");
  de.dateSeparator = ".";
  de.thousandsSeparator = ".";
  auto grid = buildGrid({{1, "a", 1234567, 20240131170506}});
  EXPECT_EQ(grid.cellText(0, col::LeftDate, de), "31.01.24");
  EXPECT_EQ(grid.cellText(0, col::LeftTime, de), "5:05:06pm");
  EXPECT_EQ(grid.cellText(0, col::LeftSize, de), "1.234.567");

  DisplayFormat none;
  // A short-date format with no day, month and year order gives an empty pattern.
  none.datePattern = DisplayFormat::datePatternFor("EEE d");
  EXPECT_EQ(none.datePattern, "");
  EXPECT_EQ(grid.cellText(0, col::LeftDate, none), "5:05:06p");
  EXPECT_EQ(grid.cellText(0, col::LeftTime, none), "m");
}

// datePatternFor keeps the order of the day, month and year fields, writes each as two letters
// joined by '/', and gives empty for empty input.
TEST(CellTexts, DatePatternFromShortDateFormat) {
  EXPECT_EQ(DisplayFormat::datePatternFor("M/d/yyyy"), "mm/dd/yy");
  EXPECT_EQ(DisplayFormat::datePatternFor("dd/MM/yyyy"), "dd/mm/yy");
  EXPECT_EQ(DisplayFormat::datePatternFor("yyyy-MM-dd"), "yy/mm/dd");
  EXPECT_EQ(DisplayFormat::datePatternFor(""), "");
}

// Table order is lnew, lonly, rnew, ronly, same, size, and ronly shows as "" in the left-name
// column. DifferentNames keeps the one-sided rows. DifferentDateTime keeps both newer cases.
// AllDifferences keeps every row except the identical pair.
TEST(DisplayFilter, KeepsTheRowsOfEachFilter) {
  // same, size differs, left newer, right newer, left only, right only
  const std::vector<testsupport::FakeFile> files = {
      {1, "same", 10, 20240101100000}, {2, "same", 10, 20240101100000},
      {1, "size", 10, 20240101100000}, {2, "size", 11, 20240101100000},
      {1, "lnew", 10, 20240101110000}, {2, "lnew", 10, 20240101100000},
      {1, "rnew", 10, 20240101100000}, {2, "rnew", 10, 20240102100000},
      {1, "lonly"},                    {2, "ronly"}};
  const struct {
    DisplayFilter filter;
    V names;
  } cases[] = {
      {DisplayFilter::AllFiles, {"lnew", "lonly", "rnew", "", "same", "size"}},
      {DisplayFilter::MatchingNames, {"lnew", "rnew", "same", "size"}},
      {DisplayFilter::DifferentNames, {"lonly", ""}},
      {DisplayFilter::DifferentSize, {"size"}},
      {DisplayFilter::DifferentDateTime, {"lnew", "rnew"}},
      {DisplayFilter::LeftNewer, {"lnew"}},
      {DisplayFilter::RightNewer, {"rnew"}},
      {DisplayFilter::AllDifferences, {"lnew", "lonly", "rnew", "", "size"}},
  };
  for (const auto &c : cases) {
    // A fresh grid for each case, because applyDisplayFilter changes the rows.
    auto grid = buildGrid(files);
    grid.applyDisplayFilter(c.filter);
    EXPECT_EQ(column(grid, col::LeftName), c.names) << displayFilterText(c.filter);
  }
}

// When the filter keeps nothing, one row with no file on either side remains.
TEST(DisplayFilter, NothingLeftKeepsOneEmptyRow) {
  auto grid = buildGrid({{1, "a"}, {2, "a"}});
  grid.applyDisplayFilter(DisplayFilter::DifferentNames);
  ASSERT_EQ(grid.rowCount(), 1u);
  EXPECT_FALSE(grid.row(0).hasFile(Side::Left));
  EXPECT_FALSE(grid.row(0).hasFile(Side::Right));
}

// Rows 0, 2-3 and 5 are identical pairs; 1 differs in size, 4 is on the
// left only, 6 differs in time.
TEST(NextDifference, StepsOverIdenticalRowsAndGoesRound) {
  // The start row itself is never returned. Moving past the last difference wraps and sets
  // wrapped, so down from 6 gives 1 and up from 1 gives 6. A start past the end (99) going up
  // finds row 6 without counting as a wrap.
  const auto grid = buildGrid({{1, "a", 1}, {2, "a", 1}, {1, "b", 1}, {2, "b", 2}, {1, "c"}, {2, "c"},
                               {1, "d"}, {2, "d"}, {1, "e"}, {1, "f"}, {2, "f"}, {1, "g", 0, 20240101100000},
                               {2, "g", 0, 20240101100002}});
  struct Case {
    long long from;
    bool forward;
    std::size_t row;
    bool wrapped;
  } cases[] = {
      {-1, true, 1, false}, {0, true, 1, false}, {1, true, 4, false}, {4, true, 6, false},
      {6, true, 1, true},   {1, false, 6, true}, {6, false, 4, false}, {5, false, 4, false},
      {99, false, 6, false},
  };
  for (const Case &c : cases) {
    const auto step = nextDifference(grid, c.from, c.forward);
    ASSERT_TRUE(step) << c.from;
    EXPECT_EQ(step->row, c.row) << c.from << (c.forward ? " down" : " up");
    EXPECT_EQ(step->wrapped, c.wrapped) << c.from << (c.forward ? " down" : " up");
  }
  // With no differing row, nothing is returned.
  EXPECT_FALSE(nextDifference(buildGrid({{1, "a"}, {2, "a"}}), 0, true));
  // Filtering an empty table leaves its single empty row.
  auto empty = buildGrid({});
  empty.applyDisplayFilter(DisplayFilter::AllFiles);
  EXPECT_FALSE(nextDifference(empty, 0, false)); // its one empty row does not differ
}

// Colours follow the texts shown. "hour" differs only in time, so its date cells stay default.
// "day" differs by date at the same time of day, so its time cells stay default. "odd" is
// identical. In KB, 1000 and 1010 bytes both show "1.0 KB".
TEST(Colours, NewerAndOlderOnlyWhereTheDisplayDiffers) {
  DisplayFormat f;
  auto grid = buildGrid({{1, "hour", 1, 20240101110000}, {2, "hour", 1, 20240101100000},
                         {1, "day", 1000, 20240101100000}, {2, "day", 1010, 20240102100000},
                         {1, "odd", 1, 20240101100000}, {2, "odd", 1, 20240101100000},
                         {1, "only", 5, 20240101100000}});
  // rows: day, hour, odd, only
  EXPECT_EQ(grid.cellColour(1, col::LeftTime, f), CellColour::Newer);
  EXPECT_EQ(grid.cellColour(1, col::RightTime, f), CellColour::Older);
  EXPECT_EQ(grid.cellColour(1, col::LeftDate, f), CellColour::Default);
  EXPECT_EQ(grid.cellColour(0, col::LeftDate, f), CellColour::Older);
  EXPECT_EQ(grid.cellColour(0, col::RightDate, f), CellColour::Newer);
  EXPECT_EQ(grid.cellColour(0, col::LeftTime, f), CellColour::Default);
  // Sizes colour by byte count even when the KB texts are equal.
  f.sizeInKB = true;
  EXPECT_EQ(grid.cellText(0, col::LeftSize, f), grid.cellText(0, col::RightSize, f));
  EXPECT_EQ(grid.cellColour(0, col::LeftSize, f), CellColour::SizeDiffers);
  EXPECT_EQ(grid.cellColour(0, col::RightSize, f), CellColour::SizeDiffers);
  EXPECT_EQ(grid.cellColour(2, col::LeftSize, f), CellColour::Default);
  EXPECT_EQ(grid.cellColour(3, col::LeftDate, f), CellColour::Default); // one-sided
  EXPECT_EQ(grid.cellColour(3, col::Divider, f), CellColour::Divider);
}

// Each side counts its files and bytes: left is 1000 + 2000 + 500 = 3,500, and the checked left
// rows give 1000 + 2000 = 3,000. The right total passes 32 bits.
TEST(Totals, CountBothSidesAndTheCheckedFiles) {
  DisplayFormat f;
  auto grid = buildGrid({{1, "a", 1000}, {1, "b", 2000}, {1, "c", 500}, {2, "z", 5000000000LL}});
  grid.row(0).setChecked(Side::Left, true);
  grid.row(1).setChecked(Side::Left, true);
  grid.row(0).setChecked(Side::Right, true); // no right file in row 0: ignored
  Totals t;
  UpdateTotals(grid, t);
  EXPECT_EQ(totalsText(t.left, f), " 3 files; 3,500 bytes;  Selected: 2 files; 3,000 bytes");
  EXPECT_EQ(totalsText(t.right, f), " 1 files; 5,000,000,000 bytes;  Selected: 0 files; 0 bytes");
  EXPECT_EQ(totalsText(SideTotals{}, f), " 0 files; 0 bytes;  Selected: 0 files; 0 bytes");

  grid.row(3).setChecked(Side::Right, true);
  grid.row(2).setChecked(Side::Left, true);
  // Recounting only the right side sets its selection to 1. The left stays 2 even though row 2 is
  // now checked.
  UpdateTotals(grid, t, Side::Right); // the left side keeps its counters
  EXPECT_EQ(t.left.selectedCount, 2);
  EXPECT_EQ(t.right.selectedCount, 1);
}

// Size texts are made without printf; they must stay the texts that
// "%.0f" with grouping and "%.1f KB" give, ties of the KB form included
// (printf rounds them to even), and above 2^53 where doubles round.
TEST(CellTexts, SizeTextsMatchThePrintfForms) {
  // The reference forms use snprintf. In KB form the '.' is swapped for the decimal separator. For
  // the plain form, a separator follows each digit that has a positive multiple of three digits
  // after it, so "1234567" becomes "1,234,567".
  auto printfForm = [](std::int64_t size, const DisplayFormat &f) {
    char buf[64];
    if (f.sizeInKB) {
      std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(size) / 1024.0);
      std::string s(buf);
      s.replace(s.find('.'), 1, f.decimalSeparator);
      return s + " KB";
    }
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(size));
    std::string digits(buf), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
      out += digits[i];
      if (const std::size_t left = digits.size() - i - 1; left > 0 && left % 3 == 0)
        out += f.thousandsSeparator;
    }
    return out;
  };
  // Every size below 70000, then a run s*3+7 up to 2^62, then values within 2 of 2^53, 2^53 + 1
  // and 999999999999, where doubles stop being exact or digit counts roll over.
  std::vector<std::int64_t> sizes;
  for (std::int64_t s = 0; s < 70000; ++s)
    sizes.push_back(s);
  for (std::int64_t s = 100000; s < (std::int64_t{1} << 62); s = s * 3 + 7)
    sizes.push_back(s);
  for (std::int64_t near : {std::int64_t{1} << 53, (std::int64_t{1} << 53) + 1, std::int64_t{999999999999}})
    for (std::int64_t d = -2; d <= 2; ++d)
      sizes.push_back(near + d);
  DisplayFormat de;
  de.thousandsSeparator = ".";
  de.decimalSeparator = ",";
  for (DisplayFormat f : {DisplayFormat{}, de})
    for (bool kb : {false, true}) {
      f.sizeInKB = kb;
      for (std::int64_t size : sizes)
        ASSERT_EQ(formatSize(size, f), printfForm(size, f)) << size << (kb ? " KB" : "");
    }
}

TEST(Pairing, LargeSidesKeepEveryRecordInTableOrder) {
  // Enough records per side to span several storage blocks (52,428
  // records each), added in no particular order, with names that fold alike
  // and names on one side only.
  SideRecords left, right;
  std::vector<std::pair<int, std::string>> added;
  std::uint32_t seed = 7;
  // A fixed-seed linear congruential generator, so each run adds the same records.
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  // 240000 draws from 180000 numbers, so numbers repeat. Every fifth number gets a capital 'F', so
  // names fold alike, and about a third go to the root.
  for (int i = 0; i < 240000; ++i) {
    const std::uint32_t n = next() % 180000;
    const std::string folder = n % 3 == 0 ? "" : "d" + std::to_string(n % 17) + "/";
    const std::string name = (n % 5 == 0 ? "F" : "f") + std::to_string(n) + ".txt";
    const int side = next() % 2 == 0 ? 1 : 2;
    (side == 1 ? left : right).add(folder, name, n, 0, 0, static_cast<std::uint8_t>(side));
    added.emplace_back(side, folder + name);
  }
  // After assign, the table must hold exactly the added (side, path) pairs and be sorted by
  // FileTable::before.
  FileTable table;
  table.assign(std::move(left), std::move(right));
  ASSERT_EQ(table.size(), added.size());
  EXPECT_TRUE(std::is_sorted(table.records().begin(), table.records().end(), &FileTable::before));
  std::vector<std::pair<int, std::string>> found;
  for (const FileRecord &r : table.records())
    found.emplace_back(r.side, std::string(r.fileName()));
  std::sort(added.begin(), added.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, added);
  // Neighbouring records share a group exactly when their type matches and their names are equal
  // without case.
  for (std::size_t i = 1; i < table.size(); ++i)
    ASSERT_EQ(table[i].group == table[i - 1].group,
              table[i].type == table[i - 1].type && equalFolded(table[i].fileName(), table[i - 1].fileName()))
        << i;
}

TEST(Pairing, ASideOrderedThenAddedToKeepsEveryName) {
  // Ordering a side gives back the unused pages of its blocks still being
  // filled; names and records stored before must stay, and those stored
  // after land in pages faulted in again. Past one record block and one
  // name block, each ending mid-page.
  SideRecords side;
  std::vector<std::string> added;
  // Names get 0 to 12 trailing 'x's, so stored lengths vary from record to record.
  auto add = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      const std::string folder = "folder-" + std::to_string(i % 97) + "/";
      added.push_back(folder + "name-" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 13), 'x'));
      side.add(folder, added.back().substr(folder.size()), i, 0, 0, 1);
    }
  };
  // Three rounds: order after 1001 records, again after 60000, and again after one more. Each
  // round checks every name stored so far.
  for (const auto &[from, to] : {std::pair{0, 1001}, std::pair{1001, 60000}, std::pair{60000, 60001}}) {
    add(from, to);
    side.order();
    std::vector<std::string> found;
    for (std::size_t i = 0; i < side.records.size(); ++i)
      found.emplace_back(side.records[i].fileName());
    std::sort(found.begin(), found.end());
    std::vector<std::string> expected = added;
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(found, expected) << "after " << to << " records";
  }
}

TEST(TableOrder, SideReadFolderByFolderComesOutAsOneSortWouldPutIt) {
  // A side as a walk reports it: each folder's files together, folders and
  // names in no order. Names use the bytes that sort around '/' ('.', '-',
  // '0') and letters of both cases; folder paths that fold alike ("Sub" and
  // "sub") make their files interleave. Each tree must come out exactly as
  // one plain sort puts it.
  struct Case {
    const char *what;
    std::vector<std::string> folders; // relative, "" the root
  };
  const std::vector<Case> cases = {
      {"files beside subfolders of similar names",
       {"", "a/", "a.b/", "a-/", "a0/", "a/b/", "a/b/c/", "a/b.c/", "b/", "b/a/"}},
      {"a folder without files between its parent and child", {"x/y/z/", "x/", "x/y/z/w/", "x0/"}},
      {"folders whose paths fold alike", {"", "Sub/", "sub/", "sub/deep/", "SUB/deep/", "t/"}},
      {"only the root", {""}},
  };
  const std::vector<std::string> names = {"a", "A", "a.txt", "A.TXT", "b", "a0", "a-", "a.b", "zz", "\xc3\xa9"};
  std::uint32_t seed = 11;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (const Case &c : cases) {
    std::vector<std::string> folders = c.folders;
    // A Fisher-Yates shuffle of the folder order with the seeded generator.
    for (std::size_t i = folders.size(); i > 1; --i)
      std::swap(folders[i - 1], folders[next() % i]);
    SideRecords side;
    for (const std::string &folder : folders)
      for (const std::string &name : names)
        if (next() % 4 != 0)
          side.add(folder, name, 0, 0, 0, 1);
    // The oracle copies the unsorted records and sorts them with FileTable::before. side.order
    // must then give the same names in the same order.
    std::vector<FileRecord> oracle;
    for (std::size_t i = 0; i < side.records.size(); ++i)
      oracle.push_back(side.records[i]);
    std::sort(oracle.begin(), oracle.end(), &FileTable::before);
    side.order();
    ASSERT_EQ(side.records.size(), oracle.size()) << c.what;
    for (std::size_t i = 0; i < oracle.size(); ++i)
      ASSERT_EQ(side.records[i].fileName(), oracle[i].fileName()) << c.what << " at " << i;
  }
}
