// The export inputs the benchmarks give a finished comparison: the grid as
// a first run shows it (all files, original order).
#pragma once

#include "engine/Comparison.h"
#include "reports/CsvExport.h"
#include "reports/HtmlExport.h"

namespace brisvane::bench {

inline ReportSource sourceOf(const Comparison &comparison, const DisplayFormat &format, const LocalDateTime &now) {
  ReportSource source;
  source.grid = &comparison.grid();
  source.format = format;
  source.filespecText = "*.*";
  source.filterText = "All Files";
  source.sortText = "Original Order";
  source.leftRoot = comparison.LeftRoot();
  source.rightRoot = comparison.RightRoot();
  source.now = now;
  return source;
}

inline CsvExportInput csvInputOf(const Comparison &comparison, const DisplayFormat &format, const LocalDateTime &now) {
  CsvExportInput csv{sourceOf(comparison, format, now)};
  csv.totals = &comparison.totals();
  return csv;
}

inline HtmlExportInput htmlInputOf(const Comparison &comparison, const DisplayFormat &format, const LocalDateTime &now) {
  return HtmlExportInput{sourceOf(comparison, format, now)};
}

} // namespace brisvane::bench
