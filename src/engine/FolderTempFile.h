// A new file made under a temporary name in an open folder, that takes its
// final name in one rename once every byte is on the disk. Until then the
// final name keeps whatever it named before; a file that is dropped (not
// committed) is removed, so a failure leaves nothing behind.
//
//   auto temp = FolderTempFile::create(folderFd, "report.csv", "/data/report.csv");
//   if (!temp) return temp.error();
//   if (auto w = temp->write(bytes); !w) return w;   // the destructor cleans up
//   return temp->commit();
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "engine/Result.h"

namespace brisvane {

class FolderTempFile {
public:
  // Creates ".brisvane-XXXXXX.part" in the folder `folderFd` (duplicated:
  // the caller keeps its own descriptor). When `name` is a regular file
  // there, the new file takes its permission bits and, where the system
  // allows (root), its owner and group; otherwise it gets newFileMode less
  // the umask. `path` is the final file as errors name it.
  // `takeOldMode` false: the caller sets mode and owner itself (a copy takes
  // its source's), so the old file is not looked at.
  static Result<FolderTempFile> create(int folderFd, std::string name, std::string path, mode_t newFileMode = 0666,
                                       bool takeOldMode = true);

  FolderTempFile(FolderTempFile &&other) noexcept;
  FolderTempFile &operator=(FolderTempFile &&other) noexcept;
  FolderTempFile(const FolderTempFile &) = delete;
  FolderTempFile &operator=(const FolderTempFile &) = delete;
  ~FolderTempFile(); // removes the temporary file unless committed

  // Open for writing until commit(); callers may write, fchmod or futimens it.
  int fd() const { return fd_; }
  const std::string &path() const { return path_; }

  Result<void> write(std::string_view bytes);
  // fsync, close, renameat over the final name, then fsync of the folder.
  // On failure the old file is untouched and the temporary one is removed.
  Result<void> commit();

  // The same with the caller's own step in place of the rename (a copy
  // checks its target and keeps a replaced file first), given the folder and
  // the temporary name; `flush` = fsync the file before and the folder after.
  using Placer = std::function<Result<void>(int folder, const std::string &tempName)>;
  Result<void> commitBy(bool flush, const Placer &place);

private:
  FolderTempFile() = default;
  void discard() noexcept;

  int folder_ = -1, fd_ = -1;
  std::string name_, temp_, path_;
};

// Writes every byte to `fd`, going on after short writes and interrupts.
// A failure carries the system's reason (ENOSPC for a write that took
// nothing) about `path`.
Result<void> writeAllBytes(int fd, std::string_view bytes, const std::string &path);

} // namespace brisvane
