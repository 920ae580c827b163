/*
 * Writes a file to a hidden temporary in the same folder and renames it over the target on commit;
 * any failure removes the temporary, and only the first errno is kept. open() must come before
 * write() and commit(); write() and commit() return false on a closed file.
 */
#include "reports/ReplacingFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brisvane {

namespace {

// The process's umask, read without changing it (Linux 4.7 and later).
mode_t currentUmask() {
  // When /proc cannot be read or has no Umask line, the usual 022 is assumed.
  if (FILE *status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (std::fgets(line, sizeof line, status))
      if (std::sscanf(line, "Umask: %o", &mask) == 1) {
        found = true;
        break;
      }
    std::fclose(status);
    if (found)
      return static_cast<mode_t>(mask);
  }
  return 022;
}

} // namespace

ReplacingFile::~ReplacingFile() { discard(); }

void ReplacingFile::discard() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  if (!tempPath_.empty())
    ::unlink(tempPath_.c_str());
  tempPath_.clear();
}

bool ReplacingFile::open(const std::string &path) {
  discard();
  path_ = path;
  const auto slash = path.rfind('/');
  // Folder keeps its trailing slash, or is empty for a bare name, so the temporary lands beside
  // the target.
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty())
    return failed(EISDIR);
  // "out/list.csv" gives "out/.list.csv.XXXXXX"; being in the same folder keeps the rename on one
  // filesystem.
  std::string pattern = folder + "." + base + ".XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0)
    return failed(errno);
  tempPath_ = pattern;
  // An export is an ordinary document: the mode a newly created file gets.
  ::fchmod(fd_, 0666 & ~currentUmask());
  return true;
}

bool ReplacingFile::write(std::string_view bytes) {
  if (fd_ < 0)
    return false;
  while (!bytes.empty()) {
    // Short writes go round the loop until every byte is written; EINTR retries.
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return failed(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool ReplacingFile::commit() {
  if (fd_ < 0)
    return false;
  // fd_ is cleared before close, so the discard on failure never closes the descriptor a second
  // time.
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 || ::rename(tempPath_.c_str(), path_.c_str()) != 0) {
    const int err = errno;
    discard();
    return failed(err);
  }
  tempPath_.clear();
  return true;
}

bool ReplacingFile::failed(int err) {
  // Later failures keep the first reason, which is the one reported.
  if (error_ == 0)
    error_ = err;
  return false;
}

Result<void> exportReportFile(const std::string &path, const std::function<bool(ReportOutput &)> &write) {
  ReplacingFile file;
  ReportOutput out([&](std::string_view block) { return file.write(block); });
  // A writer that returns false without a failed write has no errno, so EIO is reported.
  if (!file.open(path) || !write(out) || !out.finish() || !file.commit())
    return Error::fromErrno(file.error() != 0 ? file.error() : EIO, path);
  return {};
}

std::string exportStatusText(const std::string &path, const Result<void> &done) {
  return done ? " Export to " + path + " completed" : " Error exporting to file";
}

} // namespace brisvane
