#include "reports/ReportRows.h"

#include "engine/FileAttributes.h"
#include "engine/TextRules.h"

namespace brisvane {

RowMarks rowMarks(const ReportSide &left, const ReportSide &right) {
  RowMarks m;
  if (!equalFolded(left.name, right.name))
    return m;
  m.sizesDiffer = left.size != right.size;
  // The keys are yyyymmddhhmmss numbers: ordering them orders their texts.
  m.leftNewer = left.timeKey > right.timeKey;
  m.rightNewer = left.timeKey < right.timeKey;
  if (m.leftNewer || m.rightNewer) {
    m.datesDiffer = left.date != right.date;
    m.timesDiffer = left.time != right.time;
  }
  return m;
}

SideCellMarks cellMarks(const RowMarks &m, int side) {
  SideCellMarks c;
  if (m.sizesDiffer)
    c.size = CellMark::Size;
  const bool thisNewer = side == 1 ? m.leftNewer : m.rightNewer;
  const bool otherNewer = side == 1 ? m.rightNewer : m.leftNewer;
  const CellMark age = thisNewer ? CellMark::Newer : (otherNewer ? CellMark::Older : CellMark::None);
  if (m.datesDiffer)
    c.date = age;
  if (m.timesDiffer)
    c.time = age;
  return c;
}

ReportRowReader::ReportRowReader(const ComparisonGrid &grid, const DisplayFormat &format)
    : grid_(grid), cells_(format) {}

void ReportRowReader::readSide(const GridRow &row, int side, ReportSide &out) const {
  const FileRecord *f = grid_.file(row, side);
  out.present = f != nullptr;
  if (!f) {
    out.name.clear();
    out.size.clear();
    out.date.clear();
    out.time.clear();
    out.attr.clear();
    out.timeKey = 0;
    return;
  }
  out.name.assign(f->fileName());
  out.size = formatSize(f->size, cells_.format());
  DateTimeTexts dt = cells_.dateTimeTexts(f->time);
  out.date = std::move(dt.date);
  out.time = std::move(dt.time);
  out.attr = attributeLetters(f->attr);
  out.timeKey = f->time;
}

bool ReportRowReader::read(std::size_t r, ReportRow &out) const {
  const GridRow &row = grid_.row(r);
  if (!row.hasFile(1) && !row.hasFile(2))
    return false;
  readSide(row, 1, out.left);
  readSide(row, 2, out.right);
  out.marks = rowMarks(out.left, out.right);
  return true;
}

std::string colourText(std::uint32_t c) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out = "#";
  for (int shift : {0, 8, 16}) {
    const unsigned byte = (c >> shift) & 0xFF;
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

} // namespace brisvane
