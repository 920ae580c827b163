/*
 * Builds a glyph-and-kerning table for printable ASCII from the font's own shaping once per job,
 * then assembles ASCII texts from it and sends everything else through a full QTextLayout. The
 * constructor fills the per-character table first and then learns pair kerning from it, so pairs
 * depend on the advances already stored. shape() caches full layouts by text; cutToWidth() is
 * const and never touches that cache. Both return runs with the baseline at y = 0, starting at x =
 * 0.
 */
#include "reports/PrintedTexts.h"

#include <QRawFont>
#include <QTextLayout>

#include <limits>

namespace brisvane {

namespace {

// One line, never wrapped; its glyph runs moved so the baseline is at y = 0.
struct LaidOutLine {
  QTextLayout layout;
  QTextLine line;

  // NoWrap keeps the whole text on one line, so the line's advance and cursor positions cover
  // every character; only that one line is created.
  LaidOutLine(const QString &text, const QFont &font, const QPaintDevice *device) : layout(text, font, device) {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    line = layout.createLine();
    layout.endLayout();
  }

  // QTextLine places glyphs with the top of the line at y = 0; subtracting the ascent moves the
  // baseline there, as ShapedText promises.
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

PrintedTexts::PrintedTexts(const QFont &font, const QPaintDevice *device)
    : font_(font), device_(device), pairs_(kCount * kCount) {
  QString all;
  for (char16_t c = kFirst; c <= kLast; ++c)
    all.append(QChar(c));
  // Each character is shaped alone and enters the table only as one glyph from the raw font of the
  // first character that shaped to one glyph, so characters that come from another face stay
  // unusable and go through full shaping.
  for (const QChar c : all) {
    const LaidOutLine one(QString(c), font_, device_);
    const QList<QGlyphRun> runs = one.line.glyphRuns();
    if (runs.size() != 1 || runs.front().glyphIndexes().size() != 1)
      continue;
    if (!rawFont_.isValid())
      rawFont_ = runs.front().rawFont();
    if (runs.front().rawFont() != rawFont_)
      continue;
    Glyph &g = ascii_[c.unicode() - kFirst];
    g.index = runs.front().glyphIndexes().front();
    g.advance = one.line.horizontalAdvance();
    g.usable = true;
  }
  // Pairs are learned only for usable characters; fromTable rejects any text with an unusable one
  // before reading a pair.
  for (std::size_t first = 0; first < kCount; ++first)
    if (ascii_[first].usable)
      learnPairsAfter(first);
}

// Shapes the first character next to every other one ("aAaBaC…"): each
// glyph's advance there, less its own, is the kerning of the pair it starts.
// A line that does not come out as one glyph per character has a ligature:
// its pairs are then shaped one by one to find it.
void PrintedTexts::learnPairsAfter(std::size_t first) {
  const QChar a(static_cast<char16_t>(kFirst + first));
  // A line is accepted only as one run of the table's raw font with one glyph per character.
  // Kerning is the gap between glyph starts less the first glyph's advance: starts at 0 and 7.2
  // with an advance of 7 give 0.2.
  auto learn = [&](const QString &text) {
    const LaidOutLine laidOut(text, font_, device_);
    const QList<QGlyphRun> runs = laidOut.line.glyphRuns();
    if (runs.size() != 1 || runs.front().rawFont() != rawFont_ ||
        runs.front().glyphIndexes().size() != text.size())
      return false;
    const QList<QPointF> positions = runs.front().positions();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
      const std::size_t from = text[i].unicode() - kFirst, to = text[i + 1].unicode() - kFirst;
      pairs_[from * kCount + to].kerning = positions[i + 1].x() - positions[i].x() - ascii_[from].advance;
    }
    return true;
  };
  // For 'x' with usable 'a' and 'b' this makes "xaxbx", which covers both (x,a) and (a,x) for
  // every usable partner; the closing 'x' completes the last pair.
  QString alternating;
  for (std::size_t second = 0; second < kCount; ++second)
    if (ascii_[second].usable)
      alternating.append(a).append(QChar(static_cast<char16_t>(kFirst + second)));
  alternating.append(a);
  if (learn(alternating))
    return;
  // One joined pair spoils the whole alternating line, so each pair is shaped on its own; one that
  // still fails is marked joined and sends every text containing it to full shaping.
  for (std::size_t second = 0; second < kCount; ++second) {
    const QChar b(static_cast<char16_t>(kFirst + second));
    if (ascii_[second].usable && !learn(QString(a) + b))
      pairs_[first * kCount + second].joined = true;
  }
}

bool PrintedTexts::fromTable(const QString &text, qreal width, ShapedText &out) const {
  if (text.endsWith(QLatin1Char(' '))) // a line's advance leaves out trailing spaces
    return false;
  QList<quint32> indexes;
  QList<QPointF> positions;
  indexes.reserve(text.size());
  positions.reserve(text.size());
  qreal x = 0;
  // kCount stands for no previous character, so the first glyph sits at x = 0.
  std::size_t previous = kCount;
  for (const QChar c : text) {
    const std::size_t at = static_cast<std::size_t>(c.unicode()) - kFirst;
    if (c.unicode() < kFirst || c.unicode() > kLast || !ascii_[at].usable)
      return false;
    if (previous < kCount) {
      const Pair &pair = pairs_[previous * kCount + at];
      if (pair.joined)
        return false;
      // Each glyph starts where the previous one started, plus that one's advance and the kerning
      // of the pair.
      x += ascii_[previous].advance + pair.kerning;
    }
    indexes.append(ascii_[at].index);
    positions.append(QPointF(x, 0));
    previous = at;
  }
  // An empty text leaves previous at kCount and gets width 0.
  const qreal full = previous < kCount ? x + ascii_[previous].advance : 0;
  out = {};
  if (full <= width) {
    out.width = full;
  } else { // the longest start that fits
    // Keeps the glyphs before the first one starting past width. With advances of 5, no kerning,
    // "abcd" and width 12, starts are 0, 5, 10, 15: index 3 starts past 12 and index 2 does not,
    // so "ab" is kept and the width is 10.
    qsizetype kept = positions.size() - 1;
    while (kept > 0 && positions[kept].x() > width)
      --kept;
    out.width = positions[kept].x();
    indexes.resize(kept);
    positions.resize(kept);
  }
  if (indexes.isEmpty())
    return true;
  QGlyphRun run;
  run.setRawFont(rawFont_);
  run.setGlyphIndexes(indexes);
  run.setPositions(positions);
  out.runs = {run};
  return true;
}

ShapedText PrintedTexts::shape(const QString &text) {
  ShapedText out;
  // Texts built from the table are not cached; rebuilding them from the table is the fast path
  // already.
  if (text.isEmpty() || fromTable(text, std::numeric_limits<qreal>::infinity(), out))
    return out;
  // Other short texts (attributes, month names) repeat from row to row.
  if (const auto known = shaped_.constFind(text); known != shaped_.constEnd())
    return *known;
  const LaidOutLine laidOut(text, font_, device_);
  out.runs = laidOut.runs(-1, -1);
  out.width = laidOut.line.horizontalAdvance();
  // Clearing the whole cache at the limit bounds its memory without tracking which texts were used
  // last.
  if (shaped_.size() >= kShapedKept)
    shaped_.clear();
  shaped_.insert(text, out);
  return out;
}

ShapedText PrintedTexts::cutToWidth(const QString &text, qreal width) const {
  ShapedText out;
  if (text.isEmpty() || fromTable(text, width, out))
    return out;
  const LaidOutLine laidOut(text, font_, device_);
  const qreal full = laidOut.line.horizontalAdvance();
  if (full <= width) {
    out.runs = laidOut.runs(-1, -1);
    out.width = full;
    return out;
  }
  // The whole text is known not to fit, so high starts out failing. With 10 characters of which 6
  // fit, the search closes on low = 6, high = 7.
  qsizetype low = 0, high = text.size(); // low fits, high does not
  while (high - low > 1) {
    const qsizetype mid = (low + high) / 2;
    if (laidOut.line.cursorToX(static_cast<int>(mid)) <= width)
      low = mid;
    else
      high = mid;
  }
  // A cut between the halves of a surrogate pair would split one character, so it steps back
  // before the high surrogate.
  if (low > 0 && text[low - 1].isHighSurrogate())
    --low;
  // When not even one character fits, the result stays empty with width 0.
  if (low > 0) {
    out.runs = laidOut.runs(0, static_cast<int>(low));
    out.width = laidOut.line.cursorToX(static_cast<int>(low));
  }
  return out;
}

} // namespace brisvane
