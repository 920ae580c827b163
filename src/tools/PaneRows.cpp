/*
 * Collects the rows that WalkPanes reports into the two pane lists and the block starts.
 * PaneBuilder is the sink, and BuildPanes reserves room, runs the walk, then moves the result out.
 */
#include "tools/PaneRows.h"

#include <algorithm>

namespace brisvane {

namespace {

class PaneBuilder {
public:
  void rows(std::size_t left, LineKind leftKind, std::size_t right, LineKind rightKind, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      // A number of 0 marks a placeholder and stays 0. Otherwise numbers count up, so left 5 with
      // count 3 gives 5, 6, 7.
      rows_.Left.push_back({static_cast<std::uint32_t>(left == 0 ? 0 : left + i), leftKind});
      rows_.Right.push_back({static_cast<std::uint32_t>(right == 0 ? 0 : right + i), rightKind});
    }
  }
  // Runs before the record's first rows, so the current row count is the index of its first row.
  void block() { rows_.BlockRows.push_back(rows_.Left.size()); }
  void reserve(std::size_t rows, std::size_t blocks) {
    rows_.Left.reserve(rows);
    rows_.Right.reserve(rows);
    rows_.BlockRows.reserve(blocks);
  }
  PaneRows take() { return std::move(rows_); }

private:
  PaneRows rows_;
};

} // namespace

PaneRows BuildPanes(std::size_t lineCount1, std::size_t lineCount2, std::span<const ChangeRecord> changes,
                    bool differencesOnly) {
  PaneBuilder panes;
  // Without unchanged rows the size is unknown, so nothing is reserved for rows.
  panes.reserve(differencesOnly ? 0 : std::max(lineCount1, lineCount2), changes.size());
  WalkPanes(lineCount1, changes, differencesOnly, panes);
  return panes.take();
}

} // namespace brisvane
