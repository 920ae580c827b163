// Start-up time of the main window: from the process's start to the first
// paint of a visible window, on the current platform (Xvfb or a desktop;
// offscreen works too), with the skins companion beside it.
//
// Without arguments it starts itself four times in a fresh home and
// temporary folder: the first start fills the skins folder (the companion
// renders 60 previews), the later ones find it current. With --child it is
// one such start. The start-up notice is put away beforehand.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <unistd.h>

#include "ui/settings/Preferences.h"
#include "ui/settings/RegistryStore.h"
#include "ui/main/TfrmMain.h"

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

int runStarts(const char *self) {
  QTemporaryDir root;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char *sub : {"home", "config", "data", "tmp"})
    QDir().mkpath(root.filePath(QLatin1String(sub)));
  env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
  env.insert(QStringLiteral("TMPDIR"), root.filePath(QStringLiteral("tmp")));
  QFile::setPermissions(root.filePath(QStringLiteral("tmp")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  brisvane::RegistryStore store(root.filePath(QStringLiteral("config/Holtmere/Brisvane.reg")));
  store.writeInteger(brisvane::kProgramKey + QStringLiteral("\\TfrmSkinMsg"), QStringLiteral("DontShow"), 1);
  if (const brisvane::Result<void> saved = store.save(); !saved) {
    std::fprintf(stderr, "settings not written: %s\n", brisvane::describe(saved.error()).c_str());
    return 1;
  }
  for (int run = 0; run < 4; ++run) {
    std::printf("%s: ", run == 0 ? "first start (skins folder filled)" : "later start (skins current)     ");
    std::fflush(stdout);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    child.start(QString::fromLocal8Bit(self), {QStringLiteral("--child")});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
      return 1;
  }
  return 0;
}

int main(int argc, char **argv) {
  if (argc < 2 || std::strcmp(argv[1], "--child") != 0) {
    QCoreApplication core(argc, argv);
    return runStarts(argv[0]);
  }
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Holtmere"));
  brisvane::TfrmMain window;
  PaintWatch watch;
  window.installEventFilter(&watch);
  window.showRestored();
  return app.exec();
}
