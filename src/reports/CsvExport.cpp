#include "reports/CsvExport.h"

#include <cstdio>
#include <fstream>

#include "engine/CellFormatter.h"
#include "engine/GridLayout.h"
#include "engine/TextRules.h"

namespace brisvane {

std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos)
    return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"')
      quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

namespace {

// The size text without its thousands commas. Where the comma is the
// locale's decimal mark (the KB form) it is kept, and the field is quoted.
std::string sizeField(const std::string &size, const DisplayFormat &format) {
  if (format.sizeInKB && format.decimalSeparator == ",")
    return csvField(size);
  std::string out;
  for (char c : size)
    if (c != ',')
      out += c;
  return csvField(out);
}

std::string wholeOrGeneral(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  return buf;
}

} // namespace

bool writeCsv(std::ostream &out, const CsvExportInput &in) {
  const ComparisonGrid &grid = *in.grid;
  const DisplayFormat &f = in.format;
  const char *eol = "\r\n";
  out << csvField("File Specs: " + in.filespecText) << ",," << csvField("Filter: " + in.filterText) << ",,"
      << csvField(formatDateTime(f.datePattern, in.today, f)) << eol;
  out << ",,,,,,,,,,Different,Left,Right" << eol;
  out << csvField(in.leftRoot) << ",,,,," << csvField(in.rightRoot) << ",,,,,Size,Newer,Newer" << eol;
  out << eol;
  const CellFormatter cells(f);
  for (std::size_t r = 0; r < grid.rowCount(); ++r) {
    if (!grid.row(r).hasFile(1) && !grid.row(r).hasFile(2))
      continue; // the placeholder row of an empty grid
    auto cell = [&](int column) { return cells.text(grid, grid.row(r), column); };
    const std::string leftName = cell(col::LeftName), rightName = cell(col::RightName);
    const std::string leftSize = cell(col::LeftSize), rightSize = cell(col::RightSize);
    out << csvField(trimControl(leftName)) << ',' << sizeField(leftSize, f) << ',' << cell(col::LeftDate)
        << ',' << cell(col::LeftTime) << ',' << cell(col::LeftAttr) << ',' << csvField(trimControl(rightName))
        << ',' << sizeField(rightSize, f) << ',' << cell(col::RightDate) << ',' << cell(col::RightTime) << ','
        << cell(col::RightAttr) << ',';
    bool sizes = false, leftNewer = false, rightNewer = false;
    if (equalFolded(leftName, rightName)) {
      sizes = leftSize != rightSize;
      const std::string l = cell(col::LeftTimeKey), rk = cell(col::RightTimeKey);
      leftNewer = l > rk;
      rightNewer = l < rk;
    }
    out << (sizes ? "Y," : ",") << (leftNewer ? "Y" : ",") << (rightNewer ? "Y" : "") << eol;
  }
  out << eol;
  out << "Files:," << in.totals->left.fileCount << ",,,,Files:," << in.totals->right.fileCount << eol;
  out << "Bytes:," << wholeOrGeneral(in.totals->left.byteTotal) << ",,,,Bytes:,"
      << wholeOrGeneral(in.totals->right.byteTotal) << eol;
  out.flush();
  return static_cast<bool>(out);
}

std::string exportCsvFile(const std::string &path, const CsvExportInput &input) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out || !writeCsv(out, input))
    return " Error exporting to file";
  out.close();
  if (!out)
    return " Error exporting to file";
  return " Export to " + path + " completed";
}

} // namespace brisvane
