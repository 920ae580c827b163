// The main window with a folder on another machine (a private sshd on
// 127.0.0.1): typed in a folder box it compares like a local one, its
// history entry is its canonical address, Up One Level stays on the host,
// file commands and content tools refuse it, and a connection that fails
// says why.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include "UiTestFiles.h"
#include "UiTestMain.h"
#include "remote/TestSshd.h"
#include "ui/commands/FileCommands.h"
#include "ui/main/GridModel.h"
#include "ui/main/TfrmMain.h"

using namespace brisvane;
using uitest::RecordingSink;

class RemoteFolderTest : public QObject {
  Q_OBJECT

private slots:
  void comparesAndRefusesFileCommands();

private:
  void typeFolders(TfrmMain &window, const QString &left, const QString &right);
  void compare(TfrmMain &window);
};

void RemoteFolderTest::typeFolders(TfrmMain &window, const QString &left, const QString &right) {
  for (auto [name, text] : {std::pair{"cboDir1", left}, std::pair{"cboDir2", right}}) {
    QLineEdit *edit = window.findChild<QComboBox *>(QLatin1String(name))->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }
}

void RemoteFolderTest::compare(TfrmMain &window) {
  QSignalSpy finished(&window, &TfrmMain::comparisonFinished);
  QTest::mouseClick(window.findChild<QToolButton *>(QStringLiteral("cmdCompare")), Qt::LeftButton);
  if (window.isRunning())
    QVERIFY(finished.wait(60000));
}

void RemoteFolderTest::comparesAndRefusesFileCommands() {
  testsupport::TestSshd sshd;
  if (!sshd.running()) {
    QVERIFY2(sshd.failure().empty(), sshd.failure().c_str());
    QSKIP(sshd.skipReason().c_str());
  }
  namespace fs = std::filesystem;
  const fs::path base = fs::path(qgetenv("TMPDIR").toStdString()) / "remote-window";
  fs::create_directories(base / "L/sub");
  fs::create_directories(base / "R");
  std::ofstream(base / "L/a.txt") << "left";
  std::ofstream(base / "L/sub/b.txt") << "b";
  std::ofstream(base / "R/a.txt") << "right side";
  const QString url = QString::fromStdString(sshd.url((base / "L").string()));

  RecordingSink sink;
  TfrmMain window;
  window.setMessageSink(&sink);
  window.show();
  window.findChild<QCheckBox *>(QStringLiteral("chkSub"))->setChecked(true);
  typeFolders(window, url, QString::fromStdString((base / "R").string()));
  compare(window);
  QVERIFY2(sink.messages.isEmpty(), qPrintable(sink.last()));
  QCOMPARE(window.gridModel()->rowCount(), 2);
  QCOMPARE(window.comparison().grid().rowCount(), 2u);
  auto *left = window.findChild<QComboBox *>(QStringLiteral("cboDir1"));
  QCOMPARE(left->itemText(0), url + "/");

  // Copying would write below a local folder named "ssh:"; it is refused.
  const fs::path cwd = fs::current_path();
  window.fileCommands().CopyMoveSelected(fileops::TransferKind::Copy);
  QVERIFY(sink.last().startsWith("Files in a folder on another machine cannot be changed"));
  QVERIFY(!fs::exists(cwd / "ssh:"));

  QTest::mouseClick(window.findChild<QToolButton *>(QStringLiteral("btnUpLevel1")), Qt::LeftButton);
  QCOMPARE(left->currentText(), QString::fromStdString(sshd.url(base.string() + "/")));

  sshd.stop();
  sink.messages.clear();
  typeFolders(window, url, QString::fromStdString((base / "R").string()));
  compare(window);
  QVERIFY2(sink.last().startsWith(QStringLiteral("No connection to 127.0.0.1:%1").arg(sshd.port())),
           qPrintable(sink.last()));
  QCOMPARE(window.gridModel()->rowCount(), 0);
}

BRISVANE_UI_TEST_MAIN(RemoteFolderTest)
#include "RemoteFolderTest.moc"
