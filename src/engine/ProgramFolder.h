// Where a program finds its companion programs: beside it in the build
// folder, else in the installed companions folder (libexec/brisvane) found
// from its own bin/ folder, so an installed copy runs wherever its prefix
// is. Never through PATH: a companion is part of the same build.
#pragma once

#include <string>

namespace brisvane {

// The folder of the running program's executable (/proc/self/exe); empty
// when the system cannot tell.
std::string runningProgramFolder();

// `besideName` beside the program when that exists (the build folder's
// layout), else `installedName` in the folder that `fromBin`, a path
// relative to bin/, names. The path may name no file.
std::string besideOrInstalled(const std::string &programFolder, const std::string &besideName, const char *fromBin,
                              const std::string &installedName);

// The companion program `name` of a program in programFolder.
std::string companionProgram(const std::string &programFolder, const std::string &name);

} // namespace brisvane
