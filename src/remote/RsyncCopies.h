// Copies between a local folder and a folder on another machine (either
// way) through rsync over the session's shared SSH connection: the names
// go in a NUL-separated list (--from0 --files-from), times and permission
// bits are kept, each file is written under a temporary name and renamed
// into place by rsync, and names reach the other side as data (-s). A target
// that changed since the comparison is left alone and reported, as for a
// local copy; a replaced local file goes to the trash first.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fileops/TransferFiles.h"
#include "remote/SshFolders.h"

namespace brisvane {

struct RsyncCopy {
  std::string name;       // below the source root
  std::string targetName; // below the target root (another letter case when paired so)
  std::optional<fileops::FileState> expected; // what the comparison showed at the target
};

struct RsyncCopyOptions {
  bool trashReplaced = true; // a replaced file goes to the trash of its own side first
  std::function<void(const RsyncCopy &, const Error &)> failed;
  // Asked often; true ends the copying (rsync drops its unfinished file).
  // What had not arrived then counts as not tried.
  std::function<bool()> cancelled;
  // Each file that arrived whole (its target now as its source), at the end.
  std::function<void(const RsyncCopy &)> verified;
  // The number of files rsync has written so far, as they arrive.
  std::function<void(std::size_t)> arrived;
};

// sourceRoot and targetRoot are canonical roots (ending in '/'); exactly one
// of them is an ssh:// folder. Errors that stop everything (no rsync, no
// connection) come back as the Error; per-file failures go to
// options.failed and are counted in the summary.
Result<fileops::TransferSummary> copyWithRsync(SshFolders &folders, const std::string &sourceRoot,
                                               const std::string &targetRoot, const std::vector<RsyncCopy> &copies,
                                               const RsyncCopyOptions &options);

} // namespace brisvane
