#include "remote/RemoteFileCommands.h"

#include <cerrno>
#include <optional>

#include "engine/PathForm.h"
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

// The mount a path lies on, as the mount table says (a bind mount of the
// same file system is a mount of its own): $m, or false where df cannot say.
constexpr const char *kMountOf = R"sh(mnt() { m=$(df --output=target -- "$1" 2>/dev/null) && m=${m#*"$nl"} && test -n "$m"; }
)sh";

// Where each item lies: its real path (the folders' links resolved, as the
// trash must name it) and the top of its mount (without df: the folders
// above while the device stays the same), with the host's local time for
// the .trashinfo:
//   P<stamp> <top length> <real path>
constexpr const char *kTrashPlaceScript = R"sh(now=$(date +%Y-%m-%dT%H:%M:%S); last=
for p; do
  if ! test -e "$p" && ! test -L "$p"; then printf 'M\0'; continue; fi
  d=${p%/*}; b=${p##*/}
  if ! r=$(cd -P "${d:-/}" 2>&1 && pwd -P && printf x); then printf 'F%s\0' "$r"; continue; fi
  r=${r%x}; r=${r%"$nl"}
  if test "$r" != "$last"; then
    last=$r; top=$r; dev=$(find "$r" -maxdepth 0 -printf %D 2>/dev/null)
    if mnt "$r"; then top=$m; dev=; fi
    while test "$top" != / && test -n "$dev"; do
      up=${top%/*}; up=${up:-/}
      test "$(find "$up" -maxdepth 0 -printf %D 2>/dev/null)" = "$dev" || break
      top=$up
    done
  fi
  printf 'P%s %s %s/%s\0' "$now" "${#top}" "${r%/}" "$b"
done
)sh";

// Moves each item into the first trash that takes it: the home trash, then
// $top/.Trash/$uid (where $top/.Trash is a sticky folder, no link), then
// $top/.Trash-$uid. A trash is a folder of ours, no link, made 0700 where
// missing; one on another device or mount than the item is passed over (mv
// would copy). The arguments are length-prefixed fields:
//   "<n1> <n2> <n3> <n4>\n" home .trashinfo, top .trashinfo, top, name in
//   the trash, then the item's path.
constexpr const char *kTrashScript = R"sh(t="${XDG_DATA_HOME:-$HOME/.local/share}/Trash"
test -d "$t" || mkdir -p -m 700 "$t" 2>/dev/null
uid=$(id -u)
# The home trash's mount: a file on it goes to the home trash or nowhere.
h=$t; while test -n "$h" && ! test -e "$h"; do h=${h%/*}; done; h=${h:-/}
hm=; if mnt "$h"; then hm=$m; fi; hd=$(find "$h" -maxdepth 0 -printf %D 2>/dev/null)
take() { f=$(printf "%.${1}sx" "$a"); f=${f%x}; a=${a#"$f"}; }
usable() {
  for u in "$1" "$1/files" "$1/info"; do
    test -d "$u" || mkdir -m 700 "$u" 2>/dev/null
    test -d "$u" && ! test -L "$u" && test -O "$u" && test -w "$u" || return 1
  done
}
into() {
  case "$p/" in "$1"/*) return;; esac
  test -n "$pd" && test "$(find "$1/files" -maxdepth 0 -printf %D 2>/dev/null)" = "$pd" || return
  if mnt "$1/files"; then test "$m" = "$mt" || return; fi
  n=$b; i=1
  while test "$i" -lt 10000; do
    if ! test -e "$1/files/$n" && ! test -L "$1/files/$n"; then
      if test -e "$1/info/$n.trashinfo" || test -L "$1/info/$n.trashinfo"; then :
      elif ! (set -C; umask 077; printf '%s' "$2" >"$1/info/$n.trashinfo") 2>/dev/null; then return
      elif ! m=$(mv -n -T -- "$p" "$1/files/$n" 2>&1); then rm -f -- "$1/info/$n.trashinfo"; r="F$m"; return
      elif ! test -e "$p" && ! test -L "$p"; then r=T; return
      else rm -f -- "$1/info/$n.trashinfo"; fi
    fi
    i=$((i+1)); n="$b.$i"
  done
}
for a; do
  h=${a%%"$nl"*}; a=${a#*"$nl"}
  take "${h%% *}"; hinfo=$f; h=${h#* }
  take "${h%% *}"; tinfo=$f; h=${h#* }
  take "${h%% *}"; mt=$f; top=${f%/}; h=${h#* }
  take "$h"; b=$f; p=$a
  if ! test -e "$p" && ! test -L "$p"; then printf 'M\0'; continue; fi
  if test -n "${only_empty:-}" && test -z "$(find "$p" -maxdepth 0 -type d -empty -printf x 2>/dev/null)"; then
    printf 'E\0'; continue; fi
  pd=$(find "$p" -maxdepth 0 -printf %D 2>/dev/null); r=N
  if usable "$t"; then into "$t" "$hinfo"; fi
  home_only=
  if test -n "$hm"; then test "$mt" = "$hm" && home_only=1
  elif test -n "$hd" && test "$pd" = "$hd"; then home_only=1; fi
  if test "$r" = N && test -z "$home_only" && test -d "$top/.Trash" && ! test -L "$top/.Trash" && test -k "$top/.Trash" &&
     usable "$top/.Trash/$uid"; then into "$top/.Trash/$uid" "$tinfo"; fi
  if test "$r" = N && test -z "$home_only" && usable "$top/.Trash-$uid"; then into "$top/.Trash-$uid" "$tinfo"; fi
  printf '%s\0' "$r"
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

// The P record of the place script: the stamp, the top and the real path.
struct TrashPlace {
  std::string stamp, top, path;
};
std::optional<TrashPlace> trashPlaceOf(const std::string &record) {
  const std::size_t stampEnd = record.find(' ');
  const std::size_t lengthEnd = stampEnd == std::string::npos ? stampEnd : record.find(' ', stampEnd + 1);
  if (record.empty() || record.front() != 'P' || lengthEnd == std::string::npos)
    return std::nullopt;
  TrashPlace place;
  place.stamp = record.substr(1, stampEnd - 1);
  place.path = record.substr(lengthEnd + 1);
  const std::string length = record.substr(stampEnd + 1, lengthEnd - stampEnd - 1);
  if (length.empty() || length.find_first_not_of("0123456789") != std::string::npos || length.size() > 6)
    return std::nullopt;
  const std::size_t topLength = std::stoul(length);
  if (topLength == 0 || topLength > place.path.size())
    return std::nullopt;
  place.top = place.path.substr(0, topLength);
  return place;
}

// Fields the trash script takes apart by their lengths; the last one is
// the rest of the argument.
std::string lengthPrefixed(const std::vector<std::string> &fields, const std::string &rest) {
  std::string head, body;
  for (const std::string &f : fields) {
    head += (head.empty() ? "" : " ") + std::to_string(f.size());
    body += f;
  }
  return head + '\n' + body + rest;
}

Result<RemoteOutcomes> trashWith(const SshSession &ssh, const std::string &script,
                                 const std::vector<std::string> &paths, const std::function<bool()> &stop) {
  if (paths.empty())
    return RemoteOutcomes{};
  // First where each item lies, then the move with .trashinfo texts made here.
  std::vector<std::string> items;
  for (std::string p : paths) {
    while (p.size() > 1 && p.back() == '/')
      p.pop_back(); // a folder's own name, not an empty one
    items.push_back(std::move(p));
  }
  Result<std::vector<std::string>> places =
      runRecords(ssh, std::string(kMountOf) + kTrashPlaceScript, items, items.size(), stop);
  if (!places)
    return std::move(places).error();
  RemoteOutcomes out(paths.size());
  std::vector<std::string> arguments;
  std::vector<std::size_t> moved;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string &record = (*places)[i];
    const std::optional<TrashPlace> place = trashPlaceOf(record);
    if (!place) {
      out[i] = outcomeOf(record.empty() || record.front() == 'P' ? "F" : record, paths[i]);
      continue;
    }
    const std::string name = fileops::trashName(std::string(namePart(place->path)));
    arguments.push_back(lengthPrefixed({fileops::trashInfoText(place->path, {}, place->stamp),
                                        fileops::trashInfoText(place->path, place->top, place->stamp), place->top,
                                        name},
                                       place->path));
    moved.push_back(i);
  }
  if (moved.empty())
    return out;
  Result<std::vector<std::string>> records = runRecords(ssh, kMountOf + script, arguments, moved.size(), stop);
  if (!records)
    return std::move(records).error();
  for (std::size_t k = 0; k < moved.size(); ++k)
    out[moved[k]] = outcomeOf((*records)[k], paths[moved[k]]);
  return out;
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
