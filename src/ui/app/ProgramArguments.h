// The command line of `brisvane`, read before any display is opened, so
// --help and --version work without one.
#pragma once

#include <string>

namespace brisvane {

struct ProgramArguments {
  enum class Action { OpenWindow, ShowHelp, ShowVersion, Refuse };
  Action action = Action::OpenWindow;
  std::string problem; // with Refuse: what is wrong, for one line on standard error
};

// Reads --help (-h) and --version. Other options spelled with two dashes
// are refused; anything else is left to Qt, which takes its own options
// (-platform NAME, -style NAME ...).
ProgramArguments parseProgramArguments(int argc, const char *const *argv);

// The --help text.
extern const char *const kProgramUsage;

} // namespace brisvane
