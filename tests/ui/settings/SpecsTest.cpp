// Saved specifications: the file format (whole texts, damage, truncation),
// copying a damaged file at once, and the Save / Retrieve commands through
// the real main window and its dialog.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <unistd.h>

#include <fstream>
#include <memory>

#include "UiTestFiles.h"
#include "UiTestMain.h"
#include "ui/main/GridModel.h"
#include "ui/widgets/MessageSink.h"
#include "ui/settings/RegistryStore.h"
#include "ui/settings/SpecsTable.h"
#include "ui/main/TfrmMain.h"
#include "ui/settings/TfrmSpecs.h"

using namespace brisvane;
using uitest::RecordingSink;

namespace {

// Runs answer on the next modal dialog and checks that it ran.
struct Modal {
  // Set only inside the queued callback, so a test that checks it after the trigger call returns
  // knows the dialog opened and the answer was run.
  bool ran = false;
  // Queues answer with a zero timer so it fires from inside the modal dialog's own event loop. It
  // must therefore be called before the action that opens the dialog, because that trigger does
  // not return until the dialog closes. If no modal widget is active, QVERIFY fails and returns
  // from the lambda before ran is set.
  void when(std::function<void(QWidget *)> answer) {
    QTimer::singleShot(0, [this, answer] {
      QWidget *dialog = QApplication::activeModalWidget();
      QVERIFY(dialog);
      ran = true;
      answer(dialog);
    });
  }
};

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first and truncates any existing file. The tests use it to plant
// hand-made or damaged content where the table expects its file.
void writeAll(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// A 300-character path component, so that long texts are checked as well as short ones; kAccented
// adds non-ASCII letters, CJK characters and a space.
const QString kDeep = QStringLiteral("/data/") + QString(300, u'd') + QStringLiteral("/left");
const QString kAccented = QStringLiteral("/home/zoë/Ünterlagen/日本語 folder");

} // namespace

class SpecsTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();

  void fileKeepsEveryTextWhole();
  void damagedFilesAreDetected_data();
  void damagedFilesAreDetected();
  void damagedFileIsCopiedAtOnce();
  void saveAndRetrieveThroughTheWindow();
  void saveStoresTheComparedFolders();
  void saveNeedsBothFolders();
  void unwritableDataFolderReportsTheFailure();
  void dialogDeletesAndClosesWithEmptyTable();
  void keyboardDeleteAsksFirst();
  void restartLoadsTheSavedSpecifications();

private:
  // Both helpers look up the window's children by object name.
  QComboBox *box(const char *name) const { return window_->findChild<QComboBox *>(QLatin1String(name)); }
  QAction *action(const char *name) const { return window_->findChild<QAction *>(QLatin1String(name)); }
  void newWindow();

  // Recreated for each test by init. sink_ outlives every window and records each message, and its
  // answer field decides how confirmations are answered.
  std::unique_ptr<TfrmMain> window_;
  RecordingSink sink_;
};

// The sink is attached before show, so that any message the window raises once it is shown, such
// as the start-up damage warning, lands in sink_.
void SpecsTest::newWindow() {
  window_ = std::make_unique<TfrmMain>();
  window_->setMessageSink(&sink_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

// Removes the registry file and the whole folder holding the specifications file, so each test
// starts with nothing saved. Confirmations are reset to be answered yes.
void SpecsTest::init() {
  QFile::remove(RegistryStore::defaultPath());
  QDir(QFileInfo(SpecsTable::defaultPath()).absolutePath()).removeRecursively();
  sink_.messages.clear();
  sink_.answer = true;
  newWindow();
}

// The window is closed before it is destroyed, because closing is when it writes its in-memory
// table to disk, as dialogDeletesAndClosesWithEmptyTable shows.
void SpecsTest::cleanup() {
  if (window_)
    window_->close();
  window_.reset();
}

// Round-trips texts that a line- and tab-based format could split: a tab, a newline, a carriage
// return, percent signs, an empty file spec, a negative filter and a levels value of 32767.
// Equality must hold field by field.
void SpecsTest::fileKeepsEveryTextWhole() {
  const QList<SpecRecord> records = {
      {kDeep, kAccented, 6, QString(140, u'x') + QStringLiteral(";*.txt"), true, 8},
      {QStringLiteral("tab\there"), QStringLiteral("line\nbreak\r%25 100%"), -3, QString(), false, 32767},
      {QStringLiteral("/a"), QStringLiteral("/a"), 0, QStringLiteral("*.*"), false, 0},
  };
  const QByteArray bytes = encodeSpecs(records);
  const DecodedSpecs back = decodeSpecs(bytes);
  QVERIFY(!back.damaged);
  QCOMPARE(back.records, records);
  // One line per record between the header and the count.
  QCOMPARE(bytes.count('\n'), 5);
  QVERIFY(bytes.startsWith("BrisvaneSpecs 1\n"));
  QVERIFY(bytes.endsWith("end\t3\n"));
  // An empty list still encodes to a valid file that decodes with no records and no damage flag.
  QVERIFY(decodeSpecs(encodeSpecs({})).records.isEmpty());
  QVERIFY(!decodeSpecs(encodeSpecs({})).damaged);
}

// Each row gives the file bytes and how many records decoding must still recover while reporting
// damage.
void SpecsTest::damagedFilesAreDetected_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("salvaged");
  const QByteArray one = "setup\t/l\t/r\t0\t*.*\t1\t0\n";
  // The explicit length of 8 keeps the leading NUL byte, which a plain C-string constructor would
  // stop at.
  QTest::newRow("garbage") << QByteArray("\x00\x01binary", 8) << 0;
  QTest::newRow("empty file") << QByteArray() << 0;
  QTest::newRow("other version") << ("BrisvaneSpecs 2\n" + one + "end\t1\n") << 0;
  // Two whole records but no end line: both are kept, and the missing count alone marks the file
  // as damaged.
  QTest::newRow("cut after a record") << ("BrisvaneSpecs 1\n" + one + one) << 2;
  // one.left(9) is "setup\t/l\t", a record cut off after its second field, so only the first
  // record survives.
  QTest::newRow("cut inside a record") << ("BrisvaneSpecs 1\n" + one + one.left(9)) << 1;
  QTest::newRow("cut inside the count") << ("BrisvaneSpecs 1\n" + one + "end\t1") << 1;
  QTest::newRow("count disagrees") << ("BrisvaneSpecs 1\n" + one + "end\t2\n") << 1;
  // "%G1" is rejected as an escape, so that record is dropped; the count of 2 then disagrees with
  // the 1 record read.
  QTest::newRow("bad escape") << ("BrisvaneSpecs 1\n" + one + "setup\t/l%G1\t/r\t0\t*.*\t1\t0\nend\t2\n") << 1;
  // The filter field accepts -3 in the round trip, but 40000 does not fit in 16 bits, so the only
  // record is rejected.
  QTest::newRow("filter out of 16 bits") << QByteArray("BrisvaneSpecs 1\nsetup\t/l\t/r\t40000\t*.*\t1\t0\nend\t1\n") << 0;
  QTest::newRow("flag not 0 or 1") << QByteArray("BrisvaneSpecs 1\nsetup\t/l\t/r\t0\t*.*\t2\t0\nend\t1\n") << 0;
  QTest::newRow("missing field") << QByteArray("BrisvaneSpecs 1\nsetup\t/l\t/r\t0\t*.*\t1\nend\t1\n") << 0;
  // Text after the end line is damage, yet the record that follows it is still recovered, giving
  // 2.
  QTest::newRow("text after the end") << ("BrisvaneSpecs 1\n" + one + "end\t1\n" + one) << 2;
  // A control byte (\x01) inside one field loses only that record; the records on either side
  // survive.
  QTest::newRow("damaged record between good ones")
      << ("BrisvaneSpecs 1\n" + one + "setup\t/l\x01\t/r\t0\t*.*\t1\t0\n" + one + "end\t3\n") << 2;
  // A misspelled header still lets the record be read, whereas the "other version" row, whose
  // header reads version 2, yields nothing.
  QTest::newRow("damaged first line") << ("BrisvaneSpecz 1\n" + one + "end\t1\n") << 1;
}

void SpecsTest::damagedFilesAreDetected() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, salvaged);
  const DecodedSpecs decoded = decodeSpecs(bytes);
  QVERIFY(decoded.damaged);
  QCOMPARE(decoded.records.size(), salvaged);
}

// Loading a damaged file writes a byte-for-byte copy next to it straight away. The original stays
// untouched until the next save rewrites it in valid form, and that save leaves the copy in place.
void SpecsTest::damagedFileIsCopiedAtOnce() {
  const QString path = QDir::tempPath() + QStringLiteral("/specs-aside/Specs.dat");
  // One good record, one record cut after its first field, one more good record, and no end line.
  const QByteArray first = "BrisvaneSpecs 1\nsetup\t/l\t/r\t0\t*.*\t1\t0\nsetup\t/cut\nsetup\t/l3\t/r3\t1\t*.c\t0\t2\n";
  writeAll(path, first);
  SpecsTable table(path);
  std::optional<SpecsDamage> damage = table.load();
  QVERIFY(damage);
  QCOMPARE(damage->kept, 2); // the records on both sides of the damage
  QCOMPARE(damage->copy, path + QStringLiteral(".damaged"));
  QCOMPARE(table.size(), 2);
  // The second kept record comes from the third line, so reading goes on past the damaged line.
  QCOMPARE(table.records()[1].leftDir, QStringLiteral("/l3"));
  QCOMPARE(readAll(path + QStringLiteral(".damaged")), first); // written when loading
  QCOMPARE(readAll(path), first);
  // The save writes the 2 recovered records plus this one, giving 3 records and no damage.
  table.append({QStringLiteral("/x"), QStringLiteral("/y"), 1, QStringLiteral("*.c"), false, 2});
  QVERIFY(table.save());
  QCOMPARE(readAll(path + QStringLiteral(".damaged")), first);
  QCOMPARE(decodeSpecs(readAll(path)).records.size(), 3);
  QVERIFY(!decodeSpecs(readAll(path)).damaged);

  // A later damaged file never replaces the first copy: it gets a number;
  // the same damaged file met again keeps its one copy.
  const QByteArray second = "not a saved set-ups file";
  // Same path, new damaged content. ".damaged" already holds the first file, so this content must
  // go to ".damaged.1".
  writeAll(path, second);
  // Loading the same damaged file twice must name the same copy both times and never create
  // ".damaged.2".
  for (int again = 0; again < 2; ++again) {
    damage = table.load();
    QVERIFY(damage && table.isEmpty());
    QCOMPARE(damage->copy, path + QStringLiteral(".damaged.1"));
  }
  QCOMPARE(readAll(path + QStringLiteral(".damaged")), first);
  QCOMPARE(readAll(path + QStringLiteral(".damaged.1")), second);
  QVERIFY(!QFileInfo::exists(path + QStringLiteral(".damaged.2")));
  // A file that is fine is simply replaced.
  QVERIFY(table.save());
  // After a save the file is valid, so load returns no damage report, and the following save
  // creates no further copy.
  QVERIFY(!table.load());
  QVERIFY(table.save());
  QVERIFY(!QFileInfo::exists(path + QStringLiteral(".damaged.2")));
}

// Saves the window's set-up twice, changes the controls, then retrieves record 0 by
// double-clicking it in the dialog, which is driven through Modal.
void SpecsTest::saveAndRetrieveThroughTheWindow() {
  box("cboDir1")->setEditText(kDeep);
  box("cboDir2")->setEditText(kAccented);
  box("cboFilespec")->setEditText(QString(120, u'm') + QStringLiteral(";*.txt"));
  window_->findChild<QCheckBox *>(QStringLiteral("chkSub"))->setChecked(true);
  // Index 3 of the levels box is later read back as the text "3".
  box("cboLevels")->setCurrentIndex(3);
  box("cboDisplay")->setCurrentIndex(4);
  action("SaveSpecification1")->trigger();
  QCOMPARE(sink_.last(), QStringLiteral("Specification saved"));
  QCOMPARE(sink_.messages.last().first, MessageKind::Information);
  // The same set-up again: two identical records.
  action("SaveSpecification1")->trigger();
  const DecodedSpecs onDisk = decodeSpecs(readAll(SpecsTable::defaultPath()));
  QCOMPARE(onDisk.records.size(), 2);
  QCOMPARE(onDisk.records[0], onDisk.records[1]);
  QCOMPARE(onDisk.records[0].leftDir, kDeep);

  // Other values in the window, then the first record back.
  box("cboDir1")->setEditText(QStringLiteral("/elsewhere"));
  box("cboDir2")->setEditText(QString());
  box("cboFilespec")->setEditText(QStringLiteral("*.*"));
  window_->findChild<QCheckBox *>(QStringLiteral("chkSub"))->setChecked(false);
  box("cboLevels")->setCurrentIndex(0);
  box("cboDisplay")->setCurrentIndex(0);
  // Records any comparison run, so the test can show that retrieving only fills the controls.
  QSignalSpy runs(window_.get(), &TfrmMain::comparisonFinished);
  Modal modal;
  // Runs inside the dialog's event loop. It checks the title (which has a leading space), the
  // fixed size, the column titles and widths, and the initial current row, then double-clicks row
  // 0.
  modal.when([](QWidget *dialog) {
    QCOMPARE(dialog->windowTitle(), QStringLiteral(" Retrieve Specifications"));
    QCOMPARE(dialog->size(), QSize(708, 222));
    auto *grid = dialog->findChild<QTableView *>(QStringLiteral("gridSpecs"));
    QAbstractItemModel *m = grid->model();
    QCOMPARE(m->rowCount(), 2);
    QStringList titles, row;
    for (int c = 0; c < 6; ++c) {
      titles << m->headerData(c, Qt::Horizontal).toString();
      row << m->index(0, c).data().toString();
    }
    QCOMPARE(titles, (QStringList{"Left Directory", "Right Directory", "Display Filter", "File Spec", "Incl Sub",
                                  "Levels"}));
    // mid(1) skips column 0. Display index 4 is shown as "Different Date/Time", and the ticked
    // sub-folder box as "Yes".
    QCOMPARE(row.mid(1), (QStringList{kAccented, "Different Date/Time", QString(120, u'm') + ";*.txt", "Yes", "3"}));
    QCOMPARE(grid->columnWidth(0), 195);
    QCOMPARE(grid->columnWidth(5), 38);
    // The grid has a seventh column beyond the six titled ones, and it stays hidden while no
    // record has exclusions.
    QVERIFY(grid->isColumnHidden(6)); // no set-up has exclusions
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(m->headerData(0, Qt::Vertical).toString(), QStringLiteral("\u25B8")); // row indicator
    const QRect cell = grid->visualRect(m->index(0, 1));
    // Double-clicking a cell of row 0 picks that record and closes the dialog, so the trigger call
    // below returns.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  });
  action("RetrieveSpecification1")->trigger();
  QVERIFY(modal.ran);
  QCOMPARE(box("cboDir1")->currentText(), kDeep);
  QCOMPARE(box("cboDir2")->currentText(), kAccented);
  QCOMPARE(box("cboFilespec")->currentText(), QString(120, u'm') + QStringLiteral(";*.txt"));
  QVERIFY(window_->findChild<QCheckBox *>(QStringLiteral("chkSub"))->isChecked());
  QCOMPARE(box("cboLevels")->currentText(), QStringLiteral("3"));
  QCOMPARE(box("cboDisplay")->currentIndex(), 4);
  QCOMPARE(runs.size(), 0); // filling the controls starts no comparison
}

// After a comparison, a save records the folders that were compared, each with a trailing slash,
// not the text typed into the left box afterwards.
void SpecsTest::saveStoresTheComparedFolders() {
  const QString left = QDir::tempPath() + QStringLiteral("/cmpA"), right = QDir::tempPath() + QStringLiteral("/cmpB");
  QDir().mkpath(left);
  QDir().mkpath(right);
  box("cboDir1")->setEditText(left);
  box("cboDir2")->setEditText(right);
  QSignalSpy finished(window_.get(), &TfrmMain::comparisonFinished);
  QTest::mouseClick(window_->findChild<QToolButton *>(QStringLiteral("cmdCompare")), Qt::LeftButton);
  // The test waits only while a run is still going; a run that already finished was caught by the
  // spy and emits nothing more.
  if (window_->isRunning())
    QVERIFY(finished.wait(20000));
  box("cboDir1")->setEditText(QStringLiteral("/typed/later"));
  action("SaveSpecification1")->trigger();
  const QList<SpecRecord> records = window_->specsTable().records();
  QCOMPARE(records.size(), 1);
  QCOMPARE(records[0].leftDir, left + u'/');
  QCOMPARE(records[0].rightDir, right + u'/');
}

// With the right folder empty, saving reports an error and changes neither memory nor disk.
// Retrieving then reports that nothing is saved instead of opening the dialog.
void SpecsTest::saveNeedsBothFolders() {
  box("cboDir1")->setEditText(QStringLiteral("/a"));
  box("cboDir2")->setEditText(QString());
  action("SaveSpecification1")->trigger();
  QCOMPARE(sink_.last(), QStringLiteral("You must select both directories before saving a specification."));
  QCOMPARE(sink_.messages.last().first, MessageKind::Error);
  QVERIFY(window_->specsTable().isEmpty());
  QVERIFY(!QFileInfo::exists(SpecsTable::defaultPath()));
  action("RetrieveSpecification1")->trigger();
  QCOMPARE(sink_.last(), QStringLiteral("No specifications are saved"));
}

void SpecsTest::unwritableDataFolderReportsTheFailure() {
  // The data folder cannot be made: a file stands where it belongs. This
  // holds for root as well, who writes into read-only folders.
  const QString folder = QFileInfo(SpecsTable::defaultPath()).absolutePath();
  // The parent folder is created so that a plain file can be written at the folder's own path.
  QDir().mkpath(QFileInfo(folder).absolutePath());
  writeAll(folder, "in the way");
  box("cboDir1")->setEditText(QStringLiteral("/a"));
  box("cboDir2")->setEditText(QStringLiteral("/b"));
  action("SaveSpecification1")->trigger();
  QCOMPARE(sink_.last(), QStringLiteral("Unable to save specification"));
  QCOMPARE(sink_.messages.last().first, MessageKind::Error);
  QCOMPARE(window_->specsTable().size(), 1); // kept in memory for this run
  // A second table on the same path exposes the error itself: ENOTDIR, with a subject naming the
  // encoded folder path.
  SpecsTable direct(SpecsTable::defaultPath());
  const Result<void> saved = direct.save();
  QVERIFY(!saved);
  QVERIFY(saved.error().code == std::errc::not_a_directory);
  QVERIFY(saved.error().subject.find(QFile::encodeName(folder).toStdString()) != std::string::npos);
  // Removing the blocking file lets later saves create the folder.
  QFile::remove(folder);

  // A read-only folder, for a user who is not root.
  if (::geteuid() != 0) {
    QVERIFY(QDir().mkpath(folder));
    // Owner read and execute without write: the folder exists, but no file can be created in it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    action("SaveSpecification1")->trigger();
    QCOMPARE(sink_.last(), QStringLiteral("Unable to save specification"));
    // Write access is restored so that the final save and the next init's removal can work.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // Once the folder can be written, the records in memory reach the file.
  action("SaveSpecification1")->trigger();
  QCOMPARE(sink_.last(), QStringLiteral("Specification saved"));
  QCOMPARE(decodeSpecs(readAll(SpecsTable::defaultPath())).records.size(), window_->specsTable().size());
}

// The dialog's Delete button removes the current record without asking. After the last one is
// gone, both buttons are disabled. The double-click in the now-empty grid closes the dialog, and
// the window's controls come back cleared to their defaults.
void SpecsTest::dialogDeletesAndClosesWithEmptyTable() {
  SpecsTable &table = window_->specsTable();
  table.append({QStringLiteral("/1"), QStringLiteral("/2"), 2, QStringLiteral("*.a"), true, 1});
  table.append({QStringLiteral("/3"), QStringLiteral("/4"), 3, QStringLiteral("*.b"), true, 2});
  box("cboDir1")->setEditText(QStringLiteral("/keep"));
  window_->findChild<QCheckBox *>(QStringLiteral("chkSub"))->setChecked(true);
  box("cboLevels")->setCurrentIndex(5);
  Modal modal;
  modal.when([&](QWidget *dialog) {
    auto *del = dialog->findChild<QPushButton *>(QStringLiteral("cmdDelete"));
    auto *select = dialog->findChild<QPushButton *>(QStringLiteral("cmdSelect"));
    QTest::mouseClick(del, Qt::LeftButton);
    // The first click removes row 0, the current row, leaving the "/3" record.
    QCOMPARE(table.size(), 1);
    QCOMPARE(table.records()[0].leftDir, QStringLiteral("/3"));
    QVERIFY(del->isEnabled() && select->isEnabled());
    QTest::mouseClick(del, Qt::LeftButton);
    QVERIFY(table.isEmpty());
    QVERIFY(!del->isEnabled() && !select->isEnabled());
    auto *grid = dialog->findChild<QTableView *>(QStringLiteral("gridSpecs"));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
  });
  action("RetrieveSpecification1")->trigger();
  QVERIFY(modal.ran);
  QVERIFY(sink_.messages.isEmpty()); // the button deletes without a question
  QCOMPARE(box("cboDir1")->currentText(), QString());
  QCOMPARE(box("cboDisplay")->currentText(), QStringLiteral("All Files"));
  QCOMPARE(box("cboLevels")->currentText(), QStringLiteral("All"));
  QVERIFY(!window_->findChild<QCheckBox *>(QStringLiteral("chkSub"))->isChecked());
  // The deletions reach the file at the next write.
  QVERIFY(!QFileInfo::exists(SpecsTable::defaultPath()));
  window_->close();
  QVERIFY(!decodeSpecs(readAll(SpecsTable::defaultPath())).damaged);
  QVERIFY(decodeSpecs(readAll(SpecsTable::defaultPath())).records.isEmpty());
}

// Ctrl+Delete in the grid asks for confirmation through the sink. A "no" keeps the record and a
// "yes" deletes it. Escape then cancels the dialog, leaving the window's controls as they were.
void SpecsTest::keyboardDeleteAsksFirst() {
  SpecsTable &table = window_->specsTable();
  table.append({QStringLiteral("/1"), QStringLiteral("/2"), 0, QStringLiteral("*.*"), false, 0});
  Modal modal;
  modal.when([&](QWidget *dialog) {
    auto *grid = dialog->findChild<QTableView *>(QStringLiteral("gridSpecs"));
    sink_.answer = false;
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(table.size(), 1);
    QCOMPARE(sink_.last(), QStringLiteral("Delete record?"));
    QCOMPARE(sink_.messages.last().first, MessageKind::Confirmation);
    sink_.answer = true;
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(table.isEmpty());
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  box("cboDir1")->setEditText(QStringLiteral("/unchanged"));
  action("RetrieveSpecification1")->trigger();
  QVERIFY(modal.ran);
  QCOMPARE(box("cboDir1")->currentText(), QStringLiteral("/unchanged")); // Cancel changes nothing
}

// A saved record is loaded again by a new window. A damaged file planted before start-up is
// recovered as far as possible, copied, and reported exactly once; after the next close the file
// is valid again and start-up is silent.
void SpecsTest::restartLoadsTheSavedSpecifications() {
  box("cboDir1")->setEditText(kAccented);
  box("cboDir2")->setEditText(kDeep);
  action("SaveSpecification1")->trigger();
  window_->close();
  window_.reset();
  newWindow();
  QCOMPARE(window_->specsTable().size(), 1);
  QCOMPARE(window_->specsTable().records()[0].leftDir, kAccented);

  // A damaged file at start-up: every readable record is listed, the user
  // is told once where the file as it was is kept, and the copy is there
  // before anything else happens.
  window_->close();
  window_.reset();
  // Two readable records around a cut-off line, while the end line claims 3.
  const QByteArray damaged = "BrisvaneSpecs 1\nsetup\t/a\t/b\t0\t*.*\t1\t0\nsetup\tbroken\nsetup\t/c\t/d\t0\t*.*\t0\t2\nend\t3\n";
  writeAll(SpecsTable::defaultPath(), damaged);
  sink_.messages.clear();
  newWindow();
  QCOMPARE(window_->specsTable().size(), 2);
  const QString copy = SpecsTable::defaultPath() + QStringLiteral(".damaged");
  QCOMPARE(readAll(copy), damaged);
  // The warning is delivered after the window appears, so the test polls for it instead of
  // checking at once.
  QTRY_COMPARE(sink_.messages.size(), 1);
  QCOMPARE(sink_.messages[0].first, MessageKind::Warning);
  QCOMPARE(sink_.messages[0].second,
           "The file of saved set-ups " + SpecsTable::defaultPath() +
               " is damaged. 2 saved set-ups could be read; the file as it was is kept in " + copy + ".");
  window_->close();
  window_.reset();
  QVERIFY(!decodeSpecs(readAll(SpecsTable::defaultPath())).damaged);
  sink_.messages.clear();
  newWindow();
  QCOMPARE(window_->specsTable().size(), 2);
  // Gives any queued start-up message time to arrive before the test checks that none came.
  QTest::qWait(20);
  QVERIFY(sink_.messages.isEmpty());
}

BRISVANE_UI_TEST_MAIN(SpecsTest)
#include "SpecsTest.moc"
