// Shared main() for the GoogleTest binaries: every test process gets its own
// home, config, data and temporary folders, so no test can touch the user's.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempTree.h"

int main(int argc, char **argv) {
  namespace fs = std::filesystem;
  const fs::path base = testsupport::makeTempDir("brisvane-test-home-");
  for (const char *sub : {"home", "config", "data", "tmp"})
    fs::create_directories(base / sub);
  setenv("HOME", (base / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (base / "data").c_str(), 1);
  setenv("TMPDIR", (base / "tmp").c_str(), 1);
  setenv("LC_ALL", "C", 1);
  setenv("TZ", "UTC", 1);
  std::setlocale(LC_ALL, "C");

  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  testsupport::makeWritable(base);
  fs::remove_all(base, ignored);
  return result;
}
