// Sorting the grid rows by a key column of either side, both ways, or back
// to the build order. Rows are compared on typed keys; ties continue with
// the columns to the right, as the grid's multi-column sort does.
#pragma once

#include "engine/CellFormatter.h"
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

// Compares one column of two rows the way the sort does (case-insensitive
// text, numeric for the build number, empty cells smallest).
int compareColumn(const ComparisonGrid &grid, const GridRow &a, const GridRow &b, int column,
                  const CellFormatter &cells);

} // namespace brisvane
