// The comparison grid as a Qt table model over the engine's rows: 28
// columns, check boxes in columns 0 and 13, the difference colours, and the
// tick picture in the header of the active side's check column. Every cell
// text is produced on request for the rows on screen only.
#pragma once

#include <QAbstractTableModel>
#include <QBrush>
#include <QPixmap>

#include "engine/CellFormatter.h"
#include "engine/ComparisonGrid.h"
#include "engine/DisplayFormat.h"
#include "ui/Preferences.h"

namespace brisvane {

class GridModel final : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit GridModel(ComparisonGrid &grid, QObject *parent = nullptr);

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  void multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The rows are about to change wholesale (run, re-read, clear, sort).
  void beginChange() { beginResetModel(); }
  void endChange() { endResetModel(); }

  // The format the rows' texts are made with; fixed for one comparison.
  void setFormat(const DisplayFormat &format) { cells_ = CellFormatter(format); }
  const DisplayFormat &format() const { return cells_.format(); }
  // The difference colours, read at every repaint.
  void setColours(const Preferences &prefs);
  void setDividerBrush(const QBrush &brush) { divider_ = brush; }
  void setActiveSide(Side side);
  // Tells the view that the check marks of one side changed.
  void checksChanged(Side side);
  // Toggles the check boxes of one side in the given rows (rows without a
  // file on that side have none), then reports it as a click would.
  void toggleChecks(Side side, const QList<int> &rows);

  QString cellString(int row, int column) const;

signals:
  // A check box was clicked: recount that side.
  void checkToggled(brisvane::Side side);

private:
  ComparisonGrid &grid_;
  CellFormatter cells_{DisplayFormat{}};
  QBrush sizeF_, sizeB_, newerF_, newerB_, olderF_, olderB_, divider_;
  QPixmap tick_;
  Side activeSide_ = Side::Left;
};

// The small tick shown in the header of the active side's check column.
QPixmap headerTickPicture();

} // namespace brisvane
