/*
 * Carries out the grid's file commands: copy and move to the other side or to any folder, delete,
 * open, rename, properties, date and time, synchronize and empty-folder removal. Slow work goes
 * through runFileWork, which rests the window's commands, shows a FileWorkProgress, runs the work
 * on a pool thread and then a continuation on the GUI thread; questions asked by the worker reach
 * the GUI thread through onGuiThread. After changing the disk most commands re-read the comparison
 * through rereadThen, which runs its follow-up once RunCommands reports the comparison finished
 * and then emits commandFinished. Paths on another machine go through the remote helpers instead
 * of local shell operations.
 */
#include "ui/commands/FileCommands.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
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

#include "engine/FileAttributes.h"
#include "engine/PathForm.h"
#include "fileops/EmptyFolders.h"
#include "fileops/FileDate.h"
#include "fileops/ShellFileOperation.h"
#include "fileops/SyncPlan.h"
#include "fileops/TransferFiles.h"
#include "ui/commands/FileOpTexts.h"
#include "ui/commands/FileWorkProgress.h"
#include "ui/commands/RemoteEmptyFolderWork.h"
#include "ui/commands/RemoteFileWork.h"
#include "ui/main/GridModel.h"
#include "ui/main/GridView.h"
#include "ui/widgets/MessageSink.h"
#include "ui/main/StatusPanels.h"
#include "ui/main/StatusRelay.h"
#include "ui/fileops/TfrmAnywhere.h"
#include "ui/fileops/TfrmEmptyDir.h"
#include "ui/fileops/TfrmFileDate.h"
#include "engine/Comparison.h"
#include "ui/commands/CommandHost.h"
#include "ui/commands/RunCommands.h"
#include "ui/main/OptionControls.h"
#include "ui/settings/Preferences.h"
#include "remote/FolderLocation.h"
#include "ui/fileops/TfrmProperties.h"
#include "ui/fileops/TfrmRename.h"
#include "ui/fileops/TfrmSynch.h"

namespace brisvane {

using namespace fileops;

namespace {

// Paths are shown in the form shownPath gives them; bytesOf turns typed text back into file-name
// bytes through Qt's local encoding.
QString shown(std::string_view bytes) { return shownPath(bytes); }
std::string bytesOf(const QString &text) { return QFile::encodeName(text).toStdString(); }

// Files this large show their own progress while they are copied.
constexpr std::uint64_t kProgressFileSize = 32u << 20;

} // namespace

// Everything taken from the host here is kept for the object's lifetime; the relay is held as a
// pointer so worker lambdas can capture it without capturing this.
FileCommands::FileCommands(CommandHost &host, const OptionControls &options, RunCommands &run, QObject *parent)
    : QObject(parent), host_(host), options_(options), run_(run), comparison_(host.comparison()), grid_(host.grid()),
      relay_(&host.statusRelay()), prefs_(host.preferences()) {}

MessageSink &FileCommands::messages() { return host_.messages(); }
Side FileCommands::activeSide() const { return host_.ActiveSide(); }

// Does nothing when no file work is running; otherwise the progress passes the cancel on to the
// worker.
void FileCommands::cancel() {
  if (fileWorkProgress_)
    fileWorkProgress_->cancel();
}

// ---- running file work ---------------------------------------------------

void FileCommands::onGuiThread(const std::function<void()> &call) {
  // Called on its own thread the call runs directly; from a worker it blocks until the GUI thread
  // has run it. The check is needed because a blocking queued call made from the object's own
  // thread would wait on itself.
  if (QThread::currentThread() == thread())
    call();
  else
    QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
}

// Reached from the worker through FileOpContext::confirmPermanentDelete, so the question is asked
// on the GUI thread while the worker waits.
EraseAnswer FileCommands::askPermanentDelete(const std::string &path, bool folder) {
  const QString text = (folder ? QStringLiteral("The folder ") : QStringLiteral("The file ")) + shown(path) +
                       QStringLiteral(" cannot be moved to the trash. Delete it permanently?");
  // Starts at the index of Cancel, so a question that never answers cancels.
  int answer = 3;
  onGuiThread([&] {
    // The question comes first: the progress stays out of its way.
    const FileWorkProgress::Pause pause(fileWorkProgress_);
    answer = messages().choose(MessageKind::Confirmation, text,
                               {QStringLiteral("&Yes"), QStringLiteral("Yes to &All"), QStringLiteral("&No"),
                                QStringLiteral("&Cancel")});
  });
  static constexpr EraseAnswer answers[] = {EraseAnswer::Yes, EraseAnswer::YesToAll, EraseAnswer::No,
                                            EraseAnswer::Cancel};
  // Any answer outside 0 to 3 is taken as Cancel.
  return answer >= 0 && answer < 4 ? answers[answer] : EraseAnswer::Cancel;
}

// Rests all window commands and sets the busy cursor before starting; both are undone in the
// finished handler, which then runs `then`. `over` parents the progress (the main window when
// null), and `items` tells the progress what it counts.
void FileCommands::runFileWork(const QString &title, std::function<void(FileOpContext &, FileWorkState &)> work,
                               std::function<void()> then, QWidget *over, WorkItems items) {
  host_.setFileWorkBusy(true);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The worker's context and counts live until the work has ended and its
  // continuation has run; the window's event loop keeps running meanwhile.
  struct Job {
    FileOpContext context;
    FileWorkState state;
  };
  // The job is shared by the worker lambda and the finished handler, so the context and counts
  // live until both are done with them.
  auto job = std::make_shared<Job>();
  job->context.confirmPermanentDelete = [this](const std::string &path, bool folder) {
    return askPermanentDelete(path, folder);
  };
  auto *progress = new FileWorkProgress(over ? over : host_.window(), title, job->state, items);
  // Remembered so cancel() can reach the progress while the work runs; it is cleared when the work
  // ends.
  fileWorkProgress_ = progress;
  auto *watcher = new QFutureWatcher<void>(this);
  // Order on finish: the progress goes, the cursor and command rest are lifted, a pending close is
  // honoured, and only then does the continuation run.
  connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, progress, job, then = std::move(then)] {
    watcher->deleteLater();
    delete progress;
    fileWorkProgress_ = nullptr;
    QApplication::restoreOverrideCursor();
    host_.setFileWorkBusy(false);
    host_.closeIfAskedDuringWork();
    then();
  });
  watcher->setFuture(QtConcurrent::run([job, work = std::move(work)] { work(job->context, job->state); }));
}

// Starts a re-read; if RunCommands is not running afterwards, the follow-up and commandFinished
// run at once, otherwise when comparisonFinished fires.
void FileCommands::rereadThen(std::function<void()> next) {
  run_.RereadComparison();
  const auto finish = [this, next = std::move(next)] {
    if (next)
      next();
    emit commandFinished();
  };
  if (!run_.isRunning()) {
    finish();
    return;
  }
  // A single-shot connection is dropped after its first emission, so later comparisons do not run
  // this follow-up again.
  connect(&run_, &RunCommands::comparisonFinished, this, finish, Qt::SingleShotConnection);
}

void FileCommands::runTransfersWithStatus(std::vector<Transfer> list, TransferKind kind,
                                          std::vector<std::uint64_t> fileSizes, const QString &pastForm,
                                          const QString &verb, bool numberShared,
                                          std::function<void(const TransferSummary &)> then) {
  struct Run {
    std::vector<Transfer> transfers;
    std::vector<std::uint64_t> sizes;
    std::vector<FailedItem> failures;
    TransferSummary summary;
  };
  auto run = std::make_shared<Run>(Run{std::move(list), std::move(fileSizes), {}, {}});
  const QString title = kind == TransferKind::Move ? QStringLiteral("Moving files") : QStringLiteral("Copying files");
  // The preference and the relay are copied into the worker lambda, which captures neither this
  // nor prefs_.
  const bool trashReplaced = prefs_.trashReplaced;
  StatusRelay *relay = relay_;
  runFileWork(
      title,
      [run, kind, trashReplaced, relay, numberShared, past = bytesOf(pastForm),
       comparison = &comparison_](FileOpContext &context, FileWorkState &state) {
        // Keep Both is resolved on the worker because finding free names looks at the disk through
        // existsAnywhere.
        if (numberShared) {
          // Keep Both never drops a transfer: the sizes stay in step.
          const std::vector<Collision> collisions = findCollisions(run->transfers);
          run->transfers =
              resolveCollisions(std::move(run->transfers), collisions, CollisionChoice::KeepBoth, existsAnywhere);
        }
        const std::vector<Transfer> &transfers = run->transfers;
        const std::vector<std::uint64_t> &sizes = run->sizes;
        std::vector<FailedItem> &failures = run->failures;
        std::size_t index = 0;
        std::uint64_t copied = 0;
        int percent = -1;
        state.total = transfers.size();
        // Only files of at least kProgressFileSize report a percentage, and only when it changes;
        // e.g. 48 MiB copied of a 96 MiB file posts 50%. A missing or zero size returns early, so
        // the division never sees zero.
        context.progress = [&](std::uint64_t bytes) {
          const std::uint64_t size = index < sizes.size() ? sizes[index] : 0;
          if (size < kProgressFileSize)
            return;
          copied += bytes;
          // Capped at 100 in case more bytes are reported than the recorded size.
          const int now = static_cast<int>(std::min<std::uint64_t>(100, copied * 100 / size));
          if (now != percent) {
            percent = now;
            relay->post(0, " Copying " + std::string(namePart(transfers[index].source)) + ": " + std::to_string(now) + "%");
          }
        };
        TransferObserver observer;
        // Each new transfer resets the per-file byte count and percentage.
        observer.starting = [&](std::size_t i) {
          index = i;
          copied = 0;
          percent = -1;
          state.setCurrent(transfers[i].source);
        };
        // `done` counts successes so far; adding the failures makes the progress count every
        // finished item.
        observer.succeeded = [&](std::size_t done) {
          state.done = done + failures.size();
          relay->post(0, " " + std::to_string(done) + " files " + past);
        };
        observer.failed = [&](const Transfer &t, const Error &error) {
          failures.push_back({t.source, error});
          state.done = state.done + 1;
        };
        TransferOptions options;
        options.trashReplaced = trashReplaced;
        options.cancelled = [&] { return state.cancel.load(); };
        // Shared with the context so a large file's copy can stop mid-file instead of only between
        // files.
        context.stopRequested = options.cancelled; // a large file stops where it is
        run->summary = transferFiles(*comparison, transfers, kind, context, observer, options);
        // Both callbacks refer to locals of this lambda by reference, so they must not outlive it.
        context.progress = nullptr; // they refer to this frame
        context.stopRequested = nullptr;
      },
      [this, run, pastForm, verb, then = std::move(then)] {
        const TransferSummary &summary = run->summary;
        // The failure figure passed excludes the changed items, which are counted on their own.
        relay_->showNow(0, endStatus(pastForm, {summary.done, summary.failed - summary.changed, summary.changed,
                                                summary.notTried}));
        if (!run->failures.empty())
          messages().show(MessageKind::Error, failuresText(verb, run->failures));
        then(summary);
      });
}

// Returns false when the command should stop: on Cancel, a dismissed question, or a Skip that
// leaves no transfer. With no collision nothing is asked and numberShared stays false.
bool FileCommands::settleCollisions(std::vector<Transfer> &transfers, std::vector<std::uint64_t> &sizes,
                                    const QString &verb, bool &numberShared) {
  numberShared = false;
  const std::vector<Collision> collisions = findCollisions(transfers);
  if (collisions.empty())
    return true;
  const int answer = messages().choose(MessageKind::Warning, collisionQuestion(transfers, collisions, verb),
                                       {QStringLiteral("&Skip"), QStringLiteral("&Keep Both"), QStringLiteral("&Cancel")});
  if (answer == 1) {
    numberShared = true; // the free names are looked up by the worker
    return true;
  }
  if (answer != 0)
    return false;
  // Skipping looks nothing up; the sizes follow their transfers.
  std::map<std::string, std::uint64_t> sizeOf;
  for (std::size_t i = 0; i < transfers.size(); ++i)
    sizeOf[transfers[i].source] = i < sizes.size() ? sizes[i] : 0;
  transfers = resolveCollisions(std::move(transfers), collisions, CollisionChoice::Skip);
  sizes.clear();
  for (const Transfer &t : transfers)
    sizes.push_back(sizeOf[t.source]);
  return !transfers.empty();
}

// ---- helpers on the grid -------------------------------------------------

std::string FileCommands::rootOf(Side side) const {
  return side == Side::Left ? comparison_.LeftRoot() : comparison_.RightRoot();
}

// The active side's relative name in a row, empty when it has no file there.
std::string FileCommands::activeName(int row) const {
  // A negative row (no current row) and a row without a file on the active side both give an empty
  // name, which callers treat as nothing to do.
  if (row < 0)
    return {};
  const FileRecord *f = comparison_.grid().file(static_cast<std::size_t>(row), activeSide());
  return f ? std::string(f->fileName()) : std::string();
}

// Shows the warning itself, so callers only return.
bool FileCommands::nothingSelected() {
  if (comparison_.totals().side(activeSide()).selectedCount != 0)
    return false;
  messages().show(MessageKind::Warning, QStringLiteral("No files are selected in the active list"));
  return true;
}

// The checked rows of the active side that have a file there, in display order.
std::vector<std::size_t> FileCommands::checkedRows() const {
  // A checked row without a file on the active side is left out, so every returned row can be
  // dereferenced on that side.
  std::vector<std::size_t> rows;
  const ComparisonGrid &grid = comparison_.grid();
  for (std::size_t r = 0; r < grid.rowCount(); ++r)
    if (grid.row(r).checked(activeSide()) && grid.row(r).hasFile(activeSide()))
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

void FileCommands::CopyMoveSelected(TransferKind kind) {
  if (host_.commandsBlocked() || nothingSelected())
    return;
  const QString verb = verbOf(kind);
  const std::string source = rootOf(activeSide()), target = rootOf(otherSide(activeSide()));
  const int count = comparison_.totals().side(activeSide()).selectedCount;
  const ComparisonGrid &grid = comparison_.grid();
  std::vector<Transfer> transfers;
  std::vector<std::uint64_t> sizes;
  std::size_t replaced = 0, newer = 0;
  // Each checked row gives one transfer and its size in the same position; rows whose other side
  // already holds a file count as replaced, and of those the ones whose existing file is newer.
  for (std::size_t r : checkedRows()) {
    const GridRow &row = grid.row(r);
    transfers.push_back(transferToOtherSide(grid, row, activeSide(), comparison_.LeftRoot(), comparison_.RightRoot()));
    sizes.push_back(static_cast<std::uint64_t>(grid.file(row, activeSide())->size));
    if (const FileRecord *existing = grid.file(row, otherSide(activeSide()))) {
      ++replaced;
      // The comparison adds 1 or 0.
      newer += existing->time > grid.file(row, activeSide())->time;
    }
  }
  if (!messages().ask(MessageKind::Confirmation,
                      QStringLiteral("Are you sure you want to %1 %2 files \nfrom %3 to %4?")
                              .arg(verb)
                              .arg(count)
                              .arg(shown(source), shown(target)) +
                          replacedNote(replaced, newer, prefs_.trashReplaced)))
    return;
  bool numberShared = false;
  if (!settleCollisions(transfers, sizes, verb, numberShared))
    return;
  // The re-read keeps the end status that the transfer wrote to panel 0.
  runTransfersWithStatus(std::move(transfers), kind, std::move(sizes), pastFormOf(kind), verb, numberShared,
                         [this](const TransferSummary &) { rereadKeepingStatus(); });
}

void FileCommands::CopyMoveAnywhere(TransferKind kind) {
  if (host_.commandsBlocked() || nothingSelected())
    return;
  const bool move = kind == TransferKind::Move;
  TfrmAnywhere dialog(host_.window());
  dialog.setMode(move);
  // The dialog's initial structure mode follows the Subfolders box.
  dialog.setStructureMode(options_.subfoldersBox->isChecked() ? 0 : 2);
  if (const QScreen *screen = host_.window()->screen())
    dialog.move(screen->availableGeometry().center() - dialog.rect().center());
  // A cancelled dialog or one with no folder chosen ends the command.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFolder().isEmpty())
    return;
  const QString verb = verbOf(kind);
  const std::string source = rootOf(activeSide());
  std::string destination = bytesOf(dialog.selectedFolder());
  // The trailing slash lets target names be appended directly to the destination.
  if (!destination.empty() && destination.back() != '/')
    destination += '/';
  const auto structure = static_cast<FolderStructure>(dialog.structureMode());
  std::vector<Transfer> transfers;
  std::vector<std::uint64_t> sizes;
  for (std::size_t r : checkedRows()) {
    const FileRecord *f = comparison_.grid().file(r, activeSide());
    Transfer t;
    t.source = source + std::string(f->fileName());
    t.targetRoot = destination;
    // transferName decides how much of the file's relative path the target keeps, by the chosen
    // structure.
    t.targetName = transferName(source, f->fileName(), structure);
    transfers.push_back(std::move(t));
    sizes.push_back(static_cast<std::uint64_t>(f->size));
  }
  bool numberShared = false;
  if (!settleCollisions(transfers, sizes, verb, numberShared))
    return;
  runTransfersWithStatus(std::move(transfers), kind, std::move(sizes), pastFormOf(kind), verb, numberShared,
                         [this, move](const TransferSummary &) {
                           // The moved files have left the active side; a copy leaves the grid as it is.
                           if (move)
                             rereadKeepingStatus();
                           else
                             emit commandFinished();
                         });
}

void FileCommands::CopyMoveCurrent(TransferKind kind) {
  if (host_.commandsBlocked())
    return;
  const int row = host_.currentGridRow();
  // No file on the active side means nothing to copy or move.
  if (activeName(row).empty())
    return;
  const bool move = kind == TransferKind::Move;
  relay_->showNow(0, QString());
  const ComparisonGrid &grid = comparison_.grid();
  const std::vector<Transfer> transfers{transferToOtherSide(grid, grid.row(static_cast<std::size_t>(row)), activeSide(),
                                                            comparison_.LeftRoot(), comparison_.RightRoot())};
  // Shared with the continuation; the observer keeps the last error reported.
  auto failure = std::make_shared<std::optional<Error>>();
  runFileWork(move ? QStringLiteral("Moving a file") : QStringLiteral("Copying a file"),
              [transfers, kind, failure, trashReplaced = prefs_.trashReplaced,
               comparison = &comparison_](FileOpContext &context, FileWorkState &state) {
                TransferObserver observer;
                observer.failed = [&](const Transfer &, const Error &error) { *failure = error; };
                TransferOptions options;
                options.trashReplaced = trashReplaced;
                context.stopRequested = [&state] { return state.cancel.load(); };
                // The summary is not needed: a single transfer either failed, recorded above, or
                // did not.
                static_cast<void>(transferFiles(*comparison, transfers, kind, context, observer, options));
                context.stopRequested = nullptr; // it refers to this frame
              },
              [this, failure, move] {
                // The grid shows the disk as it is now, whatever happened.
                rereadThen([this, failure, move] {
                  if (*failure) {
                    messages().show(MessageKind::Error,
                                    (move ? QStringLiteral("Unable to move file") : QStringLiteral("Unable to copy file")) +
                                        QStringLiteral("\n\n") + reasonText(**failure));
                    return;
                  }
                  relay_->showNow(0, move ? QStringLiteral(" File moved") : QStringLiteral(" File copied"));
                });
              });
}

// Panel 0's text is saved before the re-read writes its own status, and put back once it has
// finished, before `next` runs.
void FileCommands::rereadKeepingStatus(std::function<void()> next) {
  const QString status = host_.statusBarPanels()->panelText(0);
  rereadThen([this, status, next = std::move(next)] {
    relay_->showNow(0, status);
    if (next)
      next();
  });
}

// ---- delete --------------------------------------------------------------

bool FileCommands::confirmReadOnlyDelete(std::size_t row, const std::string &name) {
  // A row without a file, or a file without the read-only attribute, needs no question.
  const FileRecord *f = comparison_.grid().file(row, activeSide());
  if (!f || !(f->attr & faReadOnly))
    return true;
  return messages().ask(MessageKind::Confirmation, QStringLiteral("The file ") + shown(name) +
                                                       QStringLiteral(" is read-only. \nAre you sure you want to delete it?"));
}

// Runs the deletions as file work and hands the continuation the failures and the number deleted.
void FileCommands::deleteFiles(std::vector<std::string> paths,
                               std::function<void(const std::vector<FailedItem> &failures, std::size_t deleted)> then) {
  struct Run {
    std::vector<std::string> paths;
    std::vector<FailedItem> failures;
    std::size_t deleted = 0;
  };
  auto run = std::make_shared<Run>(Run{std::move(paths), {}, 0});
  runFileWork(
      QStringLiteral("Deleting files"),
      [run](FileOpContext &context, FileWorkState &state) {
        // The callers pass paths under one root, so the first path decides whether the whole list
        // is deleted on the other machine.
        if (!run->paths.empty() && onOtherMachine(run->paths.front())) {
          run->failures = deleteOnOtherMachine(run->paths, context, state, run->deleted);
          return;
        }
        state.total = run->paths.size();
        for (const std::string &path : run->paths) {
          // A cancel takes effect between files; the rest are not tried.
          if (state.cancel)
            break;
          state.setCurrent(path);
          // Each file is its own operation, so one failure does not stop the others and progress
          // advances per file.
          Result<void> removed =
              ShellFileOperation(std::vector<std::string>{path}, {}, FO_DELETE, kDeleteFlags, context);
          if (removed)
            ++run->deleted;
          else
            run->failures.push_back({path, std::move(removed).error()});
          ++state.done;
        }
      },
      [run, then = std::move(then)] { then(run->failures, run->deleted); });
}

void FileCommands::DeleteSelected() {
  if (host_.commandsBlocked() || nothingSelected())
    return;
  const std::string root = rootOf(activeSide());
  const int count = comparison_.totals().side(activeSide()).selectedCount;
  if (!messages().ask(MessageKind::Confirmation,
                      QStringLiteral("Are you sure you want to delete %1 files \nfrom %2?").arg(count).arg(shown(root))))
    return;
  relay_->showNow(0, QStringLiteral(" Deleting files"));
  std::vector<std::string> list;
  for (std::size_t r : checkedRows()) {
    // The read-only question is asked per file here, before any work starts; a declined file is
    // never listed.
    const std::string name(comparison_.grid().file(r, activeSide())->fileName());
    if (confirmReadOnlyDelete(r, name))
      list.push_back(root + name);
  }
  // Every file declined: nothing to do and nothing failed.
  if (list.empty()) {
    relay_->showNow(0, QString());
    return;
  }
  const std::size_t listed = list.size();
  deleteFiles(std::move(list), [this, listed](const std::vector<FailedItem> &attempts, std::size_t deleted) {
    // Items the user chose to keep are not failures.
    const std::vector<FailedItem> failures = withoutDeclined(attempts);
    // withoutDeclined removes the kept items, so the difference counts what the user chose to
    // keep.
    const std::size_t kept = attempts.size() - failures.size();
    // The last figure is what was never tried; e.g. 10 listed, 6 deleted, 2 attempts failed of
    // which 1 was declined: failures 1, kept 1, not tried 10 - 6 - 2 = 2.
    relay_->showNow(0, endStatus(QStringLiteral("deleted"),
                                 {deleted, failures.size(), kept, listed - deleted - attempts.size()}));
    // What went to the trash has left the grid, whatever else failed.
    rereadKeepingStatus([this, failures] {
      if (!failures.empty())
        messages().show(MessageKind::Error, failuresText(QStringLiteral("delete"), failures));
    });
  });
}

void FileCommands::deleteCurrentFile() {
  if (host_.commandsBlocked())
    return;
  const int row = host_.currentGridRow();
  const std::string name = activeName(row);
  if (name.empty())
    return;
  relay_->showNow(0, QString());
  if (!confirmReadOnlyDelete(static_cast<std::size_t>(row), name))
    return;
  const std::string path = rootOf(activeSide()) + name;
  deleteFiles({path}, [this, path](const std::vector<FailedItem> &failures, std::size_t) {
    if (!failures.empty()) {
      // Kept at the user's word: nothing to report.
      if (!failures.front().error.is(Errc::Cancelled))
        messages().show(MessageKind::Error, QStringLiteral("Unable to delete file ") + shown(path) +
                                                QStringLiteral("\n\n") + reasonText(failures.front().error));
      // A failed delete changes nothing on disk, so no re-read: only commandFinished is emitted.
      emit commandFinished();
      return;
    }
    rereadThen([this] { relay_->showNow(0, QStringLiteral(" File deleted")); });
  });
}

// ---- open, rename, properties --------------------------------------------

void FileCommands::openCurrentFile() {
  if (host_.commandsBlocked())
    return;
  // A row without a file on the active side opens that side's root folder.
  const std::string path = rootOf(activeSide()) + activeName(host_.currentGridRow());
  // Empty only when there is no root and no name, i.e. no comparison has been done.
  if (path.empty())
    return;
  if (onOtherMachine(path)) {
    openCopyOf(path);
    return;
  }
  // fileOpener_ reports false when no application took the file.
  if (!fileOpener_(shown(path)))
    messages().show(MessageKind::Error,
                    QStringLiteral("Unable to open file - no associated application exists for this extension"));
}

// A file on another machine opens as a private copy, kept until the window
// closes (the application may read it late); the status bar says it is one.
void FileCommands::openCopyOf(const std::string &path) {
  // A trailing slash marks a folder, which is refused; callers pass a non-empty path.
  if (path.back() == '/') {
    messages().show(MessageKind::Warning,
                    QStringLiteral("A folder on another machine cannot be opened from the window"));
    return;
  }
  auto local = std::make_shared<LocalPair>();
  runFileWork(
      QStringLiteral("Copying the file from the other machine"),
      [local, path](FileOpContext &, FileWorkState &) { *local = localPairFor(path, {}); },
      [this, local, path] {
        if (local->leftError) {
          messages().show(MessageKind::Error, QStringLiteral("Unable to open file ") + shown(path) +
                                                  QStringLiteral("\n\n") + reasonText(*local->leftError));
          return;
        }
        // The copies are kept before the application is started, and stay even when it cannot be.
        openedCopies_.push_back(local->copies);
        if (!fileOpener_(shown(local->left))) {
          messages().show(MessageKind::Error,
                          QStringLiteral("Unable to open file - no associated application exists for this extension"));
          return;
        }
        relay_->showNow(0, QStringLiteral(" Opened a copy of the file on the other machine: changes to it stay here"));
      });
}

// A new name is one plain name: no folder part, not empty, not "." or "..".
bool FileCommands::renameCurrentTo(const std::string &oldPath, const std::string &folder, const QString &typed) {
  // Also rejects a name holding a NUL byte.
  const std::string name = bytesOf(typed);
  bool ok = !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
            name.find('\0') == std::string::npos;
  if (ok && onOtherMachine(oldPath)) {
    // A remote failure shows its own reason and returns, so the generic message below is not shown
    // as well.
    if (Result<void> renamed = renameOnOtherMachine(oldPath, folder + name); !renamed) {
      messages().show(MessageKind::Error, QStringLiteral("Unable to rename file\n\n") + reasonText(renamed.error()));
      return false;
    }
  } else if (ok) {
    FileOpContext context;
    // A fresh context serves the single local rename.
    ok = static_cast<bool>(ShellFileOperation(std::vector<std::string>{oldPath}, folder + name, FO_RENAME, 0, context));
  }
  // Covers both a name that fails the checks and a local rename that failed.
  if (!ok)
    messages().show(MessageKind::Error, QStringLiteral("Unable to rename file"));
  return ok;
}

void FileCommands::RenameCurrentFile() {
  if (host_.commandsBlocked())
    return;
  const std::string name = activeName(host_.currentGridRow());
  if (name.empty())
    return;
  // Both status panels are cleared before the dialog opens.
  relay_->showNow(0, QString());
  relay_->showNow(1, QString());
  // The new name stays in the file's own folder.
  const std::string oldPath = rootOf(activeSide()) + name;
  // The new name is applied inside the file's own folder: the root plus the name's folder part.
  const std::string folder = rootOf(activeSide()) + std::string(pathPart(name));
  // The dialog calls renameCurrentTo with each name typed; renamed() then tells whether one went
  // through.
  TfrmRename dialog(shown(oldPath), [&](const QString &typed) { return renameCurrentTo(oldPath, folder, typed); }, host_.window());
  if (const QScreen *screen = host_.window()->screen())
    dialog.move(screen->availableGeometry().center() - dialog.rect().center());
  dialog.exec();
  if (!dialog.renamed())
    return;
  relay_->showNow(0, QStringLiteral(" File renamed"));
  // No follow-up: the status was already written before the re-read.
  rereadThen({});
}

void FileCommands::showPropertiesOfCurrentFile() {
  if (host_.commandsBlocked())
    return;
  const std::string name = activeName(host_.currentGridRow());
  if (name.empty())
    return;
  const std::string path = rootOf(activeSide()) + name;
  if (!onOtherMachine(path)) {
    // A local file's window reads the file itself and has no parent, so it is not tied to the main
    // window.
    auto *window = new TfrmProperties(path, nullptr);
    window->show();
    return;
  }
  // The facts are read on the host.
  auto facts = std::make_shared<Result<FileFacts>>(Error(Errc::Cancelled));
  runFileWork(
      QStringLiteral("Reading the file's properties on the other machine"),
      [facts, path](FileOpContext &, FileWorkState &) { *facts = factsOnOtherMachine(path); },
      [this, facts, path] {
        // A file missing on the other machine still opens the window, without facts; any other
        // error stops with a message.
        if (!*facts && facts->error().code != std::errc::no_such_file_or_directory) {
          messages().show(MessageKind::Error, QStringLiteral("Unable to read the properties of ") + shown(path) +
                                                  QStringLiteral("\n\n") + reasonText(facts->error()));
          return;
        }
        auto *window = new TfrmProperties(path, *facts ? std::optional<FileFacts>(**facts) : std::nullopt, nullptr);
        window->show();
      });
}

// ---- date and time -------------------------------------------------------

void FileCommands::changeDateTimeOfChecked() {
  // The selection warning is given here; ChangeDateTime itself checks only the command rest.
  if (host_.commandsBlocked() || nothingSelected())
    return;
  ChangeDateTime(FileScope::CheckedRows);
}

void FileCommands::ChangeDateTime(FileScope fileScope) {
  if (host_.commandsBlocked())
    return;
  const bool currentOnly = fileScope == FileScope::CurrentRow;
  const ComparisonGrid &grid = comparison_.grid();
  const int current = host_.currentGridRow();
  // In current-row mode the active side must hold a file.
  if (currentOnly && activeName(current).empty())
    return;
  const QString scope = currentOnly ? shown(activeName(current))
                                    : QStringLiteral("%1 files on %2 side")
                                          .arg(comparison_.totals().side(activeSide()).selectedCount)
                                          .arg(activeSide() == Side::Left ? QStringLiteral("left") : QStringLiteral("right"));
  TfrmFileDate dialog(scope, host_.window());
  dialog.move(host_.window()->geometry().center() - dialog.rect().center());
  if (dialog.exec() != QDialog::Accepted)
    return;
  const Side other = otherSide(activeSide());
  const std::string root = rootOf(activeSide());
  std::vector<std::size_t> rows;
  if (currentOnly)
    rows.push_back(static_cast<std::size_t>(current));
  else
    rows = checkedRows();

  std::uint32_t chosen = 0;
  if (!dialog.useMatchingFile()) {
    const QDateTime t = dialog.chosen();
    // The chosen date and time are packed once and used for every row.
    chosen = dosDateTime({t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                          t.time().second()});
  } else if (currentOnly && !grid.row(rows.front()).hasFile(other)) {
    messages().show(MessageKind::Error, QStringLiteral("There is no matching file"));
    return;
  }
  std::vector<FailedItem> failures;
  std::vector<StampedFile> stamped;
  for (std::size_t r : rows) {
    const FileRecord *mine = grid.file(r, activeSide());
    const FileRecord *match = grid.file(r, other);
    if (!mine || (dialog.useMatchingFile() && !match))
      continue; // rows without a partner are skipped silently
    // The partner's own time from the comparison, already at the 2-second grain.
    const std::uint32_t stamp = dialog.useMatchingFile() ? dosDateTime(LocalDateTime::fromKey(match->time)) : chosen;
    const std::string path = root + std::string(mine->fileName());
    // A zero stamp is reported as DateOutOfRange instead of being written.
    if (stamp == 0)
      failures.push_back({path, Error(Errc::DateOutOfRange)});
    else
      stamped.push_back({path, stamp});
  }
  // The times are set directly on the GUI thread, not as file work; its failures join those found
  // above.
  for (FailedItem &failure : setFileTimes(stamped))
    failures.push_back(std::move(failure));
  rereadThen([this, failures] {
    // A single failure gets its own message with the reason; several share one list.
    if (failures.size() == 1)
      messages().show(MessageKind::Error, QStringLiteral("Unable to set date/time for file ") +
                                              shown(failures.front().path) + QStringLiteral("\n\n") +
                                              reasonText(failures.front().error));
    else if (!failures.empty())
      messages().show(MessageKind::Error, failuresText(QStringLiteral("set the date/time of"), failures));
  });
}

// ---- synchronize ---------------------------------------------------------

void FileCommands::SynchronizeFolders() {
  if (host_.commandsBlocked())
    return;
  // Synchronizing needs the Display Filter's first entry to be selected.
  if (options_.displayFilterBox->currentIndex() != 0) {
    messages().show(MessageKind::Information,
                    QStringLiteral("You must change the Display Filter to All Files\nbefore synchronizing."));
    return;
  }
  TfrmSynch dialog(host_.window());
  dialog.move(host_.window()->geometry().center() - dialog.rect().center());
  if (dialog.exec() != QDialog::Accepted)
    return;
  // The grid does not repaint while rows are marked and files copied.
  // It paints again when the last step that holds `unfreeze` has ended.
  grid_->setUpdatesEnabled(false);
  // A null shared_ptr with a deleter: the deleter still runs when the last copy goes, whether that
  // is this local on an early return or the copy held by the final continuation.
  const std::shared_ptr<void> unfreeze(nullptr, [grid = grid_](void *) { grid->setUpdatesEnabled(true); });
  ComparisonGrid &grid = comparison_.grid();
  // Marks the rows to copy in each direction and returns the counts; no marks in either direction
  // ends here.
  const SyncCounts counts =
      PlanSynchronize(grid, static_cast<SyncFiles>(dialog.files()), static_cast<SyncDirection>(dialog.direction()));
  if (counts.leftToRight == 0 && counts.rightToLeft == 0) {
    messages().show(MessageKind::Information, QStringLiteral("No files to copy"));
    return;
  }
  const std::string left = comparison_.LeftRoot(), right = comparison_.RightRoot();
  std::size_t replaced = 0;
  // A marked row with files on both sides replaces a file.
  for (const GridRow &row : grid.rows())
    replaced += (row.syncLeftToRight || row.syncRightToLeft) && row.isPair();
  QString question = shown(SyncSummaryText(counts, left, right));
  if (const QString note = replacedNote(replaced, 0, prefs_.trashReplaced); !note.isEmpty())
    question.insert(question.lastIndexOf(QStringLiteral("Do you want to proceed?")), note.mid(2) + QStringLiteral("\n\n"));
  if (!messages().ask(MessageKind::Confirmation, question)) {
    // Declining clears the marks so the grid does not keep them.
    ClearSyncMarks(grid);
    return;
  }
  relay_->showNow(0, QStringLiteral(" Copying files"));
  std::vector<Transfer> transfers = SyncTransfers(grid, left, right);
  std::vector<std::uint64_t> sizes;
  // The progress reads sizes[i] for transfer i, so this row-by-row order has to match the order of
  // SyncTransfers' list.
  for (const GridRow &row : grid.rows()) {
    if (row.syncLeftToRight && row.hasFile(Side::Left))
      sizes.push_back(static_cast<std::uint64_t>(grid.file(row, Side::Left)->size));
    if (row.syncRightToLeft && row.hasFile(Side::Right))
      sizes.push_back(static_cast<std::uint64_t>(grid.file(row, Side::Right)->size));
  }
  bool numberShared = false;
  // A cancelled or emptied collision step also clears the marks and the status text.
  if (!settleCollisions(transfers, sizes, QStringLiteral("copy"), numberShared)) {
    ClearSyncMarks(grid);
    relay_->showNow(0, QString());
    return;
  }
  runTransfersWithStatus(
      std::move(transfers), TransferKind::Copy, std::move(sizes), QStringLiteral("copied"), QStringLiteral("copy"),
      numberShared, [this, unfreeze](const TransferSummary &summary) {
        rereadThen([this, unfreeze, summary] {
          // Complete only with no failure and no cancel; otherwise the counts follow.
          relay_->showNow(0, summary.failed == 0 && !summary.cancelled
                                 ? QStringLiteral(" Synchronization complete")
                                 : QStringLiteral(" Synchronization incomplete:") +
                                       endStatus(QStringLiteral("copied"), {summary.done, summary.failed - summary.changed,
                                                                            summary.changed, summary.notTried}));
        });
      });
}

// ---- empty folders -------------------------------------------------------

void FileCommands::findEmptyFolders() {
  if (host_.commandsBlocked())
    return;
  const std::string base = rootOf(activeSide());
  // An empty root means no comparison has been done yet.
  if (base.empty()) {
    messages().show(MessageKind::Error, QStringLiteral("You must do a comparison before performing this function"));
    return;
  }
  auto empty = std::make_shared<std::vector<std::string>>();
  auto failure = std::make_shared<std::optional<Error>>();
  StatusRelay *relay = relay_;
  runFileWork(
      QStringLiteral("Finding empty folders"),
      [empty, failure, base, relay](FileOpContext &, FileWorkState &) {
        // Only the remote search can fail as a whole; the local one returns what it found.
        if (onOtherMachine(base)) {
          relay->post(0, " Reading directories on the other machine");
          Result<std::vector<std::string>> found = findEmptyFoldersOnOtherMachine(base);
          if (found)
            *empty = *std::move(found);
          else
            *failure = found.error();
          return;
        }
        EmptyFolderProgress progress;
        // The counts reach the status bar from the worker through the relay.
        progress.candidateFound = [relay](std::size_t n) {
          relay->post(0, " Reading directories: " + std::to_string(n) + " directories found");
        };
        progress.candidateChecked = [relay](std::size_t n) {
          relay->post(0, " Checking for empty directories: " + std::to_string(n) + " directories processed");
        };
        *empty = findEmptySubfolders(base, progress);
      },
      [this, empty, failure, base] {
        if (*failure) {
          relay_->showNow(0, QString());
          messages().show(MessageKind::Error,
                          QStringLiteral("Unable to find empty folders\n\n") + reasonText(**failure));
          emit commandFinished();
          return;
        }
        // The dialog opens only after the search's file work has fully ended.
        offerEmptyFolders(base, *empty);
      });
}

void FileCommands::offerEmptyFolders(const std::string &base, const std::vector<std::string> &empty) {
  relay_->showNow(0, QString());
  relay_->showNow(1, QString());
  // The erase question's "to all" and "cancel" hold for the whole dialog, so
  // every deletion of it goes through this context, one at a time.
  auto context = std::make_shared<FileOpContext>();
  context->confirmPermanentDelete = [this](const std::string &path, bool folder) {
    return askPermanentDelete(path, folder);
  };
  // Folders on another machine are removed there.
  const EmptyFolderDeleter deleter =
      onOtherMachine(base) ? EmptyFolderDeleter(deleteEmptyFoldersOnOtherMachine) : emptyFolderDeleter_;
  // Handed to the dialog: each call deletes the given folders as file work with the dialog as
  // progress parent, then reports the outcome through `done`.
  const auto run = [this, context, deleter](std::vector<std::string> folders, QWidget *dialog,
                                            std::function<void(const FolderDeletion &)> done) {
    auto outcome = std::make_shared<FolderDeletion>();
    runFileWork(
        QStringLiteral("Deleting empty folders"),
        [context, outcome, folders = std::move(folders), deleter](FileOpContext &, FileWorkState &state) {
          state.total = folders.size();
          FolderDeleteProgress progress;
          progress.cancelled = [&state] { return state.cancel.load(); };
          progress.starting = [&state](std::size_t index, const std::string &path) {
            // A folder's index when it starts is the number of folders already done.
            state.done = index;
            state.setCurrent(path);
          };
          *outcome = deleter(folders, *context, progress);
        },
        [outcome, done = std::move(done)] { done(*outcome); }, dialog, WorkItems::Folders);
  };
  TfrmEmptyDir dialog(activeSide() == Side::Right, base, empty, run, &messages(), host_.window());
  dialog.move(host_.window()->geometry().center() - dialog.rect().center());
  dialog.exec();
  // Emitted once the modal dialog has closed, after every deletion it started.
  emit commandFinished();
}

} // namespace brisvane
