// The totals under the grid: per side, the files listed, their bytes, and
// how many of them are checked with their bytes.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ComparisonGrid.h"

namespace brisvane {

struct SideTotals {
  std::int32_t fileCount = 0;
  double byteTotal = 0;
  std::int32_t selectedCount = 0;
  double selectedBytes = 0;
};

struct Totals {
  SideTotals left, right;
  SideTotals &side(Side s) { return s == Side::Left ? left : right; }
  const SideTotals &side(Side s) const { return s == Side::Left ? left : right; }
};

// Counts a row's file of a side, when it has one, into t.
void CountRow(SideTotals &t, const ComparisonGrid &grid, const GridRow &row, Side side);
// Recounts one side; the other side keeps its values.
void UpdateTotals(const ComparisonGrid &grid, Totals &totals, Side side);
// Recounts both sides.
void UpdateTotals(const ComparisonGrid &grid, Totals &totals);
// One check box of a side turned on or off: its file joins or leaves the
// selected figures, as a recount would have them (the byte sums hold whole
// numbers, exact in a double up to 2^53), without walking every row.
void CountCheckChange(Totals &totals, Side side, std::int64_t fileSize, bool nowChecked);

// " %d files; %.0n bytes;  Selected: %d files; %.0n bytes"
std::string totalsText(const SideTotals &t, const DisplayFormat &format);

} // namespace brisvane
