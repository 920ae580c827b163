// The content commands of the grid driven through the real main window on
// a small comparison: Check Content, Text File Compare with its window, the
// version window with printing to PDF, and the image viewer.
#include <QtTest>

#include <QComboBox>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextEdit>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <thread>

#include "UiTestFiles.h"
#include "UiTestMain.h"
#include "engine/GridLayout.h"
#include "ui/commands/ContentCommands.h"
#include "ui/commands/ContentJobs.h"
#include "ui/main/GridModel.h"
#include "ui/main/GridView.h"
#include "ui/content/ImagePane.h"
#include "ui/widgets/MessageSink.h"
#include "ui/content/PictureLoad.h"
#include "ui/content/TDiffControl.h"
#include "ui/content/TfrmCompare.h"
#include "ui/content/TfrmImageView.h"
#include "ui/main/TfrmMain.h"
#include "ui/content/TfrmVersion.h"

using namespace brisvane;
using uitest::RecordingSink;

namespace {

// Creates the parent folders and truncates any earlier file. A failed open is recorded as a test
// failure, but it only returns from this helper.
void writeBytes(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

QByteArray numberedLines(int count, int changedLine = 0) {
  QByteArray text;
  text.reserve(count * 12);
  for (int i = 1; i <= count; ++i)
    text += (i == changedLine ? "changed " : "line ") + QByteArray::number(i) + '\n';
  return text;
}

// Row r of a pane as "number:kind", the way the assertions read.
QStringList paneRows(const TDiffControl *pane) {
  QStringList rows;
  for (std::size_t r = 0; r < pane->lines().size(); ++r)
    rows << QStringLiteral("%1:%2").arg(pane->lines().number(r)).arg(pane->lines().kind(r));
  return rows;
}

QColor rowColour(TDiffControl *pane, int row) {
  // Grabs the visible pane and reads a pixel 3 pixels in from the right edge, at the middle of the
  // row under a 2-pixel top offset, so the colour is the row's background away from any text.
  const QImage shot = pane->viewport()->grab().toImage();
  return shot.pixelColor(shot.width() - 3, 2 + row * pane->lineHeight() + pane->lineHeight() / 2);
}

} // namespace

// One window and one comparison of the content trees serve every test; cleanup() waits for running
// content jobs, deletes compare windows left open and clears the recorded messages, so each test
// counts only its own.
class ContentWindowsTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void cleanup();

  void checkContentTellsIdenticalDifferentOrUnreadable_data();
  void checkContentTellsIdenticalDifferentOrUnreadable();
  void textCompareRefusesWithoutOpening_data();
  void textCompareRefusesWithoutOpening();
  void textCompareShowsBlocksInColour();
  void differencesOnlyAndIgnoreOptionsCompareAgain();
  void differenceReportIsWritten();
  void activationReadsTheFilesAgain();
  void unreadableFileIsNamedAndPanesEmptied();
  void largeFileGutterThumbScalingAndCoupledScrolling();
  void requestsDuringAComparisonWaitAndCloseCancels();
  void versionWindowShowsBothFiles();
  void versionWindowPrintsToPdf();
  void imageViewerShowsQualifyingSides_data();
  void imageViewerShowsQualifyingSides();
  void imageViewerNeverOpensAFifo();
  void hugeImageIsDecodedScaledWhileTheWindowPaints();

private:
  void selectRow(const QString &name);
  TfrmCompare *openCompare(const QString &name);
  QString leftPath(const QString &name) const { return left_ + "/" + name; }
  QString rightPath(const QString &name) const { return right_ + "/" + name; }

  QString left_, right_;
  std::unique_ptr<TfrmMain> window_;
  RecordingSink sink_;
};

// Builds one pair per case under test: equal, empty, differing only at the end, binary with a NUL,
// a vertical tab, a form feed, edited text, letter case and blanks, a large file, a one-sided
// file, version resources, pictures, FIFOs and a non-picture.
void ContentWindowsTest::initTestCase() {
  const QString root = QDir::tempPath() + QStringLiteral("/content");
  left_ = root + "/left";
  right_ = root + "/right";
  writeBytes(leftPath("same.txt"), "one\ntwo\n");
  writeBytes(rightPath("same.txt"), "one\ntwo\n");
  writeBytes(leftPath("lastbyte.bin"), QByteArray(65521 * 2, 'q'));
  writeBytes(rightPath("lastbyte.bin"), QByteArray(65521 * 2 - 1, 'q') + 'r');
  writeBytes(leftPath("empty.txt"), "");
  writeBytes(rightPath("empty.txt"), "");
  writeBytes(leftPath("binary.dat"), QByteArray("text") + '\0' + "more");
  writeBytes(rightPath("binary.dat"), QByteArray("text") + '\0' + "less");
  writeBytes(leftPath("vtab.txt"), "a\vb\n");
  writeBytes(rightPath("vtab.txt"), "a\vc\n");
  writeBytes(leftPath("gone.txt"), "here\n");
  writeBytes(rightPath("gone.txt"), "there\n");
  writeBytes(leftPath("text.txt"), "alpha\nbravo\ncharlie\ndelta\necho\nfoxtrot\ngolf\nhotel\nindia\n");
  // Against the left: bravo, charlie and delta modified, two lines added after echo, golf deleted.
  writeBytes(rightPath("text.txt"), "alpha\nBRAVO\nCHARLIE\nDELTA\necho\nnew 1\nnew 2\nfoxtrot\nhotel\nindia\n");
  writeBytes(leftPath("case.txt"), "Hello World\nsame\n");
  writeBytes(rightPath("case.txt"), "hello  world\nsame\n");
  writeBytes(leftPath("big.txt"), numberedLines(100000));
  writeBytes(rightPath("big.txt"), numberedLines(100000, 50000));
  writeBytes(leftPath("lonely.exe"), "MZ but no more\n");
  for (const QString &side : {left_, right_})
    writeBytes(side + "/formfeed.txt", side == left_ ? "page 1\fpage 2\n" : "page 1\fpage 3\n");

  // BRISVANE_TOOLS_FIXTURES names the fixture folder; the left prog.exe carries full version data,
  // the right one only a company name.
  const QString fixtures = QStringLiteral(BRISVANE_TOOLS_FIXTURES);
  QVERIFY(QFile::copy(fixtures + "/version_full.exe", leftPath("prog.exe")));
  QVERIFY(QFile::copy(fixtures + "/version_company_only.dll", rightPath("prog.exe")));

  QImage small(100, 100, QImage::Format_RGB32);
  small.fill(Qt::red);
  QVERIFY(small.save(leftPath("pic.png")));
  // 4000 x 3000, larger than any pane, so the viewer has to scale it; its 4:3 ratio is checked in
  // imageViewerShowsQualifyingSides.
  QImage wide(4000, 3000, QImage::Format_RGB32);
  wide.fill(Qt::blue);
  QVERIFY(wide.save(rightPath("pic.png")));
  QVERIFY(small.save(leftPath("photo.JPG"), "JPEG"));
  QVERIFY(small.save(leftPath("shot.jpe"), "JPEG"));
  QVERIFY(small.save(rightPath("shot.jpe"), "JPEG"));
  writeBytes(leftPath("broken.gif"), "GIF89a but nothing after it");
  // Qt writes no GIF: the smallest valid one, a single pixel.
  writeBytes(rightPath("broken.gif"), QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000"
                                                          "010001000002024401003b"));
  // FIFOs named like pictures: opening one for reading waits for a writer.
  for (const QString &fifo : {leftPath("pipe.png"), rightPath("pipe.png")})
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // Both sides exist, but the viewer rejects the kind, as the "not a picture" row expects.
  writeBytes(leftPath("doc.tif"), "II*\0");
  writeBytes(rightPath("doc.tif"), "II*\0");

  window_ = std::make_unique<TfrmMain>();
  window_->setMessageSink(&sink_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  window_->findChild<QComboBox *>(QStringLiteral("cboDir1"))->setEditText(left_);
  window_->findChild<QComboBox *>(QStringLiteral("cboDir2"))->setEditText(right_);
  QSignalSpy finished(window_.get(), &TfrmMain::comparisonFinished);
  window_->runCommands().RunComparison();
  if (window_->isRunning())
    QVERIFY(finished.wait(20000));
  // More than ten rows shows that the pairs above reached the grid.
  QVERIFY(window_->gridModel()->rowCount() > 10);
}

void ContentWindowsTest::cleanup() {
  // Waits until no content job runs, so a late result cannot land in the next test's cleared sink.
  QTRY_VERIFY(!window_->contentCommands().contentJobs().busy());
  for (TfrmCompare *w : window_->findChildren<TfrmCompare *>())
    delete w;
  sink_.messages.clear();
}

// Matches a name on either side, so rows with one file such as lonely.exe are found too, and makes
// that row current; QFAIL if no row has it.
void ContentWindowsTest::selectRow(const QString &name) {
  GridModel *model = window_->gridModel();
  for (int r = 0; r < model->rowCount(); ++r) {
    if (model->cellString(r, col::LeftName) == name || model->cellString(r, col::RightName) == name) {
      window_->grid()->setCurrentIndex(model->index(r, col::LeftName));
      return;
    }
  }
  QFAIL(qPrintable("no row " + name));
}

// Starts Text File Compare on the row, waits up to 10 s for a visible compare window whose first
// file is this row's left file, then up to 30 s for its comparison to finish with rows in the
// panes; a timeout returns null, which the caller's QVERIFY turns into a failure.
TfrmCompare *ContentWindowsTest::openCompare(const QString &name) {
  selectRow(name);
  window_->contentCommands().compareTextOfCurrentRow();
  TfrmCompare *compare = nullptr;
  const auto opened = [&] {
    for (TfrmCompare *w : window_->findChildren<TfrmCompare *>())
      if (w->File1Path() == leftPath(name).toStdString() && w->isVisible())
        compare = w;
    return compare != nullptr;
  };
  if (!QTest::qWaitFor(opened, 10000))
    return nullptr;
  if (!QTest::qWaitFor([&] { return !compare->isComparing() && compare->pane1()->lines().size() > 0; }, 30000))
    return nullptr;
  return compare;
}

void ContentWindowsTest::checkContentTellsIdenticalDifferentOrUnreadable_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("message");
  const int info = static_cast<int>(MessageKind::Information);
  // Each message is the "CRC Result: " line, a CRLF and the verdict.
  QTest::newRow("equal") << "same.txt" << info << "CRC Result: \r\nFiles same.txt are identical";
  QTest::newRow("empty") << "empty.txt" << info << "CRC Result: \r\nFiles empty.txt are identical";
  QTest::newRow("last byte of whole blocks") << "lastbyte.bin" << info << "CRC Result: \r\nFiles lastbyte.bin are different";
  QTest::newRow("binary, different") << "binary.dat" << info << "CRC Result: \r\nFiles binary.dat are different";
  // A row with one file has nothing to compare, and says so.
  QTest::newRow("one side only") << "lonely.exe" << static_cast<int>(MessageKind::Error)
                                 << "CRC Result: \r\nlonely.exe is on the left side only: there is no right file "
                                    "to compare it with";
}

// Exactly one message is expected: the second request made while the first job runs must not add
// one.
void ContentWindowsTest::checkContentTellsIdenticalDifferentOrUnreadable() {
  QFETCH(QString, name);
  QFETCH(int, kind);
  QFETCH(QString, message);
  selectRow(name);
  QSignalSpy done(&window_->contentCommands().contentJobs(), &ContentJobs::finished);
  window_->contentCommands().checkContentOfCurrentRow();
  // No job runs for a one-sided row, so finished would never come and the wait is skipped.
  if (name != "lonely.exe") { // that one runs no job
    QVERIFY(window_->contentCommands().contentJobs().busy());
    window_->contentCommands().checkContentOfCurrentRow(); // refused while the first one runs
    QVERIFY(done.wait(10000));
  }
  QCOMPARE(sink_.messages.size(), 1);
  QCOMPARE(static_cast<int>(sink_.messages[0].first), kind);
  QCOMPARE(sink_.messages[0].second, message);
}

void ContentWindowsTest::textCompareRefusesWithoutOpening_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("message");
  QTest::newRow("identical") << "same.txt" << "Files same.txt are identical";
  QTest::newRow("NUL byte") << "binary.dat" << "Files are binary - text file comparison cannot be done";
  QTest::newRow("vertical tab") << "vtab.txt" << "Files are binary - text file comparison cannot be done";
}

void ContentWindowsTest::textCompareRefusesWithoutOpening() {
  QFETCH(QString, name);
  QFETCH(QString, message);
  selectRow(name);
  QSignalSpy done(&window_->contentCommands().contentJobs(), &ContentJobs::finished);
  // Each refusal ends the background job with one message; findChild shows that no compare window
  // was created.
  window_->contentCommands().compareTextOfCurrentRow();
  QVERIFY(done.wait(10000));
  QCOMPARE(sink_.messages.size(), 1);
  QCOMPARE(sink_.messages[0].second, message);
  QVERIFY(!window_->findChild<TfrmCompare *>());
}

void ContentWindowsTest::textCompareShowsBlocksInColour() {
  TfrmCompare *w = openCompare("text.txt");
  QVERIFY(w);
  QCOMPARE(w->windowTitle(), QStringLiteral(" Text File Comparison"));
  QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
  QCOMPARE(w->findChild<QLabel *>("pnlFilename1")->text(), leftPath("text.txt"));
  QCOMPARE(w->findChild<QLabel *>("pnlFilename2")->text(), rightPath("text.txt"));
  // Three modified lines, two added after "echo", "golf" deleted; a
  // placeholder (number 0) faces each added and deleted line.
  QCOMPARE(paneRows(w->pane1()), QStringList({"1:0", "2:3", "3:3", "4:3", "5:0", "0:1", "0:1", "6:0", "7:2", "8:0", "9:0"}));
  QCOMPARE(paneRows(w->pane2()), QStringList({"1:0", "2:3", "3:3", "4:3", "5:0", "6:1", "7:1", "8:0", "0:2", "9:0", "10:0"}));
  QCOMPARE(w->pane2()->lines().text(5), std::string_view("new 1"));
  QCOMPARE(w->pane1()->lines().text(5), std::string_view());

  const QColor white(255, 255, 255), lime(0, 255, 0), aqua(0, 255, 255), yellow(255, 255, 0);
  // Sampled rows: 1 is modified (lime on both sides), 5 is added (white left, aqua right), 8 is
  // deleted (yellow left, white right).
  for (auto [row, left, right] : {std::tuple{1, lime, lime}, std::tuple{5, white, aqua}, std::tuple{8, yellow, white}}) {
    QCOMPARE(rowColour(w->pane1(), row), left);
    QCOMPARE(rowColour(w->pane2(), row), right);
  }
  w->pane2()->setFocus();
  const QImage shot = w->pane1()->viewport()->grab().toImage();
  // Focus is on the right pane, so the left gutter shows its unfocused grey with a darker edge at
  // its last column; once clicked, it turns 217 grey.
  QCOMPARE(shot.pixelColor(1, 5), QColor(192, 192, 192)); // gutter without focus
  QCOMPARE(shot.pixelColor(w->pane1()->gutterWidth() - 1, 5), QColor(128, 128, 128));
  QCOMPARE(w->findChild<QLabel *>("pnlAdded")->palette().color(QPalette::Window), aqua);
  QCOMPARE(w->findChild<QLabel *>("pnlDeleted")->text(), QStringLiteral("Deleted"));

  // Fewer rows than fit: the pane cannot scroll down.
  QTest::mouseClick(w->pane1()->viewport(), Qt::LeftButton);
  QVERIFY(w->pane1()->hasFocus());
  QTest::keyClick(w->pane1(), Qt::Key_Down);
  QTest::keyClick(w->pane1(), Qt::Key_PageDown);
  QCOMPARE(w->pane1()->topLine(), 0);
  QCOMPARE(w->pane1()->viewport()->grab().toImage().pixelColor(1, 5), QColor(217, 217, 217));
}

void ContentWindowsTest::differencesOnlyAndIgnoreOptionsCompareAgain() {
  TfrmCompare *w = openCompare("text.txt");
  QVERIFY(w);
  QSignalSpy done(w, &TfrmCompare::comparisonDone);
  // Switching to differences only compares again; only the rows with a kind other than 0 remain,
  // still aligned with each other.
  w->toggleDifferencesOnly();
  QVERIFY(done.wait(10000));
  QCOMPARE(paneRows(w->pane1()), QStringList({"2:3", "3:3", "4:3", "0:1", "0:1", "7:2"}));
  QCOMPARE(paneRows(w->pane2()), QStringList({"2:3", "3:3", "4:3", "6:1", "7:1", "0:2"}));
  w->close();

  w = openCompare("case.txt");
  QVERIFY(w);
  // One spy serves all three comparisons, because wait() returns on each new emission.
  QSignalSpy again(w, &TfrmCompare::comparisonDone);
  // "Hello World" against "hello  world": the case differs and the right side has two blanks, so
  // ignoring one of them alone still leaves the line modified.
  QCOMPARE(paneRows(w->pane1()), QStringList({"1:3", "2:0"}));
  w->toggleIgnoreCase(); // the blanks still differ
  QVERIFY(again.wait(10000));
  QCOMPARE(paneRows(w->pane1()), QStringList({"1:3", "2:0"}));
  w->toggleIgnoreBlanks();
  QVERIFY(again.wait(10000));
  QCOMPARE(paneRows(w->pane1()), QStringList({"1:0", "2:0"}));
  QCOMPARE(paneRows(w->pane2()), QStringList({"1:0", "2:0"}));
  w->toggleIgnoreCase(); // the letter case differs again
  QVERIFY(again.wait(10000));
  QCOMPARE(paneRows(w->pane2()), QStringList({"1:3", "2:0"}));
}

void ContentWindowsTest::differenceReportIsWritten() {
  TfrmCompare *w = openCompare("text.txt");
  QVERIFY(w);
  QString proposed, title, filter;
  const QString out = QDir::tempPath() + "/report.txt";
  // The fake picker records the title, filter and proposed name it is given and always returns
  // out.
  w->setReportFilePicker([&](QWidget *, const QString &t, const QString &f, const QString &p) {
    title = t, filter = f, proposed = p;
    return out;
  });
  w->toggleDifferencesOnly(); // the report ignores it
  QTRY_VERIFY(!w->isComparing());
  w->saveDifferenceReport();
  QCOMPARE(title, QStringLiteral("Save Difference Report As"));
  QCOMPARE(filter, QStringLiteral("Text files (*.txt)"));
  QCOMPARE(proposed, QStringLiteral("Difference Report for text.txt.txt"));
  QFile file(out);
  QVERIFY(file.open(QIODevice::ReadOnly));
  // Each differing line appears with its file and line number, a modified line as the pair from
  // files 1 and 2, and every block ends with a blank line; the differences-only view does not
  // change this.
  QCOMPARE(QString::fromUtf8(file.readAll()),
           "Difference Report\r\nFile 1: " + leftPath("text.txt") + "\r\nFile 2: " + rightPath("text.txt") +
               "\r\n\r\nFile   Line\r\n"
               "   1      2  bravo\r\n   2      2  BRAVO\r\n\r\n"
               "   1      3  charlie\r\n   2      3  CHARLIE\r\n\r\n"
               "   1      4  delta\r\n   2      4  DELTA\r\n\r\n"
               "   2      6  new 1\r\n\r\n   2      7  new 2\r\n\r\n"
               "   1      7  golf\r\n\r\n");

  // A folder in the way: the failure is reported, nothing is claimed written.
  QDir().mkpath(QDir::tempPath() + "/taken.txt");
  w->setReportFilePicker([](QWidget *, const QString &, const QString &, const QString &) {
    return QDir::tempPath() + "/taken.txt";
  });
  w->saveDifferenceReport();
  QCOMPARE(sink_.messages.size(), 1);
  QVERIFY(sink_.messages[0].second.contains("could not be written"));
}

void ContentWindowsTest::activationReadsTheFilesAgain() {
  // Unlike the vertical tab in vtab.txt, a form feed keeps the file comparable.
  TfrmCompare *w = openCompare("formfeed.txt"); // a form feed is text
  QVERIFY(w);
  QCOMPARE(paneRows(w->pane2()), QStringList({"1:3"}));
  writeBytes(rightPath("formfeed.txt"), "page 1\fpage 2\nadded\n");
  QSignalSpy done(w, &TfrmCompare::comparisonDone);
  // Activating the window reads both files again and compares them once more, so the appended line
  // shows up as added.
  w->arrangePanes();
  QVERIFY(done.wait(10000));
  QCOMPARE(paneRows(w->pane2()), QStringList({"1:0", "2:1"}));
  // The right file gets its first contents back.
  writeBytes(rightPath("formfeed.txt"), "page 1\fpage 3\n");
}

// Moves the right file away and activates the window again: both panes empty, and the error names
// only the file that failed.
void ContentWindowsTest::unreadableFileIsNamedAndPanesEmptied() {
  TfrmCompare *w = openCompare("gone.txt");
  QVERIFY(w);
  QVERIFY(QFile::rename(rightPath("gone.txt"), rightPath("gone.moved")));
  QSignalSpy done(w, &TfrmCompare::comparisonDone);
  w->arrangePanes();
  QVERIFY(done.wait(10000));
  QCOMPARE(w->pane1()->lines().size(), std::size_t(0));
  // QTRY because the box may arrive after comparisonDone.
  QTRY_COMPARE(sink_.messages.size(), 1);
  QCOMPARE(sink_.messages[0].first, MessageKind::Error);
  QVERIFY(sink_.messages[0].second.contains(rightPath("gone.txt") + ": No such file or directory"));
  QVERIFY(!sink_.messages[0].second.contains(leftPath("gone.txt")));
  // The same failure on the next activation is not boxed again.
  w->arrangePanes();
  QVERIFY(done.wait(10000));
  // Gives a late second box time to arrive before the count is checked; only the status bar
  // repeats the failure.
  QTest::qWait(50);
  QCOMPARE(sink_.messages.size(), 1);
  QVERIFY(w->statusBar()->currentMessage().contains(rightPath("gone.txt")));

  // Check Content on the same row says so too, never "identical".
  QVERIFY(QFile::rename(leftPath("gone.txt"), leftPath("gone.moved")));
  selectRow("gone.txt");
  QSignalSpy checked(&window_->contentCommands().contentJobs(), &ContentJobs::finished);
  window_->contentCommands().checkContentOfCurrentRow();
  QVERIFY(checked.wait(10000));
  QCOMPARE(sink_.messages.last().second, "CRC Result: \r\nThe left file " + leftPath("gone.txt") +
                                             " could not be read: No such file or directory\r\nThe right file " +
                                             rightPath("gone.txt") + " could not be read: No such file or directory");
  // Both files get their names back so the row is whole for later tests.
  QVERIFY(QFile::rename(leftPath("gone.moved"), leftPath("gone.txt")));
  QVERIFY(QFile::rename(rightPath("gone.moved"), rightPath("gone.txt")));
}

void ContentWindowsTest::largeFileGutterThumbScalingAndCoupledScrolling() {
  TfrmCompare *w = openCompare("big.txt");
  QVERIFY(w);
  TDiffControl *one = w->pane1(), *two = w->pane2();
  QCOMPARE(one->lines().size(), std::size_t(100000));
  QCOMPARE(one->lines().kind(49999), 3);
  QCOMPARE(one->digitCount(), 6); // 100,000 lines: 000001 .. 100000
  QCOMPARE(one->gutterWidth(), QFontMetrics(one->font()).horizontalAdvance('0') * 6 + 10);

  // 99,999 halved twice fits 32766: a thumb position stands for 4 lines.
  const int visible = one->visibleRows();
  QCOMPARE(one->verticalShift(), 2);
  QCOMPARE(one->verticalScrollBar()->maximum(), (100000 - visible) >> 2);
  QScrollBar *bar = one->verticalScrollBar();
  bar->setSliderDown(true);
  bar->setSliderPosition(1000);
  bar->setSliderDown(false);
  QCOMPARE(one->topLine(), 4000);
  QCOMPARE(two->topLine(), 4000);

  // Keys in the right pane move the left one too.
  two->setFocus();
  // Each key moves both panes: Down +1, PageDown + visible, Up -1, End to the last full page, Down
  // held there, Home to 0, Up held at 0.
  for (auto [key, top] : {std::pair{Qt::Key_Down, 4001}, std::pair{Qt::Key_PageDown, 4001 + visible},
                          std::pair{Qt::Key_Up, 4000 + visible}, std::pair{Qt::Key_End, 100000 - visible},
                          std::pair{Qt::Key_Down, 100000 - visible}, std::pair{Qt::Key_Home, 0},
                          std::pair{Qt::Key_Up, 0}}) {
    QTest::keyClick(two, key);
    QCOMPARE(two->topLine(), top);
    QCOMPARE(one->topLine(), top);
  }
  QTest::keyClick(two, Qt::Key_Right);
  // One Right key scrolls both panes one character width.
  QCOMPARE(one->horzOffset(), two->charWidth());
  two->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  // The widest offset is 256 character widths less 1 and less the viewport width, in both panes.
  QCOMPARE(two->horzOffset(), two->charWidth() * 256 - 1 - two->viewport()->width());
  QCOMPARE(one->horzOffset(), two->horzOffset());
  // A page step on the left bar from the top moves the right pane by visible rows too.
  one->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  QCOMPARE(two->topLine(), visible);
  // Set from code: clamped, and the other pane is left alone.
  one->setTopLine(1 << 30);
  QCOMPARE(one->topLine(), 100000 - visible);
  QCOMPARE(two->topLine(), visible);
}

// Numbers i*7 % 1000 and i*13 % 1000 over 5000 lines share values only in scattered places, which
// keeps the comparison running long enough to send requests while it works.
void ContentWindowsTest::requestsDuringAComparisonWaitAndCloseCancels() {
  // Few common lines in many places: a comparison that takes a while.
  QByteArray a, b;
  for (int i = 0; i < 5000; ++i) {
    a += QByteArray::number(i * 7 % 1000) + '\n';
    b += QByteArray::number(i * 13 % 1000) + '\n';
  }
  writeBytes(leftPath("slow.txt"), a);
  writeBytes(rightPath("slow.txt"), b);
  auto *w = new TfrmCompare(leftPath("slow.txt").toStdString(), rightPath("slow.txt").toStdString(), window_.get());
  w->setMessageSink(&sink_);
  QSignalSpy done(w, &TfrmCompare::comparisonDone);
  w->arrangePanes();
  QVERIFY(w->isComparing());
  // A second activation and a toggle while comparing are held back and end, together with the
  // first request, in a single result with the toggle applied.
  w->arrangePanes();
  w->toggleIgnoreCase();
  QVERIFY(done.wait(60000));
  QCOMPARE(done.size(), 1); // all requests ended in one result
  QVERIFY(!w->isComparing());
  QVERIFY(w->findChild<QAction *>("mnuIgnoreCase")->isChecked());
  QCOMPARE(w->pane1()->lines().size(), w->pane2()->lines().size());

  // QPointer turns null once the window is deleted, which shows that closing it during a
  // comparison gets rid of it.
  QPointer<TfrmCompare> closing(w);
  w->arrangePanes();
  QVERIFY(w->isComparing());
  w->close(); // cancels and waits for the worker
  QTRY_VERIFY(closing.isNull());
  QVERIFY(sink_.messages.isEmpty());
}

void ContentWindowsTest::versionWindowShowsBothFiles() {
  // Expected text per row: both files with '\n' lines and one empty line between them, where the
  // right file has only a company name; the one-sided row ends with a blank line; the FIFO pair
  // gives a reason for each side.
  for (auto [name, expected] :
       {std::pair{QStringLiteral("prog.exe"),
                  "File: " + leftPath("prog.exe") +
                      "\nCompany Name: Holtmere Test Works\nFile Description: Fixture program\nFile Version: 1.2.3.4\n"
                      "Internal Name: fixture\nLegal Copyright: \u00a9 2024 Holtmere \u2603 \U0001F600\n"
                      "Product Name: Fixture Suite\nProduct Version: 1.2\n\nFile: " +
                      rightPath("prog.exe") +
                      "\nCompany Name: Only Company Ltd\nFile Description: \nFile Version: \nInternal Name: \n"
                      "Legal Copyright: \nProduct Name: \nProduct Version: "},
        std::pair{QStringLiteral("lonely.exe"),
                  "File: " + leftPath("lonely.exe") + "\nNo version information available for this file\n\n"},
        // Read on a worker: a FIFO is never opened, and says why.
        std::pair{QStringLiteral("pipe.png"),
                  "File: " + leftPath("pipe.png") + "\nThe file could not be read: Not a regular file\n\nFile: " +
                      rightPath("pipe.png") + "\nThe file could not be read: Not a regular file"}}) {
    selectRow(name);
    QString shown, title;
    // The poll runs every 5 ms while the request is handled, because the modal window opens only
    // after the background read; it copies the title and text, then Escape closes the window.
    QTimer poll; // the window opens once the files have been read
    connect(&poll, &QTimer::timeout, [&] {
      auto *dialog = qobject_cast<TfrmVersion *>(QApplication::activeModalWidget());
      if (!dialog)
        return;
      title = dialog->windowTitle();
      shown = dialog->text();
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    poll.start(5);
    window_->contentCommands().showVersionsOfCurrentRow();
    QTRY_VERIFY(!title.isEmpty());
    QCOMPARE(title, QStringLiteral("Version Information"));
    QCOMPARE(shown, expected);
  }
}

void ContentWindowsTest::versionWindowPrintsToPdf() {
  const QString longLine = "Legal Copyright: " + QString("word ").repeated(40);
  // CRLF line ends and padded values go in; the long line wraps when shown.
  TfrmVersion dialog("File: /x/prog.exe\r\nCompany Name:   Padded  \r\n" + longLine);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  const QStringList lines = dialog.displayedLines();
  QVERIFY(lines.size() > 3); // the long line wraps into several
  const QString pdf = QDir::tempPath() + "/version.pdf";
  QMarginsF margins;
  // The set-up sends the output to a PDF and records the page margins, in points, to check the
  // left edge.
  dialog.setPrinterSetup([&](QWidget *, QPrinter &printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    margins = printer.pageLayout().margins(QPageLayout::Point);
    return true;
  });
  dialog.findChild<QPushButton *>("cmdPrint")->click();

  QProcess tool;
  tool.start("pdftotext", {"-bbox", pdf, "-"});
  QVERIFY(tool.waitForFinished(20000));
  const QString html = QString::fromUtf8(tool.readAllStandardOutput());
  // Words with their top edges, in points.
  QList<QPair<QString, double>> words;
  double firstLeft = -1;
  // pdftotext -bbox writes each word with its box; this keeps each word's text and top edge, and
  // the left edge of the first word.
  static const QRegularExpression wordPattern(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re");
  for (auto it = wordPattern.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (firstLeft < 0)
      firstLeft = m.captured(1).toDouble();
    words.append({m.captured(3), m.captured(2).toDouble()});
  }
  QVERIFY(words.size() > 40);
  QCOMPARE(words[0].first, QStringLiteral("Version"));
  // Text starts half an inch (36 points) inside the left margin.
  QVERIFY(qAbs(firstLeft - (margins.left() + 36)) < 2);
  // Lines a seventh of an inch apart, the first a quarter inch under the title.
  QList<double> tops;
  // A new line begins when the top edge moves by more than 1 point; the title adds one line to the
  // displayed ones.
  for (const auto &w : words)
    if (tops.isEmpty() || w.second - tops.last() > 1)
      tops.append(w.second);
  QCOMPARE(tops.size(), lines.size() + 1);
  // 18 points (a quarter inch) from the title to the first line, then 72/7, about 10.29 points,
  // between lines.
  QVERIFY(qAbs(tops[1] - tops[0] - 18) < 0.5);
  for (int i = 2; i < tops.size(); ++i)
    QVERIFY(qAbs(tops[i] - tops[i - 1] - 72.0 / 7) < 0.5);
  QProcess layout;
  layout.start("pdftotext", {"-layout", pdf, "-"});
  QVERIFY(layout.waitForFinished(20000));
  const QString text = QString::fromUtf8(layout.readAllStandardOutput());
  QVERIFY(text.contains("Company Name: Padded\n")); // outer blanks removed
  QVERIFY(text.contains("File: /x/prog.exe"));
}

void ContentWindowsTest::imageViewerShowsQualifyingSides_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("left");
  QTest::addColumn<bool>("right");
  QTest::newRow("both") << "pic.png" << true << true;
  QTest::newRow("left only") << "photo.JPG" << true << false;
  QTest::newRow(".jpe qualifies") << "shot.jpe" << true << true;
  QTest::newRow("undecodable left") << "broken.gif" << false << true;
  QTest::newRow("not a picture") << "doc.tif" << false << false;
}

void ContentWindowsTest::imageViewerShowsQualifyingSides() {
  QFETCH(QString, name);
  QFETCH(bool, left);
  QFETCH(bool, right);
  selectRow(name);
  const bool leftExists = QFile::exists(leftPath(name)), rightExists = QFile::exists(rightPath(name));
  bool opened = false;
  // The zero-time timer fires inside the viewer's modal loop when a viewer opens; when none opens,
  // it runs at processEvents below, finds no modal widget and leaves opened false.
  QTimer::singleShot(0, [&] {
    auto *view = qobject_cast<TfrmImageView *>(QApplication::activeModalWidget());
    if (!view)
      return;
    opened = true;
    QCOMPARE(view->windowTitle(), QStringLiteral(" Image Viewer"));
    QTRY_VERIFY(!view->leftPane()->isLoading() && !view->rightPane()->isLoading());
    QCOMPARE(view->leftPane()->isEmpty(), !left);
    QCOMPARE(view->rightPane()->isEmpty(), !right);
    // A qualifying side shows its path even when it cannot be decoded.
    QCOMPARE(view->findChild<QLabel *>("pnlLeftFile")->text(), leftExists ? leftPath(name) : QString());
    QCOMPARE(view->findChild<QLabel *>("pnlRightFile")->text(), rightExists ? rightPath(name) : QString());
    if (name == "broken.gif") // and says why it shows nothing
      QCOMPARE(view->leftPane()->hint(),
               "This picture cannot be shown.\n" + leftPath(name) + ": Unable to read image data");
    // The 100 x 100 picture fits and keeps its natural size; the 4000 x 3000 one is shrunk to
    // touch two edges of its pane and keep 4:3, within a few pixels of rounding.
    if (name == "pic.png") {
      QCOMPARE(view->leftPane()->shownSize(), QSize(100, 100)); // fits: natural size
      const QSize pane = view->rightPane()->size();
      const QSize shown = view->rightPane()->shownSize();
      QVERIFY(shown.width() <= pane.width() && shown.height() <= pane.height());
      QVERIFY(shown.width() == pane.width() || shown.height() == pane.height());
      QVERIFY(qAbs(shown.width() * 3 - shown.height() * 4) <= 4);
    }
    QTest::keyClick(view, Qt::Key_Escape);
  });
  window_->contentCommands().viewImagesOfCurrentRow();
  QCoreApplication::processEvents(); // the check above runs now, when no window opened
  // Only doc.tif opens no viewer, and that case gets the unsupported-format message instead.
  QCOMPARE(opened, left || right || name != "doc.tif");
  if (name == "doc.tif") {
    QCOMPARE(sink_.messages.size(), 1);
    QCOMPARE(sink_.messages[0].second, QStringLiteral("File is not in a supported image format"));
  }
}

void ContentWindowsTest::imageViewerNeverOpensAFifo() {
  // Should the viewer open the FIFOs after all, a writer comes after five
  // seconds so that the test fails instead of hanging.
  std::atomic<bool> finished{false};
  // Waits about five seconds (100 steps of 50 ms), then keeps opening the write end of both FIFOs
  // without blocking every 20 ms until finished is set, so a reader stuck on them would be set
  // free.
  std::thread unblock([&] {
    for (int i = 0; i < 100 && !finished; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    while (!finished) {
      for (const QString &fifo : {leftPath("pipe.png"), rightPath("pipe.png")})
        if (const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
          ::close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  selectRow("pipe.png");
  QElapsedTimer clock;
  clock.start();
  qint64 openedAfter = -1;
  QStringList hints;
  QTimer::singleShot(0, [&] {
    auto *view = qobject_cast<TfrmImageView *>(QApplication::activeModalWidget());
    if (!view)
      return;
    openedAfter = clock.elapsed();
    QTRY_VERIFY(!view->leftPane()->isLoading() && !view->rightPane()->isLoading());
    hints << view->leftPane()->hint() << view->rightPane()->hint();
    QTest::keyClick(view, Qt::Key_Escape);
  });
  window_->contentCommands().viewImagesOfCurrentRow();
  finished = true;
  unblock.join();
  QVERIFY(openedAfter >= 0);
  // A viewer that took two seconds or more to open would show it had waited on the FIFOs instead
  // of rejecting them.
  QVERIFY2(openedAfter < 2000, qPrintable(QString::number(openedAfter)));
  QCOMPARE(hints, QStringList({"This picture cannot be shown.\n" + leftPath("pipe.png") + ": Not a regular file",
                               "This picture cannot be shown.\n" + rightPath("pipe.png") + ": Not a regular file"}));
}

void ContentWindowsTest::hugeImageIsDecodedScaledWhileTheWindowPaints() {
  // 20000 x 20000 would need 1.6 GB decoded in full.
  const QString path = QDir::tempPath() + "/huge.jpg";
  {
    // A single-colour picture written at quality 10 keeps the file small while it still reads as
    // 20000 x 20000.
    QImage huge(20000, 20000, QImage::Format_Mono);
    huge.fill(0);
    QImageWriter writer(path, "jpeg");
    writer.setQuality(10);
    QVERIFY(writer.write(huge));
  }
  QElapsedTimer clock;
  clock.start();
  auto view = std::make_unique<TfrmImageView>(path, QString());
  view->show();
  QVERIFY(QTest::qWaitForWindowExposed(view.get()));
  QVERIFY(view->leftPane()->isLoading());
  QCOMPARE(view->leftPane()->hint(), QStringLiteral("Loading\u2026"));
  // The window answers all the while: no gap between two ticks of a timer
  // is longer than a moment, and the window can be painted.
  qint64 last = clock.elapsed(), longestGap = 0;
  QTimer tick;
  // Each 20 ms tick records the longest gap since the last one and paints the window; a gap under
  // 500 ms means the decode did not hold the window up.
  connect(&tick, &QTimer::timeout, [&] {
    longestGap = std::max(longestGap, clock.elapsed() - last);
    last = clock.elapsed();
    view->grab();
  });
  tick.start(20);
  QSignalSpy loaded(view->leftPane(), &ImagePane::loaded);
  QVERIFY(loaded.wait(120000));
  const qint64 fullDecode = clock.elapsed();
  tick.stop();
  QVERIFY2(longestGap < 500, qPrintable(QString::number(longestGap)));
  QVERIFY(!view->leftPane()->isEmpty());
  QVERIFY(view->leftPane()->hint().isEmpty());
  // The picture keeps its 20000 x 20000 natural size, but it is decoded no wider than the screen.
  QCOMPARE(view->leftPane()->naturalSize(), QSize(20000, 20000));
  const QSize screen = view->screen()->availableSize();
  QVERIFY(view->leftPane()->decodedSize().width() <= screen.width());
  const QSize shown = view->leftPane()->shownSize();
  // A square picture is shown as large as the pane's shorter side.
  QCOMPARE(shown.width(), std::min(view->leftPane()->width(), view->leftPane()->height()));
  view.reset();

  // Closing the window while it decodes does not wait for the decoder...
  view = std::make_unique<TfrmImageView>(path, QString());
  view->show();
  QTest::qWait(50);
  QVERIFY(view->leftPane()->isLoading());
  clock.restart();
  view->close();
  view.reset();
  // Closing must take less than a tenth of a full decode, or 200 ms if that is longer.
  QVERIFY2(clock.elapsed() < std::max<qint64>(200, fullDecode / 10), qPrintable(QString::number(clock.elapsed())));
  // ...which stops reading the file when it is cancelled.
  std::atomic<bool> cancel{false};
  // Calls the decoder directly with a cancel flag; set 50 ms in, it must end with cancelled set
  // and no image.
  QFuture<LoadedPicture> decoding = QtConcurrent::run([&] { return loadPicture(path, QSize(800, 600), cancel); });
  QTest::qWait(50);
  cancel = true;
  const LoadedPicture cancelled = decoding.result();
  QVERIFY(cancelled.cancelled);
  QVERIFY(cancelled.image.isNull());
  // Waits up to twice a full decode for the pool's threads, so no decoder outlives the test.
  QVERIFY(QThreadPool::globalInstance()->waitForDone(int(fullDecode) * 2));
}

BRISVANE_UI_TEST_MAIN(ContentWindowsTest)
#include "ContentWindowsTest.moc"
