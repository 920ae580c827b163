// Deleting a list of empty folders, one at a time, so a caller can show how
// far it got and stop between folders. The list is handed over whole, so a
// deleter for folders elsewhere (another machine) can take the same place.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/Error.h"
#include "engine/Result.h"
#include "fileops/FileOpContext.h"

namespace brisvane::fileops {

struct FolderDeleteProgress {
  // Asked before each folder: true stops there.
  std::function<bool()> cancelled;
  // The folder at `index` of the list is about to be deleted.
  std::function<void(std::size_t index, const std::string &path)> starting;
};

struct FailedFolder {
  std::string path;
  Error error; // Errc::Cancelled: kept at the user's word
};

// What a deletion did, in list order.
struct FolderDeletion {
  std::vector<std::string> deleted;
  std::vector<FailedFolder> failures;
  bool cancelled = false; // stopped before the end of the list
};

// Deletes full folder paths in list order.
using EmptyFolderDeleter = std::function<FolderDeletion(const std::vector<std::string> &folders,
                                                        FileOpContext &context, const FolderDeleteProgress &progress)>;

// Goes through the list with `deleteOne`; a folder inside one deleted
// before went with it and is skipped.
FolderDeletion deleteFoldersInOrder(const std::vector<std::string> &folders,
                                    const std::function<Result<void>(const std::string &path)> &deleteOne,
                                    const FolderDeleteProgress &progress);

// Into the trash, each folder only while it holds nothing but empty folders
// (one that got a file since it was listed stays); where no trash can take
// it, the context asks before it is erased.
FolderDeletion deleteEmptyFolders(const std::vector<std::string> &folders, FileOpContext &context,
                                  const FolderDeleteProgress &progress);

// Whether `path` is one of `folders` or lies inside one of them.
bool isOrIsInside(const std::string &path, const std::vector<std::string> &folders);

} // namespace brisvane::fileops
