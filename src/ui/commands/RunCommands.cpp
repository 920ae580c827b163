#include "ui/commands/RunCommands.h"

#include <QApplication>
#include <QFileDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

#include "texts/ComparisonErrorText.h"
#include "ui/app/ProgramArguments.h"
#include "ui/main/GridModel.h"
#include "ui/main/GridView.h"
#include "ui/widgets/HistoryBox.h"
#include "ui/widgets/MessageSink.h"
#include "ui/main/StatusPanels.h"
#include "ui/main/StatusRelay.h"
#include "ui/commands/ExcludeCommands.h"
#include "remote/FolderLocation.h"
#include "ui/commands/CommandHost.h"
#include "ui/main/OptionControls.h"
#include "ui/settings/Preferences.h"

namespace brisvane {

namespace {

std::string bytesOf(const QString &text) { return QFile::encodeName(text).toStdString(); }
QString textOf(const std::string &bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

// The hint of status panel 0 after a run that could not read some folders:
// the first twenty of them, one a line.
QString unreadableFoldersHint(const std::vector<UnreadableFolder> &folders) {
  constexpr std::size_t kNamed = 20;
  QStringList lines;
  for (std::size_t i = 0; i < folders.size() && i < kNamed; ++i)
    lines << textOf(folders[i].path);
  if (folders.size() > kNamed)
    lines << QStringLiteral("\u2026 and %1 more").arg(folders.size() - kNamed);
  return lines.join(u'\n');
}

void fillList(QComboBox *box, const std::vector<std::string> &items) {
  const QSignalBlocker quiet(box);
  box->clear();
  for (const std::string &item : items)
    box->addItem(textOf(item));
}

// The full form of a path: absolute against the current folder, with "."
// and ".." resolved lexically (no symbolic links followed); ".." at the root
// stays at the root.
QString fullPath(const QString &path) {
  const QString absolute = path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path;
  QStringList parts;
  for (const QString &part : absolute.split(u'/', Qt::SkipEmptyParts)) {
    if (part == QLatin1String("."))
      continue;
    if (part == QLatin1String("..")) {
      if (!parts.isEmpty())
        parts.removeLast();
      continue;
    }
    parts << part;
  }
  return u'/' + parts.join(u'/');
}

// The folder one level up.
QString upOneLevel(QString text) {
  if (FolderLocation::isSshText(text.toStdString())) {
    const Result<FolderLocation> location = FolderLocation::parse(QFile::encodeName(text).toStdString());
    return location ? QFile::decodeName(QByteArray::fromStdString(location->parentText())) : text;
  }
  if (!text.isEmpty() && !text.endsWith(u'/'))
    text += u'/';
  text += QStringLiteral("/..");
  return fullPath(text);
}

} // namespace

RunCommands::RunCommands(CommandHost &host, OptionControls &options, Panels panels, QObject *parent)
    : QObject(parent), host_(host), options_(options), panels_(panels), comparison_(host.comparison()),
      // The same source as the command line's, so both write the same dates.
      format_(DisplayFormat::fromCLocale()), sideReader_(comparison_.sideReader()) {
  folderPicker_ = [](QWidget *p, const QString &title, const QString &start) {
    return QFileDialog::getExistingDirectory(p, title, start);
  };
  connect(&watcher_, &QFutureWatcher<Result<ComparisonResult>>::finished, this, &RunCommands::buildFinished);
  connect(&sortWatcher_, &QFutureWatcher<RowOrder>::finished, this, &RunCommands::sortFinished);
}

void RunCommands::stopWork() {
  if (sorting_)
    sortWatcher_.waitForFinished(); // it reads the rows
  if (running_) {
    comparison_.CancelRequested() = true;
    watcher_.waitForFinished();
  }
}

ComparisonInputs RunCommands::currentInputs() const {
  ComparisonInputs in;
  in.leftText = bytesOf(options_.leftFolderBox->currentText());
  in.rightText = bytesOf(options_.rightFolderBox->currentText());
  in.filespec = bytesOf(options_.fileSpecBox->currentText());
  in.exclude = bytesOf(options_.excludeBox->currentText());
  in.gitignore = options_.gitignoreBox->isChecked();
  in.namesIgnoreCase = host_.preferences().matchNamesIgnoringCase;
  in.subfolders = options_.subfoldersBox->isChecked();
  in.levelsIndex = options_.levelsBox->currentIndex();
  in.filter = static_cast<DisplayFilter>(options_.displayFilterBox->currentIndex());
  return in;
}

void RunCommands::compare() {
  if (running_)
    return;
  {
    const QSignalBlocker quiet(options_.displayFilterBox);
    options_.displayFilterBox->setCurrentIndex(0);
  }
  RunComparison();
}

void RunCommands::compareAtStart(const QString &left, const QString &right, const StartOptions &options) {
  {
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

void RunCommands::RunComparison() {
  if (running_)
    return;
  ComparisonInputs inputs = currentInputs();
  RunObserver here{[this](const RunProgress &progress) { host_.statusRelay().showNow(progress); }};
  const Result<void> started = host_.gridModel()->changeRows([&] { return comparison_.beginRun(inputs, here); });
  if (!started) {
    host_.messages().show(MessageKind::Error, textOf(comparisonErrorText(started.error())));
    return;
  }
  host_.statusBarPanels()->repaint();
  clearTotalsPanels();
  showHistories();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  startBuild(inputs, true);
}

void RunCommands::RereadComparison() {
  if (running_)
    return;
  RunObserver here{[this](const RunProgress &progress) { host_.statusRelay().showNow(progress); }};
  const bool started = host_.gridModel()->changeRows([&] { return comparison_.beginReread(here); });
  if (!started)
    return;
  clearTotalsPanels();
  startBuild(currentInputs(), false);
}

void RunCommands::startBuild(const ComparisonInputs &inputs, bool cancellable) {
  setRunning(true);
  // The rows are made with the size display the preferences hold now.
  format_.sizeInKB = host_.preferences().sizeInKB;
  const std::string left = comparison_.LeftRoot(), right = comparison_.RightRoot();
  const ReadOptions options = readOptionsOf(inputs);
  const DisplayFilter filter = inputs.filter;
  const std::atomic<bool> &cancel = comparison_.CancelRequested();
  StatusRelay *relay = &host_.statusRelay();
  watcher_.setFuture(QtConcurrent::run([=, &cancel, read = sideReader_] {
    RunObserver observer{[relay](const RunProgress &progress) { relay->post(progress); }};
    return Comparison::buildComparison(left, right, options, filter, cancel, observer, cancellable, read);
  }));
}

void RunCommands::buildFinished() {
  // The build returns its failures; anything else that escapes the worker is
  // caught here, so that nothing unwinds through the event loop. A failed
  // build leaves no rows, as a cancelled one does, and says why.
  Result<ComparisonResult> built = [this]() -> Result<ComparisonResult> {
    try {
      return watcher_.future().takeResult();
    } catch (...) {
      return errorFromException(std::current_exception());
    }
  }();
  RunObserver here{[this](const RunProgress &progress) { host_.statusRelay().showNow(progress); }};
  const Result<RunOutcome> outcome = host_.gridModel()->installResult(std::move(built), format_, here);
  showUnreadableFolders();
  if (outcome == RunOutcome::Completed) {
    sortUsable_ = true;
    resetSortControls();
    host_.grid()->setFocus();
    host_.selectGridRow(0);
  }
  if (QApplication::overrideCursor())
    QApplication::restoreOverrideCursor();
  setRunning(false);
  if (!outcome)
    host_.messages().show(MessageKind::Error, textOf(comparisonErrorText(outcome.error())));
  emit comparisonFinished();
}

void RunCommands::setRunning(bool running) {
  running_ = running;
  // The sort panel opens with the first completed run and stays open after
  // a cancelled one.
  panels_.sortPanel->setEnabled(!running && sortUsable_);
  emit runningChanged(running);
}

void RunCommands::showHistories() {
  fillList(options_.leftFolderBox, comparison_.folderHistory(Side::Left).items());
  fillList(options_.rightFolderBox, comparison_.folderHistory(Side::Right).items());
  fillList(options_.fileSpecBox, comparison_.filespecHistory().items());
  for (QComboBox *box : {options_.leftFolderBox, options_.rightFolderBox, options_.fileSpecBox}) {
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(0);
  }
  // An empty Exclude box stays empty: no exclusions are not a history entry.
  const QString exclude = options_.excludeBox->currentText();
  fillList(options_.excludeBox, comparison_.excludeHistory().items());
  const QSignalBlocker quiet(options_.excludeBox);
  options_.excludeBox->setEditText(exclude.trimmed());
}

void RunCommands::ClearGrid() {
  if (running_)
    return;
  host_.gridModel()->changeRows([this] { comparison_.ClearGrid(); });
  clearTotalsPanels();
}

QString RunCommands::totalsText(Side side) const {
  return (side == Side::Left ? panels_.leftTotals : panels_.rightTotals)->text();
}

void RunCommands::clearTotalsPanels() {
  panels_.leftTotals->clear();
  panels_.rightTotals->clear();
}

void RunCommands::showTotals(Side side) {
  QLabel *panel = side == Side::Left ? panels_.leftTotals : panels_.rightTotals;
  panel->setText(QString::fromStdString(brisvane::totalsText(comparison_.totals().side(side), format_)));
}

void RunCommands::resetSortControls() {
  const QSignalBlocker quietSort(options_.sortOrderBox), quietUp(options_.ascendingButton), quietDown(options_.descendingButton);
  options_.sortOrderBox->setCurrentIndex(0);
  options_.ascendingButton->setChecked(true);
  showSortIndicator(headerOfSortOrder(0));
}

void RunCommands::showSortIndicator(int column) {
  sortHeader_ = column;
  host_.grid()->horizontalHeader()->setSortIndicator(column, options_.ascendingButton->isChecked() ? Qt::AscendingOrder
                                                                                  : Qt::DescendingOrder);
}

void RunCommands::sortByHeader(int column) {
  const int order = sortOrderOfHeader(column);
  if (running_ || !panels_.sortPanel->isEnabled() || order < 0)
    return;
  const bool again = sortHeader_ == column && options_.sortOrderBox->currentIndex() == order;
  {
    const QSignalBlocker quietSort(options_.sortOrderBox), quietUp(options_.ascendingButton), quietDown(options_.descendingButton);
    options_.sortOrderBox->setCurrentIndex(order);
    (again && options_.ascendingButton->isChecked() ? options_.descendingButton : options_.ascendingButton)->setChecked(true);
  }
  SortGrid();
  showSortIndicator(column);
}

void RunCommands::showUnreadableFolders() {
  const std::vector<UnreadableFolder> &unreadable = comparison_.unreadableFolders();
  QStringList hints{excludedEntriesHint(comparison_)};
  if (!unreadable.empty())
    hints.prepend(unreadableFoldersHint(unreadable));
  hints.removeAll(QString());
  host_.statusBarPanels()->setPanelHint(0, hints.join(QStringLiteral("\n\n")));
}

void RunCommands::SortGrid() {
  if (running_) {
    // A sort in flight sorts again by the controls as they are when it ends.
    if (sorting_)
      sortAgain_ = true;
    return;
  }
  // The order is worked out and the rows copied into it on a worker, so
  // the window keeps painting while ten million rows sort and only swaps
  // them in; running_ holds back every command that would change the rows
  // meanwhile, check boxes clicked meanwhile are held by the model until
  // the rows are in place, and the window waits for the worker before the
  // rows go.
  running_ = sorting_ = true;
  host_.gridModel()->holdMarks();
  const auto order = static_cast<SortOrder>(options_.sortOrderBox->currentIndex());
  const bool ascending = options_.ascendingButton->isChecked();
  sortWatcher_.setFuture(QtConcurrent::run(
      [&grid = std::as_const(comparison_.grid()), order, ascending, format = host_.gridModel()->format()] {
        return sortedRowOrder(grid, order, ascending, format);
      }));
}

void RunCommands::sortFinished() {
  host_.gridModel()->placeRows(sortWatcher_.future().takeResult());
  running_ = sorting_ = false;
  if (sortAgain_) {
    sortAgain_ = false;
    SortGrid();
    return;
  }
  // A header click has shown its own column already (date and time share an order).
  const int sortOrder = options_.sortOrderBox->currentIndex();
  showSortIndicator(sortOrderOfHeader(sortHeader_) == sortOrder ? sortHeader_ : headerOfSortOrder(sortOrder));
  host_.selectGridRow(0);
  emit gridSorted();
}

void RunCommands::chooseFolder(Side side) {
  QComboBox *box = side == Side::Left ? options_.leftFolderBox : options_.rightFolderBox;
  const QString title = side == Side::Left ? QStringLiteral("Select Left Directory") : QStringLiteral("Select Right Directory");
  const QString start = box->currentText().size() > 1 ? box->currentText() : QString();
  const QString chosen = folderPicker_(host_.window(), title, start);
  if (chosen.isEmpty())
    return;
  {
    const QSignalBlocker quiet(box);
    box->setEditText(chosen);
  }
  ClearGrid();
}

void RunCommands::goUpOneLevel(Side side) {
  QComboBox *box = side == Side::Left ? options_.leftFolderBox : options_.rightFolderBox;
  {
    const QSignalBlocker quiet(box);
    box->setEditText(upOneLevel(box->currentText()));
  }
  ClearGrid();
}

} // namespace brisvane
