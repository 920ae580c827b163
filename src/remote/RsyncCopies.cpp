#include "remote/RsyncCopies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <unordered_set>

#include "engine/LocalTimeCache.h"
#include "fileops/Trash.h"
#include "remote/ListingStream.h"
#include "remote/RemoteFileCommands.h"
#include "remote/RemoteShell.h"
#include "remote/WholeFolders.h"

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
Result<std::string> writeNameList(const std::vector<std::string> &names) {
  Result<std::string> folder = sshControlFolder();
  if (!folder)
    return std::move(folder).error();
  std::string path = *folder + "/files-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0)
    return Error::fromErrno(errno, path);
  std::string list;
  for (const std::string &name : names) {
    list += name;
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

// rsync writes a byte it does not print (a newline, a control character, a
// byte the locale does not show) as "\#ooo" in octal, and a backslash that
// would read as such as "\#134"; this gives the name back.
std::string unescapedName(std::string_view line) {
  std::string name;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 4 < line.size() && line[i + 1] == '#' && line[i + 2] >= '0' && line[i + 2] <= '3' &&
        line[i + 3] >= '0' && line[i + 3] <= '7' && line[i + 4] >= '0' && line[i + 4] <= '7') {
      name += static_cast<char>((line[i + 2] - '0') * 64 + (line[i + 3] - '0') * 8 + (line[i + 4] - '0'));
      i += 4;
    } else {
      name += line[i];
    }
  }
  return name;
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

  // Local folders whose files all go to where the target has nothing go to
  // rsync whole, and the target is asked about the folder only: when it is
  // missing there, so is every file below it.
  std::vector<std::string> wholeFolders;
  if (target->isRemote()) {
    std::vector<std::string> eligible;
    for (const RsyncCopy &c : copies)
      if (c.name == c.targetName && (!c.expected || !c.expected->exists))
        eligible.push_back(c.name);
    wholeFolders = foldersCopiedWhole(source->path(), eligible);
  }

  // The targets as they are now, against what the comparison showed.
  std::map<std::string, FileState> now;
  if (target->isRemote()) {
    std::vector<std::string> names = wholeFolders;
    for (const RsyncCopy &c : copies)
      if (!liesBelowOneOf(c.targetName, wholeFolders))
        names.push_back(c.targetName);
    Result<std::map<std::string, FileState>> states = remoteStates(*ssh, target->path(), names);
    if (!states)
      return std::move(states).error();
    now = *std::move(states);
    // A folder that is there by now is copied file by file, each checked.
    std::vector<std::string> present;
    std::erase_if(wholeFolders, [&](const std::string &f) {
      if (!now[f].exists)
        return false;
      present.push_back(f);
      return true;
    });
    if (!present.empty()) {
      std::vector<std::string> below;
      for (const RsyncCopy &c : copies)
        if (liesBelowOneOf(c.targetName, present))
          below.push_back(c.targetName);
      Result<std::map<std::string, FileState>> more = remoteStates(*ssh, target->path(), below);
      if (!more)
        return std::move(more).error();
      now.merge(*more);
    }
  } else {
    for (const RsyncCopy &c : copies)
      now[c.targetName] = localState(target->path() + c.targetName);
  }
  // Files a copy replaces on the host go to the host's trash first, all in
  // one run: rsync itself would overwrite them.
  std::map<const RsyncCopy *, Result<void>> trashedOnHost;
  if (target->isRemote() && options.trashReplaced) {
    std::vector<const RsyncCopy *> replaced;
    std::vector<std::string> paths;
    for (const RsyncCopy &c : copies) {
      const FileState &state = now[c.targetName];
      if (state.exists && !liesBelowOneOf(c.name, wholeFolders) && (!c.expected || state == *c.expected)) {
        replaced.push_back(&c);
        paths.push_back(target->path() + c.targetName);
      }
    }
    if (!paths.empty()) {
      Result<RemoteOutcomes> trashed = trashOnHost(*ssh, paths, options.cancelled);
      if (!trashed)
        return std::move(trashed).error();
      for (std::size_t i = 0; i < replaced.size(); ++i)
        trashedOnHost.emplace(replaced[i], std::move((*trashed)[i]));
    }
  }
  std::vector<const RsyncCopy *> listed, renamed;
  std::vector<std::string> list = wholeFolders;
  for (const RsyncCopy &c : copies) {
    if (liesBelowOneOf(c.name, wholeFolders)) {
      listed.push_back(&c);
      continue;
    }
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
    if (const auto t = trashedOnHost.find(&c); t != trashedOnHost.end()) {
      if (!t->second) {
        fail(c, t->second.error());
        continue;
      }
      ++summary.trashed;
    }
    summary.replaced += state.exists;
    if (c.name != c.targetName) {
      renamed.push_back(&c);
      continue;
    }
    listed.push_back(&c);
    // With recursion on, a name that became a folder since the comparison
    // would bring all of it: it stays out and is reported as not copied.
    struct stat info {};
    if (wholeFolders.empty() || source->isRemote() || ::stat((source->path() + c.name).c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode))
      list.push_back(c.name);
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
  // rsync names each file it writes on a line of its own, which is how the
  // progress counts them; the names of the listed run are kept.
  std::size_t arrived = 0;
  bool stopped = false;
  std::unordered_set<std::string> written;
  auto runRsync = [&](std::vector<std::string> words, bool keepNames) -> Result<ProcessResult> {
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
            if (!line.empty() && line.back() != '/') {
              if (keepNames)
                written.insert(unescapedName(line));
              if (options.arrived)
                options.arrived(++arrived);
            }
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
  // Whether rsync said it copied everything it wrote without an error: then
  // each file it named arrived whole.
  bool listedClean = false;
  if (!list.empty()) {
    Result<std::string> listFile = writeNameList(list);
    if (!listFile)
      return std::move(listFile).error();
    std::vector<std::string> words = common;
    if (!wholeFolders.empty())
      words.push_back("-r");
    words.insert(words.end(), {"--from0", "--files-from=" + *listFile, "--", side(*source, ""), side(*target, "")});
    Result<ProcessResult> done = runRsync(words, true);
    ::unlink(listFile->c_str());
    if (!done)
      return std::move(done).error();
    if (std::optional<Error> e = checkTool(*done); e && !done->stopped)
      return *e;
    rsyncReason = lastLine(done->errors);
    listedClean = done->exitCode == 0 && !done->stopped;
  }
  for (const RsyncCopy *c : renamed) {
    if (stopped || (options.cancelled && options.cancelled()))
      break;
    std::vector<std::string> words = common;
    words.insert(words.end(), {"--", side(*source, c->name), side(*target, c->targetName)});
    Result<ProcessResult> done = runRsync(words, false);
    if (!done)
      return std::move(done).error();
    if (std::optional<Error> e = checkTool(*done); e && !done->stopped)
      return *e;
    if (done->exitCode != 0)
      rsyncReason = lastLine(done->errors);
  }

  // What arrived: what rsync named in a run without errors, and otherwise
  // each target now as its source, by size and time.
  summary.cancelled = stopped || (options.cancelled && options.cancelled());
  std::vector<const RsyncCopy *> unsure = renamed;
  for (const RsyncCopy *c : listed) {
    if (listedClean && written.count(c->name)) {
      ++summary.done;
      if (options.verified)
        options.verified(*c);
    } else {
      unsure.push_back(c);
    }
  }
  std::vector<std::string> sourceNames, targetNames;
  for (const RsyncCopy *c : unsure) {
    sourceNames.push_back(c->name);
    targetNames.push_back(c->targetName);
  }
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
  for (const RsyncCopy *c : unsure) {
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
