// Synchronizes a tree of many small new files and one large file into an
// empty folder with `brisvane-cli --sync --yes` (comparison, plan and
// copies, as a script would run it) and does the same work with
// `rsync -a --ignore-existing` (when installed) and `cp -a` in the same run;
// prints the best time of each and the ratios.
//
//   bench_cli_sync [--files N] [--big-mb M] [--runs R] [--cli PATH] [WORKDIR]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchFiles.h"

namespace fs = std::filesystem;
using namespace brisvane::bench;
using Clock = std::chrono::steady_clock;

namespace {

// Runs `command` into an empty `target` after flushing earlier writes;
// returns the seconds it took, or a negative figure when it failed.
double timed(const std::string &command, const fs::path &target, bool makeTarget) {
  fs::remove_all(target);
  if (makeTarget)
    fs::create_directories(target);
  runShell("sync");
  const auto start = Clock::now();
  const int status = runShell(command);
  const double t = std::chrono::duration<double>(Clock::now() - start).count();
  if (status != 0) {
    std::fprintf(stderr, "failed (status %d): %s\n", status, command.c_str());
    return -1;
  }
  return t;
}

struct Tool {
  const char *name;
  std::string command;
  bool makeTarget;
  double best = 1e18;
};

} // namespace

int main(int argc, char **argv) {
  int files = 20000, runs = 3;
  std::uint64_t bigMb = 2048;
  std::string workdir;
  fs::path cli = fs::canonical("/proc/self/exe").parent_path().parent_path() / "brisvane-cli";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--files" && i + 1 < argc)
      files = std::atoi(argv[++i]);
    else if (arg == "--big-mb" && i + 1 < argc)
      bigMb = std::strtoull(argv[++i], nullptr, 10);
    else if (arg == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--cli" && i + 1 < argc)
      cli = argv[++i];
    else if (arg[0] == '-') {
      std::printf("usage: %s [--files N] [--big-mb M] [--runs R] [--cli PATH] [WORKDIR]\n", argv[0]);
      return arg == "--help" ? 0 : 2;
    } else
      workdir = arg;
  }
  if (!fs::exists(cli)) {
    std::fprintf(stderr, "%s not found (give --cli PATH)\n", cli.c_str());
    return 2;
  }
  const char *tmp = std::getenv("TMPDIR");
  const fs::path base = workdir.empty() ? fs::path(tmp && *tmp ? tmp : "/tmp") : fs::path(workdir);
  const fs::path work = base / ("bench-cli-sync-" + std::to_string(::getpid()));
  const fs::path source = work / "L", target = work / "R";
  fs::create_directories(source);

  std::printf("Generating %d small files and one %llu MB file in %s\n", files,
              static_cast<unsigned long long>(bigMb), work.c_str());
  std::mt19937 random(42);
  for (int i = 0; i < files; ++i) {
    const fs::path folder = source / ("d" + std::to_string(i / 100)) / ("e" + std::to_string(i % 7));
    fs::create_directories(folder);
    writeRandomFile(folder / ("f" + std::to_string(i) + ".dat"), 512 + random() % 8192, random);
  }
  writeLargeFile(source / "large.bin", bigMb << 20);
  runShell("find " + shellQuoted(source) + " -type f -exec cat {} + > /dev/null"); // all runs start from the page cache

  std::vector<Tool> tools;
  tools.push_back({"brisvane-cli --sync", shellQuoted(cli) + " --quiet --left " + shellQuoted(source) + " --right " +
                                              shellQuoted(target) + " --subdirs --sync --yes > /dev/null",
                   true});
  const bool haveRsync = runShell("command -v rsync > /dev/null 2>&1") == 0;
  if (haveRsync)
    tools.push_back({"rsync -a --ignore-existing",
                     "rsync -a --ignore-existing " + shellQuoted(source.string() + "/") + " " + shellQuoted(target), true});
  tools.push_back({"cp -a", "cp -a " + shellQuoted(source) + " " + shellQuoted(target), false});

  bool failed = false;
  // Every other run goes through the tools backwards, so none always pays
  // for the write-back of the one before it.
  for (int r = 0; r < runs; ++r)
    for (std::size_t k = 0; k < tools.size(); ++k) {
      Tool &tool = tools[r % 2 == 0 ? k : tools.size() - 1 - k];
      const double t = timed(tool.command, target, tool.makeTarget);
      failed |= t < 0;
      if (t >= 0)
        tool.best = std::min(tool.best, t);
    }
  fs::remove_all(work);

  std::printf("%d small files + one %llu MB file, best of %d runs:\n", files,
              static_cast<unsigned long long>(bigMb), runs);
  for (const Tool &tool : tools)
    std::printf("  %-28s %8.3f s\n", tool.name, tool.best);
  for (std::size_t i = 1; i < tools.size(); ++i)
    std::printf("  ratio to %-19s %8.2f (goal <= 1.3)\n", tools[i].name, tools[0].best / tools[i].best);
  if (!haveRsync)
    std::printf("  (rsync is not installed: no rsync figure)\n");
  return failed ? 1 : 0;
}
