// Times the reports on a comparison of 400,000 rows: the CSV and HTML
// exports and the printed listing as PDF, in rows per second, against the
// comparison that produced the rows (read, pair, filter, totals); then the
// main window prints the same listing while a 1 ms timer measures its
// longest freeze.
//
//   bench_reports [--rows N] [--dir FOLDER] [--no-pdf | --pdf-only]
//
// The trees are generated once into FOLDER (default $TMPDIR/brisvane-bench-reports)
// and reused when they are already there with the same size: half of the
// rows are pairs (some resized, some newer), a quarter only left, a quarter
// only right. Files are empty or sparse, so the trees take little disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef BRISVANE_BENCH_WINDOW
#include <QApplication>
#include "ReportsWindowFreeze.h"
#else
#include <QGuiApplication>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchReports.h"
#include "engine/Comparison.h"
#include "reports/CsvExport.h"
#include "reports/HtmlExport.h"
#include "reports/ListingPrinter.h"

using namespace brisvane;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void makeFile(const fs::path &p, off_t size, std::time_t mtime) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || (size && ::ftruncate(fd, size) != 0)) {
    std::perror(p.c_str());
    std::exit(1);
  }
  const timespec t[2] = {{mtime, 0}, {mtime, 0}};
  ::futimens(fd, t);
  ::close(fd);
}

void generate(const fs::path &root, long rows) {
  const fs::path left = root / "left", right = root / "right";
  for (long i = 0; i < rows; ++i) {
    const std::string folder = "d" + std::to_string((i / 500) % 16) + "/sub" + std::to_string(i / 500);
    if (i % 500 == 0) {
      fs::create_directories(left / folder);
      fs::create_directories(right / folder);
    }
    const std::string name = folder + "/file_" + std::to_string(i) + (i % 3 ? ".txt" : ".dat");
    const std::time_t t = 1600000000 + (i * 7919) % 90000000;
    const int kind = static_cast<int>(i % 4);
    const off_t size = (i * 131) % 500000;
    if (kind != 3)
      makeFile(left / name, size, t);
    if (kind != 2)
      makeFile(right / name, i % 8 == 1 ? size + 1 : size, i % 8 == 0 ? t + 86400 * (i % 5) + 60 : t);
  }
}

} // namespace

int main(int argc, char **argv) {
  long rows = 400000;
  bool pdf = true, exports = true;
  const char *tmp = std::getenv("TMPDIR");
  fs::path dir = fs::path(tmp && *tmp ? tmp : "/tmp") / "brisvane-bench-reports";
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--rows") && i + 1 < argc)
      rows = std::atol(argv[++i]);
    else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc)
      dir = argv[++i];
    else if (!std::strcmp(argv[i], "--no-pdf"))
      pdf = false;
    else if (!std::strcmp(argv[i], "--pdf-only"))
      exports = false;
    else {
      std::fprintf(stderr, "usage: bench_reports [--rows N] [--dir FOLDER] [--no-pdf | --pdf-only]\n");
      return 2;
    }
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
#ifdef BRISVANE_BENCH_WINDOW
  QApplication app(argc, argv);
#else
  QGuiApplication app(argc, argv);
#endif

  const fs::path stamp = dir / ("rows-" + std::to_string(rows));
  if (!fs::exists(stamp)) {
    std::printf("generating %ld rows into %s ...\n", rows, dir.c_str());
    fs::remove_all(dir);
    fs::create_directories(dir);
    generate(dir, rows);
    std::ofstream(stamp) << rows;
  }

  ComparisonInputs inputs;
  inputs.leftText = (dir / "left").string();
  inputs.rightText = (dir / "right").string();
  inputs.subfolders = true;
  // Best of three runs: the first one may read the trees from disk.
  Comparison comparison;
  double compareSeconds = 1e9;
  for (int run = 0; run < 3; ++run) {
    const auto c0 = Clock::now();
    if (comparison.RunComparison(inputs) != RunOutcome::Completed) {
      std::fprintf(stderr, "the comparison did not run\n");
      return 1;
    }
    compareSeconds = std::min(compareSeconds, seconds(c0, Clock::now()));
  }
  const ComparisonGrid &grid = comparison.grid();
  const double n = static_cast<double>(grid.rowCount());
  std::printf("comparison: %zu rows, %ld files in %.3f s (best of 3)\n", grid.rowCount(),
              static_cast<long>(comparison.totals().left.fileCount + comparison.totals().right.fileCount),
              compareSeconds);

  const DisplayFormat format = DisplayFormat::fromCLocale();
  const LocalDateTime now = localTime(std::time(nullptr));
  const fs::path out = dir / "out";
  fs::create_directories(out);

  const CsvExportInput csv = bench::csvInputOf(comparison, format, now);
  const HtmlExportInput html = bench::htmlInputOf(comparison, format, now);

  // Wall time, and the process's CPU time: on a loaded machine the wall time
  // includes waiting for a core.
  auto cpuNow = [] { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; };
  auto report = [&](const char *what, double s, double cpu, const fs::path &file) {
    std::error_code ec;
    const auto bytes = fs::file_size(file, ec);
    std::printf("%-5s %8.3f s (cpu %.3f s)  %8.0f rows/s  %6.1f MB  %.2f of the comparison (goal < 1 for CSV and HTML)\n",
                what, s, cpu, n / s, ec ? 0.0 : static_cast<double>(bytes) / 1e6, s / compareSeconds);
  };
  for (int round = 0; exports && round < 3; ++round) {
    const double cpu0 = cpuNow();
    const auto a = Clock::now();
    const Result<void> csvDone = exportCsvFile((out / "listing.csv").string(), csv);
    const auto b = Clock::now();
    const double cpu1 = cpuNow();
    const Result<void> htmlDone = exportHtmlFile((out / "listing.htm").string(), html);
    const auto c = Clock::now();
    const double cpu2 = cpuNow();
    if (!csvDone || !htmlDone) {
      std::fprintf(stderr, "export failed\n");
      return 1;
    }
    std::printf("round %d\n", round + 1);
    report("CSV", seconds(a, b), cpu1 - cpu0, out / "listing.csv");
    report("HTML", seconds(b, c), cpu2 - cpu1, out / "listing.htm");
  }
  if (pdf) {
    PrintListingInput print{bench::sourceOf(comparison, format, now)};
    print.leftTotals = totalsText(comparison.totals().left, format);
    print.rightTotals = totalsText(comparison.totals().right, format);
    print.colour = true;
    int pages = 0;
    const double cpu0 = cpuNow();
    const auto a = Clock::now();
    if (!printListingToPdf((out / "listing.pdf").string(), print, false, [&](int page) { pages += page > 0; })) {
      std::fprintf(stderr, "printing failed\n");
      return 1;
    }
    const double s = seconds(a, Clock::now());
    report("PDF", s, cpuNow() - cpu0, out / "listing.pdf");
    std::printf("      %d pages, %.0f pages/s\n", pages, pages / s);
#ifdef BRISVANE_BENCH_WINDOW
    const bench::WindowPrint window =
        bench::printFromWindow(inputs.leftText, inputs.rightText, (out / "window.pdf").string());
    std::printf("window: printed %d rows in %.3f s (%.0f rows/s); longest freeze %.1f ms (goal <= 50)\n", window.rows,
                window.seconds, window.rows / window.seconds, window.longestFreezeMs);
    for (const bench::WindowPrint::Gap &gap : window.longGaps)
      std::printf("        gap of %.1f ms at %.0f ms\n", gap.longMs, gap.atMs);
#endif
  }
  return 0;
}
