/*
 * Writes the comparison as CSV lines ending in CRLF: three heading lines and a blank one, then
 * each grid row as five fields per side plus the three flags, then file and byte totals. Rows are
 * formatted in ranges handed out by writeRowsInOrder, each range into its own byte string with its
 * own ReportRowReader. The ostream overload adapts a stream to ReportOutput, and the file overload
 * goes through exportReportFile.
 */
#include "reports/CsvExport.h"

#include <cstdio>

#include "engine/TextRules.h"
#include "reports/OrderedChunks.h"
#include "reports/ReportFile.h"
#include "reports/ReportRows.h"

namespace brisvane {

namespace {

bool needsQuotes(std::string_view text) {
  bool found = false;
  for (char c : text)
    found |= c == ',' || c == '"' || c == '\r' || c == '\n';
  return found;
}

} // namespace

// Quotes are doubled inside the quoted form: say "hi" becomes "say ""hi""".
std::string csvField(std::string_view text) {
  if (!needsQuotes(text))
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

// Skips the temporary string when no quoting is needed.
void appendField(std::string &out, std::string_view text) {
  if (!needsQuotes(text))
    out.append(text);
  else
    out.append(csvField(text));
}

// The size text without its thousands commas. Where the comma is the
// locale's decimal mark (the KB form) it is kept, and the field is quoted.
void appendSize(std::string &out, const std::string &size, const DisplayFormat &format) {
  if (format.sizeInKB && format.decimalSeparator == ",") {
    appendField(out, size);
    return;
  }
  // For example, "1,234,567" becomes 1234567 without quotes, since its only commas are removed.
  const std::size_t start = out.size();
  bool quote = false;
  for (char c : size) {
    if (c != ',')
      out += c;
    quote |= c == '"' || c == '\r' || c == '\n';
  }
  if (quote) {
    const std::string plain = out.substr(start);
    out.resize(start);
    out.append(csvField(plain));
  }
}

std::string wholeOrGeneral(double value) {
  char buf[64];
  // %.15g writes a whole total such as 1234567 without a fraction or exponent, up to 15
  // significant digits.
  std::snprintf(buf, sizeof buf, "%.15g", value);
  return buf;
}

// Each side gives five fields, each followed by a comma, so the flags start at the eleventh
// column, where the heading puts them.
void appendSide(std::string &out, const ReportSide &side, const DisplayFormat &f) {
  appendField(out, trimControl(side.name));
  out += ',';
  appendSize(out, side.size, f);
  out += ',';
  out += side.date;
  out += ',';
  out += side.time;
  out += ',';
  out += side.attr;
  out += ',';
}

} // namespace

bool writeCsv(ReportOutput &out, const CsvExportInput &in) {
  const DisplayFormat &f = in.format;
  const char *eol = "\r\n";
  std::string specs = "File Specs: " + in.filespecText;
  if (!in.excludeText.empty())
    specs += "   Exclude: " + in.excludeText;
  out << csvField(specs) << ",," << csvField("Filter: " + in.filterText) << ",,"
      << csvField(formatDateTime(f.datePattern, in.now, f)) << eol;
  out << ",,,,,,,,,,Different,Left,Right" << eol;
  out << csvField(in.leftRoot) << ",,,,," << csvField(in.rightRoot) << ",,,,,Size,Newer,Newer" << eol;
  out << eol;
  const bool written = writeRowsInOrder(out, in.grid->rowCount(), [&](std::size_t begin, std::size_t end, std::string &bytes) {
    const ReportRowReader rows(*in.grid, f);
    ReportRow row;
    for (std::size_t r = begin; r < end; ++r) {
      // Rows the reader cannot read are skipped, yet progress still counts the whole range.
      if (!rows.read(r, row))
        continue;
      appendSide(bytes, row.left, f);
      appendSide(bytes, row.right, f);
      bytes += row.marks.sizesDiffer ? "Y," : ",";
      bytes += row.marks.leftNewer ? "Y" : ",";
      bytes += row.marks.rightNewer ? "Y" : "";
      bytes += eol;
    }
    if (in.progress)
      in.progress->addRows(end - begin);
  });
  if (!written)
    return false;
  out << eol;
  out << "Files:," << std::to_string(in.totals->left.fileCount) << ",,,,Files:,"
      << std::to_string(in.totals->right.fileCount) << eol;
  out << "Bytes:," << wholeOrGeneral(in.totals->left.byteTotal) << ",,,,Bytes:,"
      << wholeOrGeneral(in.totals->right.byteTotal) << eol;
  return out.pace();
}

bool writeCsv(std::ostream &stream, const CsvExportInput &input) {
  ReportOutput out([&](std::string_view block) {
    stream.write(block.data(), static_cast<std::streamsize>(block.size()));
    return static_cast<bool>(stream);
  });
  // finish runs only after a full write; the flush and the stream state then catch errors still
  // buffered.
  const bool ok = writeCsv(out, input) && out.finish();
  stream.flush();
  return ok && static_cast<bool>(stream);
}

Result<void> exportCsvFile(const std::string &path, const CsvExportInput &input) {
  return exportReportFile(path, [&](ReportOutput &out) { return writeCsv(out, input); }, input.progress);
}

} // namespace brisvane
