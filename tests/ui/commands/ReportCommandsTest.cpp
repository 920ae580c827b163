// The report commands in the real main window: Ctrl+E and the CSV file,
// the HTML export with its question and the desktop opener, the Print
// button through the printer set-up to a PDF; cancelled dialogs change nothing.
#include <QtTest>

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QToolButton>

#include <sys/time.h>

#include <fstream>
#include <memory>

#include "UiTestFiles.h"
#include "UiTestMain.h"
#include "ui/widgets/MessageSink.h"
#include "ui/commands/ReportCommands.h"
#include "ui/commands/ReportDialogs.h"
#include "ui/main/StatusPanels.h"
#include "ui/main/TfrmMain.h"

using namespace brisvane;
using uitest::kBase;
using uitest::writeFile;

namespace {

// Keeps every text passed to show or ask, in order, so a test can compare the exact messages; ask
// also returns the current value of answer, which lets a test pick Yes or No for the next
// question.
struct RecordingSink final : MessageSink {
  QStringList messages;
  bool answer = true;
  void show(MessageKind, const QString &text) override { messages << text; }
  bool ask(MessageKind, const QString &text) override {
    messages << text;
    return answer;
  }
};

// Returns the file's bytes decoded as UTF-8, or an empty string when the file cannot be opened, so
// a missing output makes the content checks fail instead of stopping the test.
QString readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// All test functions share one window and the comparison made in initTestCase. They run in
// declaration order, and suffixesAsked_ and opened_ keep growing across them, so the checks read
// last() or sizes rather than whole lists.
class ReportCommandsTest : public QObject {
  Q_OBJECT

  QString root_;
  std::unique_ptr<TfrmMain> window_;
  RecordingSink sink_;
  // suffixesAsked_ gets the suffix of each save-picker call; opened_ gets each path the fake
  // opener is asked to open.
  QStringList suffixesAsked_, opened_;
  // Returned by the save picker; the tests clear it to stand for a cancelled dialog.
  QString nextSaveName_;
  // Result of the fake opener; false makes the window follow a Yes with its failure message.
  bool openSucceeds_ = true;

  StatusPanels *status() const { return window_->statusBarPanels(); }
  // Finds a window action by object name; a wrong name gives null, and the trigger() calls below
  // would crash on it.
  QAction *action(const char *name) const { return window_->findChild<QAction *>(QLatin1String(name)); }

private slots:
  // Builds a pair that differs in size, name case and time (the right file is one hour later) and
  // an equal pair, injects the fake sink, picker and opener, types both folders and runs one
  // comparison for every test.
  void initTestCase() {
    root_ = QDir::tempPath();
    writeFile(root_ + "/left/a&b <x>.txt", 1000, kBase);
    writeFile(root_ + "/left/same.txt", 5, kBase);
    writeFile(root_ + "/right/A&B <X>.TXT", 2000, kBase + 3600);
    writeFile(root_ + "/right/same.txt", 5, kBase);
    QDir().mkpath(root_ + "/out");

    // Removes the stored settings so the window starts from its defaults, which the CSV header
    // checked below reflects.
    QFile::remove(RegistryStore::defaultPath());
    window_ = std::make_unique<TfrmMain>();
    window_->setMessageSink(&sink_);
    window_->setSaveFilePicker([this](QWidget *, const QString &suffix) {
      suffixesAsked_ << suffix;
      return nextSaveName_;
    });
    window_->setFileOpener([this](const QString &path) {
      opened_ << path;
      return openSucceeds_;
    });
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // selectAll and then keyClicks replace any text already in each folder box, typing the way a
    // user would.
    for (auto [name, text] : {std::pair{"cboDir1", root_ + "/left"}, std::pair{"cboDir2", root_ + "/right"}}) {
      QLineEdit *edit = window_->findChild<QComboBox *>(QLatin1String(name))->lineEdit();
      edit->selectAll();
      QTest::keyClicks(edit, text);
    }
    QSignalSpy finished(window_.get(), &TfrmMain::comparisonFinished);
    QTest::mouseClick(window_->findChild<QToolButton *>("cmdCompare"), Qt::LeftButton);
    // The comparison may end inside the click; wait only while it still runs, because wait() only
    // catches a new emission and would otherwise run out its timeout.
    if (window_->isRunning())
      QVERIFY(finished.wait(20000));
  }

  // Members are destroyed in reverse order, which would end sink_ before window_; resetting the
  // window here first keeps the sink and the lambdas' captured this alive for as long as the
  // window can use them.
  void cleanupTestCase() { window_.reset(); }

  void csvExportWithCtrlE() {
    nextSaveName_.clear(); // cancelled: nothing written, the status stays
    status()->setPanelText(0, " before");
    QTest::keyClick(window_.get(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(suffixesAsked_, QStringList{"csv"});
    QCOMPARE(status()->panelText(0), QStringLiteral(" before"));

    nextSaveName_ = root_ + "/out/listing.csv";
    // reportFinished marks the end of the write, so the file is read only after it.
    QSignalSpy finished(window_.get(), &TfrmMain::reportFinished);
    QTest::keyClick(window_.get(), Qt::Key_E, Qt::ControlModifier);
    QVERIFY(finished.wait(20000));
    QCOMPARE(status()->panelText(0), " Export to " + nextSaveName_ + " completed");
    const QString csv = readAll(nextSaveName_);
    QVERIFY(csv.startsWith("File Specs: *.*,,Filter: All Files,,"));
    // CSV keeps & and < unescaped and writes the times in 12-hour form with month-first dates; the
    // right time is one hour later, matching kBase + 3600.
    QVERIFY2(csv.contains("a&b <x>.txt,1000,01/31/24,9:05:08am,,A&B <X>.TXT,2000,01/31/24,10:05:08am,,Y,,Y\r\n"),
             qPrintable(csv));
    // Totals per side: left 1000 + 5 = 1005 bytes, right 2000 + 5 = 2005 bytes, two files each,
    // every line ended by CRLF.
    QVERIFY(csv.endsWith("Files:,2,,,,Files:,2\r\nBytes:,1005,,,,Bytes:,2005\r\n"));
  }

  void htmlExportAsksToViewThePage() {
    nextSaveName_ = root_ + "/out/listing.htm";
    status()->setPanelText(1, " x");
    sink_.messages.clear();
    sink_.answer = true;
    // With a Yes answer and a failing opener, the question is followed by the failure message
    // checked below.
    openSucceeds_ = false;
    QSignalSpy finished(window_.get(), &TfrmMain::reportFinished);
    action("ExporttoHTML1")->trigger();
    QVERIFY(finished.wait(20000));
    QCOMPARE(suffixesAsked_.last(), QStringLiteral("htm"));
    QCOMPARE(status()->panelText(0), " Export to " + nextSaveName_ + " completed");
    // Panel 1 was set to " x" above, so this shows that the export clears it.
    QCOMPARE(status()->panelText(1), QString());
    QCOMPARE(sink_.messages, (QStringList{"Do you want to view " + nextSaveName_ + "?", "Unable to open the file"}));
    QCOMPARE(opened_, QStringList{nextSaveName_});
    const QString page = readAll(nextSaveName_);
    // HTML escapes &, < and > in names; the size gets a thousands separator, and the size and time
    // cells carry the font colours checked as shown.
    QVERIFY(page.contains("<TD WIDTH=30%>a&amp;b &lt;x&gt;.txt</TD>"));
    QVERIFY(page.contains("<TD ALIGN=RIGHT><FONT COLOR=#008000>1,000</FONT></TD>"));
    QVERIFY(page.contains("<TD><FONT COLOR=#FF0000>10:05:08am</FONT></TD>"));

    // No: nothing is opened. An export that cannot be written asks nothing.
    sink_.messages.clear();
    sink_.answer = false;
    action("ExporttoHTML1")->trigger();
    QVERIFY(finished.wait(20000));
    // A No answer: the opener is not called again and only the question is recorded.
    QCOMPARE(opened_.size(), 1);
    QCOMPARE(sink_.messages.size(), 1);
    sink_.messages.clear();
    // The folder does not exist, so the write fails: the status shows the error and no question is
    // asked.
    nextSaveName_ = root_ + "/no-such-folder/listing.htm";
    action("ExporttoHTML1")->trigger();
    QVERIFY(finished.wait(20000));
    QCOMPARE(status()->panelText(0), QStringLiteral(" Error exporting to file"));
    QVERIFY(sink_.messages.isEmpty());
  }

  void printButtonPrintsThroughTheSetUp() {
    const QString pdf = root_ + "/out/listing.pdf";
    int setups = 0;
    // A set-up that returns false counts as cancelled: the status keeps its text and no PDF
    // appears.
    window_->setPrinterSetup([&](QWidget *, QPrinter &) {
      ++setups;
      return false; // cancelled
    });
    status()->setPanelText(0, " before");
    QTest::mouseClick(window_->findChild<QToolButton *>("cmdPrint"), Qt::LeftButton);
    QCOMPARE(setups, 1);
    QCOMPARE(status()->panelText(0), QStringLiteral(" before"));
    QVERIFY(!QFile::exists(pdf));

    // This set-up points the printer at a PDF file so the printed page can be read back with the
    // external pdftotext tool.
    window_->setPrinterSetup([&](QWidget *, QPrinter &printer) {
      ++setups;
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      return true;
    });
    QSignalSpy finished(window_.get(), &TfrmMain::reportFinished);
    // Ctrl+P goes through the same set-up as the Print button, so setups reaches 2.
    QTest::keyClick(window_.get(), Qt::Key_P, Qt::ControlModifier);
    QVERIFY(finished.wait(20000));
    QCOMPARE(setups, 2);
    QCOMPARE(status()->panelText(0), QString());
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(text.waitForFinished(30000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    // -layout keeps the columns, so runs of blanks separate the fields; sizes are printed with
    // thousands separators.
    QVERIFY2(out.contains(QRegularExpression("a&b <x>\\.txt +1,000 +01/31/24 +9:05:08am +A&B <X>\\.TXT +2,000")),
             qPrintable(out));
    QVERIFY(out.contains(QRegularExpression("2 files; 1,005 bytes +2 files; 2,005 bytes")));
    QVERIFY(out.contains("Page 1"));
  }

  // Drives the real dialogs. answer() queues a zero-time timer that fires inside the modal
  // dialog's own event loop, records the folder it opened in, selects the chosen file and accepts.
  void dialogsStartWithTheLastChoices() {
    // A save dialog starts in the folder the last one ended in.
    QStringList startedIn;
    const QString folder = root_ + "/out";
    auto answer = [&](const QString &chosen) {
      // chosen is copied because the timer fires after answer() returns; startedIn and the other
      // locals outlive the dialogs and are taken by reference.
      QTimer::singleShot(0, [&, chosen] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        startedIn << dialog->directory().absolutePath();
        dialog->selectFile(chosen);
        QMetaObject::invokeMethod(dialog, "accept");
      });
    };
    answer(folder + "/first.csv");
    QCOMPARE(askSaveFileName(window_.get(), "csv"), folder + "/first.csv");
    answer(folder + "/second.csv");
    QCOMPARE(askSaveFileName(window_.get(), "csv"), folder + "/second.csv");
    // Only the second dialog is checked, since the first one's start folder depends on what ran
    // before this test.
    QCOMPARE(startedIn.value(1), folder);

    // The printer set-up starts with the orientation and output file of
    // the last job set up.
    const QString pdf = root_ + "/out/remembered.pdf";
    QList<QPair<QPageLayout::Orientation, QString>> presets;
    // Same pattern for the print dialog: records the orientation and output file the dialog starts
    // with, then either accepts with Landscape and the PDF name or rejects.
    auto setUp = [&](bool choose) {
      QTimer::singleShot(0, [&, choose] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QPrinter *printer = dialog->printer();
        presets << qMakePair(printer->pageLayout().orientation(), printer->outputFileName());
        if (choose) { // as the dialog's own OK leaves them
          printer->setPageOrientation(QPageLayout::Landscape);
          printer->setOutputFileName(pdf);
          dialog->done(QDialog::Accepted);
        } else {
          dialog->reject();
        }
      });
    };
    // The first round accepts and the second rejects; presets[1] is what the second dialog started
    // with, and it must be the first round's choices.
    for (bool choose : {true, false}) {
      QPrinter printer(QPrinter::HighResolution);
      setUp(choose);
      QCOMPARE(runPrinterSetup(window_.get(), printer), choose);
    }
    QCOMPARE(presets.size(), 2);
    QCOMPARE(presets[1].first, QPageLayout::Landscape);
    QCOMPARE(presets[1].second, pdf);
  }

  void windowAndCommandLineWriteTheSameDates() {
    // As the program starts under C.UTF-8: Qt's locale is the system's, and
    // its own data would put the day first where the C library puts the
    // month first.
    const QLocale pinned;
    // The window is built while the system locale is the default, and the previous default is
    // restored at once so later tests still see the pinned one.
    QLocale::setDefault(QLocale::system());
    TfrmMain window;
    QLocale::setDefault(pinned);
    window.setMessageSink(&sink_);
    const QString windowCsv = root_ + "/out/window.csv", cliCsv = root_ + "/out/cli.csv";
    window.setSaveFilePicker([&](QWidget *, const QString &) { return windowCsv; });
    window.findChild<QComboBox *>("cboDir1")->setEditText(root_ + "/left");
    window.findChild<QComboBox *>("cboDir2")->setEditText(root_ + "/right");
    QSignalSpy finished(&window, &TfrmMain::comparisonFinished);
    // Runs the comparison without a click, with the same wait-only-if-still-running rule as in
    // initTestCase.
    window.runCommands().RunComparison();
    if (window.isRunning())
      QVERIFY(finished.wait(20000));
    QSignalSpy exported(&window, &TfrmMain::reportFinished);
    window.reportCommands().exportToCsv();
    QVERIFY(exported.wait(20000));

    QProcess cli;
    // BRISVANE_CLI_PROGRAM is the command-line program; run on the same folders, its CSV must
    // match the window's text exactly.
    cli.start(BRISVANE_CLI_PROGRAM, {"--left", root_ + "/left", "--right", root_ + "/right", "--csv", cliCsv});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    const QString fromWindow = readAll(windowCsv);
    // Month first, as the C library writes dates under C.UTF-8: 01/31/24.
    QVERIFY2(fromWindow.contains(",01/31/24,9:05:08am,"), qPrintable(fromWindow));
    QCOMPARE(fromWindow, readAll(cliCsv));
  }
};

BRISVANE_UI_TEST_MAIN(ReportCommandsTest)
#include "ReportCommandsTest.moc"
