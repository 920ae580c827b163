// Times reading two generated trees through ssh on localhost (one find on
// the host per side, replayed into the file table) against reading them
// locally, against the bare `ssh host find -printf` stream that the remote
// reading rests on, and against reading them through an sshfs mount (when
// sshfs and FUSE can be used); then synchronizing a tree of small files to
// an empty remote folder (comparison, plan and rsync) against `rsync -a` by
// hand. Best and median of several runs each (sshfs: one run, it is slow).
//
//   bench_remote_listing [--files N] [--sync-files N] [--dir FOLDER] [--runs R]
//
// Starts its own sshd on 127.0.0.1 (tests/support/test_sshd.sh) as the
// current user; the ssh wrapper it makes goes first in PATH. Every remote
// command starts the user's login shell: run it as a user whose shell
// start-up files are quick (`ssh host true` shows what they cost). sshfs
// needs /dev/fuse, which is often root's only.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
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

} // namespace

int main(int argc, char **argv) {
  long files = 200000, syncFiles = 20000;
  int runs = 3;
  const char *tmp = std::getenv("TMPDIR");
  fs::path dir;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--files") == 0)
      files = std::atol(argv[i + 1]);
    else if (std::strcmp(argv[i], "--dir") == 0)
      dir = argv[i + 1];
    else if (std::strcmp(argv[i], "--runs") == 0)
      runs = std::max(3, std::atoi(argv[i + 1]));
    else if (std::strcmp(argv[i], "--sync-files") == 0)
      syncFiles = std::atol(argv[i + 1]);
  }
  // Trees of another size are generated in a folder of their own.
  if (dir.empty())
    dir = fs::path(tmp ? tmp : "/tmp") / ("brisvane-bench-" + std::to_string(files));
  bench::TreeShape shape;
  shape.files = files;
  bench::ensureTrees(dir, shape);
  const std::string left = (dir / "left").string() + "/", right = (dir / "right").string() + "/";

  const fs::path server = fs::path(tmp ? tmp : "/tmp") / ("brisvane-bench-sshd-" + std::to_string(::getpid()));
  fs::create_directories(server);
  std::string port;
  const Result<ProcessResult> started =
      Subprocess::run({"bash", BRISVANE_TEST_SSHD_SCRIPT, "start", server.string()}, port);
  if (!started || started->exitCode != 0) {
    std::fprintf(stderr, "no sshd: %s\n", started ? started->errors.c_str() : "bash missing");
    return started && started->exitCode == 77 ? 0 : 1;
  }
  while (!port.empty() && port.back() == '\n')
    port.pop_back();
  setenv("PATH", ((server / "bin").string() + ":" + std::getenv("PATH")).c_str(), 1);
  const fs::path runtime = server / "run";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const std::string login = "127.0.0.1";
  const std::string url = "ssh://" + login + ":" + port;

  auto folders = std::make_shared<SshFolders>(SshSettings{});
  Comparison access;
  access.setFolderAccess(folders);
  const SideReader reader = access.sideReader();
  compare(url + left, url + right, reader); // opens the shared connection

  std::size_t rows = 0;
  const Figures local = timeRuns(runs, [&] { rows = compare(left, right, ReadSide); });
  const Figures remote = timeRuns(runs, [&] { compare(url + left, url + right, reader); });
  const Figures raw = timeRuns(runs, [&] {
    for (const std::string &root : {left, right}) {
      const Result<ProcessResult> done =
          folders->session(FolderLocation::parse(url + root)->target())->run(listingCommand(root, 0, false), [](std::string_view) {});
      if (!done || done->exitCode != 0)
        std::fprintf(stderr, "ssh find failed\n");
    }
  });
  const Figures start = timeRuns(runs, [&] {
    (void)folders->session(FolderLocation::parse(url + left)->target())->run("true", [](std::string_view) {});
  });
  std::string ignored;

  // The same trees through an sshfs mount of the host's root.
  const fs::path mount = server / "mnt";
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

  (void)Subprocess::run({"bash", BRISVANE_TEST_SSHD_SCRIPT, "stop", server.string()}, ignored);
  fs::remove_all(server);

  std::printf("remote listing, 2 x %ld files (%zu rows), %d runs, seconds best / median\n", files, rows, runs);
  std::printf("  local reading              %8.3f / %8.3f\n", local.best, local.median);
  std::printf("  through ssh (brisvane)     %8.3f / %8.3f   %.2fx local\n", remote.best, remote.median,
              remote.median / local.median);
  std::printf("  ssh host find -printf      %8.3f / %8.3f   (the stream alone, both sides one after the other)\n",
              raw.best, raw.median);
  std::printf("  ssh host true              %8.3f / %8.3f   (what every remote command costs to start:\n"
              "                                                the login shell and its start-up files)\n",
              start.best, start.median);
  if (sshfs.best >= 0)
    std::printf("  through sshfs (one run)    %8.3f              brisvane %.1fx faster\n", sshfs.best,
                sshfs.best / remote.median);
  else
    std::printf("  through sshfs              not measured: %s\n", sshfsNote.c_str());
  std::printf("synchronizing %ld small files to an empty remote folder, seconds best / median\n", syncFiles);
  std::printf("  brisvane (compare, plan, rsync) %8.3f / %8.3f   %.2fx rsync -a\n", brisvaneSync.best,
              brisvaneSync.median, brisvaneSync.median / rsyncSync.median);
  std::printf("  rsync -a by hand                %8.3f / %8.3f\n", rsyncSync.best, rsyncSync.median);
  return 0;
}
