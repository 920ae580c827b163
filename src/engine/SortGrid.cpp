#include "engine/SortGrid.h"

#include <algorithm>
#include <cstdint>

#include "engine/FileAttributes.h"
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
int compareFileColumn(const FileRecord &a, const FileRecord &b, int c, const DisplayFormat &format) {
  switch (c) {
  case col::LeftName: return compareFolded(a.fileName(), b.fileName());
  case col::LeftSize: return compareFolded(formatSize(a.size, format), formatSize(b.size, format));
  case col::LeftDate:
  case col::LeftTime: {
    if (a.time == b.time)
      return 0;
    const auto ta = gridDateTimeTexts(LocalDateTime::fromKey(a.time), format);
    const auto tb = gridDateTimeTexts(LocalDateTime::fromKey(b.time), format);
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
    return compareFolded(formatDateTime("c", LocalDateTime::fromKey(a.time), format),
                         formatDateTime("c", LocalDateTime::fromKey(b.time), format));
  case col::LeftExt: return compareFolded(a.extension(), b.extension());
  default: return 0;
  }
}

} // namespace

int compareColumn(const ComparisonGrid &grid, const GridRow &a, const GridRow &b, int column,
                  const DisplayFormat &format) {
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
  return compareFileColumn(*fa, *fb, side == 1 ? column : column - 13, format);
}

void SortGrid(ComparisonGrid &grid, SortOrder order, bool ascending, const DisplayFormat &format) {
  auto &rows = grid.rows();
  const int key = sortKeyColumn(order);
  const int side = key < col::Divider ? 1 : 2;
  const bool extensionOrder = order == SortOrder::LeftExtension || order == SortOrder::RightExtension;

  // A 64-bit key per row that orders like the key column wherever it
  // differs; equal keys fall back to the full comparison.
  struct Keyed {
    std::uint64_t primary;
    std::uint32_t row;
  };
  auto prefixOf = [](std::string_view s) {
    std::uint64_t k = 0;
    for (std::size_t i = 0; i < 8; ++i)
      k = (k << 8) | (i < s.size() ? foldLower(static_cast<unsigned char>(s[i])) : 0);
    return k;
  };
  std::vector<Keyed> keyed(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const FileRecord *f = grid.file(rows[r], side);
    std::uint64_t primary = 0;
    if (key == col::BuildNumber)
      primary = rows[r].buildNumber;
    else if (f) {
      switch (key - (side == 1 ? 0 : 13)) {
      case col::LeftPathKey: primary = std::uint64_t(f->group) + 1; break;
      case col::LeftTimeKey: primary = std::uint64_t(f->time - INT64_MIN) + 1; break;
      case col::LeftSizeKey: primary = std::uint64_t(f->size) + 1; break;
      case col::LeftBaseName: primary = prefixOf(f->baseName()); break;
      case col::LeftExt: primary = prefixOf(f->extension()); break;
      }
    }
    keyed[r] = {primary, static_cast<std::uint32_t>(r)};
  }

  const int pathKey = side == 1 ? col::LeftPathKey : col::RightPathKey;
  auto less = [&](const Keyed &x, const Keyed &y) {
    if (x.primary != y.primary)
      return ascending ? x.primary < y.primary : x.primary > y.primary;
    const GridRow &a = rows[x.row], &b = rows[y.row];
    if (extensionOrder) {
      int c = compareColumn(grid, a, b, key, format);
      if (c != 0)
        return ascending ? c < 0 : c > 0;
      c = compareColumn(grid, a, b, pathKey, format);
      if (c != 0)
        return c < 0;
      return a.buildNumber < b.buildNumber; // rows without a file there: keep build order
    }
    for (int column = key; column < col::Count; ++column) {
      const int c = compareColumn(grid, a, b, column, format);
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
