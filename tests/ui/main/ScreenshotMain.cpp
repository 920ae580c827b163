// brisvane_screenshot LEFT RIGHT OUT.png [--skin NAME.skn] [--show selector|notice|help] [--crop 1]
//                     [--exclude RULES] [--filter N]
// shows the main window, compares LEFT with RIGHT (subfolders included),
// ticks a few boxes and saves what the screen shows. --skin chooses a skin
// first (as the selector does); --show saves the skin selector, the start-up
// notice or the help window instead.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>

#include "ui/commands/SettingsCommands.h"
#include "ui/main/GridView.h"
#include "ui/app/HelpViewer.h"
#include "ui/settings/Preferences.h"
#include "ui/settings/RegistryStore.h"
#include "ui/main/TfrmMain.h"

namespace {
// Saves the screen, or only the part under the given window.
void saveScreen(const QString &out, int &status, const QWidget *only = nullptr) {
  const QRect r = only ? only->frameGeometry() : QRect(0, 0, -1, -1);
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
  status = shot.save(out) ? 0 : 1;
  QCoreApplication::quit();
}
} // namespace

int main(int argc, char **argv) {
  if (argc < 4) {
    std::fputs("usage: brisvane_screenshot LEFT RIGHT OUT.png [--skin NAME.skn] [--show selector|notice|help]\n", stderr);
    return 2;
  }
  QString skin, show, exclude, filter;
  for (int i = 4; i + 1 < argc; i += 2) {
    if (qstrcmp(argv[i], "--exclude") == 0)
      exclude = QString::fromLocal8Bit(argv[i + 1]);
    else if (qstrcmp(argv[i], "--filter") == 0)
      filter = QString::fromLocal8Bit(argv[i + 1]);
    else if (qstrcmp(argv[i], "--skin") == 0)
      skin = QString::fromLocal8Bit(argv[i + 1]);
    else if (qstrcmp(argv[i], "--show") == 0)
      show = QString::fromLocal8Bit(argv[i + 1]);
  }
  // --crop 1: only the window shown, not the whole screen.
  bool cropped = false;
  for (int i = 4; i + 1 < argc; i += 2)
    if (qstrcmp(argv[i], "--crop") == 0)
      cropped = qstrcmp(argv[i + 1], "1") == 0;
  QApplication app(argc, argv);
  const QString out = QString::fromLocal8Bit(argv[3]);
  int status = 1;
  {
    brisvane::RegistryStore store(brisvane::RegistryStore::defaultPath());
    store.load();
    store.writeInteger(brisvane::kProgramKey + QStringLiteral("\\TfrmSkinMsg"), QStringLiteral("DontShow"),
                       show == QLatin1String("notice") ? 0 : 1);
    if (!skin.isEmpty())
      store.writeText(brisvane::kProgramKey, QStringLiteral("Skin"), skin);
    if (const brisvane::Result<void> saved = store.save(); !saved)
      qWarning("settings not written: %s", brisvane::describe(saved.error()).c_str());
  }
  brisvane::TfrmMain window;
  if (show == QLatin1String("notice"))
    QTimer::singleShot(800, &app, [&] {
      saveScreen(out, status);
      std::exit(status); // the notice is modal: nothing more to show
    });
  window.showRestored();
  window.findChild<QComboBox *>(QStringLiteral("cboDir1"))->setEditText(QString::fromLocal8Bit(argv[1]));
  window.findChild<QComboBox *>(QStringLiteral("cboDir2"))->setEditText(QString::fromLocal8Bit(argv[2]));
  window.findChild<QCheckBox *>(QStringLiteral("chkSub"))->setChecked(true);
  window.findChild<QComboBox *>(QStringLiteral("cboExclude"))->setEditText(exclude);
  QObject::connect(&window, &brisvane::TfrmMain::comparisonFinished, &window, [&] {
    if (!filter.isEmpty()) {
      auto *box = window.findChild<QComboBox *>(QStringLiteral("cboDisplay"));
      box->setCurrentIndex(filter.toInt());
      emit box->activated(filter.toInt());
      QMetaObject::invokeMethod(window.findChild<QAction *>(QStringLiteral("NextDifference1")), "trigger");
      QMetaObject::invokeMethod(window.findChild<QAction *>(QStringLiteral("NextDifference1")), "trigger");
      QMetaObject::invokeMethod(window.findChild<QAction *>(QStringLiteral("NextDifference1")), "trigger");
    } else {
      QMetaObject::invokeMethod(window.findChild<QAction *>(QStringLiteral("SelectDifferentSize1")), "trigger");
    }
    if (show == QLatin1String("selector")) {
      QTimer::singleShot(600, &window, [&] {
        if (auto *view = QApplication::activeModalWidget()->findChild<QListWidget *>(QStringLiteral("IE1")))
          view->setCurrentRow(4);
      });
      QTimer::singleShot(1200, &window, [&] { saveScreen(out, status, cropped ? QApplication::activeModalWidget() : nullptr); });
      QTimer::singleShot(0, &window, [&] { window.settingsCommands().selectSkin(); });
      return;
    }
    if (show == QLatin1String("help"))
      brisvane::showHelpTopic(brisvane::help_topic::MainWindow);
    QTimer::singleShot(700, &window, [&] { saveScreen(out, status, cropped ? &window : nullptr); });
  });
  // The picture shows the chosen skin: the comparison starts once the skins are there.
  const auto compareSoon = [&] { QTimer::singleShot(300, &window, [&] { window.runCommands().compare(); }); };
  if (window.isInstallingSkins())
    QObject::connect(&window, &brisvane::TfrmMain::skinsInstalled, &window, compareSoon);
  else
    compareSoon();
  QTimer::singleShot(30000, &app, &QApplication::quit);
  app.exec();
  return status;
}
