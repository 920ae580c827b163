/*
 * Prints a comparison listing page by page, either through a QPainter on the printer or into the
 * program's own PDF writer. The PDF writer is used when the input asks for it and the printer
 * targets a named PDF file. ListingJob converts the inch layout to device units and draws a header
 * on each page, both sides of every row, and the totals at the end. Its rows come from the input's
 * row source when one is set, else from its grid. A row's plain black cells are gathered per font
 * and drawn as one run at the row's end, while marked cells are drawn at once. The job ends as
 * printed, refused or cancelled, and the two callers map that to a result.
 */
#include "reports/ListingPrinter.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QRawFont>

#include <cmath>
#include <optional>

#include "engine/WholeFileWriter.h"
#include "reports/ListingCanvas.h"
#include "reports/PdfDocument.h"
#include "reports/PrintToFile.h"
#include "reports/PrintedTexts.h"

namespace brisvane {

PrintLayout PrintLayout::forOrientation(bool landscape) {
  if (landscape)
    return {0.1, 3.5, 3.58, 4.77, 5.03, 5.19, 8.6, 8.68, 9.87, 10.2, 2.7, 8.4, 9.7};
  return {0.1, 2.35, 2.43, 3.62, 3.88, 4.04, 6.3, 6.38, 7.57, 7.9, 1.55, 6, 7.3};
}

bool printsInColour(const QPrinter &printer, bool printMono) {
  // Monochrome is forced whenever printMono is set, whatever mode the printer is in.
  return !printMono && printer.colorMode() == QPrinter::Color;
}

std::string totalsLine(const std::string &panelText) {
  // Keeps the panel text before the first ";  Sel", or nothing when it has none: "12 files;  Sel
  // 3" gives "12 files".
  const auto at = panelText.find(";  Sel");
  return at == std::string::npos ? std::string() : panelText.substr(0, at);
}

namespace {

QString qs(const std::string &text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// One print job: the canvas, the layout in device units and the page state.
class ListingJob {
public:
  ListingJob(QPrinter &printer, ListingCanvas &canvas, const PrintListingInput &in, const PageReport &pages)
      : printer_(printer), canvas_(canvas), in_(in), pageReport_(pages), texts_(rowFont(), &printer),
        boldTexts_(boldFont(), &printer) {
    // At 600 dpi, a position of 2.35 inches becomes lround(1410) = 1410 device units.
    const PrintLayout inches = PrintLayout::forOrientation(printer.pageLayout().orientation() == QPageLayout::Landscape);
    hres_ = printer.logicalDpiX();
    vres_ = printer.logicalDpiY();
    auto x = [&](double inch) { return static_cast<int>(std::lround(inch * hres_)); };
    leftName_ = x(inches.leftName);
    leftSize_ = x(inches.leftSize);
    leftDate_ = x(inches.leftDate);
    leftTime_ = x(inches.leftTime);
    leftAttr_ = x(inches.leftAttr);
    rightName_ = x(inches.rightName);
    rightSize_ = x(inches.rightSize);
    rightDate_ = x(inches.rightDate);
    rightTime_ = x(inches.rightTime);
    rightAttr_ = x(inches.rightAttr);
    nameWidth_ = inches.nameWidth * hres_;
    headerDate_ = x(inches.headerDate);
    headerPage_ = x(inches.headerPage);
    // The vertical divider sits midway between the left attribute column and the right name
    // column.
    divider_ = x((inches.leftAttr + inches.rightName) / 2);

    plain_ = rowFont();
    headerTexts_ = &texts_;
    const QFontMetrics metrics(plain_, &printer_);
    // Rows are 1.4 font heights apart, rounded, so a font height of 50 gives 70.
    lineHeight_ = static_cast<int>(std::lround(metrics.height() * 1.4));
    ascent_ = metrics.ascent();
    textHeight_ = metrics.height();
    const QRect paper = printer_.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer_.pageRect(QPrinter::DevicePixel).toRect();
    // Rows stop half an inch above the paper's bottom edge, expressed in page coordinates that
    // start at the printable area's top.
    bottom_ = paper.height() - page.top() - static_cast<int>(std::lround(0.5 * vres_));
  }

  enum class Ended { Printed, Refused, Cancelled };

  Ended run() {
    pageHeader();
    std::optional<GridReportRows> gridRows;
    // A row source in the input takes precedence; otherwise a GridReportRows over the grid lives
    // in the optional for as long as the loop runs.
    ReportRowSource &rows = in_.rows ? *in_.rows : gridRows.emplace(*in_.grid, in_.format);
    ReportRow row;
    constexpr std::size_t kRowsPerReport = 256;
    for (std::size_t r = 0; rows.next(row); ++r) {
      // Progress and cancellation are checked once every 256 rows, just before rows 256, 512 and
      // so on.
      if (in_.progress && r % kRowsPerReport == 0 && r > 0) {
        in_.progress->addRows(kRowsPerReport);
        if (in_.progress->cancelled())
          return Ended::Cancelled;
      }
      printSide(row, Side::Left);
      printSide(row, Side::Right);
      drawPlainCells();
      y_ += lineHeight_;
      // A row reaching bottom_ starts a new page at once, and a refused page ends the job.
      if (y_ >= bottom_ && !newPage())
        return Ended::Refused;
    }
    // The totals need 0.3 inch clear above bottom_, or they move to a fresh page; otherwise one
    // blank line is left before them.
    if (y_ >= bottom_ - static_cast<int>(std::lround(0.3 * vres_))) {
      if (!newPage())
        return Ended::Refused;
    } else {
      y_ += lineHeight_;
    }
    // Resets to plain style so the totals take no colour or underline from the last cell.
    setStyle(false, CellMark::None);
    headerTexts_ = &texts_;
    text(leftName_, qs(totalsLine(in_.leftTotals)));
    text(rightName_, qs(totalsLine(in_.rightTotals)));
    return Ended::Printed;
  }

private:
  bool newPage() {
    if (!canvas_.newPage())
      return false;
    pageHeader();
    return true;
  }

  void pageHeader() {
    ++pages_;
    if (in_.progress)
      in_.progress->page = pages_;
    if (pageReport_)
      pageReport_(pages_);
    y_ = static_cast<int>(std::lround(0.3 * vres_));
    headerTexts_ = &boldTexts_;
    const std::string exclude = in_.excludeText.empty() ? std::string() : "     Exclude: " + in_.excludeText;
    text(leftName_, qs("File Specs: " + in_.filespecText + exclude + "     Filter: " + in_.filterText +
                       "     Sort: " + in_.sortText));
    text(headerDate_, qs(formatDateTime(in_.format.datePattern + "  h:mmam/pm", in_.now, in_.format)));
    text(headerPage_, QStringLiteral("Page %1").arg(pages_));
    headerTexts_ = &texts_;
    y_ += static_cast<int>(std::lround(1.5 * lineHeight_));
    text(leftName_, qs(in_.leftRoot));
    text(rightName_, qs(in_.rightRoot));
    y_ += static_cast<int>(std::lround(1.5 * lineHeight_));
    canvas_.line(QPoint(divider_, y_ - 2 * lineHeight_), QPoint(divider_, bottom_));
    const int rule = y_ - static_cast<int>(std::lround(lineHeight_ / 2.0));
    canvas_.line(QPoint(leftName_, rule), QPoint(rightAttr_, rule));
  }

  static QFont rowFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    return font;
  }
  static QFont boldFont() {
    QFont font = rowFont();
    font.setBold(true);
    return font;
  }

  // The rows' cells are drawn from laid-out glyph runs (PrintedTexts.h).
  void printSide(const ReportRow &row, Side side) {
    // Each cell's style is set from the row's marks before it is drawn. Names are cut to the name
    // column's width, dates start at their column, and the other cells end at theirs.
    const ReportSide &s = row.side(side);
    const SideCellMarks marks = cellMarks(row.marks, side);
    const bool left = side == Side::Left;
    setStyle(false, CellMark::None);
    cell(left ? leftName_ : rightName_, texts_.cutToWidth(qs(s.name), nameWidth_));
    setStyle(row.marks.sizesDiffer, marks.size);
    rightAlignedCell(left ? leftSize_ : rightSize_, qs(s.size));
    setStyle(row.marks.datesDiffer, marks.date);
    cell(left ? leftDate_ : rightDate_, texts_.shape(qs(s.date)));
    setStyle(row.marks.timesDiffer, marks.time);
    rightAlignedCell(left ? leftTime_ : rightTime_, qs(s.time));
    setStyle(false, CellMark::None);
    rightAlignedCell(left ? leftAttr_ : rightAttr_, qs(s.attr));
  }

  void rightAlignedCell(int x, const QString &s) {
    const ShapedText shaped = texts_.shape(s);
    // x is the column's right edge, so a text 120 units wide set at 1410 starts at 1290.
    cell(x - static_cast<int>(std::lround(shaped.width)), shaped);
  }

  // A cell with its top at y_, on its background. Plain cells (black, not
  // underlined) wait for the row's end and are drawn together: a PDF
  // file gets a text object, its colour and its font for every run.
  void cell(int x, ShapedText shaped) {
    if (shaped.runs.isEmpty())
      return;
    // A plain cell only records its x; the row's baseline is added when drawPlainCells draws the
    // runs.
    if (foreground_ == Qt::black && !underline_ && background_ == Qt::white) {
      for (const QGlyphRun &run : std::as_const(shaped.runs))
        plainRunOf(run.rawFont()).add(run, QPointF(x, 0));
      return;
    }
    // The background covers the text's width and one font height from the row's top.
    if (background_ != Qt::white)
      canvas_.fillRect(QRect(x, y_, static_cast<int>(std::lround(shaped.width)), textHeight_), background_);
    const QPointF baseline(x, y_ + ascent_);
    for (QGlyphRun &run : shaped.runs) {
      run.setUnderline(underline_);
      canvas_.glyphRun(baseline, run, foreground_);
    }
  }

  // Colour printing shows a mark's colours; monochrome underlines a differing cell.
  void setStyle(bool differs, CellMark mark) {
    // In colour, only the mark picks colours and differs is ignored. In monochrome, the mark is
    // ignored and differs alone underlines.
    foreground_ = Qt::black;
    background_ = Qt::white;
    underline_ = false;
    if (in_.colour) {
      const DifferenceColours &c = in_.colours;
      switch (mark) {
      case CellMark::Size: foreground_ = colour(c.sizeF), background_ = colour(c.sizeB); break;
      case CellMark::Newer: foreground_ = colour(c.newerF), background_ = colour(c.newerB); break;
      case CellMark::Older: foreground_ = colour(c.olderF), background_ = colour(c.olderB); break;
      case CellMark::None: break;
      }
    } else if (differs) {
      underline_ = true;
    }
  }

  // The row's plain cells, one run for each font, at the row's baseline.
  struct PlainRun {
    QRawFont font;
    QList<quint32> glyphs;
    QList<QPointF> positions;

    void add(const QGlyphRun &run, QPointF offset) {
      glyphs.append(run.glyphIndexes());
      for (const QPointF &p : run.positions())
        positions.append(p + offset);
    }
  };

  // Searches linearly; a font not seen before gets an entry that stays for later rows.
  PlainRun &plainRunOf(const QRawFont &font) {
    for (PlainRun &run : plainRuns_)
      if (run.font == font)
        return run;
    plainRuns_.append(PlainRun{font, {}, {}});
    return plainRuns_.back();
  }

  void drawPlainCells() {
    const QPointF baseline(0, y_ + ascent_);
    // The glyph lists are emptied but the entries are kept, so a font unused in the current row is
    // skipped.
    for (PlainRun &plain : plainRuns_) {
      if (plain.glyphs.isEmpty())
        continue;
      QGlyphRun run;
      run.setRawFont(plain.font);
      run.setGlyphIndexes(plain.glyphs);
      run.setPositions(plain.positions);
      canvas_.glyphRun(baseline, run, Qt::black);
      plain.glyphs.clear(); // keeps the capacity for the next row
      plain.positions.clear();
    }
  }

  // The low byte is red, then green, then blue, so 0x0000FF gives pure red.
  static QColor colour(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }


  // Text of the header or the totals with its top at y_, on its
  // background. Laid out as the rows are, so a page's header costs no
  // shaping: shaping takes the font database's lock, which the window's
  // thread needs to paint.
  void text(int x, const QString &s) {
    if (s.isEmpty())
      return;
    // headerTexts_ decides the font, so pageHeader switches it to the bold texts for the settings
    // line and back.
    const ShapedText shaped = headerTexts_->shape(s);
    if (background_ != Qt::white)
      canvas_.fillRect(QRect(x, y_, static_cast<int>(std::lround(shaped.width)), textHeight_), background_);
    const QPointF baseline(x, y_ + ascent_);
    for (const QGlyphRun &run : shaped.runs)
      canvas_.glyphRun(baseline, run, foreground_);
  }

  QPrinter &printer_;
  ListingCanvas &canvas_;
  const PrintListingInput &in_;
  const PageReport &pageReport_;
  PrintedTexts texts_, boldTexts_;
  PrintedTexts *headerTexts_ = nullptr; // the header's or the rows' font
  QList<PlainRun> plainRuns_;
  int hres_ = 0, vres_ = 0;
  int leftName_, leftSize_, leftDate_, leftTime_, leftAttr_;
  int rightName_, rightSize_, rightDate_, rightTime_, rightAttr_;
  double nameWidth_;
  int headerDate_, headerPage_, divider_;
  QFont plain_;
  bool underline_ = false;
  QColor foreground_ = Qt::black, background_ = Qt::white;
  int lineHeight_ = 0, ascent_ = 0, textHeight_ = 0, bottom_ = 0, y_ = 0, pages_ = 0;
};

// Rows from another process may stop short: such a listing is no
// listing, and its file is not kept.
Result<void> everyRowArrived(const PrintListingInput &input) { return input.rows ? input.rows->ended() : Result<void>{}; }

// The job onto our own PDF file, written whole (WholeFileWriter.h) on the
// paper and margins the printer is set up with.
Result<void> printOwnPdf(QPrinter &printer, const PrintListingInput &input, const PageReport &pages) {
  // The printer's file name is converted with the file system's name encoding.
  const std::string path = QFile::encodeName(printer.outputFileName()).toStdString();
  Result<WholeFileWriter> writer = WholeFileWriter::open(path);
  if (!writer)
    return writer.error();
  const QPageLayout layout = printer.pageLayout();
  const int resolution = printer.resolution();
  // PDF points are 1/72 inch, so at 1200 dpi one device unit is 0.06 point.
  const double pointsPerUnit = 72.0 / resolution;
  // The page's full size in points, the scale, and the printable area's top-left in points place
  // device coordinates inside the margins.
  PdfDocument document(*writer, {QSizeF(layout.fullRectPoints().size()), pointsPerUnit,
                                 QPointF(layout.paintRectPixels(resolution).topLeft()) * pointsPerUnit},
                       "Brisvane");
  PdfCanvas canvas(document);
  ListingJob job(printer, canvas, input, pages);
  const ListingJob::Ended ended = job.run();
  if (pages)
    pages(0);
  if (ended == ListingJob::Ended::Cancelled)
    return Errc::Cancelled; // the earlier file stays
  // The last page is ended only after a printed job. A refused job still finishes the document, so
  // its write error surfaces first, but the file is not committed.
  const bool lastPage = ended == ListingJob::Ended::Printed && document.endPage();
  Result<void> written = document.finish();
  if (pages)
    pages(0);
  if (!written)
    return written;
  // A cut-off row stream fails the export before commit, so the file is not kept.
  if (Result<void> rows = everyRowArrived(input); !rows)
    return rows;
  if (!lastPage)
    return Errc::PrinterRefused;
  return writer->commit();
}

} // namespace

Result<void> printListing(QPrinter &printer, const PrintListingInput &input, const PageReport &pages) {
  printer.setDocName(QStringLiteral("Brisvane"));
  // The own PDF path needs the input's flag, PDF output and a file name; anything else paints
  // through a QPainter inside printThroughFileWriter.
  if (input.ownPdfWriter && printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
    return printOwnPdf(printer, input, pages);
  return printThroughFileWriter(printer, [&]() -> Result<void> {
    QPainter painter;
    if (!painter.begin(&printer))
      return Errc::PrinterRefused;
    PainterCanvas canvas(painter, [&printer] { return printer.newPage(); });
    ListingJob job(printer, canvas, input, pages);
    const ListingJob::Ended ended = job.run();
    if (pages)
      pages(0);
    if (ended == ListingJob::Ended::Cancelled)
      printer.abort(); // a printer drops the job; a PDF file is not kept (PrintToFile.h)
    // The painter is ended even after a cancel or a refusal.
    const bool closed = painter.end();
    if (pages)
      pages(0);
    if (ended == ListingJob::Ended::Cancelled)
      return Errc::Cancelled;
    // A row stream cut short is reported ahead of a refusal, since a refused page may follow from
    // it.
    if (Result<void> rows = everyRowArrived(input); !rows)
      return rows;
    if (ended != ListingJob::Ended::Printed || !closed)
      return Errc::PrinterRefused;
    return {};
  });
}

Result<void> printListingToPdf(const std::string &path, const PrintListingInput &input, bool landscape,
                               const PageReport &pages) {
  // A high-resolution PDF printer is set up for the path and orientation, and it then takes the
  // same route as any printer.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QFile::decodeName(QByteArray::fromStdString(path)));
  printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  return printListing(printer, input, pages);
}

} // namespace brisvane
