// The comparison grid's view: fixed row height, whole-row selection, and the
// mouse rules that choose the active side and open the grid's menu.
#pragma once

#include <QPoint>
#include <QTableView>

#include <optional>

#include "engine/Side.h"
#include "ui/main/RowSpan.h"

namespace brisvane {

// The side a visible grid column belongs to: left for 0-5, right for
// 13-18, none for the divider (and any hidden column).
std::optional<Side> sideOfGridColumn(int column);

// The sort box entry a click on a column header stands for: "File Name"
// sorts by path and file name, "Size" by size, "Date" and "Time" by date and
// time, each of that side; -1 for the other columns.
int sortOrderOfHeader(int column);
// The column whose header shows the sort indicator for a sort box entry; -1
// for the original order.
int headerOfSortOrder(int order);

class GridView final : public QTableView {
  Q_OBJECT
public:
  explicit GridView(QWidget *parent = nullptr);

  // The screen position of the last mouse press (where a double click opens the menu).
  QPoint lastPressPosition() const { return lastPress_; }
  // Whether a cell shows its whole text; one that does not shows it as a hint.
  bool cellTextFits(const QModelIndex &index) const;

  // The model is about to show `rows` rows in steps (see GridModel::rowsComing).
  void expectRows(int rows);

  // The rows a check-box key acts on: every selected row when several are
  // selected, else the current row; in order, each row once.
  RowSpans rowsForKeyToggle() const;

  // The column header gets a selection of its own that stays empty: it
  // does not highlight selected columns, yet asking whether a column is
  // wholly selected walks every selected row at each repaint of the header.
  void setSelectionModel(QItemSelectionModel *selectionModel) override;

signals:
  void sideChosen(brisvane::Side side);
  void popupRequested(const QPoint &globalPos);
  // Space: toggle the active side's check boxes of rowsForKeyToggle().
  void toggleChecksRequested();

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                       const QEvent *event = nullptr) const override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  bool viewportEvent(QEvent *event) override;

private:
  QPoint lastPress_;
  QItemSelectionModel *headerSelection_ = nullptr;
};

} // namespace brisvane
