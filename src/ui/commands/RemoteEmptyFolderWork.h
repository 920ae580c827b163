// Find Empty Folders where the base folder lies on another machine: the
// search runs on the host, and each folder taken goes to the host's trash,
// or, where it has none and the user agrees, is removed for good (rmdir:
// never a folder with anything in it).
#pragma once

#include <string>
#include <vector>

#include "engine/Result.h"
#include "fileops/EmptyFolderDelete.h"
#include "fileops/FileOpContext.h"

namespace brisvane {

// Paths relative to `base` (an ssh:// folder ending in '/').
Result<std::vector<std::string>> findEmptyFoldersOnOtherMachine(const std::string &base);

// Removes one listed folder (an ssh:// path); the context asks about deleting
// for good as for a local folder. Declined: Errc::Cancelled.
Result<void> deleteEmptyFolderOnOtherMachine(const std::string &path, fileops::FileOpContext &context);

// The listed folders one at a time, as the local deleter takes them.
fileops::FolderDeletion deleteEmptyFoldersOnOtherMachine(const std::vector<std::string> &folders,
                                                         fileops::FileOpContext &context,
                                                         const fileops::FolderDeleteProgress &progress);

} // namespace brisvane
