// The reports brisvane-cli writes after its comparison: CSV (a file or
// standard output), the HTML page and the printed listing as PDF.
#pragma once

#include <string>

#include "engine/Comparison.h"
#include "engine/SortGrid.h"

namespace brisvane {

struct CliReports {
  std::string csvPath, htmlPath, pdfPath; // empty: not asked for
  bool htmlNoGridLines = false;           // the borderless page
  bool mono = false;                      // underline the differences instead of colouring them
  bool landscape = false;
  bool quiet = false;

  bool any() const { return !csvPath.empty() || !htmlPath.empty() || !pdfPath.empty(); }
};

// Writes every report asked for (the CSV to standard output when none is);
// returns 0, or 3 when one could not be written. Status texts go to
// standard error unless quiet. The listing is printed by a companion
// program (CliPrint.h).
int writeCliReports(const CliReports &reports, const Comparison &comparison, const ComparisonInputs &inputs,
                    SortOrder sort, const DisplayFormat &format);

} // namespace brisvane
