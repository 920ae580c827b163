// The bulk selection commands: they set the check marks of the active side
// and leave the other side's marks alone. Each returns nothing; the caller
// recounts the active side's totals afterwards.
#pragma once

#include <string>
#include <vector>

#include "engine/ComparisonGrid.h"
#include "engine/DisplayFormat.h"

namespace brisvane {

enum class SelectionCommand {
  SelectAll, UnselectAll, ReverseSelection,
  SelectMatching, SelectDifferent, SelectDifferentSize, SelectDifferentDateTime,
  SelectNewer, SelectOlder
};

// The format is needed because "different size" compares the size texts as
// displayed (with sizes in KB, 1000 and 1010 bytes are both "1.0 KB").
void applySelection(ComparisonGrid &grid, Side activeSide, SelectionCommand command,
                    const DisplayFormat &format);

// Checks (never clears) the active side's box of every row whose relative
// name matches one of the masks.
void selectByMasks(ComparisonGrid &grid, Side activeSide, const std::vector<std::string> &masks);

} // namespace brisvane
