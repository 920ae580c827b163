/*
 * Finds the running program's folder through /proc/self/exe and builds companion program paths
 * from it, preferring a file beside the program and otherwise a path relative to that folder.
 */
#include "engine/ProgramFolder.h"

#include <filesystem>
#include <system_error>

#include "ProgramInfo.h"

namespace brisvane {

namespace fs = std::filesystem;

std::string runningProgramFolder() {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : program.parent_path().string();
}

std::string besideOrInstalled(const std::string &programFolder, const std::string &besideName, const char *fromBin,
                              const std::string &installedName) {
  const fs::path folder(programFolder);
  std::error_code ec;
  // An error from exists is counted as the file being absent, so the installed path is chosen.
  if (fs::exists(folder / besideName, ec))
    return (folder / besideName).string();
  fs::path installed = folder / fromBin;
  if (!installedName.empty())
    installed /= installedName;
  // lexically_normal resolves ".." parts of fromBin as text, without touching the file system.
  return installed.lexically_normal().string();
}

std::string companionProgram(const std::string &programFolder, const std::string &name) {
  return besideOrInstalled(programFolder, name, kCompanionsFromBin, name);
}

} // namespace brisvane
