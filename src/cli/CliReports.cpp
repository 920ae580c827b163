#include "cli/CliReports.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "engine/Totals.h"
#include "reports/CsvExport.h"
#include "reports/HtmlExport.h"
#include "reports/ListingPrinter.h"
#include "reports/ReportFile.h"
#include "texts/ExportStatusText.h"
#include "texts/PrintStatusText.h"

namespace brisvane {

namespace {
std::string fullPath(const std::string &path) {
  std::error_code ec;
  const std::string full = std::filesystem::absolute(path, ec).string();
  return ec ? path : full;
}

// " Error exporting to <path>: <reason>", naming the file behind a link too.
std::string failureText(const std::string &doing, const std::string &path, const Error &error) {
  std::string text = " Error " + doing + " to " + path + ": " + error.code.message();
  if (!error.subject.empty() && error.subject != path)
    text += " (" + error.subject + ")";
  return text;
}
} // namespace

int writeCliReports(const CliReports &r, const Comparison &comparison, const ComparisonInputs &inputs,
                    SortOrder sort, const DisplayFormat &format, int argc, char **argv) {
  bool failed = false;
  auto report = [&](bool done, const std::string &status) {
    failed |= !done;
    if (!r.quiet)
      std::fprintf(stderr, "%s\n", status.c_str());
  };
  auto exported = [&](const std::string &path, const Result<void> &done) {
    report(done.ok(), done ? exportStatusText(path, done) : failureText("exporting", path, done.error()));
  };

  ReportSource source;
  source.grid = &comparison.grid();
  source.format = format;
  source.filespecText = inputs.filespec;
  source.excludeText = exclusionHeading(inputs.exclude, inputs.gitignore);
  source.filterText = displayFilterText(inputs.filter);
  source.sortText = sortOrderText(sort);
  source.leftRoot = comparison.LeftRoot();
  source.rightRoot = comparison.RightRoot();
  source.now = localTime(std::time(nullptr));

  CsvExportInput csv{source};
  csv.totals = &comparison.totals();
  if (!r.any())
    return writeCsv(std::cout, csv) ? 0 : 3;
  if (!r.csvPath.empty()) {
    const std::string path = fullPath(r.csvPath);
    exported(path, exportCsvFile(path, csv));
  }

  if (!r.htmlPath.empty()) {
    HtmlExportInput html{source};
    html.hideGridLines = r.htmlNoGridLines;
    const std::string path = fullPath(r.htmlPath);
    exported(path, exportHtmlFile(path, html));
  }

  if (!r.pdfPath.empty()) {
    // Printing needs fonts and a paint device, not a screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    PrintListingInput print{source};
    print.leftTotals = totalsText(comparison.totals().left, format);
    print.rightTotals = totalsText(comparison.totals().right, format);
    print.colour = !r.mono;
    const std::string path = fullPath(r.pdfPath);
    const Result<void> printed = printListingToPdf(path, print, r.landscape, [&](int page) {
      if (!r.quiet && page > 0)
        std::fprintf(stderr, "%s\r", printingStatusText(page).c_str());
    });
    report(printed.ok(), printed ? " Printed to " + path : failureText("printing", path, printed.error()));
  }
  return failed ? 3 : 0;
}

} // namespace brisvane
