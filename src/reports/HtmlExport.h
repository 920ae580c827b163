// The HTML export of a comparison as the grid shows it: a heading, then one
// table of ten columns whose differing sizes, dates and times carry the
// difference colours.
#pragma once

#include <string>
#include <string_view>

#include "engine/Result.h"
#include "reports/ReportOutput.h"
#include "reports/ReportRows.h"
#include "reports/ReportSource.h"

namespace brisvane {

struct HtmlExportInput : ReportSource {
  DifferenceColours colours{};
  bool hideGridLines = false;
};

// Appends text as page text: & < > " become entities, and every byte that is
// not part of a valid UTF-8 sequence becomes U+FFFD.
void appendHtmlText(std::string &out, std::string_view text);

bool writeHtml(ReportOutput &out, const HtmlExportInput &input);
std::string htmlText(const HtmlExportInput &input);

// Writes the page as a whole file (see exportCsvFile).
Result<void> exportHtmlFile(const std::string &path, const HtmlExportInput &input);

} // namespace brisvane
