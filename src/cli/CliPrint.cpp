#include "cli/CliPrint.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/ProgramFolder.h"
#include "texts/ExportStatusText.h"

extern char **environ;

namespace brisvane {

namespace {

// Starts the program with the pipe's read end as its standard input.
Result<pid_t> startReading(const std::string &program, int readEnd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, readEnd, STDIN_FILENO);
  char *const argv[] = {const_cast<char *>(program.c_str()), nullptr};
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0)
    return Error::fromErrno(failed, program);
  return pid;
}

// The program's end: true when it printed. A program that was killed has
// said nothing, so that is said here.
bool finished(pid_t pid, const std::string &program, const ListingOrder &order) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status))
    return WEXITSTATUS(status) == 0;
  if (!order.quiet) {
    const std::string why = WIFSIGNALED(status) ? program + ": " + strsignal(WTERMSIG(status)) : program;
    std::fprintf(stderr, "%s\n", reportFailureText("printing", order.path, Error(Errc::PrinterRefused, why)).c_str());
  }
  return false;
}

} // namespace

bool printThroughCompanion(const ListingOrder &order) {
  const std::string program = companionProgram(runningProgramFolder(), "brisvane-print");
  auto failed = [&](const Error &error) {
    if (!order.quiet)
      std::fprintf(stderr, "%s\n", reportFailureText("printing", order.path, error).c_str());
    return false;
  };
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    return failed(Error::fromErrno(errno));
  const Result<pid_t> pid = startReading(program, ends[0]);
  ::close(ends[0]);
  if (!pid) {
    ::close(ends[1]);
    return failed(pid.error());
  }
  // A program that stops reading (it could not open the file) has said
  // why; the write fails with EPIPE instead of ending this process.
  struct sigaction ignore {}, before{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &before);
  // A failed send is the program's to report: its rows end short.
  (void)sendListingOrder(ends[1], order);
  ::close(ends[1]);
  ::sigaction(SIGPIPE, &before, nullptr);
  return finished(*pid, program, order);
}

} // namespace brisvane
