// The program entry: no command-line arguments are read.
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "ui/TfrmMain.h"

int main(int argc, char **argv) {
  const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
                           std::getenv("QT_QPA_PLATFORM");
  if (!haveDisplay) {
    std::fputs("brisvane: no display found (set DISPLAY or WAYLAND_DISPLAY, or start it in a desktop session)\n",
               stderr);
    return 1;
  }
  QApplication app(argc, argv);
  // The application title. No display name: Qt would append it to every
  // window's caption (" Preferences — Brisvane").
  QApplication::setApplicationName(QStringLiteral("Brisvane"));
  QApplication::setOrganizationName(QStringLiteral("Holtmere"));

  brisvane::TfrmMain window;
  window.showRestored();
  return app.exec();
}
