// A small tmpfs mounted on a fresh temporary folder: a second file system
// for cross-device cases. mounted() is false where the process may not
// mount (then the test uses a seam or skips).
#pragma once

#include <sys/mount.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

class TmpfsMount {
public:
  explicit TmpfsMount(const std::string &size = "1m") {
    // Its own folder in the temporary folder (the window tests have no TempTree).
    const char *tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/mnt-XXXXXX";
    if (!::mkdtemp(folder.data()))
      return;
    dir_ = folder;
    mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, ("size=" + size + ",mode=0755").c_str()) == 0;
  }
  ~TmpfsMount() {
    if (mounted_)
      ::umount2(dir_.c_str(), MNT_DETACH);
    std::error_code ec;
    if (!dir_.empty())
      std::filesystem::remove_all(dir_, ec);
  }
  bool mounted() const { return mounted_; }
  std::string path(const std::string &relative = {}) const { return (dir_ / relative).string(); }

private:
  std::filesystem::path dir_;
  bool mounted_ = false;
};

} // namespace testsupport
