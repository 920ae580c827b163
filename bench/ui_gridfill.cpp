// bench_ui_gridfill [FOLDER] [FILES_PER_SIDE]: fills the grid of a real main
// window (offscreen) from a comparison of two generated trees and prints
// the engine's own time, the time until the window's grid shows its rows,
// sort and select-all times on the full grid, and memory per row.
//
// The trees (default 200,000 files a side) are made once under FOLDER
// (default $TMPDIR/brisvane-bench-ui) and reused by later runs.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/Comparison.h"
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

// side 1 and 2 share most names; every 10th name is one-sided, every 7th
// differs in size and every 5th in time.
void makeSide(const std::string &root, int side, int files) {
  for (int i = 0; i < files; ++i) {
    if (i % 10 == side - 1 + 3) // one-sided names
      continue;
    const std::string folder = root + "/d" + std::to_string(i / 1000);
    if (i % 1000 == 0)
      ::mkdir(folder.c_str(), 0755);
    const std::string path = folder + "/file" + std::to_string(i) + (i % 3 ? ".txt" : ".dat");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
      continue;
    const int size = (i % 7 == 0 && side == 2) ? 3 : 1;
    if (::write(fd, "abc", static_cast<size_t>(size)) < 0)
      std::perror("write");
    const timespec times[2] = {{1700000000 + (i % 5 == 0 ? side * 100 : 0), 0},
                               {1700000000 + (i % 5 == 0 ? side * 100 : 0), 0}};
    ::futimens(fd, times);
    ::close(fd);
  }
}

double seconds(QElapsedTimer &t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

} // namespace

int main(int argc, char **argv) {
  if (argc > 1 && argv[1][0] == '-') {
    std::printf("usage: bench_ui_gridfill [FOLDER [FILES_PER_SIDE]]\n"
                "Generates two trees in FOLDER (default $TMPDIR/brisvane-bench-ui, 200000 files a side),\n"
                "then times the engine alone and the main window filling its grid.\n");
    return argv[1][1] == 'h' || !std::strcmp(argv[1], "--help") ? 0 : 2;
  }
  if (!std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const char *tmp = std::getenv("TMPDIR");
  const std::string base = argc > 1 ? argv[1] : std::string(tmp && *tmp ? tmp : "/tmp") + "/brisvane-bench-ui";
  const int files = argc > 2 ? std::atoi(argv[2]) : 200000;
  const std::string left = base + "/left", right = base + "/right";
  const std::string marker = base + "/ready-" + std::to_string(files);

  // The window keeps its store in a private folder, not in the user's.
  QTemporaryDir config;
  setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);

  if (::access(marker.c_str(), F_OK) != 0) {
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

  // The engine alone (as the command-line front end runs it) and the window,
  // alternated so that both see the same machine load; best of three each,
  // after one warm-up read.
  auto engineRun = [&] {
    Comparison comparison;
    ComparisonInputs inputs;
    inputs.leftText = left;
    inputs.rightText = right;
    inputs.subfolders = true;
    QElapsedTimer t;
    t.start();
    (void)comparison.RunComparison(inputs);
    return std::pair(seconds(t), comparison.grid().rowCount());
  };
  const std::size_t engineRows = engineRun().second;
  const long rssBeforeWindow = statusKb("VmRSS");

  TfrmMain window;
  window.resize(1024, 700);
  window.show();
  app.processEvents();
  window.findChild<QComboBox *>(QStringLiteral("cboDir1"))->setEditText(QString::fromStdString(left));
  window.findChild<QComboBox *>(QStringLiteral("cboDir2"))->setEditText(QString::fromStdString(right));
  window.findChild<QCheckBox *>(QStringLiteral("chkSub"))->setChecked(true);
  auto windowRun = [&] {
    bool done = false;
    QElapsedTimer t;
    QObject::connect(&window, &TfrmMain::comparisonFinished, &window, [&] { done = true; },
                     Qt::SingleShotConnection);
    t.start();
    window.runCommands().compare();
    while (!done)
      app.processEvents(QEventLoop::WaitForMoreEvents);
    // The rows are on screen once the grid has painted them.
    window.grid()->viewport()->repaint();
    return seconds(t);
  };

  double engineBest = 1e9, windowBest = 1e9;
  for (int round = 0; round < 3; ++round) {
    engineBest = std::min(engineBest, engineRun().first);
    windowBest = std::min(windowBest, windowRun());
  }
  const int rows = window.gridModel()->rowCount();
  const long rssAfter = statusKb("VmRSS");

  QElapsedTimer t;
  t.start();
  auto *cboSort = window.findChild<QComboBox *>(QStringLiteral("cboSort"));
  cboSort->setCurrentIndex(4); // Size (Left), as a user's pick: the sort runs on activation
  emit cboSort->activated(4);
  window.grid()->viewport()->repaint();
  const double sortTime = seconds(t);
  t.start();
  window.findChild<QAction *>(QStringLiteral("SelectAll1"))->trigger();
  window.grid()->viewport()->repaint();
  const double selectTime = seconds(t);
  t.start();
  window.grid()->scrollToBottom();
  window.grid()->viewport()->repaint();
  const double scrollTime = seconds(t);
  t.start();
  window.grid()->selectAll();
  window.grid()->viewport()->repaint();
  const double selectRowsTime = seconds(t);

  std::printf("rows in the grid:                  %d (engine: %zu)\n", rows, engineRows);
  std::printf("engine comparison (best of 3):     %.3f s\n", engineBest);
  std::printf("window, Compare until rows shown:  %.3f s (best of 3)  -> %+.1f%% over the engine\n", windowBest,
              (windowBest / engineBest - 1) * 100);
  std::printf("sort Size (Left) + repaint:        %.3f s\n", sortTime);
  std::printf("Select All (check marks) + repaint:%.3f s\n", selectTime);
  std::printf("scroll to the last row + repaint:  %.4f s\n", scrollTime);
  std::printf("select all rows (view) + repaint:  %.4f s\n", selectRowsTime);
  std::printf("memory: RSS %ld MB at start, %ld MB after engine runs, %ld MB with the filled window; peak %ld MB\n",
              rssStart / 1024, rssBeforeWindow / 1024, rssAfter / 1024, statusKb("VmHWM") / 1024);
  std::printf("memory per row: %.0f bytes (window's grid incl. table, RSS growth / rows), peak %.0f bytes/row\n",
              rows ? static_cast<double>(rssAfter - rssBeforeWindow) * 1024.0 / static_cast<double>(rows) : 0.0,
              rows ? static_cast<double>(statusKb("VmHWM")) * 1024.0 / static_cast<double>(rows) : 0.0);
  return 0;
}
