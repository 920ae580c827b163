// Lays out the texts of a printed listing once, as glyph runs ready to draw.
// Shaping a text is most of what printing a row costs, and most texts of a
// listing (sizes, dates, times, attributes and most names) are printable
// ASCII: those are put together from a table of each character's glyph and
// advance and of the kerning of each pair, made once per job from the
// font's own shaping, so they come out as full shaping lays them out. A
// text with a pair the font joins into one glyph (a ligature), a trailing
// space or any other character is shaped in full, once, and cut from that
// same layout.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <vector>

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
  static constexpr char16_t kFirst = 0x20, kLast = 0x7E;
  static constexpr std::size_t kCount = kLast - kFirst + 1;
  struct Glyph {
    quint32 index = 0;
    qreal advance = 0;
    bool usable = false; // one glyph of the main font
  };
  struct Pair {
    qreal kerning = 0; // added to the first one's advance
    bool joined = false; // shaped into something else than the two glyphs
  };
  void learnPairsAfter(std::size_t first);
  // The glyphs and their positions, cut where the next glyph would start
  // past `width`; false when the text needs full shaping.
  bool fromTable(const QString &text, qreal width, ShapedText &out) const;

  QFont font_;
  const QPaintDevice *device_;
  QRawFont rawFont_;
  std::array<Glyph, kCount> ascii_{};
  std::vector<Pair> pairs_; // [first * kCount + second]
  static constexpr qsizetype kShapedKept = 4096;
  QHash<QString, ShapedText> shaped_;
};

} // namespace brisvane
