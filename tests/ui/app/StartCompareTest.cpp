// Comparisons started from the command line (`brisvane LEFT RIGHT`, also
// what git difftool --dir-diff runs) and the preference that decides
// whether names differing only in letter case pair up.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>

#include <memory>

#include "UiTestFiles.h"
#include "UiTestMain.h"
#include "engine/GridLayout.h"
#include "ui/app/ProgramArguments.h"
#include "ui/commands/SettingsCommands.h"
#include "ui/main/GridModel.h"
#include "ui/main/TfrmMain.h"
#include "ui/settings/RegistryStore.h"
#include "ui/settings/TfrmPreferences.h"

using namespace brisvane;
using uitest::kBase;
using uitest::RecordingSink;
using uitest::writeFile;

class StartCompareTest : public QObject {
  Q_OBJECT
private slots:
  // The settings file is removed before each test, so every window starts from default settings
  // and nothing is remembered from an earlier test.
  void init();
  void cleanup();
  void comparesGitsTwoFoldersAtStart();
  void startOptionsReplaceOnlyWhatIsGiven();
  void namesDifferingInCasePairUnlessThePreferenceIsOff();

private:
  void startWindow();
  // Runs the comparison as the command line would start it, through the window's run commands, and
  // returns once it has finished.
  void compareAtStart(const QString &left, const QString &right, const StartOptions &options);
  QStringList rows() const;
  // Finds a named child of the window. A missing child stops the whole run with qFatal, so a
  // renamed widget fails loudly instead of crashing on a null pointer.
  template <typename T> T *child(const char *name) const {
    T *w = window_->findChild<T *>(QLatin1String(name));
    if (!w)
      qFatal("no child %s", name);
    return w;
  }

  // Held in a unique_ptr so a test can throw the window away and start a new one to check what a
  // restart keeps; cleanup closes and frees it.
  std::unique_ptr<TfrmMain> window_;
  RecordingSink sink_;
};

void StartCompareTest::init() {
  QFile::remove(RegistryStore::defaultPath());
  sink_.messages.clear();
}

void StartCompareTest::cleanup() {
  if (window_)
    window_->close();
  window_.reset();
}

void StartCompareTest::startWindow() {
  window_ = std::make_unique<TfrmMain>();
  window_->setMessageSink(&sink_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void StartCompareTest::compareAtStart(const QString &left, const QString &right, const StartOptions &options) {
  // The spy is made before the comparison starts, so a finished signal sent during the call is not
  // missed. If the window is no longer running after the call, the work finished within it and
  // there is nothing to wait for.
  QSignalSpy finished(window_.get(), &TfrmMain::comparisonFinished);
  window_->runCommands().compareAtStart(left, right, options);
  if (window_->isRunning())
    QVERIFY(finished.wait(20000));
}

// One "left|right" string per grid row; a side with no file shows as an empty string, e.g.
// "|added.txt".
QStringList StartCompareTest::rows() const {
  QStringList out;
  for (int r = 0; r < window_->gridModel()->rowCount(); ++r)
    out << window_->gridModel()->index(r, col::LeftName).data().toString() + u'|' +
               window_->gridModel()->index(r, col::RightName).data().toString();
  return out;
}

// git difftool --dir-diff hands over a folder of the old files and one of
// links to the working tree's files; the links are compared as the files
// they name.
void StartCompareTest::comparesGitsTwoFoldersAtStart() {
  // The layout git uses: left holds the old copies, right holds symbolic links into work, and the
  // files in work are the real new versions.
  const QString root = QDir::tempPath() + QStringLiteral("/git-like");
  const QString work = root + "/work", left = root + "/left", right = root + "/right";
  writeFile(left + "/modified.txt", "one\ntwo\n");
  writeFile(left + "/removed.txt", "gone\n");
  writeFile(left + "/src/old-name.c", "int x;\n");
  writeFile(work + "/modified.txt", "one\nTWO\n");
  writeFile(work + "/added.txt", "new\n");
  writeFile(work + "/src/new-name.c", "int x;\n");
  QDir().mkpath(right + "/src");
  // Creating a link can fail, for example on a file system without links, so each link is checked.
  for (const char *name : {"modified.txt", "added.txt", "src/new-name.c"})
    QVERIFY(QFile::link(work + "/" + name, right + "/" + name));

  startWindow();
  StartOptions options;
  options.subfolders = true;
  compareAtStart(left, right, options);
  QVERIFY(sink_.messages.isEmpty());
  QCOMPARE(rows(), QStringList({"|added.txt", "modified.txt|modified.txt", "removed.txt|",
                                "|src/new-name.c", "src/old-name.c|"}));
  // Sizes are the linked files' sizes, not the links'.
  QCOMPARE(window_->gridModel()->index(1, col::RightSize).data().toString(), QStringLiteral("8"));
  // The subfolders option given at start is also shown in the window's check box.
  QVERIFY(child<QCheckBox>("chkSub")->isChecked());
}

void StartCompareTest::startOptionsReplaceOnlyWhatIsGiven() {
  const QString root = QDir::tempPath() + QStringLiteral("/options");
  for (const QString side : {"/L", "/R"}) {
    writeFile(root + side + "/keep.txt", 1, kBase);
    writeFile(root + side + "/keep.log", 1, kBase);
    writeFile(root + side + "/build/out.txt", 1, kBase);
  }
  startWindow();
  // The file mask is typed before the start, so the only-replace-what-is-given rule has something
  // to keep.
  child<QComboBox>("cboFilespec")->setEditText(QStringLiteral("*.txt"));
  StartOptions options;
  options.subfolders = true;
  options.exclude = "build/";
  compareAtStart(root + "/L", root + "/R", options);
  QCOMPARE(rows(), QStringList({"keep.txt|keep.txt"})); // the remembered *.txt stays
  QCOMPARE(child<QComboBox>("cboExclude")->currentText(), QStringLiteral("build/"));
  // The left folder box shows the given folder with a trailing slash added.
  QCOMPARE(child<QComboBox>("cboDir1")->currentText(), root + "/L/");

  // A file mask given at start replaces the remembered *.txt.
  options.filespec = "*.log";
  options.exclude = "";
  compareAtStart(root + "/L", root + "/R", options);
  QCOMPARE(rows(), QStringList({"keep.log|keep.log"}));
}

void StartCompareTest::namesDifferingInCasePairUnlessThePreferenceIsOff() {
  const QString root = QDir::tempPath() + QStringLiteral("/case");
  // Readme on the left and README on the right differ only in letter case; the same.txt pair shows
  // that files with equal names pair up in both runs.
  writeFile(root + "/L/Readme", 1, kBase);
  writeFile(root + "/R/README", 1, kBase);
  writeFile(root + "/L/same.txt", 1, kBase);
  writeFile(root + "/R/same.txt", 1, kBase);

  startWindow();
  compareAtStart(root + "/L", root + "/R", {});
  QCOMPARE(rows(), QStringList({"Readme|README", "same.txt|same.txt"}));

  // Turned off in the preferences window: the next comparison gives each
  // spelling its own row, and the choice is kept for the next start.
  QTimer::singleShot(0, this, [] {
    auto *dialog = qobject_cast<TfrmPreferences *>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    QCheckBox *box = dialog->findChild<QCheckBox *>(QStringLiteral("chkIgnoreCase"));
    // The box is checked at first: with default settings, names are matched ignoring case.
    QVERIFY(box && box->isChecked());
    box->setChecked(false);
    dialog->saveAndClose();
  });
  window_->settingsCommands().editPreferences();
  compareAtStart(root + "/L", root + "/R", {});
  QCOMPARE(rows(), QStringList({"|README", "Readme|", "same.txt|same.txt"}));
  // The settings are removed only in init, so the new window reads the choice saved by the dialog.
  window_->close();
  window_.reset();
  startWindow();
  QVERIFY(!window_->preferences().matchNamesIgnoringCase);
}

BRISVANE_UI_TEST_MAIN(StartCompareTest)
#include "StartCompareTest.moc"
