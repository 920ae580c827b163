// The mask matcher, its tokenizer and the bulk selection commands.
#include <gtest/gtest.h>

#include "selection/Selection.h"
#include "selection/WildcardMatch.h"
#include "support/GridBuilder.h"

using namespace brisvane;
using testsupport::buildGrid;

namespace {

// The totals a command counts in its own pass are the recount's.
void expectRecounted(const ComparisonGrid &grid, Side side, const SideTotals &counted) {
  Totals recount;
  // Recounts only the given side from the marks now in the grid.
  UpdateTotals(grid, recount, side);
  const SideTotals &t = recount.side(side);
  EXPECT_EQ(counted.fileCount, t.fileCount);
  EXPECT_EQ(counted.byteTotal, t.byteTotal);
  EXPECT_EQ(counted.selectedCount, t.selectedCount);
  EXPECT_EQ(counted.selectedBytes, t.selectedBytes);
}

} // namespace

// '*' also matches '/', matching ignores case, and '?' needs one character. An empty name or an
// empty mask never matches. "x.txtx.txt" needs a retry after the first ".txt" fails to end the
// name.
TEST(WildcardMatch, MatchesWithBacktracking) {
  const struct {
    const char *name, *mask;
    bool match;
  } cases[] = {
      {"a.txt", "*.txt", true},       {"sub/file.txt", "*.txt", true}, {"a.b.txt", "*.txt", true},
      {"a.txt.txt", "*.txt", true},   {"x.txtx.txt", "*.txt", true},   {"A.TXT.BAK", "*.txt", false},
      {"aaab", "*aab", true},         {"sub/file.txt", "f*.txt", false}, {"test1.txt", "test?.txt", true},
      {"test.txt", "test?.txt", false}, {"abc", "abc?", false},        {"a", "*?", true},
      {"test.txt", "TEST.TXT", true}, {"", "*", false},                {"a", "", false},
      {"abc", "a*c*", true},          {"ab", "a**b", true},            {"mississippi", "m*iss*ppi", true},
      {"mississippi", "m*iss*x", false}, {"\xc3\xa4.txt", "?*.TXT", true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(WildcardMatch(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

TEST(NextToken, SplitsOutsideQuotesAndEndsWithZero) {
  // Positions start at 1. After a token, p points past its separator, at 3 for "a;b", and it
  // becomes 0 once the last token is taken. A separator inside quotes stays in the token, quotes
  // included. A start past the end, or an empty separator set, gives "" and 0.
  int p = 1;
  EXPECT_EQ(NextToken("a;b", ";", p), "a");
  EXPECT_EQ(p, 3);
  EXPECT_EQ(NextToken("a;b", ";", p), "b");
  EXPECT_EQ(p, 0);
  p = 1;
  EXPECT_EQ(NextToken("\"a;b\";c", ";", p), "\"a;b\"");
  p = 5;
  EXPECT_EQ(NextToken("abc", ";", p), "");
  EXPECT_EQ(p, 0);
  p = 1;
  EXPECT_EQ(NextToken("abc", "", p), "");
  EXPECT_EQ(p, 0);
}

TEST(SelectionMasks, CommasSemicolonsBlanksAndEmptyPieces) {
  // Commas and semicolons both split and the blank after a comma is dropped, while ";;" leaves an
  // empty piece.
  EXPECT_EQ(splitSelectionMasks("*.txt, *.doc;;*.bak"),
            (std::vector<std::string>{"*.txt", "*.doc", "", "*.bak"}));
  EXPECT_EQ(splitSelectionMasks("\"a;b\""), (std::vector<std::string>{"\"a;b\""}));
}

namespace {
// "both" differs by 10 bytes and one second, with the right side newer. "newer" has its left side
// a day newer and equal sizes. lonly and ronly have one side each.
std::vector<testsupport::FakeFile> pairs() {
  return {{1, "both", 1000, 20240101100000}, {2, "both", 1010, 20240101100001},
          {1, "newer", 5, 20240102100000},   {2, "newer", 5, 20240101100000},
          {1, "lonly", 1},                   {2, "ronly", 1}};
}
// One flag per row, in grid order, for the given side.
std::vector<bool> marks(const ComparisonGrid &g, Side side) {
  std::vector<bool> out;
  for (const auto &row : g.rows())
    out.push_back(row.checked(side));
  return out;
}
} // namespace

TEST(SelectionCommands, ActOnTheActiveSideOnly) {
  // rows: both, lonly, newer, ronly
  DisplayFormat f;
  using B = std::vector<bool>;
  // Traces: SelectMatching marks both pairs and clears lonly, while SelectDifferent does the
  // reverse. SelectNewer on the left marks only "newer"; on the right it marks only "both". A row
  // with no file on a side is never marked there.
  const struct {
    SelectionCommand command;
    Side side;
    B before, after;
  } cases[] = {
      {SelectionCommand::SelectAll, Side::Right, {0, 0, 0, 0}, {1, 0, 1, 1}},
      {SelectionCommand::ReverseSelection, Side::Left, {1, 0, 0, 0}, {0, 1, 1, 0}},
      {SelectionCommand::SelectMatching, Side::Left, {0, 1, 0, 0}, {1, 0, 1, 0}},
      {SelectionCommand::SelectDifferent, Side::Left, {1, 0, 0, 0}, {0, 1, 0, 0}},
      // Size texts differ (1,000 vs 1,010); the one-sided row keeps its mark.
      {SelectionCommand::SelectDifferentSize, Side::Left, {0, 1, 1, 0}, {1, 1, 0, 0}},
      // 10:00:00 vs 10:00:01 are different keys.
      {SelectionCommand::SelectDifferentDateTime, Side::Left, {0, 0, 0, 0}, {1, 0, 1, 0}},
      {SelectionCommand::SelectNewer, Side::Left, {1, 0, 0, 0}, {0, 0, 1, 0}},
      {SelectionCommand::SelectOlder, Side::Left, {0, 0, 1, 0}, {1, 0, 0, 0}},
      {SelectionCommand::SelectNewer, Side::Right, {0, 0, 0, 0}, {1, 0, 0, 0}},
  };
  for (const auto &c : cases) {
    auto grid = buildGrid(pairs());
    for (std::size_t r = 0; r < c.before.size(); ++r)
      grid.row(r).setChecked(c.side, c.before[r]);
    const auto otherBefore = marks(grid, otherSide(c.side));
    // The returned totals are counted in the command's own pass and must equal a fresh recount.
    const SideTotals counted = applySelection(grid, c.side, c.command, f);
    EXPECT_EQ(marks(grid, c.side), c.after) << int(c.command) << " side " << sideNumber(c.side);
    EXPECT_EQ(marks(grid, otherSide(c.side)), otherBefore);
    expectRecounted(grid, c.side, counted);

    // The same a row at a time, the count carried from slice to slice.
    auto sliced = buildGrid(pairs());
    for (std::size_t r = 0; r < c.before.size(); ++r)
      sliced.row(r).setChecked(c.side, c.before[r]);
    SideTotals carried;
    for (std::size_t r = 0; r < sliced.rowCount(); ++r)
      carried = applySelection(sliced, c.side, c.command, f, {.first = r, .end = r + 1, .countedBefore = carried});
    EXPECT_EQ(marks(sliced, c.side), c.after) << int(c.command) << " in slices";
    expectRecounted(sliced, c.side, carried);
  }
}

TEST(SelectionCommands, SizesThatLookEqualInKilobytesAreNotDifferent) {
  // Sizes are compared by their shown text, so 1000 and 1010 bytes, which look equal in KB, are
  // not different and row 0 stays unmarked.
  DisplayFormat kb;
  kb.sizeInKB = true;
  auto grid = buildGrid(pairs());
  applySelection(grid, Side::Left, SelectionCommand::SelectDifferentSize, kb);
  EXPECT_FALSE(grid.row(0).leftChecked);
}

TEST(SelectionCommands, ByMasksOnlyAddsMarks) {
  // Rows sort as a.txt, b.doc, c.txt, sub/file.txt, so row 1 is b.doc.
  auto grid = buildGrid({{1, "a.txt"}, {1, "sub/file.txt"}, {1, "b.doc"}, {2, "c.txt"}});
  grid.row(1).setChecked(Side::Left, true); // b.doc
  // The empty pieces from ";;" add no mark. b.doc keeps its earlier mark, and c.txt has no left
  // file to mark.
  expectRecounted(grid, Side::Left, selectByMasks(grid, Side::Left, splitSelectionMasks("*.txt;;")));
  // rows: a.txt, b.doc, c.txt (right only), sub/file.txt
  EXPECT_EQ(marks(grid, Side::Left), (std::vector<bool>{true, true, false, true}));
  EXPECT_EQ(marks(grid, Side::Right), (std::vector<bool>{false, false, false, false}));
}
