// The comparison grid's view: fixed row height, whole-row selection, and the
// mouse rules that choose the active side and open the grid's menu.
#pragma once

#include <QPoint>
#include <QTableView>

#include <optional>

#include "engine/Side.h"

namespace brisvane {

// The side a visible grid column belongs to: left for 0-5, right for
// 13-18, none for the divider (and any hidden column).
std::optional<Side> sideOfGridColumn(int column);

class GridView final : public QTableView {
  Q_OBJECT
public:
  explicit GridView(QWidget *parent = nullptr);

  // The screen position of the last mouse press (where a double click opens the menu).
  QPoint lastPressPosition() const { return lastPress_; }
  // Whether a cell shows its whole text; one that does not shows it as a hint.
  bool cellTextFits(const QModelIndex &index) const;

signals:
  void sideChosen(brisvane::Side side);
  void popupRequested(const QPoint &globalPos);

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  bool viewportEvent(QEvent *event) override;

private:
  QPoint lastPress_;
};

} // namespace brisvane
