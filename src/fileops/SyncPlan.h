// Planning a synchronize run: which rows copy their left file to the right
// and which their right file to the left. Nothing is ever deleted.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/ComparisonGrid.h"
#include "fileops/TransferFiles.h"

namespace brisvane::fileops {

enum class SyncFiles { MissingAndNewer = 0, MissingOnly = 1, NewerOnly = 2 };
enum class SyncDirection { LeftToRight = 0, RightToLeft = 1, Both = 2 };

struct SyncCounts {
  std::size_t leftToRight = 0;
  std::size_t rightToLeft = 0;
};

// Sets every row's two synchronize marks (clearing the others) and counts them.
// A file is newer when its time key is greater (at least one whole second).
SyncCounts PlanSynchronize(ComparisonGrid &grid, SyncFiles files, SyncDirection direction);
void ClearSyncMarks(ComparisonGrid &grid);

// The confirmation text of a plan ("This process will copy: " ... "Do you want to proceed?").
std::string SyncSummaryText(const SyncCounts &counts, const std::string &leftRoot, const std::string &rightRoot);

// The transfer of a row's `from` file to the other side: into the paired
// file's own name when there is one (whatever its letter case), else under
// the same relative name, expecting the target as the comparison showed it.
Transfer transferToOtherSide(const ComparisonGrid &grid, const GridRow &row, Side from, const std::string &leftRoot,
                             const std::string &rightRoot);

// What the comparison showed of a file (none: no file there).
FileState shownState(const FileRecord *record);

// The copies the marks ask for, in row order; within a row left to right first.
std::vector<Transfer> SyncTransfers(const ComparisonGrid &grid, const std::string &leftRoot,
                                    const std::string &rightRoot);

} // namespace brisvane::fileops
