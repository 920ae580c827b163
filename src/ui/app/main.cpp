// The program entry: reads the command line (ProgramArguments.h), then
// opens the main window.
#include <QApplication>
#include <QFile>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ProgramInfo.h"
#include "ui/app/ProgramArguments.h"
#include "ui/app/QuitOnSignal.h"
#include "ui/content/TfrmCompare.h"
#include "ui/main/TfrmMain.h"

using namespace brisvane;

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

// The icon is built into the program, so a copy in the build folder shows
// it as well as an installed one (whose desktop entry names the theme's).
QIcon programIcon() {
  QIcon icon;
  for (const char *size : {"48", "256"})
    icon.addFile(QStringLiteral(":/icons/%1-%2.png").arg(QLatin1String(kDesktopId), QLatin1String(size)));
  return icon;
}

// "-platform NAME" on the command line chooses Qt's platform itself.
bool namesPlatform(int argc, char **argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0)
      return true;
  return false;
}

} // namespace

int main(int argc, char **argv) {
  const ProgramArguments arguments = parseProgramArguments(argc, argv);
  switch (arguments.action) {
  case ProgramArguments::Action::ShowHelp:
    std::fputs(kProgramUsage, stdout);
    return 0;
  case ProgramArguments::Action::ShowVersion:
    std::printf("brisvane %s\n", kProgramVersion);
    return 0;
  case ProgramArguments::Action::Refuse:
    std::fprintf(stderr, "brisvane: %s\n", arguments.problem.c_str());
    return 2;
  case ProgramArguments::Action::OpenWindow:
  case ProgramArguments::Action::CompareFolders:
  case ProgramArguments::Action::CompareFiles:
    break;
  }
  const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
                           std::getenv("QT_QPA_PLATFORM") || namesPlatform(argc, argv);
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
  QApplication::setApplicationVersion(QLatin1String(kProgramVersion));
  // The desktop groups the windows under the desktop entry of that name.
  QGuiApplication::setDesktopFileName(QLatin1String(kDesktopId));
  QApplication::setWindowIcon(programIcon());
  closeWindowsOnQuitSignals();

  if (arguments.action == ProgramArguments::Action::CompareFiles) {
    // The text comparison alone: the program ends when it is closed (git
    // difftool waits for that).
    auto *window = new TfrmCompare(arguments.first, arguments.second); // deletes itself on close
    window->show();
    return app.exec();
  }
  TfrmMain window;
  window.showRestored();
  if (quitSignalArrived()) // during the skin notice, before the window was shown
    return window.close() ? 0 : app.exec();
  if (arguments.action == ProgramArguments::Action::CompareFolders)
    window.runCommands().compareAtStart(QFile::decodeName(QByteArray::fromStdString(arguments.first)),
                          QFile::decodeName(QByteArray::fromStdString(arguments.second)), arguments.options);
  return app.exec();
}
