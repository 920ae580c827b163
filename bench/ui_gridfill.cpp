// bench_ui_gridfill [FOLDER [FILES_PER_SIDE]]
// bench_ui_gridfill --in-memory FILES_PER_SIDE
//
// Fills the grid of a real main window (offscreen) from a comparison of two
// trees and prints the engine's own time, the time until the window's grid
// shows its rows, and the window's longest freeze (a 2 ms timer on the
// window's thread, longest gap between its ticks) while it fills, sorts by a
// name, a size and a date column, checks every row and clicks one check box,
// selects every row of the view and presses Space over them; then memory per row.
//
// The trees (default 200,000 files a side) are made once under FOLDER
// (default $TMPDIR/brisvane-bench-ui) and reused by later runs. With
// --in-memory the same files are made in memory by the window's side reader
// instead (two empty folders stand for the roots), so sizes whose trees
// would not fit a disk's inodes (2 x 10,000,000) go the window's whole way:
// reading on a worker, pairing, installing the rows, sorting.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <time.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/Comparison.h"
#include "engine/LocalDateTime.h"
#include "engine/SortGrid.h"
#include "ui/main/GridModel.h"
#include "ui/main/GridView.h"
#include "ui/main/TfrmMain.h"

using namespace brisvane;

namespace {

long statusKb(const char *field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0)
      return std::strtol(line.c_str() + key.size(), nullptr, 10);
  return 0;
}

// Side 1 and 2 share most names; every 10th name is one-sided, every 7th
// differs in size and every 5th in time. File i of a side:
struct MadeFile {
  bool present;
  std::string folder; // relative to the root
  std::string name;
  int size;
  std::time_t time;
};
MadeFile madeFile(int side, int i) {
  return {i % 10 != side - 1 + 3, "d" + std::to_string(i / 1000),
          "file" + std::to_string(i) + (i % 3 ? ".txt" : ".dat"), (i % 7 == 0 && side == 2) ? 3 : 1,
          1700000000 + (i % 5 == 0 ? side * 100 : 0)};
}

void makeSide(const std::string &root, int side, int files) {
  for (int i = 0; i < files; ++i) {
    const MadeFile f = madeFile(side, i);
    if (!f.present)
      continue;
    const std::string folder = root + "/" + f.folder;
    if (i % 1000 == 0)
      ::mkdir(folder.c_str(), 0755);
    const std::string path = folder + "/" + f.name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
      continue;
    if (::write(fd, "abc", static_cast<size_t>(f.size)) < 0)
      std::perror("write");
    const timespec times[2] = {{f.time, 0}, {f.time, 0}};
    ::futimens(fd, times);
    ::close(fd);
  }
}

// The files makeSide writes, made in memory as the side reader's records.
SideReader inMemoryReader(int files) {
  return [files](Side side, const std::string &, const ReadOptions &, SideRecords &out, ReadProgress &progress) {
    const int number = side == Side::Left ? 1 : 2;
    const std::int64_t plain = localTimeEvenSeconds(1700000000).key();
    const std::int64_t moved = localTimeEvenSeconds(1700000000 + number * 100).key();
    for (int i = 0; i < files; ++i) {
      const MadeFile f = madeFile(number, i);
      if (f.present)
        out.add(f.folder + "/", f.name, f.size, f.time == 1700000000 ? plain : moved, 0,
                static_cast<std::uint8_t>(number));
      if (i % 100000 == 99999) {
        const long long n = progress.filesRead.fetch_add(100000) + 100000;
        if (progress.report)
          progress.report({.phase = RunPhase::Reading, .filesRead = n});
      }
    }
    return std::vector<std::string>{};
  };
}

double seconds(const QElapsedTimer &t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

std::int64_t threadCpuNs() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// The window thread's system time and page faults so far: a stretch whose
// CPU time is mostly system time without faults is the kernel's (or a
// virtual machine's) work done on the thread's behalf, not the window's.
struct KernelShare {
  std::int64_t systemNs = 0;
  long faults = 0;
};
KernelShare threadKernelShare() {
  rusage u{};
  ::getrusage(RUSAGE_THREAD, &u);
  return {std::int64_t{u.ru_stime.tv_sec} * 1000000000 + std::int64_t{u.ru_stime.tv_usec} * 1000, u.ru_minflt};
}

// The window thread's longest stretch without turning its event loop: a
// timer ticks every 2 ms and the longest gap between ticks is kept, as wall
// time and as the window thread's own CPU time in that gap (on a shared
// machine the wall gap also holds the time the thread waited for a core).
struct Freeze {
  double wallMs = 0, cpuMs = 0, systemMs = 0;
  long faults = 0;
};
class FreezeWatch {
public:
  FreezeWatch() {
    ticker_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker_, &QTimer::timeout, [this] { tick(); });
    clock_.start();
  }
  void start() {
    longest_ = longestCpu_ = 0;
    longestCpuKernel_ = {};
    last_ = clock_.nsecsElapsed();
    lastCpu_ = threadCpuNs();
    lastKernel_ = threadKernelShare();
    ticker_.start(2);
  }
  // The longest gaps, the one still open included; the system time and
  // faults are those of the gap with the most CPU time.
  Freeze stop() {
    tick();
    ticker_.stop();
    return {static_cast<double>(longest_) / 1e6, static_cast<double>(longestCpu_) / 1e6,
            static_cast<double>(longestCpuKernel_.systemNs) / 1e6, longestCpuKernel_.faults};
  }

private:
  void tick() {
    const qint64 now = clock_.nsecsElapsed();
    const std::int64_t cpu = threadCpuNs();
    const KernelShare kernel = threadKernelShare();
    longest_ = std::max(longest_, now - last_);
    if (cpu - lastCpu_ > longestCpu_) {
      longestCpu_ = cpu - lastCpu_;
      longestCpuKernel_ = {kernel.systemNs - lastKernel_.systemNs, kernel.faults - lastKernel_.faults};
    }
    last_ = now;
    lastCpu_ = cpu;
    lastKernel_ = kernel;
  }
  QTimer ticker_;
  QElapsedTimer clock_;
  qint64 last_ = 0, longest_ = 0;
  std::int64_t lastCpu_ = 0, longestCpu_ = 0;
  KernelShare lastKernel_, longestCpuKernel_;
};

struct Figures {
  std::vector<double> runs;
  Freeze freeze;
  void add(double s, Freeze f) {
    runs.push_back(s);
    freeze.wallMs = std::max(freeze.wallMs, f.wallMs);
    if (f.cpuMs > freeze.cpuMs) {
      freeze.cpuMs = f.cpuMs;
      freeze.systemMs = f.systemMs;
      freeze.faults = f.faults;
    }
  }
  double best() const { return *std::min_element(runs.begin(), runs.end()); }
  double median() const {
    std::vector<double> v = runs;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
};

} // namespace

int main(int argc, char **argv) {
  const bool inMemory = argc > 2 && !std::strcmp(argv[1], "--in-memory");
  if (argc > 1 && argv[1][0] == '-' && !inMemory) {
    std::printf("usage: bench_ui_gridfill [FOLDER [FILES_PER_SIDE]]\n"
                "       bench_ui_gridfill --in-memory FILES_PER_SIDE\n"
                "Generates two trees in FOLDER (default $TMPDIR/brisvane-bench-ui, 200000 files a side),\n"
                "or the same files in memory, then times the engine alone and the main window filling,\n"
                "sorting and checking its grid, with the window's longest freeze in each.\n");
    return argv[1][1] == 'h' || !std::strcmp(argv[1], "--help") ? 0 : 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (!std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  double load[3] = {};
  if (::getloadavg(load, 3) > 0)
    std::printf("load average at start: %.2f %.2f %.2f on %ld cores\n", load[0], load[1], load[2],
                ::sysconf(_SC_NPROCESSORS_ONLN));
  const char *tmp = std::getenv("TMPDIR");
  const std::string base =
      argc > 1 && !inMemory ? argv[1] : std::string(tmp && *tmp ? tmp : "/tmp") + "/brisvane-bench-ui";
  const int files = argc > 2 ? std::atoi(argv[2]) : 200000;

  // The window keeps its store in a private folder, not in the user's.
  QTemporaryDir config;
  setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);

  QTemporaryDir emptyRoots;
  std::string left = base + "/left", right = base + "/right";
  SideReader read = ReadSide;
  if (inMemory) {
    left = emptyRoots.path().toStdString() + "/left";
    right = emptyRoots.path().toStdString() + "/right";
    QDir().mkpath(QString::fromStdString(left));
    QDir().mkpath(QString::fromStdString(right));
    read = inMemoryReader(files);
    std::printf("2 x %d files made in memory by the window's side reader (no trees on disk)\n", files);
  } else if (const std::string marker = base + "/ready-" + std::to_string(files);
             ::access(marker.c_str(), F_OK) != 0) {
    std::printf("generating 2 x %d files under %s ...\n", files, base.c_str());
    QDir(QString::fromStdString(base)).removeRecursively();
    QDir().mkpath(QString::fromStdString(left));
    QDir().mkpath(QString::fromStdString(right));
    makeSide(left, 1, files);
    makeSide(right, 2, files);
    std::ofstream(marker) << "ok\n";
  }

  QApplication app(argc, argv);
  const long rssStart = statusKb("VmRSS");

  // The engine alone (reading, pairing, filtering on this thread, as the
  // command-line front end runs it).
  auto engineRun = [&] {
    ReadOptions options;
    options.subfolders = true;
    const std::atomic<bool> never{false};
    QElapsedTimer t;
    t.start();
    const Result<ComparisonResult> built = Comparison::buildComparison(
        left + "/", right + "/", options, DisplayFilter::AllFiles, never, {}, true, read);
    return std::pair(seconds(t), built ? built->grid.rowCount() : std::size_t{0});
  };

  TfrmMain window;
  window.resize(1024, 700);
  window.show();
  app.processEvents();
  window.setSideReader(read);
  window.findChild<QComboBox *>(QStringLiteral("cboDir1"))->setEditText(QString::fromStdString(left));
  window.findChild<QComboBox *>(QStringLiteral("cboDir2"))->setEditText(QString::fromStdString(right));
  window.findChild<QCheckBox *>(QStringLiteral("chkSub"))->setChecked(true);
  FreezeWatch watch;
  // Starts a command from the event loop while the watch ticks, turns the
  // loop until `finished` comes, then paints the grid: seconds and freeze.
  auto timed = [&](auto finished, const std::function<void()> &start) {
    bool done = false;
    QObject::connect(&window, finished, &window, [&] { done = true; }, Qt::SingleShotConnection);
    QElapsedTimer t;
    watch.start();
    t.start();
    QTimer::singleShot(0, &window, start);
    // ... and until the model has shown the views every row.
    while (!done || !window.gridModel()->allRowsShown())
      app.processEvents(QEventLoop::WaitForMoreEvents);
    window.grid()->viewport()->repaint();
    const double s = seconds(t);
    return std::pair(s, watch.stop());
  };

  // The engine and the window alternated, so that both see the same load.
  std::size_t engineRows = 0;
  Figures engine, fill, refill; // refill: the runs after the first, whose views have held as many rows before
  long rssBeforeWindow = 0;
  for (int round = 0; round < 3; ++round) {
    const auto [s, rowsBuilt] = engineRun();
    engine.add(s, {});
    engineRows = rowsBuilt;
    if (round == 0)
      rssBeforeWindow = statusKb("VmRSS");
    const auto [w, freeze] = timed(&TfrmMain::comparisonFinished, [&] { window.runCommands().compare(); });
    fill.add(w, freeze);
    if (round > 0)
      refill.add(w, freeze);
  }
  const int rows = window.gridModel()->rowCount();
  const long rssAfter = statusKb("VmRSS");

  auto *sortBox = window.findChild<QComboBox *>(QStringLiteral("cboSort"));
  auto *ascending = window.findChild<QRadioButton *>(QStringLiteral("optAscending"));
  auto *descending = window.findChild<QRadioButton *>(QStringLiteral("optDescending"));
  struct SortCase {
    const char *what;
    SortOrder order;
    Figures figures;
  } sorts[] = {{"name", SortOrder::LeftPath, {}},
               {"size", SortOrder::LeftSize, {}},
               {"date", SortOrder::LeftTime, {}},
               {"the original order", SortOrder::Original, {}}};
  for (SortCase &c : sorts)
    for (const bool down : {false, true, false}) {
      (down ? descending : ascending)->setChecked(true); // set, not clicked: no sort yet
      const int index = static_cast<int>(c.order);
      const auto [s, freeze] = timed(&TfrmMain::gridSorted, [&] {
        sortBox->setCurrentIndex(index); // as a user's pick: the sort runs on activation
        emit sortBox->activated(index);
      });
      c.figures.add(s, freeze);
    }

  // Commands run from here; one over many rows goes on over several turns
  // of the event loop, which are turned until it is done.
  auto once = [&](const std::function<void()> &command) {
    watch.start();
    command();
    while (window.isRunning())
      app.processEvents(QEventLoop::WaitForMoreEvents);
    window.grid()->viewport()->repaint();
    return watch.stop();
  };
  const Freeze selectAll = once([&] { window.findChild<QAction *>(QStringLiteral("SelectAll1"))->trigger(); });
  const Freeze click = once([&] {
    window.gridModel()->setData(window.gridModel()->index(0, col::LeftCheck), Qt::Unchecked, Qt::CheckStateRole);
  });
  const Freeze unselectAll =
      once([&] { window.findChild<QAction *>(QStringLiteral("UnselectAll1"))->trigger(); });
  const Freeze scroll = once([&] { window.grid()->scrollToBottom(); });
  const Freeze selectRows = once([&] { window.grid()->selectAll(); });
  const Freeze spaceOverRows = once([&] {
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(window.grid(), &space);
  });

  std::printf("rows in the grid:                   %d (engine: %zu)\n", rows, engineRows);
  std::printf("engine comparison:                  best %.3f s, median %.3f s (3 runs)\n", engine.best(),
              engine.median());
  std::printf("window, Compare until rows shown:   best %.3f s, median %.3f s -> %+.1f%% over the engine (best)\n",
              fill.best(), fill.median(), (fill.best() / engine.best() - 1) * 100);
  std::printf("longest freeze (goal <= 50 ms): wall time, and the window thread's longest CPU time between two\n"
              "turns of its event loop, with the system time and page faults in that stretch\n");
  auto freezeLine = [](const char *what, Freeze f) {
    std::printf("  %-40s %8.1f ms wall %8.1f ms cpu (%5.1f ms system, %6ld faults)\n", what, f.wallMs, f.cpuMs,
                f.systemMs, f.faults);
  };
  freezeLine("while filling", fill.freeze);
  freezeLine("  the same, runs 2 and 3 only", refill.freeze);
  for (const SortCase &c : sorts) {
    std::printf("sort by %-28s best %.3f s, median %.3f s (asc, desc, asc)\n", c.what, c.figures.best(),
                c.figures.median());
    freezeLine((std::string("  while sorting by ") + c.what).c_str(), c.figures.freeze);
  }
  freezeLine("Select All (check marks)", selectAll);
  freezeLine("one check box clicked", click);
  freezeLine("Unselect All", unselectAll);
  freezeLine("scroll to the last row", scroll);
  freezeLine("select all rows (view)", selectRows);
  freezeLine("Space over every selected row", spaceOverRows);
  std::printf("memory: RSS %ld MB at start, %ld MB after the first engine run, %ld MB with the filled window; "
              "peak %ld MB\n",
              rssStart / 1024, rssBeforeWindow / 1024, rssAfter / 1024, statusKb("VmHWM") / 1024);
  std::printf("memory per row: %.0f bytes (the filled window over the first engine run), peak %.0f bytes\n",
              rows ? static_cast<double>(rssAfter - rssBeforeWindow) * 1024.0 / static_cast<double>(rows) : 0.0,
              rows ? static_cast<double>(statusKb("VmHWM")) * 1024.0 / static_cast<double>(rows) : 0.0);
  return 0;
}
