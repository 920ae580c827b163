// The file commands that change files on another machine in place: to the
// trash, delete for good, rename, set the modification time. Each is one
// fixed script run by the host's sh; the names reach it as NUL-separated
// data on its standard input (through xargs -0), never in the command line,
// and it answers with one record per file.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "engine/Result.h"
#include "remote/SshSession.h"

namespace brisvane {

// One answer per path, in order: done, or why not. Errc::NoTrash when the
// host has no trash that can take the file (none writable, or on another
// file system than the file); the file is then where it was. A failure of
// the connection or a host without the programs comes back as the whole
// Result's Error.
using RemoteOutcomes = std::vector<Result<void>>;

// Moves the files (absolute paths on the host) into the remote user's trash
// on the file's own mount, freedesktop layout, as the local trash does: the
// home trash, else $topdir/.Trash/$uid or $topdir/.Trash-$uid at the top of
// the file's mount (Path= relative to it there); files/NAME and
// info/NAME.trashinfo with the host's DeletionDate=, NAME made unique. Only
// renames: a trash on another device is passed over. Two runs on the host:
// where the files lie, then the move.
Result<RemoteOutcomes> trashOnHost(const SshSession &ssh, const std::vector<std::string> &paths,
                                   const std::function<bool()> &stop = {});

// Moves empty folders into the trash as trashOnHost moves files; a folder
// that is no longer empty (or no folder) stays: ENOTEMPTY.
Result<RemoteOutcomes> trashEmptyFoldersOnHost(const SshSession &ssh, const std::vector<std::string> &paths);

// Removes empty folders for good (rmdir: a folder with anything in it stays,
// ENOTEMPTY).
Result<RemoteOutcomes> removeEmptyFoldersOnHost(const SshSession &ssh, const std::vector<std::string> &paths);

// Deletes the files for good (files and links only, never a folder's tree:
// EISDIR).
Result<RemoteOutcomes> eraseOnHost(const SshSession &ssh, const std::vector<std::string> &paths,
                                   const std::function<bool()> &stop = {});

// Renames `from` to `to` (both absolute, on the host); an existing `to` is
// never replaced (EEXIST).
Result<void> renameOnHost(const SshSession &ssh, const std::string &from, const std::string &to);

// Sets each file's modification time (links followed, as the listing reads
// them); the access time stays.
struct RemoteTime {
  std::string path;
  std::time_t seconds = 0;
};
Result<RemoteOutcomes> setTimesOnHost(const SshSession &ssh, const std::vector<RemoteTime> &files);

// The command line that runs `script` by sh with the NUL-separated words of
// standard input as its arguments ("$@"), in as few runs as xargs needs.
std::string perNameCommand(const std::string &script);

// The Error for what a program on the host said about one file: the system
// reason its words name (EACCES, ENOENT, ...; EIO when none), with the words
// as the detail.
Error hostError(const std::string &words, const std::string &path);

} // namespace brisvane
