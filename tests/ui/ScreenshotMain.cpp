// brisvane_screenshot LEFT RIGHT OUT.png: shows the main window, compares
// LEFT with RIGHT (subfolders included), ticks a few boxes and saves what
// the screen shows.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

#include "ui/GridView.h"
#include "ui/TfrmMain.h"

int main(int argc, char **argv) {
  // Exit status is 2 for wrong arguments, 1 for a failed or timed-out shot, and 0 when the picture
  // was saved.
  if (argc != 4) {
    std::fputs("usage: brisvane_screenshot LEFT RIGHT OUT.png\n", stderr);
    return 2;
  }
  QApplication app(argc, argv);
  brisvane::TfrmMain window;
  window.showRestored();
  window.findChild<QComboBox *>(QStringLiteral("cboDir1"))->setEditText(QString::fromLocal8Bit(argv[1]));
  window.findChild<QComboBox *>(QStringLiteral("cboDir2"))->setEditText(QString::fromLocal8Bit(argv[2]));
  window.findChild<QCheckBox *>(QStringLiteral("chkSub"))->setChecked(true);
  const QString out = QString::fromLocal8Bit(argv[3]);
  int status = 1;
  QObject::connect(&window, &brisvane::TfrmMain::comparisonFinished, &window, [&] {
    // Once the comparison ends, the selection action is triggered; the 500 ms wait gives the
    // window time to repaint before the grab.
    QMetaObject::invokeMethod(window.findChild<QAction *>(QStringLiteral("SelectDifferentSize1")), "trigger");
    QTimer::singleShot(500, &window, [&] {
      // Window id 0 grabs the whole screen, not only this window.
      const QPixmap shot = window.screen()->grabWindow(0);
      status = shot.save(out) ? 0 : 1;
      app.quit();
    });
  });
  // The compare starts after 300 ms, once the event loop runs and the window is shown.
  QTimer::singleShot(300, &window, [&] { window.cmdCompareClick(); });
  // If the comparison never finishes, the app quits after 30 seconds with status still 1.
  QTimer::singleShot(30000, &app, &QApplication::quit);
  app.exec();
  return status;
}
