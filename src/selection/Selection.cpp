/*
 * Runs a bulk selection command or a mask selection over a stretch of rows, changing only the
 * active side's check box and counting that side's totals in the same pass. The whole-grid
 * overloads pass a slice over every row, starting from zero counts. Rows with no file on the
 * active side are neither changed nor counted.
 */
#include "selection/Selection.h"

#include "selection/WildcardMatch.h"

namespace brisvane {

SideTotals applySelection(ComparisonGrid &grid, Side side, SelectionCommand command, const DisplayFormat &format) {
  // One slice covering every row, so the result is the whole grid's totals.
  return applySelection(grid, side, command, format, {.first = 0, .end = grid.rowCount(), .countedBefore = {}});
}

SideTotals applySelection(ComparisonGrid &grid, Side side, SelectionCommand command, const DisplayFormat &format,
                          const RowSlice &slice) {
  // Starting from the count carried by earlier slices lets the last slice return the grid's
  // totals.
  SideTotals totals = slice.countedBefore;
  for (std::size_t r = slice.first; r < slice.end; ++r) {
    GridRow &row = grid.row(r);
    if (!row.hasFile(side))
      continue; // no check box on this side
    // A row has equal names exactly when it pairs a file of each side.
    const bool pair = row.isPair();
    switch (command) {
    case SelectionCommand::SelectAll: row.setChecked(side, true); break;
    case SelectionCommand::UnselectAll: row.setChecked(side, false); break;
    case SelectionCommand::ReverseSelection: row.setChecked(side, !row.checked(side)); break;
    case SelectionCommand::SelectMatching: row.setChecked(side, pair); break;
    case SelectionCommand::SelectDifferent: row.setChecked(side, !pair); break;
    case SelectionCommand::SelectDifferentSize:
      // Sizes are compared as formatted texts, so 1000 and 1010 bytes both shown as "1.0 KB" count
      // as equal; rows that are not pairs keep their mark.
      if (pair)
        row.setChecked(side, formatSize(grid.file(row, Side::Left)->size, format) !=
                                 formatSize(grid.file(row, Side::Right)->size, format));
      break;
    case SelectionCommand::SelectDifferentDateTime:
      if (pair)
        row.setChecked(side, timesDiffer(grid, row));
      break;
    case SelectionCommand::SelectNewer:
    case SelectionCommand::SelectOlder:
      if (pair) {
        const int newer = newerSide(grid, row); // >0 left newer
        // Flipping the sign gives the active side's view: with the left newer (newer > 0) and the
        // right side active, activeNewer is negative, so SelectOlder checks the row and
        // SelectNewer clears it.
        const int activeNewer = side == Side::Left ? newer : -newer;
        row.setChecked(side, command == SelectionCommand::SelectNewer ? activeNewer > 0 : activeNewer < 0);
      }
      break;
    }
    // Counted after the change, so the totals reflect the new marks.
    CountRow(totals, grid, row, side);
  }
  return totals;
}

SideTotals selectByMasks(ComparisonGrid &grid, Side side, const std::vector<std::string> &masks) {
  return selectByMasks(grid, side, masks, {.first = 0, .end = grid.rowCount(), .countedBefore = {}});
}

SideTotals selectByMasks(ComparisonGrid &grid, Side side, const std::vector<std::string> &masks,
                         const RowSlice &slice) {
  SideTotals totals = slice.countedBefore;
  for (std::size_t r = slice.first; r < slice.end; ++r) {
    GridRow &row = grid.row(r);
    const FileRecord *f = grid.file(row, side);
    if (!f)
      continue;
    // Stops at the first matching mask; a row matching none keeps its current mark, and an empty
    // mask list changes nothing but still counts.
    for (const std::string &mask : masks)
      if (WildcardMatch(f->fileName(), mask)) {
        row.setChecked(side, true);
        break;
      }
    CountRow(totals, grid, row, side);
  }
  return totals;
}

} // namespace brisvane
