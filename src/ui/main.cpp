// The program entry: no command-line arguments are read.
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "ui/TfrmMain.h"

namespace {

const char *displayName() {
  if (const char *wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland)
    return wayland;
  const char *x = std::getenv("DISPLAY");
  return x && *x ? x : "";
}

// While the application object connects to the display, Qt's complaints are
// held back: when no platform can start (a DISPLAY naming a server that is
// not there), one plain line is written and the program ends with status 1
// instead of Qt's lines and an abort. Once connected, the held messages go
// to Qt's own handler.
struct HeldMessage {
  QtMsgType type;
  const char *file, *function, *category; // static texts of the call site
  int line;
  QString text;
};
QtMessageHandler qtHandler = nullptr;
QList<HeldMessage> heldMessages;

void holdDuringStartUp(QtMsgType type, const QMessageLogContext &context, const QString &text) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "brisvane: cannot open the display %s (no display server answers there)\n",
                 displayName());
    std::fflush(stderr);
    std::_Exit(1);
  }
  heldMessages.append({type, context.file, context.function, context.category, context.line, text});
}

} // namespace

int main(int argc, char **argv) {
  const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
                           std::getenv("QT_QPA_PLATFORM");
  if (!haveDisplay) {
    std::fputs("brisvane: no display found (set DISPLAY or WAYLAND_DISPLAY, or start it in a desktop session)\n",
               stderr);
    return 1;
  }
  qtHandler = qInstallMessageHandler(holdDuringStartUp);
  QApplication app(argc, argv);
  qInstallMessageHandler(qtHandler);
  for (const HeldMessage &m : std::as_const(heldMessages))
    qt_message_output(m.type, QMessageLogContext(m.file, m.line, m.function, m.category), m.text);
  heldMessages.clear();

  // The application title. No display name: Qt would append it to every
  // window's caption (" Preferences — Brisvane").
  QApplication::setApplicationName(QStringLiteral("Brisvane"));
  QApplication::setOrganizationName(QStringLiteral("Holtmere"));

  brisvane::TfrmMain window;
  window.showRestored();
  return app.exec();
}
