// The text comparison window as an editor: the differing characters of
// modified lines, taking blocks across and undoing it, typing and saving
// with the file's own bytes, the questions about unsaved edits and about a
// file changed on disk, and a unified diff that patch applies.
#include <QtTest>

#include <QAction>
#include <QLabel>
#include <QStatusBar>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <random>

#include "UiTestFiles.h"
#include "UiTestMain.h"
#include "tools/PaneRows.h"
#include "tools/TextCompare.h"
#include "ui/content/TDiffControl.h"
#include "ui/content/TakeAcrossStrip.h"
#include "ui/content/TfrmCompare.h"

using namespace brisvane;
using uitest::RecordingSink;

namespace {

QByteArray readBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The x of the middle of character `column` of row `row` (all ASCII).
QPoint charPoint(TDiffControl *pane, int row, int column) {
  const int x = pane->gutterWidth() + 4 + QFontMetrics(pane->font()).horizontalAdvance(QString(column, 'x')) +
                pane->charWidth() / 2;
  return {x, 2 + row * pane->lineHeight() + pane->lineHeight() / 2};
}

QColor colourAt(TDiffControl *pane, QPoint at) { return pane->viewport()->grab().toImage().pixelColor(at); }

// Row r of a pane as "number:kind".
QStringList paneRows(const TDiffControl *pane) {
  QStringList rows;
  for (std::size_t r = 0; r < pane->lines().size(); ++r)
    rows << QStringLiteral("%1:%2").arg(pane->lines().number(r)).arg(pane->lines().kind(r));
  return rows;
}

// A mouse event of the left button at `at` with its own time stamp, so that
// a test decides what counts as a double or a third click.
void mouseAt(TDiffControl *pane, QEvent::Type type, QPoint at, quint64 time) {
  QMouseEvent event(type, at, pane->viewport()->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  event.setTimestamp(time);
  QApplication::sendEvent(pane->viewport(), &event);
}

// The rows the window's change list gives for side 0 or 1.
QStringList expectedRows(const TfrmCompare *w, int side) {
  const PaneRows expected = BuildPanes(w->text(0)->size(), w->text(1)->size(), w->changes(), false);
  QStringList rows;
  for (const PaneRow &r : side == 0 ? expected.Left : expected.Right)
    rows << QStringLiteral("%1:%2").arg(r.Number).arg(int(r.Kind));
  return rows;
}

} // namespace

class TextEditingTest : public QObject {
  Q_OBJECT
private slots:
  void cleanup();
  void differingCharactersAreShaded();
  void blocksTakenBothWaysUntilEqualAndUndoneToTheStart();
  void typingAndSavingKeepTheFilesOwnBytes();
  void savingKeepsLinksAndModesAndAFailureLosesNothing();
  void eightBitFilesStayEightBit();
  void rowsFollowManyRandomEdits();
  void aHugeEditShowsAtOnceAndIsComparedProperlyOnTheWorker();
  void unsavedEditsAreAskedAboutOnClose_data();
  void unsavedEditsAreAskedAboutOnClose();
  void aFileChangedOnDiskWhileEditedIsTheUsersChoice();
  void undoStepsOutliveASaveButNotOtherContentsReadFromDisk();
  void undoingATakenBlockKeepsItInView();
  void wordMovesAndClicksSelectWordsAndLines();
  void patchOfTheWindowTurnsTheLeftFileIntoTheRight();

private:
  TfrmCompare *open(const QString &name, const QByteArray &left, const QByteArray &right);
  QString dir() const { return QDir::tempPath() + "/edit"; }

  std::unique_ptr<TfrmCompare> window_;
  RecordingSink sink_;
};

void TextEditingTest::cleanup() {
  if (window_) {
    sink_.choice = 1; // discard whatever a test left unsaved
    window_->close();
    window_.release(); // closing deletes it
    QTest::qWait(1);
  }
  sink_ = RecordingSink();
}

TfrmCompare *TextEditingTest::open(const QString &name, const QByteArray &left, const QByteArray &right) {
  uitest::writeFile(dir() + "/left/" + name, left.toStdString());
  uitest::writeFile(dir() + "/right/" + name, right.toStdString());
  window_ = std::make_unique<TfrmCompare>((dir() + "/left/" + name).toStdString(),
                                          (dir() + "/right/" + name).toStdString());
  window_->setMessageSink(&sink_);
  QSignalSpy done(window_.get(), &TfrmCompare::comparisonDone);
  window_->show();
  if (!done.wait(20000))
    return nullptr;
  QTest::qWait(20); // an activation may follow the showing
  if (window_->isComparing() && !done.wait(20000))
    return nullptr;
  return window_.get();
}

void TextEditingTest::differingCharactersAreShaded() {
  TfrmCompare *w = open("shade.txt", "int count = 1;\nsame\nReturn value;\n", "int total = 1;\nsame\nreturn value;\n");
  QVERIFY(w);
  const QColor lime(0, 255, 0), strong = w->pane1()->strongColor(3);
  QCOMPARE(strong, QColor(0, 190, 0));
  struct Probe {
    int row, column;
    QColor colour;
  };
  // "count"/"total" shaded, "int" and "= 1" not; only the "R"/"r" of the
  // last pair, which "Ignore Case" leaves unshaded (and unmodified).
  for (TDiffControl *pane : {w->pane1(), w->pane2()}) {
    for (const Probe &p : {Probe{0, 0, lime}, Probe{0, 4, strong}, Probe{0, 8, strong}, Probe{0, 11, lime},
                           Probe{2, 0, strong}, Probe{2, 1, lime}}) {
      const QImage shot = pane->viewport()->grab().toImage();
      // The background just below the glyphs' baseline, between letters.
      const QPoint at = charPoint(pane, p.row, p.column);
      QCOMPARE(shot.pixelColor(at.x(), 2 + (p.row + 1) * pane->lineHeight() - 1), p.colour);
    }
  }
  QSignalSpy done(w, &TfrmCompare::comparisonDone);
  w->toggleIgnoreCase();
  QVERIFY(done.wait(10000));
  QCOMPARE(paneRows(w->pane1()), QStringList({"1:3", "2:0", "3:0"}));
  const QPoint r = charPoint(w->pane1(), 2, 0);
  QCOMPARE(colourAt(w->pane1(), {r.x(), 2 + 3 * w->pane1()->lineHeight() - 1}), w->pane1()->kindColor(0));
}

void TextEditingTest::blocksTakenBothWaysUntilEqualAndUndoneToTheStart() {
  const QByteArray left = "alpha\nbravo\ncharlie\ndelta\necho\nfoxtrot\ngolf\nhotel\n";
  const QByteArray right = "alpha\nBRAVO\ncharlie\nnew 1\nnew 2\ndelta\necho\nhotel\nindia\n";
  TfrmCompare *w = open("take.txt", left, right);
  QVERIFY(w);
  QCOMPARE(w->blockCount(), 4); // bravo modified, two added, foxtrot+golf deleted, india added
  QCOMPARE(w->strip()->blocks().size(), std::size_t(4));
  QCOMPARE(w->findChild<QAction *>("TakeRight1")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Right));
  QCOMPARE(w->findChild<QAction *>("NextDifference1")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Down));

  // Next, next: the second block (the added lines) is current.
  w->goToNextDifference();
  w->goToNextDifference();
  QCOMPARE(w->currentBlock(), 1);
  w->goToPreviousDifference();
  QCOMPARE(w->currentBlock(), 0);
  // Alternate: the modified line to the right, the added lines to the left,
  // the deleted lines to the right, the last added line to the left.
  bool toRight = true;
  int taken = 0;
  while (w->blockCount() > 0) {
    toRight ? w->takeLeftBlockIntoRight() : w->takeRightBlockIntoLeft();
    toRight = !toRight;
    ++taken;
    QCOMPARE(w->pane1()->lines().size(), w->pane2()->lines().size());
    QVERIFY(taken <= 4);
  }
  QCOMPARE(taken, 4);
  QCOMPARE(w->text(0)->bytes(), w->text(1)->bytes());
  QCOMPARE(QByteArray::fromStdString(w->text(0)->bytes()),
           QByteArray("alpha\nbravo\ncharlie\nnew 1\nnew 2\ndelta\necho\nfoxtrot\ngolf\nhotel\nindia\n"));
  QVERIFY(w->isModified(0) && w->isModified(1));
  QCOMPARE(w->findChild<QLabel *>("lblEdited")->text(), QStringLiteral("Both files changed"));

  // A block taken with the strip's arrow: redo and undo take the same way.
  for (int i = 0; i < 4; ++i)
    w->undo();
  QCOMPARE(QByteArray::fromStdString(w->text(0)->bytes()), left);
  QCOMPARE(QByteArray::fromStdString(w->text(1)->bytes()), right);
  QVERIFY(!w->isModified(0) && !w->isModified(1));
  QCOMPARE(w->blockCount(), 4);
  emit w->strip()->takeRequested(2, false); // the right side's lack of foxtrot, golf taken left
  QCOMPARE(QByteArray::fromStdString(w->text(0)->bytes()), "alpha\nbravo\ncharlie\ndelta\necho\nhotel\n");
  w->undo();
  w->redo();
  QCOMPARE(w->blockCount(), 3);
  QCOMPARE(paneRows(w->pane1()), QStringList({"1:0", "2:3", "3:0", "0:1", "0:1", "4:0", "5:0", "6:0", "0:1"}));
}

void TextEditingTest::typingAndSavingKeepTheFilesOwnBytes() {
  // CR LF lines, a byte that is not UTF-8, and no final line break.
  const QByteArray left = "first\r\nsecond \xff line\r\nthird\r\nlast";
  TfrmCompare *w = open("bytes.txt", left, "first\r\nsecond\r\nthird\r\nlast");
  QVERIFY(w);
  TDiffControl *pane = w->pane1();
  QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, charPoint(pane, 2, 5) - QPoint(pane->charWidth() / 2, 0));
  QVERIFY(pane->hasCaret());
  QCOMPARE(pane->caret().Line, std::size_t(2));
  QCOMPARE(pane->caret().Column, 5);
  QTest::keyClicks(pane, "ly");
  QCOMPARE(paneRows(pane), QStringList({"1:0", "2:3", "3:3", "4:0"}));
  QTest::keyClick(pane, Qt::Key_Return);
  QTest::keyClicks(pane, "new");
  QCOMPARE(QByteArray::fromStdString(w->text(0)->bytes()), "first\r\nsecond \xff line\r\nthirdly\r\nnew\r\nlast");
  // Typing went into one undo step, the line break and "new" into others.
  QTest::keyClick(pane, Qt::Key_Up);
  QTest::keyClick(pane, Qt::Key_End);
  QTest::keyClick(pane, Qt::Key_Backspace);
  QCOMPARE(QByteArray::fromStdString(w->text(0)->bytes()), "first\r\nsecond \xff line\r\nthirdl\r\nnew\r\nlast");
  QCOMPARE(paneRows(pane), QStringList({"1:0", "2:3", "3:3", "4:2", "5:0"}));
  w->undo();
  w->undo();
  w->undo();
  QCOMPARE(QByteArray::fromStdString(w->text(0)->bytes()), "first\r\nsecond \xff line\r\nthirdly\r\nlast");
  w->undo();
  QCOMPARE(QByteArray::fromStdString(w->text(0)->bytes()), left);
  w->redo();

  // The last line edited: it still ends without a break. Ctrl+S saves the
  // pane with the focus.
  pane->setFocus();
  pane->setCaret({3, 4});
  QTest::keyClicks(pane, "!");
  w->save();
  QCOMPARE(readBytes(dir() + "/left/bytes.txt"), "first\r\nsecond \xff line\r\nthirdly\r\nlast!");
  QVERIFY(!w->isModified(0));
  QVERIFY(w->findChild<QLabel *>("lblEdited")->text().isEmpty());
  QCOMPARE(readBytes(dir() + "/right/bytes.txt"), "first\r\nsecond\r\nthird\r\nlast");
  QVERIFY(sink_.messages.isEmpty());
}

void TextEditingTest::savingKeepsLinksAndModesAndAFailureLosesNothing() {
  TfrmCompare *w0 = open("real.txt", "a\nb\n", "a\nc\n");
  QVERIFY(w0);
  window_.reset();
  // The left file is reached through a link; the file is mode 0640.
  const QString real = dir() + "/left/real.txt", link = dir() + "/left/link.txt";
  QFile::remove(link);
  QVERIFY(QFile::link(real, link));
  QVERIFY(::chmod(QFile::encodeName(real).constData(), 0640) == 0);
  window_ = std::make_unique<TfrmCompare>(link.toStdString(), (dir() + "/right/real.txt").toStdString());
  TfrmCompare *w = window_.get();
  w->setMessageSink(&sink_);
  QSignalSpy done(w, &TfrmCompare::comparisonDone);
  w->show();
  QVERIFY(done.wait(10000));
  QTRY_VERIFY(!w->isComparing());
  w->takeBlock(0, false);
  QVERIFY(w->saveSide(0, link.toStdString()));
  QVERIFY(QFileInfo(link).isSymLink());
  QCOMPARE(readBytes(real), "a\nc\n");
  struct stat st {};
  QCOMPARE(::stat(QFile::encodeName(real).constData(), &st), 0);
  QCOMPARE(st.st_mode & 07777, mode_t(0640));

  // Save As onto a folder: refused with the reason, the edits and the file
  // stay as they were.
  w->takeBlock(0, true); // nothing to take: no blocks left
  const std::string right = (dir() + "/right/real.txt").toStdString();
  w->pane2()->setFocus();
  w->pane2()->setCaret({1, 1});
  QTest::keyClicks(w->pane2(), "x");
  QDir().mkpath(dir() + "/folder");
  w->setReportFilePicker([&](QWidget *, const QString &, const QString &, const QString &) { return dir() + "/folder"; });
  w->saveAs();
  QCOMPARE(sink_.messages.size(), 1);
  QVERIFY(sink_.messages[0].second.contains(dir() + "/folder could not be saved: Is a directory"));
  QVERIFY(w->isModified(1));
  QCOMPARE(readBytes(dir() + "/right/real.txt"), "a\nc\n");
  QCOMPARE(w->File2Path(), right);
  // A good name: the pane now stands for the new file.
  w->setReportFilePicker([&](QWidget *, const QString &, const QString &, const QString &) { return dir() + "/copy.txt"; });
  w->saveAs();
  QCOMPARE(readBytes(dir() + "/copy.txt"), "a\ncx\n");
  QCOMPARE(w->File2Path(), (dir() + "/copy.txt").toStdString());
  QCOMPARE(w->findChild<QLabel *>("pnlFilename2")->text(), dir() + "/copy.txt");
  QVERIFY(!w->isModified(1));
}

void TextEditingTest::eightBitFilesStayEightBit() {
  TfrmCompare *w = open("latin1.txt", "caf\xe9\n", "cafe\n");
  QVERIFY(w);
  TDiffControl *pane = w->pane1();
  pane->setCaret({0, 4});
  QCOMPARE(pane->selectedText(), QString());
  pane->insertText(QStringLiteral("\u00fc"), true);
  // A character the code page lacks is refused, and the user is told.
  pane->insertText(QStringLiteral("\u20ac"), true);
  QVERIFY(w->statusBar()->currentMessage().contains("8-bit"));
  w->save();
  QCOMPARE(readBytes(dir() + "/left/latin1.txt"), "caf\xe9\xfc\n");
  pane->selectAll();
  QCOMPARE(pane->selectedText(), QStringLiteral("caf\u00e9\u00fc"));
}

void TextEditingTest::rowsFollowManyRandomEdits() {
  // After every edit the rows are those the change list gives, however
  // they were brought up to date (patched in place or built again).
  QByteArray text;
  for (int i = 0; i < 300; ++i)
    text += "line " + QByteArray::number(i % 17) + '\n';
  TfrmCompare *w = open("random.txt", text, text);
  QVERIFY(w);
  std::mt19937 random(11);
  for (int step = 0; step < 300; ++step) {
    TDiffControl *pane = random() % 2 ? w->pane1() : w->pane2();
    const int side = pane == w->pane1() ? 0 : 1;
    const std::size_t lines = w->text(side)->size();
    pane->setCaret({random() % lines, static_cast<int>(random() % 8)});
    switch (random() % 6) {
    case 0: QTest::keyClick(pane, Qt::Key_Return); break;
    case 1: QTest::keyClick(pane, Qt::Key_Backspace); break;
    case 2: w->undo(); break;
    default: pane->insertText(QString::number(random() % 17), true); break;
    }
    QCOMPARE(paneRows(w->pane1()), expectedRows(w, 0));
    QCOMPARE(paneRows(w->pane2()), expectedRows(w, 1));
    QCOMPARE(w->strip()->blocks().size(), w->changes().size());
    // Every line is found at its row (the caret, moves and scrolling use it).
    for (std::size_t r = 0; r < pane->lines().size(); ++r)
      if (const std::uint32_t number = pane->lines().number(r); number != 0)
        QCOMPARE(pane->rowOfLine(number - 1), int(r));
  }
}

void TextEditingTest::aHugeEditShowsAtOnceAndIsComparedProperlyOnTheWorker() {
  // Few common lines in many places: far too many steps to compare on the
  // window's thread.
  QByteArray same, other;
  for (int i = 0; i < 4000; ++i) {
    same += QByteArray::number(i * 7 % 1000) + '\n';
    other += QByteArray::number(i * 13 % 1000) + '\n';
  }
  TfrmCompare *w = open("huge.txt", same, same);
  QVERIFY(w);
  QCOMPARE(w->blockCount(), 0);
  TDiffControl *pane = w->pane1();
  pane->setCaret({0, 0});
  pane->selectAll();
  QSignalSpy done(w, &TfrmCompare::comparisonDone);
  pane->insertText(QString::fromLatin1(other.chopped(1)));
  // At once: one rough block, the panes aligned; then the worker's result.
  QCOMPARE(w->blockCount(), 1);
  QCOMPARE(pane->lines().size(), w->pane2()->lines().size());
  QVERIFY(w->isComparing());
  // Lines added and removed on both sides while the worker compares: its
  // result is for texts that are gone, so the texts of now are compared.
  QTest::keyClick(pane, Qt::Key_Return);
  w->pane2()->setCaret({10, 0});
  QTest::keyClick(w->pane2(), Qt::Key_Backspace);
  QTest::keyClick(w->pane2(), Qt::Key_Return);
  QTest::keyClick(w->pane2(), Qt::Key_Return);
  QTRY_VERIFY_WITH_TIMEOUT(!w->isComparing(), 60000);
  QVERIFY(w->blockCount() > 1);
  TDiff engine;
  QVERIFY(CompareLoadedFiles(*w->text(0), *w->text(1), {}, engine));
  QVERIFY(w->changes() == engine.Changes());
  QCOMPARE(paneRows(w->pane1()), expectedRows(w, 0));
  QCOMPARE(paneRows(w->pane2()), expectedRows(w, 1));
  for (int i = 0; i < 4; ++i)
    w->undo();
  QTRY_VERIFY_WITH_TIMEOUT(!w->isComparing(), 60000);
  QCOMPARE(QByteArray::fromStdString(w->text(0)->bytes()), other);
  // Undo gives the first text back, and no differences.
  w->undo();
  QTRY_VERIFY_WITH_TIMEOUT(!w->isComparing(), 60000);
  QCOMPARE(w->blockCount(), 0);
  QCOMPARE(QByteArray::fromStdString(w->text(0)->bytes()), same);
}

void TextEditingTest::unsavedEditsAreAskedAboutOnClose_data() {
  QTest::addColumn<int>("choice");
  QTest::addColumn<bool>("closes");
  QTest::addColumn<QByteArray>("onDisk");
  QTest::newRow("save") << 0 << true << QByteArray("one\nTWO\n");
  QTest::newRow("discard") << 1 << true << QByteArray("one\ntwo\n");
  QTest::newRow("cancel") << 2 << false << QByteArray("one\ntwo\n");
}

void TextEditingTest::unsavedEditsAreAskedAboutOnClose() {
  QFETCH(int, choice);
  QFETCH(bool, closes);
  QFETCH(QByteArray, onDisk);
  TfrmCompare *w = open("close.txt", "one\ntwo\n", "one\nTWO\n");
  QVERIFY(w);
  QPointer<TfrmCompare> alive(w);
  w->takeLeftBlockIntoRight(); // nothing current yet: nothing happens
  QVERIFY(!w->isModified(0));
  w->goToNextDifference();
  w->takeRightBlockIntoLeft();
  QVERIFY(w->isModified(0));
  sink_.choice = choice;
  w->close();
  QCOMPARE(sink_.messages.size(), 1);
  QCOMPARE(sink_.messages[0].first, MessageKind::Confirmation);
  QCOMPARE(sink_.messages[0].second, "Save the changes to\n" + dir() + "/left/close.txt?");
  QTest::qWait(1);
  QCOMPARE(alive.isNull(), closes);
  if (closes)
    window_.release();
  QCOMPARE(readBytes(dir() + "/left/close.txt"), onDisk);
}

void TextEditingTest::aFileChangedOnDiskWhileEditedIsTheUsersChoice() {
  TfrmCompare *w = open("disk.txt", "one\ntwo\n", "one\nTWO\n");
  QVERIFY(w);
  // Not edited: an activation simply reads the files again.
  uitest::writeFile(dir() + "/right/disk.txt", "one\nTWO\nthree\n", uitest::kBase + 10);
  QSignalSpy done(w, &TfrmCompare::comparisonDone);
  w->arrangePanes();
  QVERIFY(done.wait(10000));
  QCOMPARE(w->pane2()->lines().size(), std::size_t(3));

  w->goToNextDifference();
  w->takeRightBlockIntoLeft(); // left now "one\nTWO\n", unsaved
  uitest::writeFile(dir() + "/left/disk.txt", "changed elsewhere\n", uitest::kBase + 20);
  sink_.choice = 1; // keep my changes
  w->arrangePanes();
  QVERIFY(done.wait(10000)); // the right file, not edited, is read again
  QCOMPARE(sink_.messages.size(), 1);
  QVERIFY(sink_.messages[0].second.startsWith(dir() + "/left/disk.txt\nhas been changed on disk"));
  QCOMPARE(QByteArray::fromStdString(w->text(0)->bytes()), "one\nTWO\n");
  QVERIFY(w->isModified(0));
  // Asked once for that change, not again on every activation.
  w->arrangePanes();
  QVERIFY(done.wait(10000));
  QCOMPARE(sink_.messages.size(), 1);
  // Undo still works on the kept side.
  w->undo();
  QCOMPARE(QByteArray::fromStdString(w->text(0)->bytes()), "one\ntwo\n");
  w->redo();

  // Changed again; this time the disk wins.
  uitest::writeFile(dir() + "/left/disk.txt", "changed again\n", uitest::kBase + 30);
  sink_.choice = 0;
  w->arrangePanes();
  QVERIFY(done.wait(10000));
  QCOMPARE(sink_.messages.size(), 2);
  QCOMPARE(QByteArray::fromStdString(w->text(0)->bytes()), "changed again\n");
  QVERIFY(!w->isModified(0));
}

void TextEditingTest::patchOfTheWindowTurnsTheLeftFileIntoTheRight() {
  if (std::system("command -v patch >/dev/null 2>&1") != 0)
    QSKIP("patch is not installed");
  // Lone CRs, CR LFs and no final line break: patch splits lines at LF only.
  const QByteArray left = "keep\rold line\rkeep\r\nkeep\nkeep\nkeep\nkeep\nkeep\nkeep\ntail";
  const QByteArray right = "keep\rnew line\rkeep\r\nkeep\nkeep\nkeep\nkeep\nkeep\nkeep\ntail\rmore\r";
  TfrmCompare *w = open("p.txt", left, right);
  QVERIFY(w);
  QString title, filter;
  w->setReportFilePicker([&](QWidget *, const QString &t, const QString &f, const QString &) {
    title = t, filter = f;
    return dir() + "/p.patch";
  });
  w->toggleIgnoreCase(); // the patch is exact whatever the window ignores
  QTRY_VERIFY(!w->isComparing());
  w->saveAsPatch();
  QCOMPARE(title, QStringLiteral("Save as Patch"));
  QVERIFY(filter.startsWith("Patch files (*.patch"));
  const QString work = dir() + "/work";
  uitest::writeFile(work + "/left/p.txt", left.toStdString());
  const QString command = "cd '" + work + "' && patch -p0 -s < '" + dir() + "/p.patch' >/dev/null 2>&1";
  QCOMPARE(std::system(command.toLocal8Bit().constData()), 0);
  QCOMPARE(readBytes(work + "/left/p.txt"), right);

  // Files equal byte for byte: patch would refuse an empty patch, so none
  // is written and the user is told why.
  cleanup();
  QVERIFY(QFile::remove(dir() + "/p.patch"));
  w = open("same.txt", "a\rb\r", "a\rb\r");
  QVERIFY(w);
  w->setReportFilePicker([&](QWidget *, const QString &, const QString &, const QString &) { return dir() + "/p.patch"; });
  w->saveAsPatch();
  QVERIFY(!QFile::exists(dir() + "/p.patch"));
  QCOMPARE(sink_.messages.size(), 1);
  QVERIFY(sink_.messages[0].second.contains("no difference to save as a patch"));
}

BRISVANE_UI_TEST_MAIN(TextEditingTest)
#include "TextEditingTest.moc"

void TextEditingTest::undoStepsOutliveASaveButNotOtherContentsReadFromDisk() {
  TfrmCompare *w = open("history.txt", "one\ntwo\n", "one\nTWO\n");
  QVERIFY(w);
  w->goToNextDifference();
  w->takeRightBlockIntoLeft();
  w->pane1()->setFocus();
  w->save();
  QCOMPARE(readBytes(dir() + "/left/history.txt"), "one\nTWO\n");
  // The activation reads the saved file again: the same bytes, so the step
  // can still be undone (and the file is then edited again).
  QSignalSpy done(w, &TfrmCompare::comparisonDone);
  w->arrangePanes();
  QVERIFY(done.wait(10000));
  QAction *undo = w->findChild<QAction *>("Undo1");
  QVERIFY(undo->isEnabled());
  w->undo();
  QCOMPARE(QByteArray::fromStdString(w->text(0)->bytes()), "one\ntwo\n");
  QVERIFY(w->isModified(0));
  w->redo();
  QVERIFY(!w->isModified(0));
  QVERIFY(w->statusBar()->currentMessage().isEmpty());

  // Changed elsewhere after the save: the new contents replace the side,
  // whose steps belonged to the text that is gone; the user is told.
  uitest::writeFile(dir() + "/left/history.txt", "other\n", uitest::kBase + 40);
  w->arrangePanes();
  QVERIFY(done.wait(10000));
  QCOMPARE(QByteArray::fromStdString(w->text(0)->bytes()), "other\n");
  QVERIFY(!undo->isEnabled());
  QVERIFY(w->statusBar()->currentMessage().contains("undo history cleared for " + dir() + "/left/history.txt"));
  QVERIFY(sink_.messages.isEmpty());
}

void TextEditingTest::wordMovesAndClicksSelectWordsAndLines() {
  TfrmCompare *w = open("words.txt", "  int count_1 = f(x);\nnext line\n", "other\n");
  QVERIFY(w);
  TDiffControl *pane = w->pane1();
  struct Move {
    int from;
    Qt::Key key;
    int line, column;
  } moves[] = {
      {0, Qt::Key_Right, 0, 2},   // over the leading blanks
      {2, Qt::Key_Right, 0, 6},   // over "int " to the next word
      {6, Qt::Key_Right, 0, 14},  // underscores and digits belong to the word
      {14, Qt::Key_Right, 0, 16}, // other marks make a run of their own
      {17, Qt::Key_Right, 0, 18},
      {21, Qt::Key_Right, 1, 0},  // past the end of the line to the next
      {16, Qt::Key_Left, 0, 14},
      {13, Qt::Key_Left, 0, 6},
      {2, Qt::Key_Left, 0, 0},
      {0, Qt::Key_Left, 0, 0},    // nothing before the first line
  };
  for (const Move &m : moves) {
    pane->setCaret({0, m.from});
    QTest::keyClick(pane, m.key, Qt::ControlModifier);
    QCOMPARE(pane->caret(), (TextPosition{std::size_t(m.line), m.column}));
  }
  pane->setCaret({0, 2});
  QTest::keyClick(pane, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(pane, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(pane->selectedText(), QStringLiteral("int count_1 "));
  pane->setCaret({0, 13});
  QTest::keyClick(pane, Qt::Key_Backspace, Qt::ControlModifier);
  QCOMPARE(QByteArray::fromStdString(w->text(0)->bytes()), "  int  = f(x);\nnext line\n");
  w->undo();

  // A double click selects the word under the pointer, a third click soon
  // after at the same place the line with its break; a later click only
  // puts the caret.
  const QPoint word = charPoint(pane, 0, 8);
  mouseAt(pane, QEvent::MouseButtonPress, word, 1000);
  mouseAt(pane, QEvent::MouseButtonRelease, word, 1010);
  mouseAt(pane, QEvent::MouseButtonDblClick, word, 1100);
  mouseAt(pane, QEvent::MouseButtonRelease, word, 1110);
  QCOMPARE(pane->selectedText(), QStringLiteral("count_1"));
  mouseAt(pane, QEvent::MouseButtonPress, word, 1200);
  mouseAt(pane, QEvent::MouseButtonRelease, word, 1210);
  QCOMPARE(pane->selectedText(), QStringLiteral("  int count_1 = f(x);\n"));
  mouseAt(pane, QEvent::MouseButtonPress, word, 9000);
  mouseAt(pane, QEvent::MouseButtonRelease, word, 9010);
  QVERIFY(!pane->hasSelection());
}

void TextEditingTest::undoingATakenBlockKeepsItInView() {
  QByteArray left, right;
  for (int i = 0; i < 300; ++i) {
    left += "line " + QByteArray::number(i) + '\n';
    right += (i == 250 ? "changed " : "line ") + QByteArray::number(i) + '\n';
  }
  TfrmCompare *w = open("far.txt", left, right);
  QVERIFY(w);
  w->goToNextDifference();
  const auto shows = [w](int row) {
    return row >= w->pane2()->topLine() && row < w->pane2()->topLine() + w->pane2()->visibleRows();
  };
  QVERIFY(shows(250));
  w->takeLeftBlockIntoRight();
  w->undo();
  QVERIFY(shows(250));
  QVERIFY(!w->pane2()->hasCaret());
  QCOMPARE(w->pane1()->topLine(), w->pane2()->topLine());
  w->redo();
  QVERIFY(shows(250));
  QCOMPARE(QByteArray::fromStdString(w->text(1)->bytes()), left);
}
