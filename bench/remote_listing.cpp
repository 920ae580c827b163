// Times reading two generated trees through ssh on localhost (one listing
// command on the host per side, replayed into the file table), with the
// host listing through this build's brisvane-cli and through GNU find,
// against reading them locally, against the bare listing streams, and
// against reading them through an sshfs mount (when sshfs and FUSE can be
// used); then synchronizing a tree of small files to an empty remote folder
// (comparison, plan and rsync) against `rsync -a` by hand. Best and median
// of several runs each, taken in turns (sshfs: one run, it is slow), and
// the processor time that every process of a reading used on both ends,
// which the load of a shared machine does not change as it does the time.
// Prints the load average at the start: the times mean little without.
//
//   bench_remote_listing [--files N] [--sync-files N] [--dir FOLDER] [--runs R] [--host-user NAME]
//
// Starts its own sshd on 127.0.0.1 (tests/support/test_sshd.sh); the ssh
// wrapper it makes goes first in PATH. Every remote command starts the host
// user's login shell: that should be a user whose shell start-up files are
// quick (`ssh host true` shows what they cost). sshfs needs /dev/fuse, which
// is often root's only: run as root with --host-user NAME, and the server,
// the host's side of every command and so its login shell are NAME's while
// the bench (the local reading, the ssh client, the sshfs mount) is root's.
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BenchTrees.h"
#include "engine/Comparison.h"
#include "remote/ListingStream.h"
#include "fileops/SyncPlan.h"
#include "remote/RemoteTransfers.h"
#include "remote/SshFolders.h"
#include "remote/Subprocess.h"

using namespace brisvane;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
  double best = 0, median = 0;
};

Figures timeRuns(int runs, const std::function<void()> &work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto a = Clock::now();
    work();
    times.push_back(std::chrono::duration<double>(Clock::now() - a).count());
  }
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2]};
}

// The processor time (user + system) used so far by this process, its
// children that ended, the ssh clients that use `clientConfig` (the shared
// connection's master lives on by itself) and the server `serverPid` with
// everything it ran: what a reading costs whatever else the machine runs.
double cpuSeconds(pid_t serverPid, const std::string &clientConfig) {
  double ticks = 0;
  struct Process {
    pid_t parent;
    double all; // its own and its ended children's
  };
  std::map<pid_t, Process> processes;
  for (const fs::directory_entry &entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    std::getline(in, stat);
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
      continue;
    std::istringstream fields(stat.substr(close + 2));
    std::string state;
    long parent = 0;
    fields >> state >> parent;
    std::string skip;
    for (int i = 0; i < 9; ++i)
      fields >> skip;
    double user = 0, system = 0, childUser = 0, childSystem = 0;
    fields >> user >> system >> childUser >> childSystem;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    processes[pid] = {static_cast<pid_t>(parent), user + system + childUser + childSystem};
    if (stat.find("(ssh)") != std::string::npos) {
      std::ifstream cmdline(entry.path() / "cmdline");
      const std::string words((std::istreambuf_iterator<char>(cmdline)), {});
      if (words.find(clientConfig) != std::string::npos)
        ticks += processes[pid].all;
    }
  }
  for (const auto &[pid, process] : processes)
    for (pid_t p = pid; p > 1; p = processes.count(p) ? processes[p].parent : 0)
      if (p == serverPid) {
        ticks += process.all;
        break;
      }
  rusage self {}, children {};
  ::getrusage(RUSAGE_SELF, &self);
  ::getrusage(RUSAGE_CHILDREN, &children);
  auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK)) + seconds(self.ru_utime) + seconds(self.ru_stime) +
         seconds(children.ru_utime) + seconds(children.ru_stime);
}

// Several measurements taken in turns, one run of each per round, so that
// a change in the machine's load falls on all of them alike.
struct Turn {
  std::function<void()> prepare; // not timed
  std::function<void()> work;
  Figures figures;
  double cpu = 0; // processor seconds, median run
};

void timeInTurns(int runs, std::vector<Turn *> turns, const std::function<double()> &cpu) {
  std::vector<std::vector<double>> times(turns.size()), cpus(turns.size());
  for (int i = 0; i < runs; ++i)
    for (std::size_t t = 0; t < turns.size(); ++t) {
      if (turns[t]->prepare)
        turns[t]->prepare();
      const double used = cpu();
      const auto a = Clock::now();
      turns[t]->work();
      times[t].push_back(std::chrono::duration<double>(Clock::now() - a).count());
      cpus[t].push_back(cpu() - used);
    }
  for (std::size_t t = 0; t < turns.size(); ++t) {
    std::sort(times[t].begin(), times[t].end());
    std::sort(cpus[t].begin(), cpus[t].end());
    turns[t]->figures = {times[t].front(), times[t][times[t].size() / 2]};
    turns[t]->cpu = cpus[t][cpus[t].size() / 2];
  }
}

ComparisonGrid compareGrid(const std::string &left, const std::string &right, const SideReader &reader) {
  std::atomic<bool> cancel{false};
  ReadOptions options;
  options.subfolders = true;
  Result<ComparisonResult> built =
      Comparison::buildComparison(left, right, options, DisplayFilter::AllFiles, cancel, {}, true, reader);
  if (!built) {
    std::fprintf(stderr, "comparison failed: %s\n", describe(built.error()).c_str());
    std::exit(1);
  }
  return std::move(built->grid);
}

std::size_t compare(const std::string &left, const std::string &right, const SideReader &reader) {
  return compareGrid(left, right, reader).rowCount();
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// Who runs the server and the host side of every command.
struct HostUser {
  std::string name; // empty: the bench's own user
  uid_t uid = 0;
  gid_t gid = 0;
  std::string home;
  // The words that run a command as this user.
  std::vector<std::string> as(std::vector<std::string> command) const {
    if (name.empty())
      return command;
    std::vector<std::string> words{"setpriv", "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(gid),
                                   "--init-groups", "env", "HOME=" + home};
    words.insert(words.end(), command.begin(), command.end());
    return words;
  }
  void own(const fs::path &path) const {
    if (!name.empty() && ::chown(path.c_str(), uid, gid) != 0)
      std::perror(path.c_str());
  }
};

// The server, stopped however the bench ends (a failed comparison exits).
fs::path runningServer;

void stopServer() {
  if (runningServer.empty())
    return;
  std::string ignored;
  (void)Subprocess::run({"bash", BRISVANE_TEST_SSHD_SCRIPT, "stop", runningServer.string()}, ignored);
  std::error_code error;
  fs::remove_all(runningServer, error);
  runningServer.clear();
}

void printFigures(const char *what, const Turn &turn, const Turn &local) {
  std::printf("  %-34s %8.3f / %8.3f   %.2fx local   cpu %6.2f s  %.2fx local\n", what, turn.figures.best,
              turn.figures.median, turn.figures.median / local.figures.median, turn.cpu, turn.cpu / local.cpu);
}

} // namespace

int runBench(int argc, char **argv) {
  long files = 200000, syncFiles = 20000;
  int runs = 3;
  const char *tmp = std::getenv("TMPDIR");
  fs::path dir;
  HostUser host;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--files") == 0)
      files = std::atol(argv[i + 1]);
    else if (std::strcmp(argv[i], "--dir") == 0)
      dir = argv[i + 1];
    else if (std::strcmp(argv[i], "--runs") == 0)
      runs = std::max(3, std::atoi(argv[i + 1]));
    else if (std::strcmp(argv[i], "--sync-files") == 0)
      syncFiles = std::atol(argv[i + 1]);
    else if (std::strcmp(argv[i], "--host-user") == 0)
      host.name = argv[i + 1];
  }
  const std::string load = loadAverage();
  if (!host.name.empty()) {
    const passwd *user = ::getpwnam(host.name.c_str());
    if (user == nullptr || ::geteuid() != 0) {
      std::fprintf(stderr, "--host-user needs root and a user that exists: %s\n", host.name.c_str());
      return 2;
    }
    host.uid = user->pw_uid;
    host.gid = user->pw_gid;
    host.home = user->pw_dir;
  }
  // Trees of another size are generated in a folder of their own.
  if (dir.empty())
    dir = fs::path(tmp ? tmp : "/tmp") / ("brisvane-bench-" + std::to_string(files));
  bench::TreeShape shape;
  shape.files = files;
  bench::ensureTrees(dir, shape);
  const std::string left = (dir / "left").string() + "/", right = (dir / "right").string() + "/";

  // One server; its sessions find brisvane-cli in hostBin while the link
  // there stands, and list with find while it does not.
  const fs::path server = fs::path(tmp ? tmp : "/tmp") / ("brisvane-bench-sshd-" + std::to_string(::getpid()));
  const fs::path hostBin = server.string() + "-path";
  fs::create_directories(server);
  fs::create_directories(hostBin);
  host.own(server);
  std::string port;
  const Result<ProcessResult> started = Subprocess::run(
      host.as({"bash", BRISVANE_TEST_SSHD_SCRIPT, "start", server.string(), hostBin.string() + ":/usr/bin:/bin"}),
      port);
  if (!started || started->exitCode != 0) {
    std::fprintf(stderr, "no sshd: %s\n", started ? started->errors.c_str() : "bash missing");
    return started && started->exitCode == 77 ? 0 : 1;
  }
  runningServer = server;
  std::atexit(stopServer);
  while (!port.empty() && port.back() == '\n')
    port.pop_back();
  setenv("PATH", ((server / "bin").string() + ":" + std::getenv("PATH")).c_str(), 1);
  const fs::path runtime = server / "run"; // the bench's own, inside the server's folder
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const std::string login = host.name.empty() ? "127.0.0.1" : host.name + "@127.0.0.1";
  const std::string url = "ssh://" + login + ":" + port;
  const fs::path hostCli = hostBin / "brisvane-cli";
  auto useHostCli = [&](bool use) {
    std::error_code ignored;
    fs::remove(hostCli, ignored);
    if (use)
      fs::create_symlink(BRISVANE_CLI, hostCli);
  };

  auto folders = std::make_shared<SshFolders>(SshSettings{});
  Comparison access;
  access.setFolderAccess(folders);
  const SideReader reader = access.sideReader();
  const std::shared_ptr<SshSession> session = folders->session(FolderLocation::parse(url + left)->target());
  compare(url + left, url + right, reader); // opens the shared connection
  compare(left, right, ReadSide);           // and the trees are in the page cache for all

  // The listing streams alone, both sides one after the other.
  auto streams = [&] {
    for (const std::string &root : {left, right}) {
      const Result<ProcessResult> done = session->run(listingCommand(root, 0, false), [](std::string_view) {});
      if (!done || done->exitCode != 0)
        std::fprintf(stderr, "the listing on the host failed\n");
    }
  };
  std::size_t rows = 0;
  Turn local{{}, [&] { rows = compare(left, right, ReadSide); }, {}};
  Turn remoteCli{[&] { useHostCli(true); }, [&] { compare(url + left, url + right, reader); }, {}};
  Turn remoteFind{[&] { useHostCli(false); }, [&] { compare(url + left, url + right, reader); }, {}};
  Turn rawCli{[&] { useHostCli(true); }, streams, {}};
  Turn rawFind{[&] { useHostCli(false); }, streams, {}};
  Turn start{{}, [&] { (void)session->run("true", [](std::string_view) {}); }, {}};
  pid_t serverPid = 0;
  std::ifstream(server / "sshd.pid") >> serverPid;
  const std::string clientConfig = (server / "ssh_config").string();
  timeInTurns(runs, {&local, &remoteCli, &remoteFind, &rawCli, &rawFind, &start},
              [&] { return cpuSeconds(serverPid, clientConfig); });
  useHostCli(true);
  std::string ignored;

  // The same trees through an sshfs mount of the host's root.
  const fs::path mount = server.string() + "-mnt";
  fs::create_directories(mount);
  Figures sshfs{-1, -1};
  const Result<ProcessResult> mounted =
      Subprocess::run({"sshfs", "-p", port, "-o", "ssh_command=" + (server / "bin/ssh").string(), login + ":/",
                       mount.string()},
                      ignored);
  std::string sshfsNote;
  if (mounted && mounted->exitCode == 0) {
    sshfs = timeRuns(1, [&] { compare(mount.string() + left, mount.string() + right, ReadSide); });
    (void)Subprocess::run({"fusermount3", "-u", mount.string()}, ignored);
  } else {
    sshfsNote = mounted ? mounted->errors : std::string("sshfs is not installed");
    while (!sshfsNote.empty() && sshfsNote.back() == '\n')
      sshfsNote.pop_back();
  }

  // Synchronizing small files to an empty remote folder, against rsync -a.
  const fs::path syncSource = dir / ("sync-" + std::to_string(syncFiles));
  if (!fs::exists(syncSource / "done")) {
    for (long i = 0; i < syncFiles; ++i) {
      const fs::path f = syncSource / ("d" + std::to_string(i / 200)) / ("f" + std::to_string(i) + ".txt");
      fs::create_directories(f.parent_path());
      std::FILE *out = std::fopen(f.c_str(), "w");
      std::fprintf(out, "small file %ld\n", i);
      std::fclose(out);
    }
    std::FILE *done = std::fopen((syncSource / "done").c_str(), "w");
    std::fclose(done);
  }
  const std::string source = syncSource.string() + "/";
  int target = 0;
  auto freshTarget = [&] {
    const fs::path t = dir / ("sync-target-" + std::to_string(::getpid()) + "-" + std::to_string(++target));
    fs::create_directories(t);
    host.own(t);
    return t.string() + "/";
  };
  std::vector<std::string> targets;
  const Figures brisvaneSync = timeRuns(runs, [&] {
    const std::string t = freshTarget();
    targets.push_back(t);
    ComparisonGrid grid = compareGrid(source, url + t, reader);
    (void)fileops::PlanSynchronize(grid, fileops::SyncFiles::MissingAndNewer, fileops::SyncDirection::LeftToRight);
    const std::vector<fileops::Transfer> transfers = fileops::SyncTransfers(grid, source, url + t);
    const fileops::TransferSummary summary =
        runRemoteTransfers(*folders, {source, url + t}, transfers, fileops::TransferKind::Copy, {}, {});
    if (summary.done != static_cast<std::size_t>(syncFiles + 1) || summary.failed != 0)
      std::fprintf(stderr, "sync copied %zu, failed %zu\n", summary.done, summary.failed);
  });
  const Figures rsyncSync = timeRuns(runs, [&] {
    const std::string t = freshTarget();
    targets.push_back(t);
    const Result<ProcessResult> done = Subprocess::run(
        {"rsync", "-a", "-e", (server / "bin/ssh").string() + " -p " + port, source, login + ":" + t}, ignored);
    if (!done || done->exitCode != 0)
      std::fprintf(stderr, "rsync -a failed\n");
  });
  for (const std::string &t : targets)
    fs::remove_all(t);

  stopServer();
  fs::remove_all(hostBin);
  fs::remove_all(mount);

  std::printf("load average at the start: %s\n", load.c_str());
  std::printf("remote listing, 2 x %ld files (%zu rows), %d runs, seconds best / median; cpu: processor seconds\n"
              "of the median run, every process of the reading on both ends (bench, ssh, sshd, the host's side)\n",
              files, rows, runs);
  std::printf("  %-34s %8.3f / %8.3f                 cpu %6.2f s\n", "local reading", local.figures.best,
              local.figures.median, local.cpu);
  printFigures("through ssh, brisvane-cli on host", remoteCli, local);
  printFigures("through ssh, find on host", remoteFind, local);
  std::printf("  %-34s %8.3f / %8.3f   (the streams alone, one side after the other)\n",
              "ssh host brisvane-cli --list-stream", rawCli.figures.best, rawCli.figures.median);
  std::printf("  %-34s %8.3f / %8.3f   (the same)\n", "ssh host find -printf", rawFind.figures.best,
              rawFind.figures.median);
  std::printf("  %-34s %8.3f / %8.3f   (what every remote command costs to start:\n"
              "                                                         the login shell and its start-up files)\n",
              "ssh host true", start.figures.best, start.figures.median);
  if (sshfs.best >= 0)
    std::printf("  %-34s %8.3f              %.1fx local; brisvane-cli on host %.1fx faster\n",
                "through sshfs (one run)", sshfs.best, sshfs.best / local.figures.median, sshfs.best / remoteCli.figures.median);
  else
    std::printf("  %-34s not measured: %s\n", "through sshfs", sshfsNote.c_str());
  std::printf("synchronizing %ld small files to an empty remote folder, seconds best / median\n", syncFiles);
  std::printf("  brisvane (compare, plan, rsync) %8.3f / %8.3f   %.2fx rsync -a\n", brisvaneSync.best,
              brisvaneSync.median, brisvaneSync.median / rsyncSync.median);
  std::printf("  rsync -a by hand                %8.3f / %8.3f\n", rsyncSync.best, rsyncSync.median);
  return 0;
}

int main(int argc, char **argv) {
  try {
    return runBench(argc, argv);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1; // the server stops on the way out
  }
}
