#include "remote/RemoteFileCommands.h"

#include <cerrno>

#include "fileops/Trash.h"
#include "remote/RemoteShell.h"

namespace brisvane {

namespace {

// The argument words of the scripts: "FIELD\nPATH" splits at the first
// newline (a field never holds one; a path may).
constexpr const char *kSplit = "nl='\n'; ";

// The records every script prints, one per argument, each ending in NUL:
//   T        done
//   M        no such file
//   N        no trash can take it
//   X        the target exists
//   D        a folder, where a file was meant
//   E        not an empty folder, where one was meant
//   F<text>  failed, with what the host said
constexpr const char *kTrashScript = R"sh(t="${XDG_DATA_HOME:-$HOME/.local/share}/Trash"
test -d "$t" || mkdir -p -m 700 "$t" 2>/dev/null
mkdir -p "$t/files" "$t/info" 2>/dev/null
td=$(find "$t/files" -maxdepth 0 -printf %D 2>/dev/null)
now=$(date +%Y-%m-%dT%H:%M:%S)
for a; do
  e=${a%%"$nl"*}; p=${a#*"$nl"}
  if ! test -e "$p" && ! test -L "$p"; then printf 'M\0'; continue; fi
  if test -n "${only_empty:-}" && test -z "$(find "$p" -maxdepth 0 -type d -empty -printf x 2>/dev/null)"; then
    printf 'E\0'; continue; fi
  if test -z "$td" || ! test -w "$t/files" || ! test -w "$t/info" ||
     test "$(find "$p" -maxdepth 0 -printf %D 2>/dev/null)" != "$td"; then printf 'N\0'; continue; fi
  b=${p##*/}; n=$b; i=1; ok=
  while test "$i" -lt 10000; do
    if ! test -e "$t/files/$n" && ! test -L "$t/files/$n" &&
       (set -C; printf '[Trash Info]\nPath=%s\nDeletionDate=%s\n' "$e" "$now" >"$t/info/$n.trashinfo") 2>/dev/null; then
      ok=1; break
    fi
    i=$((i+1)); n="$b.$i"
  done
  if test -z "$ok"; then printf 'N\0'; continue; fi
  if m=$(mv -f -- "$p" "$t/files/$n" 2>&1); then printf 'T\0'
  else rm -f -- "$t/info/$n.trashinfo"; printf 'F%s\0' "$m"; fi
done
)sh";

constexpr const char *kEraseScript = R"sh(for p; do
  if ! test -e "$p" && ! test -L "$p"; then printf 'M\0'
  elif test -d "$p" && ! test -L "$p"; then printf 'D\0'
  elif m=$(rm -f -- "$p" 2>&1); then printf 'T\0'
  else printf 'F%s\0' "$m"; fi
done
)sh";

constexpr const char *kRemoveFolderScript = R"sh(for p; do
  if ! test -e "$p" && ! test -L "$p"; then printf 'M\0'
  elif m=$(rmdir -- "$p" 2>&1); then printf 'T\0'
  else printf 'F%s\0' "$m"; fi
done
)sh";

constexpr const char *kRenameScript = R"sh(if ! test -e "$1" && ! test -L "$1"; then printf 'M\0'
elif test -e "$2" || test -L "$2"; then printf 'X\0'
elif m=$(mv -n -- "$1" "$2" 2>&1); then
  if test -e "$1" || test -L "$1"; then printf 'X\0'; else printf 'T\0'; fi
else printf 'F%s\0' "$m"; fi
)sh";

constexpr const char *kTimesScript = R"sh(for a; do
  s=${a%%"$nl"*}; p=${a#*"$nl"}
  if ! test -e "$p"; then printf 'M\0'
  elif m=$(touch -c -m -d "@$s" -- "$p" 2>&1); then printf 'T\0'
  else printf 'F%s\0' "$m"; fi
done
)sh";

// Runs a script over the arguments; its records, one per argument.
Result<std::vector<std::string>> runRecords(const SshSession &ssh, const std::string &script,
                                            const std::vector<std::string> &arguments, std::size_t expected,
                                            const std::function<bool()> &stop) {
  std::string input;
  for (const std::string &a : arguments) {
    input += a;
    input += '\0';
  }
  Result<SshSession::Answer> done = ssh.answer(perNameCommand(script), stop, input);
  if (!done)
    return std::move(done).error();
  const std::string &output = done->output;
  if (done->result.exitCode == 127 && output.empty())
    return Error(Errc::RemoteToolMissing, ssh.target().display(), "sh, xargs, find or mv, which change files there");
  std::vector<std::string> records;
  std::size_t start = 0;
  for (std::size_t end; (end = output.find('\0', start)) != std::string::npos; start = end + 1)
    records.push_back(output.substr(start, end - start));
  if (records.size() != expected || start != output.size())
    return Error(Errc::ConnectionLost, ssh.target().display());
  return records;
}

Result<void> outcomeOf(const std::string &record, const std::string &path) {
  switch (record.empty() ? '?' : record.front()) {
  case 'T': return {};
  case 'M': return Error::fromErrno(ENOENT, path);
  case 'N': return Error(Errc::NoTrash, path);
  case 'X': return Error::fromErrno(EEXIST, path);
  case 'D': return Error::fromErrno(EISDIR, path);
  case 'E': return Error::fromErrno(ENOTEMPTY, path);
  default: break;
  }
  return hostError(record.size() > 1 ? record.substr(1) : std::string(), path);
}

Result<RemoteOutcomes> outcomes(Result<std::vector<std::string>> records, const std::vector<std::string> &paths) {
  if (!records)
    return std::move(records).error();
  RemoteOutcomes out;
  for (std::size_t i = 0; i < paths.size(); ++i)
    out.push_back(outcomeOf((*records)[i], paths[i]));
  return out;
}

} // namespace

Error hostError(const std::string &said, const std::string &path) {
  std::string words = said;
  while (!words.empty() && (words.back() == '\n' || words.back() == ' '))
    words.pop_back();
  static const std::pair<const char *, int> reasons[] = {
      {"Permission denied", EACCES},          {"No such file or directory", ENOENT},
      {"Operation not permitted", EPERM},     {"Is a directory", EISDIR},
      {"Not a directory", ENOTDIR},           {"File exists", EEXIST},
      {"No space left on device", ENOSPC},    {"Read-only file system", EROFS},
      {"Directory not empty", ENOTEMPTY},     {"Disk quota exceeded", EDQUOT},
      {"Invalid cross-device link", EXDEV},   {"File name too long", ENAMETOOLONG}};
  int code = EIO;
  for (const auto &[text, value] : reasons)
    if (words.find(text) != std::string::npos) {
      code = value;
      break;
    }
  Error error = Error::fromErrno(code, path);
  error.detail = words;
  return error;
}

std::string perNameCommand(const std::string &script) {
  return "LC_ALL=C; export LC_ALL; " +
         shellCommand({"xargs", "-0", "-r", "sh", "-c", std::string(kSplit) + script, "sh"});
}

namespace {

Result<RemoteOutcomes> trashWith(const SshSession &ssh, const std::string &script,
                                 const std::vector<std::string> &paths, const std::function<bool()> &stop) {
  if (paths.empty())
    return RemoteOutcomes{};
  std::vector<std::string> arguments;
  for (const std::string &p : paths)
    arguments.push_back(fileops::encodeTrashPath(p) + '\n' + p);
  return outcomes(runRecords(ssh, script, arguments, paths.size(), stop), paths);
}

} // namespace

Result<RemoteOutcomes> trashOnHost(const SshSession &ssh, const std::vector<std::string> &paths,
                                   const std::function<bool()> &stop) {
  return trashWith(ssh, kTrashScript, paths, stop);
}

Result<RemoteOutcomes> trashEmptyFoldersOnHost(const SshSession &ssh, const std::vector<std::string> &paths) {
  return trashWith(ssh, std::string("only_empty=1\n") + kTrashScript, paths, {});
}

Result<RemoteOutcomes> removeEmptyFoldersOnHost(const SshSession &ssh, const std::vector<std::string> &paths) {
  if (paths.empty())
    return RemoteOutcomes{};
  return outcomes(runRecords(ssh, kRemoveFolderScript, paths, paths.size(), {}), paths);
}

Result<RemoteOutcomes> eraseOnHost(const SshSession &ssh, const std::vector<std::string> &paths,
                                   const std::function<bool()> &stop) {
  if (paths.empty())
    return RemoteOutcomes{};
  return outcomes(runRecords(ssh, kEraseScript, paths, paths.size(), stop), paths);
}

Result<void> renameOnHost(const SshSession &ssh, const std::string &from, const std::string &to) {
  Result<std::vector<std::string>> records = runRecords(ssh, kRenameScript, {from, to}, 1, {});
  if (!records)
    return std::move(records).error();
  Result<void> outcome = outcomeOf(records->front(), from);
  if (!outcome && outcome.error().code == std::errc::file_exists)
    return Error::fromErrno(EEXIST, to);
  return outcome;
}

Result<RemoteOutcomes> setTimesOnHost(const SshSession &ssh, const std::vector<RemoteTime> &files) {
  if (files.empty())
    return RemoteOutcomes{};
  std::vector<std::string> arguments, paths;
  for (const RemoteTime &f : files) {
    arguments.push_back(std::to_string(static_cast<long long>(f.seconds)) + '\n' + f.path);
    paths.push_back(f.path);
  }
  return outcomes(runRecords(ssh, kTimesScript, arguments, files.size(), {}), paths);
}

} // namespace brisvane
