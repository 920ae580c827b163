#include "ui/commands/RemoteEmptyFolderWork.h"

#include "remote/RemoteEmptyFolders.h"
#include "remote/RemoteFileCommands.h"
#include "ui/commands/RemoteFileWork.h"

namespace brisvane {

namespace {

// The host's session and the folder's path there, without the closing '/'.
Result<RemotePlace> hostFolder(const std::string &text) {
  Result<RemotePlace> place = remotePlaceOf(text);
  // The size check keeps a root intact: "/data/" becomes "/data", while "/" stays "/".
  if (place && place->path.size() > 1 && place->path.back() == '/')
    place->path.pop_back();
  return place;
}

// A failure of the whole host command passes through unchanged; otherwise only the first outcome
// counts, and the list is expected to be non-empty.
Result<void> only(Result<RemoteOutcomes> outcomes, const std::string &text) {
  if (!outcomes)
    return std::move(outcomes).error();
  if (outcomes->front())
    return {};
  Error error = outcomes->front().error();
  error.subject = text;
  return error;
}

} // namespace

Result<std::vector<std::string>> findEmptyFoldersOnOtherMachine(const std::string &base) {
  Result<RemotePlace> folder = hostFolder(base);
  if (!folder)
    return std::move(folder).error();
  // Adds back the closing '/' that hostFolder removed.
  return findEmptyFoldersOnHost(*folder->ssh, folder->path + '/');
}

Result<void> deleteEmptyFolderOnOtherMachine(const std::string &path, fileops::FileOpContext &context) {
  Result<RemotePlace> folder = hostFolder(path);
  if (!folder)
    return std::move(folder).error();
  Result<void> trashed = only(trashEmptyFoldersOnHost(*folder->ssh, {folder->path}), path);
  // Only NoTrash leads on to the question; a success or any other error is final.
  if (trashed || !trashed.error().is(Errc::NoTrash))
    return trashed;
  // No trash there: the same question as for a local folder.
  fileops::EraseAnswer answer = fileops::EraseAnswer::Cancel;
  // After YesToAll, later folders are removed without asking; after Cancel, no question is asked
  // again and the answer stays Cancel.
  if (context.eraseAll)
    answer = fileops::EraseAnswer::Yes;
  else if (!context.eraseCancelled && context.confirmPermanentDelete)
    answer = context.confirmPermanentDelete(path, true);
  context.eraseAll = context.eraseAll || answer == fileops::EraseAnswer::YesToAll;
  context.eraseCancelled = context.eraseCancelled || answer == fileops::EraseAnswer::Cancel;
  if (answer != fileops::EraseAnswer::Yes && answer != fileops::EraseAnswer::YesToAll)
    return Error(Errc::Cancelled, path);
  return only(removeEmptyFoldersOnHost(*folder->ssh, {folder->path}), path);
}

fileops::FolderDeletion deleteEmptyFoldersOnOtherMachine(const std::vector<std::string> &folders,
                                                         fileops::FileOpContext &context,
                                                         const fileops::FolderDeleteProgress &progress) {
  return fileops::deleteFoldersInOrder(
      folders, [&context](const std::string &path) { return deleteEmptyFolderOnOtherMachine(path, context); },
      progress);
}

} // namespace brisvane
