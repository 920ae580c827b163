// Copies a tree of many small files and one large file through the shell
// file operation (one call per file, as the copy commands make them), through
// the transfer loop the main window's Copy commands run on their worker
// thread (with the window's per-file status work), and with `cp -a` in the
// same run, and prints best and median times and their ratios.
//
//   bench_fileops_copy [--files N] [--big-mb M] [--runs R] [WORKDIR]
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "engine/PathForm.h"
#include "fileops/ShellFileOperation.h"
#include "fileops/TransferFiles.h"

namespace fs = std::filesystem;
using namespace brisvane::bench;
using Clock = std::chrono::steady_clock;
using namespace brisvane::fileops;

namespace {

// One file to copy, and the folder it must end up in, for the one-call-per-file path.
struct Item {
  std::string source, targetFolder;
};

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Reads every file once so both copies start from the page cache.
void warm(const fs::path &tree) { runShell("find " + shellQuoted(tree) + " -type f -exec cat {} + > /dev/null"); }

double timeCp(const fs::path &source, const fs::path &target) {
  // Removing the target first makes cp -a create it as a fresh copy of the source folder instead
  // of copying into an existing folder.
  fs::remove_all(target);
  // Flushes the previous run's dirty pages so their writeback is not charged to this run.
  runShell("sync");
  const auto start = Clock::now();
  if (runShell("cp -a " + shellQuoted(source) + " " + shellQuoted(target)) != 0)
    std::fprintf(stderr, "cp -a failed\n");
  return seconds(start);
}

double timeOurs(const std::vector<Item> &items, const fs::path &target) {
  fs::remove_all(target);
  runShell("sync");
  FileOpContext context;
  const auto start = Clock::now();
  std::size_t failed = 0;
  std::string firstFailure;
  // All calls share one context. Failures are counted without stopping the loop, and the
  // post-increment test keeps only the first failure's text.
  for (const Item &item : items)
    if (brisvane::Result<void> copied =
            ShellFileOperation({item.source}, item.targetFolder, FO_COPY, kCopyMoveFlags, context);
        !copied && failed++ == 0)
      firstFailure = brisvane::describe(copied.error());
  const double t = seconds(start);
  if (failed)
    std::fprintf(stderr, "%zu copies failed: %s\n", failed, firstFailure.c_str());
  return t;
}

// The window's copy loop: runTransfers with the status text the window
// formats after each file and the current name it hands its progress dialog.
double timeWindowPath(const std::vector<Transfer> &transfers, const fs::path &target) {
  fs::remove_all(target);
  runShell("sync");
  FileOpContext context;
  std::mutex currentMutex;
  std::string current, status;
  TransferObserver observer;
  // Takes the mutex for every file, so the locking cost the window pays is part of the measured
  // time.
  observer.starting = [&](std::size_t i) {
    const std::lock_guard lock(currentMutex);
    current = transfers[i].source;
  };
  observer.succeeded = [&](std::size_t done) { status = " " + std::to_string(done) + " files copied"; };
  std::string firstFailure;
  observer.failed = [&](const Transfer &, const brisvane::Error &error) {
    if (firstFailure.empty())
      firstFailure = brisvane::describe(error);
  };
  TransferOptions options;
  // Never asks to cancel, so every transfer runs.
  options.cancelled = [] { return false; };
  const auto start = Clock::now();
  const TransferSummary summary = runTransfers(transfers, TransferKind::Copy, context, observer, options);
  const double t = seconds(start);
  if (summary.failed)
    std::fprintf(stderr, "%zu transfers failed: %s\n", summary.failed, firstFailure.c_str());
  return t;
}

// Keeps the source's folder layout under the target: source/d3/e4/f305.dat gets the target folder
// target/d3/e4.
std::vector<Item> itemsOf(const fs::path &source, const fs::path &target) {
  std::vector<Item> items;
  for (const auto &entry : fs::recursive_directory_iterator(source))
    if (entry.is_regular_file()) {
      const fs::path relative = fs::relative(entry.path(), source);
      items.push_back({entry.path().string(), (target / relative.parent_path()).string()});
    }
  return items;
}

// Each transfer has the target root with a trailing slash and the file's path relative to the
// source; FileState is left default.
std::vector<Transfer> transfersOf(const fs::path &source, const fs::path &target) {
  std::vector<Transfer> transfers;
  for (const auto &entry : fs::recursive_directory_iterator(source))
    if (entry.is_regular_file())
      transfers.push_back({entry.path().string(), target.string() + "/",
                           fs::relative(entry.path(), source).string(), FileState{}});
  return transfers;
}

struct Times {
  std::vector<double> runs;
  double best() const { return *std::min_element(runs.begin(), runs.end()); }
  // For an even number of runs this takes the upper middle value: with 4 runs, sorted[2] is the
  // third smallest.
  double median() const {
    std::vector<double> sorted = runs;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
};

void compare(const char *what, const fs::path &source, const fs::path &work, int runs, double goal) {
  const fs::path cpTarget = work / "cp", ourTarget = work / "ours";
  // Both lists are built before any timing, so walking the source tree is not part of either
  // measured copy.
  const std::vector<Item> items = itemsOf(source, ourTarget);
  const std::vector<Transfer> transfers = transfersOf(source, ourTarget);
  warm(source);
  Times cp, shell, window;
  // The tools take turns at going first: a large write right after another
  // one's `sync` is slower on some disks, whichever tool makes it.
  for (int i = 0; i < runs; ++i) {
    // Even rounds start with cp, odd rounds start with the window loop; the shell path is always
    // in the middle.
    if (i % 2 == 0) {
      cp.runs.push_back(timeCp(source, cpTarget));
      shell.runs.push_back(timeOurs(items, ourTarget));
      window.runs.push_back(timeWindowPath(transfers, ourTarget));
    } else {
      window.runs.push_back(timeWindowPath(transfers, ourTarget));
      shell.runs.push_back(timeOurs(items, ourTarget));
      cp.runs.push_back(timeCp(source, cpTarget));
    }
  }
  std::printf("%s, %d runs (best / median)\n", what, runs);
  std::printf("  cp -a                      %8.3f / %8.3f s\n", cp.best(), cp.median());
  std::printf("  ShellFileOperation         %8.3f / %8.3f s   ratio %.2f / %.2f\n", shell.best(), shell.median(),
              shell.best() / cp.best(), shell.median() / cp.median());
  std::printf("  window's transfer loop     %8.3f / %8.3f s   ratio %.2f / %.2f (goal <= %.2f)\n", window.best(),
              window.median(), window.best() / cp.best(), window.median() / cp.median(), goal);
  // The targets are removed after the last run, because every timed copy had already cleared its
  // own target before starting.
  fs::remove_all(cpTarget);
  fs::remove_all(ourTarget);
}

} // namespace

int main(int argc, char **argv) {
  int files = 10000, runs = 4;
  std::uint64_t bigMb = 2048;
  std::string workdir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--files" && i + 1 < argc)
      files = std::atoi(argv[++i]);
    else if (arg == "--big-mb" && i + 1 < argc)
      bigMb = std::strtoull(argv[++i], nullptr, 10);
    else if (arg == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (arg[0] == '-') {
      std::printf("usage: %s [--files N] [--big-mb M] [--runs R] [WORKDIR]\n", argv[0]);
      return arg == "--help" ? 0 : 2;
    } else
      workdir = arg;
  }
  const char *tmp = std::getenv("TMPDIR");
  const fs::path base = workdir.empty() ? fs::path(tmp && *tmp ? tmp : "/tmp") : fs::path(workdir);
  // The process id keeps concurrent benches apart in a shared work folder.
  const fs::path work = base / ("bench-fileops-" + std::to_string(::getpid()));
  fs::create_directories(work);
  double load[3] = {};
  if (::getloadavg(load, 3) > 0)
    std::printf("load average at start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);

  std::printf("Generating %d small files and one %llu MB file in %s\n", files,
              static_cast<unsigned long long>(bigMb), work.c_str());
  // Fixed seed, so every run generates the same file sizes and contents.
  std::mt19937 random(42);
  const fs::path small = work / "small";
  for (int i = 0; i < files; ++i) {
    // Groups of 100 consecutive files share a d folder and are spread over up to seven e folders:
    // i=305 goes to d3/e4/f305.dat.
    const fs::path folder = small / ("d" + std::to_string(i / 100)) / ("e" + std::to_string(i % 7));
    fs::create_directories(folder);
    // Sizes fall between 512 and 8703 bytes.
    writeRandomFile(folder / ("f" + std::to_string(i) + ".dat"), 512 + random() % 8192, random);
  }
  const fs::path big = work / "big";
  fs::create_directories(big);
  // The shift converts megabytes to bytes: the default of 2048 becomes 2147483648.
  writeLargeFile(big / "large.bin", bigMb << 20);

  // The goals are only printed next to the ratios; missing them does not change the exit status.
  compare(("small files (" + std::to_string(files) + ")").c_str(), small, work, runs, 1.1);
  compare(("one large file (" + std::to_string(bigMb) + " MB)").c_str(), big, work, runs, 1.05);
  fs::remove_all(work);
  return 0;
}
