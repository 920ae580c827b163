// The SSH connection to one host: runs the ssh client found in PATH with the
// user's own configuration (keys, agent, known_hosts, ProxyJump), shares
// one connection per host for the whole session through a control socket
// in a private folder, and never turns host-key checking off or stores a
// password. Failures come back as Errors that name the host.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Result.h"
#include "remote/FolderLocation.h"
#include "remote/Subprocess.h"

namespace brisvane {

struct SshSettings {
  // No questions at all (scripts): ssh fails rather than ask.
  bool batch = true;
  // A program that asks for a password or passphrase in a window; used
  // instead of the terminal when set.
  std::string askpass;
  // How long the shared connection stays open after its last use.
  int persistSeconds = 60;
};

// The private folder for the control sockets: under $XDG_RUNTIME_DIR, else
// under $TMPDIR (or /tmp) with the user id in its name; mode 0700 and ours,
// else Errc::NotPrivate.
Result<std::string> sshControlFolder();

class SshSession {
public:
  SshSession(SshTarget target, SshSettings settings);

  const SshTarget &target() const { return target_; }

  // The ssh client's words up to and including the destination.
  Result<std::vector<std::string>> clientWords() const;
  // Runs one command line on the host (words already quoted for its shell),
  // streaming its standard output to `onOutput`; `input` is its standard
  // input (how names travel as data).
  Result<ProcessResult> run(const std::string &command, const Subprocess::OutputHandler &onOutput,
                            const std::function<bool()> &stop = {}, std::string_view input = {}) const;
  // The same, keeping the whole standard output: ssh's own failure and a
  // stop come back as errors; the command's exit status is the caller's.
  struct Answer {
    std::string output;
    ProcessResult result;
  };
  Result<Answer> answer(const std::string &command, const std::function<bool()> &stop = {},
                        std::string_view input = {}) const;
  // The environment the ssh client gets (the askpass program, if any).
  Subprocess::Environment environment() const;

  // The Error for an ssh client that ended with its own failure (status
  // 255), read from what it wrote; `midway`: output had already begun.
  Error failure(const ProcessResult &result, bool midway) const;

private:
  SshTarget target_;
  SshSettings settings_;
};

} // namespace brisvane
