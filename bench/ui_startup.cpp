// Start-up time of the main window: from the process's start to the first
// paint of a visible window, on the current platform (Xvfb or a desktop;
// offscreen works too). Run it a few times: the first run pays for a cold cache.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <unistd.h>

#include "ui/TfrmMain.h"

namespace {
// Process start time, so that loading the program counts too.
double secondsSinceProcessStart() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  FILE *f = std::fopen("/proc/self/stat", "r");
  unsigned long long startTicks = 0;
  if (f) {
    char buf[4096];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    buf[n] = 0;
    std::fclose(f);
    const char *p = std::strrchr(buf, ')');
    int field = 2;
    while (p && *p && field < 22) {
      if (*p == ' ')
        ++field;
      ++p;
    }
    if (p)
      startTicks = std::strtoull(p, nullptr, 10);
  }
  timespec uptime{};
  clock_gettime(CLOCK_BOOTTIME, &uptime);
  const double started = static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
  return static_cast<double>(uptime.tv_sec) + static_cast<double>(uptime.tv_nsec) / 1e9 - started;
}

class PaintWatch : public QObject {
public:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint && !done) {
      done = true;
      std::printf("start-up to first paint: %.3f s since process start (goal < 0.5 s)\n",
                  secondsSinceProcessStart());
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return false;
  }
  bool done = false;
};
} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Holtmere"));
  brisvane::TfrmMain window;
  PaintWatch watch;
  window.installEventFilter(&watch);
  window.showRestored();
  return app.exec();
}
