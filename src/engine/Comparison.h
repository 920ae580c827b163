// A comparison of two folder trees from the Compare command to the finished
// rows: validation, roots, histories, reading both sides, pairing, display
// filter and totals, with progress reports and cancel.
//
// The work is split so that a window can run the heavy middle part on a
// worker thread: beginRun / beginReread (caller's thread), buildComparison
// (any thread, touches no session state), install (caller's thread).
// RunComparison and RereadComparison do all three in a row.
#pragma once

#include <atomic>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "engine/ComparisonGrid.h"
#include "engine/FolderAccess.h"
#include "engine/History.h"
#include "engine/ReadSide.h"
#include "engine/Result.h"
#include "engine/RunProgress.h"
#include "engine/Totals.h"

namespace brisvane {

// The main window's inputs of a run.
struct ComparisonInputs {
  std::string leftText;  // folder boxes, as typed
  std::string rightText;
  std::string filespec;  // file specification box
  bool subfolders = true;
  int levelsIndex = 0;
  DisplayFilter filter = DisplayFilter::AllFiles;
  std::string exclude;    // Exclude box: rules separated by ';'
  bool gitignore = false; // "Use .gitignore"
  bool namesIgnoreCase = true; // "Match names ignoring letter case"
};

// A folder whose entries are missing from a comparison because it could
// not be read (no permission, an I/O error).
struct UnreadableFolder {
  Side side = Side::Left;
  std::string path; // full form, ending in '/'
};

// The finished middle part of a run.
struct ComparisonResult {
  bool cancelled = false;
  ComparisonGrid grid;
  Totals totals; // of the finished rows, counted where they were built
  std::vector<UnreadableFolder> unreadable; // left side first, each in walk order
  bool exclusionsUsed = false;
  ExcludedEntries excluded[2]; // by sideNumber - 1
};

enum class RunOutcome { Completed, Cancelled };

// Reads one side's tree (ReadSide; tests put in readers that fail).
using SideReader = std::function<std::vector<std::string>(Side side, const std::string &root,
                                                          const ReadOptions &options, SideRecords &out,
                                                          ReadProgress &progress)>;

class Comparison {
public:
  // The four checks of the folder texts, in order: Errc::NoFolder,
  // FolderMissing (subject: the folder text), SameFolder.
  static Result<void> validateFolders(const std::string &leftText, const std::string &rightText);

  // Folders that are not local paths are checked and read through `access`
  // (none: every folder text is a local path).
  void setFolderAccess(std::shared_ptr<FolderAccess> access) { access_ = std::move(access); }
  // The reader of both sides: the access for the folders it claims, ReadSide
  // for the others.
  SideReader sideReader() const;

  // Validates, fixes the roots, fills an empty file specification with
  // "*.*", records the histories and clears the rows. A failed check
  // changes nothing.
  Result<void> beginRun(ComparisonInputs &inputs, const RunObserver &observer);
  // False when no run has passed validation yet (a re-read does nothing then).
  bool beginReread(const RunObserver &observer);

  // Reads both sides (concurrently), pairs and filters. Pure: reads only its
  // arguments. Whatever ends the work early (out of memory, a reader that
  // throws) comes back as an Error, with both reading threads ended; a
  // failing reader stops the other one.
  static Result<ComparisonResult> buildComparison(const std::string &leftRoot, const std::string &rightRoot,
                                                  const ReadOptions &options, DisplayFilter filter,
                                                  const std::atomic<bool> &cancel, const RunObserver &observer,
                                                  bool cancellable, const SideReader &read = ReadSide);
  // Takes a finished build: its rows, with the totals recounted, or no rows
  // when it was cancelled or failed. Returns how the run ended, or the
  // build's error.
  Result<RunOutcome> install(Result<ComparisonResult> built, const RunObserver &observer);

  // A failed validation or build comes back as its Error; after a failed
  // build the rows are empty, as after a cancelled one.
  Result<RunOutcome> RunComparison(ComparisonInputs &inputs, const RunObserver &observer = {});
  // Does nothing before the first run.
  Result<void> RereadComparison(const ComparisonInputs &inputs, const RunObserver &observer = {});
  // Removes every row; totals and roots stay.
  void ClearGrid();
  // Where the rows a run, a re-read or ClearGrid lets go of are freed (a
  // window hands them to a worker); without one they are freed at once.
  void setRowsRelease(std::function<void(ComparisonGrid)> release) { rowsRelease_ = std::move(release); }

  const std::string &LeftRoot() const { return leftRoot_; }
  const std::string &RightRoot() const { return rightRoot_; }
  History &folderHistory(Side side) { return side == Side::Left ? leftHistory_ : rightHistory_; }
  History &filespecHistory() { return filespecHistory_; }
  History &excludeHistory() { return excludeHistory_; }
  ComparisonGrid &grid() { return grid_; }
  const ComparisonGrid &grid() const { return grid_; }
  Totals &totals() { return totals_; }
  const Totals &totals() const { return totals_; }
  std::atomic<bool> &CancelRequested() { return cancelRequested_; }
  // The folders the last completed run or re-read could not read: the
  // comparison is incomplete when this is not empty.
  const std::vector<UnreadableFolder> &unreadableFolders() const { return unreadable_; }
  // What the exclusions of the last completed run or re-read left out.
  bool exclusionsUsed() const { return exclusionsUsed_; }
  const ExcludedEntries &excludedEntries(Side side) const { return excluded_[side == Side::Left ? 0 : 1]; }

private:
  // validateFolders with the folder access: the roots a run keeps.
  Result<void> checkFolders(const std::string &leftText, const std::string &rightText, std::string &leftRoot,
                            std::string &rightRoot) const;
  void takeRows(ComparisonResult result, const RunObserver &observer);

  std::string leftRoot_, rightRoot_;
  History leftHistory_, rightHistory_, filespecHistory_, excludeHistory_;
  ComparisonGrid grid_;
  Totals totals_;
  std::vector<UnreadableFolder> unreadable_;
  bool exclusionsUsed_ = false;
  ExcludedEntries excluded_[2];
  std::atomic<bool> cancelRequested_{false};
  std::shared_ptr<FolderAccess> access_;
  std::function<void(ComparisonGrid)> rowsRelease_;
};

ReadOptions readOptionsOf(const ComparisonInputs &inputs);

} // namespace brisvane
