// The CSV export of a comparison as the grid shows it: a heading block, one
// line per row with both sides and three difference flags, and the totals.
#pragma once

#include <ostream>
#include <string>

#include "engine/Result.h"
#include "engine/Totals.h"
#include "reports/ReportOutput.h"
#include "reports/ReportSource.h"

namespace brisvane {

// The sort box is not part of the CSV export.
struct CsvExportInput : ReportSource {
  const Totals *totals = nullptr;
};

// A field as written: texts holding a comma, a double quote or a line break
// are quoted (RFC 4180); all others are written as they are.
std::string csvField(std::string_view text);

// Writes the whole export; false when a write failed.
bool writeCsv(ReportOutput &out, const CsvExportInput &input);
bool writeCsv(std::ostream &out, const CsvExportInput &input);

// Writes the export as a whole file (see ReportFile.h): after a failure an
// earlier file of that name is untouched.
Result<void> exportCsvFile(const std::string &path, const CsvExportInput &input);

} // namespace brisvane
