// The comparison grid as a Qt table model over the engine's rows: 28
// columns, check boxes in columns 0 and 13, the difference colours, and the
// tick picture in the header of the active side's check column. Every cell
// text is produced on request for the rows on screen only.
//
// Every change of the rows goes through the model (a run, a re-read, a
// result, a sort, check marks), which tells its views and recounts the
// totals itself; the window only asks for changes and shows totals.
//
// New rows reach the views in steps, one step per turn of the event loop: a
// view that takes ten million rows at once walks them all on the window's
// thread. A step takes as many rows as the last step's pace fits in a few
// milliseconds. A sort keeps the rows shown as they were.
#pragma once

#include <QAbstractTableModel>
#include <QBrush>
#include <QPixmap>

#include <utility>
#include <vector>

#include "engine/CellFormatter.h"
#include "engine/Comparison.h"
#include "engine/ComparisonGrid.h"
#include "engine/DisplayFormat.h"
#include "engine/SortGrid.h"
#include "ui/settings/Preferences.h"

namespace brisvane {

class GridModel final : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit GridModel(Comparison &comparison, QObject *parent = nullptr);

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  void multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Runs a wholesale change of the rows (a run or re-read starting, the grid
  // cleared) and tells the views; returns what the change returns.
  template <typename Change> auto changeRows(Change &&change) {
    const ResetGuard reset(*this);
    return std::forward<Change>(change)();
  }
  // Installs a finished build, made with `format` (no rows when it was
  // cancelled or failed); a completed run reports the totals of both sides.
  Result<RunOutcome> installResult(Result<ComparisonResult> built, const DisplayFormat &format,
                                   const RunObserver &observer);
  // While a worker reads the rows (a sort), check marks changed in the
  // window are held and shown from here instead of written into the rows.
  void holdMarks() { marksHeld_ = true; }
  // Puts the rows in the order that sortedRowOrder worked out for them, then
  // writes the held check marks into them.
  void placeRows(RowOrder rowOrder);

  // The format the rows' texts are made with; fixed for one comparison.
  void setFormat(const DisplayFormat &format) { cells_ = CellFormatter(format); }
  const DisplayFormat &format() const { return cells_.format(); }
  // The difference colours, read at every repaint.
  void setColours(const Preferences &prefs);
  void setDividerBrush(const QBrush &brush) { divider_ = brush; }
  void setActiveSide(Side side);
  // The check marks of one side changed outside the model (a selection
  // command): recounts that side's totals and tells the views.
  void checksChanged(Side side);
  // The same, with the side's totals counted already (by the command's pass).
  void checksChanged(Side side, const SideTotals &counted);
  // Toggles the check boxes of one side in rows first..last (rows without a
  // file on that side have none) and counts them into the totals, without
  // telling the views: the command that runs it in slices tells them at its
  // end. Returns the side's totals.
  SideTotals flipChecks(Side side, int first, int last);
  // While a selection command sets marks slice by slice, clicks change no
  // check box: the command's count would miss them.
  void setChecksReadOnly(bool readOnly) { checksReadOnly_ = readOnly; }

  QString cellString(int row, int column) const;
  // Every row of the grid is shown to the views (the steps have ended).
  bool allRowsShown() const { return static_cast<std::size_t>(shownRows_) == grid_.rowCount(); }

  // Rows shown at first and the fewest shown per step (tests make it small).
  void setShowStep(int rows) { showStep_ = nextStep_ = rows; }

signals:
  // The totals of one side were recounted.
  void totalsChanged(brisvane::Side side);
  // The views were reset and will be shown `rows` rows in all, in steps.
  void rowsComing(int rows);

private:
  // Whether the views see the rows anew (from the first step) or the rows
  // shown so far stay shown (a sort: same rows, new order).
  enum class Shown { FromFirstStep, AsBefore };
  struct ResetGuard {
    explicit ResetGuard(GridModel &m, Shown s = Shown::FromFirstStep) : model(m), shown(s) {
      model.beginResetModel();
    }
    ~ResetGuard() { model.endReset(shown); }
    ResetGuard(const ResetGuard &) = delete;
    ResetGuard &operator=(const ResetGuard &) = delete;
    GridModel &model;
    Shown shown;
  };
  void endReset(Shown shown);
  // Writes the marks held during a sort into the rows, which `order` put
  // where they are now (order[new row] = old row).
  void writeHeldMarks(const std::vector<std::uint32_t> &order);
  void showNextStep();
  // A check box's state, held marks included; writes or holds a change and
  // counts it into the totals.
  bool isChecked(int r, Side side) const;
  void setChecked(int r, Side side, bool on);

  Comparison &comparison_;
  ComparisonGrid &grid_;
  CellFormatter cells_{DisplayFormat{}};
  QBrush sizeF_, sizeB_, newerF_, newerB_, olderF_, olderB_, divider_;
  QPixmap tick_;
  Side activeSide_ = Side::Left;
  struct HeldMark {
    int row; // in the order the rows had when the marks were held
    Side side;
    bool on;
  };
  int showStep_ = 100000;
  int nextStep_ = showStep_;      // rows of the next step
  int shownRows_ = 0;             // the first rows of the grid, as the views know them
  bool stepScheduled_ = false;
  bool marksHeld_ = false;
  bool checksReadOnly_ = false;
  std::vector<HeldMark> heldMarks_; // in the order they were made
};

// The small tick shown in the header of the active side's check column.
QPixmap headerTickPicture();

} // namespace brisvane
