#include "fileops/SyncPlan.h"

#include "engine/PathForm.h"

namespace brisvane::fileops {

SyncCounts PlanSynchronize(ComparisonGrid &grid, SyncFiles files, SyncDirection direction) {
  const bool missing = files != SyncFiles::NewerOnly;
  const bool newer = files != SyncFiles::MissingOnly;
  const bool toRight = direction != SyncDirection::RightToLeft;
  const bool toLeft = direction != SyncDirection::LeftToRight;
  SyncCounts counts;
  for (GridRow &row : grid.rows()) {
    const bool left = row.hasFile(Side::Left), right = row.hasFile(Side::Right);
    const int newerOne = newerSide(grid, row);
    row.syncLeftToRight = toRight && ((missing && left && !right) || (newer && newerOne > 0));
    row.syncRightToLeft = toLeft && ((missing && right && !left) || (newer && newerOne < 0));
    counts.leftToRight += row.syncLeftToRight;
    counts.rightToLeft += row.syncRightToLeft;
  }
  return counts;
}

void ClearSyncMarks(ComparisonGrid &grid) {
  for (GridRow &row : grid.rows())
    row.syncLeftToRight = row.syncRightToLeft = false;
}

std::string SyncSummaryText(const SyncCounts &counts, const std::string &leftRoot, const std::string &rightRoot) {
  std::string text = "This process will copy: \n\n";
  if (counts.leftToRight > 0)
    text += std::to_string(counts.leftToRight) + " files\nFrom " + leftRoot + " To " + rightRoot + "\n\n";
  if (counts.rightToLeft > 0)
    text += std::to_string(counts.rightToLeft) + " files\nFrom " + rightRoot + " To " + leftRoot + "\n\n";
  return text + "Do you want to proceed?";
}

std::vector<Transfer> SyncTransfers(const ComparisonGrid &grid, const std::string &leftRoot,
                                    const std::string &rightRoot) {
  std::vector<Transfer> transfers;
  for (const GridRow &row : grid.rows()) {
    if (row.syncLeftToRight && row.hasFile(Side::Left)) {
      const std::string_view name = grid.file(row, Side::Left)->fileName();
      transfers.push_back({leftRoot + std::string(name), rightRoot + std::string(pathPart(name))});
    }
    if (row.syncRightToLeft && row.hasFile(Side::Right)) {
      const std::string_view name = grid.file(row, Side::Right)->fileName();
      transfers.push_back({rightRoot + std::string(name), leftRoot + std::string(pathPart(name))});
    }
  }
  return transfers;
}

} // namespace brisvane::fileops
