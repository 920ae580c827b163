// "Select Different Content": the pairs of a grid whose contents are
// compared, and the marks the verdicts give the active side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ComparisonGrid.h"
#include "tools/PairContents.h"

namespace brisvane {

// Every row with a file on both sides, in grid order. The names point into
// the grid's table, which the object keeps alive.
struct ContentPairs {
  std::shared_ptr<const FileTable> table;
  std::vector<std::size_t> rows;          // grid row of each pair
  std::vector<std::uint32_t> buildNumbers; // to find the row again
  std::vector<FilePair> pairs;
};

ContentPairs contentPairsOf(const ComparisonGrid &grid);

// Checks the active side's box where the contents differ and clears it where
// they are identical or could not be read. Rows with one file keep their
// marks, as does the other side. Rows no longer where they were (the grid
// was refilled or sorted meanwhile) are left alone.
void applyContentVerdicts(ComparisonGrid &grid, Side activeSide, const ContentPairs &pairs,
                          const std::vector<PairContent> &verdicts);

// " Checking contents: n of m pairs, x MB"
std::string contentProgressText(const PairProgress &progress, const DisplayFormat &format);
// " k pairs could not be read"
std::string unreadablePairsText(std::size_t count, const DisplayFormat &format);

} // namespace brisvane
