/*
 * Resolves the window's path texts to host sessions, then sends each command either to the local
 * file operations or to host commands over the one program-wide SshFolders. Answers come back as
 * FailedItem lists, Results or summaries shaped like the local ones. namedAs gives host errors the
 * window's path as their subject, except errors about the host itself. The batch commands send one
 * command per host and match the outcomes back to their inputs by position, in the order the paths
 * were sent.
 */
#include "ui/commands/RemoteFileWork.h"

#include <sys/stat.h>

#include <cerrno>
#include <map>

#include <QCoreApplication>
#include <QFileInfo>

#include "fileops/FileDate.h"
#include "remote/FolderLocation.h"
#include "remote/RemoteFileCommands.h"
#include "remote/RemoteTransfers.h"
#include "ui/app/ProgramFiles.h"
#include "ui/commands/FileWorkProgress.h"

namespace brisvane {

Result<RemotePlace> remotePlaceOf(const std::string &text) {
  Result<FolderLocation> location = FolderLocation::parse(text);
  if (!location)
    return std::move(location).error();
  // The parser makes a folder of it: the file's own path has no "/" at the end.
  std::string path = location->path();
  // A text without a closing '/' whose parsed path gained one loses it again; a text ending in '/'
  // keeps it.
  if (!text.empty() && text.back() != '/' && !path.empty() && path.back() == '/')
    path.pop_back();
  return RemotePlace{windowSshFolders()->session(location->target()), path};
}

namespace {

// The host's error about a file, named as the window names the file.
Error namedAs(Error error, const std::string &text) {
  // ConnectionLost is left out of the host range, so it does get the path as subject, and
  // reasonText then says "the connection to <path> was lost".
  if (!error.is(Errc::ConnectionLost) && error.code.category() == brisvaneCategory() &&
      error.code.value() >= static_cast<int>(Errc::ProgramMissing) &&
      error.code.value() <= static_cast<int>(Errc::RemoteToolMissing))
    return error; // about the host, not the file
  error.subject = text;
  return error;
}

} // namespace

std::shared_ptr<SshFolders> windowSshFolders() {
  // The function-local static is built once, on the first call. The askpass companion is used only
  // if it is executable; otherwise the default SshSettings are used.
  static const std::shared_ptr<SshFolders> folders = [] {
    SshSettings ssh;
    ssh.batch = false;
    ssh.askpass = companionProgram(QCoreApplication::applicationDirPath(), QStringLiteral("brisvane-askpass"))
                      .toStdString();
    if (!QFileInfo(QString::fromStdString(ssh.askpass)).isExecutable())
      ssh = SshSettings{};
    return std::make_shared<SshFolders>(ssh);
  }();
  return folders;
}

bool onOtherMachine(const std::string &path) { return FolderLocation::isSshText(path); }

fileops::TransferSummary transferFiles(const Comparison &comparison, const std::vector<fileops::Transfer> &transfers,
                                       fileops::TransferKind kind, fileops::FileOpContext &context,
                                       const fileops::TransferObserver &observer,
                                       const fileops::TransferOptions &options) {
  // Only transfer lists that touch another machine take the remote path, and that path gets the
  // comparison's two roots instead of the context.
  if (!touchesOtherMachine(transfers))
    return fileops::runTransfers(transfers, kind, context, observer, options);
  return runRemoteTransfers(*windowSshFolders(), {comparison.LeftRoot(), comparison.RightRoot()}, transfers, kind, observer,
                            options);
}

std::vector<FailedItem> deleteOnOtherMachine(const std::vector<std::string> &paths,
                                             fileops::FileOpContext &context, FileWorkState &state,
                                             std::size_t &deleted) {
  std::vector<FailedItem> failures;
  deleted = 0;
  state.total = paths.size();
  // One run of the trash per host (a command deletes on one side only).
  std::vector<std::string> hostPaths;
  // Starts as an error, so the first path that parses decides the session; every host path is sent
  // to that one session.
  Result<RemotePlace> first = Error(Errc::NoFolder);
  for (const std::string &p : paths) {
    Result<RemotePlace> place = remotePlaceOf(p);
    if (!place) {
      // A path that does not parse fails at once and is left out of the host command.
      failures.push_back({p, place.error()});
      continue;
    }
    hostPaths.push_back(place->path);
    if (!first)
      first = std::move(place);
  }
  // If no path parses, only the parse failures are returned, and deleted stays 0.
  if (!first)
    return failures;
  state.setCurrent(paths.front());
  const std::shared_ptr<SshSession> ssh = first->ssh;
  Result<RemoteOutcomes> trashed = trashOnHost(*ssh, hostPaths);
  // A failure of the whole trash command is reported against every path.
  if (!trashed) {
    for (const std::string &p : paths)
      failures.push_back({p, trashed.error()});
    return failures;
  }
  // Where the host has no trash, the same question as for a local file.
  std::vector<std::size_t> erase;
  for (std::size_t i = 0; i < hostPaths.size(); ++i) {
    const Result<void> &r = (*trashed)[i];
    if (r) {
      ++deleted;
    } else if (!r.error().is(Errc::NoTrash)) {
      failures.push_back({paths[i], namedAs(r.error(), paths[i])});
    } else {
      fileops::EraseAnswer answer = fileops::EraseAnswer::Cancel;
      if (context.eraseAll)
        answer = fileops::EraseAnswer::Yes;
      else if (!context.eraseCancelled && context.confirmPermanentDelete)
        answer = context.confirmPermanentDelete(paths[i], false);
      context.eraseAll = context.eraseAll || answer == fileops::EraseAnswer::YesToAll;
      context.eraseCancelled = context.eraseCancelled || answer == fileops::EraseAnswer::Cancel;
      if (answer == fileops::EraseAnswer::Yes || answer == fileops::EraseAnswer::YesToAll)
        erase.push_back(i);
      else
        failures.push_back({paths[i], Error(Errc::Cancelled, paths[i])});
    }
    // done counts the paths examined; the permanent deletions that follow do not move it again.
    state.done = i + 1;
  }
  std::vector<std::string> erasePaths;
  for (std::size_t i : erase)
    erasePaths.push_back(hostPaths[i]);
  Result<RemoteOutcomes> erased = eraseOnHost(*ssh, erasePaths);
  // A failed erase command fails each path chosen for erasing with that one error. Successful
  // erasures add to deleted, which therefore counts trashed plus erased files.
  for (std::size_t k = 0; k < erase.size(); ++k) {
    if (!erased)
      failures.push_back({paths[erase[k]], erased.error()});
    else if (!(*erased)[k])
      failures.push_back({paths[erase[k]], namedAs((*erased)[k].error(), paths[erase[k]])});
    else
      ++deleted;
  }
  return failures;
}

bool existsAnywhere(const std::string &path) {
  if (!onOtherMachine(path)) {
    struct stat info {};
    // lstat does not follow a link, so a dangling link still counts as something at the path.
    return ::lstat(path.c_str(), &info) == 0;
  }
  return static_cast<bool>(factsOnOtherMachine(path));
}

Result<FileFacts> factsOnOtherMachine(const std::string &path) {
  Result<RemotePlace> place = remotePlaceOf(path);
  if (!place)
    return std::move(place).error();
  Result<FileFacts> facts = factsOnHost(*place->ssh, place->path);
  if (!facts)
    return namedAs(std::move(facts).error(), path);
  return facts;
}

Result<void> renameOnOtherMachine(const std::string &from, const std::string &to) {
  Result<RemotePlace> source = remotePlaceOf(from);
  if (!source)
    return std::move(source).error();
  Result<RemotePlace> target = remotePlaceOf(to);
  if (!target)
    return std::move(target).error();
  Result<void> renamed = renameOnHost(*source->ssh, source->path, target->path);
  // When the target exists, the error names the target: renaming a onto an existing b reports b.
  // Any other error names the source.
  if (!renamed)
    return namedAs(renamed.error(), renamed.error().code == std::errc::file_exists ? to : from);
  return {};
}

LocalPair localPairFor(const std::string &left, const std::string &right) {
  // copies starts null and is created only when a remote file needs a copy, so a pair of local
  // paths makes none.
  LocalPair pair{nullptr, left, right, std::nullopt, std::nullopt, false};
  // Iterates over pointers to each side's path and error, so the loop body rewrites the pair in
  // place.
  for (auto [path, error] : {std::pair{&pair.left, &pair.leftError}, std::pair{&pair.right, &pair.rightError}}) {
    if (!onOtherMachine(*path) || path->empty() || path->back() == '/')
      continue;
    if (!pair.copies) {
      Result<std::shared_ptr<PrivateCopies>> made = PrivateCopies::create();
      // A failed creation records the error for this side only, and the next side tries to create
      // the copies again.
      if (!made) {
        *error = made.error();
        continue;
      }
      pair.copies = *made;
    }
    Result<std::string> copy = pair.copies->fetch(*windowSshFolders(), *path);
    if (!copy) {
      *error = copy.error();
      continue;
    }
    *path = *copy;
    pair.anyCopy = true;
  }
  return pair;
}

ContentCheck checkContentAnywhere(const std::string &left, const std::string &right) {
  const LocalPair pair = localPairFor(left, right);
  // The content check runs only when both sides are usable; otherwise each failed side carries its
  // error, and a usable side keeps the value it was built with.
  if (!pair.leftError && !pair.rightError)
    return CheckContent(pair.left, pair.right);
  ContentCheck check{std::uint32_t{0}, std::uint32_t{0}};
  if (pair.leftError)
    check.Left = *pair.leftError;
  if (pair.rightError)
    check.Right = *pair.rightError;
  return check;
}

std::vector<FailedItem> setFileTimes(const std::vector<StampedFile> &files) {
  std::vector<FailedItem> failures;
  // Remote files by host, each host in one command.
  std::map<std::shared_ptr<SshSession>, std::pair<std::vector<RemoteTime>, std::vector<std::string>>> byHost;
  for (const StampedFile &f : files) {
    if (!onOtherMachine(f.path)) {
      // Local files are set one at a time, directly.
      if (Result<void> set = fileops::setFileTimeFromDos(f.path, f.stamp); !set)
        failures.push_back({f.path, set.error()});
      continue;
    }
    Result<RemotePlace> place = remotePlaceOf(f.path);
    const std::optional<std::time_t> seconds = fileops::secondsOfDosStamp(f.stamp);
    if (!place || !seconds) {
      // A stamp that cannot be converted gives EINVAL with the path; a path that does not parse
      // gives its parse error.
      failures.push_back({f.path, place ? Error::fromErrno(EINVAL, f.path) : place.error()});
      continue;
    }
    auto &[times, shown] = byHost[place->ssh];
    times.push_back({place->path, *seconds});
    shown.push_back(f.path);
  }
  for (const auto &[ssh, work] : byHost) {
    const auto &[times, shown] = work;
    // One command per host; its outcomes are matched to `shown` by index, and a failed command
    // fails every file of that host.
    Result<RemoteOutcomes> done = setTimesOnHost(*ssh, times);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (!done)
        failures.push_back({shown[i], done.error()});
      else if (!(*done)[i])
        failures.push_back({shown[i], namedAs((*done)[i].error(), shown[i])});
    }
  }
  return failures;
}

} // namespace brisvane
