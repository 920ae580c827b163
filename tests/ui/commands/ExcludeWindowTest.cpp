// The main window's exclusions, the All Differences filter and the steps to
// the next and previous difference, driven on the offscreen platform.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include <memory>

#include "UiTestFiles.h"
#include "UiTestMain.h"
#include "engine/GridLayout.h"
#include "ui/commands/SettingsCommands.h"
#include "ui/main/GridModel.h"
#include "ui/main/GridView.h"
#include "ui/main/StatusPanels.h"
#include "ui/main/TfrmMain.h"
#include "ui/settings/TfrmSpecs.h"

using namespace brisvane;
using uitest::kBase;
using uitest::RecordingSink;
using uitest::writeFile;

// The test files are made once for the whole class, while each test gets a fresh window with no
// saved settings or set-ups.
class ExcludeWindowTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void init();
  void cleanup();
  void excludedEntriesGetNoRowsAndAreCounted();
  void exclusionsAreRememberedAndSavedWithASetUp();
  void allDifferencesFilterAndSteppingThroughThem();

private:
  void startWindow();
  void typeText(const char *box, const QString &text);
  void compare();
  QStringList leftNames() const;
  template <typename T> T *child(const char *name) const {
    T *w = window_->findChild<T *>(QLatin1String(name));
    if (!w)
      qFatal("no child %s", name);
    return w;
  }

  QString left_, right_;
  std::unique_ptr<TfrmMain> window_;
  RecordingSink sink_;
};

void ExcludeWindowTest::initTestCase() {
  const QString root = QDir::tempPath() + QStringLiteral("/exclude");
  left_ = root + QStringLiteral("/left");
  right_ = root + QStringLiteral("/right");
  // Rows in name order: a (same), b (size), c (same), d (left only),
  // e (same), f (time), plus what the exclusions remove.
  for (const QString &side : {left_, right_}) {
    writeFile(side + "/a.txt", 1, kBase);
    writeFile(side + "/c.txt", 1, kBase);
    writeFile(side + "/e.txt", 1, kBase);
    writeFile(side + "/node_modules/pkg/index.js", 1, kBase);
    writeFile(side + "/x.o", 1, kBase);
  }
  writeFile(left_ + "/b.txt", 1, kBase);
  // b.txt gets a different second argument on each side, which gives the size difference the row
  // notes above describe.
  writeFile(right_ + "/b.txt", 2, kBase);
  writeFile(left_ + "/d.txt", 1, kBase);
  writeFile(left_ + "/f.txt", 1, kBase);
  // Same content; the right f.txt is stamped 3600 seconds later, which makes f differ by time.
  writeFile(right_ + "/f.txt", 1, kBase + 3600);
  // A right-only .o file, so the *.o rule removes 1 entry on the left (x.o) and 2 on the right
  // (x.o and only.o).
  writeFile(right_ + "/only.o", 1, kBase);
}

void ExcludeWindowTest::startWindow() {
  window_ = std::make_unique<TfrmMain>();
  window_->setMessageSink(&sink_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

// Both the settings file and the set-ups file are removed, so the history, the check boxes and the
// saved set-ups start empty in every test.
void ExcludeWindowTest::init() {
  QFile::remove(RegistryStore::defaultPath());
  QFile::remove(SpecsTable::defaultPath());
  sink_.messages.clear();
  startWindow();
}

void ExcludeWindowTest::cleanup() {
  if (window_)
    window_->close();
  window_.reset();
}

// Selects everything and deletes it before typing, so the box ends with exactly the given text,
// entered through key events as a user would type it.
void ExcludeWindowTest::typeText(const char *box, const QString &text) {
  QLineEdit *edit = child<QComboBox>(box)->lineEdit();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Starts the comparison with a click on the Compare button, so it runs through the same path a
// user click takes.
void ExcludeWindowTest::compare() {
  QSignalSpy finished(window_.get(), &TfrmMain::comparisonFinished);
  QTest::mouseClick(child<QToolButton>("cmdCompare"), Qt::LeftButton);
  if (window_->isRunning())
    QVERIFY(finished.wait(20000));
}

// Despite its name, this lists both sides as "left|right", one string per row.
QStringList ExcludeWindowTest::leftNames() const {
  QStringList out;
  for (int r = 0; r < window_->gridModel()->rowCount(); ++r)
    out << window_->gridModel()->index(r, col::LeftName).data().toString() + u'|' +
               window_->gridModel()->index(r, col::RightName).data().toString();
  return out;
}

void ExcludeWindowTest::excludedEntriesGetNoRowsAndAreCounted() {
  child<QCheckBox>("chkSub")->setChecked(true);
  typeText("cboDir1", left_);
  typeText("cboDir2", right_);
  compare();
  // With no rules, the file inside node_modules gets a row of its own.
  QVERIFY(leftNames().contains("node_modules/pkg/index.js|node_modules/pkg/index.js"));
  StatusPanels *status = window_->statusBarPanels();
  QCOMPARE(status->panelText(0), QString()); // no exclusions: the status is as before

  typeText("cboExclude", QStringLiteral("node_modules; *.o"));
  compare();
  QCOMPARE(leftNames(), QStringList({"a.txt|a.txt", "b.txt|b.txt", "c.txt|c.txt", "d.txt|", "e.txt|e.txt",
                                     "f.txt|f.txt"}));
  // "node_modules; *.o" removes node_modules and x.o on the left (2), and node_modules, x.o and
  // only.o on the right (3). The folder counts as one entry, not as the file inside it.
  QCOMPARE(status->panelText(0), QStringLiteral(" Excluded: 2 left, 3 right"));
  typeText("cboExclude", QStringLiteral("node_modules"));
  compare();
  QCOMPARE(status->panelText(0), QStringLiteral(" Excluded: 1 left, 1 right"));
  // The hint names the first excluded entry on each side; a folder is shown with a trailing slash.
  QCOMPARE(status->panelHint(0),
           QStringLiteral("First excluded on the left: node_modules/\nFirst excluded on the right: node_modules/"));
  typeText("cboExclude", QStringLiteral("node_modules; *.o"));
  compare();
  // The typed rules stay in the box and head its history.
  QCOMPARE(child<QComboBox>("cboExclude")->currentText(), QStringLiteral("node_modules; *.o"));
  QCOMPARE(child<QComboBox>("cboExclude")->itemText(0), QStringLiteral("node_modules; *.o"));
  // Holds both while a comparison runs and after it: the exclusion box is disabled exactly while
  // the window is running.
  QVERIFY(!child<QComboBox>("cboExclude")->isEnabled() == window_->isRunning());
}

void ExcludeWindowTest::exclusionsAreRememberedAndSavedWithASetUp() {
  typeText("cboDir1", left_);
  typeText("cboDir2", right_);
  typeText("cboExclude", QStringLiteral("*.o"));
  child<QCheckBox>("chkGitignore")->setChecked(true);
  compare();
  // Saves the current folders and options as a set-up; the record it adds comes last in the table.
  window_->settingsCommands().saveSetUp();
  QCOMPARE(window_->specsTable().records().last().exclude, QStringLiteral("*.o"));
  QVERIFY(window_->specsTable().records().last().gitignore);
  QFile specs(SpecsTable::defaultPath());
  QVERIFY(specs.open(QIODevice::ReadOnly));
  // The set-ups file starts with a header that includes its version number.
  QVERIFY(specs.readAll().startsWith("BrisvaneSpecs 2\n"));

  // A restart has the history and the check box back; the box starts empty.
  window_->close();
  window_.reset();
  startWindow();
  // After the restart the box's text is empty, while the saved rules head its history list.
  QCOMPARE(child<QComboBox>("cboExclude")->currentText(), QString());
  QCOMPARE(child<QComboBox>("cboExclude")->itemText(0), QStringLiteral("*.o"));
  QVERIFY(child<QCheckBox>("chkGitignore")->isChecked());
  // Reads the set-ups file from disk again, so the checks below see what was saved and not what is
  // still in memory.
  window_->specsTable().load();
  QCOMPARE(window_->specsTable().records().size(), 1);
  QCOMPARE(window_->specsTable().records().first().exclude, QStringLiteral("*.o"));
  // The set-ups dialog shows the exclusions in a column of their own.
  TfrmSpecs dialog(window_->specsTable(), {}, {}, sink_, window_.get());
  auto *grid = dialog.findChild<QTableView *>(QStringLiteral("gridSpecs"));
  QVERIFY(!grid->isColumnHidden(6));
  QCOMPARE(grid->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Exclude"));
  // The exclusion column joins the typed rules and, when the check box was on, ".gitignore".
  QCOMPARE(grid->model()->index(0, 6).data().toString(), QStringLiteral("*.o; .gitignore"));
}

void ExcludeWindowTest::allDifferencesFilterAndSteppingThroughThem() {
  typeText("cboDir1", left_);
  typeText("cboDir2", right_);
  typeText("cboExclude", QStringLiteral("*.o"));
  compare();
  // a b c d e f: b, d and f differ.
  QCOMPARE(window_->gridModel()->rowCount(), 6);
  GridView *grid = window_->grid();
  // After a comparison the current row is row 0 (a), which is not a difference.
  QCOMPARE(grid->currentIndex().row(), 0);
  StatusPanels *status = window_->statusBarPanels();
  // Each step is one Alt+Down or Alt+Up press and the row it must land on. Starting from 0: down
  // to b (1), d (3), f (5), then wrapping to 1 with a note; up from 1 wraps to 5, then goes to 3.
  const struct {
    bool down;
    int row;
    QString note;
  } steps[] = {
      {true, 1, {}},
      {true, 3, {}},
      {true, 5, {}},
      {true, 1, QStringLiteral(" Continued from the top")},
      {false, 5, QStringLiteral(" Continued from the bottom")},
      {false, 3, QStringLiteral(" Excluded: 1 left, 2 right")}, // the run's text is back
  };
  for (const auto &step : steps) {
    QTest::keyClick(grid, step.down ? Qt::Key_Down : Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(grid->currentIndex().row(), step.row);
    // A step with an empty note compares the panel text with itself, so it checks only the row.
    QCOMPARE(status->panelText(0), step.note.isEmpty() ? status->panelText(0) : step.note);
  }
  // The Next Difference button from row 3 reaches row 5, and Previous Difference goes back to 3,
  // just as the keys do.
  QTest::mouseClick(child<QToolButton>("btnNextDiff"), Qt::LeftButton);
  QCOMPARE(grid->currentIndex().row(), 5);
  QTest::mouseClick(child<QToolButton>("btnPrevDiff"), Qt::LeftButton);
  QCOMPARE(grid->currentIndex().row(), 3);

  QComboBox *filter = child<QComboBox>("cboDisplay");
  // setCurrentIndex alone does not emit activated, which is the signal a user's choice sends, so
  // the test emits it itself; index 7 is the entry that must leave only the differing rows.
  filter->setCurrentIndex(7);
  emit filter->activated(7);
  // QTRY_COMPARE waits while events are processed, because the grid may change only after the
  // choice has been handled.
  QTRY_COMPARE(leftNames(), QStringList({"b.txt|b.txt", "d.txt|", "f.txt|f.txt"}));
}

BRISVANE_UI_TEST_MAIN(ExcludeWindowTest)
#include "ExcludeWindowTest.moc"
