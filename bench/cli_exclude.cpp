// Exclusions as a user meets them: two copies of a source tree where 90% of
// the files sit in node_modules folders (one at the top, one in every
// package), compared by `brisvane-cli --subdirs --csv FILE` with and without
// `--exclude node_modules`, next to `find` listing the same trees whole and
// with `-name node_modules -prune`.
//
//   bench_cli_exclude [--files N] [--dir FOLDER] [--runs N]
//
// N files a side (default 200000, sparse, 10 bytes) are generated once into
// FOLDER (default $TMPDIR/brisvane-bench-exclude) and reused.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchFiles.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using brisvane::bench::runShell;
using brisvane::bench::shellQuoted;

namespace {

// A sparse file: its size costs no data blocks.
void sparseFile(const fs::path &p) {
  std::ofstream(p, std::ios::binary);
  fs::resize_file(p, 10);
}

// src/pkgK/fileJ.c (10%), src/pkgK/node_modules/depM/fileJ.js and
// node_modules/libM/fileJ.js (90%), 50 files to a folder.
void generate(const fs::path &side, long files) {
  long made = 0;
  for (long folder = 0; made < files; ++folder) {
    const long pkg = folder / 10;
    fs::path dir;
    if (folder % 10 == 0)
      dir = side / "src" / ("pkg" + std::to_string(pkg));
    else if (folder % 2 == 0)
      dir = side / "src" / ("pkg" + std::to_string(pkg)) / "node_modules" / ("dep" + std::to_string(folder));
    else
      dir = side / "node_modules" / ("lib" + std::to_string(folder)) / "dist";
    fs::create_directories(dir);
    const char *ext = folder % 10 == 0 ? ".c" : ".js";
    for (long j = 0; j < 50 && made < files; ++j, ++made)
      sparseFile(dir / ("file" + std::to_string(j) + ext));
  }
}

double timed(const std::string &command) {
  const auto start = Clock::now();
  if (runShell(command) != 0)
    std::fprintf(stderr, "failed: %s\n", command.c_str());
  return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv) {
  long files = 200000;
  int runs = 3;
  const char *tmp = std::getenv("TMPDIR");
  fs::path root = fs::path(tmp ? tmp : "/tmp") / "brisvane-bench-exclude";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--files")
      files = std::atol(argv[i + 1]);
    else if (arg == "--dir")
      root = argv[i + 1];
    else if (arg == "--runs")
      runs = std::atoi(argv[i + 1]);
  }
  const fs::path done = root / ("generated-" + std::to_string(files));
  if (!fs::exists(done)) {
    fs::remove_all(root);
    generate(root / "left", files);
    generate(root / "right", files);
    std::ofstream{done};
  }
  const std::string L = shellQuoted(root / "left"), R = shellQuoted(root / "right");
  const std::string csv = shellQuoted(root / "out.csv");
  const std::string cli = std::string(BRISVANE_CLI) + " --quiet --subdirs --left " + L + " --right " + R + " --csv " + csv;
  const struct {
    const char *name;
    std::string command;
  } tools[] = {
      {"brisvane-cli, everything", cli},
      {"brisvane-cli --exclude node_modules", cli + " --exclude node_modules"},
      {"find, everything", "find " + L + " " + R + " -printf '%s %T@ %p\\n' > /dev/null"},
      {"find -name node_modules -prune",
       "find " + L + " " + R + " -name node_modules -prune -o -printf '%s %T@ %p\\n' > /dev/null"},
  };
  std::printf("%ld files a side, 90%% of them in node_modules folders; best of %d warm runs\n", files, runs);
  double best[4] = {1e9, 1e9, 1e9, 1e9};
  for (int round = 0; round < runs; ++round)
    for (int k = 0; k < 4; ++k)
      best[k] = std::min(best[k], timed(tools[k].command));
  for (int k = 0; k < 4; ++k)
    std::printf("  %-38s %7.3f s\n", tools[k].name, best[k]);
  std::printf("  exclusion speed-up: %.1f x; excluded run / find -prune: %.2f\n", best[0] / best[1], best[1] / best[3]);
  return 0;
}
