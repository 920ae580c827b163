/*
 * Gives the comparison access to folders on SSH hosts. A location text is parsed, the host's
 * shared session is found or made, and one remote command either tests the folder or streams its
 * listing. read feeds the listing output chunk by chunk into a ListingStream and turns exit
 * statuses and ssh errors into thrown Errors. It then hands a complete listing to walkListing, and
 * find's complaints add unreadable folders. Sessions sit in one list guarded by a mutex.
 */
#include "remote/SshFolders.h"

#include "remote/ListingStream.h"
#include "remote/ListingWalk.h"
#include "remote/RemoteShell.h"

namespace brisvane {

namespace {

// read reports errors by throwing, since it returns the unreadable folders rather than a Result.
[[noreturn]] void fail(Error error) { throw ErrorException(std::move(error)); }

// find's complaints about single entries ("find: '/p/x': Permission
// denied"), named as folders of the listing.
std::vector<std::string> complaintsOf(const std::string &errors, const std::string &path,
                                      const std::string &rootText) {
  std::vector<std::string> folders;
  std::size_t start = 0;
  while (start < errors.size()) {
    std::size_t end = errors.find('\n', start);
    if (end == std::string::npos)
      end = errors.size();
    const std::string_view line = std::string_view(errors).substr(start, end - start);
    start = end + 1;
    // Only find's own complaint lines count; one saying a file does not exist names an entry that
    // went away during the listing, not one that could not be read.
    if (line.substr(0, 7) != "find: '" || line.find("No such file or directory") != std::string_view::npos)
      continue;
    // The last "': " ends the name, so a name that itself holds that sequence stays whole.
    const std::size_t close = line.rfind("': ");
    if (close == std::string_view::npos || close < 7)
      continue;
    std::string named(line.substr(7, close - 7));
    // With path "/p", "/p/x" becomes the root text followed by "/x/", so the folder is named in
    // the location's own form.
    if (named.compare(0, path.size(), path) == 0)
      named = rootText + named.substr(path.size());
    if (named.back() != '/')
      named += '/';
    folders.push_back(std::move(named));
  }
  return folders;
}

} // namespace

bool SshFolders::claims(std::string_view text) const { return FolderLocation::isSshText(text); }

std::shared_ptr<SshSession> SshFolders::session(const SshTarget &target) {
  std::lock_guard<std::mutex> held(mutex_);
  // Targets are compared one by one; the returned shared pointer keeps the session alive after the
  // lock is released.
  for (const std::shared_ptr<SshSession> &s : sessions_)
    if (s->target() == target)
      return s;
  sessions_.push_back(std::make_shared<SshSession>(target, settings_));
  return sessions_.back();
}

Result<std::string> SshFolders::checkFolder(const std::string &text) {
  Result<FolderLocation> location = FolderLocation::parse(text);
  if (!location)
    return std::move(location).error();
  const std::shared_ptr<SshSession> ssh = session(location->target());
  Result<ProcessResult> done = ssh->run(shellCommand({"test", "-d", location->path()}), {});
  if (!done)
    return std::move(done).error();
  // 255 is the ssh client's own failure; any other nonzero status comes from test and means there
  // is no folder there.
  if (done->exitCode == 255)
    return ssh->failure(*done, false);
  if (done->exitCode != 0)
    return Error(Errc::FolderMissing, text);
  return location->text();
}

std::vector<std::string> SshFolders::read(Side side, const std::string &root, const ReadOptions &options,
                                          SideRecords &out, ReadProgress &progress) {
  Result<FolderLocation> location = FolderLocation::parse(root);
  if (!location)
    fail(std::move(location).error());
  const std::shared_ptr<SshSession> ssh = session(location->target());
  const std::string host = location->target().display();
  ListingStream listing;
  bool received = false;
  // Asked while the listing runs; either a cancel or the failed flag ends the remote command.
  auto stop = [&] {
    return (progress.cancel && progress.cancel->load(std::memory_order_relaxed)) ||
           progress.failed.load(std::memory_order_relaxed);
  };
  Result<ProcessResult> done = ssh->run(listingCommand(location->path(), listingDepth(options), options.gitignore),
                                        [&](std::string_view chunk) {
                                          // Marks that output began, so a later ssh failure is
                                          // treated as midway.
                                          received = true;
                                          listing.feed(chunk);
                                        },
                                        stop);
  if (!done)
    fail(std::move(done).error());
  if (done->stopped)
    return {}; // cancelled: the run throws the rows away
  if (done->exitCode == 255)
    fail(ssh->failure(*done, received));
  if (done->exitCode == kListingNoFolder)
    fail(Error(Errc::FolderMissing, root));
  // 127 is the status a shell gives for a command it could not find.
  if (done->exitCode == kListingNoGnuFind || done->exitCode == 127)
    fail(Error(Errc::RemoteToolMissing, host, "GNU find (with -printf), which lists the folder there"));
  // A listing cut short or malformed is taken as a lost connection, whatever the status said.
  if (listing.broken() || !listing.complete())
    fail(Error(Errc::ConnectionLost, host));
  std::vector<std::string> unreadable = walkListing(listing, location->text(), side, options, out, progress);
  // A nonzero find status with a complete listing means some entries could not be read; their
  // folders join those walkListing found.
  if (listing.findStatus() != 0)
    for (std::string &folder : complaintsOf(done->errors, location->path(), location->text()))
      unreadable.push_back(std::move(folder));
  return unreadable;
}

} // namespace brisvane
