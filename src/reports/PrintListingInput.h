// What a printed listing is made from: the report's source, both totals
// panels' texts, the difference colours, and where the rows come from.
// Without Qt, so that the command line can hand a listing to the printing
// program (ListingOrder.h) without loading Qt itself.
#pragma once

#include <string>

#include "reports/ReportRows.h"
#include "reports/ReportSource.h"

namespace brisvane {

struct PrintListingInput : ReportSource {
  std::string leftTotals{}, rightTotals{}; // texts of the two totals panels
  DifferenceColours colours{};
  bool colour = false; // colours, else underlines
  // A printer set up to make a PDF file gets our own PDF writer; false
  // keeps Qt's PDF engine (the same pages, several times slower).
  bool ownPdfWriter = true;
  // The rows, when they come from elsewhere than the grid (the printing
  // program receives them); null: the grid's rows.
  ReportRowSource *rows = nullptr;
};

} // namespace brisvane
