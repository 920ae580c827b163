// "Select Different Content" in the real main window on the offscreen
// platform: the menu entry, marks and totals after the check, the pairs that
// could not be read, and a cancel that leaves every mark as it was.
#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <sys/stat.h>
#include <sys/time.h>

#include <fstream>
#include <memory>

#include "UiTestFiles.h"
#include "UiTestMain.h"
#include "engine/GridLayout.h"
#include "ui/main/GridModel.h"
#include "ui/main/StatusPanels.h"
#include "ui/main/TfrmMain.h"

using namespace brisvane;
using uitest::kBase;
using uitest::writeFile;

namespace {

} // namespace

// Each test gets a new window and a new comparison from init(), while the trees are built once in
// initTestCase.
class SelectContentTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void init();
  void cleanup();
  void entryFollowsSelectOlder();
  void checksDifferingPairsOfTheActiveSide();
  void cancelLeavesEveryMark();

private:
  void compare();
  QAction *action(const char *name) const { return window_->findChild<QAction *>(QLatin1String(name)); }
  QString leftChecks() const;

  QString left_, right_;
  std::unique_ptr<TfrmMain> window_;
};

// Builds five rows: a-same with equal content one day apart, b-diff of 1 MiB with only the last
// byte changed and equal size and time, c-only on the left only, d-pipe as a FIFO on both sides,
// and e-big of 96 MiB on both sides; the expected strings list them in this order.
void SelectContentTest::initTestCase() {
  const QString root = QDir::tempPath() + QStringLiteral("/trees");
  left_ = root + QStringLiteral("/left");
  right_ = root + QStringLiteral("/right");
  const std::string block(1 << 20, 'x');
  std::string lastByte = block;
  lastByte.back() = 'y';
  writeFile(left_ + "/a-same.txt", "same", kBase);
  writeFile(right_ + "/a-same.txt", "same", kBase + 86400); // times differ, contents do not
  writeFile(left_ + "/b-diff.bin", block, kBase);
  writeFile(right_ + "/b-diff.bin", lastByte, kBase); // size and time equal
  writeFile(left_ + "/c-only.txt", "x", kBase);
  QVERIFY(::mkfifo((left_ + "/d-pipe").toLocal8Bit().constData(), 0644) == 0);
  QVERIFY(::mkfifo((right_ + "/d-pipe").toLocal8Bit().constData(), 0644) == 0);
  // A pair big enough that the check is still running when Cancel is pressed.
  const std::string big(96 << 20, 'z');
  writeFile(left_ + "/e-big.bin", big, kBase);
  writeFile(right_ + "/e-big.bin", big, kBase);
}

// Removing the stored settings gives each test a window with default choices before the comparison
// runs.
void SelectContentTest::init() {
  QFile::remove(RegistryStore::defaultPath());
  window_ = std::make_unique<TfrmMain>();
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  compare();
}

void SelectContentTest::cleanup() { window_.reset(); }

// Sets the folder text directly, clicks Compare, waits only if the comparison is still running,
// and requires five rows.
void SelectContentTest::compare() {
  for (auto [name, text] : {std::pair{"cboDir1", left_}, std::pair{"cboDir2", right_}})
    window_->findChild<QComboBox *>(QLatin1String(name))->lineEdit()->setText(text);
  QSignalSpy finished(window_.get(), &TfrmMain::comparisonFinished);
  QTest::mouseClick(window_->findChild<QToolButton *>(QStringLiteral("cmdCompare")), Qt::LeftButton);
  if (window_->isRunning())
    QVERIFY(finished.wait(20000));
  QCOMPARE(window_->gridModel()->rowCount(), 5);
}

// "1" for a checked left box, "0" for an unchecked one, "-" for none.
QString SelectContentTest::leftChecks() const {
  // Reads CheckStateRole of the left check column row by row from the top, one character per row;
  // for example "01100" means only rows b and c are checked.
  QString out;
  GridModel *model = window_->gridModel();
  for (int r = 0; r < model->rowCount(); ++r) {
    const QVariant state = model->index(r, col::LeftCheck).data(Qt::CheckStateRole);
    out += !state.isValid() ? QLatin1Char('-') : state.toInt() == Qt::Checked ? QLatin1Char('1') : QLatin1Char('0');
  }
  return out;
}

void SelectContentTest::entryFollowsSelectOlder() {
  QAction *entry = action("SelectDifferentContent1");
  QVERIFY(entry);
  QCOMPARE(entry->text(), QStringLiteral("Select Different &Content"));
  QCOMPARE(entry->toolTip(),
           QStringLiteral("Check the contents of every pair and select the files whose contents differ"));
  const QList<QAction *> entries = qobject_cast<QMenu *>(entry->parent())->actions();
  QCOMPARE(entries.indexOf(entry), entries.indexOf(action("SelectOlder1")) + 1);
}

void SelectContentTest::checksDifferingPairsOfTheActiveSide() {
  // With every row marked, the check itself must decide which marks stay.
  action("SelectAll1")->trigger();
  QCOMPARE(leftChecks(), QStringLiteral("11111"));
  StatusPanels *status = window_->statusBarPanels();
  action("SelectDifferentContent1")->trigger();
  QVERIFY(window_->isRunning());
  QVERIFY(!action("SelectAll1")->isEnabled());
  // Four pairs: five rows minus the left-only file, which has nothing to compare.
  QVERIFY(status->panelText(0).startsWith(QStringLiteral(" Checking contents: 0 of 4 pairs, ")));
  // Panel 1 offers Cancel while the check runs; cancelLeavesEveryMark clicks it.
  QCOMPARE(status->panelText(1), QStringLiteral(" Cancel"));
  QTRY_VERIFY_WITH_TIMEOUT(!window_->isRunning(), 20000);

  // Same content, other time: unchecked; last byte differs: checked; the
  // left-only file keeps its mark; the FIFO pair cannot be read: unchecked.
  QCOMPARE(leftChecks(), QStringLiteral("01100"));
  // Left-side totals: 4 + 1,048,576 + 1 + 0 + 100,663,296 = 101,711,877 bytes; selected are b-diff
  // and c-only, 1,048,576 + 1 = 1,048,577 bytes.
  QCOMPARE(window_->findChild<QLabel *>(QStringLiteral("pnlStat1"))->text(),
           QStringLiteral(" 5 files; 101,711,877 bytes;  Selected: 2 files; 1,048,577 bytes"));
  QCOMPARE(status->panelText(0), QStringLiteral(" 1 pair could not be read"));
  QCOMPARE(status->panelText(1), QString());
  // The hint of panel 0 names the pair that failed and why, using the left path.
  QCOMPARE(status->panelHint(0), left_ + QStringLiteral("/d-pipe: Not a regular file"));
  QVERIFY(action("SelectAll1")->isEnabled());
}

// Leaves only row a marked, starts the check, and clicks into panel 1 (panel 0's width plus 10
// pixels). The 96 MiB pair keeps the check running long enough for the click to land while it
// works.
void SelectContentTest::cancelLeavesEveryMark() {
  action("SelectAll1")->trigger();
  action("UnselectAll1")->trigger();
  window_->gridModel()->setData(window_->gridModel()->index(0, col::LeftCheck), Qt::Checked, Qt::CheckStateRole);
  const QString before = leftChecks();
  QCOMPARE(before, QStringLiteral("10000"));
  StatusPanels *status = window_->statusBarPanels();
  action("SelectDifferentContent1")->trigger();
  // x = panel 0's width + 10 falls inside panel 1, the one showing " Cancel".
  QTest::mouseClick(status, Qt::LeftButton, {}, QPoint(status->panelWidth(0) + 10, 10));
  QTRY_VERIFY_WITH_TIMEOUT(!window_->isRunning(), 20000);
  // After a cancel no mark has changed and both panels are empty again.
  QCOMPARE(leftChecks(), before);
  QCOMPARE(status->panelText(0), QString());
  QCOMPARE(status->panelText(1), QString());
}

BRISVANE_UI_TEST_MAIN(SelectContentTest)
#include "SelectContentTest.moc"
