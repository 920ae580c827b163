// Private local copies of files on other machines, for the tools that read
// a file (checksums, the text comparison, version information, images).
// They live in a folder of their own under $XDG_CACHE_HOME/brisvane (mode
// 0700, only ours) that goes away with the object.
#pragma once

#include <memory>
#include <string>

#include "engine/Result.h"
#include "remote/SshFolders.h"

namespace brisvane {

class PrivateCopies {
public:
  // Errc::NotPrivate when the cache folder is someone else's or open to others.
  static Result<std::shared_ptr<PrivateCopies>> create();
  ~PrivateCopies(); // removes the folder with the copies
  PrivateCopies(const PrivateCopies &) = delete;
  PrivateCopies &operator=(const PrivateCopies &) = delete;

  const std::string &folder() const { return folder_; }

  // Copies the file `text` (ssh://…/path) into the folder, under its own
  // name in a folder of its own, and returns the copy's path. The name
  // reaches the host as data; the copy is readable by us only.
  Result<std::string> fetch(SshFolders &folders, const std::string &text);

private:
  explicit PrivateCopies(std::string folder) : folder_(std::move(folder)) {}
  std::string folder_;
  int fetched_ = 0;
};

} // namespace brisvane
