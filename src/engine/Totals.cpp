/*
 * Sums listed and checked files per side in doubles. UpdateTotals recounts from the grid's rows
 * through CountRow. CountCheckChange adjusts only the selected figures for one toggled box.
 */
#include "engine/Totals.h"

namespace brisvane {

void CountRow(SideTotals &t, const ComparisonGrid &grid, const GridRow &row, Side side) {
  const FileRecord *f = grid.file(row, side);
  if (!f)
    return;
  ++t.fileCount;
  t.byteTotal += static_cast<double>(f->size);
  if (row.checked(side)) {
    ++t.selectedCount;
    t.selectedBytes += static_cast<double>(f->size);
  }
}

void UpdateTotals(const ComparisonGrid &grid, Totals &totals, Side side) {
  // Built fresh and assigned whole, so a recount never adds to figures left from before.
  SideTotals t;
  for (const GridRow &row : grid.rows())
    CountRow(t, grid, row, side);
  totals.side(side) = t;
}

void UpdateTotals(const ComparisonGrid &grid, Totals &totals) {
  for (Side side : kBothSides)
    UpdateTotals(grid, totals, side);
}

void CountCheckChange(Totals &totals, Side side, std::int64_t fileSize, bool nowChecked) {
  SideTotals &t = totals.side(side);
  // Call this once for each real change of a box; a repeated call moves the figures away from what
  // a recount gives.
  t.selectedCount += nowChecked ? 1 : -1;
  t.selectedBytes += nowChecked ? static_cast<double>(fileSize) : -static_cast<double>(fileSize);
}

std::string totalsText(const SideTotals &t, const DisplayFormat &format) {
  return " " + std::to_string(t.fileCount) + " files; " + formatThousands(t.byteTotal, format) +
         " bytes;  Selected: " + std::to_string(t.selectedCount) + " files; " +
         formatThousands(t.selectedBytes, format) + " bytes";
}

} // namespace brisvane
