// Runs a program found in PATH with an argument vector (never through a
// local shell), streams its standard output to a handler and keeps the end
// of its standard error for the message.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Result.h"

namespace brisvane {

struct ProcessResult {
  int exitCode = 0;      // the program's exit status; 128 + n when signal n ended it
  bool stopped = false;  // ended early because `stop` was set
  std::string errors;    // standard error (its last 64 KiB)
};

class Subprocess {
public:
  // Environment entries NAME=value added to (or replacing in) the program's.
  using Environment = std::vector<std::string>;
  using OutputHandler = std::function<void(std::string_view chunk)>;

  // Starts argv[0] (looked up in PATH) with `input` as its standard input
  // (empty: nothing, as from /dev/null). Errc::ProgramMissing with the
  // program's name when it is not found.
  static Result<Subprocess> start(const std::vector<std::string> &argv, const Environment &extra = {},
                                  std::string_view input = {});

  Subprocess(Subprocess &&other) noexcept;
  Subprocess &operator=(Subprocess &&) = delete;
  ~Subprocess(); // ends a program still running

  // Hands every piece of standard output to `onOutput` until the program
  // closes both outputs, then waits for it. When `stop` becomes true the
  // program is ended (SIGTERM) and the result says so; it is asked often.
  ProcessResult finish(const OutputHandler &onOutput, const std::function<bool()> &stop = {});

  // Convenience: runs to the end, collecting standard output.
  static Result<ProcessResult> run(const std::vector<std::string> &argv, std::string &output,
                                   const Environment &extra = {});

private:
  Subprocess() = default;
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
};

} // namespace brisvane
