// The main window with a folder on another machine (a private sshd on
// 127.0.0.1): typed in a folder box it compares like a local one, its
// history entry is its canonical address, Up One Level stays on the host,
// the text comparison shows a private copy that goes away with its window,
// copy and delete act on the host, and a connection that fails says why;
// Open, Properties, Change Date/Time, Rename and Find Empty Folders on a
// remote side act on the host; Delete of a file on a mount of its own uses
// that mount's trash; Keep Both finds its free names on the host.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtConcurrent>

#include <filesystem>
#include <fstream>

#include "UiTestFiles.h"
#include "UiTestMain.h"
#include "fileops/TransferFiles.h"
#include "remote/TestSshd.h"
#include "support/TmpfsMount.h"
#include "ui/commands/ContentCommands.h"
#include "ui/commands/FileCommands.h"
#include "ui/commands/RemoteFileWork.h"
#include "ui/commands/SelectionCommands.h"
#include "engine/GridLayout.h"
#include "ui/content/TfrmCompare.h"
#include "ui/main/GridModel.h"
#include "ui/fileops/TfrmEmptyDir.h"
#include "ui/fileops/TfrmFileDate.h"
#include "ui/fileops/TfrmProperties.h"
#include "ui/fileops/TfrmRename.h"
#include "ui/main/GridView.h"
#include "ui/main/StatusPanels.h"
#include "ui/main/TfrmMain.h"

using namespace brisvane;
using uitest::RecordingSink;

class RemoteFolderTest : public QObject {
  Q_OBJECT

private slots:
  void comparesAndActsOnTheHost();
  void opensShowsDatesRenamesAndEmptiesOnTheHost();
  void deletesIntoTheTrashOfTheFilesOwnMount();
  void keepBothFindsAFreeNameOnTheHost();

private:
  // Runs `act` on the next modal dialog of type T once it is shown.
  template <typename T> static void whenModal(std::function<void(T *)> act);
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

template <typename T> void RemoteFolderTest::whenModal(std::function<void(T *)> act) {
  auto *poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    if (T *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      act(dialog);
    }
  });
  poll->start(20);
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

void RemoteFolderTest::opensShowsDatesRenamesAndEmptiesOnTheHost() {
  testsupport::TestSshd sshd;
  if (!sshd.running()) {
    QVERIFY2(sshd.failure().empty(), sshd.failure().c_str());
    QSKIP(sshd.skipReason().c_str());
  }
  namespace fs = std::filesystem;
  const fs::path base = fs::path(qgetenv("TMPDIR").toStdString()) / "remote-window-2";
  fs::create_directories(base / "L/nothing here");
  fs::create_directories(base / "L/full");
  fs::create_directories(base / "R");
  std::ofstream(base / "L/a.txt") << "left";
  std::ofstream(base / "L/full/x.txt") << "x";
  std::ofstream(base / "R/a.txt") << "right";
  const auto rightTime = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(base / "R/a.txt", rightTime);
  auto contents = [](const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };

  RecordingSink sink;
  TfrmMain window;
  window.setMessageSink(&sink);
  window.show();
  window.findChild<QCheckBox *>(QStringLiteral("chkSub"))->setChecked(true);
  typeFolders(window, QString::fromStdString(sshd.url((base / "L").string())),
              QString::fromStdString((base / "R").string()));
  compare(window);
  QVERIFY2(sink.messages.isEmpty(), qPrintable(sink.last()));
  auto settled = [&] { return !window.isChangingFiles() && !window.isRunning(); };

  // Open: a private copy, and the status bar says it is one.
  QString opened;
  window.fileCommands().setFileOpener([&](const QString &path) {
    opened = path;
    return true;
  });
  pick(window, QStringLiteral("a.txt"), false);
  window.fileCommands().openCurrentFile();
  QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), 30000);
  QVERIFY2(sink.messages.isEmpty(), qPrintable(sink.last()));
  QVERIFY(opened.startsWith(qgetenv("HOME") + "/.cache/brisvane/"));
  QCOMPARE(contents(opened.toStdString()), std::string("left"));
  QVERIFY(window.statusBarPanels()->panelText(0).contains(QStringLiteral("copy")));

  // Properties: the facts as the host reads them.
  window.fileCommands().showPropertiesOfCurrentFile();
  TfrmProperties *properties = nullptr;
  QTRY_VERIFY_WITH_TIMEOUT([&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if ((properties = qobject_cast<TfrmProperties *>(w)))
        return true;
    return false;
  }(), 30000);
  QVERIFY(properties->rows().contains(qMakePair(QStringLiteral("Size"), QStringLiteral("4 bytes"))));
  QVERIFY(properties->rows().contains(qMakePair(QStringLiteral("Type"), QStringLiteral("Regular file"))));
  properties->close();

  // Change Date/Time from the matching local file sets the time on the host.
  whenModal<TfrmFileDate>([](TfrmFileDate *dialog) { dialog->accept(); });
  window.fileCommands().ChangeDateTime(FileScope::CurrentRow);
  QTRY_VERIFY_WITH_TIMEOUT(settled(), 30000);
  QVERIFY2(sink.messages.isEmpty(), qPrintable(sink.last()));
  const auto seconds = [](fs::file_time_type t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
  };
  QVERIFY(std::abs(seconds(fs::last_write_time(base / "L/a.txt")) - seconds(rightTime)) <= 2);

  // Rename: a name a shell would run is a name on the host.
  pick(window, QStringLiteral("a.txt"), false);
  whenModal<TfrmRename>([](TfrmRename *dialog) {
    dialog->findChild<QLineEdit *>(QStringLiteral("txtNewName"))->setText(QStringLiteral("$(touch WITNESS) b.txt"));
    dialog->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
  });
  window.fileCommands().RenameCurrentFile();
  QTRY_VERIFY_WITH_TIMEOUT(settled(), 30000);
  QVERIFY2(sink.messages.isEmpty(), qPrintable(sink.last()));
  QCOMPARE(contents(base / "L/$(touch WITNESS) b.txt"), std::string("left"));
  QVERIFY(!fs::exists(base / "L/a.txt"));
  QVERIFY(!fs::exists(base / "L/WITNESS"));

  // Find Empty Folders lists the host's empty folder; it goes to its trash.
  whenModal<TfrmEmptyDir>([](TfrmEmptyDir *dialog) {
    QCOMPARE(dialog->findChild<QListWidget *>(QStringLiteral("lstSubdirs"))->count(), 1);
    dialog->checkAll();
    dialog->deleteChecked();
  });
  window.fileCommands().findEmptyFolders();
  QTRY_VERIFY_WITH_TIMEOUT(settled() && !sink.messages.isEmpty(), 30000);
  QCOMPARE(sink.last(), QStringLiteral("Deleted 1 subdirectory"));
  QVERIFY(!fs::exists(base / "L/nothing here"));
  QVERIFY(fs::is_directory(sshd.dir() / "data/Trash/files/nothing here"));
  QVERIFY(fs::exists(base / "L/full/x.txt"));
}

void RemoteFolderTest::deletesIntoTheTrashOfTheFilesOwnMount() {
  testsupport::TestSshd sshd;
  if (!sshd.running()) {
    QVERIFY2(sshd.failure().empty(), sshd.failure().c_str());
    QSKIP(sshd.skipReason().c_str());
  }
  testsupport::TmpfsMount mount("4m");
  if (!mount.mounted())
    QSKIP("cannot mount a tmpfs here (needs root) for a file on a mount of its own");
  namespace fs = std::filesystem;
  fs::create_directories(mount.path("L"));
  std::ofstream(mount.path("L/it's gone.txt")) << "restore me";
  const fs::path right = fs::path(qgetenv("TMPDIR").toStdString()) / "remote-window-3";
  fs::create_directories(right);

  RecordingSink sink;
  TfrmMain window;
  window.setMessageSink(&sink);
  window.show();
  typeFolders(window, QString::fromStdString(sshd.url(mount.path("L"))), QString::fromStdString(right.string()));
  compare(window);
  QVERIFY2(sink.messages.isEmpty(), qPrintable(sink.last()));
  pick(window, QStringLiteral("it's gone.txt"), true);
  window.fileCommands().DeleteSelected();
  QTRY_VERIFY_WITH_TIMEOUT(!window.isChangingFiles() && !window.isRunning(), 30000);
  // No question about deleting for good: the mount's own trash took it.
  for (const auto &[kind, text] : sink.messages)
    QVERIFY2(!text.contains(QStringLiteral("permanently")), qPrintable(text));
  QVERIFY(!fs::exists(mount.path("L/it's gone.txt")));
  const fs::path trash = mount.path(".Trash-" + std::to_string(::geteuid()));
  std::ifstream kept(trash / "files/it's gone.txt");
  QCOMPARE(std::string(std::istreambuf_iterator<char>(kept), {}), std::string("restore me"));
  std::ifstream info(trash / "info/it's gone.txt.trashinfo");
  const std::string infoText(std::istreambuf_iterator<char>(info), {});
  QVERIFY2(infoText.find("\nPath=L/it's%20gone.txt\n") != std::string::npos, infoText.c_str());
  QTRY_COMPARE(rowOf(window, QStringLiteral("it's gone.txt")), -1); // read again
}

void RemoteFolderTest::keepBothFindsAFreeNameOnTheHost() {
  testsupport::TestSshd sshd;
  if (!sshd.running()) {
    QVERIFY2(sshd.failure().empty(), sshd.failure().c_str());
    QSKIP(sshd.skipReason().c_str());
  }
  namespace fs = std::filesystem;
  const fs::path base = fs::path(qgetenv("TMPDIR").toStdString()) / "remote-window-4";
  fs::create_directories(base / "D");
  std::ofstream(base / "D/x (2).txt") << "already there";
  const std::string target = sshd.url((base / "D").string()) + "/";
  std::vector<fileops::Transfer> transfers{{(base / "L/p/x.txt").string(), target, "x.txt", std::nullopt},
                                           {(base / "L/q/x.txt").string(), target, "x.txt", std::nullopt}};
  const std::vector<fileops::Collision> collisions = fileops::findCollisions(transfers);
  QCOMPARE(collisions.size(), std::size_t{1});
  // Looked up by a worker, as the window's file work does it.
  const auto resolve = [&] {
    return QtConcurrent::run([&] {
             return fileops::resolveCollisions(transfers, collisions, fileops::CollisionChoice::KeepBoth, existsAnywhere);
           }).result();
  };
  std::vector<fileops::Transfer> resolved = resolve();
  QCOMPARE(resolved.size(), std::size_t{2});
  QCOMPARE(resolved[0].targetName, std::string("x.txt"));
  QCOMPARE(resolved[1].targetName, std::string("x (3).txt"));
  QVERIFY(resolved[1].expected && !resolved[1].expected->exists);

  // A host that cannot answer ends the search at once; the copy checks the
  // name again before it writes.
  sshd.stop();
  resolved = resolve();
  QCOMPARE(resolved[1].targetName, std::string("x (2).txt"));
  QVERIFY(resolved[1].expected && !resolved[1].expected->exists);
}

BRISVANE_UI_TEST_MAIN(RemoteFolderTest)
#include "RemoteFolderTest.moc"
