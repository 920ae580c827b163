// The text comparison window: two files side by side in two TDiffControl
// panes that scroll together, added, deleted and modified lines coloured,
// the ignore options, "Show Differences Only" and the difference report.
//
// Every activation reads both files again and compares them afresh. The
// reading and comparing run on a worker thread with the window's engine;
// requests that arrive meanwhile (another activation, an option) wait and
// run once it has finished, so the engine never runs two comparisons at
// once. A request that makes the running comparison useless cancels it.
#pragma once

#include <QFutureWatcher>
#include <QMainWindow>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tools/DiffUnit.h"
#include "ui/commands/TextCompareStep.h"

class QAction;
class QLabel;
class QSplitter;

namespace brisvane {

class MessageSink;
class TDiffControl;

// Asks where to save the report: (parent, title, filter, proposed name);
// empty when cancelled.
using ReportFilePicker = std::function<QString(QWidget *parent, const QString &title, const QString &filter,
                                               const QString &proposed)>;

class TfrmCompare final : public QMainWindow {
  Q_OBJECT
public:
  TfrmCompare(std::string file1Path, std::string file2Path, QWidget *parent = nullptr);
  ~TfrmCompare() override;

  void setMessageSink(MessageSink *sink) { messages_ = sink; }
  void setReportFilePicker(ReportFilePicker picker) { savePicker_ = std::move(picker); }

  const std::string &File1Path() const { return file1Path_; }
  const std::string &File2Path() const { return file2Path_; }
  TDiffControl *pane1() const { return Diff1; }
  TDiffControl *pane2() const { return Diff2; }
  bool isComparing() const { return running_; }

  // Handlers.
  void FormActivate();
  void DifferenceReport1Click();
  void mnuIgnoreBlanksClick();
  void mnuIgnoreCaseClick();
  void mnuShowDifferencesOnlyClick();

signals:
  // A request has been carried out and nothing else is waiting.
  void comparisonDone();

protected:
  bool event(QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  void createControls();
  void SetKindColours();
  void request(CompareStep step);
  void start(CompareStep step);
  void finished();
  void showOutcome(CompareOutcome &outcome);
  void reportFailure(const QString &text);
  void SyncScroll(TDiffControl *from, TDiffControl *to);
  void stopWorker();

  std::string file1Path_, file2Path_;
  std::shared_ptr<const TextLines> lines1_, lines2_;
  TDiff engine_;
  bool haveChanges_ = false; // the engine's change list belongs to lines1_/lines2_
  bool running_ = false;
  bool closing_ = false;
  bool syncing_ = false;
  bool shownOnce_ = false;
  bool openingLoad_ = false; // the first showing's load is running
  std::optional<CompareStep> pending_;
  std::atomic<bool> cancel_{false};
  QFutureWatcher<CompareOutcome> watcher_;
  QString lastFailure_;
  std::unique_ptr<MessageSink> ownSink_;
  MessageSink *messages_ = nullptr;
  ReportFilePicker savePicker_;

  QSplitter *splitter_ = nullptr;
  QWidget *legend_ = nullptr;
  TDiffControl *Diff1 = nullptr, *Diff2 = nullptr;
  QLabel *pnlFilename1 = nullptr, *pnlFilename2 = nullptr;
  QLabel *pnlModified = nullptr, *pnlAdded = nullptr, *pnlDeleted = nullptr;
  QAction *DifferenceReport1 = nullptr, *Close1 = nullptr;
  QAction *mnuIgnoreBlanks = nullptr, *mnuIgnoreCase = nullptr, *mnuShowDifferencesOnly = nullptr;
};

} // namespace brisvane
