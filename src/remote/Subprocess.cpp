/*
 * Starts a program with posix_spawnp, taking standard input from an in-memory file or /dev/null
 * and sending both outputs to pipes. It then drains the pipes with poll until each closes, and
 * reaps the child. start does the setup and leaves the read ends and the pid in a Subprocess.
 * finish reads and waits, then sets pid_ to -1 so the destructor neither signals nor waits. A
 * Subprocess dropped without finish has its program sent SIGTERM and reaped.
 */
#include "remote/Subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char **environ;

namespace brisvane {

namespace {

// Standard error is cut back to this many bytes once it passes twice that, so between 64 and 128
// KiB of its end is kept.
constexpr std::size_t kErrorKeep = 64 * 1024;

// Inherited entries whose name extra sets are dropped, then extra is appended: with SSH_ASKPASS=/a
// inherited and SSH_ASKPASS=/b in extra, only /b remains.
std::vector<std::string> mergedEnvironment(const Subprocess::Environment &extra) {
  std::vector<std::string> env;
  for (char **e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string &x : extra)
      if (std::string_view(x).substr(0, x.find('=')) == name)
        replaced = true;
    if (!replaced)
      env.emplace_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The pointers point into words, so words must outlive the list and keep its size; the null entry
// ends the vector as exec requires.
std::vector<char *> pointers(std::vector<std::string> &words) {
  std::vector<char *> list;
  for (std::string &w : words)
    list.push_back(w.data());
  list.push_back(nullptr);
  return list;
}

int decode(int status) {
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  // A program ended by signal 15 gives 143, the way shells report it.
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  return 255;
}

// A file in memory holding `input`, read from its start: the program reads
// it at its own pace while this side reads its output, so neither waits for
// the other and no pipe can break under a writer.
Result<int> inputFile(std::string_view input) {
  const int fd = ::memfd_create("brisvane-input", MFD_CLOEXEC);
  if (fd < 0)
    return Error::fromErrno(errno, "memfd");
  for (std::size_t at = 0; at < input.size();) {
    const ssize_t n = ::write(fd, input.data() + at, input.size() - at);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      return Error::fromErrno(e, "memfd");
    }
    at += static_cast<std::size_t>(n);
  }
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

} // namespace

Result<Subprocess> Subprocess::start(const std::vector<std::string> &argv, const Environment &extra,
                                     std::string_view input) {
  int in = -1;
  if (!input.empty()) {
    Result<int> file = inputFile(input);
    if (!file)
      return std::move(file).error();
    in = *file;
  }
  // Closes this side's copy of the input file on every return; the child keeps its own duplicate.
  struct InputCloser {
    int fd;
    ~InputCloser() {
      if (fd >= 0)
        ::close(fd);
    }
  } closeInput{in};
  int out[2], err[2];
  // Close-on-exec keeps these ends out of other spawned programs, while the child still gets the
  // copies dup2 makes onto 0, 1 and 2.
  if (::pipe2(out, O_CLOEXEC) != 0)
    return Error::fromErrno(errno, argv.front());
  if (::pipe2(err, O_CLOEXEC) != 0) {
    const int e = errno;
    ::close(out[0]);
    ::close(out[1]);
    return Error::fromErrno(e, argv.front());
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in >= 0)
    posix_spawn_file_actions_adddup2(&actions, in, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // The program gets default signal handling, whatever this process set.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> words = argv;
  std::vector<std::string> env = mergedEnvironment(extra);
  std::vector<char *> argPointers = pointers(words), envPointers = pointers(env);
  pid_t pid = -1;
  const int failed = ::posix_spawnp(&pid, argPointers[0], &actions, &attributes, argPointers.data(), envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(out[1]);
  ::close(err[1]);
  // With the write ends closed, the pipes reach end of file once the child's copies close.
  // posix_spawnp returns an error number rather than setting errno, and ENOENT means the program
  // was not found in PATH.
  if (failed != 0) {
    ::close(out[0]);
    ::close(err[0]);
    if (failed == ENOENT)
      return Error(Errc::ProgramMissing, argv.front());
    return Error::fromErrno(failed, argv.front());
  }
  Subprocess process;
  process.pid_ = pid;
  process.out_ = out[0];
  process.err_ = err[0];
  return process;
}

Subprocess::Subprocess(Subprocess &&other) noexcept : pid_(other.pid_), out_(other.out_), err_(other.err_) {
  // The moved-from object gets -1 everywhere, so its destructor neither closes nor kills anything.
  other.pid_ = -1;
  other.out_ = other.err_ = -1;
}

Subprocess::~Subprocess() {
  if (out_ >= 0)
    ::close(out_);
  if (err_ >= 0)
    ::close(err_);
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

ProcessResult Subprocess::finish(const OutputHandler &onOutput, const std::function<bool()> &stop) {
  ProcessResult result;
  char buffer[64 * 1024];
  bool killed = false;
  while (out_ >= 0 || err_ >= 0) {
    // SIGTERM is sent only once, and the pipes are still drained until they close.
    if (stop && !killed && stop()) {
      ::kill(pid_, SIGTERM);
      killed = true;
      result.stopped = true;
    }
    pollfd fds[2];
    nfds_t count = 0;
    for (int fd : {out_, err_})
      if (fd >= 0)
        fds[count++] = pollfd{fd, POLLIN, 0};
    // Wakes now and then to look at the stop flag.
    const int ready = ::poll(fds, count, stop ? 100 : -1);
    if (ready < 0 && errno != EINTR)
      break;
    for (nfds_t i = 0; i < count && ready > 0; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR)
        continue;
      const bool isOut = fds[i].fd == out_;
      // Zero bytes or a read error closes that pipe; the loop ends when both are closed.
      if (n <= 0) {
        ::close(fds[i].fd);
        (isOut ? out_ : err_) = -1;
        continue;
      }
      const std::string_view chunk(buffer, static_cast<std::size_t>(n));
      if (isOut) {
        // After a kill, output is read but dropped, so callers get nothing past the stop.
        if (onOutput && !killed)
          onOutput(chunk);
      } else {
        result.errors.append(chunk);
        // For example, at 128 KiB plus one byte the front is erased, leaving the last 64 KiB.
        if (result.errors.size() > 2 * kErrorKeep)
          result.errors.erase(0, result.errors.size() - kErrorKeep);
      }
    }
  }
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // Already reaped, so the destructor must not signal or wait for this pid.
  pid_ = -1;
  result.exitCode = decode(status);
  return result;
}

Result<ProcessResult> Subprocess::run(const std::vector<std::string> &argv, std::string &output,
                                      const Environment &extra) {
  Result<Subprocess> process = start(argv, extra);
  if (!process)
    return std::move(process).error();
  return process->finish([&](std::string_view chunk) { output.append(chunk); });
}

} // namespace brisvane
