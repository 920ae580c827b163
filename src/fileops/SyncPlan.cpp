/*
 * Turns a comparison grid into a synchronize plan and then into copy jobs. PlanSynchronize sets
 * the two marks on every row and counts them, SyncSummaryText builds the question from those
 * counts, and SyncTransfers reads the marks back into Transfer records through
 * transferToOtherSide. The marks are the state shared between these steps, so planning must run
 * before the transfers are built.
 */
#include "fileops/SyncPlan.h"

#include "engine/PathForm.h"

namespace brisvane::fileops {

SyncCounts PlanSynchronize(ComparisonGrid &grid, SyncFiles files, SyncDirection direction) {
  // MissingAndNewer leaves both kinds on and Both leaves both directions on; each other value
  // turns one of them off.
  const bool missing = files != SyncFiles::NewerOnly;
  const bool newer = files != SyncFiles::MissingOnly;
  const bool toRight = direction != SyncDirection::RightToLeft;
  const bool toLeft = direction != SyncDirection::LeftToRight;
  SyncCounts counts;
  for (GridRow &row : grid.rows()) {
    const bool left = row.hasFile(Side::Left), right = row.hasFile(Side::Right);
    // A positive result marks a left-to-right copy and a negative one a right-to-left copy; zero
    // marks neither.
    const int newerOne = newerSide(grid, row);
    // Both marks are assigned on every row, so marks from an earlier plan are cleared; for
    // example, MissingOnly with Both marks a row with only a left file left to right.
    row.syncLeftToRight = toRight && ((missing && left && !right) || (newer && newerOne > 0));
    row.syncRightToLeft = toLeft && ((missing && right && !left) || (newer && newerOne < 0));
    // A true mark adds 1 and a false one adds 0.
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

FileState shownState(const FileRecord *record) {
  if (!record)
    return {};
  return {true, record->size, record->time};
}

Transfer transferToOtherSide(const ComparisonGrid &grid, const GridRow &row, Side from, const std::string &leftRoot,
                             const std::string &rightRoot) {
  const Side to = otherSide(from);
  // The source record is dereferenced below, so callers pass only a side that holds a file.
  const FileRecord *source = grid.file(row, from);
  const FileRecord *target = grid.file(row, to);
  Transfer transfer;
  transfer.source = (from == Side::Left ? leftRoot : rightRoot) + std::string(source->fileName());
  transfer.targetRoot = to == Side::Left ? leftRoot : rightRoot;
  transfer.targetName = std::string(target ? target->fileName() : source->fileName());
  // With no target record the expected state has exists false, so the copy expects nothing to be
  // at the target.
  transfer.expected = shownState(target);
  return transfer;
}

std::vector<Transfer> SyncTransfers(const ComparisonGrid &grid, const std::string &leftRoot,
                                    const std::string &rightRoot) {
  std::vector<Transfer> transfers;
  for (const GridRow &row : grid.rows()) {
    // This checks hasFile because transferToOtherSide needs a file on the from side.
    if (row.syncLeftToRight && row.hasFile(Side::Left))
      transfers.push_back(transferToOtherSide(grid, row, Side::Left, leftRoot, rightRoot));
    if (row.syncRightToLeft && row.hasFile(Side::Right))
      transfers.push_back(transferToOtherSide(grid, row, Side::Right, leftRoot, rightRoot));
  }
  return transfers;
}

} // namespace brisvane::fileops
