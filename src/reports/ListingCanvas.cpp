/*
 * Draws a listing on either a QPainter or a PdfDocument through the same canvas calls.
 * PainterCanvas keeps a black one-unit pen between calls and switches it only around a coloured
 * run. PdfCanvas begins its first page on construction, ends and begins pages on newPage, and
 * draws underlines itself as filled rectangles.
 */
#include "reports/ListingCanvas.h"

#include <QPainter>
#include <QRawFont>

#include <cmath>

#include "reports/PdfDocument.h"

namespace brisvane {

PainterCanvas::PainterCanvas(QPainter &painter, std::function<bool()> newPage)
    : painter_(painter), newPage_(std::move(newPage)) {
  // line() draws with this pen, and glyphRun restores it after any coloured run.
  painter_.setPen(QPen(Qt::black, 1, Qt::SolidLine));
}

void PainterCanvas::fillRect(const QRect &rect, const QColor &colour) { painter_.fillRect(rect, colour); }

void PainterCanvas::line(QPoint from, QPoint to) { painter_.drawLine(from, to); }

void PainterCanvas::glyphRun(QPointF baseline, const QGlyphRun &run, const QColor &colour) {
  if (colour != Qt::black)
    painter_.setPen(QPen(colour, 1));
  painter_.drawGlyphRun(baseline, run);
  if (colour != Qt::black)
    painter_.setPen(QPen(Qt::black, 1));
}

PdfCanvas::PdfCanvas(PdfDocument &document) : document_(document) { document_.beginPage(); }

bool PdfCanvas::newPage() {
  // The next page is begun only after the current one ended; a refused end stops the job.
  if (!document_.endPage())
    return false;
  document_.beginPage();
  return true;
}

void PdfCanvas::fillRect(const QRect &rect, const QColor &colour) { document_.fillRect(QRectF(rect), colour); }

void PdfCanvas::line(QPoint from, QPoint to) { document_.line(QPointF(from), QPointF(to), 1, Qt::black); }

void PdfCanvas::glyphRun(QPointF baseline, const QGlyphRun &run, const QColor &colour) {
  const QList<quint32> glyphs = run.glyphIndexes();
  const QList<QPointF> positions = run.positions();
  // An empty run draws nothing, not even its underline.
  if (glyphs.isEmpty())
    return;
  const QRawFont font = run.rawFont();
  document_.glyphs(font, glyphs, positions, baseline, colour);
  if (!run.underline())
    return;
  // As a painter underlines: from the run's start to the end of its last
  // glyph, at the face's underline position and thickness.
  const QList<QPointF> last = font.advancesForGlyphIndexes(QList<quint32>{glyphs.back()});
  // The underline runs from the first glyph's x to the last glyph's x plus that glyph's advance,
  // both floored to whole units.
  const double from = std::floor(baseline.x() + positions.front().x());
  const double to = std::floor(baseline.x() + positions.back().x() + (last.isEmpty() ? 0 : last.front().x()));
  // The underline is at least one unit thick, and the rectangle is centred on y.
  const double thickness = std::max(1.0, font.lineThickness());
  const double y = baseline.y() + positions.front().y() + std::ceil(font.underlinePosition());
  document_.fillRect(QRectF(from, y - thickness / 2, to - from, thickness), colour);
}

} // namespace brisvane
