// The whole comparison as a user runs it, against the tools that list the
// same trees: `brisvane-cli --subdirs --csv FILE` against
// `find L R -printf '%s %T@ %p\n' > FILE` (and `rsync -rn`, `diff -rq` for
// reference) on generated trees, warm and, as root, with the page cache
// dropped before each run. Then, in this process: the CSV and HTML exports
// in MB/s of output, every sort order against the comparison's time, and
// the longest freeze of the real main window (offscreen) while it sorts,
// seen by a 5 ms timer.
//
//   bench_cli_compare [--files N[,N...]] [--dir FOLDER] [--runs N] [--no-cold] [--no-window] [--no-tools]
//                     [--linked] [--find-only] [--tools-only]
//
// Trees (default 200000 and 1000000 files a side; 10-byte sparse files, 20
// to a folder) are generated once into FOLDER (default
// $TMPDIR/brisvane-bench-cli) and reused. --linked makes their files hard
// links to a small pool, for sizes whose files would not fit the disk's
// inodes (2 x 10,000,000); --find-only leaves out rsync and diff, which take
// many minutes at that size; --tools-only runs only the processes, none of
// the measurements in this process.
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchReports.h"
#include "BenchTrees.h"
#include "engine/Comparison.h"
#include "engine/SortGrid.h"
#include "reports/CsvExport.h"
#include "reports/HtmlExport.h"

#ifdef BENCH_WITH_WINDOW
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include "ui/main/GridModel.h"
#include "ui/main/TfrmMain.h"
#endif

using namespace brisvane;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(const char *field) {
  FILE *f = std::fopen("/proc/self/status", "r");
  char line[256];
  long kb = 0;
  const std::size_t n = std::strlen(field);
  while (f && std::fgets(line, sizeof line, f))
    if (!std::strncmp(line, field, n) && line[n] == ':')
      kb = std::atol(line + n + 1);
  if (f)
    std::fclose(f);
  return kb;
}

struct Run {
  double wall = 0;
  double cpu = 0; // user + system of the child: on a loaded machine the wall time shows only a share of the cores
  long peakKb = 0;
  int status = 0;
};

// Runs argv with standard output into `out` (or /dev/null) and standard
// error to /dev/null; wall time and the child's peak resident memory.
Run runProcess(const std::vector<std::string> &args, const std::string &out) {
  std::vector<char *> argv;
  for (const std::string &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(fd, 1);
    ::dup2(null, 2);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  Run r;
  r.wall = seconds(start, Clock::now());
  auto secondsOf = [](const timeval &t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  r.cpu = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
  r.peakKb = usage.ru_maxrss;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

struct Tool {
  const char *name;
  std::vector<std::string> args;
  std::string out; // file that receives standard output
  std::vector<Run> runs;
  double best() const {
    double b = 1e9;
    for (const Run &r : runs)
      b = std::min(b, r.wall);
    return b;
  }
  double median() const { return medianOf(&Run::wall); }
  double medianCpu() const { return medianOf(&Run::cpu); }
  double medianOf(double Run::*figure) const {
    std::vector<double> values;
    for (const Run &r : runs)
      values.push_back(r.*figure);
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
  }
};

// Every tool once per round, in an order that turns each round so that no
// tool always runs after the same one; `cold` drops the page cache first.
void measureTools(std::vector<Tool> &tools, int rounds, bool cold) {
  for (int round = 0; round < rounds; ++round)
    for (std::size_t k = 0; k < tools.size(); ++k) {
      Tool &t = tools[(k + static_cast<std::size_t>(round)) % tools.size()];
      if (cold)
        bench::dropPageCache();
      t.runs.push_back(runProcess(t.args, t.out));
    }
}

// Best ratio of the CLI to find over rounds (pair by pair) and the ratio of
// the best times.
void printTools(const std::vector<Tool> &tools, long files, const char *title, const char *goal) {
  std::printf("\n%s\n", title);
  const Tool &cli = tools[0], &find = tools[1];
  for (const Tool &t : tools)
    std::printf("  %-34s best %7.3f s  median %7.3f s  cpu %7.3f s  (exit %d)  %.2f x find\n", t.name, t.best(),
                t.median(), t.medianCpu(), t.runs.back().status, t.best() / find.best());
  double bestPair = 1e9;
  for (std::size_t i = 0; i < cli.runs.size(); ++i)
    bestPair = std::min(bestPair, cli.runs[i].wall / find.runs[i].wall);
  long peak = 0;
  for (const Run &r : cli.runs)
    peak = std::max(peak, r.peakKb);
  std::printf("  brisvane-cli / find: %.2f (best times), %.2f (medians), %.2f (best round)  goal <= %s\n",
              cli.best() / find.best(), cli.median() / find.median(), bestPair, goal);
  std::printf("  cpu (user + system, medians): brisvane-cli / find %.2f; with two free cores reading both sides at once the wall ratio approaches half of it\n",
              cli.medianCpu() / find.medianCpu());
  std::printf("  brisvane-cli peak memory: %ld MB, %.0f bytes per file (goal <= 110)\n", peak / 1024,
              static_cast<double>(peak) * 1024.0 / static_cast<double>(files));
}

// The exports in this process, into memory, so the figure is the formatting.
void measureExports(const Comparison &comparison, const DisplayFormat &format, double compareSeconds) {
  const LocalDateTime now = localTime(std::time(nullptr));
  const CsvExportInput csv = bench::csvInputOf(comparison, format, now);
  const HtmlExportInput html = bench::htmlInputOf(comparison, format, now);
  auto time = [](const std::function<bool(ReportOutput &)> &write, std::size_t &bytes) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
      bytes = 0;
      ReportOutput out([&](std::string_view block) {
        bytes += block.size();
        return true;
      });
      const auto a = Clock::now();
      write(out);
      out.finish();
      best = std::min(best, seconds(a, Clock::now()));
    }
    return best;
  };
  std::size_t csvBytes = 0, htmlBytes = 0;
  const double csvSeconds = time([&](ReportOutput &out) { return writeCsv(out, csv); }, csvBytes);
  const double htmlSeconds = time([&](ReportOutput &out) { return writeHtml(out, html); }, htmlBytes);
  std::printf("\nexports of %zu rows (best of 3, into memory)\n", comparison.grid().rowCount());
  for (auto [name, s, bytes] : {std::tuple("CSV ", csvSeconds, csvBytes), std::tuple("HTML", htmlSeconds, htmlBytes)})
    std::printf("  %s %7.3f s  %6.1f MB  %6.0f MB/s  %.2f of the comparison  goal >= 400 MB/s\n", name, s,
                static_cast<double>(bytes) / 1e6, static_cast<double>(bytes) / 1e6 / s, s / compareSeconds);
}

void measureSorts(ComparisonGrid &grid, const DisplayFormat &format, double compareSeconds) {
  std::printf("\nsorting %zu rows (goal: each under 0.1 of the comparison, %.3f s)\n", grid.rowCount(),
              compareSeconds / 10);
  double worst = 0;
  for (int order = 0; order < kSortOrderCount; ++order)
    for (bool ascending : {true, false}) {
      const auto a = Clock::now();
      SortGrid(grid, static_cast<SortOrder>(order), ascending, format);
      const double s = seconds(a, Clock::now());
      worst = std::max(worst, s);
      std::printf("  %-24s %-4s %.3f s\n", sortOrderText(static_cast<SortOrder>(order)), ascending ? "asc" : "desc", s);
    }
  std::printf("  slowest %.3f s, %.3f of the comparison\n", worst, worst / compareSeconds);
}

#ifdef BENCH_WITH_WINDOW
// The real main window compares the trees, then sorts by every order both
// ways while a 5 ms timer ticks; the longest gap between ticks is the
// longest time the window could not paint.
void measureWindowFreeze(const fs::path &root, int argc, char **argv) {
  QTemporaryDir config;
  setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
  QApplication app(argc, argv);
  TfrmMain window;
  window.resize(1024, 700);
  window.show();
  app.processEvents();
  window.findChild<QComboBox *>(QStringLiteral("cboDir1"))->setEditText(QString::fromStdString((root / "left").string()));
  window.findChild<QComboBox *>(QStringLiteral("cboDir2"))->setEditText(QString::fromStdString((root / "right").string()));
  window.findChild<QCheckBox *>(QStringLiteral("chkSub"))->setChecked(true);
  ::malloc_trim(0); // what earlier measurements freed leaves the resident figure
  const long rssBefore = statusKb("VmRSS");
  bool done = false;
  QObject::connect(&window, &TfrmMain::comparisonFinished, &window, [&] { done = true; }, Qt::SingleShotConnection);
  window.runCommands().compare();
  // The rows reach the views in steps after the run: the figures count
  // the grid with every row shown.
  while (!done || !window.gridModel()->allRowsShown())
    app.processEvents(QEventLoop::WaitForMoreEvents);

  QElapsedTimer clock;
  clock.start();
  qint64 last = 0, longest = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
  });
  auto *sortBox = window.findChild<QComboBox *>(QStringLiteral("cboSort"));
  // setChecked does not sort (a click does), so the direction is set first.
  auto *descending = window.findChild<QRadioButton *>(QStringLiteral("optDescending"));
  auto *ascending = window.findChild<QRadioButton *>(QStringLiteral("optAscending"));
  auto waitMs = [&](int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
      app.processEvents(QEventLoop::WaitForMoreEvents, 5);
  };
  const int rows = window.gridModel()->rowCount();
  std::printf("\nwindow: %d rows, %.0f bytes per row (memory growth with the grid filled; goal <= 350)\n", rows,
              static_cast<double>(statusKb("VmRSS") - rssBefore) * 1024.0 / std::max(1, rows));
  std::printf("sorting while a 5 ms timer ticks\n");
  qint64 worst = 0;
  for (int order = 1; order < kSortOrderCount; ++order)
    for (bool down : {false, true}) {
      bool sorted = false;
      auto connection = QObject::connect(&window, &TfrmMain::gridSorted, &window, [&] { sorted = true; });
      last = clock.nsecsElapsed();
      longest = 0;
      ticker.start(5);
      const auto a = Clock::now();
      (down ? descending : ascending)->setChecked(true);
      QTimer::singleShot(0, &window, [&] {
        sortBox->setCurrentIndex(order);
        emit sortBox->activated(order);
      });
      while (!sorted)
        app.processEvents(QEventLoop::WaitForMoreEvents, 5);
      const double s = seconds(a, Clock::now());
      waitMs(15);
      ticker.stop();
      QObject::disconnect(connection);
      worst = std::max(worst, longest);
      std::printf("  %-24s %-4s done in %.3f s, longest freeze %.1f ms\n", sortOrderText(static_cast<SortOrder>(order)),
                  down ? "desc" : "asc", s, static_cast<double>(longest) / 1e6);
    }
  std::printf("  longest freeze while sorting: %.1f ms (goal <= 50 ms)\n", static_cast<double>(worst) / 1e6);
}
#endif

} // namespace

int main(int argc, char **argv) {
  std::vector<long> sizes;
  const char *tmp = std::getenv("TMPDIR");
  fs::path base = fs::path(tmp && *tmp ? tmp : "/tmp") / "brisvane-bench-cli";
  int rounds = 5;
  bool cold = true, window = true, withTools = true, linked = false, findOnly = false, toolsOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--files" && i + 1 < argc) {
      for (char *p = argv[++i]; *p;) {
        sizes.push_back(std::strtol(p, &p, 10));
        if (*p == ',')
          ++p;
        else if (*p)
          break;
      }
    } else if (arg == "--dir" && i + 1 < argc) {
      base = argv[++i];
    } else if (arg == "--runs" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--no-cold") {
      cold = false;
    } else if (arg == "--no-window") {
      window = false;
    } else if (arg == "--no-tools") {
      withTools = false;
    } else if (arg == "--linked") {
      linked = true;
    } else if (arg == "--find-only") {
      findOnly = true;
    } else if (arg == "--tools-only") {
      toolsOnly = true;
    } else {
      std::printf("usage: bench_cli_compare [--files N[,N...]] [--dir FOLDER] [--runs N] [--no-cold] [--no-window] [--no-tools]\n"
                  "                         [--linked] [--find-only] [--tools-only]\n");
      return arg == "--help" || arg == "-h" ? 0 : 2;
    }
  }
  if (sizes.empty())
    sizes = {200000, 1000000};
  std::setvbuf(stdout, nullptr, _IOLBF, 0); // figures show as they come, also into a file
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const bool canDrop = cold && ::access("/proc/sys/vm/drop_caches", W_OK) == 0;
  double load[3] = {};
  if (::getloadavg(load, 3) > 0)
    std::printf("load average at start: %.2f %.2f %.2f on %ld cores\n", load[0], load[1], load[2],
                ::sysconf(_SC_NPROCESSORS_ONLN));

  for (const long files : sizes) {
    const fs::path root = base / ((linked ? "cli-linked-" : "cli-") + std::to_string(files));
    bench::TreeShape shape;
    shape.files = files;
    shape.perFolder = 20;
    shape.fixedSize = 10;
    shape.linked = linked;
    bench::ensureTrees(root, shape);
    const fs::path out = base / "out";
    fs::create_directories(out);
    const std::string left = (root / "left").string(), right = (root / "right").string();
    std::vector<Tool> tools;
    if (withTools)
      tools = {
        {"brisvane-cli --subdirs --csv FILE", {BRISVANE_CLI, "--quiet", "--left", left, "--right", right, "--subdirs", "--csv", (out / "cli.csv").string()}, "", {}},
        {"find -printf '%s %T@ %p\\n' > FILE", {"find", left, right, "-printf", "%s %T@ %p\n"}, (out / "find.txt").string(), {}},
        {"rsync -rn L/ R/", {"rsync", "-rn", left + "/", right + "/"}, "", {}},
        {"diff -rq L R", {"diff", "-rq", left, right}, "", {}},
    };
    if (findOnly && tools.size() > 2)
      tools.resize(2);
    const long fileCount = 2 * files;
    std::printf("\n=== 2 x %ld files (%s%s) ===\n", files, root.c_str(),
                linked ? ", hard links to a pool of 6,144 files" : "");
    for (Tool &t : tools) // warm the cache
      runProcess(t.args, t.out);
    if (withTools) {
      measureTools(tools, rounds, false);
      printTools(tools, fileCount, "warm cache, end to end", "0.50");
    }
    if (withTools && canDrop) {
      std::vector<Tool> coldTools(tools.begin(), tools.begin() + 2);
      for (Tool &t : coldTools)
        t.runs.clear();
      measureTools(coldTools, std::min(rounds, 3), true);
      printTools(coldTools, fileCount, "cold cache (page cache dropped before each run)", "0.60");
    } else if (withTools && cold) {
      std::printf("\ncold cache: skipped (dropping the page cache needs root)\n");
    }
    if (toolsOnly)
      continue;

    Comparison comparison;
    ComparisonInputs inputs;
    inputs.leftText = left;
    inputs.rightText = right;
    inputs.subfolders = true;
    double compareSeconds = 1e9;
    for (int round = 0; round < 2; ++round) {
      const auto a = Clock::now();
      (void)comparison.RunComparison(inputs);
      compareSeconds = std::min(compareSeconds, seconds(a, Clock::now()));
    }
    std::printf("\nengine comparison in this process: %.3f s (best of 2)\n", compareSeconds);
    const DisplayFormat format = DisplayFormat::fromCLocale();
    measureExports(comparison, format, compareSeconds);
    measureSorts(comparison.grid(), format, compareSeconds);
#ifdef BENCH_WITH_WINDOW
    if (window) {
      comparison.ClearGrid();
      measureWindowFreeze(root, argc, argv);
    }
#endif
  }
  return 0;
}
