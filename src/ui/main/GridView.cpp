/*
 * Maps grid columns to sides and to sort box entries, and fits QTableView to the comparison grid:
 * a hidden row header with fixed 21-pixel rows, whole-row selection, and an empty selection of its
 * own for the column header. A left press picks the active side through sideChosen. A right press,
 * or a double click on a cell, asks for the grid menu through popupRequested. Space becomes
 * toggleChecksRequested, and rowsForKeyToggle gives the rows it acts on as merged runs instead of
 * one entry per row. A cell's tool tip shows its whole text only when cellTextFits finds the text
 * cut.
 */
#include "ui/main/GridView.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <iterator>

#include "engine/GridLayout.h"
#include "ui/main/RowHeader.h"
#include "ui/widgets/PlainText.h"

namespace brisvane {

std::optional<Side> sideOfGridColumn(int column) {
  // Both ranges include their ends. The divider, the columns between the halves and any column
  // beyond them give no side.
  if (column >= col::LeftCheck && column <= col::LeftAttr)
    return Side::Left;
  if (column >= col::RightCheck && column <= col::RightAttr)
    return Side::Right;
  return std::nullopt;
}

// The Date and Time headers of a side share one entry (5 left, 10 right), so either header sorts
// by date and time together.
int sortOrderOfHeader(int column) {
  // Sort box positions: 1 path, 4 size, 5 date/time of the left side;
  // 6 to 10 the same entries of the right side.
  switch (column) {
  case col::LeftName: return 1;
  case col::LeftSize: return 4;
  case col::LeftDate:
  case col::LeftTime: return 5;
  case col::RightName: return 6;
  case col::RightSize: return 9;
  case col::RightDate:
  case col::RightTime: return 10;
  default: return -1;
  }
}

int headerOfSortOrder(int order) {
  // Indexed by sort box entry. Entries 1 to 3 all put the indicator on the left name column and 6
  // to 8 on the right one. Entries 4/5 and 9/10 go to the size and date columns, and entry 0 gets
  // none. For example, entry 9 gives RightSize.
  static const int kColumns[] = {-1,           col::LeftName,  col::LeftName,  col::LeftName,
                                 col::LeftSize, col::LeftDate,  col::RightName, col::RightName,
                                 col::RightName, col::RightSize, col::RightDate};
  // Any entry outside 0..10, a negative one included, gives -1 instead of reading past the table.
  return order >= 0 && order < static_cast<int>(std::size(kColumns)) ? kColumns[order] : -1;
}

GridView::GridView(QWidget *parent) : QTableView(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // A RowHeader is installed so that expectRows can reserve room for its per-row list.
  auto *rows = new RowHeader(this);
  setVerticalHeader(rows);
  rows->setVisible(false);
  rows->setMinimumSectionSize(1);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(21);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setFixedHeight(21);
  horizontalHeader()->setSectionsClickable(true);
}

// The cast holds because the constructor installed a RowHeader as the vertical header.
void GridView::expectRows(int rows) { static_cast<RowHeader *>(verticalHeader())->reserveRows(rows); }

void GridView::setSelectionModel(QItemSelectionModel *selectionModel) {
  QTableView::setSelectionModel(selectionModel);
  // The old header selection is deleted only after the header has been given the new one, so the
  // header never holds a freed selection model. The new one is built on the model set at the time
  // of this call.
  QItemSelectionModel *previous = headerSelection_;
  headerSelection_ = new QItemSelectionModel(model(), this);
  horizontalHeader()->setSelectionModel(headerSelection_);
  delete previous;
}

QItemSelectionModel::SelectionFlags GridView::selectionCommand(const QModelIndex &index,
                                                               const QEvent *event) const {
  // A row reached by the keyboard is selected, Ctrl held or not (Ctrl+End,
  // Ctrl+Home); Shift still extends the selection.
  if (event && event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<const QKeyEvent *>(event);
    // The keypad flag is dropped so keypad arrows and Home/End count the same as the main keys.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      // This applies to Ctrl alone. Ctrl+Shift falls through to the base class, which extends the
      // selection.
      if (mods == Qt::ControlModifier)
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
      break;
    default:
      break;
    }
  }
  // Other keys, mouse events and a null event keep QTableView's own rules.
  return QTableView::selectionCommand(index, event);
}

RowSpans GridView::rowsForKeyToggle() const {
  RowSpans spans;
  if (selectionModel()) {
    // Whole rows are selected: the ranges name them, without asking of
    // every selected row whether all its cells are (ten million rows).
    for (const QItemSelectionRange &range : selectionModel()->selection())
      spans.push_back({range.top(), range.bottom()});
  }
  // Ranges may overlap (a row selected twice is toggled once).
  std::sort(spans.begin(), spans.end(), [](const RowSpan &a, const RowSpan &b) { return a.first < b.first; });
  // The sorted runs are merged where they overlap or touch. For example, {2,6}, {5,9} and {10,12}
  // become {2,12}, because 5 <= 7 and 10 <= 10.
  RowSpans merged;
  std::size_t rows = 0;
  for (const RowSpan &span : spans) {
    if (!merged.empty() && span.first <= merged.back().last + 1)
      merged.back().last = std::max(merged.back().last, span.last);
    else
      merged.push_back(span);
  }
  for (const RowSpan &span : merged)
    rows += span.size();
  // One selected row or none does not count as a multi-row selection, so the current row is used
  // instead. With no valid current index, the result is empty.
  if (rows <= 1) {
    merged.clear();
    if (currentIndex().isValid())
      merged.push_back({currentIndex().row(), currentIndex().row()});
  }
  return merged;
}

void GridView::keyPressEvent(QKeyEvent *event) {
  // Space without modifiers (keypad allowed) is taken here: the event is accepted and never
  // reaches QTableView, so the selection stays as it was.
  if (event->key() == Qt::Key_Space && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    emit toggleChecksRequested();
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void GridView::mousePressEvent(QMouseEvent *event) {
  const QPoint pos = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    // The side comes from the column under the pointer, so horizontal
    // scrolling cannot move the border between the halves.
    int column = columnAt(pos.x());
    // columnAt gives -1 right of the last column. A press there, past the start of the right check
    // column, still picks the right side.
    if (column < 0 && pos.x() >= columnViewportPosition(col::RightCheck))
      column = col::RightAttr;
    if (const std::optional<Side> side = sideOfGridColumn(column))
      emit sideChosen(*side);
    // Kept for a double click that may follow, which opens the menu at this press.
    lastPress_ = event->globalPosition().toPoint();
    viewport()->update();
  } else if (event->button() == Qt::RightButton) {
    // The base class handles the press first, moving the selection to the row under the pointer,
    // and only then is the menu asked for. The return keeps the base class from seeing the press a
    // second time.
    lastPress_ = event->globalPosition().toPoint();
    QTableView::mousePressEvent(event);
    emit popupRequested(lastPress_);
    return;
  }
  QTableView::mousePressEvent(event);
}

void GridView::mouseDoubleClickEvent(QMouseEvent *event) {
  QTableView::mouseDoubleClickEvent(event);
  // The base class runs first. The menu opens only over a real cell, at the press position saved
  // by mousePressEvent.
  if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
    emit popupRequested(lastPress_);
}

} // namespace brisvane

namespace brisvane {

bool GridView::cellTextFits(const QModelIndex &index) const {
  const QString text = index.data(Qt::DisplayRole).toString();
  // An empty cell never needs a hint.
  if (text.isEmpty())
    return true;
  // The item delegate keeps this margin on either side of a cell's text.
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  // For example, a text 100 pixels wide with a margin of 3 fits only in a cell at least 106 pixels
  // wide.
  return fontMetrics().horizontalAdvance(text) + 2 * margin <= visualRect(index).width();
}

bool GridView::viewportEvent(QEvent *event) {
  // Only tool tip events are handled here. Every other viewport event goes to QTableView.
  if (event->type() != QEvent::ToolTip)
    return QTableView::viewportEvent(event);
  const auto *help = static_cast<QHelpEvent *>(event);
  const QModelIndex index = indexAt(help->pos());
  // A hint appears only for cut text. Passing the cell's rectangle makes Qt hide it once the
  // pointer leaves that cell. Over uncut text or no cell, any hint still showing is hidden.
  if (index.isValid() && !cellTextFits(index))
    QToolTip::showText(help->globalPos(), plainHint(index.data(Qt::DisplayRole).toString()), viewport(),
                       visualRect(index));
  else
    QToolTip::hideText();
  // The tool tip event counts as handled in every case, so the base class never shows the model's
  // own tool tip.
  return true;
}

} // namespace brisvane
