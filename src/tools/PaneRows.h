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

// Walks the rows of both panes in order, a run of rows at a time:
// sink.rows(leftNumber, leftKind, rightNumber, rightKind, count) stands for
// `count` rows whose numbers count up from the ones given (a number of 0, a
// placeholder, stays 0); sink.block() comes before the first rows of each
// change record. `changes` must be a change list between files of
// `lineCount1` lines and another, as TDiff builds it. With
// `differencesOnly` the unchanged lines are left out. The walk costs one
// step per change record, whatever the files' length.
template <class Sink>
void WalkPanes(std::size_t lineCount1, std::span<const ChangeRecord> changes, bool differencesOnly, Sink &sink) {
  std::size_t a = 0, b = 0; // the next line of file 1 and of file 2
  for (const ChangeRecord &c : changes) {
    const auto x = static_cast<std::size_t>(c.X), y = static_cast<std::size_t>(c.Y);
    const auto range = static_cast<std::size_t>(c.Range);
    if (!differencesOnly && x > a)
      sink.rows(a + 1, LineKind::Unchanged, b + 1, LineKind::Unchanged, x - a);
    b += x - a;
    sink.block();
    switch (c.Kind) {
    case ChangeKind::Add:
      if (range > 0)
        sink.rows(0, LineKind::Added, b + 1, LineKind::Added, range);
      a = x;
      b = y + range;
      break;
    case ChangeKind::Modify:
      if (range > 0)
        sink.rows(x + 1, LineKind::Modified, b + 1, LineKind::Modified, range);
      a = x + range;
      b = y + range;
      break;
    case ChangeKind::Delete:
      if (range > 0)
        sink.rows(x + 1, LineKind::Deleted, 0, LineKind::Deleted, range);
      a = x + range;
      break;
    }
  }
  if (!differencesOnly && a < lineCount1)
    sink.rows(a + 1, LineKind::Unchanged, b + 1, LineKind::Unchanged, lineCount1 - a);
}

// The rows of WalkPanes as two lists.
PaneRows BuildPanes(std::size_t lineCount1, std::size_t lineCount2, std::span<const ChangeRecord> changes,
                    bool differencesOnly);

} // namespace brisvane
