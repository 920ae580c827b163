// The main window with a folder on another machine (a private sshd on
// 127.0.0.1): typed in a folder box it compares like a local one, its
// history entry is its canonical address, Up One Level stays on the host,
// the text comparison shows a private copy that goes away with its window,
// copy and delete act on the host, and a connection that fails says why.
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
#include "ui/commands/ContentCommands.h"
#include "ui/commands/FileCommands.h"
#include "ui/commands/SelectionCommands.h"
#include "engine/GridLayout.h"
#include "ui/content/TfrmCompare.h"
#include "ui/main/GridModel.h"
#include "ui/main/GridView.h"
#include "ui/main/TfrmMain.h"

using namespace brisvane;
using uitest::RecordingSink;

class RemoteFolderTest : public QObject {
  Q_OBJECT

private slots:
  void comparesAndActsOnTheHost();

private:
  static int rowOf(TfrmMain &window, const QString &name);
  static void pick(TfrmMain &window, const QString &name, bool check);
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

int RemoteFolderTest::rowOf(TfrmMain &window, const QString &name) {
  GridModel *model = window.gridModel();
  for (int r = 0; r < model->rowCount(); ++r)
    if (model->index(r, col::LeftName).data().toString() == name ||
        model->index(r, col::RightName).data().toString() == name)
      return r;
  return -1;
}

// Makes the row's left file current (the left side active), and checks it.
void RemoteFolderTest::pick(TfrmMain &window, const QString &name, bool check) {
  GridView *grid = window.grid();
  const QModelIndex index = window.gridModel()->index(rowOf(window, name), col::LeftName);
  grid->setCurrentIndex(index);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
  if (check)
    QVERIFY(window.gridModel()->setData(window.gridModel()->index(index.row(), col::LeftCheck), Qt::Checked,
                                        Qt::CheckStateRole));
}

void RemoteFolderTest::comparesAndActsOnTheHost() {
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

  auto contents = [](const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Select Different Content: digests on the host; a.txt differs.
  window.selectionCommands().selectDifferentContent();
  QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 30000);
  QVERIFY(window.comparison().grid().row(static_cast<std::size_t>(rowOf(window, QStringLiteral("a.txt"))))
              .checked(Side::Left));

  // The text comparison reads a private copy of the remote file; the window
  // says so, and the copy goes when the window closes.
  pick(window, QStringLiteral("a.txt"), false);
  window.contentCommands().compareTextOfCurrentRow();
  TfrmCompare *compareWindow = nullptr;
  QTRY_VERIFY_WITH_TIMEOUT((compareWindow = window.findChild<TfrmCompare *>()) != nullptr, 30000);
  QVERIFY2(sink.messages.isEmpty(), qPrintable(sink.last()));
  QVERIFY(compareWindow->windowTitle().contains(QStringLiteral("copies of files on another machine")));
  const fs::path copies = fs::path(qgetenv("HOME").toStdString()) / ".cache/brisvane";
  QVERIFY(compareWindow->File1Path().rfind(copies.string(), 0) == 0);
  QCOMPARE(contents(compareWindow->File1Path()), std::string("left"));
  QCOMPARE(fs::status(fs::path(compareWindow->File1Path()).parent_path().parent_path()).permissions() & fs::perms::all,
           fs::perms::owner_all);
  compareWindow->close();
  QTRY_VERIFY(fs::is_empty(copies));

  // Copying the remote file over the local one goes through rsync.
  pick(window, QStringLiteral("a.txt"), true);
  window.fileCommands().CopyMoveSelected(fileops::TransferKind::Copy);
  QTRY_VERIFY_WITH_TIMEOUT(!window.isChangingFiles() && !window.isRunning(), 30000);
  QCOMPARE(contents(base / "R/a.txt"), std::string("left"));
  QCOMPARE(contents(base / "L/a.txt"), std::string("left"));
  // The replaced local file is in the local trash.
  QCOMPARE(contents(fs::path(qgetenv("XDG_DATA_HOME").toStdString()) / "Trash/files/a.txt"), std::string("right side"));

  // Deleting on the remote side puts the file into the host's trash.
  sink.messages.clear();
  pick(window, QStringLiteral("sub/b.txt"), true);
  window.fileCommands().DeleteSelected();
  QTRY_VERIFY_WITH_TIMEOUT(!window.isChangingFiles() && !window.isRunning(), 30000);
  QVERIFY(!fs::exists(base / "L/sub/b.txt"));
  QCOMPARE(contents(sshd.dir() / "data/Trash/files/b.txt"), std::string("b"));
  QCOMPARE(window.gridModel()->rowCount(), 1); // read again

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
