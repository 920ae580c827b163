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
  SideTotals &side(int s) { return s == 1 ? left : right; }
  const SideTotals &side(int s) const { return s == 1 ? left : right; }
};

// Recounts side 1, side 2, or both when side is 0; the other side keeps its values.
void UpdateTotals(const ComparisonGrid &grid, Totals &totals, int side);

// " %d files; %.0n bytes;  Selected: %d files; %.0n bytes"
std::string totalsText(const SideTotals &t, const DisplayFormat &format);

} // namespace brisvane
