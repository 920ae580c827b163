/*
 * Reads grid rows into report rows with their difference marks, and derives the per-cell marks and
 * colour texts used when writing them. The marks depend only on the texts and time keys that
 * readSide fills in.
 */
#include "reports/ReportRows.h"

#include "engine/FileAttributes.h"
#include "engine/TextRules.h"

namespace brisvane {

RowMarks rowMarks(const ReportSide &left, const ReportSide &right) {
  RowMarks m;
  // When equalFolded does not match the two names, the row gets no marks at all.
  if (!equalFolded(left.name, right.name))
    return m;
  m.sizesDiffer = left.size != right.size;
  // The keys are yyyymmddhhmmss numbers: ordering them orders their texts.
  m.leftNewer = left.timeKey > right.timeKey;
  m.rightNewer = left.timeKey < right.timeKey;
  // Date and time marks appear only when the time keys differ: the same date at a different time
  // marks only the time.
  if (m.leftNewer || m.rightNewer) {
    m.datesDiffer = left.date != right.date;
    m.timesDiffer = left.time != right.time;
  }
  return m;
}

SideCellMarks cellMarks(const RowMarks &m, Side side) {
  SideCellMarks c;
  if (m.sizesDiffer)
    c.size = CellMark::Size;
  const bool thisNewer = side == Side::Left ? m.leftNewer : m.rightNewer;
  const bool otherNewer = side == Side::Left ? m.rightNewer : m.leftNewer;
  // With the left side newer, the right side's differing cells get Older and the left side's get
  // Newer; equal keys give None.
  const CellMark age = thisNewer ? CellMark::Newer : (otherNewer ? CellMark::Older : CellMark::None);
  if (m.datesDiffer)
    c.date = age;
  if (m.timesDiffer)
    c.time = age;
  return c;
}

ReportRowReader::ReportRowReader(const ComparisonGrid &grid, const DisplayFormat &format)
    : grid_(grid), cells_(format) {}

void ReportRowReader::readSide(const GridRow &row, Side side, ReportSide &out) const {
  const FileRecord *f = grid_.file(row, side);
  out.present = f != nullptr;
  // Every text is cleared, so a ReportSide reused from an earlier row carries nothing over.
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
  // appendSizeText and appendAttributeLetters append, so the texts are cleared first.
  out.size.clear();
  appendSizeText(out.size, f->size, cells_.format());
  cells_.dateTimeTexts(f->time, out.date, out.time);
  out.attr.clear();
  appendAttributeLetters(out.attr, f->attr);
  out.timeKey = f->time;
}

bool ReportRowReader::read(std::size_t r, ReportRow &out) const {
  const GridRow &row = grid_.row(r);
  // Rows with no file on either side are skipped, and read returns false for them.
  if (!row.hasFile(Side::Left) && !row.hasFile(Side::Right))
    return false;
  readSide(row, Side::Left, out.left);
  readSide(row, Side::Right, out.right);
  out.marks = rowMarks(out.left, out.right);
  return true;
}

std::string colourText(std::uint32_t c) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out = "#";
  // The lowest byte is written first and the top byte is ignored: 0x00112233 gives "#332211".
  for (int shift : {0, 8, 16}) {
    const unsigned byte = (c >> shift) & 0xFF;
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

} // namespace brisvane
