// The comparison commands of the main window: Compare, re-read, clear, sort,
// the selection commands and the totals panels.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>

#include "selection/WildcardMatch.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/MessageSink.h"
#include "ui/StatusPanels.h"
#include "ui/StatusRelay.h"
#include "ui/TfrmMain.h"
#include "ui/TfrmSelectSpec.h"

namespace brisvane {

namespace {

// Folder and file-spec text reach the engine as bytes in the local file-name encoding via
// QFile::encodeName. textOf reverses this with decodeName for display.
std::string bytesOf(const QString &text) { return QFile::encodeName(text).toStdString(); }
QString textOf(const std::string &bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

void fillList(QComboBox *box, const std::vector<std::string> &items) {
  // Signals are blocked so refilling a folder box does not fire editTextChanged and clear the
  // grid.
  const QSignalBlocker quiet(box);
  box->clear();
  for (const std::string &item : items)
    box->addItem(textOf(item));
}

} // namespace

// Takes a snapshot of the controls for one run. The display index is cast to DisplayFilter, which
// relies on the combo keeping the enum's order.
ComparisonInputs TfrmMain::currentInputs() const {
  ComparisonInputs in;
  in.leftText = bytesOf(cboDir1->currentText());
  in.rightText = bytesOf(cboDir2->currentText());
  in.filespec = bytesOf(cboFilespec->currentText());
  in.subfolders = chkSub->isChecked();
  in.levelsIndex = cboLevels->currentIndex();
  in.filter = static_cast<DisplayFilter>(cboDisplay->currentIndex());
  return in;
}

// The toolbar button first puts the display filter back to 0 with signals blocked so no re-read
// starts. The menu's Compare1Click keeps the chosen filter.
void TfrmMain::cmdCompareClick() {
  if (running_)
    return;
  {
    const QSignalBlocker quiet(cboDisplay);
    cboDisplay->setCurrentIndex(0);
  }
  RunComparison();
}

void TfrmMain::Compare1Click() { RunComparison(); }

// beginRun checks the inputs synchronously, reporting through showNow. If it returns an error, the
// message is shown and no build starts. Otherwise the status bar is repainted, the histories
// refilled and a cancellable build launched under a wait cursor that buildFinished restores.
void TfrmMain::RunComparison() {
  if (running_)
    return;
  ComparisonInputs inputs = currentInputs();
  RunObserver here{[this](int panel, const std::string &text) { relay_->showNow(panel, QString::fromStdString(text)); }};
  model_->beginChange();
  const std::optional<std::string> error = comparison_.beginRun(inputs, here);
  model_->endChange();
  if (error) {
    messages_->show(MessageKind::Error, textOf(*error));
    return;
  }
  StatusBar1->repaint();
  clearTotalsPanels();
  showHistories();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  startBuild(inputs, true);
}

void TfrmMain::RereadComparison() {
  if (running_)
    return;
  RunObserver here{[this](int panel, const std::string &text) { relay_->showNow(panel, QString::fromStdString(text)); }};
  model_->beginChange();
  const bool started = comparison_.beginReread(here);
  model_->endChange();
  // When beginReread declines, the totals panels and grid contents are left as they are.
  if (!started)
    return;
  clearTotalsPanels();
  startBuild(currentInputs(), false);
}

// Roots, options and filter are copied into the task. The atomic cancel flag is captured by
// reference, which is why the window must wait for the worker before being destroyed. The worker
// reports through relay->post, while GUI-thread callers use showNow.
void TfrmMain::startBuild(const ComparisonInputs &inputs, bool cancellable) {
  setRunning(true);
  // The rows are made with the size display the preferences hold now.
  format_.sizeInKB = prefs_.sizeInKB;
  const std::string left = comparison_.LeftRoot(), right = comparison_.RightRoot();
  const ReadOptions options = readOptionsOf(inputs);
  const DisplayFilter filter = inputs.filter;
  const std::atomic<bool> &cancel = comparison_.CancelRequested();
  StatusRelay *relay = relay_;
  watcher_.setFuture(QtConcurrent::run([=, &cancel] {
    RunObserver observer{[relay](int panel, const std::string &text) { relay->post(panel, text); }};
    return Comparison::buildComparison(left, right, options, filter, cancel, observer, cancellable);
  }));
}

// Installs the worker's result under begin/endChange. Only a completed run shows totals, opens the
// sort strip, resets the sort choice and makes row 0 current.
void TfrmMain::buildFinished() {
  ComparisonResult result = watcher_.future().takeResult();
  const bool cancelled = result.cancelled;
  RunObserver here{[this](int panel, const std::string &text) { relay_->showNow(panel, QString::fromStdString(text)); }};
  model_->beginChange();
  model_->setFormat(format_);
  comparison_.install(std::move(result), here);
  model_->endChange();
  if (!cancelled) {
    showTotals(0);
    sortUsable_ = true;
    resetSortControls();
    Grid1->setFocus();
    selectGridRow(0);
  }
  // Only RunComparison sets the wait cursor; a re-read does not, hence the check before restoring
  // it.
  if (QApplication::overrideCursor())
    QApplication::restoreOverrideCursor();
  setRunning(false);
  emit comparisonFinished();
}

// Enables or disables the inputs, report actions, Compare and selection commands together, so none
// can start while a build runs.
void TfrmMain::setRunning(bool running) {
  running_ = running;
  const bool idle = !running;
  for (QWidget *w : std::initializer_list<QWidget *>{cmdCompare, cboDisplay, cboFilespec, chkSub, cboLevels, cboDir1,
                                                     cboDir2, btnBrowse1, btnBrowse2, btnUpLevel1, btnUpLevel2, cmdPrint})
    w->setEnabled(idle);
  for (QAction *report : reportActions_)
    report->setEnabled(idle);
  // The sort panel opens with the first completed run and stays open after
  // a cancelled one.
  pnlSort->setEnabled(idle && sortUsable_);
  Compare1->setEnabled(idle);
  for (QAction *a : selectionActions_)
    a->setEnabled(idle);
}

void TfrmMain::showHistories() {
  fillList(cboDir1, comparison_.folderHistory(1).items());
  fillList(cboDir2, comparison_.folderHistory(2).items());
  fillList(cboFilespec, comparison_.filespecHistory().items());
  // Each box is put on its first entry with signals blocked, so the folder boxes do not clear the
  // grid.
  for (QComboBox *box : {cboDir1, cboDir2, cboFilespec}) {
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(0);
  }
}

void TfrmMain::ClearGrid() {
  if (running_)
    return;
  model_->beginChange();
  comparison_.ClearGrid();
  model_->endChange();
  clearTotalsPanels();
}

void TfrmMain::clearTotalsPanels() {
  pnlStat1->clear();
  pnlStat2->clear();
}

// Side 0 refreshes both labels, 1 only the left one and 2 only the right one.
void TfrmMain::showTotals(int side) {
  if (side == 0 || side == 1)
    pnlStat1->setText(QString::fromStdString(totalsText(comparison_.totals().left, format_)));
  if (side == 0 || side == 2)
    pnlStat2->setText(QString::fromStdString(totalsText(comparison_.totals().right, format_)));
}

void TfrmMain::resetSortControls() {
  // Signals are blocked so the reset does not count as a user choice that would sort.
  const QSignalBlocker quietSort(cboSort), quietUp(optAscending), quietDown(optDescending);
  cboSort->setCurrentIndex(0);
  optAscending->setChecked(true);
}

void TfrmMain::SortGrid() {
  if (running_)
    return;
  model_->beginChange();
  // The new order is applied in place using the model's current format; row 0 then becomes
  // current.
  brisvane::SortGrid(comparison_.grid(), static_cast<SortOrder>(cboSort->currentIndex()),
                     optAscending->isChecked(), model_->format());
  model_->endChange();
  selectGridRow(0);
}

// Selects the whole row, using column 1 for the current index. A row outside the grid, as in an
// empty grid, is ignored.
void TfrmMain::selectGridRow(int row) {
  if (row < 0 || row >= model_->rowCount())
    return;
  const QModelIndex index = model_->index(row, 1);
  Grid1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  Grid1->scrollTo(index);
}

void TfrmMain::setActiveSide(int side) {
  activeSide_ = side;
  model_->setActiveSide(side);
}

// Applies the command to the active side's checks only, then recomputes and shows that side's
// totals and tells the model which side's checks changed.
void TfrmMain::runSelection(SelectionCommand command) {
  if (running_)
    return;
  applySelection(comparison_.grid(), activeSide_, command, model_->format());
  UpdateTotals(comparison_.grid(), comparison_.totals(), activeSide_);
  showTotals(activeSide_);
  model_->checksChanged(activeSide_);
}

void TfrmMain::SelectbyFileSpecification1Click() {
  if (running_)
    return;
  TfrmSelectSpec dialog(this);
  // A cancelled dialog leaves the checks unchanged. Otherwise the entered text is split into masks
  // and matched on the active side.
  if (dialog.exec() != QDialog::Accepted)
    return;
  selectByMasks(comparison_.grid(), activeSide_, splitSelectionMasks(bytesOf(dialog.fileSpecification())));
  UpdateTotals(comparison_.grid(), comparison_.totals(), activeSide_);
  showTotals(activeSide_);
  model_->checksChanged(activeSide_);
}

} // namespace brisvane
