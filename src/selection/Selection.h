// The bulk selection commands: they set the check marks of the active side
// and leave the other side's marks alone. Each returns the active side's
// totals, counted in the same pass over the rows.
#pragma once

#include <string>
#include <vector>

#include "engine/ComparisonGrid.h"
#include "engine/DisplayFormat.h"
#include "engine/Totals.h"

namespace brisvane {

enum class SelectionCommand {
  SelectAll, UnselectAll, ReverseSelection,
  SelectMatching, SelectDifferent, SelectDifferentSize, SelectDifferentDateTime,
  SelectNewer, SelectOlder
};

// A stretch of rows [first, end) and the active side's totals counted over
// the rows before it: a command run in slices carries its count from one
// slice to the next, and the last slice returns the whole grid's totals.
struct RowSlice {
  std::size_t first = 0, end = 0;
  SideTotals countedBefore;
};

// The format is needed because "different size" compares the size texts as
// displayed (with sizes in KB, 1000 and 1010 bytes are both "1.0 KB").
SideTotals applySelection(ComparisonGrid &grid, Side activeSide, SelectionCommand command,
                          const DisplayFormat &format);
SideTotals applySelection(ComparisonGrid &grid, Side activeSide, SelectionCommand command,
                          const DisplayFormat &format, const RowSlice &slice);

// Checks (never clears) the active side's box of every row whose relative
// name matches one of the masks.
SideTotals selectByMasks(ComparisonGrid &grid, Side activeSide, const std::vector<std::string> &masks);
SideTotals selectByMasks(ComparisonGrid &grid, Side activeSide, const std::vector<std::string> &masks,
                         const RowSlice &slice);

} // namespace brisvane
