/*
 * Turns one grid cell into its text and colour for a fixed DisplayFormat. text takes the row's
 * file on the column's side and formats the field that column shows. colour marks the size and
 * date/time cells of a pair whose values differ. Date and time texts both come from one combined
 * pattern parsed in the constructor, which dateTimeTexts splits.
 */
#include "engine/CellFormatter.h"

#include <cstdio>

#include "engine/ComparisonGrid.h"
#include "engine/FileAttributes.h"
#include "engine/GridLayout.h"

namespace brisvane {

// gridPattern_ and timeText_ are built from format_, not from the moved-from parameter. This works
// only because format_ is declared before them.
CellFormatter::CellFormatter(DisplayFormat format)
    : format_(std::move(format)), gridPattern_(format_.datePattern + format_.timePattern, format_),
      timeText_("c", format_) {}

DateTimeTexts CellFormatter::dateTimeTexts(std::int64_t timeKey) const {
  DateTimeTexts result;
  dateTimeTexts(timeKey, result.date, result.time);
  return result;
}

void CellFormatter::dateTimeTexts(std::int64_t timeKey, std::string &date, std::string &time) const {
  // The whole text is made in `date`, then split after its 8th byte.
  date.clear();
  gridPattern_.appendTo(date, LocalDateTime::fromKey(timeKey));
  // The date is taken as exactly the first 8 bytes, and at most 13 bytes after them become the
  // time. For example, a 16-byte text gives an 8-byte date and an 8-byte time. A text of 8 bytes
  // or fewer is all date with an empty time.
  if (date.size() > 8) {
    time.assign(date, 8, 13);
    date.resize(8);
  } else {
    time.clear();
  }
}

std::string CellFormatter::text(const ComparisonGrid &grid, const GridRow &row, int column) const {
  switch (column) {
  case col::Divider:
  case col::LeftCheck:
  case col::RightCheck:
    return {};
  case col::BuildNumber:
    return row.buildNumber ? std::to_string(row.buildNumber) : std::string();
  case col::SyncLeftToRight:
    return row.syncLeftToRight ? "Y" : "";
  case col::SyncRightToLeft:
    return row.syncRightToLeft ? "Y" : "";
  default:
    break;
  }
  // Every remaining column belongs to one side, and a row with no file on that side shows empty
  // cells there.
  const FileRecord *f = grid.file(row, col::sideOf(column));
  if (!f)
    return {};
  switch (col::leftKind(column)) {
  case col::LeftName: return std::string(f->fileName());
  case col::LeftSize: return formatSize(f->size, format_);
  case col::LeftDate: return dateTimeTexts(f->time).date;
  case col::LeftTime: return dateTimeTexts(f->time).time;
  case col::LeftAttr: return attributeLetters(f->attr);
  // Puts the file's type as one digit before its name; for example, type 2 and "a.txt" give
  // "2a.txt".
  case col::LeftPathKey: return std::string(1, static_cast<char>('0' + f->type)) + std::string(f->fileName());
  case col::LeftBaseName: return std::string(f->baseName());
  case col::LeftTimeKey: return timeKeyText(f->time);
  case col::LeftSizeKey: {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%15lld", static_cast<long long>(f->size));
    return buf;
  }
  case col::LeftTimeText: return timeText(f->time);
  case col::LeftExt: return std::string(f->extension());
  default: return {};
  }
}

CellColour CellFormatter::colour(const ComparisonGrid &grid, const GridRow &row, int column) const {
  if (column == col::Divider)
    return CellColour::Divider;
  if (!row.isPair())
    return CellColour::Default;
  if (column == col::LeftSize || column == col::RightSize)
    return sizesDiffer(grid, row) ? CellColour::SizeDiffers : CellColour::Default;
  const bool dateCell = column == col::LeftDate || column == col::RightDate;
  const bool timeCell = column == col::LeftTime || column == col::RightTime;
  if (!dateCell && !timeCell)
    return CellColour::Default;
  // newer is 0 when neither file is newer, positive when the left one is, and negative when the
  // right one is.
  const int newer = newerSide(grid, row);
  if (newer == 0)
    return CellColour::Default;
  const auto left = dateTimeTexts(grid.file(row, Side::Left)->time);
  const auto right = dateTimeTexts(grid.file(row, Side::Right)->time);
  // Only the differing part is coloured. For example, two files on the same day with different
  // times colour their time cells and leave both date cells in the default colour.
  const bool differs = dateCell ? left.date != right.date : left.time != right.time;
  if (!differs)
    return CellColour::Default;
  // Columns before the divider belong to the left side.
  const bool leftCell = column < col::Divider;
  const bool thisSideNewer = leftCell ? newer > 0 : newer < 0;
  return thisSideNewer ? CellColour::Newer : CellColour::Older;
}


} // namespace brisvane
