// The text comparison window: two files side by side in two TDiffControl
// panes that scroll together, added, deleted and modified lines coloured
// (the differing characters of modified lines in a stronger shade), the
// ignore options, "Show Differences Only" and the difference report.
//
// Both panes edit their file: typing, the clipboard, taking a block across
// from the other side, undo and redo, and saving through the whole-file
// writer. After each edit only the blocks around it are compared again, on
// the window's thread, so typing never waits for a comparison of the whole
// files; an edit too large for that is shown roughly at once and compared
// properly on the worker.
//
// Every activation reads both files again and compares them afresh, except
// a file with edits not yet saved: that one is kept, and if it has changed
// on disk meanwhile the user chooses between it and the edits. A file read
// with the bytes the window holds (just saved, or unchanged) keeps its undo
// steps; one read with other contents loses them, and the user is told. The reading
// and comparing run on a worker thread with the window's engine; requests
// that arrive meanwhile (another activation, an option) wait and run once
// it has finished, so the engine never runs two comparisons at once. A
// request that makes the running comparison useless cancels it.
#pragma once

#include <QFutureWatcher>
#include <QMainWindow>

#include <sys/types.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/DiffBlocks.h"
#include "tools/DiffUnit.h"
#include "ui/commands/TextCompareStep.h"
#include "ui/content/TDiffControl.h"

class QAction;
class QLabel;
class QSplitter;

namespace brisvane {

class MessageSink;
class TakeAcrossStrip;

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
  // The sides whose files are private copies of files on another machine
  // (their addresses; empty: the side's file is its own). The title and the
  // name boxes say so, and saving into a copy is refused: it would never
  // reach the other machine.
  void markCopies(const std::string &left, const std::string &right);

  const std::string &File1Path() const { return file1Path_; }
  const std::string &File2Path() const { return file2Path_; }
  TDiffControl *pane1() const { return Diff1; }
  TDiffControl *pane2() const { return Diff2; }
  TakeAcrossStrip *strip() const { return strip_; }
  bool isComparing() const { return running_; }
  // The text a side holds now, edits included (0 left, 1 right).
  const TextLines *text(int side) const { return docs_[static_cast<std::size_t>(side)].get(); }
  bool isModified(int side) const;
  int currentBlock() const { return currentBlock_; }
  int blockCount() const { return static_cast<int>(blocks_.size()); }
  const DiffBlock &block(int index) const { return blocks_.at(static_cast<std::size_t>(index)); }
  const std::vector<ChangeRecord> &changes() const { return changes_; }

  // Handlers.
  void arrangePanes();
  void saveDifferenceReport();
  void saveAsPatch();
  void save();
  void saveAs();
  void reload();
  void undo();
  void redo();
  void goToNextDifference();
  void goToPreviousDifference();
  void takeRightBlockIntoLeft();  // the right block replaces the left one
  void takeLeftBlockIntoRight(); // the left block replaces the right one
  void toggleIgnoreBlanks();
  void toggleIgnoreCase();
  void toggleDifferencesOnly();

  // Takes block `block` across: toRight, the left lines replace the right.
  void takeBlock(int block, bool toRight);
  // Saves side 0 or 1 to `path`; false (after telling the user) on failure.
  bool saveSide(int side, const std::string &path);
  // The name box's text: the file's path, or the address it is a copy of.
  QString shownName(int side);

signals:
  // A request has been carried out and nothing else is waiting.
  void comparisonDone();

protected:
  bool event(QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  // What identifies a file's state on disk.
  struct DiskStamp {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = -1;
    long long ModifiedNs = 0;
    bool operator==(const DiskStamp &) const = default;
  };
  // One undoable edit of one side: `Removed` lines from `First` were
  // replaced by `Inserted` (the lines keep their texts, so nothing is
  // copied to undo or redo).
  struct UndoStep {
    int Side = 0;
    std::size_t First = 0;
    std::vector<TextLine> Removed, Inserted;
    TextPosition CaretBefore, CaretAfter;
    // A block taken across with no caret in its pane: undo and redo show
    // the lines instead of putting a caret at the top of the file.
    bool NoCaret = false;
    bool Typing = false;
    std::uint64_t Id = 0;
  };

  void createControls();
  void SetKindColours();
  void request(CompareStep step);
  void start(CompareStep step);
  void finished();
  void showOutcome(CompareOutcome &outcome);
  void reportFailure(const QString &text);
  void forgetChanges();
  void SyncScroll(TDiffControl *from, TDiffControl *to);
  void stopWorker();

  TDiffControl *pane(int side) const { return side == 0 ? Diff1 : Diff2; }
  std::string &path(int side) { return side == 0 ? file1Path_ : file2Path_; }
  LineOptions options() const;
  bool editingAllowed() const;
  TextLines &writable(int side);
  void paneEdited(TDiffControl *pane, LineReplacement edit);
  // Replaces lines of one side and brings the change list and the rows up
  // to date; returns the step that undoes it.
  UndoStep replaceLines(int side, std::size_t first, std::size_t count, std::vector<TextLine> lines);
  void record(UndoStep step);
  void applyStep(const UndoStep &step, bool undo);
  void rebuildRows(bool keepPosition);
  void showCurrentBlock(bool scroll);
  int blockAtRow(int row) const;
  int navigationRow(bool forward) const;
  int activeSide() const;
  std::uint64_t currentStepId(int side) const;
  bool hasSteps(int side) const;
  void forgetSteps(int side);
  void showModified();
  // Asks about unsaved edits; false when the user cancelled (or a save failed).
  bool settleEdits(const QString &question);
  static DiskStamp stampOf(const std::string &path);

  std::string file1Path_, file2Path_;
  std::array<std::shared_ptr<TextLines>, 2> docs_;
  std::vector<ChangeRecord> changes_; // between docs_, under changesOptions_
  LineOptions changesOptions_;
  std::vector<DiffBlock> blocks_;
  std::vector<std::size_t> blockRows_;
  int currentBlock_ = -1;
  std::uint64_t generation_ = 0; // grows with every edit
  std::vector<UndoStep> steps_;
  std::size_t stepsDone_ = 0; // steps_[0, stepsDone_) are applied
  std::uint64_t nextStepId_ = 1;
  std::array<std::uint64_t, 2> savedStep_{0, 0};
  std::array<std::string, 2> copyOf_; // the address a side's file is a copy of
  std::array<DiskStamp, 2> loadedStamp_, askedStamp_;
  int lastSide_ = 0;
  bool asking_ = false;
  bool resetPosition_ = false; // the next rows start at the first line

  TDiff engine_;
  bool haveChanges_ = false; // changes_ belongs to docs_
  bool running_ = false;
  CompareStep runningStep_ = CompareStep::Load;
  bool closing_ = false;
  bool syncing_ = false;
  bool shownOnce_ = false;
  bool openingLoad_ = false; // the first showing's load is running
  std::optional<CompareStep> pending_;
  std::array<bool, 2> keepOnLoad_{false, false};
  std::array<const TextLines *, 2> workerTexts_{nullptr, nullptr}; // what the worker reads
  std::atomic<bool> cancel_{false};
  QFutureWatcher<CompareOutcome> watcher_;
  QString lastFailure_;
  QString historyNote_; // said once the rows of a load are shown
  std::unique_ptr<MessageSink> ownSink_;
  MessageSink *messages_ = nullptr;
  ReportFilePicker savePicker_;

  QSplitter *splitter_ = nullptr;
  QWidget *legend_ = nullptr;
  TDiffControl *Diff1 = nullptr, *Diff2 = nullptr;
  TakeAcrossStrip *strip_ = nullptr;
  QLabel *pnlFilename1 = nullptr, *pnlFilename2 = nullptr;
  QLabel *pnlModified = nullptr, *pnlAdded = nullptr, *pnlDeleted = nullptr;
  QLabel *lblEdited = nullptr;
  QAction *DifferenceReport1 = nullptr, *SaveAsPatch1 = nullptr, *Close1 = nullptr;
  QAction *Save1 = nullptr, *SaveAs1 = nullptr, *Reload1 = nullptr;
  QAction *Undo1 = nullptr, *Redo1 = nullptr, *Cut1 = nullptr, *Copy1 = nullptr, *Paste1 = nullptr,
          *SelectAll1 = nullptr;
  QAction *NextDifference1 = nullptr, *PreviousDifference1 = nullptr, *TakeLeft1 = nullptr, *TakeRight1 = nullptr;
  QAction *mnuIgnoreBlanks = nullptr, *mnuIgnoreCase = nullptr, *mnuShowDifferencesOnly = nullptr;
};

} // namespace brisvane
