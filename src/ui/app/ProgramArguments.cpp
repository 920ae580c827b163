/*
 * Parses brisvane's command line in one pass without Qt. Arguments that do not start with a dash,
 * a lone "-", and everything after "--" are paths. Long options fill StartOptions, while help and
 * version return at once. Qt's one-dash options are skipped, together with their value where they
 * take one. Exactly two existing paths of the same kind are then required; their kind picks folder
 * or file comparison, and local paths are made absolute. Any problem becomes a Refuse result
 * carrying a one-line message.
 */
#include "ui/app/ProgramArguments.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

namespace brisvane {

const char *const kProgramUsage =
    "Usage: brisvane [options] [LEFT RIGHT]\n"
    "\n"
    "Compares two folder trees side by side in a window.\n"
    "\n"
    "  brisvane                  open the window as it was left\n"
    "  brisvane LEFT RIGHT       open the window and compare the folders LEFT and RIGHT\n"
    "  brisvane FILE1 FILE2      compare two text files side by side\n"
    "\n"
    "Options for comparing folders (what is not given stays as last used; with two\n"
    "files they are not needed and do nothing):\n"
    "  --filespec MASKS   file masks separated by ';' or ',' (e.g. \"*.c;*.h\")\n"
    "  --exclude RULES    leave out what the rules match, separated by ';'\n"
    "                     (node_modules; *.o; build/)\n"
    "  --gitignore        the .gitignore files inside both trees exclude too\n"
    "  --subdirs          include subfolders\n"
    "  --levels N         with --subdirs: 0 = all levels, 1..8 levels below the root\n"
    "  --help, -h         this text\n"
    "  --version          print the version and exit\n"
    "  --                 what follows are paths, even when they start with '-'\n"
    "\n"
    "As git's difference tool:\n"
    "  git config --global difftool.brisvane.cmd 'brisvane --subdirs \"$LOCAL\" \"$REMOTE\"'\n"
    "  git difftool --dir-diff --tool=brisvane     (whole trees)\n"
    "  git difftool --tool=brisvane FILE           (one file at a time)\n"
    "\n"
    "Qt's own options are accepted as well, e.g. -platform NAME or -style NAME.\n"
    "brisvane-cli runs the same comparison without a window.\n"
    "\n"
    "Exit status: 0 done, 1 no display could be opened, 2 bad arguments.\n";

namespace {

// Qt's options that take the next argument as their value.
bool qtOptionTakesValue(std::string_view arg) {
  // Qt options whose next argument is their value. Any other one-dash option is skipped on its
  // own.
  static constexpr std::array<std::string_view, 12> kWithValue = {
      "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry", "-qwindowicon",
      "-qwindowtitle", "-style", "-stylesheet", "-session", "-display", "-geometry"};
  for (std::string_view option : kWithValue)
    if (arg == option)
      return true;
  return false;
}

// Remote addresses are never checked on disk and always count as folders.
bool isRemoteFolder(std::string_view path) { return path.starts_with("ssh://"); }

ProgramArguments refuse(std::string problem) {
  ProgramArguments refused;
  refused.action = ProgramArguments::Action::Refuse;
  refused.problem = std::move(problem);
  return refused;
}

// What a path is, for choosing the window; the reason when it cannot be used.
enum class PathKind { Folder, File, Missing };
// stat follows symbolic links, so a link to a folder counts as a folder. On failure, why receives
// the system's text for errno, such as "No such file or directory".
PathKind kindOf(const std::string &path, std::string &why) {
  if (isRemoteFolder(path))
    return PathKind::Folder;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    why = std::strerror(errno);
    return PathKind::Missing;
  }
  return S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::File;
}

} // namespace

ProgramArguments parseProgramArguments(int argc, const char *const *argv) {
  ProgramArguments parsed;
  std::vector<std::string> paths;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A lone "-" is treated as a path, not as an option.
    if (optionsEnded || !arg.starts_with('-') || arg == "-") {
      paths.emplace_back(arg);
      continue;
    }
    // Takes the next argument as the value and advances i past it, so the loop does not read it
    // again. Returns nullopt when the option is the last argument.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc)
        return std::nullopt;
      return std::string(argv[++i]);
    };
    // Help and version end parsing at once, so later arguments are never checked: "brisvane --help
    // --bogus" still shows the help.
    if (arg == "--help" || arg == "-h") {
      parsed.action = ProgramArguments::Action::ShowHelp;
      return parsed;
    }
    if (arg == "--version") {
      parsed.action = ProgramArguments::Action::ShowVersion;
      return parsed;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--filespec" || arg == "--exclude") {
      std::optional<std::string> text = value();
      if (!text)
        return refuse(std::string(arg) + " needs a value");
      (arg == "--filespec" ? parsed.options.filespec : parsed.options.exclude) = std::move(text);
    } else if (arg == "--levels") {
      const std::optional<std::string> text = value();
      char *end = nullptr;
      const long n = text ? std::strtol(text->c_str(), &end, 10) : -1;
      // The whole text must be a number: "3x" leaves end on 'x', and an empty text is caught
      // explicitly. A missing value gives n = -1 and fails the range check. "--levels 8" sets
      // levelsIndex 8, and "--levels 9" is refused.
      if (!text || text->empty() || *end || n < 0 || n > 8)
        return refuse("--levels takes a number from 0 to 8");
      parsed.options.levelsIndex = static_cast<int>(n);
    } else if (arg == "--subdirs") {
      parsed.options.subfolders = true;
    } else if (arg == "--gitignore") {
      parsed.options.gitignore = true;
    } else if (arg.starts_with("--")) {
      return refuse("unknown argument '" + std::string(arg) + "' (see --help)");
    } else if (qtOptionTakesValue(arg)) {
      // Skips the option's value so it is not taken as a path.
      ++i; // Qt's, with its value
    }
  }
  // With no paths the action stays OpenWindow, even when options were given.
  if (paths.empty())
    return parsed;
  if (paths.size() != 2)
    return refuse("give two folders or two files to compare, not " + std::to_string(paths.size()) +
                  (paths.size() == 1 ? " path" : " paths") + " (see --help)");
  std::string why;
  PathKind kinds[2];
  // Stops at the first missing path, and why holds that path's reason.
  for (int k = 0; k < 2; ++k) {
    kinds[k] = kindOf(paths[static_cast<std::size_t>(k)], why);
    if (kinds[k] == PathKind::Missing)
      return refuse("cannot use '" + paths[static_cast<std::size_t>(k)] + "': " + why);
  }
  // Mixed kinds give, for example: "'a' is a folder and 'b' is a file: give two folders or two
  // files".
  if (kinds[0] != kinds[1])
    return refuse("'" + paths[0] + "' is " + (kinds[0] == PathKind::Folder ? "a folder" : "a file") + " and '" +
                  paths[1] + "' is " + (kinds[1] == PathKind::Folder ? "a folder" : "a file") +
                  ": give two folders or two files");
  // Both paths are one kind here, so the first path alone decides the action.
  parsed.action = kinds[0] == PathKind::Folder ? ProgramArguments::Action::CompareFolders
                                               : ProgramArguments::Action::CompareFiles;
  // The folders go into the history, where a relative path would mean
  // nothing later: they are made absolute (links are kept as named).
  for (std::string &path : paths)
    if (!isRemoteFolder(path))
      path = std::filesystem::absolute(path).lexically_normal().string();
  parsed.first = std::move(paths[0]);
  parsed.second = std::move(paths[1]);
  return parsed;
}

} // namespace brisvane
