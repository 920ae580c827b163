// One folder's entries, read once through its descriptor so that every mask
// pass and the subfolder pass reuse the same list, and entries can be stat'ed
// relative to the folder without building their paths.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace brisvane {

class FolderListing {
public:
  // File type as the listing reports it (DT_* values of <dirent.h>).
  struct Entry {
    std::uint32_t nameOffset;
    std::uint32_t nameLength;
    unsigned char type;
  };

  FolderListing() = default;
  ~FolderListing() { close(); }
  FolderListing(const FolderListing &) = delete;
  FolderListing &operator=(const FolderListing &) = delete;

  // Reads all entries but "." and ".."; false (and no entries) when the folder
  // cannot be opened or read. `followLink` allows `path` to be a symbolic link.
  bool read(const char *path, bool followLink);
  void close();

  const std::vector<Entry> &entries() const { return entries_; }
  std::vector<Entry> &entries() { return entries_; }
  std::string_view name(const Entry &e) const { return {buffer_.data() + e.nameOffset, e.nameLength}; }
  const char *cName(const Entry &e) const { return buffer_.data() + e.nameOffset; }

  // Whether the entry is a real folder (not a link to one); asks the file
  // system only when the listing did not say. Needs the folder still open.
  bool isFolder(Entry &e) const;

  // Status of the entry, following a symbolic link; a dangling or looping
  // link gives its own status. False when the entry has gone.
  bool status(const Entry &e, struct statx &st) const;

private:
  int fd_ = -1;
  std::vector<char> buffer_;
  std::vector<Entry> entries_;
};

} // namespace brisvane
