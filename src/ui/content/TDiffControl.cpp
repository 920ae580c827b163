#include "ui/content/TDiffControl.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "ui/settings/SkinFile.h"

namespace brisvane {

namespace {

const QColor kGutterFocused(217, 217, 217);
const QColor kGutter(192, 192, 192);
const QColor kEdgeOuter(128, 128, 128);
const QColor kEdgeMiddle(255, 255, 255);
const QColor kEdgeInner(192, 192, 192);

// The shown text of a line: its first `maxBytes` bytes decoded as UTF-8
// (invalid bytes become replacement characters) with TABs expanded to the
// next multiple of eight columns, as a fixed-pitch view shows them.
void expandTabs(std::string_view line, std::size_t maxBytes, QString &out) {
  out = QString::fromUtf8(line.data(), static_cast<qsizetype>(std::min(line.size(), maxBytes)));
  if (!out.contains(QLatin1Char('\t')))
    return;
  QString expanded;
  expanded.reserve(out.size() + 64);
  for (const QChar c : out) {
    if (c == QLatin1Char('\t'))
      expanded.append(QString(8 - expanded.size() % 8, QLatin1Char(' ')));
    else
      expanded.append(c);
  }
  out = std::move(expanded);
}

int digitsOf(std::uint32_t value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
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
  for (QColor &c : kindColours_)
    c = palette().color(QPalette::Base);
  measureFont();
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &TDiffControl::verticalAction);
  connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, &TDiffControl::horizontalAction);
  updateScrollBars();
}

void TDiffControl::measureFont() {
  const QFontMetrics fm(font());
  charWidth_ = std::max(1, fm.averageCharWidth());
  lineHeight_ = std::max(1, fm.height() + fm.leading());
  digitWidth_ = fm.horizontalAdvance(QLatin1Char('0'));
  ascent_ = fm.ascent();
}

void TDiffControl::endUpdate() {
  if (updating_ > 0 && --updating_ == 0)
    linesChanged();
}

void TDiffControl::setLines(TDiffLines lines) {
  lines_ = std::move(lines);
  if (updating_ == 0)
    linesChanged();
}

void TDiffControl::clear() {
  lines_.clear();
  lines_.setSource(nullptr);
  if (updating_ == 0)
    linesChanged();
}

void TDiffControl::linesChanged() {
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
  kindColours_[static_cast<std::size_t>(kind & 15)] = colour;
  viewport()->update();
}

int TDiffControl::gutterWidth() const { return digitWidth_ * digits_ + 10; }

int TDiffControl::visibleRows() const { return viewport()->height() / lineHeight_; }

int TDiffControl::clampTop(int line) const {
  const int last = std::max(0, static_cast<int>(lines_.size()) - visibleRows());
  return std::clamp(line, 0, last);
}

int TDiffControl::clampHorz(int pixels) const {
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
  settingBars_ = true;
  // Vertical figures: range 0 .. line count - 1, page = visible rows, halved
  // together until the range fits 32766.
  const int count = static_cast<int>(lines_.size());
  const int rangeMax = std::max(0, count - 1);
  vShift_ = 0;
  while ((rangeMax >> vShift_) > 32766)
    ++vShift_;
  const int visible = visibleRows();
  QScrollBar *v = verticalScrollBar();
  v->setRange(0, std::max(0, count - visible) >> vShift_);
  v->setPageStep(std::max(1, visible >> vShift_));
  v->setSingleStep(1);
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
  case QAbstractSlider::SliderToMaximum: top = static_cast<int>(lines_.size()); break;
  case QAbstractSlider::SliderMove: top = v->sliderPosition() << vShift_; break;
  default: return;
  }
  scrollByUser(top, horzOffset_);
  // The bar applies its slider position once this returns: make it ours.
  v->setSliderPosition(topLine_ >> vShift_);
}

void TDiffControl::horizontalAction(int action) {
  QScrollBar *h = horizontalScrollBar();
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
  p.fillRect(0, 0, gutter, height, gutterColour);
  p.fillRect(gutter - 1, 0, 1, height, kEdgeOuter);
  p.fillRect(gutter - 2, 0, 1, height, kEdgeMiddle);
  p.fillRect(gutter - 3, 0, 1, height, kEdgeInner);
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
  QString shown;
  for (int row = topLine_; row < count && y < height; ++row, y += lineHeight_) {
    const auto r = static_cast<std::size_t>(row);
    const int kind = lines_.kind(r);
    p.fillRect(gutter, y, width - gutter, lineHeight_, kind == 0 ? pane : kindColours_[static_cast<std::size_t>(kind)]);
    const std::string_view line = lines_.text(r);
    if (!line.empty()) {
      expandTabs(line, maxBytes, shown);
      p.setPen(pens[static_cast<std::size_t>(kind)]);
      p.drawText(textLeft, y + ascent_, shown);
    }
  }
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
  topLine_ = clampTop(topLine_);
  horzOffset_ = clampHorz(horzOffset_);
  updateScrollBars();
}

void TDiffControl::keyPressEvent(QKeyEvent *event) {
  const int visible = visibleRows();
  switch (event->key()) {
  case Qt::Key_Up: scrollByUser(topLine_ - 1, horzOffset_); break;
  case Qt::Key_Down: scrollByUser(topLine_ + 1, horzOffset_); break;
  case Qt::Key_PageUp: scrollByUser(topLine_ - visible, horzOffset_); break;
  case Qt::Key_PageDown: scrollByUser(topLine_ + visible, horzOffset_); break;
  case Qt::Key_Home: scrollByUser(0, horzOffset_); break;
  case Qt::Key_End: scrollByUser(static_cast<int>(lines_.size()) - visible, horzOffset_); break;
  case Qt::Key_Left: scrollByUser(topLine_, horzOffset_ - charWidth_); break;
  case Qt::Key_Right: scrollByUser(topLine_, horzOffset_ + charWidth_); break;
  default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  event->accept();
}

void TDiffControl::mousePressEvent(QMouseEvent *event) {
  setFocus(Qt::MouseFocusReason);
  QAbstractScrollArea::mousePressEvent(event);
}

void TDiffControl::wheelEvent(QWheelEvent *event) {
  const QPoint delta = event->angleDelta();
  const int steps = QApplication::wheelScrollLines();
  if (delta.y() != 0 && !(event->modifiers() & Qt::ShiftModifier))
    scrollByUser(topLine_ - delta.y() * steps / 120, horzOffset_);
  else if (delta.x() != 0 || delta.y() != 0)
    scrollByUser(topLine_, horzOffset_ - (delta.x() != 0 ? delta.x() : delta.y()) * charWidth_ * steps / 120);
  event->accept();
}

void TDiffControl::focusInEvent(QFocusEvent *event) {
  QAbstractScrollArea::focusInEvent(event);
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
    measureFont();
    topLine_ = clampTop(topLine_);
    horzOffset_ = clampHorz(horzOffset_);
    updateScrollBars();
    viewport()->update();
  }
}

} // namespace brisvane
