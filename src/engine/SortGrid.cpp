#include "engine/SortGrid.h"

#include <algorithm>
#include <cstdint>

#include "engine/ColumnRanks.h"

namespace brisvane {

const char *sortOrderText(SortOrder order) {
  static const char *const kTexts[kSortOrderCount] = {
      "Original Order",         "Path/File Name (Left)",  "File Name Only (Left)",
      "File Extension (Left)",  "Size (Left)",            "Date/Time (Left)",
      "Path/File Name (Right)", "File Name Only (Right)", "File Extension (Right)",
      "Size (Right)",           "Date/Time (Right)"};
  const int i = static_cast<int>(order);
  return i >= 0 && i < kSortOrderCount ? kTexts[i] : "";
}

int sortKeyColumn(SortOrder order) {
  static const int kColumns[kSortOrderCount] = {col::BuildNumber, col::LeftPathKey,  col::LeftBaseName,
                                                col::LeftExt,     col::LeftSizeKey,  col::LeftTimeKey,
                                                col::RightPathKey, col::RightBaseName, col::RightExt,
                                                col::RightSizeKey, col::RightTimeKey};
  return kColumns[static_cast<int>(order)];
}

namespace {

using KeyedRow = std::pair<std::uint64_t, std::uint32_t>;
using KeyedRows = std::vector<KeyedRow, LargeAllocator<KeyedRow>>;

// Sorts by key, keeping the order of equal keys (LSD radix, 8 bits a pass;
// passes whose byte is the same in every key are skipped, so small ranks
// take one or two passes). Small runs use a comparison sort.
void sortByKey(KeyedRows &items, KeyedRows &scratch) {
  if (items.size() < 256) {
    std::stable_sort(items.begin(), items.end(), [](const KeyedRow &a, const KeyedRow &b) { return a.first < b.first; });
    return;
  }
  std::uint64_t differing = 0;
  for (const KeyedRow &k : items)
    differing |= k.first ^ items.front().first;
  scratch.resize(items.size());
  for (int shift = 0; shift < 64; shift += 8) {
    if (((differing >> shift) & 0xff) == 0)
      continue;
    std::size_t count[257] = {};
    for (const KeyedRow &k : items)
      ++count[((k.first >> shift) & 0xff) + 1];
    for (int b = 0; b < 256; ++b)
      count[b + 1] += count[b];
    for (const KeyedRow &k : items)
      scratch[count[(k.first >> shift) & 0xff]++] = k;
    items.swap(scratch);
  }
}

} // namespace

void SortGrid(ComparisonGrid &grid, SortOrder order, bool ascending, const DisplayFormat &format) {
  // Rows still in build order need no keys for the original order: their
  // build numbers are unique, so descending is the same rows reversed.
  auto &rows = grid.rows();
  if (order == SortOrder::Original &&
      std::is_sorted(rows.begin(), rows.end(),
                     [](const GridRow &a, const GridRow &b) { return a.buildNumber < b.buildNumber; })) {
    if (!ascending)
      std::reverse(rows.begin(), rows.end());
    return;
  }
  RowOrder sorted = sortedRowOrder(grid, order, ascending, format);
  applyRowOrder(grid, sorted);
}

RowOrder sortedRowOrder(const ComparisonGrid &grid, SortOrder order, bool ascending, const DisplayFormat &format) {
  const auto &rows = grid.rows();
  const CellFormatter cells(format);
  const int key = sortKeyColumn(order);
  std::vector<std::uint32_t> byRow(rows.size());
  for (std::uint32_t r = 0; r < byRow.size(); ++r)
    byRow[r] = r;

  if (order == SortOrder::LeftExtension || order == SortOrder::RightExtension) {
    // The extension in the chosen direction, then the path key ascending;
    // rows equal in both (no file on that side) keep their build order.
    const auto ext = columnRanks(grid, key, cells);
    const auto path = columnRanks(grid, key == col::LeftExt ? col::LeftPathKey : col::RightPathKey, cells);
    // Path ranks are group numbers + 1, so both fit one 64-bit key.
    std::vector<std::pair<std::uint64_t, std::uint64_t>, LargeAllocator<std::pair<std::uint64_t, std::uint64_t>>> keyed(
        rows.size());
    for (std::uint32_t r = 0; r < keyed.size(); ++r) {
      const std::uint64_t e = ascending ? ext[r] : ~ext[r] & 0xffffffffu;
      keyed[r] = {(e << 32) | path[r], (std::uint64_t(rows[r].buildNumber) << 32) | r};
    }
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t i = 0; i < keyed.size(); ++i)
      byRow[i] = static_cast<std::uint32_t>(keyed[i].second);
  } else {
    // Sort by the key column, then settle each run of equal rows by the
    // next column to the right, and so on: a column's ranks are worked out
    // only while some rows are still tied.
    struct Run {
      std::size_t begin, end;
    };
    std::vector<Run> ties{{0, byRow.size()}};
    RowList tied; // rows still tied; empty for "all" on the first column
    // Kept from column to column, in large pages: fresh tables in small
    // ones would be faulted in page by page every time.
    RowRanks rank;
    KeyedRows keyed, scratch;
    for (int column = key; column < col::Count && !ties.empty(); ++column) {
      if (column == col::LeftCheck || column == col::Divider || column == col::RightCheck)
        continue; // check boxes and the divider have no text
      if (column != key) {
        tied.clear();
        for (const Run &run : ties)
          tied.insert(tied.end(), byRow.begin() + static_cast<std::ptrdiff_t>(run.begin),
                      byRow.begin() + static_cast<std::ptrdiff_t>(run.end));
      }
      columnRanks(grid, column, cells, tied, rank);
      // Each run is sorted as (rank, row) pairs: contiguous keys sort
      // faster than ranks looked up through the row numbers.
      std::vector<Run> next;
      for (const Run &run : ties) {
        keyed.clear();
        for (std::size_t i = run.begin; i < run.end; ++i)
          keyed.emplace_back(ascending ? rank[byRow[i]] : ~rank[byRow[i]], byRow[i]);
        sortByKey(keyed, scratch);
        std::size_t start = run.begin;
        for (std::size_t i = run.begin; i < run.end; ++i) {
          byRow[i] = keyed[i - run.begin].second;
          if (i > run.begin && keyed[i - run.begin].first != keyed[i - run.begin - 1].first) {
            if (i - start > 1)
              next.push_back({start, i});
            start = i;
          }
        }
        if (run.end - start > 1)
          next.push_back({start, run.end});
      }
      ties.swap(next);
    }
  }

  GridRows sorted(rows.size());
  for (std::size_t i = 0; i < byRow.size(); ++i)
    sorted[i] = rows[byRow[i]];
  return {std::move(byRow), std::move(sorted)};
}

void applyRowOrder(ComparisonGrid &grid, RowOrder &order) { grid.rows().swap(order.sorted); }

} // namespace brisvane
