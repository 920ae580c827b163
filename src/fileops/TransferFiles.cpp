#include "fileops/TransferFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/PathForm.h"
#include "fileops/FileCopy.h"
#include "fileops/TargetFolder.h"

namespace brisvane::fileops {

namespace {

// The target folder of the transfer before stays open: files of one folder
// follow each other in a command's list, and the folder they go to was
// reached link-free once.
class TargetFolders {
public:
  Result<int> open(const Transfer &transfer) {
    const std::string_view folder = pathPart(transfer.targetName);
    if (fd_.get() >= 0 && root_ == transfer.targetRoot && folder_ == folder)
      return fd_.get();
    fd_ = FolderFd();
    Result<FolderFd> opened = openFolderBeneath(transfer.targetRoot, folder, true);
    if (!opened)
      return opened.error();
    fd_ = std::move(*opened);
    root_ = transfer.targetRoot;
    folder_.assign(folder);
    return fd_.get();
  }

private:
  FolderFd fd_;
  std::string root_, folder_;
};

Result<PutOutcome> transferOne(const Transfer &transfer, TransferKind kind, FileOpContext &context,
                               const TransferOptions &options, TargetFolders &folders) {
  Result<int> folder = folders.open(transfer);
  if (!folder)
    return folder.error();
  PutOptions put;
  put.expected = transfer.expected;
  put.trashReplaced = options.trashReplaced;
  const std::string name(namePart(transfer.targetName));
  const std::string shown = transfer.target();
  return kind == TransferKind::Copy ? copyFileInto(transfer.source, *folder, name, shown, context, put)
                                    : moveFileInto(transfer.source, *folder, name, shown, context, put);
}

} // namespace

TransferSummary runTransfers(const std::vector<Transfer> &transfers, TransferKind kind, FileOpContext &context,
                             const TransferObserver &observer, const TransferOptions &options) {
  TransferSummary summary;
  // What this command has put in place: a later step never replaces it.
  std::set<std::string> written;
  TargetFolders folders;
  for (std::size_t i = 0; i < transfers.size(); ++i) {
    if (options.cancelled && options.cancelled()) {
      summary.cancelled = true;
      summary.notTried = transfers.size() - i;
      break;
    }
    const Transfer &transfer = transfers[i];
    if (observer.starting)
      observer.starting(i);
    const std::string target = transfer.target();
    Result<PutOutcome> done = written.count(target) ? Result<PutOutcome>(Error(Errc::TargetTaken, target))
                                                    : transferOne(transfer, kind, context, options, folders);
    if (done) {
      written.insert(target);
      ++summary.done;
      summary.replaced += done->replaced;
      summary.trashed += done->trashed;
      if (observer.succeeded)
        observer.succeeded(summary.done);
    } else if (done.error().is(Errc::Cancelled)) {
      // Stopped inside this file: its target is as it was.
      summary.cancelled = true;
      summary.notTried = transfers.size() - i;
      break;
    } else {
      ++summary.failed;
      summary.changed += done.error().is(Errc::TargetChanged);
      if (observer.failed)
        observer.failed(transfer, done.error());
    }
  }
  return summary;
}

std::vector<Collision> findCollisions(const std::vector<Transfer> &transfers) {
  std::map<std::string, std::vector<std::size_t>> byTarget;
  for (std::size_t i = 0; i < transfers.size(); ++i)
    byTarget[transfers[i].target()].push_back(i);
  // A target that is also a source: the transfer of that source counts in
  // the collision, at its place in the list.
  for (std::size_t i = 0; i < transfers.size(); ++i)
    if (auto it = byTarget.find(transfers[i].source); it != byTarget.end() && !(it->second.size() == 1 && it->second[0] == i)) {
      std::vector<std::size_t> &list = it->second;
      if (std::find(list.begin(), list.end(), i) == list.end())
        list.insert(std::upper_bound(list.begin(), list.end(), i), i);
    }
  std::vector<Collision> collisions;
  for (auto &[target, list] : byTarget)
    if (list.size() > 1)
      collisions.push_back({target, list});
  std::sort(collisions.begin(), collisions.end(),
            [](const Collision &a, const Collision &b) { return a.transfers.front() < b.transfers.front(); });
  return collisions;
}

namespace {

bool existsOnDisk(const std::string &path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// "x (n).txt": the number goes before the extension; names beginning with a
// dot keep it as their name.
std::string numbered(std::string_view name, int n) {
  const std::string_view folder = pathPart(name);
  const std::string_view base = namePart(name);
  std::size_t dot = base.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0)
    dot = base.size();
  return std::string(folder) + std::string(base.substr(0, dot)) + " (" + std::to_string(n) + ")" +
         std::string(base.substr(dot));
}

} // namespace

std::vector<Transfer> resolveCollisions(std::vector<Transfer> transfers, const std::vector<Collision> &collisions,
                                        CollisionChoice choice, const ExistsCheck &exists) {
  const ExistsCheck there = exists ? exists : ExistsCheck(existsOnDisk);
  std::set<std::string> taken;
  for (const Transfer &t : transfers) {
    taken.insert(t.target());
    taken.insert(t.source);
  }
  std::vector<bool> dropped(transfers.size(), false);
  for (const Collision &collision : collisions) {
    // The first writer keeps the name, unless the target is a source of this
    // command: then every writer gets another name (or is skipped).
    const bool targetIsSource = std::any_of(collision.transfers.begin(), collision.transfers.end(),
                                            [&](std::size_t j) { return transfers[j].source == collision.target; });
    bool first = !targetIsSource;
    for (const std::size_t i : collision.transfers) {
      Transfer &t = transfers[i];
      if (t.target() != collision.target || t.source == collision.target)
        continue; // it writes elsewhere, or onto itself (which fails on its own)
      if (first) {
        first = false;
        continue;
      }
      if (choice == CollisionChoice::Skip) {
        dropped[i] = true;
        continue;
      }
      for (int n = 2;; ++n) {
        const std::string name = numbered(t.targetName, n);
        const std::string path = t.targetRoot + name;
        if (!taken.count(path) && !there(path)) {
          t.targetName = name;
          t.expected = FileState{}; // a new name: nothing may be there when it is written
          taken.insert(path);
          break;
        }
      }
    }
  }
  std::vector<Transfer> kept;
  for (std::size_t i = 0; i < transfers.size(); ++i)
    if (!dropped[i])
      kept.push_back(std::move(transfers[i]));
  return kept;
}

std::string transferName(const std::string &sourceRoot, std::string_view name, FolderStructure structure) {
  std::string path;
  if (structure == FolderStructure::EntireBase) {
    // The root without its drive and the separator after it.
    const std::string drive = std::string(drivePart(sourceRoot)) + "/";
    std::string base = sourceRoot;
    if (const std::size_t at = base.find(drive); at != std::string::npos)
      base.erase(at, drive.size());
    path += base;
    if (!path.empty() && path.back() != '/')
      path += '/';
  }
  if (structure != FolderStructure::None)
    path += pathPart(name);
  path += namePart(name);
  return path;
}

std::string transferFolder(const std::string &destination, const std::string &sourceRoot, std::string_view name,
                           FolderStructure structure) {
  std::string folder = destination;
  if (!folder.empty() && folder.back() != '/')
    folder += '/';
  return folder + std::string(pathPart(transferName(sourceRoot, name, structure)));
}

} // namespace brisvane::fileops
