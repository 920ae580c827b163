// The text comparison window on two 1,000,000-line files with about 200
// scattered changes: the time from an activation until both panes are
// filled and painted, next to the engine alone (read, classify, compare)
// and GNU diff in the same run; the window's memory next to the files'
// size; taking blocks across and undoing them, keystrokes that type inside
// a line, add lines or remove them, each until both panes are repainted; then scrolling from the top to the bottom in page
// steps, timing every repaint. Times are the best and the median of the
// runs.
//
//   bench_ui_textcompare [folder]   (default $TMPDIR or /tmp; offscreen)
#include <QAction>
#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "tools/TextCompare.h"
#include "ui/content/TDiffControl.h"
#include "ui/content/TfrmCompare.h"

using namespace brisvane;

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Spread {
  double best, median, worst;
};
Spread spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v.back()};
}

// The processor time this process has used, user and system.
double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The processor time the calling thread has used.
double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The resident memory of this process, in bytes.
long residentBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long kb = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> kb;
      break;
    }
    status.ignore(1 << 10, '\n');
  }
  return kb * 1024;
}

void repaint(TfrmCompare &window) {
  window.pane1()->viewport()->repaint();
  window.pane2()->viewport()->repaint();
}

constexpr int kLines = 1000000;
constexpr int kChanges = 200;

// Source-like lines from a fixed vocabulary; file 2 is file 1 with lines
// changed, inserted and deleted at scattered places.
void writeFiles(const std::string &file1, const std::string &file2) {
  std::mt19937_64 random(42);
  std::vector<std::string> words;
  for (int i = 0; i < 2000; ++i) {
    std::string w;
    for (int n = 3 + int(random() % 6); n > 0; --n)
      w += char('a' + random() % 26);
    words.push_back(w);
  }
  std::vector<std::string> lines;
  lines.reserve(kLines);
  for (int i = 0; i < kLines; ++i) {
    std::string s(2 * (random() % 4), ' ');
    for (int n = 4 + int(random() % 6); n > 0; --n)
      s += words[random() % words.size()] + (n > 1 ? " " : ";");
    lines.push_back(std::move(s));
  }
  std::ofstream one(file1, std::ios::binary);
  for (const std::string &l : lines)
    one << l << '\n';
  std::vector<int> at;
  for (int i = 0; i < kChanges; ++i)
    at.push_back(int(random() % kLines));
  std::sort(at.begin(), at.end());
  std::ofstream two(file2, std::ios::binary);
  std::size_t next = 0;
  for (int i = 0; i < kLines; ++i) {
    if (next < at.size() && at[next] == i) {
      switch (next++ % 3) {
      case 0: two << "changed " << lines[i] << '\n'; continue;
      case 1: two << "inserted line " << i << '\n'; break;
      case 2: continue; // deleted
      }
    }
    two << lines[i] << '\n';
  }
}

double engineAlone(const std::string &file1, const std::string &file2, int &changes) {
  const auto start = Clock::now();
  const Result<TextLines> one = LoadTextFile(file1), two = LoadTextFile(file2);
  TDiff engine;
  if (!one || !two || !CompareLoadedFiles(*one, *two, {}, engine))
    std::exit(2);
  changes = engine.ChangeCount();
  return since(start);
}

// GNU diff is started with posix_spawn, not fork: a fork would leave every
// page of this process copy-on-write, and the window's first write to its
// million-line tables afterwards would pay a page fault per page, which is
// the benchmark's doing, not the window's.
double gnuDiff(const std::string &file1, const std::string &file2) {
  const auto start = Clock::now();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string name = "diff";
  std::vector<char *> args{name.data(), const_cast<char *>(file1.c_str()), const_cast<char *>(file2.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "diff", &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
    return -1;
  return since(start);
}

// Showing the window (the first time) or an activation: reading, comparing
// and filling both panes, then a paint.
double windowActivation(TfrmCompare &window) {
  bool done = false;
  const auto connection = QObject::connect(&window, &TfrmCompare::comparisonDone, [&] { done = true; });
  const auto start = Clock::now();
  if (window.isVisible())
    window.arrangePanes();
  else
    window.show();
  while (!done)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  window.pane1()->viewport()->repaint();
  window.pane2()->viewport()->repaint();
  const double seconds = since(start);
  QObject::disconnect(connection);
  return seconds;
}

} // namespace

int main(int argc, char **argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const char *tmp = std::getenv("TMPDIR");
  const std::string folder = argc > 1 ? argv[1] : (tmp && *tmp ? tmp : "/tmp");
  const std::string file1 = folder + "/bench-textcompare-1.txt", file2 = folder + "/bench-textcompare-2.txt";
  writeFiles(file1, file2);

  std::vector<double> engine, diff, window;
  int changes = 0;
  const long residentBefore = residentBytes();
  TfrmCompare compare(file1, file2);
  compare.resize(1000, 700);
  const double opening = windowActivation(compare);
  const long memory = residentBytes() - residentBefore;
  for (int run = 0; run < 3; ++run) {
    engine.push_back(engineAlone(file1, file2, changes));
    if (const double d = gnuDiff(file1, file2); d >= 0)
      diff.push_back(d);
    window.push_back(windowActivation(compare));
  }
  const Spread e = spread(engine), w = spread(window);
  std::printf("text comparison window, 2 x %d lines, %d change records\n", kLines, changes);
  std::printf("  engine alone (read, classify, compare)  best %.3f s, median %.3f s\n", e.best, e.median);
  if (!diff.empty())
    std::printf("  GNU diff                                best %.3f s, median %.3f s\n", spread(diff).best,
                spread(diff).median);
  std::printf("  window shown to panes painted           %.3f s\n", opening);
  std::printf("  window, activation to panes painted     best %.3f s, median %.3f s\n", w.best, w.median);
  std::printf("  ratio window / engine                   best %.2f, median %.2f  (goal <= 1.5)\n", w.best / e.best,
              w.median / e.median);
  if (!diff.empty())
    std::printf("  ratio window / GNU diff                 %.2f\n", w.best / spread(diff).best);
  const double files = static_cast<double>(std::filesystem::file_size(file1) + std::filesystem::file_size(file2));
  std::printf("  memory of the open window               %.1f MB for %.1f MB of files: %.2f x  (goal <= 3)\n",
              static_cast<double>(memory) / 1e6, files / 1e6, static_cast<double>(memory) / files);

  // Blocks taken across (alternately to the right and to the left), each
  // until both panes are painted again; then each undone.
  std::vector<double> takes, undos, takesCpu, undosCpu;
  compare.goToNextDifference();
  for (int i = 0; i < 30 && compare.blockCount() > 0; ++i) {
    const double cpu = threadCpuSeconds();
    const auto start = Clock::now();
    i % 2 ? compare.takeRightBlockIntoLeft() : compare.takeLeftBlockIntoRight();
    repaint(compare);
    takes.push_back(since(start) * 1000);
    takesCpu.push_back((threadCpuSeconds() - cpu) * 1000);
  }
  for (std::size_t i = 0; i < takes.size(); ++i) {
    const double cpu = threadCpuSeconds();
    const auto start = Clock::now();
    compare.undo();
    repaint(compare);
    undos.push_back(since(start) * 1000);
    undosCpu.push_back((threadCpuSeconds() - cpu) * 1000);
  }
  const Spread t = spread(takes), u = spread(undos), tc = spread(takesCpu), uc = spread(undosCpu);
  std::printf("taking a block across, %zu times: best %.1f ms, median %.1f ms, worst %.1f ms  (goal <= 50)\n",
              takes.size(), t.best, t.median, t.worst);
  std::printf("  thread CPU: best %.1f ms, median %.1f ms, worst %.1f ms\n", tc.best, tc.median, tc.worst);
  std::printf("  = %.4f of the engine's comparison time (median)\n", t.median / 1000 / e.median);
  std::printf("undoing it: best %.1f ms, median %.1f ms, worst %.1f ms; thread CPU median %.1f ms, worst %.1f ms\n",
              u.best, u.median, u.worst, uc.median, uc.worst);

  // Keystrokes in the left file, each until both panes are painted again:
  // the window must answer within a frame. Typing inside a line moves no
  // row; Enter, a paste of several lines or an undo of a join add lines,
  // Backspace or Delete joining two lines or a cut of several lines remove
  // them. Each edit is timed on its own and counted by what it did to the
  // number of lines; the edits go to lines all over the file (an edit near
  // the top moves the most lines after it).
  TDiffControl *left = compare.pane1();
  left->setFocus();
  const auto press = [&](Qt::Key code, const QString &text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, code, mods, text);
    QApplication::sendEvent(left, &event);
  };
  // Each kind of edit: the worst and the median of each run, in wall time
  // and in the processor time of the window's thread (what the edit cost,
  // without the time the loaded machine gave to others).
  struct Runs {
    std::vector<double> worst, median, cpuWorst, cpuMedian;
  } typing, adding, removing;
  const auto load = [] {
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one + " " + five;
  };
  const std::string loadBefore = load();
  const double cpuBefore = cpuSeconds();
  const auto keysStart = Clock::now();
  std::mt19937 where(7);
  int edits = 0;
  for (int run = 0; run < 3; ++run) {
    struct Times {
      std::vector<double> wall, cpu;
    } inLine, added, removed;
    const auto timed = [&](auto &&edit) {
      const std::size_t before = compare.text(0)->size();
      const double cpuStart = threadCpuSeconds();
      const auto start = Clock::now();
      edit();
      repaint(compare);
      const double ms = since(start) * 1000, cpuMs = (threadCpuSeconds() - cpuStart) * 1000;
      const std::size_t after = compare.text(0)->size();
      Times &kind = after > before ? added : after < before ? removed : inLine;
      kind.wall.push_back(ms);
      kind.cpu.push_back(cpuMs);
      ++edits;
    };
    for (int i = 0; i < 20; ++i) {
      const std::size_t line = i == 0 ? 5 : where() % (compare.text(0)->size() - 10);
      left->setCaret({line, 3});
      timed([&] { press(Qt::Key_X, QStringLiteral("x")); });
      timed([&] { press(Qt::Key_Y, QStringLiteral("y")); });
      timed([&] { press(Qt::Key_Backspace); });
      timed([&] { press(Qt::Key_Return); });    // splits the line
      timed([&] { press(Qt::Key_Backspace); }); // joins it again
      left->setCaret({line, 2});
      timed([&] { left->insertText(QStringLiteral("one\ntwo\nthree")); }); // a paste of three lines
      left->setCaret({line, 1});
      left->setCaret({line + 2, 2}, true);
      timed([&] { compare.findChild<QAction *>(QStringLiteral("Cut1"))->trigger(); });
      timed([&] { compare.undo(); }); // the cut comes back
      left->setCaret({line, static_cast<int>((*compare.text(0))[line].size())});
      timed([&] { press(Qt::Key_Delete); }); // joins the next line
      timed([&] { compare.undo(); });
    }
    for (auto [runs, times] : {std::pair{&typing, &inLine}, std::pair{&adding, &added}, std::pair{&removing, &removed}}) {
      if (times->wall.empty())
        continue;
      const Spread wall = spread(times->wall), cpu = spread(times->cpu);
      runs->worst.push_back(wall.worst);
      runs->median.push_back(wall.median);
      runs->cpuWorst.push_back(cpu.worst);
      runs->cpuMedian.push_back(cpu.median);
    }
  }
  const double keysWall = since(keysStart), keysCpu = cpuSeconds() - cpuBefore;
  std::printf("keystrokes in a 1,000,000-line file, %d edits in 3 runs, each until both panes are painted "
              "(goal: worst <= 16 ms)\n",
              edits);
  std::printf("  machine load (1 and 5 min) before %s, after %s; this process used %.2f s of CPU in %.2f s\n",
              loadBefore.c_str(), load().c_str(), keysCpu, keysWall);
  for (auto [name, runs] : {std::pair{"typing inside a line", &typing}, std::pair{"adding lines", &adding},
                            std::pair{"removing lines", &removing}}) {
    if (runs->worst.empty())
      continue;
    const Spread worst = spread(runs->worst), middle = spread(runs->median);
    const Spread cpuWorst = spread(runs->cpuWorst), cpuMiddle = spread(runs->cpuMedian);
    std::printf("  %-22s wall: worst of a run best %.1f ms, median %.1f ms; median of a run best %.2f ms, median "
                "%.2f ms\n",
                name, worst.best, worst.median, middle.best, middle.median);
    std::printf("  %-22s CPU:  worst of a run best %.1f ms, median %.1f ms; median of a run best %.2f ms, median "
                "%.2f ms\n",
                "", cpuWorst.best, cpuWorst.median, cpuMiddle.best, cpuMiddle.median);
  }
  while (compare.isComparing())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  left->clearCaret(); // the keys below scroll again

  // Top to bottom in page steps, each step's repaint timed.
  TDiffControl *pane = compare.pane1();
  pane->setFocus();
  std::vector<double> paints;
  const auto all = Clock::now();
  while (true) {
    const int before = pane->topLine();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(pane, &key);
    if (pane->topLine() == before)
      break;
    const auto start = Clock::now();
    pane->viewport()->repaint();
    compare.pane2()->viewport()->repaint();
    paints.push_back(since(start) * 1000);
  }
  const double total = since(all);
  std::sort(paints.begin(), paints.end());
  const double mean = paints.empty() ? 0 : [&] {
    double sum = 0;
    for (double p : paints)
      sum += p;
    return sum / double(paints.size());
  }();
  std::printf("scrolling top to bottom: %zu page steps of %d rows in %.2f s\n", paints.size(),
              pane->visibleRows(), total);
  if (!paints.empty())
    std::printf("  repaint of both panes: mean %.3f ms, median %.3f ms, 99th %.3f ms, max %.3f ms (goal < 16)\n",
                mean, paints[paints.size() / 2], paints[paints.size() * 99 / 100], paints.back());
  std::remove(file1.c_str());
  std::remove(file2.c_str());
  return 0;
}
