// Lays out the texts of a printed listing once, as glyph runs ready to draw.
// Shaping a text is most of what printing a row costs, and the size, date,
// time and attribute columns hold only a few ASCII characters: those are
// put together from a table of each character's glyph and advance, made
// once per job. Any other text (names in any script) is shaped in full,
// once, and cut from that same layout.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QList>
#include <QString>

#include <array>

class QPaintDevice;

namespace brisvane {

// Glyph runs with the baseline at y = 0, starting at x = 0.
struct ShapedText {
  QList<QGlyphRun> runs;
  qreal width = 0; // the advance of the whole text
};

class PrintedTexts {
public:
  PrintedTexts(const QFont &font, const QPaintDevice *device);

  ShapedText shape(const QString &text);
  // The longest start of the text that fits `width` (no ellipsis).
  ShapedText cutToWidth(const QString &text, qreal width) const;

private:
  struct Glyph {
    quint32 index = 0;
    qreal advance = 0;
    bool usable = false; // one glyph of the main font, with nothing to shape
  };
  bool fromTable(const QString &text, ShapedText &out) const;

  QFont font_;
  const QPaintDevice *device_;
  QRawFont rawFont_;
  std::array<Glyph, 128> ascii_{};
  static constexpr qsizetype kShapedKept = 4096;
  QHash<QString, ShapedText> shaped_;
};

} // namespace brisvane
