/*
 * Carries out --sync for the command line. takeSyncArgument fills a SyncRequest one argument at a
 * time while the caller parses. runSyncCommand then checks the combination and compares both
 * folders over all files. PlanSynchronize marks rows, and the marked rows become SyncCopy entries.
 * After printing the plan, it copies only with --yes: runRemoteSyncCopies handles the copies when
 * one side is ssh, and runSyncCopies handles them otherwise. Interrupt handling starts only when
 * copying begins, and the copy observers count and report each file.
 */
#include "cli/SyncCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/CliFolders.h"
#include "cli/Interrupts.h"
#include "cli/SyncProgress.h"
#include "cli/UnreadableFolders.h"
#include "texts/ComparisonErrorText.h"
#include "texts/RunStatusText.h"
#include "engine/PathForm.h"
#include "remote/RsyncCopies.h"

namespace brisvane {

using fileops::SyncDirection;
using fileops::SyncFiles;

namespace {

// The value is cast straight to SyncFiles or SyncDirection, so each number must match that
// enumerator.
struct Word {
  const char *text;
  int value;
};
constexpr Word kFilesWords[] = {{"missing-and-newer", 0}, {"missing", 1}, {"newer", 2}};
constexpr Word kDirectionWords[] = {{"left-to-right", 0}, {"right-to-left", 1}, {"both", 2}};

// Matching is exact and case-sensitive. The result is -1 when no word matches, and callers treat
// that as a bad argument.
template <std::size_t N> int wordValue(const Word (&words)[N], const char *text) {
  for (const Word &w : words)
    if (std::strcmp(w.text, text) == 0)
      return w.value;
  return -1;
}

// fwrite writes the text by its size, so a name is not cut short at a NUL byte the way fputs would
// cut it.
void writeBytes(std::FILE *out, const std::string &text) { std::fwrite(text.data(), 1, text.size(), out); }

} // namespace

// Any other argument gives NotOurs with i untouched. When a value is consumed, i is advanced past
// it so the caller's loop steps over it.
SyncArgument takeSyncArgument(int argc, char **argv, int &i, SyncRequest &request) {
  const char *arg = argv[i];
  if (std::strcmp(arg, "--sync") == 0) {
    request.requested = true;
    // FILES may be left out (missing and newer files, as the dialog starts).
    if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
      const int v = wordValue(kFilesWords, argv[i + 1]);
      if (v < 0) {
        std::fprintf(stderr, "brisvane-cli: --sync takes missing-and-newer, missing or newer, not '%s'\n",
                     argv[i + 1]);
        return SyncArgument::Bad;
      }
      request.files = static_cast<SyncFiles>(v);
      ++i;
    }
    return SyncArgument::Taken;
  }
  if (std::strcmp(arg, "--direction") == 0) {
    // A missing value and an unknown word both give -1 and the same message.
    const int v = i + 1 < argc ? wordValue(kDirectionWords, argv[i + 1]) : -1;
    if (v < 0) {
      std::fputs("brisvane-cli: --direction takes left-to-right, right-to-left or both\n", stderr);
      return SyncArgument::Bad;
    }
    request.direction = static_cast<SyncDirection>(v);
    ++i;
  } else if (std::strcmp(arg, "--dry-run") == 0) {
    request.dryRun = true;
  } else if (std::strcmp(arg, "--yes") == 0) {
    request.yes = true;
  } else if (std::strcmp(arg, "--allow-unreadable") == 0) {
    request.allowUnreadable = true;
  } else if (std::strcmp(arg, "--replace-without-trash") == 0) {
    request.trashReplaced = false;
  } else {
    return SyncArgument::NotOurs;
  }
  // --sync itself does not reach this line, so optionGiven records that one of the other sync
  // options appeared.
  request.optionGiven = true;
  return SyncArgument::Taken;
}

// Walks the rows in grid order and emits one copy for each marked side that has a file, so a row
// marked both ways gives two copies. The last field records whether the row is a pair.
std::vector<SyncCopy> syncCopies(const ComparisonGrid &grid, const std::string &leftRoot,
                                 const std::string &rightRoot) {
  std::vector<SyncCopy> copies;
  for (const GridRow &row : grid.rows()) {
    for (const Side side : kBothSides) {
      const bool left = side == Side::Left;
      const bool marked = left ? row.syncLeftToRight : row.syncRightToLeft;
      if (!marked || !row.hasFile(side))
        continue;
      copies.push_back({left, std::string(grid.file(row, side)->fileName()),
                        fileops::transferToOtherSide(grid, row, side, leftRoot, rightRoot), row.isPair()});
    }
  }
  return copies;
}

// For example, a left file a.txt copied to the right gives "L->R a.txt".
std::string syncPlanLine(const SyncCopy &copy) { return (copy.leftToRight ? "L->R " : "R->L ") + copy.name; }

// The transfers keep plan order, so the index passed to starting is also an index into copies.
std::size_t runSyncCopies(const std::vector<SyncCopy> &copies, fileops::FileOpContext &context,
                          const SyncCopyObserver &observer, bool trashReplaced) {
  std::vector<fileops::Transfer> transfers;
  transfers.reserve(copies.size());
  for (const SyncCopy &copy : copies)
    transfers.push_back(copy.transfer);
  // succeeded and failed do not use their own arguments. They report the copy whose start was
  // announced last.
  std::size_t current = 0;
  fileops::TransferObserver each;
  each.starting = [&](std::size_t i) {
    current = i;
    if (observer.starting)
      observer.starting(copies[i]);
  };
  each.succeeded = [&](std::size_t) {
    if (observer.succeeded)
      observer.succeeded(copies[current]);
  };
  each.failed = [&](const fileops::Transfer &, const Error &error) {
    if (observer.failed)
      observer.failed(copies[current], error);
  };
  fileops::TransferOptions options;
  options.trashReplaced = trashReplaced;
  // Through cancelled, the transfer run polls the same flag that the signal handler sets.
  options.cancelled = interrupted;
  context.stopRequested = interrupted; // a large file stops where it is
  // Only the number of failed transfers goes back to the caller.
  return fileops::runTransfers(transfers, fileops::TransferKind::Copy, context, each, options).failed;
}

// Copies in at most two rsync runs: left-to-right, then right-to-left. Each run goes from the
// source root to the target root.
std::size_t runRemoteSyncCopies(SshFolders &folders, const std::vector<SyncCopy> &copies,
                                const std::string &leftRoot, const std::string &rightRoot,
                                const SyncCopyObserver &observer, bool trashReplaced) {
  std::size_t failed = 0;
  for (const bool leftToRight : {true, false}) {
    std::vector<RsyncCopy> batch;
    std::vector<const SyncCopy *> planned;
    for (const SyncCopy &copy : copies)
      if (copy.leftToRight == leftToRight) {
        // The name is what ties a failure that rsync reports back to its planned entry.
        batch.push_back({copy.name, copy.transfer.targetName, copy.transfer.expected});
        planned.push_back(&copy);
      }
    // Once a signal has come, the right-to-left run is not started, and its files are counted
    // neither as failed nor as copied.
    if (batch.empty() || interrupted())
      continue;
    RsyncCopyOptions options;
    options.trashReplaced = trashReplaced;
    options.cancelled = interrupted;
    // Entries are matched by name, so every planned copy with that name in this direction hears of
    // the failure.
    options.failed = [&](const RsyncCopy &c, const Error &error) {
      for (const SyncCopy *p : planned)
        if (p->name == c.name && observer.failed)
          observer.failed(*p, error);
    };
    const Result<fileops::TransferSummary> done = copyWithRsync(
        folders, leftToRight ? leftRoot : rightRoot, leftToRight ? rightRoot : leftRoot, batch, options);
    // When the run itself fails, every planned file of this direction counts as failed.
    if (!done) {
      // Nothing of this direction was copied: every planned file says why.
      for (const SyncCopy *p : planned)
        if (observer.failed)
          observer.failed(*p, done.error());
      failed += planned.size();
      continue;
    }
    failed += done->failed;
    // Success is reported by position, not by name: with done = 3, the first three planned copies
    // are announced.
    for (std::size_t i = 0; i < done->done && observer.succeeded; ++i)
      observer.succeeded(*planned[i]);
  }
  return failed;
}

namespace {

// Returns true, after printing one reason, when the option combination must stop the command. The
// reasons are checked in this order, before any comparison runs.
bool refused(const SyncRequest &request, const SyncCommandOptions &options) {
  const char *why = nullptr;
  if (!request.requested)
    why = "--direction, --dry-run, --yes, --allow-unreadable and --replace-without-trash go with --sync";
  else if (request.dryRun && request.yes)
    why = "--dry-run and --yes exclude each other";
  else if (options.filterGiven)
    why = "--sync plans over all files: --filter cannot be used with it";
  else if (options.reportsGiven)
    why = "--sync writes no report: --csv, --html, --pdf and --content cannot be used with it";
  if (why)
    std::fprintf(stderr, "brisvane-cli: %s\n", why);
  return why != nullptr;
}

} // namespace

// inputs is taken by value because its filter is overwritten for the plan.
int runSyncCommand(ComparisonInputs inputs, const SyncRequest &request, const SyncCommandOptions &options) {
  if (refused(request, options))
    return kSyncBadArguments;
  // The plan must see every row, since rows hidden by a filter would never be marked.
  inputs.filter = DisplayFilter::AllFiles;
  // Progress uses carriage returns and erase-line codes, so it is drawn only on a terminal.
  const bool showProgress = !options.quiet && ::isatty(STDERR_FILENO);

  RunObserver observer;
  if (showProgress)
    observer.progress = [](const RunProgress &progress) {
      if (const std::string text = runProgressText(progress); !text.empty())
        std::fprintf(stderr, "\r%s\033[K", text.c_str());
    };
  Comparison comparison;
  // The same ssh access is kept for the remote copies later on.
  const std::shared_ptr<SshFolders> folders = cliFolderAccess();
  comparison.setFolderAccess(folders);
  const Result<RunOutcome> outcome = comparison.RunComparison(inputs, observer);
  if (showProgress)
    std::fputs("\r\033[K", stderr);
  if (!outcome) {
    std::fprintf(stderr, "%s\n", comparisonErrorText(outcome.error()).c_str());
    return kSyncBadArguments;
  }
  // A comparison that stopped early gets the same status as bad arguments.
  if (*outcome != RunOutcome::Completed) {
    std::fputs("brisvane-cli: the comparison did not finish\n", stderr);
    return kSyncBadArguments;
  }

  // A folder that could not be read looks empty: its files would be
  // planned as missing on that side, and copies could replace files the
  // comparison never saw. Such a plan is shown but not carried out unless
  // the caller says so.
  const bool incomplete = !comparison.unreadableFolders().empty();
  writeUnreadableFolders(comparison.unreadableFolders());
  // Every later normal exit returns done, so an incomplete comparison returns
  // kUnreadableFoldersExit even when all copies succeed.
  const int done = incomplete ? kUnreadableFoldersExit : kSyncDone;

  ComparisonGrid &grid = comparison.grid();
  // Marks the grid rows that syncCopies reads; counts holds the totals for each direction.
  const fileops::SyncCounts counts = fileops::PlanSynchronize(grid, request.files, request.direction);
  const std::string &leftRoot = comparison.LeftRoot();
  const std::string &rightRoot = comparison.RightRoot();
  // An empty plan ends here, before --yes and the remote sides are looked at.
  if (counts.leftToRight + counts.rightToLeft == 0) {
    std::puts("No files to copy");
    return done;
  }
  const std::vector<SyncCopy> copies = syncCopies(grid, leftRoot, rightRoot);
  writeBytes(stdout, fileops::SyncSummaryText(counts, leftRoot, rightRoot));
  std::fputs("\n", stdout);
  for (const SyncCopy &copy : copies) {
    writeBytes(stdout, syncPlanLine(copy));
    std::fputc('\n', stdout);
  }
  // Without --yes, whether or not --dry-run was given, the plan is only printed.
  if (!request.yes) {
    // Standard output is flushed before each message on standard error, so the plan comes first
    // when both go to one place.
    std::fflush(stdout);
    if (!options.quiet)
      std::fputs("brisvane-cli: nothing copied (a dry run); add --yes to copy\n", stderr);
    return done;
  }
  const bool leftRemote = FolderLocation::isSshText(leftRoot), rightRemote = FolderLocation::isSshText(rightRoot);
  // This is checked only after the plan is printed, so a plan between two remote folders can still
  // be shown.
  if (leftRemote && rightRemote) {
    std::fflush(stdout);
    std::fputs("brisvane-cli: nothing copied: copying between two folders on other machines is not available "
               "(one side must be local)\n",
               stderr);
    return kSyncBadArguments;
  }
  // Unlike the case of two remote folders, this returns done rather than an error status.
  if (incomplete && !request.allowUnreadable) {
    std::fflush(stdout);
    std::fputs("brisvane-cli: nothing copied: the comparison is incomplete (add --allow-unreadable to copy "
               "anyway)\n",
               stderr);
    return done;
  }

  std::fflush(stdout);
  // From here an interrupt stops the copies cleanly instead of ending the
  // program inside one and leaving its temporary file.
  catchInterrupts();
  SyncProgress progress(showProgress);
  fileops::FileOpContext context;
  // Byte progress comes only from local copies, because the remote path never uses context.
  context.progress = [&](std::uint64_t bytes) { progress.addBytes(bytes); };
  SyncCopyObserver copyObserver;
  std::size_t copied = 0;
  copyObserver.succeeded = [&](const SyncCopy &) {
    ++copied;
    progress.fileDone();
  };
  copyObserver.failed = [&](const SyncCopy &copy, const Error &error) {
    // Clears the progress line so the error message starts on a clean line.
    progress.clearLine();
    writeBytes(stderr, "Unable to copy file " + copy.transfer.source + "\n  " + describe(error) + "\n");
  };
  const std::size_t failed = leftRemote || rightRemote
                                 ? runRemoteSyncCopies(*folders, copies, leftRoot, rightRoot, copyObserver,
                                                       request.trashReplaced)
                                 : runSyncCopies(copies, context, copyObserver, request.trashReplaced);
  progress.finish();
  if (interrupted()) {
    // copies.size() - copied counts the failed files and the never-started files together.
    std::printf(" Synchronization interrupted: %zu files copied, %zu not\n", copied, copies.size() - copied);
    return interruptedExitCode();
  }
  if (failed == 0) {
    std::puts(" Synchronization complete");
    return done;
  }
  // Any file not reported as failed is counted here as copied.
  std::printf(" %zu files could not be copied (%zu copied)\n", failed, copies.size() - failed);
  return kSyncCopiesFailed;
}

} // namespace brisvane
