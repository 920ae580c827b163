/*
 * Builds and runs the ssh client command for one host and turns its failures into Errors. Each run
 * gets its words from clientWords, which puts the control socket in the folder from
 * sshControlFolder so runs for one host share a connection. It adds the askpass environment and
 * hands the remote command to Subprocess as the last word. answer collects the whole output over
 * run, and failure reads ssh's standard error, testing the most specific messages first.
 */
#include "remote/SshSession.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "remote/PrivateFolder.h"

namespace brisvane {

namespace {

// %C (a hash of the connection's host, port and user) is 40 characters, and
// the master binds first to that name with 17 more before renaming it.
constexpr std::size_t kSocketNameLength = 1 + 40 + 17;

// Null and relative bases are rejected too, since the socket path must be absolute.
bool usableBase(const char *base) {
  if (!base || base[0] != '/')
    return false;
  for (const char *c = base; *c; ++c)
    if (*c == ' ' || *c == '"' || *c == '%' || *c == '\'' || *c == '\\')
      return false; // would need quoting in the ssh option
  return true;
}

// Splits text into lines without trailing carriage returns or spaces, dropping blank ones, so
// failure can compare and pick whole lines.
std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.pop_back();
    if (!line.empty())
      out.push_back(std::move(line));
    start = end + 1;
  }
  return out;
}

bool has(const std::string &text, const char *part) { return text.find(part) != std::string::npos; }

} // namespace

Result<std::string> sshControlFolder() {
  // The folder plus the longest socket name must fit in sun_path with its terminating zero; with
  // Linux's 108-byte sun_path, the folder may be at most 49 characters.
  const std::size_t limit = sizeof(sockaddr_un::sun_path) - 1 - kSocketNameLength;
  const std::string uid = std::to_string(::geteuid());
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  // For example, XDG_RUNTIME_DIR=/run/user/1000 fits and gives /run/user/1000/brisvane-ssh, with
  // no user id added.
  if (usableBase(runtime) && std::string(runtime).size() + 14 <= limit)
    return privateFolder(std::string(runtime) + "/brisvane-ssh");
  const char *tmp = std::getenv("TMPDIR");
  std::string base = usableBase(tmp) ? std::string(tmp) : std::string("/tmp");
  // Trailing slashes are dropped so the joined path has a single separator.
  while (base.size() > 1 && base.back() == '/')
    base.pop_back();
  if (base.size() + 15 + uid.size() > limit)
    base = "/tmp"; // a socket path has a short limit
  // The effective user id in the name keeps the users of a shared temporary folder apart.
  return privateFolder(base + "/brisvane-ssh-" + uid);
}

SshSession::SshSession(SshTarget target, SshSettings settings)
    : target_(std::move(target)), settings_(std::move(settings)) {}

Result<std::vector<std::string>> SshSession::clientWords() const {
  Result<std::string> folder = sshControlFolder();
  if (!folder)
    return std::move(folder).error();
  std::vector<std::string> words{"ssh",
                                 "-o", "ControlMaster=auto",
                                 "-o", "ControlPath=" + *folder + "/%C",
                                 "-o", "ControlPersist=" + std::to_string(settings_.persistSeconds)};
  // BatchMode would keep ssh from asking through the askpass program, so it is set only when there
  // is none.
  if (settings_.batch && settings_.askpass.empty())
    words.insert(words.end(), {"-o", "BatchMode=yes"});
  if (target_.port != 0)
    words.insert(words.end(), {"-p", std::to_string(target_.port)});
  if (!target_.user.empty())
    words.insert(words.end(), {"-l", target_.user});
  // "--" ends the options, so a host name that starts with '-' cannot be read as one.
  words.insert(words.end(), {"--", target_.host});
  return words;
}

Subprocess::Environment SshSession::environment() const {
  if (settings_.askpass.empty())
    return {};
  return {"SSH_ASKPASS=" + settings_.askpass, "SSH_ASKPASS_REQUIRE=force"};
}

Result<ProcessResult> SshSession::run(const std::string &command, const Subprocess::OutputHandler &onOutput,
                                      const std::function<bool()> &stop, std::string_view input) const {
  Result<std::vector<std::string>> words = clientWords();
  if (!words)
    return std::move(words).error();
  // The command goes as one word; ssh hands it to the remote user's shell, which is why callers
  // quote it.
  words->push_back(command);
  Result<Subprocess> process = Subprocess::start(*words, environment(), input);
  if (!process)
    return std::move(process).error();
  return process->finish(onOutput, stop);
}

Result<SshSession::Answer> SshSession::answer(const std::string &command, const std::function<bool()> &stop,
                                              std::string_view input) const {
  Answer answer;
  Result<ProcessResult> done =
      run(command, [&](std::string_view chunk) { answer.output.append(chunk); }, stop, input);
  if (!done)
    return std::move(done).error();
  if (done->stopped)
    return Error(Errc::Cancelled);
  // Output already received makes the failure count as midway.
  if (done->exitCode == 255)
    return failure(*done, !answer.output.empty());
  answer.result = std::move(*done);
  return answer;
}

Error SshSession::failure(const ProcessResult &result, bool midway) const {
  const std::string host = target_.display();
  const std::string &text = result.errors;
  // The checks run from the most specific message down; the connection-lost test comes late
  // because it also catches every non-255 status and any midway failure.
  if (has(text, "REMOTE HOST IDENTIFICATION HAS CHANGED")) {
    std::string fingerprint;
    const std::vector<std::string> all = lines(text);
    // The fingerprint is the line after the one announcing it, with its final full stop removed;
    // if several lines announce one, the last wins.
    for (std::size_t i = 0; i + 1 < all.size(); ++i)
      if (has(all[i], "key sent by the remote host is")) {
        fingerprint = all[i + 1];
        if (!fingerprint.empty() && fingerprint.back() == '.')
          fingerprint.pop_back();
      }
    // Named as known_hosts names it, so that "ssh-keygen -R" takes it as it is.
    const std::string known = target_.port != 0 && target_.port != 22
                                  ? "[" + target_.host + "]:" + std::to_string(target_.port)
                                  : target_.host;
    return Error(Errc::HostKeyChanged, known, fingerprint);
  }
  if (has(text, "Host key verification failed") || has(text, "host key is known for"))
    return Error(Errc::HostUnknown, host);
  if (has(text, "Could not resolve hostname"))
    return Error(Errc::HostNotFound, host);
  if (has(text, "Permission denied (") || has(text, "Too many authentication failures"))
    return Error(Errc::AuthRejected, host);
  if (midway || result.exitCode != 255 || has(text, "closed by remote host") || has(text, "Broken pipe") ||
      has(text, "Connection reset") || has(text, "client_loop"))
    return Error(Errc::ConnectionLost, host);
  // Whatever else the client said last is its reason (connection refused,
  // timed out, no route).
  const std::vector<std::string> all = lines(text);
  std::string reason = all.empty() ? std::string() : all.back();
  // For "ssh: connect to host h port 22: Connection refused", the reason becomes "Connection
  // refused".
  if (const std::size_t colon = reason.rfind(": "); colon != std::string::npos && has(reason, "ssh: connect"))
    reason = reason.substr(colon + 2);
  return Error(Errc::ConnectionFailed, host, reason);
}

} // namespace brisvane
