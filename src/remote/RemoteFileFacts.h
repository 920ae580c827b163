// What the Properties window shows of a file, read where the file is: on
// this machine by lstat/stat, on another by one find run there.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "engine/Result.h"
#include "remote/SshSession.h"

namespace brisvane {

struct FileFacts {
  unsigned ownMode = 0;  // the entry itself: type and permission bits (S_IF…)
  bool followed = false; // a link whose target exists: what follows is the target's
  unsigned mode = 0;     // type and permission bits
  std::string linkTarget;
  std::int64_t size = 0;
  std::timespec modified{}, accessed{}, changed{};
  unsigned uid = 0, gid = 0;
  std::string user, group; // the names where the file is; empty when it has none
};

// The facts of `path` (absolute on the host); links are read and followed
// as lstat and stat do. ENOENT when there is no such entry. The path reaches
// the host as data.
Result<FileFacts> factsOnHost(const SshSession &ssh, const std::string &path);

} // namespace brisvane
