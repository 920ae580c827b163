// The one way the program writes a whole file (reports, settings, saved
// set-ups, the difference report). What happens depends on what the path
// names:
//  - an open descriptor (/dev/stdout, /dev/stderr, /dev/fd/N,
//    /proc/self/fd/N): the bytes go to that descriptor, where it stands;
//  - a named pipe or a character device (a terminal, /dev/null): it is
//    opened and written, nothing is created or renamed;
//  - a symbolic link (or a chain of them): followed, and the file at its
//    end is replaced as below; the link stays a link;
//  - a regular file or a free name: the bytes go to a temporary file in the
//    same folder, which replaces the file in one rename once they are all on
//    the disk. A failure (disk full, no permission) leaves the old file as it
//    was and nothing behind. The new file keeps the old one's permission
//    bits and, where allowed, its owner; a new name gets newFileMode less
//    the umask.
// A folder is refused (EISDIR), as are a block device and a socket
// (Errc::NotWritable), and an existing file the user may not write (EACCES).
// Errors carry the system's reason and the path.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/FolderTempFile.h"
#include "engine/Result.h"

namespace brisvane {

class WholeFileWriter {
public:
  // Opening a named pipe waits for its reader, as any writer does.
  static Result<WholeFileWriter> open(const std::string &path, mode_t newFileMode = 0666);

  WholeFileWriter(WholeFileWriter &&other) noexcept;
  WholeFileWriter &operator=(WholeFileWriter &&other) noexcept;
  WholeFileWriter(const WholeFileWriter &) = delete;
  WholeFileWriter &operator=(const WholeFileWriter &) = delete;
  ~WholeFileWriter(); // an unfinished replacement leaves the old file as it was

  // True when the bytes go straight to a pipe, a device or a descriptor:
  // what was written there cannot be taken back.
  bool direct() const { return !replacement_; }

  Result<void> write(std::string_view bytes);
  // Puts a replacement in place, or closes a direct target.
  Result<void> commit();

private:
  WholeFileWriter() = default;

  std::optional<FolderTempFile> replacement_;
  int fd_ = -1; // the direct target
  std::string path_;
};

// Writes `bytes` as the whole file `path` through a WholeFileWriter.
Result<void> writeWholeFile(const std::string &path, std::string_view bytes, mode_t newFileMode = 0666);

} // namespace brisvane
