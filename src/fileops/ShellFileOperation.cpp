/*
 * Carries out move, copy, delete and rename requests given as path lists, trying every item and
 * reporting the first failure. The string overloads split '|'-separated lists, insist on at most
 * one destination and hand over to the vector overload, which checks the operation and runs
 * runOperation. Deletion goes through deleteOne, which tries the trash first and erases for good
 * only as the context's confirmation callback allows. YesToAll and Cancel are recorded in the
 * shared context, so later items of the same command follow them.
 */
#include "fileops/ShellFileOperation.h"

#include <sys/stat.h>

#include <cerrno>

#include "engine/PathForm.h"
#include "fileops/FileCopy.h"
#include "fileops/Trash.h"

namespace brisvane::fileops {

std::vector<std::string> splitPathList(std::string_view text) {
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t bar = text.find('|', start);
    if (bar == std::string_view::npos)
      bar = text.size();
    // An empty piece ends the list: "a||b" yields only "a" and a leading bar yields nothing, while
    // a trailing bar, as in "a|b|", just ends after "b".
    if (bar == start)
      break;
    paths.emplace_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  return paths;
}

namespace {

std::string withoutTrailingSlash(std::string path) {
  // The size check keeps the root "/" intact; "dir//" becomes "dir".
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

Result<void> deleteOne(const std::string &path, FileOpContext &context) {
  const std::string item = withoutTrailingSlash(path);
  if (context.onlyEmptyFolders)
    if (Result<void> empty = holdsOnlyEmptyFolders(item); !empty)
      return empty;
  // Success or any failure other than NoTrash is final; only an item no trash can take goes on to
  // the permanent-delete question.
  Result<void> trashed = moveToTrash(path);
  if (trashed || !trashed.error().is(Errc::NoTrash))
    return trashed;
  if (context.eraseCancelled)
    return Error(Errc::Cancelled, path);
  if (!context.eraseAll) {
    // With no callback the NoTrash error itself is returned, so nothing is erased.
    if (!context.confirmPermanentDelete)
      return trashed;
    struct stat info {};
    // lstat on the slash-less path, so a link to a folder counts as a link, not as a folder.
    const bool folder = ::lstat(item.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    switch (context.confirmPermanentDelete(path, folder)) {
    case EraseAnswer::Yes: break;
    case EraseAnswer::YesToAll: context.eraseAll = true; break;
    case EraseAnswer::No: return Error(Errc::Cancelled, path);
    case EraseAnswer::Cancel: context.eraseCancelled = true; return Error(Errc::Cancelled, path);
    }
  }
  return context.onlyEmptyFolders ? removeEmptyFolders(item) : removeTree(item);
}

// Runs the request; the first failure is its result.
Result<void> runOperation(const std::vector<std::string> &sources, const std::string &destination, int operation,
                          FileOpContext &context) {
  if (operation == FO_RENAME) {
    if (sources.size() != 1 || destination.empty())
      return Error::fromErrno(EINVAL, "rename");
    return renameNoReplace(withoutTrailingSlash(sources.front()), withoutTrailingSlash(destination));
  }

  Result<void> all;
  if (operation == FO_DELETE) {
    // Deleting always goes to the trash: nothing is erased unasked.
    for (const std::string &source : sources)
      keepFirstFailure(all, deleteOne(source, context));
    return all;
  }

  if (destination.empty())
    return Error::fromErrno(EINVAL, "copy without a destination");
  if (Result<void> made = makeFolders(destination); !made)
    return made;
  std::string folder = destination;
  if (folder.back() != '/')
    folder += '/';
  for (const std::string &entry : sources) {
    const std::string source = withoutTrailingSlash(entry);
    // Trimming first makes namePart give the last component: "/src/dir/" into "/dst" targets
    // "/dst/dir".
    const std::string target = folder + std::string(namePart(source));
    keepFirstFailure(all, operation == FO_COPY ? copyEntry(source, target, context) : moveEntry(source, target, context));
  }
  return all;
}

} // namespace

Result<void> ShellFileOperation(const std::vector<std::string> &sources, const std::string &destination,
                                int operation, std::uint16_t flags, FileOpContext &context) {
  if (operation < FO_MOVE || operation > FO_RENAME || sources.empty())
    return Error::fromErrno(EINVAL, "file operation");
  flags &= static_cast<std::uint16_t>(~FOF_WANTMAPPINGHANDLE);
  return runOperation(sources, destination, operation, context);
}

Result<void> ShellFileOperation(std::string_view source, std::string_view destination, int operation,
                                std::uint16_t flags, FileOpContext &context) {
  if (operation < FO_MOVE || operation > FO_RENAME || source.empty())
    return Error::fromErrno(EINVAL, "file operation");
  const std::vector<std::string> destinations = splitPathList(destination);
  if (destinations.size() > 1)
    return Error::fromErrno(EINVAL, std::string(destination)); // one destination folder (or new name) per request
  // No destination becomes an empty string, which runOperation rejects for copy, move and rename
  // but which deletion ignores.
  return ShellFileOperation(splitPathList(source), destinations.empty() ? std::string() : destinations.front(),
                            operation, flags, context);
}

Result<void> ShellFileOperation(std::string_view source, std::string_view destination, int operation,
                                std::uint16_t flags) {
  // A default context has no confirmPermanentDelete, so here an item no trash can take is never
  // erased and its delete fails with NoTrash.
  FileOpContext context;
  return ShellFileOperation(source, destination, operation, flags, context);
}

} // namespace brisvane::fileops
