#include "reports/PrintedTexts.h"

#include <QRawFont>
#include <QTextLayout>

namespace brisvane {

namespace {

// One line, never wrapped; its glyph runs moved so the baseline is at y = 0.
struct LaidOutLine {
  QTextLayout layout;
  QTextLine line;

  LaidOutLine(const QString &text, const QFont &font, const QPaintDevice *device) : layout(text, font, device) {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    line = layout.createLine();
    layout.endLayout();
  }

  QList<QGlyphRun> runs(int from, int length) const {
    QList<QGlyphRun> runs = line.glyphRuns(from, length);
    const qreal ascent = line.ascent();
    for (QGlyphRun &run : runs) {
      QList<QPointF> positions = run.positions();
      for (QPointF &p : positions)
        p.ry() -= ascent;
      run.setPositions(positions);
    }
    return runs;
  }
};

} // namespace

PrintedTexts::PrintedTexts(const QFont &font, const QPaintDevice *device) : font_(font), device_(device) {
  // Characters that kerning or ligatures could join with a neighbour are
  // left to full shaping; digits and separators stand alone.
  static const QString tableChars = QStringLiteral(" 0123456789.,:/-apmAPM");
  for (const QChar c : tableChars) {
    const LaidOutLine one(QString(c), font_, device_);
    const QList<QGlyphRun> runs = one.line.glyphRuns();
    if (runs.size() != 1 || runs.front().glyphIndexes().size() != 1)
      continue;
    if (!rawFont_.isValid())
      rawFont_ = runs.front().rawFont();
    if (runs.front().rawFont() != rawFont_)
      continue;
    Glyph &g = ascii_[c.unicode()];
    g.index = runs.front().glyphIndexes().front();
    g.advance = one.line.horizontalAdvance();
    g.usable = true;
  }
}

bool PrintedTexts::fromTable(const QString &text, ShapedText &out) const {
  QList<quint32> indexes;
  QList<QPointF> positions;
  indexes.reserve(text.size());
  positions.reserve(text.size());
  qreal x = 0;
  for (const QChar c : text) {
    if (c.unicode() >= ascii_.size() || !ascii_[c.unicode()].usable)
      return false;
    const Glyph &g = ascii_[c.unicode()];
    indexes.append(g.index);
    positions.append(QPointF(x, 0));
    x += g.advance;
  }
  QGlyphRun run;
  run.setRawFont(rawFont_);
  run.setGlyphIndexes(indexes);
  run.setPositions(positions);
  out.runs = {run};
  out.width = x;
  return true;
}

ShapedText PrintedTexts::shape(const QString &text) {
  ShapedText out;
  if (text.isEmpty() || fromTable(text, out))
    return out;
  // Other short texts (attributes, month names) repeat from row to row.
  if (const auto known = shaped_.constFind(text); known != shaped_.constEnd())
    return *known;
  const LaidOutLine laidOut(text, font_, device_);
  out.runs = laidOut.runs(-1, -1);
  out.width = laidOut.line.horizontalAdvance();
  if (shaped_.size() >= kShapedKept)
    shaped_.clear();
  shaped_.insert(text, out);
  return out;
}

ShapedText PrintedTexts::cutToWidth(const QString &text, qreal width) const {
  ShapedText out;
  if (text.isEmpty())
    return out;
  const LaidOutLine laidOut(text, font_, device_);
  const qreal full = laidOut.line.horizontalAdvance();
  if (full <= width) {
    out.runs = laidOut.runs(-1, -1);
    out.width = full;
    return out;
  }
  qsizetype low = 0, high = text.size(); // low fits, high does not
  while (high - low > 1) {
    const qsizetype mid = (low + high) / 2;
    if (laidOut.line.cursorToX(static_cast<int>(mid)) <= width)
      low = mid;
    else
      high = mid;
  }
  if (low > 0 && text[low - 1].isHighSurrogate())
    --low;
  if (low > 0) {
    out.runs = laidOut.runs(0, static_cast<int>(low));
    out.width = laidOut.line.cursorToX(static_cast<int>(low));
  }
  return out;
}

} // namespace brisvane
