/*
 * Deletes folders one at a time in list order, asking cancelled before each one and calling
 * starting. A folder that lies inside one already deleted is skipped. deleteEmptyFolders puts a
 * single-folder shell delete into that loop.
 */
#include "fileops/EmptyFolderDelete.h"

#include "fileops/ShellFileOperation.h"

namespace brisvane::fileops {

namespace {

std::string withoutTrailingSlash(std::string path) {
  // Trailing slashes are dropped but a lone "/" is kept, so "/a/b/" and "/a/b" compare equal.
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

} // namespace

bool isOrIsInside(const std::string &path, const std::vector<std::string> &folders) {
  const std::string item = withoutTrailingSlash(path);
  for (const std::string &entry : folders) {
    const std::string folder = withoutTrailingSlash(entry);
    // The next character must be a slash: "/a/bc" is not inside "/a/b", and "/x" is inside "/",
    // whose only character is a slash.
    if (item == folder || (item.size() > folder.size() && item.compare(0, folder.size(), folder) == 0 &&
                           (folder.back() == '/' || item[folder.size()] == '/')))
      return true;
  }
  return false;
}

FolderDeletion deleteFoldersInOrder(const std::vector<std::string> &folders,
                                    const std::function<Result<void>(const std::string &path)> &deleteOne,
                                    const FolderDeleteProgress &progress) {
  FolderDeletion outcome;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    if (progress.cancelled && progress.cancelled()) {
      outcome.cancelled = true;
      break;
    }
    const std::string &path = folders[i];
    if (progress.starting)
      progress.starting(i, path);
    // A skipped folder goes into neither list, though starting was already called for it.
    if (isOrIsInside(path, outcome.deleted))
      continue;
    if (Result<void> removed = deleteOne(path))
      outcome.deleted.push_back(path);
    else
      outcome.failures.push_back({path, std::move(removed).error()});
  }
  return outcome;
}

FolderDeletion deleteEmptyFolders(const std::vector<std::string> &folders, FileOpContext &context,
                                  const FolderDeleteProgress &progress) {
  // Set on the caller's context and still set after the call returns.
  context.onlyEmptyFolders = true;
  return deleteFoldersInOrder(
      folders,
      [&context](const std::string &path) {
        return ShellFileOperation(std::vector<std::string>{path}, {}, FO_DELETE, kEmptyFolderDeleteFlags, context);
      },
      progress);
}

} // namespace brisvane::fileops
