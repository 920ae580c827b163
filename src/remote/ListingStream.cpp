/*
 * Builds the shell script that lists a remote tree and parses the NUL-separated records it prints.
 * listingCommand tries the host's brisvane-cli first and falls back to GNU find; whenever the
 * script gets as far as listing, the stream ends with a Z record holding the status. feed appends
 * each chunk to pending_, and parseRecords takes out every complete record, leaving a partial one
 * for the next chunk. A .gitignore's contents may span chunks, so the bytes still owed are kept
 * between calls.
 */
#include "remote/ListingStream.h"

#include <charconv>

#include "remote/RemoteShell.h"

namespace brisvane {

namespace {

// The mode field is read with base 8. The whole text must be the number: "12" passes, "12x" and ""
// fail.
bool parseInteger(std::string_view text, std::int64_t &out, int base = 10) {
  if (text.empty())
    return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return error == std::errc() && end == text.data() + text.size();
}

// find's %T@: seconds with a fraction, "-" before times before 1970. The
// file table keeps whole seconds rounded down, as a local stat gives them.
bool parseSeconds(std::string_view text, std::int64_t &out) {
  // Rounds toward minus infinity: "12.5" gives 12, "-12.5" gives -12 and then -13, and "-12.0"
  // stays -12 because its fraction is all zeros.
  const std::size_t dot = text.find('.');
  if (!parseInteger(text.substr(0, dot), out))
    return false;
  if (dot == std::string_view::npos)
    return true;
  const std::string_view fraction = text.substr(dot + 1);
  bool nonzero = false;
  for (char c : fraction) {
    if (c < '0' || c > '9')
      return false;
    nonzero = nonzero || c != '0';
  }
  if (nonzero && !text.empty() && text.front() == '-')
    --out;
  return true;
}

} // namespace

std::string listingCommand(const std::string &path, int maxDepth, bool gitignore) {
  const std::string root = shellQuote(path);
  std::string depth = maxDepth > 0 ? " -maxdepth " + std::to_string(maxDepth) : std::string();
  // -L: a link to a file carries its target's size and time (a dangling
  // one its own); every link is pruned, so no linked folder is entered.
  std::string find = "find -L " + root + " -mindepth 1" + depth +
                     " \\( -xtype l -printf 'L%y\\0%s\\0%T@\\0%m\\0%P\\0' -prune \\)"
                     " -o \\( -type d \\( ! -readable -o ! -executable \\) -printf 'U\\0%P\\0' -prune \\)";
  // -false after cat makes this branch fail, so the same .gitignore also reaches the last branch
  // and gets an E record after its G record.
  if (gitignore)
    find += " -o \\( -name .gitignore -type f -readable -printf 'G%s\\0%P\\0' -exec cat -- {} \\; -false \\)";
  find += " -o -printf 'E%y\\0%s\\0%T@\\0%m\\0%P\\0'";
  // The host's brisvane-cli reads the tree as a local comparison does, far
  // faster than find. One that is not there, cannot start (126, 127) or
  // does not know the format (2, before writing anything) leaves it to find.
  std::string cli = "brisvane-cli --list-stream " + std::to_string(kListingFormat);
  if (maxDepth > 0)
    cli += " --depth " + std::to_string(maxDepth);
  if (gitignore)
    cli += " --gitignore";
  cli += " " + root;
  // The script exits 91 when the path is no folder and 92 when find lacks -printf. A root that
  // cannot be read or entered gives a U record with an empty path and status 0 instead of a find
  // run.
  return "LC_ALL=C; export LC_ALL; "
         "test -d " + root + " || exit " + std::to_string(kListingNoFolder) + "; "
         "if command -v brisvane-cli >/dev/null 2>&1; then " + cli + " 2>/dev/null; s=$?; "
         "case $s in 2|126|127) ;; *) exit $s;; esac; fi; "
         "find " + root + " -maxdepth 0 -printf '' 2>/dev/null || exit " + std::to_string(kListingNoGnuFind) + "; "
         "if test -r " + root + " && test -x " + root + "; then " + find + "; s=$?; "
         "else printf 'U\\000\\000'; s=0; fi; printf 'Z%d\\000' \"$s\"";
}

// A field is taken only when its NUL has arrived; on false `at` is unchanged, so the caller can
// wait for more bytes.
bool ListingStream::takeField(std::size_t &at, std::string_view &field) const {
  const std::size_t end = pending_.find('\0', at);
  if (end == std::string::npos)
    return false;
  field = std::string_view(pending_).substr(at, end - at);
  at = end + 1;
  return true;
}

bool ListingStream::feed(std::string_view chunk) {
  if (broken_)
    return false;
  if (complete_) {
    broken_ = !chunk.empty();
    return !broken_;
  }
  pending_.append(chunk);
  if (!parseRecords())
    broken_ = true;
  return !broken_;
}

bool ListingStream::parseRecords() {
  // `at` is the end of the last record wholly taken. Each record is read through its own cursor
  // `next`, and `at` moves only once the record is complete, so a break leaves the partial record
  // in pending_.
  std::size_t at = 0;
  for (;;) {
    // Contents have no terminator and are counted off by size: with 10 bytes owed and 4 pending, 4
    // are appended and the loop breaks with 6 still owed.
    if (pendingGitignore_ > 0 || !gitignorePath_.empty()) {
      const std::size_t take = std::min(pendingGitignore_, pending_.size() - at);
      gitignores_[gitignorePath_].append(pending_, at, take);
      at += take;
      pendingGitignore_ -= take;
      if (pendingGitignore_ > 0)
        break;
      gitignorePath_.clear();
    }
    if (at >= pending_.size())
      break;
    if (complete_)
      return false; // bytes after the end
    std::size_t next = at;
    std::string_view head;
    if (!takeField(next, head))
      break;
    if (head.empty())
      return false;
    const char kind = head.front();
    if (kind == 'Z') {
      std::int64_t status = 0;
      if (!parseInteger(head.substr(1), status))
        return false;
      findStatus_ = static_cast<int>(status);
      complete_ = true;
      at = next;
      continue;
    }
    if (kind == 'U') {
      std::string_view path;
      if (!takeField(next, path))
        break;
      unreadable_.emplace_back(path);
      at = next;
      continue;
    }
    if (kind == 'G') {
      std::string_view path;
      std::int64_t size = 0;
      if (!parseInteger(head.substr(1), size) || size < 0)
        return false;
      if (!takeField(next, path))
        break;
      gitignorePath_.assign(path);
      gitignores_[gitignorePath_].clear();
      pendingGitignore_ = static_cast<std::size_t>(size);
      at = next;
      if (size == 0)
        gitignorePath_.clear();
      continue;
    }
    if ((kind != 'E' && kind != 'L') || head.size() != 2)
      return false;
    std::string_view size, time, mode, path;
    if (!takeField(next, size) || !takeField(next, time) || !takeField(next, mode) || !takeField(next, path))
      break;
    RemoteEntry entry;
    std::int64_t permissions = 0;
    if (!parseInteger(size, entry.size) || !parseSeconds(time, entry.seconds) ||
        !parseInteger(mode, permissions, 8) || path.empty())
      return false;
    entry.type = head[1];
    entry.link = kind == 'L';
    entry.mode = static_cast<std::uint32_t>(permissions);
    // Paths are packed end to end in names_ with no separator. The entry keeps its offset and
    // length there, and baseStart within the path: "a/b.txt" gets baseStart 2.
    entry.pathOffset = static_cast<std::uint32_t>(names_.size());
    entry.pathLength = static_cast<std::uint32_t>(path.size());
    const std::size_t slash = path.rfind('/');
    entry.baseStart = slash == std::string_view::npos ? 0 : static_cast<std::uint32_t>(slash + 1);
    names_.append(path);
    entries_.push_back(entry);
    at = next;
  }
  pending_.erase(0, at);
  return true;
}

} // namespace brisvane
