/*
 * Sets the check marks of one side of the grid by a rule, by masks from a dialog, by toggling
 * given rows, or by a content check on a ContentCheckRunner. The first three go through markRows,
 * which stores a Marking; markSlices then calls its function slice by slice and finishes at once
 * when the slices fit the time budget, else it queues the rest on the event loop with the host
 * running and the check boxes read-only. Each slice's function returns the side's totals, carried
 * to the next slice as countedBefore; the last totals go to checksChanged. The content check
 * changes marks only in its completion callback.
 */
#include "ui/commands/SelectionCommands.h"

#include <QFile>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "selection/ContentSelection.h"
#include "ui/commands/ContentCheckRunner.h"
#include "ui/main/GridModel.h"
#include "ui/main/StatusPanels.h"
#include "ui/commands/CommandHost.h"
#include "ui/settings/TfrmSelectSpec.h"
#include "engine/Comparison.h"
#include "selection/WildcardMatch.h"

namespace brisvane {

namespace {

// The hint of " k pairs could not be read": the files and why, up to a
// screenful.
QString unreadableHint(const std::vector<PairProblem> &problems) {
  // With 45 problems the hint shows 30 file lines and then "... and 15 more".
  constexpr std::size_t kShown = 30;
  QStringList lines;
  for (std::size_t i = 0; i < problems.size() && i < kShown; ++i)
    lines << QFile::decodeName(QByteArray::fromStdString(fileErrorText(problems[i].error)));
  if (problems.size() > kShown)
    lines << QStringLiteral("... and %1 more").arg(problems.size() - kShown);
  return lines.join(QLatin1Char('\n'));
}

} // namespace

namespace {
// Masks become bytes in the file-name encoding, the reverse of the decodeName used for shown
// names.
std::string bytesOf(const QString &text) { return QFile::encodeName(text).toStdString(); }
} // namespace

SelectionCommands::SelectionCommands(CommandHost &host, QObject *parent) : QObject(parent), host_(host) {}

void SelectionCommands::selectByRule(SelectionCommand command) {
  // While the host is running, a comparison or a marking still spread over turns, the command does
  // nothing.
  if (host_.isRunning())
    return;
  // The side is captured at the start, so a later change of active side does not move the
  // remaining slices.
  markRows(host_.ActiveSide(), host_.comparison().grid().rowCount(), [this, command, side = host_.ActiveSide()](const RowSlice &slice) {
    return applySelection(host_.comparison().grid(), side, command, host_.gridModel()->format(), slice);
  });
}

void SelectionCommands::selectByFileSpecification() {
  if (host_.isRunning())
    return;
  TfrmSelectSpec dialog(host_.window());
  if (dialog.exec() != QDialog::Accepted)
    return;
  // The masks are split once and captured by value, so every slice uses the same list after the
  // dialog is gone.
  markRows(host_.ActiveSide(), host_.comparison().grid().rowCount(), [this, side = host_.ActiveSide(),
                                 masks = splitSelectionMasks(bytesOf(dialog.fileSpecification()))](const RowSlice &slice) {
    return selectByMasks(host_.comparison().grid(), side, masks, slice);
  });
}

void SelectionCommands::toggleChecks(Side side, RowSpans rows) {
  if (host_.isRunning() || rows.empty())
    return;
  // A slice counts the toggled rows [first, end) across the runs: where
  // each run starts in that count finds the rows of a slice.
  std::vector<std::size_t> starts;
  std::size_t count = 0;
  for (const RowSpan &span : rows) {
    starts.push_back(count);
    count += span.size();
  }
  markRows(side, count, [model = host_.gridModel(), side, rows = std::move(rows),
                         starts = std::move(starts)](const RowSlice &slice) {
    SideTotals totals = slice.countedBefore;
    std::size_t at = slice.first;
    // The run holding the slice's first row is the last whose start is not past it: spans of 3 and
    // 5 rows give starts {0, 3}, so a slice from 4 finds run 1 with from = 1.
    auto run = std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1;
    for (; at < slice.end; ++run) {
      const RowSpan &span = rows[static_cast<std::size_t>(run)];
      const std::size_t from = at - starts[static_cast<std::size_t>(run)];
      // The smaller of what is left of the run and of the slice; a run ending first moves the loop
      // to the next run.
      const std::size_t n = std::min(span.size() - from, slice.end - at);
      const int first = span.first + static_cast<int>(from);
      totals = model->flipChecks(side, first, first + static_cast<int>(n) - 1);
      at += n;
    }
    return totals;
  });
}

void SelectionCommands::markRows(Side side, std::size_t rows, MarkSlice mark) {
  // Any stored marking is replaced; its slice starts empty, so end == 0 tells markSlices this is
  // the first turn.
  marking_ = Marking{side, rows, std::move(mark), RowSlice{}};
  markSlices();
}

void SelectionCommands::markSlices() {
  Marking &m = *marking_;
  const std::size_t rows = m.rows;
  const bool first = m.slice.end == 0;
  QElapsedTimer spent;
  spent.start();
  // At least one slice runs each turn even past the budget: 200000 rows in chunks of 65536 end
  // slices at 65536, 131072, 196608 and 200000.
  do {
    m.slice.first = m.slice.end;
    m.slice.end = std::min(rows, m.slice.first + chunkRows_);
    m.slice.countedBefore = m.mark(m.slice);
  } while (m.slice.end < rows && spent.elapsed() < budgetMs_);
  if (m.slice.end < rows) {
    // Running and read-only are set only when a marking spills past its first turn, so only then
    // are they undone below.
    if (first) {
      host_.setRunning(true);
      host_.gridModel()->setChecksReadOnly(true);
    }
    QTimer::singleShot(0, this, &SelectionCommands::markSlices);
    return;
  }
  // marking_ is emptied before checksChanged, so a new marking can be stored from there on.
  const Marking done = *std::exchange(marking_, std::nullopt);
  if (!first) {
    host_.gridModel()->setChecksReadOnly(false);
    host_.setRunning(false);
  }
  host_.gridModel()->checksChanged(done.side, done.slice.countedBefore);
}

void SelectionCommands::selectDifferentContent() {
  if (host_.isRunning())
    return;
  StatusPanels *status = host_.statusBarPanels();
  const Comparison &comparison = host_.comparison();
  // The runner is made and connected on first use only; later checks reuse both.
  if (!contentCheck_) {
    contentCheck_ = new ContentCheckRunner(this);
    connect(contentCheck_, &ContentCheckRunner::progressText, this, [this, status](const QString &text) {
      // Progress arriving after the check ended does not overwrite the panel just cleared.
      if (contentCheck_->isRunning())
        status->setPanelText(0, text);
    });
    connect(status, &StatusPanels::cancelPressed, contentCheck_, &ContentCheckRunner::cancel);
  }
  const Side side = host_.ActiveSide();
  host_.setRunning(true);
  status->setPanelText(1, QStringLiteral(" Cancel"));
  contentCheck_->start(contentPairsOf(comparison.grid()), comparison.LeftRoot(), comparison.RightRoot(),
                       host_.gridModel()->format(), [this, side, status](const ContentPairs &pairs, const Result<PairContentsResult> &result) {
                         GridModel *model = host_.gridModel();
                         status->setPanelText(1, QString());
                         status->setPanelText(0, QString());
                         if (result) { // a cancelled check changes no mark
                           applyContentVerdicts(host_.comparison().grid(), side, pairs, result->verdicts);
                           model->checksChanged(side);
                           // Unreadable pairs do not stop the verdicts: panel 0 gets their count,
                           // its hint the list.
                           if (!result->problems.empty()) {
                             status->setPanelText(
                                 0, QString::fromStdString(unreadablePairsText(result->problems.size(), model->format())));
                             status->setPanelHint(0, unreadableHint(result->problems));
                           }
                         }
                         // Cleared whether the check succeeded or was cancelled.
                         host_.setRunning(false);
                       });
}

} // namespace brisvane
