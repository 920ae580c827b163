#include "ui/app/ProgramArguments.h"

#include <string_view>

namespace brisvane {

const char *const kProgramUsage =
    "Usage: brisvane [options]\n"
    "\n"
    "Compares two folder trees side by side in a window.\n"
    "\n"
    "  --help, -h   this text\n"
    "  --version    print the version and exit\n"
    "\n"
    "Qt's own options are accepted as well, e.g. -platform NAME or -style NAME.\n"
    "brisvane-cli runs the same comparison without a window.\n";

ProgramArguments parseProgramArguments(int argc, const char *const *argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h")
      return {ProgramArguments::Action::ShowHelp, {}};
    if (arg == "--version")
      return {ProgramArguments::Action::ShowVersion, {}};
    if (arg.starts_with("--") && arg.size() > 2)
      return {ProgramArguments::Action::Refuse, "unknown argument '" + std::string(arg) + "' (see --help)"};
  }
  return {};
}

} // namespace brisvane
