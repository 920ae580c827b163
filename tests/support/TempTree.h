// Small helpers that build folder trees on disk for tests.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

namespace testsupport {

std::filesystem::path makeTempDir(const std::string &prefix);

// Makes every folder below root writable again (tests that chmod must not
// leave trees that cannot be removed).
void makeWritable(const std::filesystem::path &root);

// The whole contents of a file, as bytes (empty when it cannot be read).
std::string fileContents(const std::filesystem::path &path);

// A temporary folder that is removed with everything in it when the object dies.
class TempTree {
public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree &) = delete;
  TempTree &operator=(const TempTree &) = delete;

  const std::filesystem::path &root() const { return root_; }
  std::string path(const std::string &relative = {}) const;

  // Writes a file of `size` bytes (created folders included) and returns its path.
  std::filesystem::path file(const std::string &relative, std::uint64_t size = 0, char fill = 'x');
  std::filesystem::path text(const std::string &relative, const std::string &contents);
  std::filesystem::path dir(const std::string &relative);
  // A chain of `levels` folders, each named by `name`, below `relative`,
  // with a file `leaf` (size 1) at the bottom; returns the leaf's relative
  // path. Made through descriptors, so the chain may exceed PATH_MAX.
  std::string deepChain(const std::string &relative, int levels, const std::string &name,
                        const std::string &leaf);
  // Sets the modification time (local time given as broken-down fields).
  void setTime(const std::string &relative, int year, int month, int day, int hour,
               int minute, int second);
  void setEpoch(const std::string &relative, std::time_t seconds);

private:
  std::filesystem::path root_;
};

} // namespace testsupport
