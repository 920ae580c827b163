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

// Recounts one side; the other side keeps its values.
void UpdateTotals(const ComparisonGrid &grid, Totals &totals, Side side);
// Recounts both sides.
void UpdateTotals(const ComparisonGrid &grid, Totals &totals);

// " %d files; %.0n bytes;  Selected: %d files; %.0n bytes"
std::string totalsText(const SideTotals &t, const DisplayFormat &format);

} // namespace brisvane
