// The rows of the two panes of the text comparison window, built from the
// line counts of both files and the change list. Row r of the left pane
// faces row r of the right pane; both always have the same number of rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tools/ChangeRecords.h"

namespace brisvane {

enum class LineKind : std::uint8_t { Unchanged = 0, Added = 1, Deleted = 2, Modified = 3 };

struct PaneRow {
  // 1-based line number in the pane's file; 0 for an empty placeholder row.
  // The row shows line Number-1 of that file.
  std::uint32_t Number = 0;
  LineKind Kind = LineKind::Unchanged;

  bool operator==(const PaneRow &) const = default;
};

struct PaneRows {
  std::vector<PaneRow> Left;  // file 1
  std::vector<PaneRow> Right; // file 2
  // The first row of each change record's block.
  std::vector<std::size_t> BlockRows;
};

// `changes` must be a change list between files of `lineCount1` and
// `lineCount2` lines, as TDiff builds it. With `differencesOnly` the
// unchanged lines are left out.
PaneRows BuildPanes(std::size_t lineCount1, std::size_t lineCount2, std::span<const ChangeRecord> changes,
                    bool differencesOnly);

} // namespace brisvane
