/*
 * Draws one side of a diff as rows beside a numbered gutter, and lets the user place a caret,
 * select text and request edits on the file lines behind those rows. Each row in lines_ has a
 * kind, which picks its colour, and a file line number, which is zero for a filler row with no
 * text. The text itself comes from the source set by setSource. The scroll position lives only in
 * topLine_ and horzOffset_: the scroll bars report actions, which scrollByUser clamps and writes
 * back. Edits are never applied here; insertText builds a LineReplacement and hands it to onEdit.
 */
#include "ui/content/TDiffControl.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>

#include <algorithm>

#include "tools/InlineDiff.h"
#include "ui/content/LineCodec.h"
#include "ui/settings/SkinFile.h"

namespace brisvane {

namespace {

const QColor kGutterFocused(217, 217, 217);
const QColor kGutter(192, 192, 192);
const QColor kEdgeOuter(128, 128, 128);
const QColor kEdgeMiddle(255, 255, 255);
const QColor kEdgeInner(192, 192, 192);

// Counts decimal digits, 1 for 0: 999 gives 3, 1000 gives 4.
int digitsOf(std::uint32_t value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

// Words are runs of letters, digits and underscores; blanks and the other
// marks make runs of their own.
int charClass(QChar c) {
  if (c.isSpace())
    return 0;
  // Class 0 is blanks, 1 is word characters and 2 is every other mark.
  return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_') ? 1 : 2;
}

// The column a word move reaches from `column`: forward past the rest of
// the run and the blanks after it, back over blanks to the start of the run
// before them.
int wordColumn(const QString &text, int column, bool forward) {
  const auto cls = [&](int i) { return charClass(text[i]); };
  const int size = static_cast<int>(text.size());
  // From column 0 of "foo  bar", a forward move skips "foo" and both blanks and lands on 5; a
  // backward move from 5 goes over the blanks and "foo" back to 0.
  if (forward) {
    if (column < size && cls(column) != 0)
      for (const int run = cls(column); column < size && cls(column) == run;)
        ++column;
    while (column < size && cls(column) == 0)
      ++column;
    return column;
  }
  while (column > 0 && cls(column - 1) == 0)
    --column;
  if (column > 0)
    for (const int run = cls(column - 1); column > 0 && cls(column - 1) == run;)
      --column;
  return column;
}

} // namespace

TDiffControl::TDiffControl(QWidget *parent) : QAbstractScrollArea(parent) {
  setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  // Every pixel is painted by paintEvent: no separate background erase.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Every kind starts with the pane's base colour until setKindColor gives it its own.
  for (QColor &c : kindColours_)
    c = palette().color(QPalette::Base);
  setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setCursor(Qt::IBeamCursor);
  // The metrics must be set before updateScrollBars, because visibleRows divides by lineHeight_.
  measureFont();
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &TDiffControl::verticalAction);
  connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, &TDiffControl::horizontalAction);
  updateScrollBars();
}

void TDiffControl::measureFont() {
  const QFontMetrics fm(font());
  // Both values are kept at least 1 because visibleRows, positionAt and the byte limit in
  // paintEvent divide by them.
  charWidth_ = std::max(1, fm.averageCharWidth());
  lineHeight_ = std::max(1, fm.height() + fm.leading());
  digitWidth_ = fm.horizontalAdvance(QLatin1Char('0'));
  ascent_ = fm.ascent();
}

void TDiffControl::endUpdate() {
  // Only the call that brings updating_ back to 0 refreshes, so setLines and clear made in between
  // lead to one refresh; an extra call at 0 does nothing.
  if (updating_ > 0 && --updating_ == 0)
    linesChanged();
}

void TDiffControl::setLines(TDiffLines lines) {
  lines_ = std::move(lines);
  if (updating_ == 0)
    linesChanged();
}

void TDiffControl::setSource(std::shared_ptr<const TextLines> source) {
  lines_.setSource(std::move(source));
  viewport()->update();
}

void TDiffControl::clear() {
  lines_.clear();
  lines_.setSource(nullptr);
  if (updating_ == 0)
    linesChanged();
}

void TDiffControl::linesChanged() {
  // A caret on a file line that no longer exists is dropped together with its selection.
  if (caret_ && caret_->Line >= fileLines())
    clearCaret();
  // With fewer rows, the old top row may now lie past the last full page.
  topLine_ = clampTop(topLine_);
  updateScrollBars();
  viewport()->update();
}

void TDiffControl::setMaxLineNum(std::uint32_t value) {
  const int digits = digitsOf(value);
  if (digits == digits_)
    return;
  digits_ = digits;
  viewport()->update();
}

void TDiffControl::setKindColor(int kind, const QColor &colour) {
  // Only the low four bits index the table, so kind 17 sets colour 1.
  kindColours_[static_cast<std::size_t>(kind & 15)] = colour;
  viewport()->update();
}

// Room for the digits plus 10 pixels: the text starts 4 pixels in, and the three rightmost columns
// hold the edge lines drawn in paintEvent.
int TDiffControl::gutterWidth() const { return digitWidth_ * digits_ + 10; }

int TDiffControl::visibleRows() const { return viewport()->height() / lineHeight_; }

int TDiffControl::clampTop(int line) const {
  // The last top row that still fills the viewport: 100 rows with 30 visible gives 70, and fewer
  // rows than fit gives 0.
  const int last = std::max(0, static_cast<int>(lines_.size()) - visibleRows());
  return std::clamp(line, 0, last);
}

int TDiffControl::clampHorz(int pixels) const {
  // Scrolling stops once the right edge of the widest content reaches the right edge of the
  // viewport.
  return std::clamp(pixels, 0, std::max(0, horzRangeMax() - viewport()->width()));
}

void TDiffControl::setTopLine(int line) {
  line = clampTop(line);
  if (line == topLine_)
    return;
  topLine_ = line;
  updateScrollBars();
  viewport()->update();
}

void TDiffControl::setHorzOffset(int pixels) {
  pixels = clampHorz(pixels);
  if (pixels == horzOffset_)
    return;
  horzOffset_ = pixels;
  updateScrollBars();
  viewport()->update();
}

void TDiffControl::updateScrollBars() {
  // settingBars_ is true only while the bars are being set from the stored position.
  settingBars_ = true;
  // Vertical figures: range 0 .. line count - 1, page = visible rows, halved
  // together until the range fits 32766.
  const int count = static_cast<int>(lines_.size());
  const int rangeMax = std::max(0, count - 1);
  vShift_ = 0;
  // With 100000 lines, rangeMax is 99999; one shift gives 49999 and two give 24999, so vShift_ is
  // 2 and each bar step stands for four rows.
  while ((rangeMax >> vShift_) > 32766)
    ++vShift_;
  const int visible = visibleRows();
  QScrollBar *v = verticalScrollBar();
  v->setRange(0, std::max(0, count - visible) >> vShift_);
  v->setPageStep(std::max(1, visible >> vShift_));
  v->setSingleStep(1);
  // The bar holds the top row shifted down; the exact row stays in topLine_.
  v->setValue(topLine_ >> vShift_);

  QScrollBar *h = horizontalScrollBar();
  h->setRange(0, std::max(0, horzRangeMax() - viewport()->width()));
  h->setPageStep(std::max(1, viewport()->width()));
  h->setSingleStep(charWidth_);
  h->setValue(horzOffset_);
  settingBars_ = false;
}

void TDiffControl::scrollByUser(int top, int horz) {
  top = clampTop(top);
  horz = clampHorz(horz);
  if (top == topLine_ && horz == horzOffset_) {
    updateScrollBars(); // undo whatever the bar did on its own
    return;
  }
  topLine_ = top;
  horzOffset_ = horz;
  updateScrollBars();
  viewport()->update();
  // Only a real move emits scrolled(); setTopLine and setHorzOffset never do.
  emit scrolled();
}

void TDiffControl::verticalAction(int action) {
  QScrollBar *v = verticalScrollBar();
  const int visible = visibleRows();
  int top = topLine_;
  switch (action) {
  case QAbstractSlider::SliderSingleStepAdd: top += 1; break;
  case QAbstractSlider::SliderSingleStepSub: top -= 1; break;
  case QAbstractSlider::SliderPageStepAdd: top += visible; break;
  case QAbstractSlider::SliderPageStepSub: top -= visible; break;
  case QAbstractSlider::SliderToMinimum: top = 0; break;
  // The row count overshoots on purpose; scrollByUser clamps it to the last full page.
  case QAbstractSlider::SliderToMaximum: top = static_cast<int>(lines_.size()); break;
  // The slider position is shifted back up to rows, so with vShift_ at 2, position 10 means row
  // 40.
  case QAbstractSlider::SliderMove: top = v->sliderPosition() << vShift_; break;
  default: return;
  }
  scrollByUser(top, horzOffset_);
  // The bar applies its slider position once this returns: make it ours.
  v->setSliderPosition(topLine_ >> vShift_);
}

void TDiffControl::horizontalAction(int action) {
  QScrollBar *h = horizontalScrollBar();
  // A horizontal page leaves one character of overlap with what was visible before.
  const int page = viewport()->width() - charWidth_;
  int horz = horzOffset_;
  switch (action) {
  case QAbstractSlider::SliderSingleStepAdd: horz += charWidth_; break;
  case QAbstractSlider::SliderSingleStepSub: horz -= charWidth_; break;
  case QAbstractSlider::SliderPageStepAdd: horz += page; break;
  case QAbstractSlider::SliderPageStepSub: horz -= page; break;
  case QAbstractSlider::SliderToMinimum: horz = 0; break;
  case QAbstractSlider::SliderToMaximum: horz = horzRangeMax(); break;
  case QAbstractSlider::SliderMove: horz = h->sliderPosition(); break;
  default: return;
  }
  scrollByUser(topLine_, horz);
  h->setSliderPosition(horzOffset_);
}

void TDiffControl::scrollContentsBy(int, int) {
  // Positions are kept in topLine_/horzOffset_; the bars only report actions.
}

void TDiffControl::paintEvent(QPaintEvent *) {
  QPainter p(viewport());
  const int width = viewport()->width();
  const int height = viewport()->height();
  const int gutter = gutterWidth();
  const QColor pane = kindColours_[0];

  const QColor gutterColour = hasFocus() ? kGutterFocused : kGutter;
  // The gutter and its three-line edge are drawn first, before the clip to the text area is set.
  p.fillRect(0, 0, gutter, height, gutterColour);
  p.fillRect(gutter - 1, 0, 1, height, kEdgeOuter);
  p.fillRect(gutter - 2, 0, 1, height, kEdgeMiddle);
  p.fillRect(gutter - 3, 0, 1, height, kEdgeInner);
  // Fills the two-pixel strip above the first row, since rows start at y = 2.
  p.fillRect(gutter, 0, width - gutter, 2, pane);

  p.setFont(font());
  // Text is drawn in the pane's text colour where that reads on the row's
  // colour, else in black or white: a skin's light text on a lime row or a
  // dark one on a dark pane would vanish.
  const QColor text = palette().color(QPalette::Text);
  std::array<QColor, 16> pens;
  for (std::size_t kind = 0; kind < pens.size(); ++kind)
    pens[kind] = readableTextColour(text, kind == 0 ? pane : kindColours_[kind]);
  const int count = static_cast<int>(lines_.size());
  const int textLeft = gutter - horzOffset_ + 4;
  // Backgrounds and texts of the text area, clipped once to it so that a
  // line scrolled to the left never reaches into the gutter.
  p.setClipRect(QRect(gutter, 0, std::max(0, width - gutter), height));
  // Only the columns up to the right border can show; a character takes at
  // most four bytes.
  const auto maxBytes = static_cast<std::size_t>(4 * ((horzOffset_ + width) / charWidth_ + 2));
  int y = 2;
  const bool showCaret = caret_ && hasFocus();
  const bool selecting = hasSelection();
  const TextPosition from = selecting ? std::min(*caret_, *anchor_) : TextPosition{};
  const TextPosition to = selecting ? std::max(*caret_, *anchor_) : TextPosition{};
  for (int row = topLine_; row < count && y < height; ++row, y += lineHeight_) {
    const auto r = static_cast<std::size_t>(row);
    const int kind = lines_.kind(r);
    // Filler rows, whose number is 0, still get their kind's background but no text, inline marks,
    // selection or caret.
    p.fillRect(gutter, y, width - gutter, lineHeight_, kind == 0 ? pane : kindColours_[static_cast<std::size_t>(kind)]);
    const std::uint32_t number = lines_.number(r);
    if (number == 0)
      continue;
    const std::string_view line = lines_.text(r);
    // Only the head of the line is decoded: with no horizontal offset, a width of 800 and 8-pixel
    // characters, that is at most 4 * 102 = 408 bytes.
    const QString decoded = decodeLine(line.substr(0, std::min(line.size(), maxBytes)), eightBit());
    // Inline marks need a partner pane and a strong colour set for this kind.
    if (kind != 0 && partner_ && strongColours_[static_cast<std::size_t>(kind)].isValid())
      paintInline(p, row, y, textLeft, decoded);
    // number - 1 is the zero-based file line that caret and selection positions use.
    if (selecting && number - 1 >= from.Line && number - 1 <= to.Line)
      paintSelection(p, number - 1, y, textLeft, decoded);
    if (!line.empty()) {
      p.setPen(pens[static_cast<std::size_t>(kind)]);
      p.drawText(textLeft, y + ascent_, shownLine(decoded));
    }
    if (showCaret && caret_->Line == number - 1)
      p.fillRect(xOfColumn(decoded, caret_->Column) + textLeft - 1, y, 2, lineHeight_, pens[static_cast<std::size_t>(kind)]);
  }
  if (blockRow_ >= 0 && blockRows_ > 0) {
    // The current block is framed above and below.
    const int top = 2 + (blockRow_ - topLine_) * lineHeight_;
    const int bottom = top + blockRows_ * lineHeight_ - 1;
    p.fillRect(gutter, top, width - gutter, 1, Qt::black);
    p.fillRect(gutter, bottom, width - gutter, 1, Qt::black);
  }
  // y ends one row past the last drawn row. The rest of the text area is filled with the pane
  // colour, because WA_OpaquePaintEvent leaves it unerased.
  const int filled = y;
  if (filled < height)
    p.fillRect(gutter, filled, width - gutter, height - filled, pane);
  p.setClipping(false);

  p.setPen(readableTextColour(text, gutterColour));
  y = 2;
  for (int row = topLine_; row < count && y < height; ++row, y += lineHeight_) {
    const std::uint32_t number = lines_.number(static_cast<std::size_t>(row));
    if (number != 0)
      p.drawText(4, y + ascent_, QStringLiteral("%1").arg(number, digits_, 10, QLatin1Char('0')));
  }
}

void TDiffControl::resizeEvent(QResizeEvent *event) {
  QAbstractScrollArea::resizeEvent(event);
  // A resized viewport can leave the old position past the end; clamping before updateScrollBars
  // keeps the bars' ranges and values consistent.
  topLine_ = clampTop(topLine_);
  horzOffset_ = clampHorz(horzOffset_);
  updateScrollBars();
}

void TDiffControl::keyPressEvent(QKeyEvent *event) {
  // With a caret, editKey takes the key first; without one, the arrow and page keys scroll the
  // view instead.
  if (caret_ && editKey(event)) {
    event->accept();
    return;
  }
  const int visible = visibleRows();
  switch (event->key()) {
  case Qt::Key_Up: scrollByUser(topLine_ - 1, horzOffset_); break;
  case Qt::Key_Down: scrollByUser(topLine_ + 1, horzOffset_); break;
  case Qt::Key_PageUp: scrollByUser(topLine_ - visible, horzOffset_); break;
  case Qt::Key_PageDown: scrollByUser(topLine_ + visible, horzOffset_); break;
  case Qt::Key_Home: scrollByUser(0, horzOffset_); break;
  // scrollByUser clamps, so End shows the last full page.
  case Qt::Key_End: scrollByUser(static_cast<int>(lines_.size()) - visible, horzOffset_); break;
  case Qt::Key_Left: scrollByUser(topLine_, horzOffset_ - charWidth_); break;
  case Qt::Key_Right: scrollByUser(topLine_, horzOffset_ + charWidth_); break;
  default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  event->accept();
}

void TDiffControl::mousePressEvent(QMouseEvent *event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() == Qt::LeftButton && editable_) {
    const QPoint at = event->position().toPoint();
    // A triple click is a press that comes within the double-click time and drag distance of the
    // last double click.
    const bool third = doubleClicked_ && event->timestamp() - doubleClickTime_ <= static_cast<quint64>(QApplication::doubleClickInterval()) &&
                       (at - doubleClickAt_).manhattanLength() <= QApplication::startDragDistance();
    // The flag is reset at once, so a fourth click starts over as a single click.
    doubleClicked_ = false;
    if (const std::optional<TextPosition> pos = positionAt(at)) {
      if (third) {
        // The whole line with its line break, as a cut of it should take.
        setCaret({pos->Line, 0});
        // The last line has no line break to take, so there the selection ends at the line's end.
        if (pos->Line + 1 < fileLines())
          setCaret({pos->Line + 1, 0}, true);
        else
          setCaret({pos->Line, static_cast<int>(lineText(pos->Line).size())}, true);
        event->accept();
        return;
      }
      // Shift extends the selection only when a caret already exists; otherwise the press places a
      // new caret.
      setCaret(*pos, (event->modifiers() & Qt::ShiftModifier) && caret_);
      event->accept();
      return;
    }
  }
  QAbstractScrollArea::mousePressEvent(event);
}

void TDiffControl::mouseMoveEvent(QMouseEvent *event) {
  // Dragging with the left button moves the caret and keeps the anchor set by the press. A point
  // over the gutter or on a filler row leaves the selection as it is.
  if ((event->buttons() & Qt::LeftButton) && caret_) {
    if (const std::optional<TextPosition> pos = positionAt(event->position().toPoint()))
      setCaret(*pos, true);
    event->accept();
    return;
  }
  QAbstractScrollArea::mouseMoveEvent(event);
}

void TDiffControl::mouseDoubleClickEvent(QMouseEvent *event) {
  const std::optional<TextPosition> pos =
      event->button() == Qt::LeftButton && editable_ ? positionAt(event->position().toPoint()) : std::nullopt;
  if (!pos) {
    QAbstractScrollArea::mouseDoubleClickEvent(event);
    return;
  }
  doubleClicked_ = true;
  doubleClickAt_ = event->position().toPoint();
  doubleClickTime_ = event->timestamp();
  // The run under the pointer: a word, blanks or other marks.
  const QString text = lineText(pos->Line);
  int begin = pos->Column, end = pos->Column;
  if (!text.isEmpty()) {
    // A click past the end of the line takes the run of the line's last character.
    const int at = std::min(pos->Column, static_cast<int>(text.size()) - 1);
    const int run = charClass(text[at]);
    begin = at;
    end = at + 1;
    while (begin > 0 && charClass(text[begin - 1]) == run)
      --begin;
    while (end < text.size() && charClass(text[end]) == run)
      ++end;
  }
  setCaret({pos->Line, begin});
  setCaret({pos->Line, end}, true);
  event->accept();
}

bool TDiffControl::focusNextPrevChild(bool next) {
  // A TAB is typed into the text while there is a caret.
  return caret_ ? false : QAbstractScrollArea::focusNextPrevChild(next);
}

void TDiffControl::wheelEvent(QWheelEvent *event) {
  const QPoint delta = event->angleDelta();
  const int steps = QApplication::wheelScrollLines();
  // angleDelta counts 120 per notch: a delta of -120 with three lines per notch moves the top
  // three rows down.
  if (delta.y() != 0 && !(event->modifiers() & Qt::ShiftModifier))
    scrollByUser(topLine_ - delta.y() * steps / 120, horzOffset_);
  else if (delta.x() != 0 || delta.y() != 0)
    scrollByUser(topLine_, horzOffset_ - (delta.x() != 0 ? delta.x() : delta.y()) * charWidth_ * steps / 120);
  event->accept();
}

void TDiffControl::focusInEvent(QFocusEvent *event) {
  QAbstractScrollArea::focusInEvent(event);
  // Repaints because the gutter shade and the caret both depend on focus.
  viewport()->update();
}

void TDiffControl::focusOutEvent(QFocusEvent *event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

void TDiffControl::changeEvent(QEvent *event) {
  QAbstractScrollArea::changeEvent(event);
  // Unchanged lines take the control's own colour, whatever palette it has
  // by now (a window marks its panes exempt from skins after making them).
  if (event->type() == QEvent::PaletteChange) {
    kindColours_[0] = palette().color(QPalette::Base);
    viewport()->update();
  }
  if (event->type() == QEvent::FontChange) {
    // New metrics change the rows per page and the character width, so the position and the bars
    // are recomputed.
    measureFont();
    topLine_ = clampTop(topLine_);
    horzOffset_ = clampHorz(horzOffset_);
    updateScrollBars();
    viewport()->update();
  }
}

void TDiffControl::setInlineOptions(LineOptions options) {
  inlineOptions_ = options;
  viewport()->update();
}

void TDiffControl::setStrongColor(int kind, const QColor &colour) {
  strongColours_[static_cast<std::size_t>(kind & 15)] = colour;
  viewport()->update();
}

void TDiffControl::setCurrentBlock(int firstRow, int rowCount) {
  // An unchanged block skips the repaint.
  if (firstRow == blockRow_ && rowCount == blockRows_)
    return;
  blockRow_ = firstRow;
  blockRows_ = rowCount;
  viewport()->update();
}

int TDiffControl::xOfColumn(const QString &decoded, int column) const {
  // Measures the drawn text up to the column, so TABs and escapes take the width they are shown
  // with.
  return QFontMetrics(font()).horizontalAdvance(shownLine(decoded.left(column)));
}

void TDiffControl::paintInline(QPainter &p, int row, int y, int textLeft, const QString &decoded) const {
  const auto r = static_cast<std::size_t>(row);
  // Only a partner row that carries a file line has text to compare against.
  if (r >= partner_->lines().size() || partner_->lines().number(r) == 0)
    return;
  const std::string_view mine = lines_.text(r), theirs = partner_->lines().text(r);
  // DiffInsideLine is given the left side's text first, so the two lines swap when side_ is not 0.
  const InlineChanges changes = side_ == 0 ? DiffInsideLine(mine, theirs, inlineOptions_)
                                           : DiffInsideLine(theirs, mine, inlineOptions_);
  const QColor strong = strongColours_[static_cast<std::size_t>(lines_.kind(r))];
  for (const ByteRange &range : side_ == 0 ? changes.Left : changes.Right) {
    const auto column = [&](std::uint32_t byte) {
      // Byte offsets become columns by decoding the bytes before them, so a two-byte character
      // before a range counts as one column.
      return static_cast<int>(decodeLine(mine.substr(0, byte), eightBit()).size());
    };
    const int c0 = column(range.Begin);
    if (c0 > decoded.size())
      break; // beyond what can show
    const int x0 = xOfColumn(decoded, c0);
    const int x1 = xOfColumn(decoded, std::min(column(range.End), static_cast<int>(decoded.size())));
    // An empty range still gets a one-pixel mark.
    p.fillRect(textLeft + x0, y, std::max(1, x1 - x0), lineHeight_, strong);
  }
}

void TDiffControl::paintSelection(QPainter &p, std::size_t line, int y, int textLeft, const QString &decoded) const {
  const TextPosition from = std::min(*caret_, *anchor_), to = std::max(*caret_, *anchor_);
  // Lines lying wholly inside the selection are highlighted from the text's left edge.
  const int x0 = line == from.Line ? xOfColumn(decoded, from.Column) : 0;
  // A selected line break shows as one more character.
  const int x1 = line == to.Line ? xOfColumn(decoded, to.Column) : xOfColumn(decoded, static_cast<int>(decoded.size())) + charWidth_;
  QColor colour = palette().color(QPalette::Highlight);
  // Translucent, so the row colour and the inline marks show through.
  colour.setAlpha(110);
  p.fillRect(textLeft + x0, y, x1 - x0, lineHeight_, colour);
}

void TDiffControl::setEditable(bool editable) {
  editable_ = editable;
  if (!editable)
    clearCaret();
}

// Without a source, the text is taken as UTF-8.
bool TDiffControl::eightBit() const { return lines_.source() && lines_.source()->eightBit(); }

std::size_t TDiffControl::fileLines() const { return lines_.source() ? lines_.source()->size() : 0; }

QString TDiffControl::lineText(std::size_t line) const {
  return line < fileLines() ? decodeLine((*lines_.source())[line], eightBit()) : QString();
}

int TDiffControl::rowOfLine(std::size_t line) const {
  // Row numbers count file lines from one, so line n is looked up as number n + 1; callers treat a
  // negative row as the line not being shown.
  return static_cast<int>(lines_.rowOfNumber(static_cast<std::uint32_t>(line + 1)));
}

std::optional<TextPosition> TDiffControl::positionAt(QPoint point) const {
  if (lines_.size() == 0 || point.x() < gutterWidth())
    return std::nullopt;
  // A point below the last row clamps to that row, and the two-pixel top strip counts as the first
  // row.
  const int row = std::clamp(topLine_ + std::max(0, point.y() - 2) / lineHeight_, 0, static_cast<int>(lines_.size()) - 1);
  const std::uint32_t number = lines_.number(static_cast<std::size_t>(row));
  if (number == 0)
    return std::nullopt;
  const QString decoded = lineText(number - 1);
  const int x = point.x() - (gutterWidth() - horzOffset_ + 4);
  const QFontMetrics fm(font());
  // The column whose left edge is nearest the point.
  int column = 0, left = 0;
  while (column < decoded.size()) {
    // A character beyond U+FFFF is stepped over as one unit, so no column falls inside a pair.
    const int next = column + (splitsCharacter(decoded, column + 1) ? 2 : 1);
    const int right = fm.horizontalAdvance(shownLine(decoded.left(next)));
    // The caret goes before a character when the point is left of its middle: with 8-pixel
    // characters, x = 11 gives column 1 and x = 12 gives column 2.
    if (x < (left + right) / 2)
      break;
    column = next;
    left = right;
  }
  return TextPosition{number - 1, column};
}

void TDiffControl::setCaret(TextPosition pos, bool select) {
  const std::size_t count = fileLines();
  if (count == 0)
    return;
  // Out-of-range lines and columns are pulled into range rather than refused, and a column inside
  // a pair moves to the pair's start.
  pos.Line = std::min(pos.Line, count - 1);
  const QString text = lineText(pos.Line);
  pos.Column = std::clamp(pos.Column, 0, static_cast<int>(text.size()));
  if (splitsCharacter(text, pos.Column))
    --pos.Column;
  // Without select, or with no caret yet, the anchor follows the caret, so the selection is empty.
  if (!select || !caret_)
    anchor_ = pos;
  caret_ = pos;
  ensureCaretVisible();
  viewport()->update();
}

void TDiffControl::clearCaret() {
  caret_.reset();
  anchor_.reset();
  viewport()->update();
}

void TDiffControl::ensureCaretVisible() {
  const int row = rowOfLine(caret_->Line);
  if (row < 0)
    return;
  int top = topLine_, horz = horzOffset_;
  const int visible = std::max(1, visibleRows());
  if (row < top)
    top = row;
  else if (row >= top + visible)
    top = row - visible + 1;
  // The +4 matches the text's indent from the gutter used in paintEvent and positionAt.
  const int x = xOfColumn(lineText(caret_->Line), caret_->Column) + 4;
  const int textWidth = viewport()->width() - gutterWidth();
  if (x < horz)
    horz = std::max(0, x - textWidth / 3);
  else if (x > horz + textWidth - charWidth_)
    horz = x - textWidth + 2 * charWidth_;
  scrollByUser(top, horz);
}

QString TDiffControl::selectedText() const {
  if (!hasSelection())
    return {};
  const TextPosition from = std::min(*caret_, *anchor_), to = std::max(*caret_, *anchor_);
  QString out;
  // Lines are joined with '\n', and the last line contributes no break.
  for (std::size_t line = from.Line; line <= to.Line; ++line) {
    const QString text = lineText(line);
    const int begin = line == from.Line ? from.Column : 0;
    const int end = line == to.Line ? to.Column : static_cast<int>(text.size());
    out += text.mid(begin, end - begin);
    if (line != to.Line)
      out += QLatin1Char('\n');
  }
  return out;
}

void TDiffControl::selectAll() {
  const std::size_t count = fileLines();
  if (count == 0)
    return;
  // The view is not moved, since ensureCaretVisible is not called here.
  anchor_ = TextPosition{0, 0};
  caret_ = TextPosition{count - 1, static_cast<int>(lineText(count - 1).size())};
  viewport()->update();
}

void TDiffControl::insertText(const QString &text, bool typing) {
  // Without a caret, edit mode and an onEdit receiver, the input is dropped without a sound.
  if (!caret_ || !editable_ || !onEdit)
    return;
  if (!encodable(text, eightBit())) {
    // An 8-bit file cannot hold the character: refused, not mangled.
    QApplication::beep();
    emit refused(QStringLiteral("This file is 8-bit text, which cannot hold the characters typed or pasted"));
    return;
  }
  const TextPosition from = hasSelection() ? std::min(*caret_, *anchor_) : *caret_;
  const TextPosition to = hasSelection() ? std::max(*caret_, *anchor_) : *caret_;
  const QString first = lineText(from.Line), last = lineText(to.Line);
  // CRLF is folded first so that it splits only once; a lone CR or LF also ends a piece. So
  // "a\r\nb" gives two pieces, and "a\n" gives "a" and an empty piece.
  QStringList pieces = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QRegularExpression(QStringLiteral("[\r\n]")));
  LineReplacement edit;
  edit.First = from.Line;
  // The edit replaces every file line the selection touches, from its first line to its last.
  edit.Count = to.Line - from.Line + 1;
  // Typing is set only for a one-line insertion with nothing selected, so Enter or a paste over a
  // selection is never flagged as typing.
  edit.Typing = typing && pieces.size() == 1 && !hasSelection();
  const int lastLength = static_cast<int>(pieces.back().size());
  // The text before the selection joins the first piece and the text after it joins the last:
  // typing "X" at column 2 of "abcd" gives "abXcd".
  pieces.front().prepend(first.left(from.Column));
  pieces.back().append(last.mid(to.Column));
  for (const QString &piece : pieces)
    edit.Lines.push_back(encodeLine(piece, eightBit()));
  // The caret lands after the inserted text: on the same line at from.Column plus the text's
  // length, otherwise at the length of the last piece.
  edit.CaretAfter = {from.Line + static_cast<std::size_t>(pieces.size() - 1),
                     pieces.size() == 1 ? from.Column + lastLength : lastLength};
  // The edit is only handed on: this method changes no lines, caret or selection itself.
  onEdit(this, std::move(edit));
}

void TDiffControl::deleteAround(bool forward, bool word) {
  if (hasSelection()) {
    insertText(QString());
    return;
  }
  // With nothing selected, the anchor moves one step or word away, so the span turns into a
  // selection that insertText replaces with nothing.
  const TextPosition other = stepped(*caret_, forward, word);
  // At the start or end of the file there is nothing to delete.
  if (other == *caret_)
    return;
  anchor_ = other;
  insertText(QString());
}

TextPosition TDiffControl::stepped(TextPosition at, bool forward, bool word) const {
  const QString text = lineText(at.Line);
  if (forward) {
    if (at.Column < text.size())
      return {at.Line, word ? wordColumn(text, at.Column, true) : at.Column + (splitsCharacter(text, at.Column + 1) ? 2 : 1)};
    // At the end of a line, the step crosses the line break to the next line's start; at the end
    // of the file it stays put.
    if (at.Line + 1 < fileLines())
      return {at.Line + 1, 0};
    return at;
  }
  if (at.Column > 0)
    return {at.Line, word ? wordColumn(text, at.Column, false) : at.Column - (splitsCharacter(text, at.Column - 1) ? 2 : 1)};
  if (at.Line > 0)
    return {at.Line - 1, static_cast<int>(lineText(at.Line - 1).size())};
  return at;
}

void TDiffControl::moveCaretByRows(int rows, bool select) {
  const int row = rowOfLine(caret_->Line);
  const int count = static_cast<int>(lines_.size());
  if (row < 0 || count == 0)
    return;
  // The move counts rows, not file lines, so filler rows are passed over; the column is kept and
  // setCaret clamps it to the new line.
  int target = std::clamp(row + rows, 0, count - 1);
  // The nearest row with a line, looking the way the caret moves first.
  const int step = rows < 0 ? -1 : 1;
  int found = -1;
  for (int r = target; r >= 0 && r < count; r += step)
    if (lines_.number(static_cast<std::size_t>(r)) != 0) {
      found = r;
      break;
    }
  // If no row with a line lies that way, the search runs back the other way from the target.
  for (int r = target; found < 0 && r >= 0 && r < count; r -= step)
    if (lines_.number(static_cast<std::size_t>(r)) != 0)
      found = r;
  if (found < 0)
    return;
  setCaret({lines_.number(static_cast<std::size_t>(found)) - 1, caret_->Column}, select);
}

bool TDiffControl::editKey(QKeyEvent *event) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  // With Alt or Meta held, the key is not taken, and keyPressEvent falls back to scrolling.
  if (mods & (Qt::AltModifier | Qt::MetaModifier))
    return false;
  const bool select = mods & Qt::ShiftModifier;
  const bool ctrl = mods & Qt::ControlModifier;
  const TextPosition at = *caret_;
  const QString text = lineText(at.Line);
  switch (event->key()) {
  case Qt::Key_Left: setCaret(stepped(at, false, ctrl), select); return true;
  case Qt::Key_Right: setCaret(stepped(at, true, ctrl), select); return true;
  case Qt::Key_Up: moveCaretByRows(-1, select); return true;
  case Qt::Key_Down: moveCaretByRows(1, select); return true;
  case Qt::Key_PageUp: moveCaretByRows(-std::max(1, visibleRows()), select); return true;
  case Qt::Key_PageDown: moveCaretByRows(std::max(1, visibleRows()), select); return true;
  case Qt::Key_Home: setCaret(ctrl ? TextPosition{} : TextPosition{at.Line, 0}, select); return true;
  case Qt::Key_End:
    if (ctrl)
      setCaret({fileLines() - 1, static_cast<int>(lineText(fileLines() - 1).size())}, select);
    else
      setCaret({at.Line, static_cast<int>(text.size())}, select);
    return true;
  case Qt::Key_Backspace: deleteAround(false, ctrl); return true;
  case Qt::Key_Delete: deleteAround(true, ctrl); return true;
  case Qt::Key_Return:
  case Qt::Key_Enter: insertText(QStringLiteral("\n")); return true;
  case Qt::Key_Tab: insertText(QStringLiteral("\t"), true); return true;
  // Escape drops the caret, so afterwards the keys scroll again.
  case Qt::Key_Escape: clearCaret(); return true;
  default: break;
  }
  // Any other Ctrl chord returns false, so keyPressEvent handles it.
  if (ctrl)
    return false;
  const QString typed = event->text();
  // Only printable text is inserted; keys producing control characters are passed on.
  if (typed.isEmpty() || !typed.front().isPrint())
    return false;
  insertText(typed, true);
  return true;
}

} // namespace brisvane
