// What a printed listing is drawn onto, in the printer's device units with
// y growing down: a QPainter on a printer, or our own PDF file
// (PdfDocument.h), which writes a listing several times faster than Qt's
// PDF engine and keeps the text as the fonts' glyphs.
#pragma once

#include <QColor>
#include <QGlyphRun>
#include <QPoint>
#include <QRect>

#include <functional>

class QPainter;

namespace brisvane {

class PdfDocument;

class ListingCanvas {
public:
  virtual ~ListingCanvas() = default;
  // False when the page could not be started (the job is refused).
  virtual bool newPage() = 0;
  virtual void fillRect(const QRect &rect, const QColor &colour) = 0;
  virtual void line(QPoint from, QPoint to) = 0; // black, one unit wide
  // Underlined when the run says so.
  virtual void glyphRun(QPointF baseline, const QGlyphRun &run, const QColor &colour) = 0;
};

class PainterCanvas final : public ListingCanvas {
public:
  // `newPage` starts the next page of the painter's device.
  PainterCanvas(QPainter &painter, std::function<bool()> newPage);
  bool newPage() override { return newPage_(); }
  void fillRect(const QRect &rect, const QColor &colour) override;
  void line(QPoint from, QPoint to) override;
  void glyphRun(QPointF baseline, const QGlyphRun &run, const QColor &colour) override;

private:
  QPainter &painter_;
  std::function<bool()> newPage_;
};

class PdfCanvas final : public ListingCanvas {
public:
  explicit PdfCanvas(PdfDocument &document);
  bool newPage() override;
  void fillRect(const QRect &rect, const QColor &colour) override;
  void line(QPoint from, QPoint to) override;
  void glyphRun(QPointF baseline, const QGlyphRun &run, const QColor &colour) override;

private:
  PdfDocument &document_;
};

} // namespace brisvane
