// brisvane-cli --sync: the Synchronize command without a window. The plan is
// the window's (same marks, same order), the copies go through the same
// file operation; a dry run prints the plan and copies nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Comparison.h"
#include "fileops/FileOpContext.h"
#include "fileops/SyncPlan.h"
#include "fileops/TransferFiles.h"
#include "remote/SshFolders.h"

namespace brisvane {

// Exit statuses of a sync run.
enum SyncExit : int {
  kSyncDone = 0,          // everything planned was copied, or nothing was to copy
  kSyncCopiesFailed = 1,  // some copies failed; all others were made
  kSyncBadArguments = 2,  // bad arguments or folders
  // 4 (kUnreadableFoldersExit): some folders could not be read; nothing is
  // copied then unless --allow-unreadable comes with --yes
};

struct SyncRequest {
  bool requested = false;                 // --sync given
  bool optionGiven = false;               // any sync option given (they need --sync)
  fileops::SyncFiles files = fileops::SyncFiles::MissingAndNewer;
  fileops::SyncDirection direction = fileops::SyncDirection::Both;
  bool dryRun = false;
  bool yes = false;
  bool allowUnreadable = false; // copy even when the comparison missed folders
  bool trashReplaced = true;    // a replaced file goes to the trash first
};

enum class SyncArgument { NotOurs, Taken, Bad };

// Takes argv[i] (and its value, moving i on) when it is a sync option.
// Prints the reason on standard error when it is Bad.
SyncArgument takeSyncArgument(int argc, char **argv, int &i, SyncRequest &request);

// One planned copy, in the order the copies are made.
struct SyncCopy {
  bool leftToRight = true;
  std::string name;   // relative name, byte for byte
  fileops::Transfer transfer; // root + name, and the paired (or same) name below the other root
  bool replaces = false;      // planned over an older file of the same name, else onto no file
};

// The copies the marks of a planned grid ask for: rows in display order,
// within a row left to right first.
std::vector<SyncCopy> syncCopies(const ComparisonGrid &grid, const std::string &leftRoot,
                                 const std::string &rightRoot);

// "L->R sub/x.txt" / "R->L y.txt".
std::string syncPlanLine(const SyncCopy &copy);

struct SyncCopyObserver {
  std::function<void(const SyncCopy &)> starting;
  std::function<void(const SyncCopy &)> succeeded;
  std::function<void(const SyncCopy &, const Error &)> failed;
};

// Makes every copy through the file operation, one per file, going on after
// a failure. A target that changed since the plan (a file where none was,
// another size or time than the comparison read) is left alone and counts as
// a failure. Returns the number of copies that failed.
std::size_t runSyncCopies(const std::vector<SyncCopy> &copies, fileops::FileOpContext &context,
                          const SyncCopyObserver &observer, bool trashReplaced = true);

struct SyncCommandOptions {
  bool quiet = false;
  bool filterGiven = false;  // a display filter makes the plan partial: refused
  bool reportsGiven = false; // a sync writes no report (nor checks contents)
};

// The whole command: compares, plans, prints the plan and, with --yes,
// copies. Returns one of the exit statuses above.
int runSyncCommand(ComparisonInputs inputs, const SyncRequest &request, const SyncCommandOptions &options);

// The copies when one root is an ssh:// folder: through rsync, one batch
// per direction. Returns how many failed (each reported to observer.failed).
std::size_t runRemoteSyncCopies(SshFolders &folders, const std::vector<SyncCopy> &copies,
                                const std::string &leftRoot, const std::string &rightRoot,
                                const SyncCopyObserver &observer, bool trashReplaced);

} // namespace brisvane
