// The main window's commands that change the user's files: copy and move to
// the other side or anywhere, delete, the grid menu's single-file commands,
// synchronize, date/time and empty folders. The file work runs on a worker
// thread while the window paints; its messages come back here in order and
// wait for their answer, and no other command can start meanwhile. A
// command's later steps (the re-read, the end status and messages) continue
// when the work and then the re-read have finished; `commandFinished` says
// when the last of them has run.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Side.h"
#include "fileops/EmptyFolderDelete.h"
#include "fileops/FileOpContext.h"
#include "fileops/TransferFiles.h"
#include "remote/PrivateCopies.h"
#include "ui/commands/FileOpTexts.h"
#include "ui/commands/FileWorkProgress.h"
#include "ui/commands/ReportDialogs.h"

namespace brisvane {

class CommandHost;
class Comparison;
class GridView;
class MessageSink;
class RunCommands;
class StatusRelay;
struct OptionControls;
struct Preferences;

// Which files a command acts on: the grid's current row, or the checked
// rows of the active side.
enum class FileScope { CurrentRow, CheckedRows };

class FileCommands final : public QObject {
  Q_OBJECT
public:
  // The run family re-reads the comparison after the files have changed.
  FileCommands(CommandHost &host, const OptionControls &options, RunCommands &run, QObject *parent);

  void setFileOpener(FileOpener opener) { fileOpener_ = std::move(opener); }
  // How the empty-folder command deletes the folders the user checked.
  void setEmptyFolderDeleter(fileops::EmptyFolderDeleter deleter) { emptyFolderDeleter_ = std::move(deleter); }
  // Stops the file work that runs after the current file.
  void cancel();

  void CopyMoveSelected(fileops::TransferKind kind);
  void CopyMoveAnywhere(fileops::TransferKind kind);
  void CopyMoveCurrent(fileops::TransferKind kind);
  void DeleteSelected();
  void deleteCurrentFile();
  // Opens the current row's file of the active side with its application.
  void openCurrentFile();
  void RenameCurrentFile();
  void showPropertiesOfCurrentFile();
  void changeDateTimeOfChecked();
  void ChangeDateTime(FileScope scope);
  void SynchronizeFolders();
  // Lists the empty folders under the active side's root for deleting.
  void findEmptyFolders();

signals:
  // A command that started file work or a re-read has run its last step.
  void commandFinished();

private:
  MessageSink &messages();
  Side activeSide() const;
  void onGuiThread(const std::function<void()> &call);
  fileops::EraseAnswer askPermanentDelete(const std::string &path, bool folder);
  // Runs `work` on a worker with the progress dialog (over `over`, the
  // window by default); `then` runs on the window's thread once it has ended.
  void runFileWork(const QString &title, std::function<void(fileops::FileOpContext &, FileWorkState &)> work,
                   std::function<void()> then, QWidget *over = nullptr, WorkItems items = WorkItems::Files);
  // Runs file transfers with the per-file status texts and one message for
  // the failures; the end status counts what was done, failed and left.
  // `numberShared`: the targets several transfers share get numbered
  // names first, looked up by the worker where the targets are (a slow host
  // never holds up the window).
  void runTransfersWithStatus(std::vector<fileops::Transfer> transfers, fileops::TransferKind kind,
                              std::vector<std::uint64_t> sizes, const QString &pastForm, const QString &verb,
                              bool numberShared, std::function<void(const fileops::TransferSummary &)> then);
  // Targets that several files of the command share: the user chooses to
  // skip the later ones (done here), give them numbered names (Keep Both:
  // `numberShared` is set for the worker) or stop (false).
  bool settleCollisions(std::vector<fileops::Transfer> &transfers, std::vector<std::uint64_t> &sizes,
                        const QString &verb, bool &numberShared);
  // Deletes the files one by one; then the failures with their reasons.
  void deleteFiles(std::vector<std::string> paths,
                   std::function<void(const std::vector<FailedItem> &failures, std::size_t deleted)> then);
  // Re-reads the comparison, then runs `next` and says the command has finished.
  void rereadThen(std::function<void()> next);
  // ... and puts back the status text the command ended with before `next`.
  void rereadKeepingStatus(std::function<void()> next = {});
  void offerEmptyFolders(const std::string &base, const std::vector<std::string> &empty);
  std::string rootOf(Side side) const;
  std::string activeName(int row) const;
  bool nothingSelected();
  std::vector<std::size_t> checkedRows() const;
  bool confirmReadOnlyDelete(std::size_t row, const std::string &name);
  bool renameCurrentTo(const std::string &oldPath, const std::string &folder, const QString &typed);
  void openCopyOf(const std::string &path);

  CommandHost &host_;
  const OptionControls &options_;
  RunCommands &run_;
  Comparison &comparison_;
  GridView *grid_;
  StatusRelay *relay_;
  const Preferences &prefs_;
  FileOpener fileOpener_ = openWithDesktop;
  fileops::EmptyFolderDeleter emptyFolderDeleter_ = fileops::deleteEmptyFolders;
  FileWorkProgress *fileWorkProgress_ = nullptr; // its progress, while it runs
  std::vector<std::shared_ptr<PrivateCopies>> openedCopies_; // files of other machines opened from copies
};

} // namespace brisvane
