// Drives the real main window on the offscreen platform: folders typed,
// Compare pressed, grid cells, totals and status read back, filters, sorts,
// check boxes, selection commands, Find File, preferences, and a restart
// that finds the remembered state again.
#include <QtTest>

#include <stdexcept>

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>

#include <sys/time.h>

#include <fstream>
#include <memory>

#include "UiTestFiles.h"
#include "UiTestMain.h"
#include "support/Unprivileged.h"
#include "ui/widgets/CutTextHint.h"
#include "engine/GridLayout.h"
#include "ui/commands/SelectionCommands.h"
#include "ui/main/GridModel.h"
#include "ui/main/GridView.h"
#include "ui/widgets/MessageSink.h"
#include "ui/main/StatusPanels.h"
#include "ui/main/TfrmMain.h"

using namespace brisvane;
using uitest::kBase;
using uitest::RecordingSink;
using uitest::writeFile;

namespace {

// Picks an entry the way a user does (the box reports the pick).
void pick(QComboBox *box, int index) {
  // setCurrentIndex alone never emits activated, and emits no change signal at all when the index
  // is already current; emitting activated as well lets a pick of the entry already shown still
  // reach the window, which sortingReordersRows relies on.
  box->setCurrentIndex(index);
  emit box->activated(index);
}

// Answers the next modal dialog once it is up. The test fails if no dialog
// came up before the returned guard goes out of scope, so an answer that
// never runs cannot let a test pass unchecked.
class ModalAnswer {
public:
  // The answer is queued on a zero timer, so it runs on the first turn of the event loop after the
  // caller triggers the action, that is, inside the dialog's own modal loop; if no modal widget is
  // up by then, QVERIFY fails and returns before the flag is set.
  explicit ModalAnswer(std::function<void(QWidget *)> answer) {
    // The lambda captures its own copy of the shared flag, so it can still write it even if the
    // guard has already been destroyed when the timer fires.
    QTimer::singleShot(0, [answer = std::move(answer), ran = ran_] {
      QWidget *dialog = QApplication::activeModalWidget();
      QVERIFY(dialog);
      *ran = true;
      answer(dialog);
    });
  }
  // Copying is disabled so that exactly one guard owns the check in its destructor; a copy would
  // run the check a second time.
  ModalAnswer(const ModalAnswer &) = delete;
  ModalAnswer &operator=(const ModalAnswer &) = delete;
  // Runs when the guard leaves scope, normally at the end of the test function, after every
  // trigger that opens a dialog has returned.
  ~ModalAnswer() {
    if (!*ran_)
      QTest::qFail("no modal dialog came up to be answered", __FILE__, __LINE__);
  }

private:
  // Shared between the guard and the queued lambda; it starts false and only the lambda sets it.
  std::shared_ptr<bool> ran_ = std::make_shared<bool>(false);
};

// Marked nodiscard because a discarded guard would be destroyed at once, before any dialog could
// open, and fail the test; callers keep it in a named const that lives until the end of the test.
[[nodiscard]] ModalAnswer whenModal(std::function<void(QWidget *)> answer) { return ModalAnswer(std::move(answer)); }

} // namespace

// Each private slot is one test, and QtTest runs init before and cleanup after every one of them,
// so each test gets a new window over a store that init has removed.
class MainWindowTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void init();
  void cleanup();

  void startsWithItsDesignedControls();
  void menusHoldTheirEntries_data();
  void menusHoldTheirEntries();
  void cellsThatDoNotFitShowTheirTextAsHint();
  void validationMessagesStopTheRun();
  void compareFillsGridTotalsAndHistories();
  void differenceColoursFollowThePreferences();
  void optionsRereadAndFilterNarrows();
  void sortingReordersRows();
  void gridModelKeepsTheModelRules();
  void rowsReachTheViewsInSteps();
  void checkBoxesAndActiveSideDriveTheTotals();
  void checkBoxesClickedWhileSortingLandOnTheirRows();
  void selectionCommandsAndFileSpecificationDialog();
  void selectionCommandsOverManyRowsRunInSlices();
  void commandsAreBlockedWhileRunningAndCancelPanelWorks();
  void findFileMovesToTheFirstMatch();
  void browseAndUpOneLevelClearTheGrid();
  void preferencesColoursAndSizeDisplay();
  void preferencesFailedWriteKeepsTheDialogOpen();
  void helpWithoutHelpFileReportsNothing();
  void restartFindsTheRememberedState();
  void stateIsSavedOncePerShowing();
  void historyBoxesKeepWhatWasTyped();
  void unreadableFoldersAreCountedAndNamed();
  void windowKeepsItsDesignedMinimumSize();
  void totalsPanelsShowTheirWholeTextWhenCut();
  void keyboardMovesSelectTheRowTheyReach();
  void spaceTogglesTheActiveSidesCheckBoxes();
  void spaceOverManyRowsRunsInSlices();
  void headerClicksSortLikeTheSortPanel();
  void aReaderThatThrowsEndsTheRunWithAMessage();

private:
  void typeFolders(const QString &left, const QString &right);
  void compare();
  QString cell(int row, int column) const;
  QStringList names(int column) const;
  // Stops the whole run with qFatal instead of returning null, so a misspelt object name fails at
  // the lookup rather than at a later dereference.
  template <typename T> T *child(const char *name) const {
    T *w = window_->findChild<T *>(QLatin1String(name));
    if (!w)
      qFatal("no child %s", name);
    return w;
  }
  QAction *action(const char *name) const { return child<QAction>(name); }

  // The folder paths are set once in initTestCase; window_ is rebuilt for each test, and sink_
  // collects the messages the window reports.
  QString root_, left_, right_;
  std::unique_ptr<TfrmMain> window_;
  RecordingSink sink_;
};

void MainWindowTest::initTestCase() {
  root_ = QDir::tempPath() + QStringLiteral("/trees");
  left_ = root_ + QStringLiteral("/left");
  right_ = root_ + QStringLiteral("/right");
  // The trees give left a.txt 1,000, b.txt 2,000 and docs/Report.txt 500 bytes; right b.txt 2,500
  // bytes written 3600 s later, c.dat 10 and docs/Report.txt 500. Without subfolders the grid is
  // a.txt|-, b.txt|b.txt, -|c.dat; with subfolders docs/Report.txt adds a fourth row.
  writeFile(left_ + "/a.txt", 1000, kBase);
  writeFile(left_ + "/b.txt", 2000, kBase);
  writeFile(left_ + "/docs/Report.txt", 500, kBase);
  writeFile(right_ + "/b.txt", 2500, kBase + 3600);
  writeFile(right_ + "/c.dat", 10, kBase);
  writeFile(right_ + "/docs/Report.txt", 500, kBase);
}

void MainWindowTest::init() {
  QFile::remove(RegistryStore::defaultPath()); // every test starts as a first run
  window_ = std::make_unique<TfrmMain>();
  // Routes the window's messages into sink_, where the tests read them through last() and
  // messages.
  window_->setMessageSink(&sink_);
  // sink_ is a member kept across tests, so messages left over from the previous test are dropped
  // here.
  sink_.messages.clear();
  window_->show();
  // Waiting for exposure lets checks that depend on layout, such as column widths and clicks at
  // visualRect centres, see widgets of their real size.
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void MainWindowTest::cleanup() {
  // Closing first runs the window's close handling, which writes its state to the store, as
  // stateIsSavedOncePerShowing shows; a test that has already reset window_ skips the close.
  if (window_)
    window_->close();
  window_.reset();
}

void MainWindowTest::typeFolders(const QString &left, const QString &right) {
  // For each folder box, selectAll and Delete clear the old text, then keyClicks types the new
  // text key by key, so the box sees it as typing; such an edit empties the grid, as
  // compareFillsGridTotalsAndHistories shows.
  for (auto [name, text] : {std::pair{"cboDir1", left}, std::pair{"cboDir2", right}}) {
    QLineEdit *edit = child<QComboBox>(name)->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }
}

void MainWindowTest::compare() {
  // The spy is made before the click so that a run that finishes quickly is still counted.
  QSignalSpy finished(window_.get(), &TfrmMain::comparisonFinished);
  QTest::mouseClick(child<QToolButton>("cmdCompare"), Qt::LeftButton);
  // A validation failure ends the click without starting a run; isRunning is then false and
  // nothing is awaited. Otherwise the run is given up to 20 s.
  if (window_->isRunning())
    QVERIFY(finished.wait(20000));
}

QString MainWindowTest::cell(int row, int column) const {
  // Reads the display text from the model, not the view, so hidden or scrolled-off columns can be
  // read as well.
  return window_->gridModel()->index(row, column).data().toString();
}

QStringList MainWindowTest::names(int column) const {
  // Returns one column's display text for every row in model order; the tests use it to check the
  // row order after sorts and filters.
  QStringList out;
  for (int r = 0; r < window_->gridModel()->rowCount(); ++r)
    out << cell(r, column);
  return out;
}

void MainWindowTest::startsWithItsDesignedControls() {
  // The title has a leading space, as the dialog titles checked below do.
  QCOMPARE(window_->windowTitle(), QStringLiteral(" Brisvane"));
  // Eight display filters, the last one All Differences; All Files is the one shown at start.
  QCOMPARE(child<QComboBox>("cboDisplay")->count(), 8);
  QCOMPARE(child<QComboBox>("cboDisplay")->itemText(7), QStringLiteral("All Differences"));
  QCOMPARE(child<QComboBox>("cboDisplay")->currentText(), QStringLiteral("All Files"));
  QCOMPARE(child<QComboBox>("cboFilespec")->currentText(), QStringLiteral("*.*"));
  QCOMPARE(child<QComboBox>("cboLevels")->currentText(), QStringLiteral("All"));
  QCOMPARE(child<QComboBox>("cboSort")->itemText(0), QStringLiteral("Original Order"));
  // The sort panel stays disabled until a comparison has filled the grid.
  QVERIFY(!child<QFrame>("pnlSort")->isEnabled());
  QCOMPARE(child<QToolButton>("btnBrowse1")->toolTip(), QStringLiteral("Select Left Directory"));
  QCOMPARE(action("FindFile1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
  QCOMPARE(action("SelectAll1")->text(), QStringLiteral("Select &All"));
  QVERIFY(action("Copy1")->isEnabled());
  QVERIFY(action("ExporttoCSVFile1")->isEnabled());
  QVERIFY(action("Compare1")->isEnabled());
  QVERIFY(window_->ActiveSide() == Side::Left);
  QCOMPARE(window_->skinsInstallResult(), -1);
  // The skins folder under the temp path exists once the window has started.
  QVERIFY(QDir(QDir::tempPath() + "/qb_skins").exists());

  GridView *grid = window_->grid();
  QCOMPARE(grid->verticalHeader()->defaultSectionSize(), 21);
  QCOMPARE(grid->columnWidth(col::LeftSize), 70);
  // The path-key and build-number columns exist in the model but are never shown.
  QVERIFY(grid->isColumnHidden(col::LeftPathKey) && grid->isColumnHidden(col::BuildNumber));
  QVERIFY(!grid->isColumnHidden(col::Divider));
  const int scrollBar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
  // The two name columns share equally what is left after 501 px, the scroll bar extent and 6 px
  // more; for example, a 1,000 px grid with a 16 px bar gives each (1000 - 523) / 2 = 238 px by
  // integer division.
  QCOMPARE(grid->columnWidth(col::LeftName), (grid->width() - (501 + scrollBar + 6)) / 2);
  // The tick sits in the header of the active side's check column.
  QVERIFY(!window_->gridModel()->headerData(col::LeftCheck, Qt::Horizontal, Qt::DecorationRole).isNull());
  // Only the active side's check column carries a header decoration.
  QVERIFY(window_->gridModel()->headerData(col::RightCheck, Qt::Horizontal, Qt::DecorationRole).isNull());
}

// Each menu as "name caption key enabled" lines, "-" for a separator.
namespace {
// An empty shortcut yields an empty third field, so the line holds two spaces in a row, as in
// "ExporttoHTML1 Export to &HTML  on".
QStringList describe(const QMenu *menu) {
  QStringList out;
  for (const QAction *a : menu->actions()) {
    if (a->isSeparator()) {
      out << QStringLiteral("-");
      continue;
    }
    out << QStringLiteral("%1 %2 %3 %4")
               .arg(a->objectName(), a->text(), a->shortcut().toString(), a->isEnabled() ? "on" : "off");
  }
  return out;
}

// Whether each row's left check box is on.
QList<bool> leftCheckMarks(const GridModel &m) {
  // Gives one bool per row in model order; a row with no left file has no check state, which reads
  // as Unchecked and so as false.
  QList<bool> on;
  for (int r = 0; r < m.rowCount(); ++r)
    on << (m.index(r, col::LeftCheck).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked);
  return on;
}
} // namespace

// Each row names a menu and its expected entries in order: a menu-bar menu is named by its
// caption, the popup by its object name.
void MainWindowTest::menusHoldTheirEntries_data() {
  QTest::addColumn<QString>("menu");
  QTest::addColumn<QStringList>("entries");
  // Entries whose commands come with later work are present but disabled.
  QTest::newRow("File") << QStringLiteral("&File")
                        << QStringList{"Compare1 &Compare F4 on",
                                       "Print1 &Print Ctrl+P on",
                                       "ExporttoCSVFile1 &Export to CSV File Ctrl+E on",
                                       "ExporttoHTML1 Export to &HTML  on",
                                       "-",
                                       "FindFile1 &Find File Ctrl+L on",
                                       "FindEmptySubdirectories1 Find Empty &Subdirectories  on",
                                       "-",
                                       "SaveSpecification1 Save Specification  on",
                                       "RetrieveSpecification1 Retrieve Specification  on",
                                       "-",
                                       "Preferences1 Pre&ferences  on",
                                       "SelectSkin1 Select S&kin F12 on",
                                       "-",
                                       "Exit1 E&xit  on"};
  QTest::newRow("Actions") << QStringLiteral("&Actions")
                           << QStringList{"Copy1 &Copy Ctrl+F8 on",
                                          "Move1 &Move Ctrl+F7 on",
                                          "Delete1 &Delete Ctrl+Del on",
                                          "ChangeDateTime1 Change &Date/Time Ctrl+D on",
                                          "-",
                                          "CopyAnywhere1 Co&py Anywhere Shift+F8 on",
                                          "MoveAnywhere1 Mo&ve Anywhere Shift+F7 on",
                                          "-",
                                          "Synchronize1 &Synchronize Ctrl+S on"};
  QTest::newRow("Selections") << QStringLiteral("&Selections")
                              << QStringList{"SelectAll1 Select &All Ctrl+A on",
                                             "UnselectAll1 &Unselect All Ctrl+U on",
                                             "ReverseSelection1 &Reverse Selection Ctrl+R on",
                                             "SelectbyFileSpecification1 Select by &File Specification  on",
                                             "-",
                                             "SelectMatching1 Select &Matching File Names  on",
                                             "SelectDifferent1 Select &Different File Names  on",
                                             "SelectDifferentSize1 Select Different &Size  on",
                                             "SelectDifferentDateTime1 Select Different &Date/Time  on",
                                             "SelectNewer1 Select &Newer  on",
                                             "SelectOlder1 Select &Older  on",
                                             "SelectDifferentContent1 Select Different &Content  on"};
  QTest::newRow("Help") << QStringLiteral("&Help")
                        << QStringList{"Contents1 &Contents F1 on", "-", "About1 &About  on"};
  QTest::newRow("popup") << QStringLiteral("mnuPopup")
                         << QStringList{"Open2 &Open Ctrl+O on",
                                        "Copy2 &Copy  on",
                                        "Move2 &Move F7 on",
                                        "Delete2 &Delete Del on",
                                        "Rename2 &Rename F2 on",
                                        "ChangeDateTime2 Change &Date/Time Ctrl+I on",
                                        "Properties2 &Properties Ctrl+O on",
                                        "-",
                                        "VersionInfo2 &Version Info Ctrl+I on",
                                        "CRCCheck2 Chec&k Content Ctrl+K on",
                                        "TextFileCompare2 &Text File Compare Ctrl+T on",
                                        "ViewImage1 &View Image Ctrl+G on"};
}

void MainWindowTest::menusHoldTheirEntries() {
  QFETCH(QString, menu);
  QFETCH(QStringList, entries);
  // The popup is not on the menu bar and is found by object name; a menu-bar menu is found by
  // matching its caption among the bar's actions, and that match replaces any earlier lookup
  // result.
  const QMenu *found = window_->findChild<QMenu *>(menu);
  for (const QAction *top : window_->menuBar()->actions())
    if (top->text() == menu)
      found = top->menu();
  QVERIFY(found);
  // The lists must match exactly, so an added, moved or renamed entry, or a changed shortcut or
  // enabled state, fails the row.
  QCOMPARE(describe(found), entries);
  // The two hints show as tool tips of their menus.
  if (menu == QLatin1String("&Actions")) {
    // Tool tips have to be switched on for the menu, or the action tool tip checked next would
    // never be shown.
    QVERIFY(found->toolTipsVisible());
    QCOMPARE(action("Synchronize1")->toolTip(), QStringLiteral("Copy missing and/or newer files in both directions"));
  }
  if (menu == QLatin1String("mnuPopup")) {
    QVERIFY(found->toolTipsVisible());
    QCOMPARE(action("CRCCheck2")->toolTip(),
             QStringLiteral("Check contents of files to determine if they are identical"));
  }
}

void MainWindowTest::cellsThatDoNotFitShowTheirTextAsHint() {
  // Subfolders are on, so row 3 holds docs/Report.txt.
  child<QCheckBox>("chkSub")->setChecked(true);
  typeFolders(left_, right_);
  compare();
  GridView *grid = window_->grid();
  const QModelIndex report = window_->gridModel()->index(3, col::LeftName); // docs/Report.txt
  // At its laid-out width the name fits; at 30 px it no longer does.
  QVERIFY(grid->cellTextFits(report));
  grid->setColumnWidth(col::LeftName, 30);
  QVERIFY(!grid->cellTextFits(report));
  // An empty cell always counts as fitting, so it gets no hint.
  QVERIFY(grid->cellTextFits(window_->gridModel()->index(3, col::LeftAttr))); // empty
  const QRect cellRect = grid->visualRect(report);
  // A tool-tip help event at the cell centre is sent straight to the viewport, as a hover would
  // do; QTRY_COMPARE waits because the tip is shown through the event loop.
  QHelpEvent help(QEvent::ToolTip, cellRect.center(), grid->viewport()->mapToGlobal(cellRect.center()));
  QApplication::sendEvent(grid->viewport(), &help);
  QTRY_COMPARE(QToolTip::text(), QStringLiteral("docs/Report.txt"));
}

void MainWindowTest::validationMessagesStopTheRun() {
  // Three spaces count as no folder; each failure below replaces the last message in the sink.
  typeFolders(QStringLiteral("   "), right_);
  compare();
  QCOMPARE(sink_.last(), QStringLiteral("You must select a directory on each side"));
  QCOMPARE(sink_.messages.last().first, MessageKind::Error);
  typeFolders(left_ + "/missing", right_);
  compare();
  // A folder that does not exist is named in the message with its full path.
  QCOMPARE(sink_.last(), QStringLiteral("The directory %1/missing does not exist").arg(left_));
  typeFolders(left_, left_);
  compare();
  QCOMPARE(sink_.last(), QStringLiteral("You cannot select the same directory on both sides"));
  // None of the three failures fills the grid or adds an entry to the left folder history.
  QCOMPARE(window_->gridModel()->rowCount(), 0);
  QCOMPARE(child<QComboBox>("cboDir1")->count(), 0);
}

void MainWindowTest::compareFillsGridTotalsAndHistories() {
  typeFolders(left_, right_);
  compare();
  // A successful run reports no message at all.
  QVERIFY(sink_.messages.isEmpty());
  // An empty string marks a side with no file: row 0 is a.txt|-, row 1 b.txt|b.txt and row 2
  // -|c.dat.
  QCOMPARE(names(col::LeftName), QStringList({"a.txt", "b.txt", ""}));
  QCOMPARE(names(col::RightName), QStringList({"", "b.txt", "c.dat"}));
  QCOMPARE(cell(1, col::LeftSize), QStringLiteral("2,000"));
  QCOMPARE(cell(1, col::LeftDate), QStringLiteral("01/31/24"));
  QCOMPARE(cell(1, col::LeftTime), QStringLiteral("9:05:08am"));
  // The right b.txt was written 3600 s later, so it shows one hour on, 9:05:08am against
  // 10:05:08am, on the same date.
  QCOMPARE(cell(1, col::RightTime), QStringLiteral("10:05:08am"));
  // A check box exists only where that side has a file; row 0 has no right file.
  QVERIFY(window_->gridModel()->index(0, col::LeftCheck).data(Qt::CheckStateRole).isValid());
  QVERIFY(!window_->gridModel()->index(0, col::RightCheck).data(Qt::CheckStateRole).isValid());

  // Worked totals: left 1,000 + 2,000 = 3,000 bytes in 2 files, right 2,500 + 10 = 2,510 bytes;
  // nothing is checked yet.
  QCOMPARE(child<QLabel>("pnlStat1")->text(), QStringLiteral(" 2 files; 3,000 bytes;  Selected: 0 files; 0 bytes"));
  QCOMPARE(child<QLabel>("pnlStat2")->text(), QStringLiteral(" 2 files; 2,510 bytes;  Selected: 0 files; 0 bytes"));
  // After a clean run both status panels are empty.
  QCOMPARE(window_->statusBarPanels()->panelText(0), QString());
  QCOMPARE(window_->statusBarPanels()->panelText(1), QString());
  QVERIFY(child<QFrame>("pnlSort")->isEnabled());
  // The folder history stores the folder with a trailing slash, and the box then shows that form.
  QCOMPARE(child<QComboBox>("cboDir1")->itemText(0), left_ + "/");
  QCOMPARE(child<QComboBox>("cboDir1")->currentText(), left_ + "/");
  QCOMPARE(child<QComboBox>("cboFilespec")->itemText(0), QStringLiteral("*.*"));
  QCOMPARE(window_->grid()->currentIndex().row(), 0);

  // Editing a folder box empties the grid and the totals panels.
  QTest::keyClick(child<QComboBox>("cboDir2")->lineEdit(), Qt::Key_Backspace);
  // A single Backspace in the right folder box is enough to clear both the rows and the totals.
  QCOMPARE(window_->gridModel()->rowCount(), 0);
  QCOMPARE(child<QLabel>("pnlStat1")->text(), QString());
}

void MainWindowTest::differenceColoursFollowThePreferences() {
  typeFolders(left_, right_);
  compare();
  GridModel *m = window_->gridModel();
  // Reads the colour of a cell's foreground brush.
  auto fg = [m](int r, int c) { return m->index(r, c).data(Qt::ForegroundRole).value<QBrush>().color(); };
  // b.txt differs in size (2,000 against 2,500), so both size cells are green.
  QCOMPARE(fg(1, col::LeftSize), QColor(0, 128, 0));
  QCOMPARE(fg(1, col::RightSize), QColor(0, 128, 0));
  QCOMPARE(fg(1, col::RightTime), QColor(255, 0, 0)); // right is newer
  // The older side's time is blue, while the newer side's is red.
  QCOMPARE(fg(1, col::LeftTime), QColor(0, 0, 255));
  QVERIFY(!m->index(1, col::LeftDate).data(Qt::ForegroundRole).isValid()); // same day
  QVERIFY(!m->index(0, col::LeftSize).data(Qt::ForegroundRole).isValid()); // one-sided
  // The divider column's background follows the grid palette's highlight brush.
  QCOMPARE(m->index(0, col::Divider).data(Qt::BackgroundRole).value<QBrush>(),
           window_->grid()->palette().brush(QPalette::Highlight));
  // Times are right-aligned and vertically centred.
  QCOMPARE(m->index(1, col::LeftTime).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
           Qt::AlignRight | Qt::AlignVCenter);
}

void MainWindowTest::optionsRereadAndFilterNarrows() {
  // Before any run the options do nothing.
  child<QCheckBox>("chkSub")->click();
  QCOMPARE(window_->gridModel()->rowCount(), 0);
  // The second click turns subfolders off again, so the first run reads only the top level.
  child<QCheckBox>("chkSub")->click();

  typeFolders(left_, right_);
  compare();
  // Three rows, since subfolders are off.
  QCOMPARE(window_->gridModel()->rowCount(), 3);
  // The spy is made before the click, because toggling subfolders after a run starts a re-read at
  // once.
  QSignalSpy finished(window_.get(), &TfrmMain::comparisonFinished);
  child<QCheckBox>("chkSub")->click();
  QVERIFY(finished.wait(20000));
  // The re-read keeps the typed folders and adds docs/Report.txt as the fourth row.
  QCOMPARE(names(col::LeftName), QStringList({"a.txt", "b.txt", "", "docs/Report.txt"}));

  // Setting the index alone is enough to re-read. Different File Names keeps a.txt|- and -|c.dat,
  // so the left totals count only a.txt: 1 file of 1,000 bytes.
  child<QComboBox>("cboDisplay")->setCurrentIndex(2); // Different File Names
  QVERIFY(finished.wait(20000));
  QCOMPARE(names(col::LeftName), QStringList({"a.txt", ""}));
  QCOMPARE(child<QLabel>("pnlStat1")->text(), QStringLiteral(" 1 files; 1,000 bytes;  Selected: 0 files; 0 bytes"));

  // The menu's Compare keeps the filter; the button resets it.
  action("Compare1")->trigger();
  QVERIFY(finished.wait(20000));
  // The filter is still in force after the menu's Compare: 2 rows.
  QCOMPARE(window_->gridModel()->rowCount(), 2);
  compare();
  // The button puts the filter back to All Files, giving all 4 rows, since subfolders are still
  // on.
  QCOMPARE(child<QComboBox>("cboDisplay")->currentIndex(), 0);
  QCOMPARE(window_->gridModel()->rowCount(), 4);

  // An empty file specification becomes *.*; picking one from the list re-reads.
  QLineEdit *masksEdit = child<QComboBox>("cboFilespec")->lineEdit();
  masksEdit->clear();
  QTest::keyClicks(masksEdit, QStringLiteral("*.dat"));
  compare();
  // With *.dat only c.dat is read, on the right side alone.
  QCOMPARE(names(col::RightName), QStringList({"c.dat"}));
  QComboBox *filespec = child<QComboBox>("cboFilespec");
  // The newest mask goes first in the history and the older *.* moves down.
  QCOMPARE(filespec->itemText(0), QStringLiteral("*.dat"));
  QCOMPARE(filespec->itemText(1), QStringLiteral("*.*"));
  QCOMPARE(filespec->currentIndex(), 0);
  // Key_Down on the box moves to the next entry, *.*, which counts as a pick and re-reads: 4 rows
  // again.
  QTest::keyClick(filespec, Qt::Key_Down);
  QCOMPARE(filespec->currentText(), QStringLiteral("*.*"));
  QVERIFY(finished.wait(20000));
  QCOMPARE(window_->gridModel()->rowCount(), 4);
}

void MainWindowTest::sortingReordersRows() {
  child<QCheckBox>("chkSub")->setChecked(true);
  typeFolders(left_, right_);
  compare();
  QComboBox *sort = child<QComboBox>("cboSort");
  // Rows sort on a worker thread; gridSorted says they are in place.
  QSignalSpy sorted(window_.get(), &TfrmMain::gridSorted);
  // Worked: ascending by left size puts the row with no left file first, then Report 500, a.txt
  // 1,000 and b.txt 2,000.
  pick(sort, 4); // Size (Left)
  QVERIFY(sorted.wait(10000));
  QCOMPARE(names(col::LeftName), QStringList({"", "docs/Report.txt", "a.txt", "b.txt"}));
  child<QRadioButton>("optDescending")->click();
  QVERIFY(sorted.wait(10000));
  // Descending is the exact reverse, and the first row becomes current.
  QCOMPARE(names(col::LeftName), QStringList({"b.txt", "a.txt", "docs/Report.txt", ""}));
  QCOMPARE(window_->grid()->currentIndex().row(), 0);
  // A change of the controls while a sort runs sorts again by the new ones.
  pick(sort, 0);
  child<QRadioButton>("optAscending")->click();
  QVERIFY(sorted.wait(10000));
  // The count of 3 means the first gridSorted after the two quick changes already shows Original
  // Order, Ascending; the sort started by the pick did not report on its own.
  QCOMPARE(sorted.count(), 3);
  QCOMPARE(names(col::LeftName), QStringList({"a.txt", "b.txt", "", "docs/Report.txt"}));
  child<QRadioButton>("optDescending")->click();
  QVERIFY(sorted.wait(10000));
  // Original Order descending is the run's order reversed.
  QCOMPARE(names(col::LeftName), QStringList({"docs/Report.txt", "", "b.txt", "a.txt"}));
  // Picking the entry already shown sorts again and makes row 1 current.
  window_->grid()->setCurrentIndex(window_->gridModel()->index(2, col::LeftName));
  pick(sort, 0);
  QVERIFY(sorted.wait(10000));
  QCOMPARE(window_->grid()->currentIndex().row(), 0);
  // A new comparison returns the controls to Original Order, Ascending.
  compare();
  // A new comparison also puts the rows back in run order.
  QCOMPARE(sort->currentIndex(), 0);
  QVERIFY(child<QRadioButton>("optAscending")->isChecked());
  QCOMPARE(names(col::LeftName), QStringList({"a.txt", "b.txt", "", "docs/Report.txt"}));
}

// The grid model keeps Qt's model rules through everything that replaces
// or reorders its rows: a run, a sort, a change of the display filter and a
// re-read.
void MainWindowTest::gridModelKeepsTheModelRules() {
  // The tester is attached before the run so that it checks every signal from the reset, the sort,
  // the filter change and the re-read; in QtTest mode a broken rule fails the test.
  QAbstractItemModelTester tester(window_->gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
  child<QCheckBox>("chkSub")->setChecked(true);
  typeFolders(left_, right_);
  compare();
  QVERIFY(window_->gridModel()->rowCount() > 1);
  QSignalSpy sorted(window_.get(), &TfrmMain::gridSorted);
  pick(child<QComboBox>("cboSort"), 4);
  QVERIFY(sorted.wait(10000));
  QSignalSpy finished(window_.get(), &TfrmMain::comparisonFinished);
  // As in compare(), the test waits only while a run is still going.
  pick(child<QComboBox>("cboDisplay"), 1); // re-reads with the new filter
  if (window_->isRunning())
    QVERIFY(finished.wait(20000));
  // The re-read is called directly rather than through a control.
  window_->runCommands().RereadComparison();
  if (window_->isRunning())
    QVERIFY(finished.wait(20000));
  QVERIFY(window_->gridModel()->rowCount() > 0);
}

// A large grid reaches the views a step at a time, one step per turn of
// the event loop, within Qt's model rules; a sort keeps the rows shown, a
// new run starts from the first step again.
void MainWindowTest::rowsReachTheViewsInSteps() {
  GridModel *m = window_->gridModel();
  // Three rows per step, so the four-row grid (subfolders on) shows 3 rows at the reset and the
  // last one in a later insert.
  m->setShowStep(3);
  QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
  QList<int> shownAtReset;
  // Records the row count the model reports at each reset.
  connect(m, &QAbstractItemModel::modelReset, this, [&] { shownAtReset << m->rowCount(); });
  QSignalSpy inserted(m, &QAbstractItemModel::rowsInserted);
  QSignalSpy coming(m, &GridModel::rowsComing);
  child<QCheckBox>("chkSub")->setChecked(true);
  typeFolders(left_, right_);
  compare();
  QTRY_VERIFY(m->allRowsShown());
  // rowsComing's first argument is the full count, 4, announced before every row is shown.
  QCOMPARE(coming.last().at(0).toInt(), 4);
  // The row header, sized for every row at the reset, places the rows of each step.
  GridView *grid = window_->grid();
  QCOMPARE(grid->verticalHeader()->count(), 4);
  QCOMPARE(grid->rowViewportPosition(3) - grid->rowViewportPosition(0), 3 * grid->rowHeight(0));
  // Worked: the reset shows the first step of 3 rows, then one rowsInserted covers first = 3 and
  // last = 3, the remaining row.
  QCOMPARE(shownAtReset.last(), 3);
  QCOMPARE(inserted.count(), 1);
  QCOMPARE(inserted.first().at(1).toInt(), 3);
  QCOMPARE(inserted.first().at(2).toInt(), 3);
  QCOMPARE(names(col::LeftName), QStringList({"a.txt", "b.txt", "", "docs/Report.txt"}));

  QSignalSpy sorted(window_.get(), &TfrmMain::gridSorted);
  pick(child<QComboBox>("cboSort"), 4);
  QVERIFY(sorted.wait(10000));
  // The sort's reset shows all 4 rows at once, with no further inserts.
  QCOMPARE(shownAtReset.last(), 4);
  QCOMPARE(inserted.count(), 1);
  QVERIFY(m->allRowsShown());

  compare(); // a new run starts again from the first step
  // A new run resets to 0 rows first, then shows 3 again at the next reset.
  QVERIFY(shownAtReset.contains(0));
  QCOMPARE(shownAtReset.last(), 3);
  QTRY_VERIFY(m->allRowsShown());
  QCOMPARE(m->rowCount(), 4);
}

void MainWindowTest::checkBoxesAndActiveSideDriveTheTotals() {
  typeFolders(left_, right_);
  compare();
  GridView *grid = window_->grid();
  // Clicking the centre of row 1's left check cell checks b.txt: 1 file of 2,000 bytes selected.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(window_->gridModel()->index(1, col::LeftCheck)).center());
  QCOMPARE(window_->gridModel()->index(1, col::LeftCheck).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
  QCOMPARE(child<QLabel>("pnlStat1")->text(), QStringLiteral(" 2 files; 3,000 bytes;  Selected: 1 files; 2,000 bytes"));
  QVERIFY(window_->ActiveSide() == Side::Left);

  // A click on a right-hand cell makes the right side active, also when the
  // grid is scrolled sideways.
  grid->setColumnWidth(col::LeftName, 900);
  grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
  const QRect right = grid->visualRect(window_->gridModel()->index(2, col::RightSize));
  QVERIFY(right.isValid() && right.left() >= 0);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, right.center());
  QVERIFY(window_->ActiveSide() == Side::Right);
  QVERIFY(!window_->gridModel()->headerData(col::RightCheck, Qt::Horizontal, Qt::DecorationRole).isNull());
  QVERIFY(window_->gridModel()->headerData(col::LeftCheck, Qt::Horizontal, Qt::DecorationRole).isNull());
  // The divider leaves the side as it is.
  const QRect divider = grid->visualRect(window_->gridModel()->index(2, col::Divider));
  // The divider may still be out of view, so the click is made only when its cell starts inside
  // the viewport.
  if (divider.left() >= 0) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, divider.center());
    QVERIFY(window_->ActiveSide() == Side::Right);
  }
  grid->horizontalScrollBar()->setValue(0);
  // Back at scroll position 0, a click on a left cell makes the left side active again.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(window_->gridModel()->index(2, col::LeftAttr)).center());
  QVERIFY(window_->ActiveSide() == Side::Left);
}

// The rows sort on a worker that reads them; check boxes clicked before
// the sorted rows are in place show at once and end up on the same files
// afterwards, the last click on a box winning.
void MainWindowTest::checkBoxesClickedWhileSortingLandOnTheirRows() {
  child<QCheckBox>("chkSub")->setChecked(true);
  typeFolders(left_, right_);
  compare(); // a.txt | -, b.txt | b.txt, - | c.dat, docs/Report.txt | docs/Report.txt
  GridModel *m = window_->gridModel();
  auto checked = [m](int r, int c) {
    return m->index(r, c).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
  };
  QSignalSpy sorted(window_.get(), &TfrmMain::gridSorted);
  pick(child<QComboBox>("cboSort"), 4); // Size (Left): the rows are held until the event loop turns
  // The sort is still pending, so the window counts as running while the clicks below arrive.
  QVERIFY(window_->isRunning());
  QVERIFY(m->setData(m->index(0, col::LeftCheck), Qt::Checked, Qt::CheckStateRole));   // a.txt
  QVERIFY(m->setData(m->index(1, col::LeftCheck), Qt::Checked, Qt::CheckStateRole));   // b.txt, then
  QVERIFY(m->setData(m->index(1, col::LeftCheck), Qt::Unchecked, Qt::CheckStateRole)); // off again
  QVERIFY(m->setData(m->index(2, col::RightCheck), Qt::Checked, Qt::CheckStateRole));  // c.dat
  QVERIFY(m->setData(m->index(3, col::RightCheck), Qt::Checked, Qt::CheckStateRole));  // Report
  QVERIFY(checked(0, col::LeftCheck) && !checked(1, col::LeftCheck) && checked(2, col::RightCheck));
  // Worked: during the sort only a.txt is checked on the left, 1 file of 1,000 bytes, out of 3
  // files and 1,000 + 2,000 + 500 = 3,500 bytes.
  QCOMPARE(child<QLabel>("pnlStat1")->text(), QStringLiteral(" 3 files; 3,500 bytes;  Selected: 1 files; 1,000 bytes"));
  QVERIFY(sorted.wait(10000));

  QCOMPARE(names(col::LeftName), QStringList({"", "docs/Report.txt", "a.txt", "b.txt"}));
  // After the sort the rows are -|c.dat, Report|Report, a.txt|- and b.txt|b.txt, so each mark has
  // followed its file: c.dat right, Report right, a.txt left, b.txt none.
  const QList<QList<bool>> marks = {{false, true}, {false, true}, {true, false}, {false, false}}; // left, right
  for (int r = 0; r < 4; ++r) {
    QCOMPARE(checked(r, col::LeftCheck), marks[r][0]);
    QCOMPARE(checked(r, col::RightCheck), marks[r][1]);
  }
  // Worked: on the right, c.dat 10 + Report 500 = 510 bytes in 2 files are selected, out of 2,500
  // + 10 + 500 = 3,010.
  QCOMPARE(child<QLabel>("pnlStat2")->text(), QStringLiteral(" 3 files; 3,010 bytes;  Selected: 2 files; 510 bytes"));
  // After the sort a click writes the row again.
  QVERIFY(m->setData(m->index(2, col::LeftCheck), Qt::Unchecked, Qt::CheckStateRole));
  QVERIFY(!checked(2, col::LeftCheck));
  // Unchecking a.txt at its new row 2 leaves nothing selected on the left.
  QCOMPARE(child<QLabel>("pnlStat1")->text(), QStringLiteral(" 3 files; 3,500 bytes;  Selected: 0 files; 0 bytes"));
}

void MainWindowTest::selectionCommandsAndFileSpecificationDialog() {
  child<QCheckBox>("chkSub")->setChecked(true);
  typeFolders(left_, right_);
  compare();
  GridView *grid = window_->grid();
  // Row 0 has no right file, yet a click on its right name cell still makes the right side active.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(window_->gridModel()->index(0, col::RightName)).center());
  QVERIFY(window_->ActiveSide() == Side::Right);
  // Ctrl+A with the grid focused is the menu's Select All, not the view's own.
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
  // Worked: all 3 right files, 3,010 bytes, are selected, while the left side stays at 0.
  QCOMPARE(child<QLabel>("pnlStat2")->text(), QStringLiteral(" 3 files; 3,010 bytes;  Selected: 3 files; 3,010 bytes"));
  QCOMPARE(child<QLabel>("pnlStat1")->text(), QStringLiteral(" 3 files; 3,500 bytes;  Selected: 0 files; 0 bytes"));
  action("SelectDifferentSize1")->trigger(); // b.txt stays, Report.txt is unchecked
  // b.txt 2,500 + c.dat 10 = 2,510 bytes in 2 files; c.dat stays selected, while the same-sized
  // Report is unchecked.
  QCOMPARE(child<QLabel>("pnlStat2")->text(), QStringLiteral(" 3 files; 3,010 bytes;  Selected: 2 files; 2,510 bytes"));
  action("UnselectAll1")->trigger();

  // The guard is made before the trigger, so its zero timer fires inside the dialog's modal loop.
  const auto pickDatAndDocs = whenModal([](QWidget *dialog) {
    QCOMPARE(dialog->windowTitle(), QStringLiteral(" Select by File Specification"));
    QTest::keyClicks(dialog->findChild<QLineEdit *>("txtFilespec"), QStringLiteral("*.dat, docs/*"));
    QTest::mouseClick(dialog->findChild<QPushButton *>("cmdSelect"), Qt::LeftButton);
  });
  action("SelectbyFileSpecification1")->trigger();
  QCOMPARE(child<QLabel>("pnlStat2")->text(), QStringLiteral(" 3 files; 3,010 bytes;  Selected: 2 files; 510 bytes"));

  // Escape after typing cancels the dialog, so the previous selection and its totals stay.
  const auto typeThenEscape = whenModal([](QWidget *dialog) {
    QTest::keyClicks(dialog->findChild<QLineEdit *>("txtFilespec"), QStringLiteral("*"));
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  action("SelectbyFileSpecification1")->trigger();
  QCOMPARE(child<QLabel>("pnlStat2")->text(), QStringLiteral(" 3 files; 3,010 bytes;  Selected: 2 files; 510 bytes"));
}

// A grid larger than one turn's share is marked slice by slice: the window
// counts as running meanwhile, check boxes stay as they are, and the totals
// at the end are those of the whole grid.
void MainWindowTest::selectionCommandsOverManyRowsRunInSlices() {
  child<QCheckBox>("chkSub")->setChecked(true);
  typeFolders(left_, right_);
  compare();
  window_->selectionCommands().setSlicing(1, 0); // one row per turn of the event loop
  GridModel *m = window_->gridModel();
  auto leftChecks = [m] { return leftCheckMarks(*m); };
  // Counts totalsChanged: none fires while the slices run, and one fires at the end.
  QSignalSpy totals(m, &GridModel::totalsChanged);

  action("SelectAll1")->trigger();
  QVERIFY(window_->isRunning());
  // While the slices run, setData refuses a change and returns false.
  QVERIFY(!m->setData(m->index(3, col::LeftCheck), Qt::Checked, Qt::CheckStateRole));
  window_->grid()->setCurrentIndex(m->index(2, col::LeftName));
  QTest::keyClick(window_->grid(), Qt::Key_Space); // refused like the click
  action("UnselectAll1")->trigger(); // waits like the other commands: dropped
  QCOMPARE(totals.count(), 0);
  // QTRY_VERIFY spins the event loop, which is what lets the remaining slices run.
  QTRY_VERIFY(!window_->isRunning());
  QCOMPARE(totals.count(), 1);
  // Every row with a left file is checked (a.txt, b.txt, Report), but not row 2, -|c.dat: 3 files
  // of 3,500 bytes.
  QCOMPARE(leftChecks(), QList<bool>({true, true, false, true}));
  QCOMPARE(child<QLabel>("pnlStat1")->text(), QStringLiteral(" 3 files; 3,500 bytes;  Selected: 3 files; 3,500 bytes"));
  QVERIFY(m->setData(m->index(3, col::LeftCheck), Qt::Unchecked, Qt::CheckStateRole)); // writable again

  // Unselect All runs in slices too, so its end is awaited before the dialog is opened.
  action("UnselectAll1")->trigger();
  QTRY_VERIFY(!window_->isRunning());
  const auto pickTextFiles = whenModal([](QWidget *dialog) {
    QTest::keyClicks(dialog->findChild<QLineEdit *>("txtFilespec"), QStringLiteral("a.txt"));
    QTest::mouseClick(dialog->findChild<QPushButton *>("cmdSelect"), Qt::LeftButton);
  });
  // Only a.txt matches: 1 file of 1,000 bytes.
  action("SelectbyFileSpecification1")->trigger();
  QTRY_VERIFY(!window_->isRunning());
  QCOMPARE(leftChecks(), QList<bool>({true, false, false, false}));
  QCOMPARE(child<QLabel>("pnlStat1")->text(), QStringLiteral(" 3 files; 3,500 bytes;  Selected: 1 files; 1,000 bytes"));
}

void MainWindowTest::commandsAreBlockedWhileRunningAndCancelPanelWorks() {
  StatusPanels *status = window_->statusBarPanels();
  // A press on an empty Cancel panel does nothing.
  QTest::mouseClick(status, Qt::LeftButton, {}, QPoint(status->panelWidth(0) + 10, 10));
  QVERIFY(!window_->comparison().CancelRequested());

  typeFolders(left_, right_);
  QSignalSpy finished(window_.get(), &TfrmMain::comparisonFinished);
  // The click is made directly because compare() would wait for the run to end.
  QTest::mouseClick(child<QToolButton>("cmdCompare"), Qt::LeftButton);
  QVERIFY(window_->isRunning());
  QCOMPARE(status->panelText(1), QStringLiteral(" Cancel"));
  QVERIFY(!child<QToolButton>("cmdCompare")->isEnabled());
  QVERIFY(!action("Compare1")->isEnabled());
  QVERIFY(!action("SelectAll1")->isEnabled());
  QVERIFY(!action("ExporttoHTML1")->isEnabled());
  QVERIFY(!child<QToolButton>("cmdPrint")->isEnabled());
  QVERIFY(!child<QComboBox>("cboDisplay")->isEnabled());
  QVERIFY(!child<QComboBox>("cboDir1")->isEnabled());
  // A press left of the panel does nothing; on it, it asks for the cancel.
  QTest::mouseClick(status, Qt::LeftButton, {}, QPoint(status->panelWidth(0) - 10, 10));
  QVERIFY(!window_->comparison().CancelRequested());
  // The right button also requests the cancel.
  QTest::mouseClick(status, Qt::RightButton, {}, QPoint(status->panelWidth(0) + 10, 10));
  QVERIFY(window_->comparison().CancelRequested());
  QVERIFY(finished.wait(20000));
  QVERIFY(!window_->isRunning());
  // The Cancel text goes once the cancelled run has finished.
  QCOMPARE(status->panelText(1), QString());
  QVERIFY(child<QToolButton>("cmdCompare")->isEnabled());
  QVERIFY(action("SelectAll1")->isEnabled());

  // A later re-read is not stopped by the stale request.
  child<QCheckBox>("chkSub")->click();
  QVERIFY(finished.wait(20000));
  QCOMPARE(window_->gridModel()->rowCount(), 4);
  QVERIFY(child<QFrame>("pnlSort")->isEnabled());

  // A cancelled run after a completed one leaves the sort panel usable.
  QTest::mouseClick(child<QToolButton>("cmdCompare"), Qt::LeftButton);
  QVERIFY(!child<QFrame>("pnlSort")->isEnabled());
  // A left click on the Cancel panel cancels too; because a completed run came before, the sort
  // panel is enabled again afterwards.
  QTest::mouseClick(status, Qt::LeftButton, {}, QPoint(status->panelWidth(0) + 10, 10));
  QVERIFY(finished.wait(20000));
  QVERIFY(child<QFrame>("pnlSort")->isEnabled());
}

void MainWindowTest::findFileMovesToTheFirstMatch() {
  child<QCheckBox>("chkSub")->setChecked(true);
  typeFolders(left_, right_);
  compare();
  // Find File opens a window and disables its own action while that window is open.
  action("FindFile1")->trigger();
  QVERIFY(!action("FindFile1")->isEnabled());
  QWidget *finder = window_->findChild<QWidget *>("frmFindFile");
  QVERIFY(finder && finder->isVisible());
  QCOMPARE(finder->windowTitle(), QStringLiteral(" Find File"));
  // Matching on the path is the default mode.
  QVERIFY(finder->findChild<QRadioButton *>("optPath")->isChecked());
  QLineEdit *text = finder->findChild<QLineEdit *>("txtFilename");

  QTest::keyClicks(text, QStringLiteral("rep"));
  QCOMPARE(window_->grid()->currentIndex().row(), 0); // not found with the path
  text->clear();
  // Case is ignored, so DOCS matches docs; only the matching row is selected.
  QTest::keyClicks(text, QStringLiteral("DOCS/rep"));
  QCOMPARE(window_->grid()->currentIndex().row(), 3);
  QCOMPARE(window_->grid()->selectionModel()->selectedRows().size(), 1);
  text->clear();
  // c.dat in row 2 has no left file and is matched by its right name.
  QTest::keyClicks(text, QStringLiteral("c"));
  QCOMPARE(window_->grid()->currentIndex().row(), 2); // right name c.dat
  // In name-only mode, "rep" now finds Report.txt.
  finder->findChild<QRadioButton *>("optNameOnly")->click();
  text->clear();
  QTest::keyClicks(text, QStringLiteral("rep"));
  QCOMPARE(window_->grid()->currentIndex().row(), 3);
  // Text made only of spaces leaves the current row where it was.
  text->setText(QStringLiteral("   "));
  QCOMPARE(window_->grid()->currentIndex().row(), 3);

  QTest::mouseClick(finder->findChild<QPushButton *>("btnClose"), Qt::LeftButton);
  // QTRY is used because the window is closed and removed through the event loop.
  QTRY_VERIFY(action("FindFile1")->isEnabled());
  QTRY_VERIFY(!window_->findChild<QWidget *>("frmFindFile"));

  // Esc closes the window as the button does.
  action("FindFile1")->trigger();
  finder = window_->findChild<QWidget *>("frmFindFile");
  QVERIFY(finder);
  // Escape typed in the text field closes the window just as the button does.
  QTest::keyClick(finder->findChild<QLineEdit *>("txtFilename"), Qt::Key_Escape);
  QTRY_VERIFY(!window_->findChild<QWidget *>("frmFindFile"));
  QVERIFY(action("FindFile1")->isEnabled());
}

void MainWindowTest::browseAndUpOneLevelClearTheGrid() {
  typeFolders(left_, right_);
  compare();
  QString askedTitle, askedStart;
  // The picker is replaced: it records the title and start folder it was given and returns root_
  // without showing a dialog.
  window_->setFolderPicker([&](QWidget *, const QString &title, const QString &start) {
    askedTitle = title;
    askedStart = start;
    return root_;
  });
  QTest::mouseClick(child<QToolButton>("btnBrowse2"), Qt::LeftButton);
  QCOMPARE(askedTitle, QStringLiteral("Select Right Directory"));
  // The start folder is the right box's current text, right_ with its trailing slash.
  QCOMPARE(askedStart, right_ + "/");
  // The picked folder goes into the box as returned, without a slash, and the grid is cleared.
  QCOMPARE(child<QComboBox>("cboDir2")->currentText(), root_);
  QCOMPARE(window_->gridModel()->rowCount(), 0);

  child<QComboBox>("cboDir1")->setEditText(QStringLiteral("x"));
  QTest::mouseClick(child<QToolButton>("btnBrowse1"), Qt::LeftButton);
  QCOMPARE(askedStart, QString()); // a one-character text starts at the default

  child<QComboBox>("cboDir1")->setEditText(left_ + "/docs");
  // One level up from left_/docs gives left_; from an empty box it gives "/".
  QTest::mouseClick(child<QToolButton>("btnUpLevel1"), Qt::LeftButton);
  QCOMPARE(child<QComboBox>("cboDir1")->currentText(), left_);
  child<QComboBox>("cboDir1")->setEditText(QString());
  QTest::mouseClick(child<QToolButton>("btnUpLevel1"), Qt::LeftButton);
  QCOMPARE(child<QComboBox>("cboDir1")->currentText(), QStringLiteral("/"));
}

void MainWindowTest::preferencesColoursAndSizeDisplay() {
  typeFolders(left_, right_);
  compare();
  // The colour picker always returns (1,2,3), so each colour button sets that colour without
  // showing a dialog.
  window_->setColourPicker([](QWidget *, const QColor &) { return std::optional<QColor>(QColor(1, 2, 3)); });
  // A new "Newer" text colour, then Cancel: in use now, not stored.
  const auto changeThenCancel = whenModal([](QWidget *dialog) {
    QCOMPARE(dialog->windowTitle(), QStringLiteral(" Preferences"));
    dialog->findChild<QRadioButton *>("optItem1")->click();
    QTest::mouseClick(dialog->findChild<QPushButton *>("cmdForeground"), Qt::LeftButton);
    dialog->findChild<QCheckBox *>("chkSizeKB")->setChecked(true);
    QTest::mouseClick(dialog->findChild<QPushButton *>("cmdCancel"), Qt::LeftButton);
  });
  action("Preferences1")->trigger();
  QVERIFY(sink_.messages.isEmpty());
  // After Cancel the new Newer colour is still in use, both in the preferences and in the grid,
  // while sizes stay in bytes.
  QCOMPARE(colourOf(window_->preferences().newerColorF), QColor(1, 2, 3));
  QCOMPARE(window_->gridModel()->index(1, col::RightTime).data(Qt::ForegroundRole).value<QBrush>().color(),
           QColor(1, 2, 3));
  QVERIFY(!window_->preferences().sizeInKB);

  // Sizes in KB with OK: the message, the store written, the grid unchanged
  // until the next comparison.
  const auto kilobytesWithOk = whenModal([](QWidget *dialog) {
    dialog->findChild<QCheckBox *>("chkSizeKB")->setChecked(true);
    dialog->findChild<QCheckBox *>("chkGridlines")->setChecked(true);
    QTest::mouseClick(dialog->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
  });
  action("Preferences1")->trigger();
  // OK reports that the size display changes only with the next comparison.
  QCOMPARE(sink_.last(), QStringLiteral("The change in file size display will take effect the next time you do a comparison."));
  QVERIFY(window_->preferences().sizeInKB);
  // The grid-lines setting from the dialog takes effect at once, unlike the size display.
  QVERIFY(!window_->grid()->showGrid());
  QCOMPARE(cell(1, col::LeftSize), QStringLiteral("2,000"));
  compare();
  // After the new comparison, 2,000 bytes shows as 2.0 KB.
  QCOMPARE(cell(1, col::LeftSize), QStringLiteral("2.0 KB"));
  // The store is read back from disk to show that OK wrote it.
  RegistryStore stored(RegistryStore::defaultPath());
  stored.load();
  QCOMPARE(stored.readInteger(kProgramKey, QStringLiteral("SizeInKB")), 1u);
  // Worked: the colour (1,2,3) is stored as 0x030201, red in the lowest byte; the Newer colour
  // picked in the cancelled dialog stayed in use and was saved together with this OK.
  QCOMPARE(stored.readInteger(kProgramKey, QStringLiteral("NewerColorF")), 0x030201u);
  QCOMPARE(window_->requestedSkinFile(), QDir::tempPath() + QStringLiteral("/qb_skins/00-default.skn"));
}

void MainWindowTest::preferencesFailedWriteKeepsTheDialogOpen() {
  // An empty optional behaves like a cancelled colour dialog.
  window_->setColourPicker([](QWidget *, const QColor &) { return std::optional<QColor>(); });
  const QString storePath = RegistryStore::defaultPath();
  bool stillOpen = false;
  const auto okWithUnwritableStore = whenModal([&](QWidget *dialog) {
    // A cancelled colour dialog changes no colour.
    QTest::mouseClick(dialog->findChild<QPushButton *>("cmdBackground"), Qt::LeftButton);
    // The background size colour keeps its earlier value.
    QCOMPARE(window_->preferences().sizeColorB, 0xFFFFFFu);
    // A store that cannot be written (a folder in its place, even for root).
    QVERIFY(QDir().mkpath(storePath));
    dialog->findChild<QCheckBox *>("chkSizeKB")->setChecked(true);
    dialog->findChild<QCheckBox *>("chkGridlines")->setChecked(true);
    QTest::mouseClick(dialog->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    // Visibility is read right after OK, before the folder is removed and the dialog cancelled.
    stillOpen = dialog->isVisible();
    // Removing the folder lets the next test's init delete the store file again, which
    // QFile::remove cannot do for a directory.
    QDir(storePath).removeRecursively();
    QTest::mouseClick(dialog->findChild<QPushButton *>("cmdCancel"), Qt::LeftButton);
  });
  action("Preferences1")->trigger();
  QVERIFY(stillOpen);
  // Exactly one message, an error, naming the value whose write failed.
  QCOMPARE(sink_.messages.size(), 1);
  QCOMPARE(sink_.messages.first().first, MessageKind::Error);
  QCOMPARE(sink_.last(), QStringLiteral("Failed to set data for 'SizeColorF'"));
  // Nothing was reloaded: sizes in bytes and the grid lines as before.
  QVERIFY(!window_->preferences().sizeInKB);
  QVERIFY(window_->grid()->showGrid());
}

void MainWindowTest::helpWithoutHelpFileReportsNothing() {
  // Contents with no help file present reports no message at all.
  action("Contents1")->trigger();
  QVERIFY(sink_.messages.isEmpty());
}

void MainWindowTest::restartFindsTheRememberedState() {
  child<QCheckBox>("chkSub")->setChecked(true);
  // A non-default level, so the test can see that it is remembered.
  child<QComboBox>("cboLevels")->setCurrentIndex(3);
  typeFolders(left_, right_);
  compare();
  QLineEdit *masksEdit = child<QComboBox>("cboFilespec")->lineEdit();
  masksEdit->clear();
  // After this run the mask history holds "*.txt;*.dat" in front of *.*.
  QTest::keyClicks(masksEdit, QStringLiteral("*.txt;*.dat"));
  compare();
  // The geometry is set before closing, so the stored placement is known.
  window_->setGeometry(40, 30, 900, 600);
  // Closing writes the state; resetting before the store is read means nothing else writes to it
  // meanwhile.
  window_->close();
  window_.reset();

  RegistryStore stored(RegistryStore::defaultPath());
  stored.load();
  // The form's values sit under a subkey of the program key, joined with a backslash.
  const QString formKey = kProgramKey + QStringLiteral("\\frmMain");
  QCOMPARE(stored.readText(formKey + QStringLiteral("\\chkSub"), QStringLiteral("Checked")), QStringLiteral("True"));
  QCOMPARE(stored.readInteger(formKey + QStringLiteral("\\cboLevels"), QStringLiteral("ItemIndex")), 3u);
  QCOMPARE(stored.readBinary(formKey, QStringLiteral("MainForm")), QByteArray::fromHex("0400000001"));
  QCOMPARE(stored.readBinary(formKey, QStringLiteral("MRUList")), QByteArray::fromHex("0700000000000000"));
  QCOMPARE(stored.readInteger(formKey, QStringLiteral("Width")), 900u);
  // The screen resolution is only checked to contain an 'x'.
  QVERIFY(stored.readText(formKey, QStringLiteral("ScreenRes")).value_or(QString()).contains(u'x'));

  // The window is rebuilt here without init, so the store written above is kept and read back.
  window_ = std::make_unique<TfrmMain>();
  window_->setMessageSink(&sink_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  // The folder history holds one entry, and the box shows the remembered folder with its slash.
  QCOMPARE(child<QComboBox>("cboDir1")->count(), 1);
  QCOMPARE(child<QComboBox>("cboDir1")->currentText(), left_ + "/");
  QCOMPARE(child<QComboBox>("cboDir2")->currentText(), right_ + "/");
  QVERIFY(child<QCheckBox>("chkSub")->isChecked());
  QCOMPARE(child<QComboBox>("cboLevels")->currentIndex(), 3);
  QComboBox *filespec = child<QComboBox>("cboFilespec");
  // Both masks come back, newest first, yet the box starts on *.* again.
  QCOMPARE(filespec->count(), 2);
  QCOMPARE(filespec->itemText(0), QStringLiteral("*.txt;*.dat"));
  QCOMPARE(filespec->currentText(), QStringLiteral("*.*"));
  QCOMPARE(window_->geometry().size(), QSize(900, 600));
  QCOMPARE(window_->geometry().topLeft(), QPoint(40, 30));
  // The restored histories feed the next run.
  compare();
  // Comparing the same folder again adds no duplicate, so the count stays 1.
  QCOMPARE(child<QComboBox>("cboDir1")->count(), 1);
  QVERIFY(window_->gridModel()->rowCount() > 0);
}

void MainWindowTest::stateIsSavedOncePerShowing() {
  const QString formKey = kProgramKey + QStringLiteral("\\frmMain");
  // Reads the stored width afresh from disk on each call.
  auto storedWidth = [&] {
    RegistryStore stored(RegistryStore::defaultPath());
    stored.load();
    return stored.readInteger(formKey, QStringLiteral("Width"));
  };
  window_->setGeometry(40, 30, 900, 600);
  // The first hide after a showing writes the state.
  window_->hide(); // as when the program is minimised
  QCOMPARE(storedWidth(), 900u);
  window_->resize(850, 600);
  window_->hide();
  QCOMPARE(storedWidth(), 900u); // further triggers wait for the next showing
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  // After a new showing, close writes the state again, now with 820.
  window_->resize(820, 600);
  window_->close();
  QCOMPARE(storedWidth(), 820u);

  // Closed maximised: opens maximised, with the normal placement it had.
  {
    RegistryStore store(RegistryStore::defaultPath()); // the start-up notice was put away earlier
    store.load();
    // Sets the DontShow flag and saves it, so the new windows below start without that notice.
    store.writeInteger(kProgramKey + QStringLiteral("\\TfrmSkinMsg"), QStringLiteral("DontShow"), 1);
    QVERIFY(store.save());
  }
  window_ = std::make_unique<TfrmMain>();
  window_->showRestored();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  window_->showMaximized();
  QTRY_VERIFY(window_->isMaximized());
  // Closing while maximised stores the maximised state.
  window_->close();
  window_ = std::make_unique<TfrmMain>();
  window_->showRestored();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  QTRY_VERIFY(window_->isMaximized());
  // The normal size remembered is the last one stored, 820x600.
  QCOMPARE(window_->normalGeometry().size(), QSize(820, 600));
}

// On Linux r and R are two folders: typed text is never swapped for a
// history entry that differs from it, nor completed inline; in the file
// masks box only a pick from the list re-reads.
void MainWindowTest::historyBoxesKeepWhatWasTyped() {
  // Two folders whose names differ only in letter case.
  const QString lower = root_ + "/case/r/", upper = root_ + "/case/R/";
  writeFile(lower + "lower.txt", 1, kBase);
  writeFile(upper + "upper.txt", 1, kBase);
  window_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  QComboBox *right = child<QComboBox>("cboDir2");
  // The history holds both; after Tab the box still shows the typed upper-case form, and the run
  // reads that folder and finds upper.txt.
  right->addItems({lower, upper});
  typeFolders(left_, upper);
  right->setFocus();
  QTest::keyClick(right, Qt::Key_Tab);
  QCOMPARE(right->currentText(), upper);
  compare();
  QCOMPARE(window_->comparison().RightRoot(), upper.toStdString());
  QVERIFY(names(col::RightName).contains(QStringLiteral("upper.txt")));

  QLineEdit *rightEdit = right->lineEdit();
  rightEdit->clear();
  // Typing a prefix of both history entries leaves the text as typed, with nothing selected, so no
  // completion was added inline.
  QTest::keyClicks(rightEdit, root_ + "/case/");
  QCOMPARE(right->currentText(), root_ + "/case/");
  QVERIFY(rightEdit->selectedText().isEmpty());

  QComboBox *masks = child<QComboBox>("cboFilespec");
  // The mask history gains the same mask in both cases.
  masks->addItems({"*.txt", "*.TXT"});
  QSignalSpy finished(window_.get(), &TfrmMain::comparisonFinished);
  masks->setFocus();
  masks->lineEdit()->selectAll();
  QTest::keyClicks(masks->lineEdit(), QStringLiteral("*.TXT"));
  // Return and then Tab after typing do not start a run.
  QTest::keyClick(masks, Qt::Key_Return);
  QTest::keyClick(masks, Qt::Key_Tab);
  QVERIFY(!window_->isRunning());
  QCOMPARE(finished.count(), 0);
  QCOMPARE(masks->currentText(), QStringLiteral("*.TXT"));
  // A pick by the arrow keys is a pick.
  masks->setFocus();
  // A completion popup left open by the typing takes the arrow keys.
  if (QWidget *popup = masks->completer()->popup(); popup->isVisible())
    QTest::keyClick(popup, Qt::Key_Escape);
  QVERIFY(!masks->completer()->popup()->isVisible());
  // Up from *.TXT moves to *.txt; being a pick, it re-reads.
  QTest::keyClick(masks, Qt::Key_Up);
  QCOMPARE(masks->currentText(), QStringLiteral("*.txt"));
  QVERIFY(finished.wait(20000));
  // So is a click in the drop-down list.
  masks->showPopup();
  QAbstractItemView *list = masks->view();
  // Index 2 of the drop-down list is *.TXT; a click on it is a pick and re-reads.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
  QCOMPARE(masks->currentText(), QStringLiteral("*.TXT"));
  QVERIFY(finished.wait(20000));
}

void MainWindowTest::unreadableFoldersAreCountedAndNamed() {
  const QString base = root_ + "/unreadable";
  writeFile(base + "/L/seen.txt", 5, kBase);
  writeFile(base + "/R/seen.txt", 5, kBase);
  QStringList closed;
  for (int i = 0; i < 22; ++i) {
    // The names run closed00 to closed21, two digits padded with '0'; each folder gets a file and
    // then loses every permission.
    closed << QStringLiteral("%1/L/closed%2/").arg(base).arg(i, 2, 10, QLatin1Char('0'));
    writeFile(closed.last() + "hidden.txt", 5, kBase);
    QFile::setPermissions(closed.last(), {});
  }
  child<QCheckBox>("chkSub")->setChecked(true);
  typeFolders(base + "/L", base + "/R");
  {
    // The comparison runs while the guard built on base is alive.
    testsupport::Unprivileged user(base.toStdString());
    compare();
  }
  // Owner permissions are restored so the folders are readable again after the test.
  for (const QString &folder : closed)
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The unreadable folders add no rows; only seen.txt is listed.
  QCOMPARE(names(col::LeftName), QStringList({"seen.txt"}));
  StatusPanels *status = window_->statusBarPanels();
  QCOMPARE(status->panelText(0), QStringLiteral(" 22 folders could not be read"));
  // Worked: the hint lists 20 distinct names and then "… and 2 more", 21 lines for the 22 folders,
  // every name one of those made above.
  QStringList named = status->panelHint(0).split(u'\n');
  QCOMPARE(named.size(), 21);
  QCOMPARE(named.takeLast(), QStringLiteral("… and 2 more"));
  named.removeDuplicates();
  QCOMPARE(named.size(), 20);
  for (const QString &folder : named)
    QVERIFY2(closed.contains(folder), qPrintable(folder));
}

void MainWindowTest::windowKeepsItsDesignedMinimumSize() {
  window_->resize(400, 300);
  // The window keeps at least 797x512 even when resized to 400x300.
  QVERIFY(window_->width() >= 797 && window_->height() >= 512);
  const QWidget *options = child<QWidget>("Panel4");
  // The options panel ends inside Panel1's width.
  QVERIFY(options->geometry().right() < child<QFrame>("Panel1")->width());
}

void MainWindowTest::totalsPanelsShowTheirWholeTextWhenCut() {
  typeFolders(left_, right_);
  compare();
  QLabel *stat = child<QLabel>("pnlStat1");
  QVERIFY(!labelTextIsCut(stat));
  // At 90 px the text is cut, and its tool tip then shows the whole text.
  stat->resize(90, stat->height());
  QVERIFY(labelTextIsCut(stat));
  QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), stat->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(stat, &help);
  QTRY_COMPARE(QToolTip::text(), stat->text());
}

void MainWindowTest::keyboardMovesSelectTheRowTheyReach() {
  typeFolders(left_, right_);
  compare();
  GridView *grid = window_->grid();
  auto selected = [grid] {
    QList<int> rows;
    for (const QModelIndex &i : grid->selectionModel()->selectedRows())
      rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  // Ctrl+End moves to the last row, row 2 of 3, and selects only that row; Ctrl+Home does the same
  // for row 0.
  QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
  QCOMPARE(grid->currentIndex().row(), 2);
  QCOMPARE(selected(), QList<int>{2});
  QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
  QCOMPARE(selected(), QList<int>{0});
  QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier); // Shift still extends
  QCOMPARE(selected(), (QList<int>{0, 1}));
}

void MainWindowTest::spaceTogglesTheActiveSidesCheckBoxes() {
  typeFolders(left_, right_);
  compare(); // a.txt | -, b.txt | b.txt, - | c.dat
  GridView *grid = window_->grid();
  GridModel *m = window_->gridModel();
  auto checked = [m](int r, int c) {
    return m->index(r, c).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
  };
  // Row 0 is current after the run and the left side is active, so Space checks a.txt: 1 file of
  // 1,000 bytes.
  QTest::keyClick(grid, Qt::Key_Space);
  QVERIFY(checked(0, col::LeftCheck));
  QCOMPARE(child<QLabel>("pnlStat1")->text(), QStringLiteral(" 2 files; 3,000 bytes;  Selected: 1 files; 1,000 bytes"));
  QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
  // Two Shift+Down select rows 0 to 2; Space turns a.txt off and b.txt on, and row 2 has no left
  // file: 1 file of 2,000 bytes.
  QTest::keyClick(grid, Qt::Key_Space); // every selected row
  QVERIFY(!checked(0, col::LeftCheck));
  QVERIFY(checked(1, col::LeftCheck));
  QCOMPARE(child<QLabel>("pnlStat1")->text(), QStringLiteral(" 2 files; 3,000 bytes;  Selected: 1 files; 2,000 bytes"));
  QVERIFY(!checked(1, col::RightCheck));

  // A click on row 2's right size makes the right side active, and Space then checks only c.dat:
  // 10 bytes.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(m->index(2, col::RightSize)).center());
  QCOMPARE(window_->ActiveSide(), Side::Right);
  QTest::keyClick(grid, Qt::Key_Space);
  QVERIFY(checked(2, col::RightCheck));
  QCOMPARE(child<QLabel>("pnlStat2")->text(), QStringLiteral(" 2 files; 2,510 bytes;  Selected: 1 files; 10 bytes"));
}

// Space over more rows than one turn's share toggles them slice by slice,
// over every run of selected rows once, with the same marks and totals as
// at once; meanwhile the window counts as running and clicks are refused.
void MainWindowTest::spaceOverManyRowsRunsInSlices() {
  child<QCheckBox>("chkSub")->setChecked(true);
  typeFolders(left_, right_);
  compare(); // a.txt | -, b.txt | b.txt, - | c.dat, docs/Report.txt | docs/Report.txt
  window_->selectionCommands().setSlicing(1, 0); // one row per turn of the event loop
  GridView *grid = window_->grid();
  GridModel *m = window_->gridModel();
  auto leftChecks = [m] { return leftCheckMarks(*m); };
  // b.txt is checked first, so the toggle turns it off.
  QVERIFY(m->setData(m->index(1, col::LeftCheck), Qt::Checked, Qt::CheckStateRole)); // b.txt on before
  QSignalSpy totals(m, &GridModel::totalsChanged);
  // Rows 0-1 and 1-3 overlap: b.txt is in both and toggles once.
  QItemSelection rows;
  // Count - 1 makes each range span whole rows.
  rows.select(m->index(0, 0), m->index(1, col::Count - 1));
  rows.select(m->index(1, 0), m->index(3, col::Count - 1));
  grid->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
  QTest::keyClick(grid, Qt::Key_Space);
  QVERIFY(window_->isRunning());
  // The click is refused while the slices run.
  QVERIFY(!m->setData(m->index(3, col::LeftCheck), Qt::Unchecked, Qt::CheckStateRole));
  QCOMPARE(totals.count(), 0);
  QTRY_VERIFY(!window_->isRunning());
  QCOMPARE(totals.count(), 1);
  QCOMPARE(leftChecks(), QList<bool>({true, false, false, true})); // row 2 has no left file
  // Worked: a.txt 1,000 + Report 500 = 1,500 bytes in 2 files.
  QCOMPARE(child<QLabel>("pnlStat1")->text(), QStringLiteral(" 3 files; 3,500 bytes;  Selected: 2 files; 1,500 bytes"));
  QVERIFY(m->setData(m->index(3, col::LeftCheck), Qt::Unchecked, Qt::CheckStateRole)); // writable again
}

void MainWindowTest::headerClicksSortLikeTheSortPanel() {
  child<QCheckBox>("chkSub")->setChecked(true);
  typeFolders(left_, right_);
  compare();
  QHeaderView *header = window_->grid()->horizontalHeader();
  // Clicks the middle of a header section, in the header viewport's coordinates.
  auto clickHeader = [header](int column) {
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  };
  QComboBox *sort = child<QComboBox>("cboSort");
  QRadioButton *up = child<QRadioButton>("optAscending");
  QSignalSpy sorted(window_.get(), &TfrmMain::gridSorted);
  // The orders the sort panel gives.
  pick(sort, 4);
  QVERIFY(sorted.wait(10000));
  const QStringList bySizeUp = names(col::LeftName);
  child<QRadioButton>("optDescending")->click();
  QVERIFY(sorted.wait(10000));
  const QStringList bySizeDown = names(col::LeftName);
  pick(sort, 0);
  QVERIFY(sorted.wait(10000));
  up->click();
  QVERIFY(sorted.wait(10000));

  // Clicking LeftSize selects entry 4, ascending, with the same order and a sort indicator.
  clickHeader(col::LeftSize);
  QVERIFY(sorted.wait(10000));
  QCOMPARE(sort->currentIndex(), 4);
  QVERIFY(up->isChecked());
  QCOMPARE(names(col::LeftName), bySizeUp);
  QVERIFY(header->isSortIndicatorShown());
  QCOMPARE(header->sortIndicatorSection(), int(col::LeftSize));
  QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
  clickHeader(col::LeftSize); // the same header again reverses
  QVERIFY(sorted.wait(10000));
  QVERIFY(!up->isChecked());
  QCOMPARE(names(col::LeftName), bySizeDown);
  QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

  // Pairs of a column and the sort entry it selects; a side's date and time share one entry, and a
  // first click on a new header always sorts ascending.
  const QList<QPair<int, int>> headers = {{col::LeftName, 1},  {col::LeftDate, 5},  {col::LeftTime, 5},
                                          {col::RightName, 6}, {col::RightSize, 9}, {col::RightDate, 10},
                                          {col::RightTime, 10}};
  for (const auto &[column, order] : headers) {
    clickHeader(column);
    QVERIFY(sorted.wait(10000));
    QCOMPARE(sort->currentIndex(), order);
    QVERIFY(up->isChecked());
    QCOMPARE(header->sortIndicatorSection(), column);
  }
  // A LeftAttr click changes nothing: entry 10 from the last pair stays, and no sort is awaited.
  clickHeader(col::LeftAttr); // not a sort column
  QCOMPARE(sort->currentIndex(), 10);
  compare(); // a new comparison shows the original order again
  // -1 means no section carries the indicator.
  QCOMPARE(header->sortIndicatorSection(), -1);
}

// The reading runs on worker threads; what one throws comes back to the
// window as a message, leaves no rows and the window ready for the next run.
void MainWindowTest::aReaderThatThrowsEndsTheRunWithAMessage() {
  typeFolders(left_, right_);
  compare();
  // The row count of a normal run, to compare with once the reader is put back.
  const int rows = window_->gridModel()->rowCount();
  QVERIFY(rows > 0);
  // The replacement reader returns nothing for the left side and throws for the right.
  window_->setSideReader([](Side side, const std::string &, const ReadOptions &, SideRecords &,
                            ReadProgress &) -> std::vector<std::string> {
    if (side == Side::Right)
      throw std::runtime_error("the disk went away");
    return {};
  });
  compare();
  QCOMPARE(sink_.messages.size(), 1);
  QCOMPARE(sink_.messages.last().first, MessageKind::Error);
  // The message is "The comparison stopped: " followed by the exception's text.
  QCOMPARE(sink_.last(), QStringLiteral("The comparison stopped: the disk went away"));
  QCOMPARE(window_->gridModel()->rowCount(), 0);
  QVERIFY(!window_->isRunning());
  QVERIFY(child<QToolButton>("cmdCompare")->isEnabled());

  // With ReadSide back in place, a run gives the same row count as before.
  window_->setSideReader(ReadSide);
  compare();
  QCOMPARE(window_->gridModel()->rowCount(), rows);
}

BRISVANE_UI_TEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
