// TDiffControl: a read-only line view for one side of a text comparison,
// with a line-number gutter and a background colour per line kind. It paints
// only the rows on screen, so a million-line pane costs no more to show or
// scroll than a short one.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>

#include <array>
#include <cstdint>

#include "ui/content/TDiffLines.h"

namespace brisvane {

class TDiffControl final : public QAbstractScrollArea {
  Q_OBJECT
public:
  explicit TDiffControl(QWidget *parent = nullptr);

  // Changes to the rows made between beginUpdate and endUpdate are shown
  // once, when the update ends.
  TDiffLines &lines() { return lines_; }
  const TDiffLines &lines() const { return lines_; }
  void beginUpdate() { ++updating_; }
  void endUpdate();
  // Replaces all rows at once (one update).
  void setLines(TDiffLines lines);
  void clear();

  // Stores the number of decimal digits of `value` as the gutter's width.
  void setMaxLineNum(std::uint32_t value);
  int digitCount() const { return digits_; }

  QColor kindColor(int kind) const { return kindColours_[static_cast<std::size_t>(kind & 15)]; }
  void setKindColor(int kind, const QColor &colour);

  // Setting either from code clamps it, moves the scroll bars and repaints,
  // but does not raise scrolled().
  int topLine() const { return topLine_; }
  void setTopLine(int line);
  int horzOffset() const { return horzOffset_; }
  void setHorzOffset(int pixels);

  int charWidth() const { return charWidth_; }
  int lineHeight() const { return lineHeight_; }
  int gutterWidth() const;
  int visibleRows() const;
  // How many times the vertical scroll bar's figures are halved to stay
  // within 32766 (a thumb position p stands for line p * 2^shift).
  int verticalShift() const { return vShift_; }

signals:
  // The user scrolled the pane (scroll bars, keys or wheel).
  void scrolled();

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void changeEvent(QEvent *event) override;
  void scrollContentsBy(int dx, int dy) override;

private:
  void measureFont();
  void linesChanged();
  void updateScrollBars();
  int clampTop(int line) const;
  int clampHorz(int pixels) const;
  int horzRangeMax() const { return charWidth_ * 256 - 1; }
  // Applies a position the user asked for; raises scrolled() when it moved.
  void scrollByUser(int top, int horz);
  void verticalAction(int action);
  void horizontalAction(int action);

  TDiffLines lines_;
  std::array<QColor, 16> kindColours_;
  int updating_ = 0;
  int digits_ = 1;
  int topLine_ = 0;
  int horzOffset_ = 0;
  int charWidth_ = 8;
  int lineHeight_ = 10;
  int digitWidth_ = 8;
  int ascent_ = 8;
  int vShift_ = 0;
  bool settingBars_ = false;
};

} // namespace brisvane
