// A private sshd for one test (tests/support/test_sshd.sh): started on a
// free port of 127.0.0.1, stopped when the object dies. Its `ssh` wrapper
// goes first in PATH for the test, which is also how the program finds
// ssh. XDG_RUNTIME_DIR points into the test's temporary folder.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "remote/Subprocess.h"

namespace testsupport {

class TestSshd {
public:
  // sessionPath: PATH for the commands the server runs (empty: its default).
  explicit TestSshd(const std::string &sessionPath = {}) {
    std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/sshd-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      failure_ = "no temporary folder for sshd";
      return;
    }
    dir_ = pattern;
    std::string out;
    std::vector<std::string> args{"bash", BRISVANE_TEST_SSHD_SCRIPT, "start", dir_.string()};
    if (!sessionPath.empty())
      args.push_back(sessionPath);
    const auto ran = brisvane::Subprocess::run(args, out);
    if (!ran || ran->exitCode == 77) {
      skipReason_ = ran ? ran->errors : "bash is missing";
      return;
    }
    if (ran->exitCode != 0) {
      failure_ = ran->errors;
      return;
    }
    port_ = std::stoi(out);
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", ((dir_ / "bin").string() + ":" + oldPath_).c_str(), 1);
    const std::string runtime = std::string(std::getenv("TMPDIR")) + "/run";
    ::mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  ~TestSshd() {
    if (port_ != 0) {
      stop();
      setenv("PATH", oldPath_.c_str(), 1);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  TestSshd(const TestSshd &) = delete;
  TestSshd &operator=(const TestSshd &) = delete;

  bool running() const { return port_ != 0; }
  const std::string &skipReason() const { return skipReason_; }
  const std::string &failure() const { return failure_; }
  int port() const { return port_; }
  const std::filesystem::path &dir() const { return dir_; }
  std::string url(const std::string &path) const {
    return "ssh://127.0.0.1:" + std::to_string(port_) + path;
  }
  void stop() {
    std::string out;
    (void)brisvane::Subprocess::run({"bash", BRISVANE_TEST_SSHD_SCRIPT, "stop", dir_.string()}, out);
  }

private:
  std::filesystem::path dir_;
  std::string skipReason_, failure_, oldPath_;
  int port_ = 0;
};

} // namespace testsupport

