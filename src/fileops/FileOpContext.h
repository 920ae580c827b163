// What a file operation needs from its caller besides the paths: the low-level
// I/O it copies through, where it reports progress, and who answers the
// "delete permanently?" question when no trash can take an item.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Error.h"

namespace brisvane::fileops {

// The system calls a copy moves bytes with. Tests derive from it to make a
// copy fail at a chosen byte (a full disk, a read error).
class CopyIo {
public:
  virtual ~CopyIo() = default;
  virtual ssize_t copyRange(int in, int out, std::size_t count); // copy_file_range
  virtual ssize_t sendFile(int out, int in, std::size_t count);  // sendfile
  virtual ssize_t read(int fd, void *buffer, std::size_t count);
  virtual ssize_t write(int fd, const void *buffer, std::size_t count);

  static CopyIo &system();
};

// The answers to "erase this item for good?".
enum class EraseAnswer { Yes, YesToAll, No, Cancel };

struct FileOpContext {
  CopyIo *io = &CopyIo::system();
  // Bytes written since the last call; called once per chunk of a file.
  std::function<void(std::uint64_t bytes)> progress;
  // Asked after each chunk of a file: a copy stopped there ends with
  // Errc::Cancelled and leaves its target as it was (a stop need not wait
  // for the end of a large file).
  std::function<bool()> stopRequested;
  // Asked for each item no trash can take, naming it and whether it is a
  // folder: only Yes erases that item, YesToAll it and every later one of the
  // command, No keeps it, Cancel keeps it and every later one. Without this
  // callback such an item is never erased and the delete fails.
  std::function<EraseAnswer(const std::string &path, bool folder)> confirmPermanentDelete;
  bool eraseAll = false;       // YesToAll was answered
  bool eraseCancelled = false; // Cancel was answered
  // Delete takes only folders that hold nothing but empty folders (a file
  // put into one since it was listed keeps it).
  bool onlyEmptyFolders = false;
};

} // namespace brisvane::fileops
