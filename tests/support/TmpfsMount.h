// A small tmpfs mounted on a fresh temporary folder: a second file system
// for cross-device cases. mounted() is false where the process may not
// mount (then the test uses a seam or skips).
#pragma once

#include <sys/mount.h>

#include <filesystem>
#include <string>

#include "support/TempTree.h"

namespace testsupport {

class TmpfsMount {
public:
  explicit TmpfsMount(const std::string &size = "1m") : dir_(testsupport::makeTempDir("mnt-")) {
    mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, ("size=" + size + ",mode=0755").c_str()) == 0;
  }
  ~TmpfsMount() {
    if (mounted_)
      ::umount2(dir_.c_str(), MNT_DETACH);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool mounted() const { return mounted_; }
  std::string path(const std::string &relative = {}) const { return (dir_ / relative).string(); }

private:
  std::filesystem::path dir_;
  bool mounted_ = false;
};

} // namespace testsupport
