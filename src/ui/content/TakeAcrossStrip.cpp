/*
 * Paints the take-across strip and turns clicks on its arrows into takeRequested. Every position
 * is worked out from the pane at paint and click time: rowsTop maps the pane's viewport into the
 * strip, and the pane's topLine and lineHeight place each block. So the strip only has to repaint
 * when the pane scrolls, or after setBlocks or setCurrent.
 */
#include "ui/content/TakeAcrossStrip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "ui/content/TDiffControl.h"

namespace brisvane {

namespace {

constexpr int kWidth = 40;
constexpr int kArrow = 13; // arrow length

} // namespace

TakeAcrossStrip::TakeAcrossStrip(TDiffControl *pane, QWidget *parent) : QWidget(parent), pane_(pane) {
  setFixedWidth(kWidth);
  setToolTip(QStringLiteral("Take the block to the other side (Alt+Right, Alt+Left)"));
  // setTopLine called from code does not raise scrolled(), so callers that move the pane that way
  // repaint the strip themselves.
  connect(pane_, &TDiffControl::scrolled, this, qOverload<>(&QWidget::update));
}

void TakeAcrossStrip::setBlocks(std::vector<Block> blocks) {
  blocks_ = std::move(blocks);
  update();
}

void TakeAcrossStrip::setCurrent(int block) {
  current_ = block;
  update();
}

// The 2 pixels match paintEvent, which takes rowsTop() - 2 as the top edge of the pane's viewport.
int TakeAcrossStrip::rowsTop() const {
  // Row 0 of the pane's text area, in the strip's coordinates.
  return pane_->viewport()->mapTo(window(), QPoint(0, 2)).y() - mapTo(window(), QPoint(0, 0)).y();
}

QRect TakeAcrossStrip::arrowRect(int block, bool toRight) const {
  const Block &b = blocks_[static_cast<std::size_t>(block)];
  const int h = pane_->lineHeight();
  const int y = rowsTop() + (b.Row - pane_->topLine()) * h;
  // The arrow is at most 11 pixels high and centred in its row. The right arrow starts 3 pixels
  // from the left edge; the left arrow spans x 24 to 37 (40 - 3 - 13 = 24).
  const int size = std::min(h, 11);
  return QRect(toRight ? 3 : kWidth - 3 - kArrow, y + (h - size) / 2, kArrow, size);
}

void TakeAcrossStrip::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  const int h = pane_->lineHeight();
  const int top = pane_->topLine();
  // One row past the last whole row that fits, so a partly shown last row is painted too.
  const int bottomRow = top + pane_->viewport()->height() / std::max(1, h) + 1;
  const int offset = rowsTop();
  const int paneTop = offset - 2, paneBottom = paneTop + pane_->viewport()->height();
  p.setClipRect(QRect(0, paneTop, width(), paneBottom - paneTop));
  p.setRenderHint(QPainter::Antialiasing);
  // Only the blocks that reach into the visible rows.
  auto it = std::lower_bound(blocks_.begin(), blocks_.end(), top,
                             [](const Block &b, int row) { return b.Row + b.Rows <= row; });
  for (; it != blocks_.end() && it->Row <= bottomRow; ++it) {
    const int index = static_cast<int>(it - blocks_.begin());
    const int y = offset + (it->Row - top) * h;
    const QColor band = it->Kind == 1 ? QColor(0, 255, 255) : it->Kind == 2 ? QColor(255, 255, 0) : QColor(0, 255, 0);
    QColor light = band;
    light.setAlpha(90);
    // A block of zero rows still gets a band one row high.
    p.fillRect(QRect(0, y, width(), std::max(1, it->Rows) * h), light);
    const QColor ink = index == current_ ? Qt::black : QColor(90, 90, 90);
    for (bool toRight : {true, false}) {
      // A shaft and a head, pointing to the side the block goes to.
      const QRectF r = arrowRect(index, toRight);
      // With a row 11 pixels high, the head is 6.05 pixels long and the shaft 4.4 pixels thick
      // (2.2 each side of the middle). The shaft is never thinner than 2 pixels.
      const double mid = r.center().y(), head = r.height() * 0.55, shaft = std::max(1.0, r.height() / 5.0);
      const double tip = toRight ? r.right() : r.left(), tail = toRight ? r.left() : r.right();
      const double neck = toRight ? tip - head : tip + head;
      QPainterPath arrow;
      arrow.moveTo(tail, mid - shaft);
      arrow.lineTo(neck, mid - shaft);
      arrow.lineTo(neck, r.top());
      arrow.lineTo(tip, mid);
      arrow.lineTo(neck, r.bottom());
      arrow.lineTo(neck, mid + shaft);
      arrow.lineTo(tail, mid + shaft);
      arrow.closeSubpath();
      p.fillPath(arrow, ink);
    }
  }
}

void TakeAcrossStrip::mousePressEvent(QMouseEvent *event) {
  const QPoint at = event->position().toPoint();
  for (int i = 0; i < static_cast<int>(blocks_.size()); ++i) {
    for (bool toRight : {true, false}) {
      // The hit area is 2 pixels larger on each side than the painted arrow. The first arrow that
      // matches wins, and a click beside every arrow goes on to QWidget.
      if (arrowRect(i, toRight).adjusted(-2, -2, 2, 2).contains(at)) {
        emit takeRequested(i, toRight);
        return;
      }
    }
  }
  QWidget::mousePressEvent(event);
}

} // namespace brisvane
