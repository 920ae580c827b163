// One folder's entries, read once through its descriptor so that every mask
// pass and the subfolder pass reuse the same list, and entries can be stat'ed
// relative to the folder without building their paths. A subfolder is opened
// relative to its parent's descriptor, so no path ever has to fit PATH_MAX.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Result.h"

namespace brisvane {

class FolderListing {
public:
  // File type as the listing reports it (DT_* values of <dirent.h>).
  static constexpr std::uint32_t kNotExamined = ~std::uint32_t{0};
  struct Entry {
    std::uint32_t nameOffset;
    std::uint32_t nameLength;
    unsigned char type;
    std::uint32_t examined = kNotExamined; // its kept status, by examineAll()
  };

  FolderListing() = default;
  ~FolderListing() { close(); }
  FolderListing(const FolderListing &) = delete;
  FolderListing &operator=(const FolderListing &) = delete;

  // Reads all entries but "." and ".." of the folder `folder` inside the open
  // folder `at` (AT_FDCWD: `folder` is a path). Fails with the system's
  // reason that kept it from being opened or read, about `folder` (no
  // entries then). `followLink` allows `folder` to be a symbolic link. The
  // folder stays open until close(), so its subfolders can be opened
  // relative to it.
  Result<void> read(int at, const char *folder, bool followLink);
  void close();
  int fd() const { return fd_; }

  // Closes the folder, remembering which one it was, so that a walk deeper
  // than its descriptor budget can give the descriptor back for a while.
  void park();
  bool parked() const { return parked_; }
  // Opens a parked folder again as ".." of its open subfolder `childFd`;
  // false when that is no longer the same folder (moved meanwhile).
  bool unpark(int childFd);

  const std::vector<Entry> &entries() const { return entries_; }
  std::vector<Entry> &entries() { return entries_; }
  std::string_view name(const Entry &e) const { return {buffer_.get() + e.nameOffset, e.nameLength}; }
  const char *cName(const Entry &e) const { return buffer_.get() + e.nameOffset; }

  // Whether the entry is a real folder (not a link to one); asks the file
  // system only when the listing did not say. Needs the folder still open.
  bool isFolder(Entry &e) const;

  // Status of the entry, following a symbolic link; a dangling or looping
  // link gives its own status. Fails with the system's reason, about the
  // entry's name (ENOENT: it has gone).
  // A kept outcome of examineAll() when there is one.
  Result<void> status(const Entry &e, struct statx &st) const;

  // Examines every entry now and keeps the outcomes for status(): a
  // listing read ahead of its walk is handed over examined. Folders of more
  // than kMaxExamined entries are left as they are.
  static constexpr std::size_t kMaxExamined = 256;
  void examineAll();

private:
  int fd_ = -1;
  bool parked_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  // Left uninitialized: only the pages the records land in are touched.
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::vector<Entry> entries_;
  struct Examined {
    int error; // 0: `status` holds the entry's status
    struct statx status;
  };
  std::vector<Examined> examined_;
};

} // namespace brisvane
