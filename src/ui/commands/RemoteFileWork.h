// The window's file commands where a file lies on another machine: each
// command hands its files here and gets the same kind of answer as from the
// local file operations, so its questions, progress and messages stay one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Comparison.h"
#include "engine/Result.h"
#include "fileops/FileOpContext.h"
#include "fileops/TransferFiles.h"
#include "remote/PrivateCopies.h"
#include "remote/RemoteFileFacts.h"
#include "remote/SshFolders.h"
#include "tools/ContentCheck.h"
#include "ui/commands/FileOpTexts.h"

namespace brisvane {

class FileWorkState;

// The window's folders on other machines, one for the whole program: ssh
// asks for a password or passphrase through the askpass companion's window
// (without it, ssh fails rather than wait).
std::shared_ptr<SshFolders> windowSshFolders();

// The host's session and the path there of a remote path; a folder's path
// keeps the closing '/' its text has.
struct RemotePlace {
  std::shared_ptr<SshSession> ssh;
  std::string path;
};
Result<RemotePlace> remotePlaceOf(const std::string &text);

// Whether a path or folder text lies on another machine.
bool onOtherMachine(const std::string &path);

// Copies or moves: locally as ever, through rsync where a side is remote.
fileops::TransferSummary transferFiles(const Comparison &comparison, const std::vector<fileops::Transfer> &transfers,
                                       fileops::TransferKind kind, fileops::FileOpContext &context,
                                       const fileops::TransferObserver &observer,
                                       const fileops::TransferOptions &options);

// Deletes files on another machine into its trash; where it has none the
// context asks whether to delete them for good (declined: Errc::Cancelled).
std::vector<FailedItem> deleteOnOtherMachine(const std::vector<std::string> &paths,
                                             fileops::FileOpContext &context, FileWorkState &state,
                                             std::size_t &deleted);

// Renames a file on another machine; an existing target stays.
Result<void> renameOnOtherMachine(const std::string &from, const std::string &to);

// Whether something is at `path`, here or on another machine (asked there,
// so never on the window's thread). What the host cannot say about counts as
// free, as a name lstat cannot read does here: the search for a free name
// ends, and the copy checks its new name again before it writes.
bool existsAnywhere(const std::string &path);

// The facts of a file on another machine, read there.
Result<FileFacts> factsOnOtherMachine(const std::string &path);

// Sets modification times from 2-second stamps (local or remote files).
struct StampedFile {
  std::string path;
  std::uint32_t stamp = 0;
};
std::vector<FailedItem> setFileTimes(const std::vector<StampedFile> &files);

// The two files of a content tool as local paths: a file on another machine
// becomes a private copy that lives as long as `copies`; a path without a
// file (a root, ending in '/') and a local path stay as they are.
struct LocalPair {
  std::shared_ptr<PrivateCopies> copies;
  std::string left, right;
  std::optional<Error> leftError, rightError; // why a copy could not be made
  bool anyCopy = false;
};
LocalPair localPairFor(const std::string &left, const std::string &right);

// Check Content on local paths or copies.
ContentCheck checkContentAnywhere(const std::string &left, const std::string &right);

} // namespace brisvane
