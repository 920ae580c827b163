// Sorting the grid rows by a key column of either side, both ways, or back
// to the build order. Cells compare as texts with A-Z folded (the build
// number as a number, empty cells smallest); ties continue with the columns
// to the right, as the grid's multi-column sort does.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ComparisonGrid.h"

namespace brisvane {

// Entries of the sort box, by position.
enum class SortOrder : int {
  Original = 0, LeftPath, LeftName, LeftExtension, LeftSize, LeftTime,
  RightPath, RightName, RightExtension, RightSize, RightTime
};
constexpr int kSortOrderCount = 11;
const char *sortOrderText(SortOrder order);
// The grid column that is the order's first key.
int sortKeyColumn(SortOrder order);

void SortGrid(ComparisonGrid &grid, SortOrder order, bool ascending, const DisplayFormat &format);

// SortGrid in two steps, so a window can do the work on a worker thread and
// only swap the rows in on its own: the row numbers in sorted order and the
// rows copied into that order (reads the rows, writes none); then the
// copies put in place of the rows, which needs no walk over them.
struct RowOrder {
  std::vector<std::uint32_t> rows; // row numbers in their sorted order
  GridRows sorted;                 // the rows in that order; holds the old rows afterwards
};
RowOrder sortedRowOrder(const ComparisonGrid &grid, SortOrder order, bool ascending, const DisplayFormat &format);
void applyRowOrder(ComparisonGrid &grid, RowOrder &order);

} // namespace brisvane
