// The command line of `brisvane`, read before any display is opened, so
// --help, --version and bad arguments are answered without one.
//
//   brisvane                    the window as it was left
//   brisvane LEFT RIGHT         the window, comparing two folders at once
//   brisvane FILE1 FILE2        the text comparison of two files
#pragma once

#include <optional>
#include <string>

namespace brisvane {

// Options that replace the remembered ones for a comparison started from
// the command line; what is not given stays as remembered.
struct StartOptions {
  std::optional<std::string> filespec;
  std::optional<std::string> exclude;
  std::optional<int> levelsIndex; // 0 = all levels, 1..8
  bool subfolders = false;        // --subdirs: on (otherwise as remembered)
  bool gitignore = false;         // --gitignore: on (otherwise as remembered)
};

struct ProgramArguments {
  enum class Action { OpenWindow, CompareFolders, CompareFiles, ShowHelp, ShowVersion, Refuse };
  Action action = Action::OpenWindow;
  std::string problem;      // with Refuse: what is wrong, for one line on standard error
  std::string first, second; // with CompareFolders / CompareFiles, as given
  StartOptions options;
};

// Reads the command line. Options of Qt (one dash: -platform NAME, -style
// NAME ...) are left to Qt; "--" ends the options, so a name starting with
// a dash can follow it. Two paths must both be folders (or ssh:// folder
// addresses) or both not be folders; they must exist.
ProgramArguments parseProgramArguments(int argc, const char *const *argv);

// The --help text.
extern const char *const kProgramUsage;

} // namespace brisvane
