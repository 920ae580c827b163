// The main window's commands that change the user's files: copy and move to
// the other side or anywhere, delete, the grid menu's single-file commands,
// synchronize, date/time and empty folders. The file work runs on a worker
// thread while the window paints; its messages come back here in order and
// wait for their answer, and no other command can start meanwhile.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QFutureWatcher>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtConcurrent>

#include <map>
#include <optional>
#include <QtConcurrent>

#include "engine/FileAttributes.h"
#include "engine/PathForm.h"
#include "fileops/EmptyFolders.h"
#include "fileops/FileDate.h"
#include "fileops/ShellFileOperation.h"
#include "fileops/SyncPlan.h"
#include "fileops/TransferFiles.h"
#include "ui/commands/FileOpTexts.h"
#include "ui/commands/FileWorkProgress.h"
#include "ui/commands/RemoteFileWork.h"
#include "ui/main/GridModel.h"
#include "ui/main/GridView.h"
#include "ui/widgets/MessageSink.h"
#include "ui/main/StatusPanels.h"
#include "ui/main/StatusRelay.h"
#include "ui/fileops/TfrmAnywhere.h"
#include "ui/fileops/TfrmEmptyDir.h"
#include "ui/fileops/TfrmFileDate.h"
#include "ui/main/TfrmMain.h"
#include "remote/FolderLocation.h"
#include "ui/fileops/TfrmProperties.h"
#include "ui/fileops/TfrmRename.h"
#include "ui/fileops/TfrmSynch.h"

namespace brisvane {

using namespace fileops;

namespace {

// Runs the main window's commands that change files on disk, then brings the grid back in step
// with the disk. Each command checks commandsBlocked, gathers transfers or paths from the checked
// rows or the current row, usually confirms, and hands the longer disk work to runFileWork, which
// runs it on a pool thread inside a local event loop while setFileWorkBusy pauses actions, grid
// keys and panels. Worker questions reach the GUI thread through onGuiThread and block the worker
// until answered. Most commands then reread through rereadAndWait or rereadKeepingStatus and
// report through status panel 0 and messages_.
QString shown(std::string_view bytes) { return shownPath(bytes); }
std::string bytesOf(const QString &text) { return QFile::encodeName(text).toStdString(); }

// Files this large show their own progress while they are copied.
constexpr std::uint64_t kProgressFileSize = 32u << 20;

} // namespace

// ---- running file work ---------------------------------------------------

void TfrmMain::onGuiThread(const std::function<void()> &call) {
  // On the GUI thread the call runs directly, since a blocking queued call to the receiver's own
  // thread would deadlock; from the worker it is queued and the worker waits until it has run, so
  // values captured by reference are set on return.
  if (QThread::currentThread() == thread())
    call();
  else
    QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
}

EraseAnswer TfrmMain::askPermanentDelete(const std::string &path, bool folder) {
  const QString text = (folder ? QStringLiteral("The folder ") : QStringLiteral("The file ")) + shown(path) +
                       QStringLiteral(" cannot be moved to the trash. Delete it permanently?");
  // 3 is Cancel's index, so Cancel is the answer if the dialog never sets another value.
  int answer = 3;
  onGuiThread([&] {
    // The question comes first: the progress stays out of its way.
    const FileWorkProgress::Pause pause(fileWorkProgress_);
    // choose returns the index of the pressed button: 0 Yes, 1 Yes to All, 2 No, 3 Cancel.
    answer = messages_->choose(MessageKind::Confirmation, text,
                               {QStringLiteral("&Yes"), QStringLiteral("Yes to &All"), QStringLiteral("&No"),
                                QStringLiteral("&Cancel")});
  });
  static constexpr EraseAnswer answers[] = {EraseAnswer::Yes, EraseAnswer::YesToAll, EraseAnswer::No,
                                            EraseAnswer::Cancel};
  // Any index outside 0 to 3, for example -1, maps to Cancel.
  return answer >= 0 && answer < 4 ? answers[answer] : EraseAnswer::Cancel;
}

void TfrmMain::runFileWork(const QString &title, const std::function<void(FileOpContext &, FileWorkState &)> &work) {
  // Commands are paused before the worker starts, so no second command can begin while the local
  // loop below dispatches events.
  setFileWorkBusy(true);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FileOpContext context;
  // The worker's delete step asks through this callback, which reaches the GUI thread via
  // onGuiThread.
  context.confirmPermanentDelete = [this](const std::string &path, bool folder) {
    return askPermanentDelete(path, folder);
  };
  FileWorkState state;
  FileWorkProgress progress(this, title, state);
  // Published so askPermanentDelete can pause the progress window; it points at a local, so it is
  // cleared again before returning.
  fileWorkProgress_ = &progress;
  QFutureWatcher<void> watcher;
  QEventLoop loop;
  connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
  // The work gets context and state by reference; they live in this stack frame, so this function
  // must not return before the work ends.
  watcher.setFuture(QtConcurrent::run([&] { work(context, state); }));
  // The loop keeps the window painting and answering the worker's blocking calls until the
  // watcher's finished signal quits it.
  if (!watcher.isFinished())
    loop.exec();
  // Makes sure the work has fully returned before its captured locals go out of scope.
  watcher.waitForFinished();
  fileWorkProgress_ = nullptr;
  QApplication::restoreOverrideCursor();
  setFileWorkBusy(false);
  // A close requested during the work is carried out now, from a zero-delay timer so it runs once
  // control is back in the event loop.
  if (closeAfterFileWork_) {
    closeAfterFileWork_ = false;
    QTimer::singleShot(0, this, &QWidget::close);
  }
}
void TfrmMain::setFileWorkBusy(bool busy) {
  fileBusy_ = busy;
  if (busy) {
    // Every menu entry and key of the window rests until the work is done.
    for (QAction *a : findChildren<QAction *>())
      if (a->isEnabled()) {
        a->setEnabled(false);
        pausedActions_ << a;
      }
    for (QShortcut *s : grid_->findChildren<QShortcut *>())
      s->setEnabled(false);
  } else {
    // QPointer skips any action that was deleted while the work ran.
    for (const QPointer<QAction> &a : std::as_const(pausedActions_))
      if (a)
        a->setEnabled(true);
    pausedActions_.clear();
    // Unlike the actions, every grid shortcut is re-enabled, whatever its earlier state.
    for (QShortcut *s : grid_->findChildren<QShortcut *>())
      s->setEnabled(true);
  }
  for (QWidget *w : std::initializer_list<QWidget *>{commandPanel, folderPanel})
    w->setEnabled(!busy);
}

bool TfrmMain::commandsBlocked() const { return running_ || fileBusy_; }

bool TfrmMain::refusedOnOtherMachine() {
  // A root written as SSH text on either side counts as being on another machine.
  if (!FolderLocation::isSshText(comparison_.LeftRoot()) && !FolderLocation::isSshText(comparison_.RightRoot()))
    return false;
  messages_->show(MessageKind::Warning,
                  QStringLiteral("Files in a folder on another machine cannot be opened, shown in Properties or "
                                 "searched for empty folders from the window; copy, move, delete, rename, "
                                 "synchronize, date/time and the content tools work as usual"));
  return true;
}

void TfrmMain::rereadAndWait() {
  // RereadComparison may start a comparison run; if running_ is set afterwards, a local loop waits
  // for comparisonFinished, otherwise there is nothing to wait for.
  RereadComparison();
  if (!running_)
    return;
  QEventLoop loop;
  connect(this, &TfrmMain::comparisonFinished, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs file transfers with the per-file status texts and one message for
// the failures; the end status counts what was done, failed and left.
TransferSummary TfrmMain::runTransfersWithStatus(const std::vector<Transfer> &transfers, TransferKind kind,
                                                 const std::vector<std::uint64_t> &sizes, const QString &pastForm,
                                                 const QString &verb) {
  std::vector<FailedItem> failures;
  TransferSummary summary;
  const QString title = kind == TransferKind::Move ? QStringLiteral("Moving files") : QStringLiteral("Copying files");
  runFileWork(title, [&](FileOpContext &context, FileWorkState &state) {
    std::size_t index = 0;
    std::uint64_t copied = 0;
    int percent = -1;
    state.total = transfers.size();
    // Byte progress is per file: index follows observer.starting, and files under
    // kProgressFileSize (32 MiB) report nothing. Example: a 100 MiB file after 40 MiB gives 40
    // percent; a line is posted only when the percentage changes, capped at 100.
    context.progress = [&](std::uint64_t bytes) {
      const std::uint64_t size = index < sizes.size() ? sizes[index] : 0;
      if (size < kProgressFileSize)
        return;
      copied += bytes;
      const int now = static_cast<int>(std::min<std::uint64_t>(100, copied * 100 / size));
      if (now != percent) {
        percent = now;
        relay_->post(0, " Copying " + std::string(namePart(transfers[index].source)) + ": " + std::to_string(now) + "%");
      }
    };
    TransferObserver observer;
    // Each new file resets its byte count, and percent -1 forces that file's first percentage to
    // be posted.
    observer.starting = [&](std::size_t i) {
      index = i;
      copied = 0;
      percent = -1;
      state.setCurrent(transfers[i].source);
    };
    observer.succeeded = [&](std::size_t done) {
      // done counts successes only, so the failures so far are added to get the number of files
      // handled.
      state.done = done + failures.size();
      relay_->post(0, " " + std::to_string(done) + " files " + bytesOf(pastForm));
    };
    observer.failed = [&](const Transfer &t, const Error &error) {
      failures.push_back({t.source, error});
      state.done = state.done + 1;
    };
    TransferOptions options;
    options.trashReplaced = prefs_.trashReplaced;
    // The transfer polls the cancel flag that the progress window sets.
    options.cancelled = [&] { return state.cancel.load(); };
    summary = transferFiles(comparison_, transfers, kind, context, observer, options);
  });
  // The entries counted as changed are taken out of failed and reported in their own slot: done,
  // failed, changed, not tried.
  relay_->showNow(0, endStatus(pastForm, {summary.done, summary.failed - summary.changed, summary.changed, summary.notTried}));
  if (!failures.empty())
    messages_->show(MessageKind::Error, failuresText(verb, failures));
  return summary;
}

// Targets that several files of the command share: the user chooses to skip
// the later ones, give them numbered names or stop. False: stop.
bool TfrmMain::settleCollisions(std::vector<Transfer> &transfers, std::vector<std::uint64_t> &sizes,
                                const QString &verb) {
  const std::vector<Collision> collisions = findCollisions(transfers);
  if (collisions.empty())
    return true;
  const int answer = messages_->choose(MessageKind::Warning, collisionQuestion(transfers, collisions, verb),
                                       {QStringLiteral("&Skip"), QStringLiteral("&Keep Both"), QStringLiteral("&Cancel")});
  // Any other answer, including Cancel at index 2, stops the command with nothing transferred.
  if (answer != 0 && answer != 1)
    return false;
  // Sizes follow their transfers through the resolution.
  std::map<std::string, std::uint64_t> sizeOf;
  // Sizes are keyed by source path because the resolved list need not line up with the old one
  // position by position.
  for (std::size_t i = 0; i < transfers.size(); ++i)
    sizeOf[transfers[i].source] = i < sizes.size() ? sizes[i] : 0;
  transfers = resolveCollisions(std::move(transfers), collisions,
                                answer == 0 ? CollisionChoice::Skip : CollisionChoice::KeepBoth);
  sizes.clear();
  for (const Transfer &t : transfers)
    sizes.push_back(sizeOf[t.source]);
  // Skipping can leave nothing to transfer, which also stops the command.
  return !transfers.empty();
}

// ---- helpers on the grid -------------------------------------------------

std::string TfrmMain::rootOf(Side side) const {
  return side == Side::Left ? comparison_.LeftRoot() : comparison_.RightRoot();
}

int TfrmMain::currentGridRow() const {
  const int row = grid_->currentIndex().row();
  // A current index that is invalid or at or past the grid's row count both give -1.
  return row >= 0 && static_cast<std::size_t>(row) < comparison_.grid().rowCount() ? row : -1;
}

// The active side's relative name in a row, empty when it has no file there.
std::string TfrmMain::activeName(int row) const {
  if (row < 0)
    return {};
  const FileRecord *f = comparison_.grid().file(static_cast<std::size_t>(row), activeSide_);
  return f ? std::string(f->fileName()) : std::string();
}

bool TfrmMain::nothingSelected() {
  // The active side's selected count from the comparison totals decides; a warning is shown when
  // it is zero.
  if (comparison_.totals().side(activeSide_).selectedCount != 0)
    return false;
  messages_->show(MessageKind::Warning, QStringLiteral("No files are selected in the active list"));
  return true;
}

// The checked rows of the active side that have a file there, in display order.
std::vector<std::size_t> TfrmMain::checkedRows() const {
  std::vector<std::size_t> rows;
  const ComparisonGrid &grid = comparison_.grid();
  for (std::size_t r = 0; r < grid.rowCount(); ++r)
    if (grid.row(r).checked(activeSide_) && grid.row(r).hasFile(activeSide_))
      rows.push_back(r);
  return rows;
}

// ---- copy and move -------------------------------------------------------

namespace {

QString verbOf(TransferKind kind) { return kind == TransferKind::Move ? QStringLiteral("move") : QStringLiteral("copy"); }
QString pastFormOf(TransferKind kind) {
  return kind == TransferKind::Move ? QStringLiteral("moved") : QStringLiteral("copied");
}

} // namespace

void TfrmMain::CopyMoveSelected(TransferKind kind) {
  if (commandsBlocked() || nothingSelected())
    return;
  const QString verb = verbOf(kind);
  const std::string source = rootOf(activeSide_), target = rootOf(otherSide(activeSide_));
  const int count = comparison_.totals().side(activeSide_).selectedCount;
  const ComparisonGrid &grid = comparison_.grid();
  std::vector<Transfer> transfers;
  std::vector<std::uint64_t> sizes;
  std::size_t replaced = 0, newer = 0;
  for (std::size_t r : checkedRows()) {
    const GridRow &row = grid.row(r);
    transfers.push_back(transferToOtherSide(grid, row, activeSide_, comparison_.LeftRoot(), comparison_.RightRoot()));
    sizes.push_back(static_cast<std::uint64_t>(grid.file(row, activeSide_)->size));
    // A file on the other side will be replaced; newer counts the replaced files whose time is
    // later than the incoming one's, for replacedNote's warning.
    if (const FileRecord *existing = grid.file(row, otherSide(activeSide_))) {
      ++replaced;
      newer += existing->time > grid.file(row, activeSide_)->time;
    }
  }
  // The count shown is the selected count from the totals, not the length of the transfer list.
  if (!messages_->ask(MessageKind::Confirmation,
                      QStringLiteral("Are you sure you want to %1 %2 files \nfrom %3 to %4?")
                              .arg(verb)
                              .arg(count)
                              .arg(shown(source), shown(target)) +
                          replacedNote(replaced, newer, prefs_.trashReplaced)))
    return;
  // Collisions are settled after the confirmation, and cancelling there ends the command too.
  if (!settleCollisions(transfers, sizes, verb))
    return;
  runTransfersWithStatus(transfers, kind, sizes, pastFormOf(kind), verb);
  rereadKeepingStatus();
}

void TfrmMain::CopyMoveAnywhere(TransferKind kind) {
  if (commandsBlocked() || nothingSelected())
    return;
  const bool move = kind == TransferKind::Move;
  TfrmAnywhere dialog(this);
  dialog.setMode(move);
  // Structure mode 0 when subfoldersBox is checked, otherwise 2; the mode the dialog returns is
  // cast straight to FolderStructure below.
  dialog.setStructureMode(subfoldersBox->isChecked() ? 0 : 2);
  if (const QScreen *screen = this->screen())
    dialog.move(screen->availableGeometry().center() - dialog.rect().center());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFolder().isEmpty())
    return;
  const QString verb = verbOf(kind);
  const std::string source = rootOf(activeSide_);
  std::string destination = bytesOf(dialog.selectedFolder());
  // A trailing slash is added so targetRoot followed by targetName forms one path, for example
  // /tmp/out becomes /tmp/out/.
  if (!destination.empty() && destination.back() != '/')
    destination += '/';
  const auto structure = static_cast<FolderStructure>(dialog.structureMode());
  std::vector<Transfer> transfers;
  std::vector<std::uint64_t> sizes;
  for (std::size_t r : checkedRows()) {
    const FileRecord *f = comparison_.grid().file(r, activeSide_);
    Transfer t;
    t.source = source + std::string(f->fileName());
    t.targetRoot = destination;
    // transferName derives the target's name from the relative name and the chosen structure.
    t.targetName = transferName(source, f->fileName(), structure);
    transfers.push_back(std::move(t));
    sizes.push_back(static_cast<std::uint64_t>(f->size));
  }
  if (!settleCollisions(transfers, sizes, verb))
    return;
  runTransfersWithStatus(transfers, kind, sizes, pastFormOf(kind), verb);
  // The moved files have left the active side; a copy leaves the grid as it is.
  if (move)
    rereadKeepingStatus();
}

void TfrmMain::CopyMoveCurrent(TransferKind kind) {
  if (commandsBlocked())
    return;
  const int row = currentGridRow();
  // An empty name means no current row or no file on the active side in it.
  if (activeName(row).empty())
    return;
  const bool move = kind == TransferKind::Move;
  // The previous command's status is cleared before the work starts.
  relay_->showNow(0, QString());
  const ComparisonGrid &grid = comparison_.grid();
  const std::vector<Transfer> transfers{transferToOtherSide(grid, grid.row(static_cast<std::size_t>(row)), activeSide_,
                                                            comparison_.LeftRoot(), comparison_.RightRoot())};
  std::optional<Error> failure;
  runFileWork(move ? QStringLiteral("Moving a file") : QStringLiteral("Copying a file"),
              [&](FileOpContext &context, FileWorkState &) {
                TransferObserver observer;
                // Only one file is transferred, so at most one failure is recorded.
                observer.failed = [&](const Transfer &, const Error &error) { failure = error; };
                TransferOptions options;
                options.trashReplaced = prefs_.trashReplaced;
                // The summary is discarded; the outcome is read from failure instead.
                static_cast<void>(transferFiles(comparison_, transfers, kind, context, observer, options));
              });
  // The grid shows the disk as it is now, whatever happened.
  rereadAndWait();
  if (failure) {
    messages_->show(MessageKind::Error, (move ? QStringLiteral("Unable to move file") : QStringLiteral("Unable to copy file")) +
                                            QStringLiteral("\n\n") + reasonText(*failure));
    return;
  }
  relay_->showNow(0, move ? QStringLiteral(" File moved") : QStringLiteral(" File copied"));
}

// Re-reads the comparison and puts back the status text the command ended with.
void TfrmMain::rereadKeepingStatus() {
  const QString status = statusBar_->panelText(0);
  // rereadAndWait can overwrite panel 0, so the text is read first and shown again afterwards.
  rereadAndWait();
  relay_->showNow(0, status);
}

// ---- delete --------------------------------------------------------------

bool TfrmMain::confirmReadOnlyDelete(std::size_t row, const std::string &name) {
  const FileRecord *f = comparison_.grid().file(row, activeSide_);
  // A missing file or one without the read-only attribute needs no extra question.
  if (!f || !(f->attr & faReadOnly))
    return true;
  return messages_->ask(MessageKind::Confirmation, QStringLiteral("The file ") + shown(name) +
                                                       QStringLiteral(" is read-only. \nAre you sure you want to delete it?"));
}

// Deletes the files one by one; the failures with their reasons.
std::vector<FailedItem> TfrmMain::deleteFiles(const std::vector<std::string> &paths, std::size_t &deleted) {
  std::vector<FailedItem> failures;
  deleted = 0;
  runFileWork(QStringLiteral("Deleting files"), [&](FileOpContext &context, FileWorkState &state) {
    // The first path decides for the whole list: when it is on another machine, every path goes
    // through deleteOnOtherMachine.
    if (!paths.empty() && onOtherMachine(paths.front())) {
      failures = deleteOnOtherMachine(paths, context, state, deleted);
      return;
    }
    state.total = paths.size();
    for (const std::string &path : paths) {
      // After a cancel the remaining paths are neither attempted nor counted as failures.
      if (state.cancel)
        break;
      state.setCurrent(path);
      if (ShellFileOperation(std::vector<std::string>{path}, {}, FO_DELETE, kDeleteFlags, context))
        ++deleted;
      else
        failures.push_back({path, context.lastError.value_or(Error::fromErrno(EIO, path))});
      ++state.done;
    }
  });
  return failures;
}

void TfrmMain::DeleteSelected() {
  if (commandsBlocked() || nothingSelected())
    return;
  const std::string root = rootOf(activeSide_);
  const int count = comparison_.totals().side(activeSide_).selectedCount;
  // Read-only files are then asked about one by one, each with its own answer.
  if (!messages_->ask(MessageKind::Confirmation,
                      QStringLiteral("Are you sure you want to delete %1 files \nfrom %2?").arg(count).arg(shown(root))))
    return;
  relay_->showNow(0, QStringLiteral(" Deleting files"));
  std::vector<std::string> list;
  for (std::size_t r : checkedRows()) {
    const std::string name(comparison_.grid().file(r, activeSide_)->fileName());
    if (confirmReadOnlyDelete(r, name))
      list.push_back(root + name);
  }
  // Every file declined: nothing to do and nothing failed.
  if (list.empty()) {
    relay_->showNow(0, QString());
    return;
  }
  std::size_t deleted = 0;
  const std::vector<FailedItem> attempts = deleteFiles(list, deleted);
  // Items the user chose to keep are not failures.
  const std::vector<FailedItem> failures = withoutDeclined(attempts);
  // Example: 10 files listed, 6 deleted, 3 attempts failed with 1 of them declined: kept is 1,
  // failed 2, and 10 - 6 - 3 = 1 file was not tried after a cancel.
  const std::size_t kept = attempts.size() - failures.size();
  relay_->showNow(0, endStatus(QStringLiteral("deleted"),
                               {deleted, failures.size(), kept, list.size() - deleted - attempts.size()}));
  // What went to the trash has left the grid, whatever else failed.
  rereadKeepingStatus();
  if (!failures.empty())
    messages_->show(MessageKind::Error, failuresText(QStringLiteral("delete"), failures));
}

void TfrmMain::Delete2Click() {
  if (commandsBlocked())
    return;
  const int row = currentGridRow();
  const std::string name = activeName(row);
  if (name.empty())
    return;
  relay_->showNow(0, QString());
  // Declining the read-only question ends the command without a message.
  if (!confirmReadOnlyDelete(static_cast<std::size_t>(row), name))
    return;
  std::size_t deleted = 0;
  const std::vector<FailedItem> failures = deleteFiles({rootOf(activeSide_) + name}, deleted);
  if (!failures.empty()) {
    // Kept at the user's word: nothing to report.
    if (!failures.front().error.is(Errc::Cancelled))
      messages_->show(MessageKind::Error, QStringLiteral("Unable to delete file ") + shown(rootOf(activeSide_) + name) +
                                              QStringLiteral("\n\n") + reasonText(failures.front().error));
    return;
  }
  // The grid is reread only after a successful delete.
  rereadAndWait();
  relay_->showNow(0, QStringLiteral(" File deleted"));
}

// ---- open, rename, properties --------------------------------------------

void TfrmMain::Open2Click() {
  if (commandsBlocked() || refusedOnOtherMachine())
    return;
  // A row without a file on the active side opens that side's root folder.
  const std::string path = rootOf(activeSide_) + activeName(currentGridRow());
  // Empty only when the active root is empty too.
  if (path.empty())
    return;
  // fileOpener_ gets the path as text; a false return is reported as no associated application.
  if (!fileOpener_(shown(path)))
    messages_->show(MessageKind::Error,
                    QStringLiteral("Unable to open file - no associated application exists for this extension"));
}

// A new name is one plain name: no folder part, not empty, not "." or "..".
bool TfrmMain::renameCurrentTo(const std::string &oldPath, const std::string &folder, const QString &typed) {
  const std::string name = bytesOf(typed);
  // Example: "notes.txt" passes; "a/b", ".." and an empty name do not, and embedded NUL bytes are
  // rejected too.
  bool ok = !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
            name.find('\0') == std::string::npos;
  if (ok && onOtherMachine(oldPath)) {
    // A remote rename shows its own reason and returns at once, so the generic message below is
    // not added.
    if (Result<void> renamed = renameOnOtherMachine(oldPath, folder + name); !renamed) {
      messages_->show(MessageKind::Error, QStringLiteral("Unable to rename file\n\n") + reasonText(renamed.error()));
      return false;
    }
  } else if (ok) {
    FileOpContext context;
    // The local rename uses the shell operation with a fresh context and no flags.
    ok = ShellFileOperation(std::vector<std::string>{oldPath}, folder + name, FO_RENAME, 0, context);
  }
  // Reached for an invalid name or a failed local rename.
  if (!ok)
    messages_->show(MessageKind::Error, QStringLiteral("Unable to rename file"));
  return ok;
}

void TfrmMain::RenameCurrentFile() {
  if (commandsBlocked())
    return;
  const std::string name = activeName(currentGridRow());
  if (name.empty())
    return;
  // Both status panels are cleared before the dialog opens.
  relay_->showNow(0, QString());
  relay_->showNow(1, QString());
  // The new name stays in the file's own folder.
  const std::string oldPath = rootOf(activeSide_) + name;
  const std::string folder = rootOf(activeSide_) + std::string(pathPart(name));
  TfrmRename dialog(shown(oldPath), [&](const QString &typed) { return renameCurrentTo(oldPath, folder, typed); }, this);
  if (const QScreen *screen = this->screen())
    dialog.move(screen->availableGeometry().center() - dialog.rect().center());
  dialog.exec();
  if (!dialog.renamed())
    return;
  relay_->showNow(0, QStringLiteral(" File renamed"));
  rereadAndWait();
}

void TfrmMain::Properties2Click() {
  if (commandsBlocked() || refusedOnOtherMachine())
    return;
  const std::string name = activeName(currentGridRow());
  if (name.empty())
    return;
  // The window has no parent, so it is a separate top-level window, shown without waiting for it.
  auto *window = new TfrmProperties(rootOf(activeSide_) + name, nullptr);
  window->show();
}

// ---- date and time -------------------------------------------------------

void TfrmMain::ChangeDateTime1Click() {
  if (commandsBlocked() || nothingSelected())
    return;
  // The selection check is done here; the grid menu's ChangeDateTime(true) checks the current row
  // instead.
  ChangeDateTime(false);
}

void TfrmMain::ChangeDateTime(bool currentOnly) {
  if (commandsBlocked())
    return;
  const ComparisonGrid &grid = comparison_.grid();
  const int current = currentGridRow();
  // currentOnly needs a file on the active side in the current row, which also makes rows.front()
  // below a valid row.
  if (currentOnly && activeName(current).empty())
    return;
  const QString scope = currentOnly ? shown(activeName(current))
                                    : QStringLiteral("%1 files on %2 side")
                                          .arg(comparison_.totals().side(activeSide_).selectedCount)
                                          .arg(activeSide_ == Side::Left ? QStringLiteral("left") : QStringLiteral("right"));
  TfrmFileDate dialog(scope, this);
  dialog.move(geometry().center() - dialog.rect().center());
  if (dialog.exec() != QDialog::Accepted)
    return;
  const Side other = otherSide(activeSide_);
  const std::string root = rootOf(activeSide_);
  std::vector<std::size_t> rows;
  if (currentOnly)
    rows.push_back(static_cast<std::size_t>(current));
  else
    rows = checkedRows();

  std::uint32_t chosen = 0;
  if (!dialog.useMatchingFile()) {
    const QDateTime t = dialog.chosen();
    // The chosen local time becomes a DOS date/time value; a result of 0 is treated below as out
    // of range.
    chosen = dosDateTime({t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                          t.time().second()});
  } else if (currentOnly && !grid.row(rows.front()).hasFile(other)) {
    messages_->show(MessageKind::Error, QStringLiteral("There is no matching file"));
    return;
  }
  std::vector<FailedItem> failures;
  std::vector<StampedFile> stamped;
  for (std::size_t r : rows) {
    const FileRecord *mine = grid.file(r, activeSide_);
    const FileRecord *match = grid.file(r, other);
    if (!mine || (dialog.useMatchingFile() && !match))
      continue; // rows without a partner are skipped silently
    // The partner's own time from the comparison, already at the 2-second grain.
    const std::uint32_t stamp = dialog.useMatchingFile() ? dosDateTime(LocalDateTime::fromKey(match->time)) : chosen;
    const std::string path = root + std::string(mine->fileName());
    // A stamp of 0 cannot be written, so the file is reported with DateOutOfRange and left
    // untouched.
    if (stamp == 0)
      failures.push_back({path, Error(Errc::DateOutOfRange)});
    else
      stamped.push_back({path, stamp});
  }
  // All stamps are applied in one call after the loop, and its failures join the out-of-range
  // ones.
  for (FailedItem &failure : setFileTimes(stamped))
    failures.push_back(std::move(failure));
  rereadAndWait();
  // One failure gets a message with its path and reason; several get the combined list.
  if (failures.size() == 1)
    messages_->show(MessageKind::Error, QStringLiteral("Unable to set date/time for file ") + shown(failures.front().path) +
                                            QStringLiteral("\n\n") + reasonText(failures.front().error));
  else if (!failures.empty())
    messages_->show(MessageKind::Error, failuresText(QStringLiteral("set the date/time of"), failures));
}

// ---- synchronize ---------------------------------------------------------

void TfrmMain::SynchronizeFolders() {
  if (commandsBlocked())
    return;
  // Index 0 of the display filter is All Files; any other filter refuses to synchronize.
  if (displayFilterBox->currentIndex() != 0) {
    messages_->show(MessageKind::Information,
                    QStringLiteral("You must change the Display Filter to All Files\nbefore synchronizing."));
    return;
  }
  TfrmSynch dialog(this);
  dialog.move(geometry().center() - dialog.rect().center());
  if (dialog.exec() != QDialog::Accepted)
    return;
  // The grid does not repaint while rows are marked and files copied.
  grid_->setUpdatesEnabled(false);
  // The guard re-enables painting on every return below.
  const auto unfreeze = qScopeGuard([this] { grid_->setUpdatesEnabled(true); });
  ComparisonGrid &grid = comparison_.grid();
  const SyncCounts counts =
      PlanSynchronize(grid, static_cast<SyncFiles>(dialog.files()), static_cast<SyncDirection>(dialog.direction()));
  if (counts.leftToRight == 0 && counts.rightToLeft == 0) {
    messages_->show(MessageKind::Information, QStringLiteral("No files to copy"));
    return;
  }
  const std::string left = comparison_.LeftRoot(), right = comparison_.RightRoot();
  std::size_t replaced = 0;
  for (const GridRow &row : grid.rows())
    replaced += (row.syncLeftToRight || row.syncRightToLeft) && row.isPair();
  QString question = shown(SyncSummaryText(counts, left, right));
  if (const QString note = replacedNote(replaced, 0, prefs_.trashReplaced); !note.isEmpty())
    question.insert(question.lastIndexOf(QStringLiteral("Do you want to proceed?")), note.mid(2) + QStringLiteral("\n\n"));
  if (!messages_->ask(MessageKind::Confirmation, question)) {
    // Declining clears the marks so no plan is left on the grid.
    ClearSyncMarks(grid);
    return;
  }
  relay_->showNow(0, QStringLiteral(" Copying files"));
  std::vector<Transfer> transfers = SyncTransfers(grid, left, right);
  std::vector<std::uint64_t> sizes;
  // Sizes are gathered in row order, left-to-right before right-to-left within a row, only for
  // marked rows with a file on the source side.
  for (const GridRow &row : grid.rows()) {
    if (row.syncLeftToRight && row.hasFile(Side::Left))
      sizes.push_back(static_cast<std::uint64_t>(grid.file(row, Side::Left)->size));
    if (row.syncRightToLeft && row.hasFile(Side::Right))
      sizes.push_back(static_cast<std::uint64_t>(grid.file(row, Side::Right)->size));
  }
  // Stopping at the collision question also clears the marks and the status text.
  if (!settleCollisions(transfers, sizes, QStringLiteral("copy"))) {
    ClearSyncMarks(grid);
    relay_->showNow(0, QString());
    return;
  }
  const TransferSummary summary = runTransfersWithStatus(transfers, TransferKind::Copy, sizes, QStringLiteral("copied"),
                                                         QStringLiteral("copy"));
  rereadAndWait();
  // Complete only with no failures and no cancel; otherwise the counts follow, with changed
  // entries apart from failures.
  relay_->showNow(0, summary.failed == 0 && !summary.cancelled
                         ? QStringLiteral(" Synchronization complete")
                         : QStringLiteral(" Synchronization incomplete:") +
                               endStatus(QStringLiteral("copied"),
                                         {summary.done, summary.failed - summary.changed, summary.changed, summary.notTried}));
}

// ---- empty folders -------------------------------------------------------

void TfrmMain::FindEmptySubdirectories1Click() {
  if (commandsBlocked() || refusedOnOtherMachine())
    return;
  const std::string base = rootOf(activeSide_);
  // An empty root means no folder to search.
  if (base.empty()) {
    messages_->show(MessageKind::Error, QStringLiteral("You must do a comparison before performing this function"));
    return;
  }
  std::vector<std::string> empty;
  // The scan runs as file work so the window stays responsive; its progress is posted to panel 0
  // from the worker thread.
  runFileWork(QStringLiteral("Finding empty folders"), [&](FileOpContext &, FileWorkState &) {
    EmptyFolderProgress progress;
    progress.candidateFound = [this](std::size_t n) {
      relay_->post(0, " Reading directories: " + std::to_string(n) + " directories found");
    };
    progress.candidateChecked = [this](std::size_t n) {
      relay_->post(0, " Checking for empty directories: " + std::to_string(n) + " directories processed");
    };
    empty = findEmptySubfolders(base, progress);
  });
  relay_->showNow(0, QString());
  relay_->showNow(1, QString());
  // The erase question's "to all" and "cancel" hold for the whole dialog; a
  // folder that is no longer empty is never taken.
  FileOpContext context;
  context.onlyEmptyFolders = true;
  context.confirmPermanentDelete = [this](const std::string &path, bool folder) {
    return askPermanentDelete(path, folder);
  };
  // The first argument is true when the right side is active. The callback deletes one folder at a
  // time and returns the recorded error, or EIO for that path when none was recorded.
  TfrmEmptyDir dialog(activeSide_ == Side::Right, base, empty, [&](const std::string &path) -> Result<void> {
    if (ShellFileOperation(std::vector<std::string>{path}, {}, FO_DELETE, kEmptyFolderDeleteFlags, context))
      return {};
    return context.lastError.value_or(Error::fromErrno(EIO, path));
  }, messages_, this);
  dialog.move(geometry().center() - dialog.rect().center());
  dialog.exec();
}

// ---- the grid's menu -----------------------------------------------------

void TfrmMain::createGridMenu() {
  // Each entry gets an object name, a caption and an optional key.
  auto entry = [this](const char *name, const QString &caption, const QKeySequence &key = {}) {
    QAction *a = gridMenu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    // The keys belong to the grid (below), not to the menu.
    a->setShortcutContext(Qt::WidgetShortcut);
    return a;
  };
  Open2 = entry("Open2", QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O));
  Copy2 = entry("Copy2", QStringLiteral("&Copy"));
  Move2 = entry("Move2", QStringLiteral("&Move"), Qt::Key_F7);
  Delete2 = entry("Delete2", QStringLiteral("&Delete"), Qt::Key_Delete);
  Rename2 = entry("Rename2", QStringLiteral("&Rename"), Qt::Key_F2);
  ChangeDateTime2 = entry("ChangeDateTime2", QStringLiteral("Change &Date/Time"), QKeySequence(Qt::CTRL | Qt::Key_I));
  Properties2 = entry("Properties2", QStringLiteral("&Properties"), QKeySequence(Qt::CTRL | Qt::Key_O));
  gridMenu->addSeparator()->setObjectName(QStringLiteral("N5"));
  VersionInfo2 = entry("VersionInfo2", QStringLiteral("&Version Info"), QKeySequence(Qt::CTRL | Qt::Key_I));
  CRCCheck2 = entry("CRCCheck2", QStringLiteral("Chec&k Content"), QKeySequence(Qt::CTRL | Qt::Key_K));
  CRCCheck2->setToolTip(QStringLiteral("Check contents of files to determine if they are identical"));
  TextFileCompare2 = entry("TextFileCompare2", QStringLiteral("&Text File Compare"), QKeySequence(Qt::CTRL | Qt::Key_T));
  ViewImage1 = entry("ViewImage1", QStringLiteral("&View Image"), QKeySequence(Qt::CTRL | Qt::Key_G));
  connect(VersionInfo2, &QAction::triggered, this, &TfrmMain::VersionInfo2Click);
  connect(CRCCheck2, &QAction::triggered, this, &TfrmMain::CRCCheck2Click);
  connect(TextFileCompare2, &QAction::triggered, this, &TfrmMain::TextFileCompare2Click);
  connect(ViewImage1, &QAction::triggered, this, &TfrmMain::ViewImage1Click);

  connect(Open2, &QAction::triggered, this, &TfrmMain::Open2Click);
  connect(Copy2, &QAction::triggered, this, [this] { CopyMoveCurrent(TransferKind::Copy); });
  connect(Move2, &QAction::triggered, this, [this] { CopyMoveCurrent(TransferKind::Move); });
  connect(Delete2, &QAction::triggered, this, &TfrmMain::Delete2Click);
  connect(Rename2, &QAction::triggered, this, &TfrmMain::RenameCurrentFile);
  connect(ChangeDateTime2, &QAction::triggered, this, [this] { ChangeDateTime(true); });
  connect(Properties2, &QAction::triggered, this, &TfrmMain::Properties2Click);
  // Hidden items keep their keys: visibility is only for the open menu.
  connect(gridMenu, &QMenu::aboutToHide, this, [this] {
    // mnuPopupPopup hides entries per row; closing the menu makes them all visible again.
    for (QAction *a : gridMenu->actions())
      a->setVisible(true);
  });

  // The item keys work while the grid has the focus, and only then. Where two
  // items share a key the first in menu order takes it.
  for (QAction *a : {Open2, Move2, Delete2, Rename2, ChangeDateTime2, CRCCheck2, TextFileCompare2, ViewImage1}) {
    // Each shortcut belongs to the grid in WidgetShortcut context; Copy2, Properties2 and
    // VersionInfo2 get none.
    auto *key = new QShortcut(a->shortcut(), grid_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(key, &QShortcut::activated, a, [a] {
      // The enabled check keeps a disabled action from running through its grid key.
      if (a->isEnabled())
        a->trigger();
    });
  }
}

void TfrmMain::mnuPopupPopup(const QPoint &at) {
  const int row = currentGridRow();
  const ComparisonGrid &grid = comparison_.grid();
  // mine: the active side has a file in the current row; both: the row holds a file on each side.
  // With no current row both are false.
  const bool mine = row >= 0 && grid.row(static_cast<std::size_t>(row)).hasFile(activeSide_);
  const bool both = row >= 0 && grid.row(static_cast<std::size_t>(row)).isPair();
  for (QAction *a : {Open2, Copy2, Move2, Delete2, Rename2, ChangeDateTime2, Properties2, VersionInfo2})
    a->setVisible(mine);
  CRCCheck2->setVisible(both);
  TextFileCompare2->setVisible(both);
  // View Image stays visible whatever the row holds.
  ViewImage1->setVisible(true);
  gridMenu->popup(at);
}

// ---- wiring --------------------------------------------------------------

void TfrmMain::connectFileCommands() {
  // Actions are looked up by object name; each name in the table below must name an existing
  // action of the window.
  auto action = [this](const char *name) { return findChild<QAction *>(QLatin1String(name)); };
  const std::pair<const char *, std::function<void()>> commands[] = {
      {"Copy1", [this] { CopyMoveSelected(TransferKind::Copy); }},
      {"Move1", [this] { CopyMoveSelected(TransferKind::Move); }},
      {"Delete1", [this] { DeleteSelected(); }},
      {"ChangeDateTime1", [this] { ChangeDateTime1Click(); }},
      {"CopyAnywhere1", [this] { CopyMoveAnywhere(TransferKind::Copy); }},
      {"MoveAnywhere1", [this] { CopyMoveAnywhere(TransferKind::Move); }},
      {"Synchronize1", [this] { SynchronizeFolders(); }},
      {"FindEmptySubdirectories1", [this] { FindEmptySubdirectories1Click(); }},
  };
  for (const auto &[name, run] : commands) {
    QAction *a = action(name);
    // Each action is enabled as it is connected.
    a->setEnabled(true);
    connect(a, &QAction::triggered, this, run);
  }
  for (QToolButton *b : {copyButton, moveButton, deleteButton, synchButton})
    b->setEnabled(true);
  connect(copyButton, &QToolButton::clicked, this, [this] { CopyMoveSelected(TransferKind::Copy); });
  connect(moveButton, &QToolButton::clicked, this, [this] { CopyMoveSelected(TransferKind::Move); });
  connect(deleteButton, &QToolButton::clicked, this, &TfrmMain::DeleteSelected);
  connect(synchButton, &QToolButton::clicked, this, &TfrmMain::SynchronizeFolders);
}

} // namespace brisvane
