// "Select Different Content": the contents of every pair are compared on
// worker threads while the window keeps painting; the marks change only when
// the whole check has finished, so a cancel leaves them as they were.
#include <QFile>
#include <QStringList>

#include "selection/ContentSelection.h"
#include "ui/commands/ContentCheckRunner.h"
#include "ui/main/GridModel.h"
#include "ui/main/StatusPanels.h"
#include "ui/main/TfrmMain.h"

namespace brisvane {

namespace {

// The hint of " k pairs could not be read": the files and why, up to a
// screenful.
QString unreadableHint(const std::vector<PairProblem> &problems) {
  constexpr std::size_t kShown = 30;
  QStringList lines;
  for (std::size_t i = 0; i < problems.size() && i < kShown; ++i)
    lines << QFile::decodeName(QByteArray::fromStdString(fileErrorText(problems[i].error)));
  if (problems.size() > kShown)
    lines << QStringLiteral("... and %1 more").arg(problems.size() - kShown);
  return lines.join(QLatin1Char('\n'));
}

} // namespace

void TfrmMain::SelectDifferentContent1Click() {
  if (running_)
    return;
  if (!contentCheck_) {
    contentCheck_ = new ContentCheckRunner(this);
    connect(contentCheck_, &ContentCheckRunner::progressText, this, [this](const QString &text) {
      if (contentCheck_->isRunning())
        statusBar_->setPanelText(0, text);
    });
    connect(statusBar_, &StatusPanels::cancelPressed, contentCheck_, &ContentCheckRunner::cancel);
  }
  const Side side = activeSide_;
  setRunning(true);
  statusBar_->setPanelText(1, QStringLiteral(" Cancel"));
  contentCheck_->start(contentPairsOf(comparison_.grid()), comparison_.LeftRoot(), comparison_.RightRoot(),
                       gridModel_->format(), [this, side](const ContentPairs &pairs, const Result<PairContentsResult> &result) {
                         statusBar_->setPanelText(1, QString());
                         statusBar_->setPanelText(0, QString());
                         if (result) { // a cancelled check changes no mark
                           applyContentVerdicts(comparison_.grid(), side, pairs, result->verdicts);
                           gridModel_->checksChanged(side);
                           if (!result->problems.empty()) {
                             statusBar_->setPanelText(
                                 0, QString::fromStdString(unreadablePairsText(result->problems.size(), gridModel_->format())));
                             statusBar_->setPanelHint(0, unreadableHint(result->problems));
                           }
                         }
                         setRunning(false);
                       });
}

} // namespace brisvane
