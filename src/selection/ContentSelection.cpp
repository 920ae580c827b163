/*
 * Collects every row that pairs a file on each side into parallel vectors holding the row index,
 * its build number and the pair itself. Content verdicts computed later are written back only onto
 * rows that are still where they were. Pair progress and the count of unreadable pairs are also
 * turned into status texts.
 */
#include "selection/ContentSelection.h"

namespace brisvane {

ContentPairs contentPairsOf(const ComparisonGrid &grid) {
  ContentPairs out;
  // Holding the table's shared pointer keeps the FilePair names valid and lets
  // applyContentVerdicts tell whether the grid was refilled since.
  out.table = grid.sharedTable();
  for (std::size_t r = 0; r < grid.rowCount(); ++r) {
    const GridRow &row = grid.row(r);
    // The left and right files are read without a check, so rows taken here must have a file on
    // each side.
    if (!row.isPair())
      continue;
    const FileRecord *left = grid.file(row, Side::Left), *right = grid.file(row, Side::Right);
    out.rows.push_back(r);
    out.buildNumbers.push_back(row.buildNumber);
    out.pairs.push_back({left->fileName(), right->fileName(), left->size, right->size});
  }
  return out;
}

void applyContentVerdicts(ComparisonGrid &grid, Side side, const ContentPairs &pairs,
                          const std::vector<PairContent> &verdicts) {
  // A grid refilled since contentPairsOf holds another table, so none of the verdicts apply.
  if (grid.sharedTable() != pairs.table)
    return;
  for (std::size_t i = 0; i < pairs.rows.size() && i < verdicts.size(); ++i) {
    const std::size_t r = pairs.rows[i];
    if (r >= grid.rowCount() || grid.row(r).buildNumber != pairs.buildNumbers[i])
      continue;
    // Anything other than Different, including unreadable, clears the box.
    grid.row(r).setChecked(side, verdicts[i] == PairContent::Different);
  }
}

std::string contentProgressText(const PairProgress &progress, const DisplayFormat &format) {
  // Whole megabytes of 1,000,000 bytes, divided before the cast: 2,999,999 bytes show as 2 MB.
  const auto megabytes = static_cast<double>(progress.bytesRead / 1'000'000);
  return " Checking contents: " + formatThousands(static_cast<double>(progress.pairsDone), format) + " of " +
         formatThousands(static_cast<double>(progress.pairCount), format) + " pairs, " +
         formatThousands(megabytes, format) + " MB";
}

std::string unreadablePairsText(std::size_t count, const DisplayFormat &format) {
  return " " + formatThousands(static_cast<double>(count), format) + (count == 1 ? " pair" : " pairs") +
         " could not be read";
}

} // namespace brisvane
