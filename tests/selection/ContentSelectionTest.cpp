// "Select Different Content" on grid rows: which rows are pairs, and the
// marks the verdicts give.
#include <gtest/gtest.h>

#include "selection/ContentSelection.h"
#include "support/GridBuilder.h"

using namespace brisvane;
using testsupport::buildGrid;

// The first four files make pairs, one with names that differ only in case; the last two are
// one-sided, which gives six rows.
TEST(ContentSelection, VerdictsSetOnlyTheActiveSideOfPairs) {
  ComparisonGrid grid = buildGrid({{1, "a.txt", 5},
                                   {2, "A.TXT", 5},
                                   {1, "b.txt", 5},
                                   {2, "b.txt", 5},
                                   {1, "c.txt", 5},
                                   {2, "c.txt", 5},
                                   {1, "d.txt", 3},
                                   {2, "d.txt", 4},
                                   {1, "left-only.txt"},
                                   {2, "right-only.txt"}});
  ASSERT_EQ(grid.rowCount(), 6u);
  for (GridRow &row : grid.rows()) {
    row.setChecked(Side::Left, true);
    row.setChecked(Side::Right, true);
  }
  // Row 0 starts unmarked on the left so that a Different verdict can be seen adding a mark.
  grid.row(0).setChecked(Side::Left, false);

  // Only rows with both sides become pairs; rows holds each pair's grid index, in grid order.
  const ContentPairs pairs = contentPairsOf(grid);
  ASSERT_EQ(pairs.pairs.size(), 4u);
  EXPECT_EQ(pairs.rows, (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(pairs.pairs[0].left, "a.txt");
  EXPECT_EQ(pairs.pairs[0].right, "A.TXT");
  EXPECT_EQ(pairs.pairs[3].leftSize, 3);
  EXPECT_EQ(pairs.pairs[3].rightSize, 4);

  // Verdicts go in pair order: Different marks the left side, while Identical and Unreadable clear
  // it. One-sided rows and every right mark stay as they were, and the left-only row has no right
  // mark to begin with.
  applyContentVerdicts(grid, Side::Left, pairs,
                       {PairContent::Different, PairContent::Identical, PairContent::Unreadable,
                        PairContent::Different});
  std::vector<bool> left, right;
  for (const GridRow &row : grid.rows()) {
    left.push_back(row.checked(Side::Left));
    right.push_back(row.checked(Side::Right));
  }
  EXPECT_EQ(left, (std::vector<bool>{true, false, false, true, true, false}));
  EXPECT_EQ(right, (std::vector<bool>{true, true, true, true, false, true}));

  // Verdicts for a grid that has been refilled since are not applied.
  ComparisonGrid refilled = buildGrid({{1, "a.txt", 5}, {2, "a.txt", 5}});
  applyContentVerdicts(refilled, Side::Left, pairs, {PairContent::Different});
  EXPECT_FALSE(refilled.row(0).checked(Side::Left));
}

TEST(ContentSelection, StatusTexts) {
  const DisplayFormat format;
  // Counts get grouping commas; 12,999,999 bytes comes out as 12 MB.
  EXPECT_EQ(contentProgressText({1234, 5000, 12'999'999}, format), " Checking contents: 1,234 of 5,000 pairs, 12 MB");
  EXPECT_EQ(unreadablePairsText(3, format), " 3 pairs could not be read");
  // A count of one takes the singular "pair".
  EXPECT_EQ(unreadablePairsText(1, format), " 1 pair could not be read");
}
