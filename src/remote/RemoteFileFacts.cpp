/*
 * Reads what an lstat and a stat would give for one path on another machine, through a single
 * shell script run over the SSH session. The path goes to the host, ending in NUL, as the input of
 * the answer call, not as part of the command. The reply is split at each NUL into fields. A lone
 * "M" becomes ENOENT. Thirteen fields are parsed into FileFacts, and any other shape is reported
 * as a missing find (exit 127) or a lost connection.
 */
#include "remote/RemoteFileFacts.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "remote/RemoteFileCommands.h"

namespace brisvane {

namespace {

// M when there is no such entry; else the entry's own type, its target's
// type (N: dangling) and link text, then what stat gives (with -L a
// dangling link gives its own).
constexpr const char *kFactsScript = R"sh(p=$1
if ! test -e "$p" && ! test -L "$p"; then printf 'M\0'; exit 0; fi
find "$p" -maxdepth 0 -printf 'R%y\0%Y\0%l\0%m\0' &&
find -L "$p" -maxdepth 0 -printf '%s\0%T@\0%A@\0%C@\0%m\0%U\0%u\0%G\0%g\0'
)sh";

// Maps find's %y/%Y type letter to S_IF bits. Any other letter, such as N for a dangling link,
// gives 0.
unsigned typeBits(char letter) {
  switch (letter) {
  case 'f': return S_IFREG;
  case 'd': return S_IFDIR;
  case 'l': return S_IFLNK;
  case 'p': return S_IFIFO;
  case 's': return S_IFSOCK;
  case 'c': return S_IFCHR;
  case 'b': return S_IFBLK;
  default: return 0;
  }
}

// find's "%T@": seconds, a dot and up to nine digits.
std::timespec timeOf(const std::string &text) {
  std::timespec t{};
  const std::size_t dot = text.find('.');
  t.tv_sec = static_cast<std::time_t>(std::strtoll(text.substr(0, dot).c_str(), nullptr, 10));
  if (dot != std::string::npos) {
    // Example: "12.5" gives tv_sec 12, and the digits "5" padded to "500000000" give tv_nsec
    // 500000000. Text without a dot sets only tv_sec.
    std::string digits = text.substr(dot + 1, 9);
    digits.resize(9, '0');
    t.tv_nsec = std::strtol(digits.c_str(), nullptr, 10);
  }
  return t;
}

// A name find printed for an id without one is the number itself.
std::string nameOr(const std::string &name, const std::string &id) { return name == id ? std::string() : name; }

} // namespace

Result<FileFacts> factsOnHost(const SshSession &ssh, const std::string &path) {
  std::string input = path;
  input += '\0';
  Result<SshSession::Answer> done = ssh.answer(perNameCommand(kFactsScript), {}, input);
  if (!done)
    return std::move(done).error();
  const std::string &output = done->output;
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t end; (end = output.find('\0', start)) != std::string::npos; start = end + 1)
    fields.push_back(output.substr(start, end - start));
  if (fields.size() == 1 && fields[0] == "M")
    return Error::fromErrno(ENOENT, path);
  // Four fields come from the first find and nine from the second. fields[0] must be 'R' plus
  // exactly one type letter.
  if (fields.size() != 13 || fields[0].size() != 2 || fields[0][0] != 'R')
    return done->result.exitCode == 127 ? Error(Errc::RemoteToolMissing, ssh.target().display(), "find, which reads the file there")
                                 : Error(Errc::ConnectionLost, ssh.target().display());
  FileFacts facts;
  // %m is octal, so "755" becomes 0755.
  const unsigned ownPermissions = static_cast<unsigned>(std::strtoul(fields[3].c_str(), nullptr, 8));
  facts.ownMode = typeBits(fields[0][1]) | ownPermissions;
  facts.linkTarget = fields[2];
  // An empty target type is read as '?' so that fields[1][0] is never indexed. A dangling link's N
  // maps to 0, so followed stays false.
  facts.followed = fields[0][1] == 'l' && typeBits(fields[1].empty() ? '?' : fields[1][0]) != 0;
  facts.size = std::strtoll(fields[4].c_str(), nullptr, 10);
  facts.modified = timeOf(fields[5]);
  facts.accessed = timeOf(fields[6]);
  facts.changed = timeOf(fields[7]);
  const unsigned permissions = static_cast<unsigned>(std::strtoul(fields[8].c_str(), nullptr, 8));
  // Only a followed link takes the target's type bits. A dangling link keeps S_IFLNK from its own
  // entry.
  facts.mode = (facts.followed ? typeBits(fields[1][0]) : facts.ownMode & S_IFMT) | permissions;
  facts.uid = static_cast<unsigned>(std::strtoul(fields[9].c_str(), nullptr, 10));
  // When find prints the number as the name, for example uid "1001" with name "1001", user becomes
  // empty.
  facts.user = nameOr(fields[10], fields[9]);
  facts.gid = static_cast<unsigned>(std::strtoul(fields[11].c_str(), nullptr, 10));
  facts.group = nameOr(fields[12], fields[11]);
  return facts;
}

} // namespace brisvane
