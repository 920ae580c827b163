// The rows of a comparison: one row per relative name, pairing the left and
// the right file of that name. Rows hold typed references into the file
// table; every cell text is produced on request (cellText).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "engine/DisplayFormat.h"
#include "engine/FileTable.h"
#include "engine/GridLayout.h"
#include "engine/LargePages.h"
#include "engine/Side.h"

namespace brisvane {

struct GridRow {
  std::int32_t left = -1;  // index of the left file's table record, -1 when none
  std::int32_t right = -1; // same for the right file
  std::uint32_t buildNumber = 0;
  bool leftChecked = false;
  bool rightChecked = false;
  bool syncLeftToRight = false; // synchronize marks
  bool syncRightToLeft = false;

  std::int32_t record(Side side) const { return side == Side::Left ? left : right; }
  bool hasFile(Side side) const { return record(side) >= 0; }
  bool isPair() const { return left >= 0 && right >= 0; }
  bool checked(Side side) const { return side == Side::Left ? leftChecked : rightChecked; }
  // Only a side that has a file has a check box; others ignore the change.
  void setChecked(Side side, bool on) {
    if (hasFile(side))
      (side == Side::Left ? leftChecked : rightChecked) = on;
  }
};

// A grid's rows; big ones in large pages (a million rows are 16 MB).
using GridRows = std::vector<GridRow, LargeAllocator<GridRow>>;

// Display filter positions. AllDifferences comes last so that stored
// positions of the others keep their meaning.
enum class DisplayFilter : int {
  AllFiles = 0, MatchingNames, DifferentNames, DifferentSize, DifferentDateTime, LeftNewer, RightNewer,
  AllDifferences
};
constexpr int kDisplayFilterCount = 8;
const char *displayFilterText(DisplayFilter filter);

// How a cell is painted.
enum class CellColour { Default, Divider, SizeDiffers, Newer, Older };

// Called with how much of the rows is made: -1 before the first, then 0..100.
using PercentFn = std::function<void(int percent)>;

class ComparisonGrid {
public:
  ComparisonGrid() = default;

  // Builds one row per name from an ordered table. Names that fold alike
  // (a.txt, A.TXT) on one side each keep their own row; across the sides an
  // exact-case match pairs first, then the remaining ones pair in byte
  // order of their names. Returns false, leaving no rows, when `cancel` was
  // seen during the first pass.
  bool populate(std::shared_ptr<const FileTable> table, const std::atomic<bool> *cancel = nullptr,
                const PercentFn &progress = {});
  // Removes every row and lets go of the table (its memory goes back when
  // no other user holds it).
  void clear();
  // Removes the rows the filter does not want; when none remains the grid
  // keeps one empty row.
  void applyDisplayFilter(DisplayFilter filter);

  std::size_t rowCount() const { return rows_.size(); }
  const GridRow &row(std::size_t r) const { return rows_[r]; }
  GridRow &row(std::size_t r) { return rows_[r]; }
  GridRows &rows() { return rows_; }
  const GridRows &rows() const { return rows_; }
  const FileTable *table() const { return table_.get(); }
  // For work that outlives a refill of the grid (names point into the table).
  std::shared_ptr<const FileTable> sharedTable() const { return table_; }

  // The file of a side in a row, or nullptr.
  const FileRecord *file(std::size_t r, Side side) const {
    const std::int32_t i = rows_[r].record(side);
    return i < 0 ? nullptr : &(*table_)[static_cast<std::size_t>(i)];
  }
  const FileRecord *file(const GridRow &row, Side side) const {
    const std::int32_t i = row.record(side);
    return i < 0 ? nullptr : &(*table_)[static_cast<std::size_t>(i)];
  }

  // The text of any of the 28 columns, exactly as the grid shows or keeps it.
  std::string cellText(std::size_t r, int column, const DisplayFormat &format) const;
  CellColour cellColour(std::size_t r, int column, const DisplayFormat &format) const;

private:
  std::shared_ptr<const FileTable> table_;
  GridRows rows_;
};

// The comparison's difference rules on a row (names equal = a pair).
bool sizesDiffer(const ComparisonGrid &grid, const GridRow &row);
bool timesDiffer(const ComparisonGrid &grid, const GridRow &row);
// >0 when the left file is newer, <0 when the right one is, 0 when equal or not a pair.
int newerSide(const ComparisonGrid &grid, const GridRow &row);
bool rowPassesFilter(const ComparisonGrid &grid, const GridRow &row, DisplayFilter filter);
// A row with a file whose name has no partner, or a pair whose sizes or
// date/times differ.
bool rowDiffers(const ComparisonGrid &grid, const GridRow &row);

// The next row after `from` (forward) or before it that differs, going
// round the end; `wrapped` tells whether it went round. Nothing when no row
// differs. `from` may be -1 (before the first row).
struct DifferenceStep {
  std::size_t row;
  bool wrapped;
};
std::optional<DifferenceStep> nextDifference(const ComparisonGrid &grid, long long from, bool forward);

} // namespace brisvane
