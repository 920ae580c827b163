// Contents check of a whole comparison: `brisvane-cli --content` against
// `diff -rq` on the same two trees in the same run, warm, and against
// reading every byte once with `cat` from a cold cache.
//
//   bench_tools_content [--files N] [--folder DIR] [--runs N] [--no-cold]
//
// Builds two equal trees of N files (default 10,000; sizes from 1 KiB to
// 8 MiB, ~1.2 GB a side) with equal times, then changes one byte in 1% of
// the right files, so the differing pairs hide among files of equal size and
// time. Cold figures need root to drop the page cache (/proc/sys/vm/drop_caches);
// without it they are skipped with a note. The trees are removed at the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "BenchTrees.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string quoted(const std::string &s) {
  std::string out = "'";
  for (char c : s)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Wall time of a shell command in seconds; its exit status in `status`.
double timed(const std::string &command, int *status = nullptr) {
  const auto start = Clock::now();
  const int rc = std::system(command.c_str());
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (status)
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return seconds;
}

std::string captured(const std::string &command) {
  std::string out;
  if (FILE *p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
      out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

void writeFile(const fs::path &path, const std::vector<char> &bytes, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), size) != static_cast<ssize_t>(size)) {
    std::perror(path.c_str());
    std::exit(1);
  }
  ::close(fd);
}

double best(const std::vector<double> &times) { return *std::min_element(times.begin(), times.end()); }
double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

std::size_t pickSize(std::mt19937_64 &random) {
  const auto roll = static_cast<unsigned>(random() % 100);
  if (roll < 70)
    return 1024 + random() % (15 * 1024);        // 1..16 KiB
  if (roll < 98)
    return 16 * 1024 + random() % (496 * 1024);  // 16..512 KiB
  return (1 << 20) + random() % (7u << 20);      // 1..8 MiB
}

} // namespace

int main(int argc, char **argv) {
  std::size_t files = 10000;
  int runs = 3;
  bool cold = true;
  const char *tmp = std::getenv("TMPDIR");
  fs::path folder = tmp && *tmp ? tmp : "/tmp";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--files" && i + 1 < argc)
      files = std::strtoul(argv[++i], nullptr, 10);
    else if (arg == "--folder" && i + 1 < argc)
      folder = argv[++i];
    else if (arg == "--runs" && i + 1 < argc)
      runs = std::atoi(argv[++i]);
    else if (arg == "--no-cold")
      cold = false;
    else {
      std::fprintf(stderr, "usage: bench_tools_content [--files N] [--folder DIR] [--runs N] [--no-cold]\n");
      return 2;
    }
  }

  const fs::path base = folder / ("bench-content-" + std::to_string(::getpid()));
  const fs::path L = base / "L", R = base / "R";
  std::mt19937_64 random(7);
  std::vector<char> bytes(8u << 20);
  for (char &c : bytes)
    c = static_cast<char>('a' + random() % 26);

  double load[3] = {};
  if (::getloadavg(load, 3) > 0)
    std::printf("load average at start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  std::printf("Building two trees of %zu files in %s ...\n", files, base.c_str());
  std::uint64_t totalBytes = 0;
  std::size_t differing = 0;
  const struct timespec times[2] = {{1'700'000'000, 0}, {1'700'000'000, 0}};
  for (std::size_t i = 0; i < files; ++i) {
    const std::string sub = "d" + std::to_string(i / 100) + "/f" + std::to_string(i) + ".dat";
    const std::size_t size = pickSize(random);
    fs::create_directories((L / sub).parent_path());
    fs::create_directories((R / sub).parent_path());
    const std::size_t offset = random() % (bytes.size() - size);
    std::vector<char> chunk(bytes.begin() + static_cast<long>(offset), bytes.begin() + static_cast<long>(offset + size));
    writeFile(L / sub, chunk, size);
    if (i % 100 == 37) { // 1%: one byte changed somewhere in the file
      chunk[random() % size] ^= 1;
      ++differing;
    }
    writeFile(R / sub, chunk, size);
    ::utimensat(AT_FDCWD, (L / sub).c_str(), times, 0);
    ::utimensat(AT_FDCWD, (R / sub).c_str(), times, 0);
    totalBytes += 2 * size;
  }
  std::printf("%.2f GB in both trees, %zu pairs differ (equal size and time)\n\n", double(totalBytes) / 1e9,
              differing);

  const std::string cli = quoted(BRISVANE_CLI) + " --quiet --subdirs --content --left " + quoted(L.string()) +
                          " --right " + quoted(R.string());
  const std::string diff = "diff -rq " + quoted(L.string()) + " " + quoted(R.string());
  const std::string cat = "find " + quoted(L.string()) + " " + quoted(R.string()) +
                          " -type f -print0 | xargs -0 cat > /dev/null";

  // Both must find the same pairs.
  const std::size_t cliLines = std::stoul(captured(cli + " | wc -l"));
  const std::size_t diffLines = std::stoul(captured(diff + " | wc -l"));
  std::printf("differing pairs found: brisvane-cli %zu, diff -rq %zu (expected %zu)\n\n", cliLines, diffLines,
              differing);

  // Warm: the trees are in the page cache after the runs above.
  std::vector<double> cliTimes, diffTimes;
  for (int r = 0; r < runs; ++r) {
    diffTimes.push_back(timed(diff + " > /dev/null"));
    cliTimes.push_back(timed(cli + " > /dev/null"));
  }
  const double bestCli = best(cliTimes), bestDiff = best(diffTimes);
  std::printf("warm cache, %d runs (best / median)\n", runs);
  std::printf("  %-34s %8.3f / %8.3f s\n", "diff -rq", bestDiff, median(diffTimes));
  std::printf("  %-34s %8.3f / %8.3f s   ratio %.2f / %.2f (goal <= 0.50)\n\n", "brisvane-cli --content", bestCli,
              median(cliTimes), bestCli / bestDiff, median(cliTimes) / median(diffTimes));

  if (cold) {
    if (!brisvane::bench::dropPageCache()) {
      std::printf("cold cache: skipped, the page cache cannot be dropped here (needs root and a writable "
                  "/proc/sys/vm/drop_caches)\n");
    } else {
      double bestCat = 1e30, bestColdCli = 1e30, bestColdDiff = 1e30;
      const int coldRuns = std::max(1, runs - 1);
      for (int r = 0; r < coldRuns; ++r) {
        brisvane::bench::dropPageCache();
        bestCat = std::min(bestCat, timed(cat));
        brisvane::bench::dropPageCache();
        bestColdCli = std::min(bestColdCli, timed(cli + " > /dev/null"));
        brisvane::bench::dropPageCache();
        bestColdDiff = std::min(bestColdDiff, timed(diff + " > /dev/null"));
      }
      std::printf("cold cache (page cache dropped before each), best of %d\n", coldRuns);
      std::printf("  %-34s %8.3f s\n", "cat of every file", bestCat);
      std::printf("  %-34s %8.3f s   ratio %.2f (goal <= 1.10)\n", "brisvane-cli --content", bestColdCli,
                  bestColdCli / bestCat);
      std::printf("  %-34s %8.3f s   ratio %.2f\n", "diff -rq", bestColdDiff, bestColdDiff / bestCat);
    }
  }
  std::error_code ec;
  fs::remove_all(base, ec);
  return 0;
}
