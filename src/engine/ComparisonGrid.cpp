/*
 * Turns a FileTable into display rows and answers questions about them. populate walks the table's
 * records group by group; emitGroup pairs each group's left and right records into rows that hold
 * record indexes (-1 for an empty side). It then gives each row a build number. applyDisplayFilter
 * removes rows in place and always leaves at least one. The difference helpers compare size and
 * time only for paired rows, and nextDifference searches them with wrap-around. Cell texts and
 * colours come from a CellFormatter.
 */
#include "engine/ComparisonGrid.h"

#include <algorithm>

#include <cmath>
#include <cstdio>

#include "engine/CellFormatter.h"
#include "engine/FileAttributes.h"
#include "engine/TextRules.h"

namespace brisvane {

// An out-of-range enumerator gives an empty text instead of reading past the table.
const char *displayFilterText(DisplayFilter filter) {
  static const char *const kTexts[kDisplayFilterCount] = {
      "All Files", "Matching File Names", "Different File Names", "Different Size",
      "Different Date/Time", "Left Side Newer", "Right Side Newer", "All Differences"};
  const int i = static_cast<int>(filter);
  return i >= 0 && i < kDisplayFilterCount ? kTexts[i] : "";
}

namespace {

bool sameGroup(const FileRecord &a, const FileRecord &b) { return a.group == b.group; }

// Rows for the records [begin, end) of one name group (table order: exact
// name, then side).
void emitGroup(std::span<const FileRecord> records, std::size_t begin, std::size_t end,
               GridRows &rows) {
  // A lone record fills its own side's slot: side 1 is left, any other value right.
  const std::size_t n = end - begin;
  if (n == 1) {
    GridRow row;
    (records[begin].side == 1 ? row.left : row.right) = static_cast<std::int32_t>(begin);
    rows.push_back(row);
    return;
  }
  // One left then one right is paired without comparing spellings; any other shape of a group of
  // two takes the general path.
  if (n == 2 && records[begin].side == 1 && records[begin + 1].side == 2) {
    rows.push_back(GridRow{static_cast<std::int32_t>(begin), static_cast<std::int32_t>(begin + 1)});
    return;
  }
  // Several spellings of one name. The same exact name twice on one side
  // is the same file reported twice (two masks matched it): keep one.
  std::vector<std::int32_t> lefts, rights;
  // Only a repeat next to the previous entry of the same side is merged, and the later record
  // index is kept.
  for (std::size_t i = begin; i < end; ++i) {
    auto &list = records[i].side == 1 ? lefts : rights;
    if (!list.empty() && records[static_cast<std::size_t>(list.back())].fileName() == records[i].fileName())
      list.back() = static_cast<std::int32_t>(i);
    else
      list.push_back(static_cast<std::int32_t>(i));
  }
  // First pass: each left takes the first unused right with the identical exact name.
  std::vector<std::int32_t> partner(lefts.size(), -1);
  std::vector<bool> rightUsed(rights.size(), false);
  for (std::size_t l = 0; l < lefts.size(); ++l)
    for (std::size_t r = 0; r < rights.size(); ++r)
      if (!rightUsed[r] && records[static_cast<std::size_t>(lefts[l])].fileName() ==
                               records[static_cast<std::size_t>(rights[r])].fileName()) {
        partner[l] = static_cast<std::int32_t>(r);
        rightUsed[r] = true;
        break;
      }
  // Second pass: leftover lefts take leftover rights in order whatever their spelling. With lefts
  // "A.txt", "a.TXT" and right "a.txt", no names match, so "A.txt" pairs with "a.txt" and "a.TXT"
  // stands alone.
  std::size_t nextRight = 0;
  for (std::size_t l = 0; l < lefts.size(); ++l) {
    if (partner[l] >= 0)
      continue;
    while (nextRight < rights.size() && rightUsed[nextRight])
      ++nextRight;
    if (nextRight < rights.size()) {
      partner[l] = static_cast<std::int32_t>(nextRight);
      rightUsed[nextRight] = true;
    }
  }
  // Rows keep the lefts' order; rights left unpaired follow, each on a row of its own.
  for (std::size_t l = 0; l < lefts.size(); ++l)
    rows.push_back(GridRow{lefts[l], partner[l] >= 0 ? rights[static_cast<std::size_t>(partner[l])] : -1});
  for (std::size_t r = 0; r < rights.size(); ++r)
    if (!rightUsed[r])
      rows.push_back(GridRow{-1, rights[r]});
}

// A group makes at most as many rows as it has files on its fuller side:
// room for exactly that many is all the rows ever take.
std::size_t rowsAtMost(std::span<const FileRecord> records) {
  // Each group adds the larger of its two side counts: 2 left and 3 right records give 3 rows.
  std::size_t rows = 0, sides[2] = {0, 0};
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i > 0 && !sameGroup(records[i - 1], records[i])) {
      rows += std::max(sides[0], sides[1]);
      sides[0] = sides[1] = 0;
    }
    ++sides[records[i].side == 1 ? 0 : 1];
  }
  return rows + std::max(sides[0], sides[1]);
}

// Rounds halves to the even neighbour, like the progress percentage does.
int roundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

} // namespace

bool ComparisonGrid::populate(std::shared_ptr<const FileTable> table, const std::atomic<bool> *cancel,
                              const PercentFn &progress) {
  // The new table is kept even if the walk is cancelled, which leaves rows_ empty.
  rows_.clear();
  table_ = std::move(table);
  if (progress)
    progress(-1);
  const std::span<const FileRecord> records = table_->records();
  GridRows rows;
  rows.reserve(rowsAtMost(records));
  // Progress goes out while the rows are made (a few per cent of a big
  // table at a time), not after: that is where the time is spent.
  const double recordCount = static_cast<double>(records.size());
  int lastPercent = -1;
  std::size_t nextReport = 0;
  // Reports are considered every 1/200 of the records, at least every record. For 1,000,000
  // records that is every 5,000, and a percentage goes out only when it changed.
  const std::size_t reportStep = std::max<std::size_t>(records.size() / 200, 1);
  std::size_t i = 0;
  while (i < records.size()) {
    if (cancel && cancel->load(std::memory_order_relaxed))
      return false;
    if (progress && i >= nextReport) {
      nextReport = i + reportStep;
      // At i = 5,000 of 1,000,000 the value is 0.5, which rounds to 0.
      const int percent = roundHalfEven(static_cast<double>(i) / recordCount * 100.0);
      if (percent != lastPercent) {
        lastPercent = percent;
        progress(percent);
      }
    }
    // A group runs while records match the first one's group, so each group is taken to lie in one
    // contiguous block.
    std::size_t j = i + 1;
    while (j < records.size() && sameGroup(records[i], records[j]))
      ++j;
    emitGroup(records, i, j, rows);
    i = j;
  }
  // The first name is row 2 of n + 2 rows (a header and a spare row first);
  // build numbers keep that numbering.
  for (std::size_t r = 0; r < rows.size(); ++r)
    rows[r].buildNumber = static_cast<std::uint32_t>(r + 2);
  // The final 100 is sent unless the walk already reported it.
  if (progress && lastPercent != 100)
    progress(100);
  rows.shrink_to_fit();
  rows_ = std::move(rows);
  return true;
}

// Swapping with an empty vector frees the capacity too, which clear() would keep.
void ComparisonGrid::clear() {
  GridRows().swap(rows_);
  table_.reset();
}

// Checking isPair first keeps both dereferences off an empty side.
bool sizesDiffer(const ComparisonGrid &grid, const GridRow &row) {
  return row.isPair() && grid.file(row, Side::Left)->size != grid.file(row, Side::Right)->size;
}

bool timesDiffer(const ComparisonGrid &grid, const GridRow &row) {
  return row.isPair() && grid.file(row, Side::Left)->time != grid.file(row, Side::Right)->time;
}

// 1 when the left is newer, -1 when the right is, 0 for equal times or an unpaired row.
int newerSide(const ComparisonGrid &grid, const GridRow &row) {
  if (!row.isPair())
    return 0;
  const std::int64_t l = grid.file(row, Side::Left)->time, r = grid.file(row, Side::Right)->time;
  return l > r ? 1 : (l < r ? -1 : 0);
}

bool rowPassesFilter(const ComparisonGrid &grid, const GridRow &row, DisplayFilter filter) {
  switch (filter) {
  case DisplayFilter::AllFiles: return true;
  case DisplayFilter::MatchingNames: return row.isPair();
  case DisplayFilter::DifferentNames: return !row.isPair();
  case DisplayFilter::DifferentSize: return sizesDiffer(grid, row);
  case DisplayFilter::DifferentDateTime: return timesDiffer(grid, row);
  case DisplayFilter::LeftNewer: return newerSide(grid, row) > 0;
  case DisplayFilter::RightNewer: return newerSide(grid, row) < 0;
  case DisplayFilter::AllDifferences: return rowDiffers(grid, row);
  }
  return true;
}

// A row with a file on one side only counts as a difference.
bool rowDiffers(const ComparisonGrid &grid, const GridRow &row) {
  if (!row.hasFile(Side::Left) && !row.hasFile(Side::Right))
    return false; // the empty row of an empty grid
  return !row.isPair() || sizesDiffer(grid, row) || timesDiffer(grid, row);
}

// Out-of-range `from` restarts before the first or after the last row. The wrap flag marks a hit
// at or past `from`: with 5 rows, `from` 3, forward and only row 1 differing, r runs 4, 0, 1 and
// returns 1 as wrapped.
std::optional<DifferenceStep> nextDifference(const ComparisonGrid &grid, long long from, bool forward) {
  const auto count = static_cast<long long>(grid.rowCount());
  if (count == 0)
    return std::nullopt;
  if (from < -1 || from >= count)
    from = forward ? -1 : count;
  long long r = from;
  for (long long step = 0; step < count; ++step) {
    r += forward ? 1 : -1;
    if (r >= count || r < 0)
      r = forward ? 0 : count - 1;
    if (rowDiffers(grid, grid.row(static_cast<std::size_t>(r))))
      return DifferenceStep{static_cast<std::size_t>(r), forward ? r <= from : r >= from}; // went round
  }
  return std::nullopt;
}

void ComparisonGrid::applyDisplayFilter(DisplayFilter filter) {
  // Kept rows move down in place, keeping their order.
  if (filter != DisplayFilter::AllFiles) {
    std::size_t kept = 0;
    for (std::size_t r = 0; r < rows_.size(); ++r)
      if (rowPassesFilter(*this, rows_[r], filter))
        rows_[kept++] = rows_[r];
    rows_.resize(kept);
  }
  // The empty row keeps row 0 readable, and rowDiffers never counts it.
  if (rows_.empty())
    rows_.push_back(GridRow{});
}

std::string ComparisonGrid::cellText(std::size_t r, int column, const DisplayFormat &format) const {
  return CellFormatter(format).text(*this, rows_[r], column);
}

CellColour ComparisonGrid::cellColour(std::size_t r, int column, const DisplayFormat &format) const {
  return CellFormatter(format).colour(*this, rows_[r], column);
}

} // namespace brisvane
