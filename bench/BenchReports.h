// The export inputs the benchmarks give a finished comparison: the grid as
// a first run shows it (all files, original order).
#pragma once

#include "engine/Comparison.h"
#include "reports/CsvExport.h"
#include "reports/HtmlExport.h"

namespace brisvane::bench {

inline CsvExportInput csvInputOf(const Comparison &comparison, const DisplayFormat &format, const LocalDateTime &now) {
  CsvExportInput csv;
  csv.grid = &comparison.grid();
  csv.totals = &comparison.totals();
  csv.format = format;
  csv.filespecText = "*.*";
  csv.filterText = "All Files";
  csv.leftRoot = comparison.LeftRoot();
  csv.rightRoot = comparison.RightRoot();
  csv.today = now;
  return csv;
}

inline HtmlExportInput htmlInputOf(const Comparison &comparison, const DisplayFormat &format, const LocalDateTime &now) {
  HtmlExportInput html;
  html.grid = &comparison.grid();
  html.format = format;
  html.filespecText = "*.*";
  html.filterText = "All Files";
  html.sortText = "Original Order";
  html.leftRoot = comparison.LeftRoot();
  html.rightRoot = comparison.RightRoot();
  html.now = now;
  return html;
}

} // namespace brisvane::bench
