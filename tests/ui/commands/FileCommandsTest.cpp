// The file commands through the offscreen main window: copy and move to the
// other side and anywhere, delete, the grid menu and its keys, rename,
// synchronize, date/time and empty folders. Messages are answered by a
// recording sink, dialogs by the test once they are up.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>

#include <sys/stat.h>
#include <sys/time.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <optional>

#include "UiTestFiles.h"
#include "UiTestMain.h"
#include "engine/GridLayout.h"
#include "fileops/EmptyFolderDelete.h"
#include "ui/commands/FileCommands.h"
#include "ui/main/GridModel.h"
#include "ui/main/GridView.h"
#include "ui/widgets/MessageSink.h"
#include "ui/main/StatusPanels.h"
#include "ui/fileops/TfrmAnywhere.h"
#include "ui/main/TfrmMain.h"

using namespace brisvane;
using uitest::kBase;
using uitest::writeFile;

namespace {

// Records every message; questions are answered by `answer` (Yes by default).
struct ScriptedSink final : MessageSink {
  // Every text shown or asked, in order, so a test can compare the whole conversation; init clears
  // it, as the same sink serves every test.
  QStringList texts;
  // When empty, every question is answered Yes.
  std::function<bool(const QString &)> answer;
  // Questions with more buttons: the label of the button to press.
  QString choice;
  void show(MessageKind, const QString &text) override { texts << text; }
  bool ask(MessageKind, const QString &text) override {
    texts << text;
    return answer ? answer(text) : true;
  }
  // When no choice is set, the question goes on to MessageSink's own choose and is not recorded in
  // texts.
  int choose(MessageKind kind, const QString &text, const QStringList &buttons) override {
    if (choice.isEmpty())
      return MessageSink::choose(kind, text, buttons);
    texts << text;
    // A button label that is not offered picks the last button.
    const int index = static_cast<int>(buttons.indexOf(choice));
    return index >= 0 ? index : static_cast<int>(buttons.size()) - 1;
  }
};

// A missing or unreadable file reads as "<missing>", so a failed comparison shows that the file
// was not there instead of an empty string.
QString readFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QStringLiteral("<missing>");
}

// Runs `answer` on the next modal dialog once it is up (file work may run
// an event loop of its own before the dialog opens).
void whenModal(std::function<void(QWidget *)> answer) {
  // Checks every 10 ms and schedules itself again until a modal dialog is up, then answers that
  // dialog once. The command that opens the dialog is called after this, so the answer runs inside
  // the dialog's own event loop.
  QTimer::singleShot(10, [answer] {
    if (QWidget *dialog = QApplication::activeModalWidget())
      answer(dialog);
    else
      whenModal(answer);
  });
}

// Finds a named child of any widget and stops the run with qFatal when it is missing, so a renamed
// widget fails at once and is never used through a null pointer.
template <typename T> T *in(QWidget *parent, const char *name) {
  T *w = parent->findChild<T *>(QLatin1String(name));
  if (!w)
    qFatal("no child %s", name);
  return w;
}

void clickButton(QWidget *dialog, const char *name) { QTest::mouseClick(in<QPushButton>(dialog, name), Qt::LeftButton); }

// The folder names the empty-folders dialog lists right now, in list order.
QStringList listed(QWidget *dialog) {
  auto *list = in<QListWidget>(dialog, "lstSubdirs");
  QStringList items;
  for (int i = 0; i < list->count(); ++i)
    items << list->item(i)->text();
  return items;
}

} // namespace

class FileCommandsTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();

  void copyAndMoveToTheOtherSide();
  void moveGoesOnAfterAFailedFile();
  void copyFromTheRightSide();
  void deleteSelectedAsksForReadOnlyFiles();
  void popupItemsFollowTheCurrentRow_data();
  void popupItemsFollowTheCurrentRow();
  void gridKeysWorkOnlyWhileTheGridHasFocus();
  void singleFileCopyMoveAndDelete();
  void renameRefusesBadNamesAndKeepsTheFolder();
  void synchronizeCopiesMissingAndNewer();
  void changeDateTime();
  void copyAndMoveAnywhere();
  void moveAnywhereIntoOneFolderAsksAboutSharedNames();
  void synchronizeLeavesWorkDoneAfterTheComparison();
  void emptySubdirectories();
  void emptyFolderDeleteKeepsAFolderThatGotAFile();
  void emptyFolderDeleteStopsOnCancel();
  void emptyFolderDeleteAsksFromTheWorker();

private:
  // Each test gets its own temporary folder from init, so paths are built from root_ and no files
  // are shared between tests.
  QString path(const QString &relative) const { return root_ + u'/' + relative; }
  void compareTrees(bool subfolders = true);
  int rowOf(const QString &name) const;
  // Side 1 ticks the left check box, any other side the right one. A name with no row gives row -1
  // and an invalid index, so setData fails and the message names the file.
  void check(int side, const QStringList &names);
  // Setting the current index alone is not enough: the click on the cell is what makes its side
  // the active one, and the check after it proves that.
  void makeCurrent(const QString &name, int side);
  QString status() const { return window_->statusBarPanels()->panelText(0); }
  // A file command continues after the call returns: waits until its work,
  // the re-read and its messages are done.
  void settle() { QTRY_VERIFY_WITH_TIMEOUT(!window_->isChangingFiles() && !window_->isRunning(), 20000); }
  QAction *action(const char *name) const { return in<QAction>(window_.get(), name); }

  // cleanup drops the window before the temporary folder, so the window is gone before its files
  // are deleted with the folder.
  std::unique_ptr<QTemporaryDir> dir_;
  QString root_;
  std::unique_ptr<TfrmMain> window_;
  ScriptedSink sink_;
};

// L/b.txt is stamped 3600 seconds later than the others, so it is the newer b.txt. R/a.txt has
// longer content, and r.txt exists only on the right.
void FileCommandsTest::init() {
  QFile::remove(RegistryStore::defaultPath());
  dir_ = std::make_unique<QTemporaryDir>();
  root_ = dir_->path();
  writeFile(path("L/a.txt"), "left a");
  writeFile(path("L/sub/deep/x.txt"), "left x");
  writeFile(path("L/b.txt"), "left b", kBase + 3600);
  writeFile(path("R/a.txt"), "right a, older and longer");
  writeFile(path("R/b.txt"), "right b");
  writeFile(path("R/r.txt"), "right only");
  window_ = std::make_unique<TfrmMain>();
  // The sink is a member shared by every test, so its texts, answer and choice are reset before
  // the window gets it.
  sink_.texts.clear();
  sink_.answer = nullptr;
  sink_.choice.clear();
  window_->setMessageSink(&sink_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void FileCommandsTest::cleanup() {
  window_.reset();
  dir_.reset();
}

void FileCommandsTest::compareTrees(bool subfolders) {
  in<QCheckBox>(window_.get(), "chkSub")->setChecked(subfolders);
  in<QComboBox>(window_.get(), "cboDir1")->setEditText(path("L"));
  in<QComboBox>(window_.get(), "cboDir2")->setEditText(path("R"));
  QSignalSpy finished(window_.get(), &TfrmMain::comparisonFinished);
  // The comparison is run through the window's run commands, not through a click; the spy then
  // waits up to 20 s if it is still running.
  window_->runCommands().RunComparison();
  if (window_->isRunning())
    QVERIFY(finished.wait(20000));
}

int FileCommandsTest::rowOf(const QString &name) const {
  GridModel *model = window_->gridModel();
  for (int r = 0; r < model->rowCount(); ++r)
    if (model->index(r, col::LeftName).data().toString() == name ||
        model->index(r, col::RightName).data().toString() == name)
      return r;
  return -1;
}

void FileCommandsTest::check(int side, const QStringList &names) {
  GridModel *model = window_->gridModel();
  for (const QString &name : names)
    QVERIFY2(model->setData(model->index(rowOf(name), side == 1 ? col::LeftCheck : col::RightCheck), Qt::Checked,
                            Qt::CheckStateRole),
             qPrintable(name));
}

void FileCommandsTest::makeCurrent(const QString &name, int side) {
  GridView *grid = window_->grid();
  const QModelIndex index = window_->gridModel()->index(rowOf(name), side == 1 ? col::LeftName : col::RightName);
  grid->setCurrentIndex(index);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
  QCOMPARE(window_->ActiveSide(), sideFromNumber(side));
}

void FileCommandsTest::copyAndMoveToTheOtherSide() {
  compareTrees();
  // Nothing checked: a warning and nothing else.
  window_->fileCommands().CopyMoveSelected(fileops::TransferKind::Copy);
  settle();
  QCOMPARE(sink_.texts, QStringList{"No files are selected in the active list"});

  check(1, {"a.txt", "sub/deep/x.txt"});
  sink_.texts.clear();
  // Every question is declined, so the copy stops at the first question, with the files and the
  // checks left as they were.
  sink_.answer = [](const QString &) { return false; };
  window_->fileCommands().CopyMoveSelected(fileops::TransferKind::Copy);
  settle();
  // The question says that one file will be replaced, and where it goes.
  QCOMPARE(sink_.texts, QStringList{"Are you sure you want to copy 2 files \nfrom " + path("L/") + " to " + path("R/") +
                                    "?\n\n1 existing file will be replaced.\nThe replaced file goes to the trash."});
  QCOMPARE(readFile(path("R/a.txt")), QStringLiteral("right a, older and longer"));
  QCOMPARE(window_->comparison().totals().left.selectedCount, 2); // no re-read

  sink_.answer = nullptr;
  window_->fileCommands().CopyMoveSelected(fileops::TransferKind::Copy);
  settle();
  QCOMPARE(readFile(path("R/a.txt")), QStringLiteral("left a"));       // replaced without a question
  // The replaced right a.txt is kept in the trash folder under the directory that XDG_DATA_HOME
  // names.
  QCOMPARE(readFile(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/a.txt"), QStringLiteral("right a, older and longer")); // kept
  QCOMPARE(readFile(path("R/sub/deep/x.txt")), QStringLiteral("left x")); // folders made
  QCOMPARE(readFile(path("L/a.txt")), QStringLiteral("left a"));
  // texts was cleared before the declined question, so the count is 2: that question and this one.
  // Answering Yes adds no further message.
  QCOMPARE(sink_.texts.size(), 2);
  QCOMPARE(window_->comparison().totals().left.selectedCount, 0); // re-read
  QVERIFY(window_->gridModel()->index(rowOf("sub/deep/x.txt"), col::RightName).data().toString() == "sub/deep/x.txt");

  // b.txt is newer on the left; after the move only the right side of its row has a name.
  check(1, {"b.txt"});
  window_->fileCommands().CopyMoveSelected(fileops::TransferKind::Move);
  settle();
  QVERIFY(!QFile::exists(path("L/b.txt")));
  QCOMPARE(readFile(path("R/b.txt")), QStringLiteral("left b"));
  QCOMPARE(window_->gridModel()->index(rowOf("b.txt"), col::LeftName).data().toString(), QString());
}

void FileCommandsTest::moveGoesOnAfterAFailedFile() {
  writeFile(path("L/c.txt"), "left c");
  QDir().mkpath(path("R/b.txt.d"));
  // The comparison is made while R/b.txt is still a file; the folder put there next is a change
  // the grid does not know about.
  compareTrees();
  // b.txt cannot replace a folder of that name on the right.
  QFile::remove(path("R/b.txt"));
  QDir().mkpath(path("R/b.txt"));
  check(1, {"a.txt", "b.txt", "c.txt"});
  window_->fileCommands().CopyMoveSelected(fileops::TransferKind::Move);
  settle();
  // One question plus one error for b.txt: the move goes on past the failed file instead of
  // stopping at it.
  QCOMPARE(sink_.texts.size(), 2);
  QVERIFY(sink_.texts[1].startsWith("Unable to move file " + path("L/b.txt") + "\n\n"));
  QVERIFY(sink_.texts[1].endsWith(path("R/b.txt") + " changed after the comparison and was left alone"));
  // The status counts a.txt and c.txt as moved and b.txt as left alone.
  QCOMPARE(status(), QStringLiteral(" 2 files moved, 1 left alone"));
  QVERIFY(!QFile::exists(path("L/a.txt")));
  QVERIFY(!QFile::exists(path("L/c.txt")));
  QCOMPARE(readFile(path("L/b.txt")), QStringLiteral("left b")); // the failed file stays
  QCOMPARE(readFile(path("R/c.txt")), QStringLiteral("left c"));
}

void FileCommandsTest::copyFromTheRightSide() {
  compareTrees();
  // Clicking the row's right cell makes the right side active, so the copy goes from R to L.
  makeCurrent("r.txt", 2);
  check(2, {"r.txt"});
  window_->fileCommands().CopyMoveSelected(fileops::TransferKind::Copy);
  settle();
  QCOMPARE(readFile(path("L/r.txt")), QStringLiteral("right only"));
  QVERIFY(sink_.texts.first().endsWith("from " + path("R/") + " to " + path("L/") + "?"));
}

void FileCommandsTest::deleteSelectedAsksForReadOnlyFiles() {
  ::chmod(QFile::encodeName(path("L/b.txt")).constData(), 0444);
  compareTrees();
  check(1, {"a.txt", "b.txt", "sub/deep/x.txt"});
  // Yes to the first question, No to the read-only one, so b.txt stays and the other two go.
  sink_.answer = [](const QString &text) { return !text.contains("read-only"); };
  window_->fileCommands().DeleteSelected();
  settle();
  QCOMPARE(sink_.texts, (QStringList{"Are you sure you want to delete 3 files \nfrom " + path("L/") + "?",
                                     "The file b.txt is read-only. \nAre you sure you want to delete it?"}));
  QVERIFY(!QFile::exists(path("L/a.txt")));
  QVERIFY(!QFile::exists(path("L/sub/deep/x.txt")));
  QVERIFY(QFile::exists(path("L/b.txt")));
  // Deleted files go to the trash. Its info file records the original full path, so x.txt can be
  // found by where it came from.
  const QString trash = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Trash";
  QCOMPARE(readFile(trash + "/files/x.txt"), QStringLiteral("left x"));
  QVERIFY(readFile(trash + "/info/x.txt.trashinfo").contains("Path=" + path("L/sub/deep/x.txt")));
  // Re-read: a.txt is listed on the right only now.
  QCOMPARE(window_->gridModel()->index(rowOf("a.txt"), col::LeftName).data().toString(), QString());

  // Every checked file declined: nothing happens and nothing is reported.
  check(1, {"b.txt"});
  sink_.texts.clear();
  window_->fileCommands().DeleteSelected();
  settle();
  QCOMPARE(sink_.texts.size(), 2);
  QVERIFY(QFile::exists(path("L/b.txt")));
}

void FileCommandsTest::popupItemsFollowTheCurrentRow_data() {
  QTest::addColumn<QString>("row");
  QTest::addColumn<int>("side");
  QTest::addColumn<QStringList>("visible");
  // The items shown for a row that has a file on the active side. A row with files on both sides
  // also shows the CRC check and the text comparison.
  const QStringList single{"Open2", "Copy2", "Move2", "Delete2", "Rename2", "ChangeDateTime2", "Properties2",
                           "VersionInfo2", "ViewImage1"};
  QTest::newRow("pair") << "a.txt" << 1 << (QStringList(single) << "CRCCheck2" << "TextFileCompare2");
  QTest::newRow("left only, left active") << "sub/deep/x.txt" << 1 << single;
  // With the left side active on a right-only row, there is no file to act on, so only ViewImage1
  // stays visible.
  QTest::newRow("right only, left active") << "r.txt" << 1 << QStringList{"ViewImage1"};
  QTest::newRow("right only, right active") << "r.txt" << 2 << single;
}

void FileCommandsTest::popupItemsFollowTheCurrentRow() {
  QFETCH(QString, row);
  QFETCH(int, side);
  QFETCH(QStringList, visible);
  compareTrees();
  makeCurrent(row, side);
  auto *menu = in<QMenu>(window_.get(), "mnuPopup");
  // The menu is opened at a fixed point; only which of its actions are visible matters here.
  window_->showGridMenu(window_->mapToGlobal(QPoint(50, 50)));
  QStringList shown;
  for (QAction *a : menu->actions())
    if (!a->isSeparator() && a->isVisible())
      shown << a->objectName();
  // Both lists are sorted, so only which items are visible counts, not their order.
  std::sort(shown.begin(), shown.end());
  std::sort(visible.begin(), visible.end());
  QCOMPARE(shown, visible);
  menu->hide();
}

void FileCommandsTest::gridKeysWorkOnlyWhileTheGridHasFocus() {
  compareTrees();
  QStringList opened;
  // Files to open are recorded instead of being opened, and reported as opened.
  window_->setFileOpener([&](const QString &p) {
    opened << p;
    return true;
  });
  makeCurrent("a.txt", 1);
  // Del in a folder box edits the box.
  QLineEdit *box = in<QComboBox>(window_.get(), "cboDir2")->lineEdit();
  box->setFocus();
  // Del with the cursor at the start removes the first character of the folder path, so the box
  // loses one character and no file is touched.
  box->setCursorPosition(0);
  QTest::keyClick(box, Qt::Key_Delete);
  QVERIFY(QFile::exists(path("L/a.txt")));
  QCOMPARE(box->text(), path("R/").mid(1));

  compareTrees(); // the edited box emptied the grid
  window_->grid()->setFocus();
  makeCurrent("a.txt", 1);
  QTest::keyClick(window_->grid(), Qt::Key_O, Qt::ControlModifier);
  QCOMPARE(opened, QStringList{path("L/a.txt")});
  // Del on the grid deletes the current left file. The sink answers Yes by default, so the delete
  // goes ahead.
  QTest::keyClick(window_->grid(), Qt::Key_Delete);
  settle();
  QVERIFY(!QFile::exists(path("L/a.txt")));
  QCOMPARE(status(), QStringLiteral(" File deleted"));

  // A row without a file on the active side: Ctrl+O opens the root, Del and F7 do nothing.
  makeCurrent("r.txt", 1);
  QTest::keyClick(window_->grid(), Qt::Key_O, Qt::ControlModifier);
  // With no file on the active side, Ctrl+O opens that side's root folder, path("L/").
  QCOMPARE(opened.last(), path("L/"));
  sink_.texts.clear();
  QTest::keyClick(window_->grid(), Qt::Key_Delete);
  QTest::keyClick(window_->grid(), Qt::Key_F7);
  QVERIFY(sink_.texts.isEmpty());
  QVERIFY(QFile::exists(path("R/r.txt")));
}

void FileCommandsTest::singleFileCopyMoveAndDelete() {
  ::chmod(QFile::encodeName(path("L/b.txt")).constData(), 0444);
  compareTrees();
  makeCurrent("sub/deep/x.txt", 1);
  // The current file has no partner, so the copy makes R/sub/deep/x.txt along with its folders.
  window_->fileCommands().CopyMoveCurrent(fileops::TransferKind::Copy);
  settle();
  QCOMPARE(readFile(path("R/sub/deep/x.txt")), QStringLiteral("left x"));
  QCOMPARE(status(), QStringLiteral(" File copied"));
  // A move from the right side takes r.txt to L and removes it from R.
  makeCurrent("r.txt", 2);
  window_->fileCommands().CopyMoveCurrent(fileops::TransferKind::Move);
  settle();
  QCOMPARE(readFile(path("L/r.txt")), QStringLiteral("right only"));
  QVERIFY(!QFile::exists(path("R/r.txt")));
  QCOMPARE(status(), QStringLiteral(" File moved"));

  makeCurrent("b.txt", 1);
  sink_.texts.clear();
  // The read-only question for b.txt is declined, so it is the only text and the file stays.
  sink_.answer = [](const QString &) { return false; };
  window_->fileCommands().deleteCurrentFile();
  settle();
  QCOMPARE(sink_.texts, QStringList{"The file b.txt is read-only. \nAre you sure you want to delete it?"});
  QVERIFY(QFile::exists(path("L/b.txt")));
  // A failed copy: the target is a folder.
  QDir().mkpath(path("R/sub/deep/x.txt.d"));
  // b.txt is still the current left file; a folder now stands where the copy must go, so the copy
  // fails with a message.
  QFile::remove(path("R/b.txt"));
  QDir().mkpath(path("R/b.txt"));
  window_->fileCommands().CopyMoveCurrent(fileops::TransferKind::Copy);
  settle();
  QVERIFY(sink_.texts.last().startsWith(QStringLiteral("Unable to copy file\n\n")));
}

void FileCommandsTest::renameRefusesBadNamesAndKeepsTheFolder() {
  compareTrees();
  makeCurrent("sub/deep/x.txt", 1);
  writeFile(path("L/sub/deep/taken.txt"), "taken");
  int refusals = 0;
  std::function<void(QWidget *)> type;
  // The first five names are refused: empty, ".", "..", a path leading out of the folder, and a
  // name already taken. y.txt is accepted and closes the dialog.
  const QStringList attempts{"", ".", "..", "../up.txt", "taken.txt", "y.txt"};
  int attempt = 0;
  type = [&](QWidget *dialog) {
    QCOMPARE(dialog->windowTitle(), QStringLiteral(" Rename File"));
    QCOMPARE(in<QLabel>(dialog, "lblOldName")->text(), path("L/sub/deep/x.txt"));
    auto *edit = in<QLineEdit>(dialog, "txtNewName");
    // All attempts are made inside one dialog. A refusal adds one text and leaves the dialog open
    // for the next name.
    while (attempt < attempts.size()) {
      edit->setText(attempts[attempt++]);
      const qsizetype before = sink_.texts.size();
      clickButton(dialog, "cmdOK");
      if (sink_.texts.size() > before) {
        QCOMPARE(sink_.texts.last(), QStringLiteral("Unable to rename file"));
        QVERIFY(dialog->isVisible());
        ++refusals;
      }
    }
  };
  whenModal(type);
  window_->fileCommands().RenameCurrentFile();
  settle();
  QCOMPARE(refusals, 5);
  QCOMPARE(readFile(path("L/sub/deep/y.txt")), QStringLiteral("left x"));
  QCOMPARE(readFile(path("L/sub/deep/taken.txt")), QStringLiteral("taken"));
  QVERIFY(!QFile::exists(path("L/up.txt")) && !QFile::exists(path("L/sub/up.txt")));
  // After the rename the comparison is read again, so the new name has a row.
  QVERIFY(rowOf("sub/deep/y.txt") >= 0);

  // Cancel closes without a re-read.
  makeCurrent("a.txt", 1);
  whenModal([](QWidget *dialog) { clickButton(dialog, "cmdCancel"); });
  window_->fileCommands().RenameCurrentFile();
  settle();
  QVERIFY(QFile::exists(path("L/a.txt")));
}

void FileCommandsTest::synchronizeCopiesMissingAndNewer() {
  writeFile(path("L/same.txt"), "same time, other size");
  writeFile(path("R/same.txt"), "same");
  compareTrees();
  // Only with the display filter on All Files.
  in<QComboBox>(window_.get(), "cboDisplay")->setCurrentIndex(3);
  QTRY_VERIFY(!window_->isRunning());
  window_->fileCommands().SynchronizeFolders();
  settle();
  QCOMPARE(sink_.texts, QStringList{"You must change the Display Filter to All Files\nbefore synchronizing."});
  in<QComboBox>(window_.get(), "cboDisplay")->setCurrentIndex(0);
  QTRY_VERIFY(!window_->isRunning());

  // Declining the summary copies nothing.
  sink_.texts.clear();
  sink_.answer = [](const QString &) { return false; };
  whenModal([](QWidget *dialog) {
    QCOMPARE(dialog->windowTitle(), QStringLiteral(" Synchronize Directories"));
    // The dialog opens with the first files option and the third direction option chosen; OK keeps
    // those defaults.
    QVERIFY(in<QRadioButton>(dialog, "grpFiles0")->isChecked());
    QVERIFY(in<QRadioButton>(dialog, "grpDirection2")->isChecked());
    clickButton(dialog, "cmdOK");
  });
  window_->fileCommands().SynchronizeFolders();
  settle();
  // L to R: b.txt (newer on the left) and sub/deep/x.txt (missing on the right), 2 files. R to L:
  // r.txt, 1 file. Only b.txt already exists at its target, hence "1 existing file".
  QCOMPARE(sink_.texts, QStringList{"This process will copy: \n\n2 files\nFrom " + path("L/") + " To " + path("R/") +
                                    "\n\n1 files\nFrom " + path("R/") + " To " + path("L/") +
                                    "\n\n1 existing file will be replaced.\nThe replaced file goes to the trash."
                                    "\n\nDo you want to proceed?"});
  QVERIFY(!QFile::exists(path("L/r.txt")));
  // A declined summary also clears the copy marks that the synchronize set on each row.
  for (const GridRow &row : window_->comparison().grid().rows())
    QVERIFY(!row.syncLeftToRight && !row.syncRightToLeft);

  sink_.answer = nullptr;
  whenModal([](QWidget *dialog) { clickButton(dialog, "cmdOK"); });
  window_->fileCommands().SynchronizeFolders();
  settle();
  QCOMPARE(readFile(path("L/r.txt")), QStringLiteral("right only"));
  QCOMPARE(readFile(path("R/b.txt")), QStringLiteral("left b"));            // newer on the left
  QCOMPARE(readFile(path("R/sub/deep/x.txt")), QStringLiteral("left x"));   // missing on the right
  QCOMPARE(readFile(path("R/same.txt")), QStringLiteral("same"));            // equal times: left alone
  QCOMPARE(readFile(path("R/a.txt")), QStringLiteral("right a, older and longer"));
  QCOMPARE(status(), QStringLiteral(" Synchronization complete"));

  // Nothing left to copy.
  sink_.texts.clear();
  whenModal([](QWidget *dialog) { clickButton(dialog, "cmdOK"); });
  window_->fileCommands().SynchronizeFolders();
  settle();
  // After the first synchronize everything is in step, so a second run only reports that nothing
  // is to be copied.
  QCOMPARE(sink_.texts, QStringList{"No files to copy"});
}

void FileCommandsTest::changeDateTime() {
  // kBase+7 is an odd second. Its partner is set to kBase+6, the even second the grid shows, as
  // the check below the dialog expects.
  writeFile(path("R/a.txt"), "right a", kBase + 7); // 09:05:15 in the file, 09:05:14 in the grid
  compareTrees();
  check(1, {"a.txt", "sub/deep/x.txt"});
  whenModal([](QWidget *dialog) {
    QCOMPARE(dialog->windowTitle(), QStringLiteral(" Change File Date/Time"));
    QCOMPARE(in<QLabel>(dialog, "lblHeading")->text(), QStringLiteral("Change date/time for\n2 files on left side"));
    clickButton(dialog, "cmdOK");
  });
  window_->fileCommands().changeDateTimeOfChecked();
  settle();
  QFileInfo a(path("L/a.txt"));
  QCOMPARE(a.lastModified().toSecsSinceEpoch(), kBase + 6);
  // x.txt has no partner, so its time stays at kBase, and a checked file without a partner gives
  // no message.
  QCOMPARE(QFileInfo(path("L/sub/deep/x.txt")).lastModified().toSecsSinceEpoch(), kBase); // no partner: unchanged
  QVERIFY(sink_.texts.isEmpty());

  // The current file without a partner.
  makeCurrent("sub/deep/x.txt", 1);
  whenModal([](QWidget *dialog) { clickButton(dialog, "cmdOK"); });
  window_->fileCommands().ChangeDateTime(FileScope::CurrentRow);
  settle();
  // Only for the current row does a missing partner give a message.
  QCOMPARE(sink_.texts, QStringList{"There is no matching file"});

  // A date the stamp cannot hold.
  sink_.texts.clear();
  check(1, {"a.txt"});
  whenModal([](QWidget *dialog) {
    in<QRadioButton>(dialog, "grpType1")->setChecked(true);
    // 1975 lies before 1980, the earliest date the stamp can hold, so the change is refused with
    // this message.
    in<QDateEdit>(dialog, "txtDate")->setDate(QDate(1975, 6, 1));
    clickButton(dialog, "cmdOK");
  });
  window_->fileCommands().changeDateTimeOfChecked();
  settle();
  QCOMPARE(sink_.texts, QStringList{"Unable to set date/time for file " + path("L/a.txt") +
                                    "\n\nthe date lies outside 1980 to 2107"});

  // A chosen date and time, odd seconds dropping to even.
  makeCurrent("sub/deep/x.txt", 1);
  whenModal([](QWidget *dialog) {
    in<QRadioButton>(dialog, "grpType1")->setChecked(true);
    // A chosen time of 13:14:15 is stored as 13:14:14 in UTC, because an odd second drops to the
    // even one below.
    in<QDateEdit>(dialog, "txtDate")->setDate(QDate(2020, 2, 29));
    in<QTimeEdit>(dialog, "txtTime")->setTime(QTime(13, 14, 15));
    clickButton(dialog, "cmdOK");
  });
  window_->fileCommands().ChangeDateTime(FileScope::CurrentRow);
  settle();
  QCOMPARE(QFileInfo(path("L/sub/deep/x.txt")).lastModified().toUTC(),
           QDateTime(QDate(2020, 2, 29), QTime(13, 14, 14), Qt::UTC));
}

void FileCommandsTest::copyAndMoveAnywhere() {
  // Compared without subfolders, so the dialog starts with grpCreate2, the option that makes no
  // folders.
  compareTrees(false);
  check(1, {"a.txt"});
  whenModal([&](QWidget *dialog) {
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Copy Anywhere"));
    QCOMPARE(in<QLabel>(dialog, "lblHeading")->text(), QStringLiteral("Copy to:"));
    QVERIFY(in<QRadioButton>(dialog, "grpCreate2")->isChecked()); // no subfolders in the main window
    auto *anywhere = static_cast<TfrmAnywhere *>(dialog);
    // The selection is taken on later, so QTRY_COMPARE waits until the dialog reports the chosen
    // folder.
    anywhere->selectFolder(path(""));
    QTRY_COMPARE(anywhere->selectedFolder(), root_);
    QVERIFY(in<QPushButton>(dialog, "cmdOK")->isEnabled());
    const QString made = anywhere->makeNewFolder();
    QCOMPARE(made, path("New Folder"));
    QVERIFY(QFileInfo(made).isDir());
    in<QRadioButton>(dialog, "grpCreate0")->setChecked(true);
    clickButton(dialog, "cmdOK");
  });
  window_->fileCommands().CopyMoveAnywhere(fileops::TransferKind::Copy);
  settle();
  // The whole base path below the chosen folder.
  QCOMPARE(readFile(path("New Folder") + "/" + path("L/a.txt").mid(1)), QStringLiteral("left a"));
  QCOMPARE(status(), QStringLiteral(" 1 files copied"));
  // A copy leaves the checks in place (1 still selected); only a move reads the folders again.
  QCOMPARE(window_->comparison().totals().left.selectedCount, 1); // no re-read after a copy

  compareTrees(true);
  check(1, {"sub/deep/x.txt"});
  whenModal([&](QWidget *dialog) {
    // The last option chosen, grpCreate0, is kept for the next time the dialog opens.
    QVERIFY(in<QRadioButton>(dialog, "grpCreate0")->isChecked());
    static_cast<TfrmAnywhere *>(dialog)->selectFolder(path("R"));
    QTRY_COMPARE(static_cast<TfrmAnywhere *>(dialog)->selectedFolder(), path("R"));
    // With grpCreate1, the file keeps only its path below the compared folder, so x.txt lands at
    // R/sub/deep/x.txt.
    in<QRadioButton>(dialog, "grpCreate1")->setChecked(true);
    clickButton(dialog, "cmdOK");
  });
  window_->fileCommands().CopyMoveAnywhere(fileops::TransferKind::Move);
  settle();
  QCOMPARE(readFile(path("R/sub/deep/x.txt")), QStringLiteral("left x"));
  QVERIFY(!QFile::exists(path("L/sub/deep/x.txt")));
  QCOMPARE(window_->comparison().totals().left.selectedCount, 0); // re-read after a move

  // Cancel changes nothing.
  check(1, {"a.txt"});
  whenModal([](QWidget *dialog) { clickButton(dialog, "cmdCancel"); });
  window_->fileCommands().CopyMoveAnywhere(fileops::TransferKind::Move);
  settle();
  QVERIFY(QFile::exists(path("L/a.txt")));
}

void FileCommandsTest::moveAnywhereIntoOneFolderAsksAboutSharedNames() {
  writeFile(path("L/p/x.txt"), "from p");
  writeFile(path("L/q/x.txt"), "from q");
  QDir().mkpath(path("D"));
  // Both x.txt files are moved into D with no folders made, so they would share the name D/x.txt.
  // Each call compares again and ticks both files.
  const auto moveFlat = [&] {
    compareTrees(true);
    check(1, {"p/x.txt", "q/x.txt"});
    whenModal([&](QWidget *dialog) {
      static_cast<TfrmAnywhere *>(dialog)->selectFolder(path("D"));
      QTRY_COMPARE(static_cast<TfrmAnywhere *>(dialog)->selectedFolder(), path("D"));
      in<QRadioButton>(dialog, "grpCreate2")->setChecked(true); // no folders
      clickButton(dialog, "cmdOK");
    });
    window_->fileCommands().CopyMoveAnywhere(fileops::TransferKind::Move);
    settle();
  };
  // Cancel moves nothing.
  sink_.choice = QStringLiteral("&Cancel");
  moveFlat();
  // Cancel leaves one text: the question, which names the shared target and both sources.
  QCOMPARE(sink_.texts.size(), 1);
  QVERIFY(sink_.texts[0].contains(path("D/x.txt") + "\n    from " + path("L/p/x.txt") + "\n    and " + path("L/q/x.txt")));
  QVERIFY(QFile::exists(path("L/p/x.txt")) && QFile::exists(path("L/q/x.txt")) && !QFile::exists(path("D/x.txt")));
  // Keep Both: both contents arrive, nothing is lost.
  sink_.choice = QStringLiteral("&Keep Both");
  moveFlat();
  QCOMPARE(readFile(path("D/x.txt")), QStringLiteral("from p"));
  // Keep Both gives the second file the name "x (2).txt", so both contents are kept and both
  // sources are moved.
  QCOMPARE(readFile(path("D/x (2).txt")), QStringLiteral("from q"));
  QVERIFY(!QFile::exists(path("L/p/x.txt")) && !QFile::exists(path("L/q/x.txt")));
}

void FileCommandsTest::synchronizeLeavesWorkDoneAfterTheComparison() {
  compareTrees();
  // The right b.txt is rewritten after the comparison (the grid still shows it older).
  writeFile(path("R/b.txt"), "new work on the right", kBase + 7200);
  whenModal([](QWidget *dialog) { clickButton(dialog, "cmdOK"); });
  window_->fileCommands().SynchronizeFolders();
  settle();
  QCOMPARE(readFile(path("R/b.txt")), QStringLiteral("new work on the right"));
  QCOMPARE(readFile(path("R/sub/deep/x.txt")), QStringLiteral("left x")); // the others are copied
  QVERIFY(sink_.texts.last().startsWith("Unable to copy file " + path("L/b.txt")));
  QVERIFY(sink_.texts.last().contains("changed after the comparison"));
  // r.txt and sub/deep/x.txt are copied (2 files); b.txt is the 1 left alone.
  QCOMPARE(status(), QStringLiteral(" Synchronization incomplete: 2 files copied, 1 left alone"));
  // The grid shows the disk as it is now: the right file is the newer one.
  QCOMPARE(newerSide(window_->comparison().grid(), window_->comparison().grid().row(static_cast<std::size_t>(rowOf("b.txt")))), -1);
}

void FileCommandsTest::emptySubdirectories() {
  window_->fileCommands().findEmptyFolders();
  settle();
  // The command needs a comparison first; without one it shows only this message.
  QCOMPARE(sink_.texts, QStringList{"You must do a comparison before performing this function"});
  QDir().mkpath(path("L/e1"));
  QDir().mkpath(path("L/sub/e2"));
  QDir().mkpath(path("L/e.old"));
  compareTrees();
  sink_.texts.clear();
  whenModal([](QWidget *dialog) {
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Empty Subdirectories On Left Side"));
    auto *list = in<QListWidget>(dialog, "lstSubdirs");
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
      items << list->item(i)->text();
    // e1 and sub/e2 are listed in that order; e.old is not offered and stays on the disk.
    QCOMPARE(items, (QStringList{"e1", "sub/e2"}));
    clickButton(dialog, "cmdSelectAll");
    clickButton(dialog, "cmdDelete");
  });
  window_->fileCommands().findEmptyFolders();
  settle();
  QCOMPARE(sink_.texts, QStringList{"Deleted 2 subdirectories"});
  QVERIFY(!QFileInfo::exists(path("L/e1")) && !QFileInfo::exists(path("L/sub/e2")));
  QVERIFY(QFileInfo::exists(path("L/e.old")));
}

void FileCommandsTest::emptyFolderDeleteKeepsAFolderThatGotAFile() {
  QDir().mkpath(path("L/e1"));
  QDir().mkpath(path("L/e2"));
  compareTrees();
  sink_.texts.clear();
  whenModal([&](QWidget *dialog) {
    // A file is written into e1 after the dialog has listed it, so e1 is no longer empty by the
    // time the delete reaches it.
    writeFile(path("L/e1/new.txt"), "written after the listing");
    clickButton(dialog, "cmdSelectAll");
    clickButton(dialog, "cmdDelete");
  });
  window_->fileCommands().findEmptyFolders();
  settle();
  QCOMPARE(sink_.texts.size(), 2);
  // e1 fails with its own message, and e2 is still deleted, reported with the singular
  // "subdirectory".
  QVERIFY2(sink_.texts[0].startsWith("Unable to delete " + path("L/e1") + "\n\n"), qPrintable(sink_.texts[0]));
  QCOMPARE(sink_.texts[1], QStringLiteral("Deleted 1 subdirectory"));
  QCOMPARE(readFile(path("L/e1/new.txt")), QStringLiteral("written after the listing"));
  QVERIFY(!QFileInfo::exists(path("L/e2")));
}

void FileCommandsTest::emptyFolderDeleteStopsOnCancel() {
  QStringList names;
  for (int i = 0; i < 40; ++i) {
    // Two-digit names e00 to e39, so the list order follows the numbers.
    names << QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0'));
    QDir().mkpath(path("L/" + names.back()));
  }
  compareTrees();
  sink_.texts.clear();
  // The worker holds before the seventh folder until the test has pressed Cancel.
  QSemaphore hold;
  // Atomic because cancelled is called on the worker's thread while the test runs on the window's
  // thread.
  std::atomic<int> asked{0};
  window_->fileCommands().setEmptyFolderDeleter(
      [&](const std::vector<std::string> &folders, fileops::FileOpContext &context,
          const fileops::FolderDeleteProgress &progress) {
        fileops::FolderDeleteProgress holding = progress;
        // Wraps the cancel check: its 7th call blocks until the test has pressed Cancel, and then
        // it passes on the real answer.
        holding.cancelled = [&] {
          if (++asked == 7)
            hold.acquire();
          return progress.cancelled();
        };
        return fileops::deleteEmptyFolders(folders, context, holding);
      });
  QStringList left;
  bool restedWhileDeleting = false;
  whenModal([&](QWidget *dialog) {
    // Releases the worker however the lambda ends, also when a QVERIFY returns early, so the
    // worker can never stay blocked.
    const auto release = qScopeGuard([&] { hold.release(); });
    clickButton(dialog, "cmdSelectAll");
    clickButton(dialog, "cmdDelete");
    // Read right after the click: the Delete button is disabled while the folders are being
    // deleted.
    restedWhileDeleting = !in<QPushButton>(dialog, "cmdDelete")->isEnabled();
    // A close while the folders are being deleted is refused.
    dialog->close();
    QVERIFY(dialog->isVisible());
    // The progress comes up over the dialog: the window's thread is free.
    QProgressDialog *progress = nullptr;
    QTRY_VERIFY((progress = dialog->findChild<QProgressDialog *>("FileWorkProgress")) && progress->isVisible());
    QTRY_COMPARE(progress->labelText(), "5 of 40 folders\n" + path("L/e05"));
    // Presses the progress dialog's only push button, its Cancel, while the worker is still held.
    QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
    // The worker goes on, its next cancel check sees the cancel, and no further folders are
    // deleted.
    hold.release();
    QTRY_VERIFY(in<QPushButton>(dialog, "cmdDelete")->isEnabled());
    left = listed(dialog);
    dialog->close();
  });
  window_->fileCommands().findEmptyFolders();
  settle();
  QVERIFY(restedWhileDeleting);
  QCOMPARE(sink_.texts, QStringList{"Deleted 6 subdirectories"});
  // The list shows exactly what is still on the disk.
  QCOMPARE(left, names.mid(6));
  // Each folder still exists exactly when the list still shows it.
  for (const QString &name : names)
    QCOMPARE(QFileInfo::exists(path("L/" + name)), left.contains(name));
}

void FileCommandsTest::emptyFolderDeleteAsksFromTheWorker() {
  QDir().mkpath(path("L/e1"));
  compareTrees();
  sink_.texts.clear();
  // Picks the "Yes to &All" button of the question the worker asks.
  sink_.choice = QStringLiteral("Yes to &All");
  std::optional<fileops::EraseAnswer> answer;
  window_->fileCommands().setEmptyFolderDeleter(
      [&](const std::vector<std::string> &folders, fileops::FileOpContext &context,
          const fileops::FolderDeleteProgress &progress) {
        // As when no trash can take the folder.
        answer = context.confirmPermanentDelete(folders.front(), true);
        return fileops::deleteEmptyFolders(folders, context, progress);
      });
  whenModal([&](QWidget *dialog) {
    clickButton(dialog, "cmdSelectAll");
    clickButton(dialog, "cmdDelete");
  });
  window_->fileCommands().findEmptyFolders();
  settle();
  QVERIFY(answer == fileops::EraseAnswer::YesToAll);
  QCOMPARE(sink_.texts, (QStringList{"The folder " + path("L/e1") + " cannot be moved to the trash. Delete it permanently?",
                                     "Deleted 1 subdirectory"}));
}

BRISVANE_UI_TEST_MAIN(FileCommandsTest)
#include "FileCommandsTest.moc"
