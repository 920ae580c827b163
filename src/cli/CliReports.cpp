/*
 * Writes the reports the command line asked for from one finished comparison. One ReportSource
 * holds the grid, format, headings, roots and time, and the CSV, HTML and PDF inputs each wrap it.
 * When no report is asked for, the CSV goes to standard output and no interrupt handling is set
 * up. Otherwise CSV, HTML and PDF are written in that order, and each is skipped once a signal has
 * come.
 */
#include "cli/CliReports.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "cli/CliPrint.h"
#include "cli/Interrupts.h"
#include "engine/Totals.h"
#include "reports/CsvExport.h"
#include "reports/HtmlExport.h"
#include "reports/ReportProgress.h"
#include "reports/ReportFile.h"
#include "texts/ExportStatusText.h"

namespace brisvane {

namespace {
// When the path cannot be made absolute, it is kept as given so the status text can still name the
// file.
std::string fullPath(const std::string &path) {
  std::error_code ec;
  const std::string full = std::filesystem::absolute(path, ec).string();
  return ec ? path : full;
}
} // namespace

int writeCliReports(const CliReports &r, const Comparison &comparison, const ComparisonInputs &inputs,
                    SortOrder sort, const DisplayFormat &format) {
  bool failed = false;
  // Any failed report makes the result 3, and the later reports are still tried.
  auto report = [&](bool done, const std::string &status) {
    failed |= !done;
    if (!r.quiet)
      std::fprintf(stderr, "%s\n", status.c_str());
  };
  auto exported = [&](const std::string &path, const Result<void> &done) {
    report(done.ok(), done ? exportStatusText(path, done) : reportFailureText("exporting", path, done.error()));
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
  // This returns before catchInterrupts, so a signal while writing to standard output still ends
  // the program at once.
  if (!r.any())
    return writeCsv(std::cout, csv) ? 0 : 3;

  // An interrupt stops the report being written (its temporary file is
  // removed, an earlier file of its name stays) and skips the rest.
  catchInterrupts();
  ReportProgress progress;
  // A signal sets the shared progress's cancel flag and stops the report under way. The flag is
  // unhooked at the end because progress is local.
  forwardInterruptTo(&progress.cancel);
  source.progress = csv.progress = &progress;
  if (!r.csvPath.empty()) {
    const std::string path = fullPath(r.csvPath);
    exported(path, exportCsvFile(path, csv));
  }

  if (!r.htmlPath.empty() && !interrupted()) {
    HtmlExportInput html{source};
    html.hideGridLines = r.htmlNoGridLines;
    const std::string path = fullPath(r.htmlPath);
    exported(path, exportHtmlFile(path, html));
  }

  if (!r.pdfPath.empty() && !interrupted()) {
    ListingOrder print{fullPath(r.pdfPath), r.landscape, r.quiet, {source}};
    print.input.leftTotals = totalsText(comparison.totals().left, format);
    print.input.rightTotals = totalsText(comparison.totals().right, format);
    print.input.colour = !r.mono;
    failed |= !printThroughCompanion(print);
  }
  forwardInterruptTo(nullptr);
  if (interrupted()) {
    std::fputs("brisvane-cli: interrupted\n", stderr);
    return interruptedExitCode();
  }
  return failed ? 3 : 0;
}

} // namespace brisvane
