// Times a full comparison of two generated trees against `find` listing and
// stating the same trees, plus sorting, cancel latency and memory per file.
//
//   bench_compare [--files N] [--dir FOLDER] [--keep]
//
// The trees are generated once into FOLDER (default $TMPDIR/brisvane-bench)
// and reused when they are already there with the same size.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchTrees.h"
#include "engine/Comparison.h"
#include "engine/SortGrid.h"

using namespace brisvane;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Returns the time from a to b in seconds as a double; negative if b is earlier than a.
double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Scans /proc/self/status for the first line that starts with field and parses the number after
// it; atol skips the whitespace after the colon and stops at " kB", so "VmRSS:   12345 kB" gives
// 12345. Returns 0 if the file cannot be read or the field is absent.
long statusKb(const char *field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0)
      return std::atol(line.c_str() + n + 1);
  return 0;
}

double timeFind(const fs::path &root) {
  // The -printf size and time fields make find stat every entry, so the reference pays for listing
  // and stating. The output is discarded so that only the walk is timed.
  const std::string cmd = "find '" + (root / "left").string() + "' '" + (root / "right").string() +
                          "' -printf '%s %T@ %p\\n' > /dev/null";
  const auto a = Clock::now();
  // A failing find is only reported; its time is still returned and still competes for the best
  // time.
  if (std::system(cmd.c_str()) != 0)
    std::fprintf(stderr, "find failed\n");
  return seconds(a, Clock::now());
}

// Passed from child to parent as raw bytes through a pipe, which works because it holds only plain
// numbers and both ends run the same binary.
struct Measure {
  double seconds = 0;
  long rows = 0, files = 0;
  long baselineKb = 0, peakKb = 0;
};

// Runs in a fresh child process so the peak memory is the comparison's own.
Measure measureInChild(const fs::path &root) {
  int pipefd[2];
  if (pipe(pipefd) != 0)
    std::exit(1);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipefd[0]);
    Measure m;
    // Taken before any comparison work, so peakKb minus this figure is roughly what the comparison
    // added.
    m.baselineKb = statusKb("VmRSS:");
    std::atomic<bool> cancel{false};
    ReadOptions options;
    options.subfolders = true;
    const auto a = Clock::now();
    Result<ComparisonResult> built = Comparison::buildComparison((root / "left").string() + "/",
                                                                 (root / "right").string() + "/", options,
                                                                 DisplayFilter::AllFiles, cancel, {}, true);
    // On failure the child writes nothing, so the parent's read comes up short, it reports "child
    // failed", and it uses an all-zero Measure.
    if (!built)
      std::exit(1);
    ComparisonResult &result = *built;
    Totals totals;
    // The totals pass is part of the timed span, together with reading, pairing and filtering.
    UpdateTotals(result.grid, totals);
    m.seconds = seconds(a, Clock::now());
    m.rows = static_cast<long>(result.grid.rowCount());
    m.files = totals.left.fileCount + totals.right.fileCount;
    m.peakKb = statusKb("VmHWM:");
    // _exit skips the atexit handlers and stdio flushing, so the child does not print the parent's
    // buffered output a second time.
    if (write(pipefd[1], &m, sizeof m) != sizeof m)
      _exit(1);
    _exit(0);
  }
  close(pipefd[1]);
  Measure m;
  if (read(pipefd[0], &m, sizeof m) != sizeof m)
    std::fprintf(stderr, "child failed\n");
  close(pipefd[0]);
  // Reaps the child so it does not stay a zombie across the three rounds.
  waitpid(pid, nullptr, 0);
  return m;
}

} // namespace

int main(int argc, char **argv) {
  long files = 200000;
  const char *tmp = std::getenv("TMPDIR");
  fs::path root = fs::path(tmp && *tmp ? tmp : "/tmp") / "brisvane-bench";
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--files") && i + 1 < argc)
      files = std::atol(argv[++i]);
    else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc)
      root = argv[++i];
  }
  // Each file count gets its own subfolder, so trees of different sizes never overwrite each
  // other.
  root /= std::to_string(files);
  bench::TreeShape shape;
  shape.files = files;
  bench::ensureTrees(root, shape);

  // This run is not measured; it only brings both trees into the page cache.
  timeFind(root); // warm the cache
  Measure best;
  double findBest = 1e9;
  // find and the comparison alternate within each round, and each keeps its own best time, so a
  // load spike hurts only one sample.
  for (int round = 0; round < 3; ++round) {
    findBest = std::min(findBest, timeFind(root));
    const Measure m = measureInChild(root);
    if (round == 0 || m.seconds < best.seconds)
      best = m;
  }
  // The growth in resident memory is spread over the files found. For example, a peak of 180000 kB
  // over a baseline of 4000 kB for 400000 files gives 176000*1024/400000, about 451 bytes. max(1,
  // ...) avoids a division by zero when nothing was measured.
  const double perFile = static_cast<double>(best.peakKb - best.baselineKb) * 1024.0 / static_cast<double>(std::max(1L, best.files));
  std::printf("\nfull comparison (read both sides, pair, filter, totals), best of 3, warm cache\n");
  std::printf("  files found        %ld (%ld rows)\n", best.files, best.rows);
  std::printf("  brisvane           %.3f s\n", best.seconds);
  std::printf("  find -printf       %.3f s\n", findBest);
  std::printf("  ratio              %.2f (brisvane / find; goal <= 1.0)\n", best.seconds / findBest);
  std::printf("  files per second   %.0f\n", static_cast<double>(best.files) / best.seconds);
  std::printf("  peak memory        %.0f bytes per file over baseline (goal <= 300)\n", perFile);

  // Sorting and cancel, in this process.
  std::atomic<bool> cancel{false};
  ReadOptions options;
  options.subfolders = true;
  // The comparison is built again here because the measured grid stayed in the child process.
  Result<ComparisonResult> built = Comparison::buildComparison((root / "left").string() + "/",
                                                               (root / "right").string() + "/", options,
                                                               DisplayFilter::AllFiles, cancel, {}, true);
  if (!built) {
    std::fprintf(stderr, "the comparison failed: %s\n", describe(built.error()).c_str());
    return 1;
  }
  ComparisonResult &result = *built;
  DisplayFormat format;
  std::printf("\nsorting %zu rows (goal: each under %.3f s, a tenth of the comparison)\n",
              result.grid.rowCount(), best.seconds / 10);
  double worst = 0;
  for (int order = 0; order < kSortOrderCount; ++order)
    for (bool ascending : {true, false}) {
      const auto a = Clock::now();
      // Each sort works on the order the previous sort left behind, so these times include
      // starting from a grid that is already ordered by another key.
      SortGrid(result.grid, static_cast<SortOrder>(order), ascending, format);
      const double s = seconds(a, Clock::now());
      worst = std::max(worst, s);
      std::printf("  %-24s %-4s %.3f s\n", sortOrderText(static_cast<SortOrder>(order)), ascending ? "asc" : "desc", s);
    }
  std::printf("  slowest            %.3f s (%.2f of the comparison)\n", worst, worst / best.seconds);

  double worstCancel = 0;
  // The canceller sets stop after the delay, and latency is the time from that request until
  // buildComparison returns. If the build finishes before the delay ends, the difference is
  // negative and max() ignores it.
  for (int delayMs : {20, 60, 150}) {
    std::atomic<bool> stop{false};
    Clock::time_point requested;
    std::thread canceller([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      requested = Clock::now();
      stop = true;
    });
    (void)Comparison::buildComparison((root / "left").string() + "/", (root / "right").string() + "/", options,
                                      DisplayFilter::AllFiles, stop, {}, true);
    const auto done = Clock::now();
    // Joined before requested is read, so the thread has finished writing it.
    canceller.join();
    worstCancel = std::max(worstCancel, seconds(requested, done));
  }
  std::printf("\ncancel latency       %.1f ms worst of 3 (goal <= 100 ms)\n", worstCancel * 1000);
  return 0;
}
