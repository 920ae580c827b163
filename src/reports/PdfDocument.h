// A PDF 1.4 file written page by page: glyph runs as text in the fonts they
// were shaped with (embedded, PdfFont.h), filled rectangles and lines. Each
// page's drawing is one content stream with few operators: one text object
// per run, the run's glyphs in one TJ array whose numbers are the kerning
// and the gaps between cells. While the caller draws the next page, a
// second thread compresses the finished ones and writes them in page
// order, so the file is the same whatever the timing.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Result.h"
#include "engine/WholeFileWriter.h"

namespace brisvane {

class PdfFont;

// Where drawing goes on the paper: pages of `paper` points, drawn in device
// units of `pointsPerUnit` points with y growing down from `origin` (points
// from the paper's top left corner).
struct PdfPageGeometry {
  QSizeF paper;
  double pointsPerUnit = 1;
  QPointF origin;
};

class PdfDocument {
public:
  PdfDocument(WholeFileWriter &out, const PdfPageGeometry &geometry, const std::string &title);
  ~PdfDocument(); // stops the writing thread; the file is then unfinished
  PdfDocument(const PdfDocument &) = delete;
  PdfDocument &operator=(const PdfDocument &) = delete;

  void beginPage();
  // Glyphs of `font` at positions + origin, on one baseline or several.
  void glyphs(const QRawFont &font, const QList<quint32> &indexes, const QList<QPointF> &positions, QPointF origin,
              const QColor &colour);
  void fillRect(const QRectF &rect, const QColor &colour);
  void line(QPointF from, QPointF to, double width, const QColor &colour);
  // Hands the page on; false once writing the file has failed.
  bool endPage();
  // The fonts, the page tree and the cross-reference table; the error of
  // the first write that failed, with the path.
  Result<void> finish();

private:
  struct FontUse;
  int fontFor(const QRawFont &font);
  void setFill(const QColor &colour);
  void setStroke(const QColor &colour);
  void outlines(const QRawFont &font, const QList<quint32> &indexes, const QList<QPointF> &positions, QPointF origin);
  void write(std::string_view bytes); // on the writing thread once pages run
  void writePages();
  void writeQueuedPages();

  WholeFileWriter &out_;
  PdfPageGeometry geometry_;
  std::string title_;
  std::string page_; // the page being drawn
  QRgb fill_ = 0, stroke_ = 0;
  double lineWidth_ = -1;
  int pages_ = 0;
  std::vector<std::unique_ptr<PdfFont>> fonts_;
  std::vector<std::pair<QRawFont, int>> fontOf_; // raw fonts seen, to their index in fonts_ (-1: drawn as outlines)

  // Between the drawing thread and the writing one.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> queue_;
  bool closing_ = false;
  bool failedFlag_ = false;
  std::thread writer_;

  // The writing thread's own, read by finish() once it has ended.
  std::uint64_t written_ = 0;
  std::vector<std::uint64_t> offsets_; // of objects 1, 2, …
  std::string buffer_;
  Result<void> failed_;
};

} // namespace brisvane
