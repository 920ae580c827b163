/*
 * Mouse and tooltip behaviour of the comparison grid. The constructor fixes row height and
 * whole-row selection. A left press picks the half of the grid that was clicked, and a right press
 * or a double click asks for the menu. Tooltips appear only for cells whose text is cut off.
 * lastPress_ is shared between press and double click so the menu opens where the press was.
 */
#include "ui/GridView.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>

#include "engine/GridLayout.h"

namespace brisvane {

// The ranges come from the grid layout's column constants; the divider columns between them, and
// anything outside them, give no side.
std::optional<Side> sideOfGridColumn(int column) {
  if (column >= col::LeftCheck && column <= col::LeftAttr)
    return Side::Left;
  if (column >= col::RightCheck && column <= col::RightAttr)
    return Side::Right;
  return std::nullopt;
}

GridView::GridView(QWidget *parent) : QTableView(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  QHeaderView *rows = verticalHeader();
  rows->setVisible(false);
  rows->setMinimumSectionSize(1);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  // Rows stay 21 px tall and cannot be resized by the user.
  rows->setDefaultSectionSize(21);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setFixedHeight(21);
}

void GridView::mousePressEvent(QMouseEvent *event) {
  const QPoint pos = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    // The side comes from the column under the pointer, so horizontal
    // scrolling cannot move the border between the halves.
    int column = columnAt(pos.x());
    // Beyond the last column columnAt gives -1, so a click in that empty area, right of where the
    // right check column starts, counts as the right half.
    if (column < 0 && pos.x() >= columnViewportPosition(col::RightCheck))
      column = col::RightAttr;
    if (const std::optional<Side> side = sideOfGridColumn(column))
      emit sideChosen(*side);
    lastPress_ = event->globalPosition().toPoint();
    viewport()->update();
  } else if (event->button() == Qt::RightButton) {
    lastPress_ = event->globalPosition().toPoint();
    QTableView::mousePressEvent(event);
    // The base handler runs first so the row under the pointer is selected before the menu is
    // asked for.
    emit popupRequested(lastPress_);
    return;
  }
  QTableView::mousePressEvent(event);
}

void GridView::mouseDoubleClickEvent(QMouseEvent *event) {
  QTableView::mouseDoubleClickEvent(event);
  // Only a double click on a cell opens the menu, and it opens at the first press's position.
  if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
    emit popupRequested(lastPress_);
}

} // namespace brisvane

namespace brisvane {

bool GridView::cellTextFits(const QModelIndex &index) const {
  const QString text = index.data(Qt::DisplayRole).toString();
  if (text.isEmpty())
    return true;
  // The item delegate keeps this margin on either side of a cell's text.
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  // Example: with a focus margin of 2 px each side keeps 3 px, so text 80 px wide fits in a cell
  // 86 px or wider.
  return fontMetrics().horizontalAdvance(text) + 2 * margin <= visualRect(index).width();
}

bool GridView::viewportEvent(QEvent *event) {
  if (event->type() != QEvent::ToolTip)
    return QTableView::viewportEvent(event);
  const auto *help = static_cast<QHelpEvent *>(event);
  const QModelIndex index = indexAt(help->pos());
  if (index.isValid() && !cellTextFits(index))
    QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(), viewport(), visualRect(index));
  else
    QToolTip::hideText();
  // The tooltip event is consumed either way, so the base class shows no tooltip of its own.
  return true;
}

} // namespace brisvane
