// Prints the grid listing as a two-sided table: a header block on every
// page, ten columns per row with differences marked in colour or underlined,
// and both sides' totals at the end. Positions are inches turned into the
// printer's device units.
#pragma once

#include <functional>
#include <string>

#include "engine/Result.h"
#include "reports/PrintListingInput.h"

class QPrinter;

namespace brisvane {

// Column positions in inches for one orientation.
struct PrintLayout {
  double leftName, leftSize, leftDate, leftTime, leftAttr;
  double rightName, rightSize, rightDate, rightTime, rightAttr;
  double nameWidth, headerDate, headerPage;

  static PrintLayout forOrientation(bool landscape);
};

// Colour printing: the preference allows it and the printer prints in
// colour. A printer whose colour mode cannot be told counts as monochrome.
bool printsInColour(const QPrinter &printer, bool printMono);

// The part of a totals panel text before its first ";  Sel", or nothing.
std::string totalsLine(const std::string &panelText);

// Called with the number of each page as it starts, and with 0 when the
// job has ended.
using PageReport = std::function<void(int page)>;

// Prints onto a printer that has been set up (printer or PDF file,
// orientation, paper). Errc::PrinterRefused when the printing system
// refused the job; Errc::Cancelled when input.progress asked to stop (the
// job is aborted). A PDF file is drawn by our own writer (PdfDocument.h)
// on the printer's paper and margins and written whole (WholeFileWriter.h);
// a failure to write it carries the system's reason and the path. Any
// thread.
Result<void> printListing(QPrinter &printer, const PrintListingInput &input, const PageReport &pages = {});

// Prints to a PDF file, written whole: a failed job leaves an earlier file
// untouched. Needs a QGuiApplication.
Result<void> printListingToPdf(const std::string &path, const PrintListingInput &input, bool landscape = false,
                               const PageReport &pages = {});

} // namespace brisvane
