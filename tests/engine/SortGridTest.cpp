// Sorting rows by each key, both ways, with the tie rules of the grid.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/SortGrid.h"
#include "engine/ColumnRanks.h"
#include "engine/TextRules.h"
#include "support/GridBuilder.h"

using namespace brisvane;
using testsupport::buildGrid;
using testsupport::column;
using V = std::vector<std::string>;

namespace {
std::vector<testsupport::FakeFile> sample() {
  return {{1, "b.txt", 10, 20240105000000}, {2, "b.txt", 9, 20240101000000},
          {1, "a.doc", 9, 20240103000000},  {1, "sub/c", 100, 20240102000000},
          {2, "r.txt", 5, 20240104000000},  {1, "z", 10, 20240106000000}};
}
} // namespace

TEST(SortGrid, OrdersByEachKey) {
  DisplayFormat f;
  const struct {
    SortOrder order;
    bool ascending;
    V left;
    V right;
  } cases[] = {
      // Build order: a.doc, b.txt, r.txt(right only), z, sub/c.
      {SortOrder::Original, false, {"sub/c", "z", "", "b.txt", "a.doc"}, {"", "", "r.txt", "b.txt", ""}},
      // Rows without a left file first; a 9-byte file before a 10-byte one.
      {SortOrder::LeftSize, true, {"", "a.doc", "b.txt", "z", "sub/c"}, {"r.txt", "", "b.txt", "", ""}},
      {SortOrder::LeftPath, true, {"", "a.doc", "b.txt", "z", "sub/c"}, {"r.txt", "", "b.txt", "", ""}},
      {SortOrder::LeftName, false, {"z", "sub/c", "b.txt", "a.doc", ""}, {"", "", "b.txt", "", "r.txt"}},
      // Newest right file first; rows without a right file last.
      {SortOrder::RightTime, false, {"", "b.txt", "sub/c", "z", "a.doc"}, {"r.txt", "b.txt", "", "", ""}},
      // No extension first; equal extensions by path ascending, even descending.
      {SortOrder::LeftExtension, true, {"", "z", "sub/c", "a.doc", "b.txt"}, {"r.txt", "", "", "", "b.txt"}},
      {SortOrder::LeftExtension, false, {"b.txt", "a.doc", "", "z", "sub/c"}, {"b.txt", "", "r.txt", "", ""}},
  };
  for (const auto &c : cases) {
    auto grid = buildGrid(sample());
    SortGrid(grid, SortOrder::LeftTime, true, f); // start from a different order
    SortGrid(grid, c.order, c.ascending, f);
    EXPECT_EQ(column(grid, col::LeftName), c.left) << sortOrderText(c.order) << " " << c.ascending;
    EXPECT_EQ(column(grid, col::RightName), c.right) << sortOrderText(c.order) << " " << c.ascending;
  }
}

TEST(SortGrid, OriginalDescendingIsTheExactReverseAndMarksTravel) {
  DisplayFormat f;
  auto grid = buildGrid(sample());
  grid.row(0).setChecked(Side::Left, true); // a.doc
  const V build = column(grid, col::BuildNumber);
  SortGrid(grid, SortOrder::Original, false, f);
  V reversed(build.rbegin(), build.rend());
  EXPECT_EQ(column(grid, col::BuildNumber), reversed);
  EXPECT_TRUE(grid.row(grid.rowCount() - 1).leftChecked);
  SortGrid(grid, SortOrder::Original, true, f);
  EXPECT_EQ(column(grid, col::BuildNumber), build);
}

TEST(SortGrid, TiesContinueWithTheColumnsToTheRight) {
  DisplayFormat f;
  // Equal left sizes: the tie goes on to the time text (col 10), then the
  // extension, then the right side's name.
  auto grid = buildGrid({{1, "p", 7, 20240101000000}, {2, "p"}, {1, "q", 7, 20240101000000}, {2, "Q"},
                         {1, "o", 7, 20231231000000}});
  SortGrid(grid, SortOrder::LeftSize, true, f);
  // "1/1/2024" < "12/31/2023" as text; then right names "p" < "Q" ignoring case.
  EXPECT_EQ(column(grid, col::LeftName), (V{"p", "q", "o"}));
}

TEST(SortGrid, SingleOrEmptyRowStaysAsItIs) {
  DisplayFormat f;
  auto grid = buildGrid({});
  grid.applyDisplayFilter(DisplayFilter::AllFiles);
  SortGrid(grid, SortOrder::RightSize, false, f);
  EXPECT_EQ(grid.rowCount(), 1u);
}

TEST(ColumnRanks, OrderLikeTheCellTextsInEveryColumn) {
  // Ranks must agree with comparing the cell texts themselves (folded), in
  // every column and for several formats, including a date form whose
  // texts can be prefixes of each other ("1/1" and "1/11").
  DisplayFormat usual, prefixes, clock24, kb;
  prefixes.shortDateFormat = "d/m";
  clock24.longTimeFormat = "hh:nn:ss";
  kb.sizeInKB = true;
  std::vector<testsupport::FakeFile> files;
  std::uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  const char *const names[] = {"a.txt", "B.doc", "sub/c", "sub/D.TXT", "e", "x/y/f.tar.gz", "G.c", "h.C"};
  for (int i = 0; i < 160; ++i) {
    const long long day = 20240100 + (i % 3 == 0 ? 1 : next() % 28 + 1) + (next() % 2) * 1000;
    const long long tod = i % 5 == 0 ? 0 : (next() % 24) * 10000 + (next() % 60) * 100 + next() % 60;
    const std::string name = std::to_string(next() % 40) + names[next() % 8];
    files.push_back({int(next() % 2) + 1, name, static_cast<long long>(next() % 3000), day * 1000000 + tod,
                     next() % 3 == 0 ? faReadOnly : 0u});
  }
  const auto grid = buildGrid(files);
  for (const DisplayFormat &f : {usual, prefixes, clock24, kb}) {
    const CellFormatter cells(f);
    for (int c = 0; c < col::Count; ++c) {
      if (c == col::BuildNumber)
        continue; // numeric, not text
      const auto ranks = columnRanks(grid, c, cells);
      // A sort ranks the rows still tied into a table that still holds the
      // last column's ranks: every listed row is written anew.
      RowList odd;
      for (std::uint32_t r = 1; r < grid.rowCount(); r += 2)
        odd.push_back(r);
      RowRanks reused(grid.rowCount(), 987654321);
      columnRanks(grid, c, cells, odd, reused);
      for (const std::uint32_t a : odd)
        for (const std::uint32_t b : odd) {
          ASSERT_EQ(ranks[a] < ranks[b], reused[a] < reused[b]) << "column " << c << ", rows " << a << " and " << b;
          ASSERT_EQ(ranks[a] == ranks[b], reused[a] == reused[b]) << "column " << c << ", rows " << a << " and " << b;
        }
      for (std::size_t a = 0; a < grid.rowCount(); ++a)
        for (std::size_t b = a + 1; b < grid.rowCount(); ++b) {
          const std::string ta = grid.cellText(a, c, f), tb = grid.cellText(b, c, f);
          const int byText = compareFolded(ta, tb);
          const int byRank = ranks[a] < ranks[b] ? -1 : (ranks[a] > ranks[b] ? 1 : 0);
          ASSERT_EQ((byText > 0) - (byText < 0), byRank) << "column " << c << ": " << ta << " vs " << tb;
        }
    }
  }
}

namespace {
// The sort as the grid defines it, written plainly: cells compare as folded
// texts (the build number as a number) from the key column to the right;
// extension orders take the extension, then the path ascending, then the
// build order. Rows equal in every column keep their order.
std::vector<std::string> oracleOrder(const ComparisonGrid &grid, SortOrder order, bool ascending,
                                     const DisplayFormat &f) {
  std::vector<std::size_t> rows(grid.rowCount());
  for (std::size_t r = 0; r < rows.size(); ++r)
    rows[r] = r;
  const int key = sortKeyColumn(order);
  auto compareCells = [&](std::size_t a, std::size_t b, int c) {
    if (c == col::BuildNumber)
      return (grid.row(a).buildNumber > grid.row(b).buildNumber) - (grid.row(a).buildNumber < grid.row(b).buildNumber);
    const int byText = compareFolded(grid.cellText(a, c, f), grid.cellText(b, c, f));
    return (byText > 0) - (byText < 0);
  };
  if (order == SortOrder::LeftExtension || order == SortOrder::RightExtension) {
    const int path = key == col::LeftExt ? col::LeftPathKey : col::RightPathKey;
    std::stable_sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) {
      if (const int e = compareCells(a, b, key))
        return ascending ? e < 0 : e > 0;
      if (const int p = compareCells(a, b, path))
        return p < 0;
      return grid.row(a).buildNumber < grid.row(b).buildNumber;
    });
  } else {
    std::stable_sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) {
      for (int c = key; c < col::Count; ++c) {
        if (c == col::LeftCheck || c == col::Divider || c == col::RightCheck)
          continue;
        if (const int d = compareCells(a, b, c))
          return ascending ? d < 0 : d > 0;
      }
      return false;
    });
  }
  std::vector<std::string> builds;
  for (std::size_t r : rows)
    builds.push_back(grid.cellText(r, col::BuildNumber, f));
  return builds;
}
} // namespace

TEST(SortGrid, LargeGridsMatchThePlainSortInEveryOrder) {
  // 1,500 rows: runs of 256 rows or more go through the radix sort, in the
  // key column and in the long ties that few distinct sizes, times and
  // extensions leave for the columns to the right.
  std::vector<testsupport::FakeFile> files;
  std::uint32_t seed = 99;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  const char *const exts[] = {".txt", ".TXT", ".doc", "", ".tar.gz", ".c"};
  const char *const folders[] = {"", "sub/", "Sub/deep/", "x/"};
  for (int i = 0; i < 1500; ++i) {
    const std::string name = std::string(folders[next() % 4]) + (next() % 2 ? "f" : "F") +
                             std::to_string(next() % 700) + exts[next() % 6];
    const long long time = 20240101000000LL + (next() % 4) * 1000000 + (next() % 3) * 10000;
    const int side = static_cast<int>(next() % 3); // 0: both sides
    const long long size = static_cast<long long>(next() % 5) * 1000;
    if (side != 2)
      files.push_back({1, name, size, time});
    if (side != 1)
      files.push_back({2, name, side == 0 ? size + static_cast<long long>(next() % 2) : size, time});
  }
  DisplayFormat f;
  const auto unsorted = buildGrid(files);
  ASSERT_GE(unsorted.rowCount(), 1000u);
  for (int o = 0; o < kSortOrderCount; ++o)
    for (bool ascending : {true, false}) {
      const auto order = static_cast<SortOrder>(o);
      auto grid = unsorted;
      const auto expected = oracleOrder(grid, order, ascending, f);
      SortGrid(grid, order, ascending, f);
      EXPECT_EQ(column(grid, col::BuildNumber), expected) << sortOrderText(order) << (ascending ? " up" : " down");
    }
}
