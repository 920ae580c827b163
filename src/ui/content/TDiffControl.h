// TDiffControl: the line view of one side of a text comparison, with a
// line-number gutter and a background colour per line kind. It paints only
// the rows on screen, so a million-line pane costs no more to show or
// scroll than a short one.
//
// In a modified row the characters that differ from the facing row of the
// partner pane are painted in a stronger shade. A click into the text puts
// a caret there and the pane becomes an editor of its file: the keys move
// the caret (by words with Ctrl) and type; a double click selects a word,
// a third click the line. Without a caret (or after Escape) the keys
// scroll as before. The pane does not change its file itself: it hands each edit, as
// whole lines replaced, to onEdit, whose owner applies it and sets the rows
// and the caret again.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/HashUnit.h"
#include "ui/content/TDiffLines.h"

namespace brisvane {

// A place in the pane's file: a line (from 0) and a column in the
// characters (UTF-16 units) of that line.
struct TextPosition {
  std::size_t Line = 0;
  int Column = 0;

  auto operator<=>(const TextPosition &) const = default;
};

// An edit of the pane's file: `Count` lines from `First` replaced by
// `Lines`; the caret goes to `CaretAfter`.
struct LineReplacement {
  std::size_t First = 0, Count = 0;
  std::vector<std::string> Lines;
  TextPosition CaretAfter;
  bool Typing = false; // characters typed one after another join in one undo step
};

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
  // The same rows showing another state of the file (an edit that moved no
  // line): only a repaint.
  void setSource(std::shared_ptr<const TextLines> source);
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

  // The facing pane (row r faces row r) and the options under which the
  // characters of modified rows are compared; `side` 0 is the left file.
  void setPartner(const TDiffControl *partner, int side) { partner_ = partner, side_ = side; }
  void setInlineOptions(LineOptions options);
  // The shade that marks the differing characters of rows of `kind`.
  void setStrongColor(int kind, const QColor &colour);
  QColor strongColor(int kind) const { return strongColours_[static_cast<std::size_t>(kind & 15)]; }
  // The block that next/previous and taking across work on, framed.
  void setCurrentBlock(int firstRow, int rowCount);

  // Editing.
  std::function<void(TDiffControl *, LineReplacement)> onEdit;
  void setEditable(bool editable);
  bool hasCaret() const { return caret_.has_value(); }
  TextPosition caret() const { return caret_.value_or(TextPosition{}); }
  // Puts the caret at `pos` (clamped to the file), extending the selection
  // from its anchor when `select`, and scrolls it into view.
  void setCaret(TextPosition pos, bool select = false);
  void clearCaret();
  bool hasSelection() const { return caret_ && anchor_ && *anchor_ != *caret_; }
  QString selectedText() const;
  // Replaces the selection (or inserts at the caret) with `text`.
  void insertText(const QString &text, bool typing = false);
  void selectAll();
  // The row that shows line `line`, or -1.
  int rowOfLine(std::size_t line) const;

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
  // An edit was refused; `why` says so.
  void refused(const QString &why);

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  bool focusNextPrevChild(bool next) override;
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
  // Keys while there is a caret; false for keys it leaves alone.
  bool editKey(QKeyEvent *event);
  void moveCaretByRows(int rows, bool select);
  // Deletes the selection, or the character (the word with `word`) before
  // or after the caret.
  void deleteAround(bool forward, bool word = false);
  // The caret one character, or one word, to the left or right; past the
  // end of a line to the next, past its start to the previous.
  TextPosition stepped(TextPosition at, bool forward, bool word) const;
  std::optional<TextPosition> positionAt(QPoint point) const;
  QString lineText(std::size_t line) const;
  std::size_t fileLines() const;
  bool eightBit() const;
  void ensureCaretVisible();
  void paintInline(QPainter &p, int row, int y, int textLeft, const QString &decoded) const;
  void paintSelection(QPainter &p, std::size_t line, int y, int textLeft, const QString &decoded) const;
  int xOfColumn(const QString &decoded, int column) const;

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

  const TDiffControl *partner_ = nullptr;
  int side_ = 0;
  LineOptions inlineOptions_;
  std::array<QColor, 16> strongColours_;
  int blockRow_ = -1, blockRows_ = 0;
  bool editable_ = true;
  std::optional<TextPosition> caret_, anchor_;
  // Where and when the last double click was: a press soon after at the
  // same place is the third click, which selects the line.
  QPoint doubleClickAt_;
  quint64 doubleClickTime_ = 0;
  bool doubleClicked_ = false;
};

} // namespace brisvane
