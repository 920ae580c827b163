#include "engine/Totals.h"

namespace brisvane {

namespace {
SideTotals countSide(const ComparisonGrid &grid, int side) {
  SideTotals t;
  for (const GridRow &row : grid.rows()) {
    const FileRecord *f = grid.file(row, side);
    if (!f)
      continue;
    ++t.fileCount;
    t.byteTotal += static_cast<double>(f->size);
    if (row.checked(side)) {
      ++t.selectedCount;
      t.selectedBytes += static_cast<double>(f->size);
    }
  }
  return t;
}
} // namespace

void UpdateTotals(const ComparisonGrid &grid, Totals &totals, int side) {
  if (side == 0 || side == 1)
    totals.left = countSide(grid, 1);
  if (side == 0 || side == 2)
    totals.right = countSide(grid, 2);
}

std::string totalsText(const SideTotals &t, const DisplayFormat &format) {
  return " " + std::to_string(t.fileCount) + " files; " + formatThousands(t.byteTotal, format) +
         " bytes;  Selected: " + std::to_string(t.selectedCount) + " files; " +
         formatThousands(t.selectedBytes, format) + " bytes";
}

} // namespace brisvane
