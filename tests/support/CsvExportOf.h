// The CSV export of a grid as text, with a fixed heading (masks "*.*",
// "All Files", the given roots, made on 2024-03-07 at noon).
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "reports/CsvExport.h"

namespace testsupport {

inline std::string csvExportOf(const brisvane::ComparisonGrid &grid, const brisvane::DisplayFormat &format,
                               const std::string &leftRoot, const std::string &rightRoot) {
  brisvane::Totals totals;
  brisvane::UpdateTotals(grid, totals);
  brisvane::CsvExportInput in;
  in.grid = &grid;
  in.totals = &totals;
  in.format = format;
  in.filespecText = "*.*";
  in.filterText = "All Files";
  in.leftRoot = leftRoot;
  in.rightRoot = rightRoot;
  in.now = brisvane::LocalDateTime{2024, 3, 7, 12, 0, 0};
  std::ostringstream out;
  EXPECT_TRUE(brisvane::writeCsv(out, in));
  return out.str();
}

} // namespace testsupport
