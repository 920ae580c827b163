// Copying and moving single entries safely: a copy is written to a temporary
// file in the target folder and renamed into place, so a failed copy leaves
// the old target intact and no partial file behind. A failure names the
// system's reason and the step that failed ("open <path>"); where several
// items are tried, the first failure is reported.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "engine/Result.h"
#include "fileops/FileOpContext.h"
#include "fileops/TargetState.h"

namespace brisvane::fileops {

// How a file takes the place of a target entry.
struct PutOptions {
  // The target must still look as the comparison showed it (Errc::TargetChanged
  // otherwise); without it an existing target is replaced whatever it is.
  std::optional<FileState> expected;
  // A replaced file goes to the trash first (where no trash can take it, the
  // replace goes on).
  bool trashReplaced = false;
  // Flush the new file and its folder before returning.
  bool durable = false;
};

struct PutOutcome {
  bool replaced = false; // an existing entry was there
  bool trashed = false;  // and it went to the trash
};

// Copies the file `source` (or the file a link points to) into the entry
// `name` of the open folder `folder`, through a temporary file in that folder.
// `shownTarget` names the target in errors.
Result<PutOutcome> copyFileInto(const std::string &source, int folder, const std::string &name,
                                const std::string &shownTarget, FileOpContext &context, const PutOptions &options);

// Moves the file or link `source` into the entry `name` of `folder`: a rename
// on one file system, else a durable copy followed by removing the source.
Result<PutOutcome> moveFileInto(const std::string &source, int folder, const std::string &name,
                                const std::string &shownTarget, FileOpContext &context, const PutOptions &options);

// Copies `source` (a file, the file a link points to, or a folder with its
// contents) to exactly `target`, replacing an existing file there. Keeps the
// modification time and permission bits. `durable` flushes the copy to disk
// before returning (a move relies on it before removing its source).
Result<void> copyEntry(const std::string &source, const std::string &target, FileOpContext &context,
                       bool durable = false);

// Moves `source` to exactly `target`: a rename on one file system, else a
// durable copy followed by removing the source.
Result<void> moveEntry(const std::string &source, const std::string &target, FileOpContext &context);

// Renames without ever replacing an existing entry.
Result<void> renameNoReplace(const std::string &source, const std::string &target);

// Removes a file, link or folder tree for good (links are never followed).
Result<void> removeTree(const std::string &path);

// A folder that holds nothing but folders that do the same (ENOTEMPTY names
// the first folder that holds something else).
Result<void> holdsOnlyEmptyFolders(const std::string &path);
// Removes such a folder for good, from the bottom up; a folder that holds
// anything else stays (ENOTEMPTY).
Result<void> removeEmptyFolders(const std::string &path);

// Copies the bytes of `in` to `out` from their current offsets until the end
// of `in`: copy_file_range, then sendfile, then a read/write loop, each used
// when the one before is not offered for this pair of files.
Result<void> copyData(int in, int out, FileOpContext &context);

// Creates a folder and every missing parent.
Result<void> makeFolders(const std::string &path);

// The path of `a` and `b` resolve to the same file (device and inode).
bool sameFile(const std::string &a, const std::string &b);

} // namespace brisvane::fileops
