/*
 * Presents the comparison grid to Qt views as a flat table but reveals its rows in steps. After a
 * reset only a first block is counted, and zero-delay timers add further blocks sized to keep each
 * step near a time budget. Check marks are read and written through the model, which keeps the
 * comparison's totals in step with each change. While marksHeld_ is set, changes are queued in
 * heldMarks_ and reach the grid only through placeRows, after the rows are reordered. Cell text
 * and colour kinds come from cells_, and the brushes from the preferences.
 */
#include "ui/main/GridModel.h"

#include <QFile>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>

#include <algorithm>

#include "engine/GridLayout.h"
#include "ui/main/ReleaseOnWorker.h"

namespace brisvane {

namespace {

bool isCheckColumn(int c) { return c == col::LeftCheck || c == col::RightCheck; }

bool isNameColumn(int c) {
  return c == col::LeftName || c == col::RightName || c == col::LeftPathKey || c == col::RightPathKey ||
         c == col::LeftBaseName || c == col::RightBaseName || c == col::LeftExt || c == col::RightExt;
}

Qt::Alignment cellAlignment(int c) {
  switch (c) {
  case col::LeftSize: case col::LeftTime: case col::RightSize: case col::RightTime:
    return Qt::AlignRight | Qt::AlignVCenter;
  default:
    return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

} // namespace

// Draws a 13 by 16 transparent pixmap with a dark blue tick, shown in the header of the active
// side's check column.
QPixmap headerTickPicture() {
  QPixmap pixmap(13, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 0, 128), 2));
  p.drawPolyline(QPolygonF({QPointF(2, 8), QPointF(5, 12), QPointF(11, 3)}));
  return pixmap;
}

GridModel::GridModel(Comparison &comparison, QObject *parent)
    : QAbstractTableModel(parent), comparison_(comparison), grid_(comparison.grid()), tick_(headerTickPicture()) {
  // Colours start from default preferences until setColours is called again.
  setColours(Preferences{});
}

Result<RunOutcome> GridModel::installResult(Result<ComparisonResult> built, const DisplayFormat &format,
                                            const RunObserver &observer) {
  Result<RunOutcome> outcome = changeRows([&] {
    setFormat(format);
    return comparison_.install(std::move(built), observer);
  });
  // Totals are announced for both sides only when the install completed; other outcomes emit
  // nothing here.
  if (outcome == RunOutcome::Completed) {
    for (Side side : kBothSides)
      emit totalsChanged(side);
  }
  return outcome;
}

void GridModel::endReset(Shown shown) {
  const int rows = static_cast<int>(grid_.rowCount());
  // The revealed count is capped at the row count, and AsBefore keeps at least what was already
  // shown. Example: with showStep_ 500, 3000 rows shown and 10000 rows, AsBefore keeps 3000, while
  // a plain reset drops back to 500.
  shownRows_ = std::min(rows, shown == Shown::AsBefore ? std::max(shownRows_, showStep_) : showStep_);
  nextStep_ = showStep_;
  endResetModel();
  // rowsComing carries the full row count, while rowCount still reports only the revealed rows.
  emit rowsComing(rows);
  // The flag stops a second timer from being queued while one is pending. The zero-delay timer
  // lets the event loop run and paint between steps.
  if (shownRows_ < rows && !stepScheduled_) {
    stepScheduled_ = true;
    QTimer::singleShot(0, this, &GridModel::showNextStep);
  }
}

void GridModel::showNextStep() {
  stepScheduled_ = false;
  const int rows = static_cast<int>(grid_.rowCount());
  if (shownRows_ >= rows)
    return;
  // last is the index of the final row added in this step, capped by the grid size.
  const int last = std::min(rows, shownRows_ + nextStep_) - 1;
  QElapsedTimer spent;
  spent.start();
  beginInsertRows({}, shownRows_, last);
  const int added = last + 1 - shownRows_;
  shownRows_ = last + 1;
  endInsertRows();
  // The views' work grows with the rows added (the row header keeps an
  // entry per row, new memory the first time): the next step takes what
  // this pace fits in the budget, at most four times this step.
  constexpr qint64 kBudgetNs = 6'000'000;
  // fit is how many rows this step's pace would fit into 6 ms. Example: 1000 rows taking 2 ms give
  // 3000, which is used as is; taking 0.5 ms they give 12000, which is clamped to 4000. The max of
  // 1 avoids dividing by a zero reading.
  const qint64 fit = static_cast<qint64>(added) * kBudgetNs / std::max<qint64>(spent.nsecsElapsed(), 1);
  nextStep_ = static_cast<int>(std::clamp<qint64>(fit, showStep_, 4 * static_cast<qint64>(added)));
  if (shownRows_ < rows) {
    stepScheduled_ = true;
    QTimer::singleShot(0, this, &GridModel::showNextStep);
  }
}

void GridModel::placeRows(RowOrder rowOrder) {
  const ResetGuard reset(*this, Shown::AsBefore);
  applyRowOrder(grid_, rowOrder);
  // From here on, check changes go straight into the grid again.
  marksHeld_ = false;
  // The marks are mapped through rowOrder.rows before the order is moved away to the worker below.
  writeHeldMarks(rowOrder.rows);
  // The old rows and the order (hundreds of megabytes at ten million rows)
  // are given back on a worker: unmapping them here held the window up.
  releaseOnWorker(std::move(rowOrder));
}

void GridModel::writeHeldMarks(const std::vector<std::uint32_t> &order) {
  if (heldMarks_.empty())
    return;
  // The held marks name rows by their old numbers: one pass finds where
  // those rows went, and the marks are written in the order they were made.
  std::vector<bool> held(order.size());
  // order[i] is the old number of the row now at position i, and every held mark's row must be
  // below order.size(). Example: a mark on old row 5 with an order of {7, 5, ...} lands on new row
  // 1.
  for (const HeldMark &mark : heldMarks_)
    held[static_cast<std::size_t>(mark.row)] = true;
  std::vector<std::pair<int, int>> moved; // old row, new row
  for (std::size_t i = 0; i < order.size(); ++i)
    if (held[order[i]])
      moved.emplace_back(static_cast<int>(order[i]), static_cast<int>(i));
  // Sorting by old row lets each mark find its new row by binary search. New rows are never
  // negative, so the pair (row, 0) lands on that row's entry.
  std::sort(moved.begin(), moved.end());
  // Marks are replayed oldest first, so the last mark made on a cell wins, as it does in
  // isChecked.
  for (const HeldMark &mark : heldMarks_) {
    const auto at = std::lower_bound(moved.begin(), moved.end(), std::pair(mark.row, 0));
    grid_.row(static_cast<std::size_t>(at->second)).setChecked(mark.side, mark.on);
  }
  heldMarks_.clear();
}

bool GridModel::isChecked(int r, Side side) const {
  // Searching from the newest held mark gives the latest pending state for the cell before falling
  // back to the grid.
  for (auto mark = heldMarks_.rbegin(); mark != heldMarks_.rend(); ++mark)
    if (mark->row == r && mark->side == side)
      return mark->on;
  return grid_.row(static_cast<std::size_t>(r)).checked(side);
}

void GridModel::setChecked(int r, Side side, bool on) {
  const GridRow &row = grid_.row(static_cast<std::size_t>(r));
  // Cells without a file, and requests that would change nothing, return before the totals are
  // touched, so a size is never counted twice.
  if (!row.hasFile(side) || isChecked(r, side) == on)
    return;
  if (marksHeld_)
    heldMarks_.push_back({r, side, on});
  else
    grid_.row(static_cast<std::size_t>(r)).setChecked(side, on);
  // Totals change at once, even when the mark itself is only held.
  CountCheckChange(comparison_.totals(), side, grid_.file(row, side)->size, on);
}

// Views see only the revealed rows; the rest arrive through showNextStep.
int GridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : shownRows_; }

int GridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : col::Count; }

void GridModel::setColours(const Preferences &p) {
  sizeF_ = QBrush(colourOf(p.sizeColorF));
  sizeB_ = QBrush(colourOf(p.sizeColorB));
  newerF_ = QBrush(colourOf(p.newerColorF));
  newerB_ = QBrush(colourOf(p.newerColorB));
  olderF_ = QBrush(colourOf(p.olderColorF));
  olderB_ = QBrush(colourOf(p.olderColorB));
}

void GridModel::setActiveSide(Side side) {
  if (side == activeSide_)
    return;
  activeSide_ = side;
  // Both check-column headers are refreshed, since the tick moves from one to the other.
  emit headerDataChanged(Qt::Horizontal, col::LeftCheck, col::RightCheck);
}

void GridModel::checksChanged(Side side) {
  // Recounts the side's totals from the marks in the grid, then publishes them as the overload
  // below does.
  UpdateTotals(grid_, comparison_.totals(), side);
  checksChanged(side, comparison_.totals().side(side));
}

void GridModel::checksChanged(Side side, const SideTotals &counted) {
  comparison_.totals().side(side) = counted;
  // With no revealed rows there is no valid index range, so only the totals are announced.
  if (shownRows_ > 0) {
    const int c = col::onSide(col::LeftCheck, side);
    emit dataChanged(index(0, c), index(rowCount() - 1, c), {Qt::CheckStateRole});
  }
  emit totalsChanged(side);
}

QString GridModel::cellString(int row, int column) const {
  const std::string text = cells_.text(grid_, grid_.row(static_cast<std::size_t>(row)), column);
  // Names are bytes; everything else is ASCII or locale text.
  return isNameColumn(column) ? QFile::decodeName(QByteArray::fromStdString(text)) : QString::fromStdString(text);
}

QVariant GridModel::data(const QModelIndex &index, int role) const {
  QModelRoleData roleData(role);
  multiData(index, roleData);
  return roleData.data();
}

void GridModel::multiData(const QModelIndex &index, QModelRoleDataSpan span) const {
  // Invalid indexes and rows not yet revealed answer every role with empty data.
  if (!index.isValid() || index.row() >= shownRows_) {
    for (QModelRoleData &d : span)
      d.clearData();
    return;
  }
  const int r = index.row();
  const int c = index.column();
  const GridRow &row = grid_.row(static_cast<std::size_t>(r));
  // The colour is worked out at most once per cell, and only when asked for.
  bool colourKnown = false;
  CellColour colour = CellColour::Default;
  // The colour is computed lazily: the background and foreground roles share one computation, and
  // requests without those roles skip it.
  auto cellColour = [&] {
    if (!colourKnown) {
      colour = cells_.colour(grid_, row, c);
      colourKnown = true;
    }
    return colour;
  };
  for (QModelRoleData &d : span) {
    switch (d.role()) {
    case Qt::DisplayRole:
      // Check and divider columns carry no text; a check column shows its state through
      // CheckStateRole instead.
      if (isCheckColumn(c) || c == col::Divider)
        d.clearData();
      else
        d.setData(cellString(r, c));
      break;
    case Qt::CheckStateRole:
      // A side without a file gets no check box at all, rather than an unchecked one.
      if (isCheckColumn(c) && row.hasFile(col::sideOf(c)))
        d.setData(isChecked(r, col::sideOf(c)) ? Qt::Checked : Qt::Unchecked);
      else
        d.clearData();
      break;
    case Qt::TextAlignmentRole:
      d.setData(QVariant::fromValue(cellAlignment(c)));
      break;
    case Qt::BackgroundRole:
      switch (cellColour()) {
      case CellColour::Divider: d.setData(divider_); break;
      case CellColour::SizeDiffers: d.setData(sizeB_); break;
      case CellColour::Newer: d.setData(newerB_); break;
      case CellColour::Older: d.setData(olderB_); break;
      default: d.clearData(); break;
      }
      break;
    case Qt::ForegroundRole:
      switch (cellColour()) {
      case CellColour::SizeDiffers: d.setData(sizeF_); break;
      case CellColour::Newer: d.setData(newerF_); break;
      case CellColour::Older: d.setData(olderF_); break;
      default: d.clearData(); break;
      }
      break;
    default:
      d.clearData();
      break;
    }
  }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  // Only check-state edits on check columns are taken, and none while checksReadOnly_ is set.
  if (role != Qt::CheckStateRole || !index.isValid() || !isCheckColumn(index.column()) || checksReadOnly_)
    return false;
  const Side side = col::sideOf(index.column());
  if (!grid_.row(static_cast<std::size_t>(index.row())).hasFile(side))
    return false;
  // Any state other than Checked, partially checked included, counts as unchecked.
  setChecked(index.row(), side, value.value<Qt::CheckState>() == Qt::Checked);
  emit dataChanged(index, index, {Qt::CheckStateRole});
  emit totalsChanged(side);
  return true;
}

SideTotals GridModel::flipChecks(Side side, int first, int last) {
  // The range is clamped to row 0 and the revealed rows, so bounds outside them only shorten the
  // loop. Each cell with a file is toggled through setChecked, which keeps the totals current.
  for (int r = std::max(first, 0); r <= last && r < rowCount(); ++r)
    if (grid_.row(static_cast<std::size_t>(r)).hasFile(side))
      setChecked(r, side, !isChecked(r, side));
  return comparison_.totals().side(side);
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const int c = index.column();
  // Only cells with a file on their side can be checked, matching data and setData.
  if (isCheckColumn(c) && grid_.row(static_cast<std::size_t>(index.row())).hasFile(col::sideOf(c)))
    f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal)
    return {};
  switch (role) {
  case Qt::DisplayRole:
    // Check columns show no header text; the active side's check column shows the tick picture
    // instead.
    return isCheckColumn(section) ? QVariant() : QVariant(QString::fromLatin1(headerText(section)));
  case Qt::DecorationRole:
    if (section == col::onSide(col::LeftCheck, activeSide_))
      return tick_;
    return {};
  case Qt::TextAlignmentRole:
    switch (section) {
    case col::LeftCheck: case col::RightCheck:
    case col::LeftSize: case col::LeftDate: case col::LeftTime:
    case col::RightSize: case col::RightDate: case col::RightTime:
      return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default:
      return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
  default:
    return {};
  }
}

} // namespace brisvane
