/*
 * Groups transfers by source root and target root, then runs copyWithRsync once per group, in
 * order of first appearance. Per-copy callbacks are mapped back to transfer indexes by name. Each
 * group's counts are added to one summary. For a move, the verified arrivals then have their
 * sources removed, and any removal failure takes that transfer out of the done count.
 */
#include "remote/RemoteTransfers.h"

#include <unistd.h>

#include <cerrno>
#include <map>

#include "remote/FolderLocation.h"
#include "remote/RemoteFileCommands.h"
#include "remote/RsyncCopies.h"

namespace brisvane {

using fileops::Transfer;
using fileops::TransferSummary;

namespace {

// Returns the longest root that is a strict prefix of source, or empty when none is. Example: with
// roots "/a/" and "/a/b/", the source "/a/b/x" gives "/a/b/".
std::string rootOf(const std::vector<std::string> &roots, const std::string &source) {
  std::string best;
  for (const std::string &r : roots)
    if (source.size() > r.size() && source.compare(0, r.size(), r) == 0 && r.size() > best.size())
      best = r;
  return best;
}

// Removes the sources of the moved files; the failures by index.
std::map<std::size_t, Error> removeSources(SshFolders &folders, const std::string &sourceRoot,
                                           const std::vector<std::pair<std::size_t, std::string>> &moved) {
  std::map<std::size_t, Error> failures;
  Result<FolderLocation> source = FolderLocation::parse(sourceRoot);
  if (!source) {
    for (const auto &[index, name] : moved)
      failures.emplace(index, source.error());
    return failures;
  }
  // A local source that is already gone (ENOENT) counts as removed.
  if (!source->isRemote()) {
    for (const auto &[index, name] : moved)
      if (::unlink((source->path() + name).c_str()) != 0 && errno != ENOENT)
        failures.emplace(index, Error::fromErrno(errno, sourceRoot + name));
    return failures;
  }
  const std::shared_ptr<SshSession> ssh = folders.session(source->target());
  std::vector<std::string> paths;
  for (const auto &[index, name] : moved)
    paths.push_back(source->path() + name);
  Result<RemoteOutcomes> trashed = trashOnHost(*ssh, paths);
  if (!trashed) {
    for (const auto &[index, name] : moved)
      failures.emplace(index, trashed.error());
    return failures;
  }
  // noTrash holds positions in moved, not transfer indexes. erase runs parallel to it, so
  // erased[k] belongs to noTrash[k].
  std::vector<std::size_t> noTrash;
  std::vector<std::string> erase;
  for (std::size_t i = 0; i < moved.size(); ++i) {
    const Result<void> &r = (*trashed)[i];
    if (r)
      continue;
    if (r.error().is(Errc::NoTrash)) {
      noTrash.push_back(i);
      erase.push_back(paths[i]);
    } else {
      failures.emplace(moved[i].first, r.error());
    }
  }
  Result<RemoteOutcomes> erased = eraseOnHost(*ssh, erase);
  for (std::size_t k = 0; k < noTrash.size(); ++k) {
    const std::size_t index = moved[noTrash[k]].first;
    if (!erased)
      failures.emplace(index, erased.error());
    else if (!(*erased)[k])
      failures.emplace(index, (*erased)[k].error());
  }
  return failures;
}

} // namespace

bool touchesOtherMachine(const std::vector<Transfer> &transfers) {
  for (const Transfer &t : transfers)
    if (FolderLocation::isSshText(t.source) || FolderLocation::isSshText(t.targetRoot))
      return true;
  return false;
}

TransferSummary runRemoteTransfers(SshFolders &folders, const std::vector<std::string> &sourceRoots,
                                   const std::vector<Transfer> &transfers, fileops::TransferKind kind,
                                   const fileops::TransferObserver &observer, const fileops::TransferOptions &options) {
  TransferSummary summary;
  // Counts every failure once and also counts TargetChanged separately, so each error path of a
  // group goes through here.
  auto fail = [&](std::size_t index, const Error &error) {
    ++summary.failed;
    summary.changed += error.is(Errc::TargetChanged);
    if (observer.failed)
      observer.failed(transfers[index], error);
  };
  // One rsync run per pair of folders, in the order they first appear.
  std::vector<std::pair<std::string, std::string>> pairs;
  std::map<std::pair<std::string, std::string>, std::vector<std::size_t>> members;
  for (std::size_t i = 0; i < transfers.size(); ++i) {
    const std::string root = rootOf(sourceRoots, transfers[i].source);
    const auto key = std::make_pair(root, transfers[i].targetRoot);
    // The map is sorted, so pairs keeps the order in which groups first appear.
    if (!members.count(key))
      pairs.push_back(key);
    members[key].push_back(i);
  }
  for (const auto &key : pairs) {
    const std::vector<std::size_t> &indices = members[key];
    const auto &[sourceRoot, targetRoot] = key;
    // Once cancelled, every later group is counted as not tried, without running rsync.
    if (summary.cancelled || (options.cancelled && options.cancelled())) {
      summary.cancelled = true;
      summary.notTried += indices.size();
      continue;
    }
    if (observer.starting)
      observer.starting(indices.front());
    // The whole group fails with ENOTSUP when its source lies under no root, or when both sides
    // are local or both remote.
    if (sourceRoot.empty() || FolderLocation::isSshText(sourceRoot) == FolderLocation::isSshText(targetRoot)) {
      Error why = Error::fromErrno(ENOTSUP, sourceRoot.empty() ? transfers[indices.front()].source : sourceRoot);
      why.detail = "copies go between a local folder and one on another machine";
      for (std::size_t i : indices)
        fail(i, why);
      continue;
    }
    std::vector<RsyncCopy> copies;
    std::map<std::string, std::size_t> indexOf;
    for (std::size_t i : indices) {
      const Transfer &t = transfers[i];
      // The name is relative to the source root: "/a/b/x" under "/a/b/" gives "x". indexOf turns
      // rsync's callbacks back into transfer indexes.
      copies.push_back({t.source.substr(sourceRoot.size()), t.targetName, t.expected});
      indexOf[copies.back().name] = i;
    }
    std::vector<std::pair<std::size_t, std::string>> arrived;
    // Progress inside a group is reported as before + n, a running total across groups.
    const std::size_t before = summary.done;
    RsyncCopyOptions rsync;
    rsync.trashReplaced = options.trashReplaced;
    rsync.cancelled = options.cancelled;
    rsync.failed = [&](const RsyncCopy &c, const Error &error) { fail(indexOf[c.name], error); };
    rsync.verified = [&](const RsyncCopy &c) { arrived.emplace_back(indexOf[c.name], c.name); };
    rsync.arrived = [&](std::size_t n) {
      if (observer.succeeded)
        observer.succeeded(before + n);
    };
    Result<TransferSummary> done = copyWithRsync(folders, sourceRoot, targetRoot, copies, rsync);
    // An error that stops rsync for the group fails each of the group's transfers with that error.
    if (!done) {
      for (std::size_t i : indices)
        fail(i, done.error());
      continue;
    }
    summary.replaced += done->replaced;
    summary.trashed += done->trashed;
    summary.notTried += done->notTried;
    summary.cancelled = summary.cancelled || done->cancelled;
    // Starts from the verified arrivals. For a move, each source that could not be removed fails
    // its transfer and drops out, so done counts only whole moves.
    std::size_t moved = arrived.size();
    if (kind == fileops::TransferKind::Move)
      for (const auto &[index, error] : removeSources(folders, sourceRoot, arrived)) {
        fail(index, error);
        --moved;
      }
    summary.done += moved;
    if (observer.succeeded)
      observer.succeeded(summary.done);
  }
  return summary;
}

} // namespace brisvane
