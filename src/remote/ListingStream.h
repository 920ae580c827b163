// The listing of a remote tree as one command on the host streams it, and
// the parser of that stream. The host runs its own brisvane-cli where it
// has one that writes this format (ListingWriter), else GNU find; every
// record is made of NUL-terminated fields, so any byte of a name (newlines
// included) arrives as it is:
//   E<type> size mtime mode path   an entry (type as find's %y, following links)
//   L<type> size mtime mode path   a symbolic link (not descended into)
//   U path                         a folder that cannot be read ("" = the root)
//   G<size> path <size bytes>      the contents of a .gitignore file
//   Z<status>                      the end; 0, or find's failure status
// Times are seconds, with or without a fraction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brisvane {

// What the host's script exits with when it cannot list at all.
constexpr int kListingNoFolder = 91;  // the path is not a folder there
constexpr int kListingNoGnuFind = 92; // find there lacks -printf

// The version of the record stream above, as `brisvane-cli --list-stream`
// takes it. A brisvane-cli that does not know it exits 2 without writing,
// and the host lists with find instead.
constexpr int kListingFormat = 1;

// The command line for the host's shell that lists the tree under `path`
// (absolute, ending in '/'): through the host's brisvane-cli when its PATH
// has one that writes this format, else through GNU find; `maxDepth` 0 =
// no limit; with `gitignore` the .gitignore files' contents come along.
std::string listingCommand(const std::string &path, int maxDepth, bool gitignore);

struct RemoteEntry {
  std::uint32_t pathOffset = 0, pathLength = 0; // relative path, in the stream's names
  std::uint32_t baseStart = 0;                  // where the name begins within the path
  char type = 'f';                              // f d l p s c b (l: a dangling link)
  bool link = false;                            // the entry itself is a symbolic link
  std::int64_t size = 0;
  std::int64_t seconds = 0;                     // modification time, rounded down
  std::uint32_t mode = 0;                       // permission bits
};

class ListingStream {
public:
  // Parses what has arrived; false when the stream is not in the expected
  // form (then nothing more is taken).
  bool feed(std::string_view chunk);
  // Whether the end record arrived: only then is the listing whole.
  bool complete() const { return complete_; }
  bool broken() const { return broken_; }
  int findStatus() const { return findStatus_; }
  std::size_t entryCount() const { return entries_.size(); }

  const std::vector<RemoteEntry> &entries() const { return entries_; }
  std::string_view path(const RemoteEntry &e) const { return {names_.data() + e.pathOffset, e.pathLength}; }
  std::string_view name(const RemoteEntry &e) const { return path(e).substr(e.baseStart); }
  const std::vector<std::string> &unreadable() const { return unreadable_; } // relative folder paths
  const std::unordered_map<std::string, std::string> &gitignores() const { return gitignores_; }

private:
  bool parseRecords();
  bool takeField(std::size_t &at, std::string_view &field) const;

  std::string pending_;
  std::size_t pendingGitignore_ = 0; // bytes of a .gitignore still to come
  std::string gitignorePath_;
  std::string names_;
  std::vector<RemoteEntry> entries_;
  std::vector<std::string> unreadable_;
  std::unordered_map<std::string, std::string> gitignores_;
  bool complete_ = false, broken_ = false;
  int findStatus_ = 0;
};

} // namespace brisvane
