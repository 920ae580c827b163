/*
 * Keeps local copies of remote files in a private temporary folder made per object. cacheHome
 * picks the base, create makes the object's folder, and fetch streams one remote file into a fresh
 * numbered subfolder. The destructor deletes them all.
 */
#include "remote/PrivateCopies.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "engine/WholeFileWriter.h"
#include "remote/FolderLocation.h"
#include "remote/PrivateFolder.h"
#include "remote/RemoteFileCommands.h"
#include "remote/RemoteShell.h"

namespace brisvane {

namespace {

// Relative or unset values are ignored: /tmp/.cache is used when HOME is also unusable.
std::string cacheHome() {
  const char *xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/')
    return xdg;
  const char *home = std::getenv("HOME");
  return std::string(home && home[0] == '/' ? home : "/tmp") + "/.cache";
}

} // namespace

Result<std::shared_ptr<PrivateCopies>> PrivateCopies::create() {
  const std::string base = cacheHome();
  std::error_code ignored;
  // Errors are ignored here because privateFolder reports a missing or unsuitable folder.
  std::filesystem::create_directories(base, ignored);
  Result<std::string> mine = privateFolder(base + "/brisvane");
  if (!mine)
    return std::move(mine).error();
  std::string pattern = *mine + "/remote-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr)
    return Error::fromErrno(errno, pattern);
  return std::shared_ptr<PrivateCopies>(new PrivateCopies(pattern));
}

// Every path fetch returned stops existing here.
PrivateCopies::~PrivateCopies() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

Result<std::string> PrivateCopies::fetch(SshFolders &folders, const std::string &text) {
  Result<FolderLocation> location = FolderLocation::parse(text);
  if (!location)
    return std::move(location).error();
  std::string remotePath = location->path();
  if (remotePath.size() > 1 && text.back() != '/')
    remotePath.pop_back(); // the parser makes a folder of every address
  const std::string name = remotePath.substr(remotePath.rfind('/') + 1);
  // A numbered folder per fetch keeps two files of the same name apart.
  const std::string place = folder_ + "/" + std::to_string(++fetched_);
  if (::mkdir(place.c_str(), 0700) != 0)
    return Error::fromErrno(errno, place);
  const std::string copy = place + "/" + (name.empty() ? std::string("file") : name);
  Result<WholeFileWriter> writer = WholeFileWriter::open(copy, 0600);
  if (!writer)
    return std::move(writer).error();
  const std::shared_ptr<SshSession> ssh = folders.session(location->target());
  std::optional<Error> writeError;
  bool received = false;
  Result<ProcessResult> done = ssh->run(
      "LC_ALL=C; export LC_ALL; " + shellCommand({"xargs", "-0", "-r", "cat", "--"}),
      [&](std::string_view chunk) {
        // After the first write error, later chunks are dropped while the command still runs to
        // its end.
        received = true;
        if (!writeError)
          if (Result<void> w = writer->write(chunk); !w)
            writeError = w.error();
      },
      {}, remotePath + '\0');
  if (!done)
    return std::move(done).error();
  // 255 is ssh's own exit code for its failures, checked before the write error and the host's
  // words.
  if (done->exitCode == 255)
    return ssh->failure(*done, received);
  if (writeError)
    return *writeError;
  if (done->exitCode != 0) {
    return hostError(done->errors, text);
  }
  // The copy is committed only after every check above passed.
  if (Result<void> committed = writer->commit(); !committed)
    return committed.error();
  return copy;
}

} // namespace brisvane
