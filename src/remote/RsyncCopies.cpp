#include "remote/RsyncCopies.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "engine/LocalTimeCache.h"
#include "fileops/Trash.h"
#include "remote/ListingStream.h"
#include "remote/RemoteShell.h"

namespace brisvane {

namespace {

using fileops::FileState;

// "host:" as rsync's remote-shell syntax wants it ("[v6]:").
std::string rsyncHost(const SshTarget &target) {
  return target.host.find(':') != std::string::npos ? "[" + target.host + "]:" : target.host + ":";
}

// The states of files below a remote root, by name, as the listing reads
// them (links followed): one command for all.
Result<std::map<std::string, FileState>> remoteStates(SshSession &ssh, const std::string &root,
                                                      const std::vector<std::string> &names) {
  std::map<std::string, FileState> states;
  for (const std::string &name : names)
    states[name] = FileState{};
  if (names.empty())
    return states;
  // The names go as data on standard input (any number of them: a command
  // line has a short limit), each with "./" (a name may begin with '-'). A
  // missing file is only named on standard error; it keeps the state of a
  // file that does not exist.
  std::string input;
  for (const std::string &name : names) {
    input += "./" + name;
    input += '\0';
  }
  const std::string command =
      shellCommand({"cd", root}) + " && LC_ALL=C " +
      shellCommand({"xargs", "-0", "-r", "sh", "-c", "find -L \"$@\" -maxdepth 0 -printf 'E%y\\0%s\\0%T@\\0%m\\0%p\\0'",
                    "sh"}) +
      "; printf 'Z0\\000'";
  ListingStream stream;
  bool received = false;
  Result<ProcessResult> done = ssh.run(
      command,
      [&](std::string_view chunk) {
        received = true;
        stream.feed(chunk);
      },
      {}, input);
  if (!done)
    return std::move(done).error();
  if (done->exitCode == 255)
    return ssh.failure(*done, received);
  if (!stream.complete())
    return Error(Errc::ConnectionLost, ssh.target().display());
  LocalTimeCache clock;
  for (const RemoteEntry &e : stream.entries()) {
    const std::string_view path = stream.path(e);
    if (path.substr(0, 2) != "./")
      continue;
    FileState &state = states[std::string(path.substr(2))];
    state.exists = true;
    state.size = e.type == 'd' ? 0 : e.size;
    state.timeKey = clock.localTimeEvenSeconds(static_cast<std::time_t>(e.seconds)).key();
  }
  return states;
}

FileState localState(const std::string &path) { return fileops::stateAt(AT_FDCWD, path); }

// A private file with the names, each ending in NUL.
Result<std::string> writeNameList(const std::vector<const RsyncCopy *> &copies) {
  Result<std::string> folder = sshControlFolder();
  if (!folder)
    return std::move(folder).error();
  std::string path = *folder + "/files-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0)
    return Error::fromErrno(errno, path);
  std::string list;
  for (const RsyncCopy *c : copies) {
    list += c->name;
    list += '\0';
  }
  const char *p = list.data();
  std::size_t left = list.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      ::unlink(path.c_str());
      return Error::fromErrno(e, path);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  ::close(fd);
  return path;
}

std::string lastLine(const std::string &text) {
  std::size_t end = text.find_last_not_of("\r\n ");
  if (end == std::string::npos)
    return {};
  const std::size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

} // namespace

Result<fileops::TransferSummary> copyWithRsync(SshFolders &folders, const std::string &sourceRoot,
                                               const std::string &targetRoot, const std::vector<RsyncCopy> &copies,
                                               const RsyncCopyOptions &options) {
  fileops::TransferSummary summary;
  Result<FolderLocation> source = FolderLocation::parse(sourceRoot);
  if (!source)
    return std::move(source).error();
  Result<FolderLocation> target = FolderLocation::parse(targetRoot);
  if (!target)
    return std::move(target).error();
  const FolderLocation &remote = source->isRemote() ? *source : *target;
  const std::shared_ptr<SshSession> ssh = folders.session(remote.target());
  const std::string host = remote.target().display();
  auto fail = [&](const RsyncCopy &copy, const Error &error) {
    ++summary.failed;
    summary.changed += error.is(Errc::TargetChanged);
    if (options.failed)
      options.failed(copy, error);
  };

  // The targets as they are now, against what the comparison showed.
  std::map<std::string, FileState> now;
  if (target->isRemote()) {
    std::vector<std::string> names;
    for (const RsyncCopy &c : copies)
      names.push_back(c.targetName);
    Result<std::map<std::string, FileState>> states = remoteStates(*ssh, target->path(), names);
    if (!states)
      return std::move(states).error();
    now = *std::move(states);
  } else {
    for (const RsyncCopy &c : copies)
      now[c.targetName] = localState(target->path() + c.targetName);
  }
  std::vector<const RsyncCopy *> sameName, renamed;
  for (const RsyncCopy &c : copies) {
    const FileState &state = now[c.targetName];
    if (c.expected && state != *c.expected) {
      fail(c, Error(Errc::TargetChanged, targetRoot + c.targetName));
      continue;
    }
    if (state.exists && !target->isRemote() && options.trashReplaced) {
      if (Result<void> trashed = fileops::moveToTrash(target->path() + c.targetName); !trashed) {
        fail(c, trashed.error());
        continue;
      }
      ++summary.trashed;
    }
    summary.replaced += state.exists;
    (c.name == c.targetName ? sameName : renamed).push_back(&c);
  }

  Result<std::vector<std::string>> sshWords = ssh->clientWords();
  if (!sshWords)
    return std::move(sshWords).error();
  sshWords->resize(sshWords->size() - 2); // "--" and the host: rsync adds the host
  std::string shell;
  for (const std::string &w : *sshWords)
    shell += (shell.empty() ? "" : " ") + w;
  const std::string remoteHost = rsyncHost(remote.target());
  auto side = [&](const FolderLocation &l, const std::string &below) {
    return l.isRemote() ? remoteHost + l.path() + below : l.path() + below;
  };
  // -s: names reach the other side's rsync as data, never through its shell.
  const std::vector<std::string> common{"rsync", "-s", "-t", "-p", "--copy-links", "-e", shell};
  // rsync names each file it writes on a line of its own (it escapes a
  // newline in a name), which is how the progress counts them.
  std::size_t arrived = 0;
  bool stopped = false;
  auto runRsync = [&](std::vector<std::string> words) -> Result<ProcessResult> {
    words.insert(words.begin() + 1, "--out-format=%n");
    Result<Subprocess> process = Subprocess::start(words, ssh->environment());
    if (!process)
      return std::move(process).error();
    std::string line;
    ProcessResult done = process->finish(
        [&](std::string_view chunk) {
          for (char c : chunk) {
            if (c != '\n') {
              line += c;
              continue;
            }
            if (!line.empty() && line.back() != '/' && options.arrived)
              options.arrived(++arrived);
            line.clear();
          }
        },
        options.cancelled);
    stopped = stopped || done.stopped;
    return done;
  };
  auto checkTool = [&](const ProcessResult &r) -> std::optional<Error> {
    if (r.errors.find("rsync: command not found") != std::string::npos ||
        r.errors.find("rsync: not found") != std::string::npos || r.exitCode == 127)
      return Error(Errc::RemoteToolMissing, host, "rsync, which copies the files there");
    if (r.exitCode == 255 || (r.exitCode == 12 && r.errors.find("connection unexpectedly closed") != std::string::npos &&
                              r.errors.find("Permission denied") != std::string::npos))
      return ssh->failure(r, false);
    return std::nullopt;
  };
  std::string rsyncReason;
  if (!sameName.empty()) {
    Result<std::string> list = writeNameList(sameName);
    if (!list)
      return std::move(list).error();
    std::vector<std::string> words = common;
    words.insert(words.end(), {"--from0", "--files-from=" + *list, "--", side(*source, ""), side(*target, "")});
    Result<ProcessResult> done = runRsync(words);
    ::unlink(list->c_str());
    if (!done)
      return std::move(done).error();
    if (std::optional<Error> e = checkTool(*done); e && !done->stopped)
      return *e;
    rsyncReason = lastLine(done->errors);
  }
  for (const RsyncCopy *c : renamed) {
    if (stopped || (options.cancelled && options.cancelled()))
      break;
    std::vector<std::string> words = common;
    words.insert(words.end(), {"--", side(*source, c->name), side(*target, c->targetName)});
    Result<ProcessResult> done = runRsync(words);
    if (!done)
      return std::move(done).error();
    if (std::optional<Error> e = checkTool(*done); e && !done->stopped)
      return *e;
    if (done->exitCode != 0)
      rsyncReason = lastLine(done->errors);
  }

  // What arrived: each target now as its source, by size and time.
  std::vector<const RsyncCopy *> sent = sameName;
  sent.insert(sent.end(), renamed.begin(), renamed.end());
  std::vector<std::string> sourceNames, targetNames;
  for (const RsyncCopy *c : sent) {
    sourceNames.push_back(c->name);
    targetNames.push_back(c->targetName);
  }
  std::map<std::string, FileState> from, to;
  auto statesOf = [&](const FolderLocation &l, const std::vector<std::string> &names)
      -> Result<std::map<std::string, FileState>> {
    if (l.isRemote())
      return remoteStates(*ssh, l.path(), names);
    std::map<std::string, FileState> states;
    for (const std::string &n : names)
      states[n] = localState(l.path() + n);
    return states;
  };
  Result<std::map<std::string, FileState>> fromStates = statesOf(*source, sourceNames);
  if (!fromStates)
    return std::move(fromStates).error();
  Result<std::map<std::string, FileState>> toStates = statesOf(*target, targetNames);
  if (!toStates)
    return std::move(toStates).error();
  summary.cancelled = stopped || (options.cancelled && options.cancelled());
  for (const RsyncCopy *c : sent) {
    const FileState &a = (*fromStates)[c->name];
    const FileState &b = (*toStates)[c->targetName];
    if (a.exists && a == b) {
      ++summary.done;
      if (options.verified)
        options.verified(*c);
    } else if (summary.cancelled)
      ++summary.notTried;
    else
      fail(*c, Error(Errc::TransferFailed, sourceRoot + c->name, rsyncReason));
  }
  return summary;
}

} // namespace brisvane
