// Runs a stretch of a test with an ordinary user's permissions. CI runs as
// root, who reads every folder whatever its mode, so a "permission denied"
// case needs this. As root, the effective group and user become nobody
// (65534) for every thread of the process until the guard dies; `reachable`
// is opened to others (and its ancestors made searchable) first, so that
// nobody still reaches the test's own trees. Not root: nothing changes.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace testsupport {

class Unprivileged {
public:
  explicit Unprivileged(const std::filesystem::path &reachable) {
    if (::geteuid() != 0)
      return;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path start = fs::absolute(reachable, ec);
    for (fs::path p = start; !p.empty(); p = p.parent_path()) {
      struct stat st {};
      if (::stat(p.c_str(), &st) == 0 && st.st_uid == 0) {
        const mode_t wanted = p == start ? (S_IROTH | S_IXOTH) : S_IXOTH;
        if ((st.st_mode & wanted) != wanted)
          ::chmod(p.c_str(), (st.st_mode & 07777) | wanted);
      }
      if (p == p.root_path())
        break;
    }
    // glibc applies these to every thread of the process.
    if (::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0)
      std::perror("testsupport::Unprivileged");
  }
  ~Unprivileged() {
    if (::geteuid() == kNobody && ::getuid() == 0) {
      [[maybe_unused]] const int u = ::seteuid(0);
      [[maybe_unused]] const int g = ::setegid(0);
    }
  }
  Unprivileged(const Unprivileged &) = delete;
  Unprivileged &operator=(const Unprivileged &) = delete;

  // Whether permissions now apply to this process.
  bool effective() const { return ::geteuid() != 0; }

private:
  static constexpr uid_t kNobody = 65534;
};

} // namespace testsupport
