/*
 * Runs one comparison of two folder trees and keeps its outcome in the session. beginRun or
 * beginReread checks and resets state on the caller's thread. buildComparison then reads both
 * sides on two threads, pairs them into a FileTable, populates a grid, filters it and counts
 * totals, touching no member. install hands the result to takeRows, which stores rows, unreadable
 * folders and exclusions and reports Finished. Folder texts claimed by access_ are checked and
 * read through it; other texts go through stat and ReadSide.
 */
#include "engine/Comparison.h"

#include <sys/stat.h>

#include <exception>
#include <thread>
#include <utility>

#include "engine/TextRules.h"

namespace brisvane {

namespace {
// An empty text fails before stat is called; on success `st` holds the device and inode that
// validateFolders compares.
bool isDirectory(const std::string &path, struct stat &st) {
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Callers may pass a default RunObserver, whose progress callback is empty.
void report(const RunObserver &observer, const RunProgress &progress) {
  if (observer.progress)
    observer.progress(progress);
}
} // namespace

// The display filter is not a reading option; callers pass it to buildComparison on its own.
ReadOptions readOptionsOf(const ComparisonInputs &inputs) {
  return ReadOptions{inputs.filespec, inputs.subfolders, inputs.levelsIndex, inputs.exclude, inputs.gitignore,
                     inputs.namesIgnoreCase};
}

// A blank text on either side (after trimming control characters) wins over a missing folder, and
// the left folder is checked before the right one.
Result<void> Comparison::validateFolders(const std::string &leftText, const std::string &rightText) {
  if (trimControl(leftText).empty() || trimControl(rightText).empty())
    return Errc::NoFolder;
  struct stat left {}, right {};
  if (!isDirectory(leftText, left))
    return Error(Errc::FolderMissing, leftText);
  if (!isDirectory(rightText, right))
    return Error(Errc::FolderMissing, rightText);
  // Another spelling ("/a/", a link, a bind mount) of one folder is still
  // one folder: file commands would act on both sides at once.
  if (leftText == rightText || (left.st_dev == right.st_dev && left.st_ino == right.st_ino))
    return Errc::SameFolder;
  return {};
}

// The roots are written only when every check passes, so a failed check leaves the caller's
// strings as they were.
Result<void> Comparison::checkFolders(const std::string &leftText, const std::string &rightText,
                                      std::string &leftRoot, std::string &rightRoot) const {
  const bool leftElsewhere = access_ && access_->claims(leftText);
  const bool rightElsewhere = access_ && access_->claims(rightText);
  if (!leftElsewhere && !rightElsewhere) {
    if (Result<void> valid = validateFolders(leftText, rightText); !valid)
      return valid;
    leftRoot = AddTrailingSeparator(leftText);
    rightRoot = AddTrailingSeparator(rightText);
    return {};
  }
  // At least one side is claimed by the access from here on, so each side is checked on its own
  // terms.
  if (trimControl(leftText).empty() || trimControl(rightText).empty())
    return Errc::NoFolder;
  auto check = [&](const std::string &text, bool elsewhere) -> Result<std::string> {
    if (elsewhere)
      return access_->checkFolder(text);
    struct stat st {};
    if (!isDirectory(text, st))
      return Error(Errc::FolderMissing, text);
    return AddTrailingSeparator(text);
  };
  Result<std::string> left = check(leftText, leftElsewhere);
  if (!left)
    return std::move(left).error();
  Result<std::string> right = check(rightText, rightElsewhere);
  if (!right)
    return std::move(right).error();
  // Only two claimed roots are compared, by the texts checkFolder returned; a claimed and a local
  // root are never reported as the same folder.
  if (leftElsewhere && rightElsewhere && *left == *right)
    return Errc::SameFolder;
  leftRoot = *std::move(left);
  rightRoot = *std::move(right);
  return {};
}

// The lambda holds its own shared_ptr, so the access outlives a later setFolderAccess while a
// worker still reads. It chooses per root at each call.
SideReader Comparison::sideReader() const {
  if (!access_)
    return ReadSide;
  return [access = access_](Side side, const std::string &root, const ReadOptions &options, SideRecords &out,
                            ReadProgress &progress) {
    return access->claims(root) ? access->read(side, root, options, out, progress)
                                : ReadSide(side, root, options, out, progress);
  };
}

// Members change only after checkFolders passes. The default "*.*" is written back into `inputs`,
// so the caller's box and the filespec history both get it. A blank Exclude text is not recorded.
Result<void> Comparison::beginRun(ComparisonInputs &inputs, const RunObserver &observer) {
  std::string leftRoot, rightRoot;
  if (Result<void> valid = checkFolders(inputs.leftText, inputs.rightText, leftRoot, rightRoot); !valid)
    return valid;
  cancelRequested_ = false;
  leftRoot_ = std::move(leftRoot);
  rightRoot_ = std::move(rightRoot);
  if (inputs.filespec.empty())
    inputs.filespec = "*.*";
  report(observer, {.phase = RunPhase::Started, .cancellable = true});
  leftHistory_.push(leftRoot_);
  rightHistory_.push(rightRoot_);
  filespecHistory_.push(inputs.filespec);
  if (!trimControl(inputs.exclude).empty())
    excludeHistory_.push(inputs.exclude);
  ClearGrid();
  return {};
}

// With a release callback the old grid is moved out whole and replaced by an empty one; a grid
// without a table has nothing to hand over.
void Comparison::ClearGrid() {
  if (rowsRelease_ && grid_.table())
    rowsRelease_(std::exchange(grid_, ComparisonGrid()));
  else
    grid_.clear();
}

// The roots are set only by a beginRun that passed its checks. This path reports itself as not
// cancellable.
bool Comparison::beginReread(const RunObserver &observer) {
  if (leftRoot_.empty() || rightRoot_.empty())
    return false;
  cancelRequested_ = false;
  report(observer, {.phase = RunPhase::Started, .cancellable = false});
  ClearGrid();
  return true;
}

// The function-try-block turns any exception, including one rethrown from a reader, into an Error.
Result<ComparisonResult> Comparison::buildComparison(const std::string &leftRoot, const std::string &rightRoot,
                                                     const ReadOptions &options, DisplayFilter filter,
                                                     const std::atomic<bool> &cancel, const RunObserver &observer,
                                                     bool cancellable, const SideReader &read) try {
  ComparisonResult result;
  // A run that cannot be cancelled points readers and populate at this flag, which nothing sets,
  // so cancelRequested_ is ignored.
  static const std::atomic<bool> never{false};
  const std::atomic<bool> &stop = cancellable ? cancel : never;
  auto isCancelled = [&] { return stop.load(std::memory_order_relaxed); };

  ReadProgress progress;
  // Both readers share one ReadProgress: its failed flag is how a failing reader stops the other.
  progress.cancel = &stop;
  progress.report = observer.progress;

  // Both sides are read at once; each reader has its own records, so the
  // table's order does not depend on which one finishes first. Each reader
  // orders its side as soon as it is read, while the other may still read.
  // A reader that fails stops the other one; the right reader's thread is
  // joined however the left one ends.
  SideRecords left, right;
  std::vector<std::string> leftUnreadable, rightUnreadable;
  std::exception_ptr rightFailure;
  {
    // The jthread joins when this block ends, also while the left reader's exception unwinds
    // through it, so no reader is still writing `right` afterwards.
    std::jthread rightReader([&] {
      try {
        rightUnreadable = read(Side::Right, rightRoot, options, right, progress);
        if (!isCancelled() && !progress.failed)
          right.order();
      } catch (...) {
        rightFailure = std::current_exception();
        progress.failed = true;
      }
    });
    try {
      leftUnreadable = read(Side::Left, leftRoot, options, left, progress);
      if (!isCancelled() && !progress.failed)
        left.order();
    } catch (...) {
      // The flag is set before rethrowing so the right reader stops and the join at the block's
      // end does not wait for a full read.
      progress.failed = true;
      throw;
    }
  }
  // An exception from the right reader is stored in its thread and surfaces here, only after the
  // join.
  if (rightFailure)
    std::rethrow_exception(rightFailure);
  result.exclusionsUsed = !trimControl(options.exclude).empty() || options.gitignore;
  result.excluded[0] = std::move(left.excluded);
  result.excluded[1] = std::move(right.excluded);
  // Left folders come first, each side in its reader's order.
  for (const std::string &path : leftUnreadable)
    result.unreadable.push_back({Side::Left, path});
  for (const std::string &path : rightUnreadable)
    result.unreadable.push_back({Side::Right, path});
  // A cancelled result carries unreadable folders and exclusions but no rows; takeRows discards
  // them.
  if (isCancelled()) {
    result.cancelled = true;
    return result;
  }

  // Ordering the table is the first part of populating the grid.
  report(observer, {.phase = RunPhase::Populating});
  // An empty PercentFn makes populate send no percentages.
  PercentFn populating;
  if (observer.progress)
    populating = [&](int percent) { observer.progress({.phase = RunPhase::Populating, .percent = percent}); };
  auto table = std::make_shared<FileTable>();
  table->assign(std::move(left), std::move(right),
                options.namesIgnoreCase ? NameMatching::IgnoreCase : NameMatching::ExactCase);
  // populate returns false when the stop flag is seen; the flag is checked again because it may be
  // set just after populate finishes.
  if (!result.grid.populate(table, &stop, populating) || isCancelled()) {
    result.grid.clear();
    result.cancelled = true;
    return result;
  }
  // Totals are counted after filtering, so they cover only the rows kept.
  result.grid.applyDisplayFilter(filter);
  UpdateTotals(result.grid, result.totals);
  return result;
} catch (...) {
  return errorFromException(std::current_exception());
}

// On cancel the totals keep their previous values while unreadable folders and exclusions are
// wiped. Finished is reported either way, with zero counts after a cancel.
void Comparison::takeRows(ComparisonResult result, const RunObserver &observer) {
  grid_ = std::move(result.grid);
  if (result.cancelled) {
    grid_.clear();
    unreadable_.clear();
    exclusionsUsed_ = false;
    excluded_[0] = excluded_[1] = {};
  } else {
    totals_ = result.totals;
    unreadable_ = std::move(result.unreadable);
    exclusionsUsed_ = result.exclusionsUsed;
    excluded_[0] = std::move(result.excluded[0]);
    excluded_[1] = std::move(result.excluded[1]);
  }
  report(observer, {.phase = RunPhase::Finished,
                    .unreadableFolders = unreadable_.size(),
                    .exclusionsUsed = exclusionsUsed_,
                    .excludedLeft = excluded_[0].count,
                    .excludedRight = excluded_[1].count});
}

// A failed build is installed as a cancelled empty one, so the rows and Finished report match a
// cancel before the error is returned.
Result<RunOutcome> Comparison::install(Result<ComparisonResult> built, const RunObserver &observer) {
  if (!built) {
    ComparisonResult nothing;
    nothing.cancelled = true;
    takeRows(std::move(nothing), observer);
    return std::move(built).error();
  }
  const bool cancelled = built->cancelled;
  takeRows(*std::move(built), observer);
  return cancelled ? RunOutcome::Cancelled : RunOutcome::Completed;
}

Result<RunOutcome> Comparison::RunComparison(ComparisonInputs &inputs, const RunObserver &observer) {
  if (Result<void> started = beginRun(inputs, observer); !started)
    return std::move(started).error();
  return install(buildComparison(leftRoot_, rightRoot_, readOptionsOf(inputs), inputs.filter, cancelRequested_,
                                 observer, true, sideReader()),
                 observer);
}

// Rereading runs uncancellable; the outcome is dropped and only an error comes back.
Result<void> Comparison::RereadComparison(const ComparisonInputs &inputs, const RunObserver &observer) {
  if (!beginReread(observer))
    return {};
  Result<RunOutcome> done = install(buildComparison(leftRoot_, rightRoot_, readOptionsOf(inputs), inputs.filter,
                                                    cancelRequested_, observer, false, sideReader()),
                                    observer);
  if (!done)
    return std::move(done).error();
  return {};
}

} // namespace brisvane
