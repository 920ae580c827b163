#include "engine/SortGrid.h"

#include <algorithm>
#include <cstdint>

#include "engine/DateTimePattern.h"
#include "engine/FileAttributes.h"
#include "engine/TextRanks.h"
#include "engine/TextRules.h"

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

int sign(std::int64_t a, std::int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Compares a column of one side where both rows have a file there.
int compareFileColumn(const FileRecord &a, const FileRecord &b, int c, const CellFormatter &cells) {
  switch (c) {
  case col::LeftName: return compareFolded(a.fileName(), b.fileName());
  case col::LeftSize:
    return a.size == b.size ? 0 : compareFolded(formatSize(a.size, cells.format()), formatSize(b.size, cells.format()));
  case col::LeftDate:
  case col::LeftTime: {
    if (a.time == b.time)
      return 0;
    const auto ta = cells.dateTimeTexts(a.time);
    const auto tb = cells.dateTimeTexts(b.time);
    return c == col::LeftDate ? compareFolded(ta.date, tb.date) : compareFolded(ta.time, tb.time);
  }
  case col::LeftAttr: return compareFolded(attributeLetters(a.attr), attributeLetters(b.attr));
  case col::LeftPathKey: return sign(a.group, b.group); // type, then folded name
  case col::LeftBaseName: return compareFolded(a.baseName(), b.baseName());
  case col::LeftTimeKey: return sign(a.time, b.time);
  case col::LeftSizeKey: return sign(a.size, b.size); // right-aligned decimal: numeric order
  case col::LeftTimeText:
    if (a.time == b.time)
      return 0;
    return compareFolded(cells.timeText(a.time), cells.timeText(b.time));
  case col::LeftExt: return compareFolded(a.extension(), b.extension());
  default: return 0;
  }
}

} // namespace

int compareColumn(const ComparisonGrid &grid, const GridRow &a, const GridRow &b, int column,
                  const CellFormatter &cells) {
  switch (column) {
  case col::LeftCheck:
  case col::RightCheck:
  case col::Divider:
    return 0;
  case col::BuildNumber: return sign(a.buildNumber, b.buildNumber);
  case col::SyncLeftToRight: return sign(a.syncLeftToRight, b.syncLeftToRight);
  case col::SyncRightToLeft: return sign(a.syncRightToLeft, b.syncRightToLeft);
  default: break;
  }
  const int side = column < col::Divider ? 1 : 2;
  const FileRecord *fa = grid.file(a, side);
  const FileRecord *fb = grid.file(b, side);
  if (!fa || !fb) {
    // A missing file's cell is empty, the smallest text; a present file's
    // extension or attribute text may be empty as well.
    const FileRecord *present = fa ? fa : fb;
    if (!present)
      return 0;
    const int c = side == 1 ? column : column - 13;
    const bool emptyText = (c == col::LeftExt && present->extension().empty()) ||
                           (c == col::LeftAttr && attributeLetters(present->attr).empty());
    return emptyText ? 0 : (fa ? 1 : -1);
  }
  return compareFileColumn(*fa, *fb, side == 1 ? column : column - 13, cells);
}

namespace {

// Folded bytes [from, from + 8) as a big-endian number: orders like the
// folded text wherever the two differ there.
std::uint64_t foldedBytes(std::string_view s, std::size_t from) {
  std::uint64_t k = 0;
  for (std::size_t i = from; i < from + 8; ++i)
    k = (k << 8) | (i < s.size() ? foldLower(static_cast<unsigned char>(s[i])) : 0);
  return k;
}

} // namespace

void SortGrid(ComparisonGrid &grid, SortOrder order, bool ascending, const DisplayFormat &format) {
  auto &rows = grid.rows();
  const int key = sortKeyColumn(order);
  const int side = key < col::Divider ? 1 : 2;
  const int keyOfSide = side == 1 ? key : key - 13; // the left column of the same meaning
  const bool extensionOrder = keyOfSide == col::LeftExt && key != col::BuildNumber;

  // Each row gets a 64-bit key that orders like the key column wherever it
  // differs, and a second one for the column after it where that is costly
  // to compare (the time text after the size). Equal keys fall back to
  // comparing the following columns.
  struct Keyed {
    std::uint64_t primary;
    std::uint64_t secondary;
    std::uint32_t row;
  };
  const CellFormatter cells(format);
  std::vector<Keyed> keyed(rows.size());
  std::vector<std::uint64_t> timeRank;
  std::vector<std::uint32_t> extRank;
  const bool sizeOrder = key != col::BuildNumber && keyOfSide == col::LeftSizeKey;
  const bool nameOrder = key != col::BuildNumber && keyOfSide == col::LeftBaseName;
  if (sizeOrder)
    timeRank = timeTextRanks(grid, side, cells);
  if (extensionOrder)
    extRank = extensionRanks(grid, side);
  const std::uint64_t maxExt = extensionOrder && !extRank.empty()
                                   ? *std::max_element(extRank.begin(), extRank.end()) : 0;

  for (std::size_t r = 0; r < rows.size(); ++r) {
    const FileRecord *f = grid.file(rows[r], side);
    std::uint64_t primary = 0;
    if (key == col::BuildNumber)
      primary = rows[r].buildNumber;
    else if (extensionOrder) {
      // Extension in the chosen direction, then the path key ascending.
      const std::uint64_t ext = ascending ? extRank[r] : maxExt - extRank[r];
      primary = (ext << 32) | (f ? std::uint64_t(f->group) + 1 : 0);
    } else if (f) {
      switch (keyOfSide) {
      case col::LeftPathKey: primary = std::uint64_t(f->group) + 1; break;
      case col::LeftTimeKey: primary = std::uint64_t(f->time) + (std::uint64_t(1) << 63); break;
      case col::LeftSizeKey: primary = std::uint64_t(f->size) + 1; break;
      case col::LeftBaseName: primary = foldedBytes(f->baseName(), 0); break;
      }
    }
    std::uint64_t second = 0;
    if (sizeOrder)
      second = timeRank[r];
    else if (nameOrder && f)
      second = foldedBytes(f->baseName(), 8);
    keyed[r] = {primary, second, static_cast<std::uint32_t>(r)};
  }

  // The size order's second key stands for the column after it.
  const int firstTieColumn = sizeOrder ? key + 2 : key;
  auto less = [&](const Keyed &x, const Keyed &y) {
    if (extensionOrder) // fully decided by the keys; leftover ties keep build order
      return x.primary != y.primary ? x.primary < y.primary : rows[x.row].buildNumber < rows[y.row].buildNumber;
    if (x.primary != y.primary)
      return ascending ? x.primary < y.primary : x.primary > y.primary;
    if (x.secondary != y.secondary)
      return ascending ? x.secondary < y.secondary : x.secondary > y.secondary;
    const GridRow &a = rows[x.row], &b = rows[y.row];
    for (int column = firstTieColumn; column < col::Count; ++column) {
      const int c = compareColumn(grid, a, b, column, cells);
      if (c != 0)
        return ascending ? c < 0 : c > 0;
    }
    return false;
  };
  std::sort(keyed.begin(), keyed.end(), less);

  std::vector<GridRow> sorted;
  sorted.reserve(rows.size());
  for (const Keyed &k : keyed)
    sorted.push_back(rows[k.row]);
  rows.swap(sorted);
}

} // namespace brisvane
