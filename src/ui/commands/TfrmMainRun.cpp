// The comparison commands of the main window: Compare, re-read, clear, sort,
// the selection commands and the totals panels.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>


#include "texts/ComparisonErrorText.h"
#include "ui/app/ProgramArguments.h"
#include "selection/WildcardMatch.h"
#include "ui/main/GridModel.h"
#include "ui/main/GridView.h"
#include "ui/widgets/HistoryBox.h"
#include "ui/widgets/MessageSink.h"
#include "ui/main/StatusPanels.h"
#include "ui/main/StatusRelay.h"
#include "ui/commands/ExcludeCommands.h"
#include "ui/main/TfrmMain.h"
#include "ui/settings/TfrmSelectSpec.h"

namespace brisvane {

namespace {

// Unlike the reports file, this bytesOf uses QFile::encodeName, so folder, filespec and exclude
// texts reach the comparison in the file-name encoding.
std::string bytesOf(const QString &text) { return QFile::encodeName(text).toStdString(); }
QString textOf(const std::string &bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

// The hint of status panel 0 after a run that could not read some folders:
// the first twenty of them, one a line.
QString unreadableFoldersHint(const std::vector<UnreadableFolder> &folders) {
  // Example: 25 unreadable folders give 20 path lines and "… and 5 more"; exactly 20 give no extra
  // line.
  constexpr std::size_t kNamed = 20;
  QStringList lines;
  for (std::size_t i = 0; i < folders.size() && i < kNamed; ++i)
    lines << textOf(folders[i].path);
  if (folders.size() > kNamed)
    lines << QStringLiteral("\u2026 and %1 more").arg(folders.size() - kNamed);
  return lines.join(u'\n');
}

void fillList(QComboBox *box, const std::vector<std::string> &items) {
  // Signals are blocked so clearing and refilling the box fires none of its change handlers, which
  // could otherwise start work mid-refill.
  const QSignalBlocker quiet(box);
  box->clear();
  for (const std::string &item : items)
    box->addItem(textOf(item));
}

} // namespace

// The filter is cast straight from the box index, so the box's entries must stay in the order of
// the DisplayFilter values.
ComparisonInputs TfrmMain::currentInputs() const {
  ComparisonInputs in;
  in.leftText = bytesOf(options_.leftFolderBox->currentText());
  in.rightText = bytesOf(options_.rightFolderBox->currentText());
  in.filespec = bytesOf(options_.fileSpecBox->currentText());
  in.exclude = bytesOf(options_.excludeBox->currentText());
  in.gitignore = options_.gitignoreBox->isChecked();
  in.namesIgnoreCase = prefs_.matchNamesIgnoringCase;
  in.subfolders = options_.subfoldersBox->isChecked();
  in.levelsIndex = options_.levelsBox->currentIndex();
  in.filter = static_cast<DisplayFilter>(options_.displayFilterBox->currentIndex());
  return in;
}

// The Compare button first returns the display filter to its first entry without firing its
// handler; the menu command Compare1Click runs with the filter as it is.
void TfrmMain::cmdCompareClick() {
  if (running_)
    return;
  {
    const QSignalBlocker quiet(options_.displayFilterBox);
    options_.displayFilterBox->setCurrentIndex(0);
  }
  RunComparison();
}

void TfrmMain::Compare1Click() { RunComparison(); }

void TfrmMain::compareAtStart(const QString &left, const QString &right, const StartOptions &options) {
  {
    // With the controls' signals blocked, setting them starts nothing, and RunComparison below
    // starts the single run. Options not given keep the controls as they were, and subfolders and
    // gitignore can only be turned on here, never off.
    const QSignalBlocker q1(options_.leftFolderBox), q2(options_.rightFolderBox), q3(options_.fileSpecBox), q4(options_.subfoldersBox),
        q5(options_.levelsBox), q6(options_.excludeBox), q7(options_.gitignoreBox);
    options_.leftFolderBox->setEditText(left);
    options_.rightFolderBox->setEditText(right);
    if (options.filespec)
      options_.fileSpecBox->setEditText(textOf(*options.filespec));
    if (options.exclude)
      options_.excludeBox->setEditText(textOf(*options.exclude));
    if (options.subfolders)
      options_.subfoldersBox->setChecked(true);
    if (options.gitignore)
      options_.gitignoreBox->setChecked(true);
    if (options.levelsIndex)
      options_.levelsBox->setCurrentIndex(*options.levelsIndex);
  }
  RunComparison();
}

void TfrmMain::RunComparison() {
  if (running_)
    return;
  ComparisonInputs inputs = currentInputs();
  RunObserver here{[this](const RunProgress &progress) { relay_->showNow(progress); }};
  // beginRun runs inside changeRows so the model announces the row change to its views; if it
  // fails, an error is shown and no build starts.
  const Result<void> started = gridModel_->changeRows([&] { return comparison_.beginRun(inputs, here); });
  if (!started) {
    messages_->show(MessageKind::Error, textOf(comparisonErrorText(started.error())));
    return;
  }
  // The status bar is repainted at once so it shows the run's first progress before the worker
  // starts.
  statusBar_->repaint();
  clearTotalsPanels();
  showHistories();
  // The wait cursor set here is the one buildFinished restores; RereadComparison sets none.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  startBuild(inputs, true);
}

void TfrmMain::RereadComparison() {
  if (running_)
    return;
  // A reread that cannot begin is dropped silently, unlike a failed run.
  RunObserver here{[this](const RunProgress &progress) { relay_->showNow(progress); }};
  const bool started = gridModel_->changeRows([&] { return comparison_.beginReread(here); });
  if (!started)
    return;
  clearTotalsPanels();
  // The read options and filter come from the controls as they are now, and the build is not
  // cancellable.
  startBuild(currentInputs(), false);
}

void TfrmMain::startBuild(const ComparisonInputs &inputs, bool cancellable) {
  setRunning(true);
  // The rows are made with the size display the preferences hold now.
  format_.sizeInKB = prefs_.sizeInKB;
  const std::string left = comparison_.LeftRoot(), right = comparison_.RightRoot();
  const ReadOptions options = readOptionsOf(inputs);
  const DisplayFilter filter = inputs.filter;
  // The roots, options and filter are copied into the worker; only the cancel flag is shared by
  // reference, so it must outlive the build, and progress goes out through the relay's post.
  const std::atomic<bool> &cancel = comparison_.CancelRequested();
  StatusRelay *relay = relay_;
  watcher_.setFuture(QtConcurrent::run([=, &cancel, read = sideReader_] {
    RunObserver observer{[relay](const RunProgress &progress) { relay->post(progress); }};
    return Comparison::buildComparison(left, right, options, filter, cancel, observer, cancellable, read);
  }));
}

void TfrmMain::buildFinished() {
  // The build returns its failures; anything else that escapes the worker is
  // caught here, so that nothing unwinds through the event loop. A failed
  // build leaves no rows, as a cancelled one does, and says why.
  Result<ComparisonResult> built = [this]() -> Result<ComparisonResult> {
    try {
      // takeResult rethrows an exception the worker raised; the catch turns it into an error
      // result instead.
      return watcher_.future().takeResult();
    } catch (...) {
      return errorFromException(std::current_exception());
    }
  }();
  RunObserver here{[this](const RunProgress &progress) { relay_->showNow(progress); }};
  const Result<RunOutcome> outcome = gridModel_->installResult(std::move(built), format_, here);
  showUnreadableFolders();
  // Only a completed run enables sorting, resets the sort controls to their first order, focuses
  // the grid and selects row 0.
  if (outcome == RunOutcome::Completed) {
    sortUsable_ = true;
    resetSortControls();
    grid_->setFocus();
    selectGridRow(0);
  }
  // The cursor is restored only if one was set, since a reread sets none.
  if (QApplication::overrideCursor())
    QApplication::restoreOverrideCursor();
  // Controls are enabled before any error message is shown, and comparisonFinished is emitted in
  // every case.
  setRunning(false);
  if (!outcome)
    messages_->show(MessageKind::Error, textOf(comparisonErrorText(outcome.error())));
  emit comparisonFinished();
}

void TfrmMain::setRunning(bool running) {
  running_ = running;
  const bool idle = !running;
  // Every listed control and action follows the running flag together, so a new command started
  // here must be added to these lists to stay blocked during runs.
  for (QWidget *w : std::initializer_list<QWidget *>{compareButton, options_.displayFilterBox, options_.fileSpecBox, options_.subfoldersBox, options_.levelsBox, options_.leftFolderBox,
                                                     options_.rightFolderBox, leftBrowseButton, rightBrowseButton, leftUpButton, rightUpButton, printButton, options_.excludeBox, options_.gitignoreBox})
    w->setEnabled(idle);
  for (QAction *report : reportActions_)
    report->setEnabled(idle);
  // The sort panel opens with the first completed run and stays open after
  // a cancelled one.
  sortPanel->setEnabled(idle && sortUsable_);
  compareAction->setEnabled(idle);
  for (QAction *a : selectionActions_)
    a->setEnabled(idle);
}

void TfrmMain::showHistories() {
  // Each history is refilled and its first entry made current, with signals blocked so nothing
  // reacts.
  fillList(options_.leftFolderBox, comparison_.folderHistory(Side::Left).items());
  fillList(options_.rightFolderBox, comparison_.folderHistory(Side::Right).items());
  fillList(options_.fileSpecBox, comparison_.filespecHistory().items());
  for (QComboBox *box : {options_.leftFolderBox, options_.rightFolderBox, options_.fileSpecBox}) {
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(0);
  }
  // An empty Exclude box stays empty: no exclusions are not a history entry.
  const QString exclude = options_.excludeBox->currentText();
  // The typed exclude text is saved before the refill and put back trimmed, so an empty box stays
  // empty.
  fillList(options_.excludeBox, comparison_.excludeHistory().items());
  const QSignalBlocker quiet(options_.excludeBox);
  options_.excludeBox->setEditText(exclude.trimmed());
}

void TfrmMain::ClearGrid() {
  if (running_)
    return;
  // Ignored while running; the rows are cleared inside changeRows so the views are told.
  gridModel_->changeRows([this] { comparison_.ClearGrid(); });
  clearTotalsPanels();
}

QString TfrmMain::totalsPanelText(Side side) const {
  return (side == Side::Left ? leftTotalsLabel : rightTotalsLabel)->text();
}

void TfrmMain::clearTotalsPanels() {
  leftTotalsLabel->clear();
  rightTotalsLabel->clear();
}

void TfrmMain::showTotals(Side side) {
  QLabel *panel = side == Side::Left ? leftTotalsLabel : rightTotalsLabel;
  panel->setText(QString::fromStdString(totalsText(comparison_.totals().side(side), format_)));
}

void TfrmMain::resetSortControls() {
  // Signals are blocked so resetting the sort controls does not start a sort.
  const QSignalBlocker quietSort(options_.sortOrderBox), quietUp(options_.ascendingButton), quietDown(options_.descendingButton);
  options_.sortOrderBox->setCurrentIndex(0);
  options_.ascendingButton->setChecked(true);
  showSortIndicator(headerOfSortOrder(0));
}

void TfrmMain::showSortIndicator(int column) {
  sortHeader_ = column;
  grid_->horizontalHeader()->setSortIndicator(column, options_.ascendingButton->isChecked() ? Qt::AscendingOrder
                                                                                  : Qt::DescendingOrder);
}

void TfrmMain::headerSortClick(int column) {
  const int order = sortOrderOfHeader(column);
  // A negative order means the clicked column has no sort; clicks are also ignored while running
  // or before any completed run.
  if (running_ || !sortPanel->isEnabled() || order < 0)
    return;
  // Example: a first click on a column sorts it ascending, a second click on the same column with
  // the same order turns it descending, a third turns it ascending again.
  const bool again = sortHeader_ == column && options_.sortOrderBox->currentIndex() == order;
  {
    const QSignalBlocker quietSort(options_.sortOrderBox), quietUp(options_.ascendingButton), quietDown(options_.descendingButton);
    options_.sortOrderBox->setCurrentIndex(order);
    (again && options_.ascendingButton->isChecked() ? options_.descendingButton : options_.ascendingButton)->setChecked(true);
  }
  SortGrid();
  showSortIndicator(column);
}

void TfrmMain::showUnreadableFolders() {
  const std::vector<UnreadableFolder> &unreadable = comparison_.unreadableFolders();
  // The excluded-entries hint is always included, with the unreadable-folders hint placed before
  // it; empty hints are dropped so no blank separators appear.
  QStringList hints{excludedEntriesHint(comparison_)};
  if (!unreadable.empty())
    hints.prepend(unreadableFoldersHint(unreadable));
  hints.removeAll(QString());
  statusBar_->setPanelHint(0, hints.join(QStringLiteral("\n\n")));
}

void TfrmMain::SortGrid() {
  // While a comparison runs the sort is ignored; only a sort already in progress is queued for a
  // repeat.
  if (running_) {
    // A sort in flight sorts again by the controls as they are when it ends.
    if (sorting_)
      sortAgain_ = true;
    return;
  }
  // The order is worked out on a worker that reads the rows, so the window
  // keeps painting while a million rows sort; running_ holds back every
  // command that would change the rows meanwhile (check marks may change:
  // the order does not read them), and the window waits for the worker
  // before the rows go.
  running_ = sorting_ = true;
  const auto order = static_cast<SortOrder>(options_.sortOrderBox->currentIndex());
  const bool ascending = options_.ascendingButton->isChecked();
  sortWatcher_.setFuture(QtConcurrent::run(
      [&grid = std::as_const(comparison_.grid()), order, ascending, format = gridModel_->format()] {
        return sortedRowOrder(grid, order, ascending, format);
      }));
}

void TfrmMain::sortFinished() {
  // The rows are placed before the flags are cleared, so a repeat sort below starts from the new
  // order.
  gridModel_->placeRows(sortWatcher_.future().takeResult());
  running_ = sorting_ = false;
  if (sortAgain_) {
    sortAgain_ = false;
    // An intermediate result shows no indicator, selects no row and emits nothing; only the last
    // sort does.
    SortGrid();
    return;
  }
  // A header click has shown its own column already (date and time share an order).
  const int sortOrder = options_.sortOrderBox->currentIndex();
  // Example: date and time columns share one sort order, so if the clicked header still maps to
  // the current order it keeps the indicator; otherwise the order's own header is shown.
  showSortIndicator(sortOrderOfHeader(sortHeader_) == sortOrder ? sortHeader_ : headerOfSortOrder(sortOrder));
  selectGridRow(0);
  emit gridSorted();
}

void TfrmMain::selectGridRow(int row) {
  // An out-of-range row, such as row 0 of an empty grid, selects nothing.
  if (row < 0 || row >= gridModel_->rowCount())
    return;
  const QModelIndex index = gridModel_->index(row, 1);
  grid_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  grid_->scrollTo(index);
}

void TfrmMain::setActiveSide(Side side) {
  // The side is kept in the window as well, where content selection reads it.
  activeSide_ = side;
  gridModel_->setActiveSide(side);
}

} // namespace brisvane
