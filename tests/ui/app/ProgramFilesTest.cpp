// The program finds its companion and help pages beside it (the build
// folder) or, installed, through the prefix's libexec/ and share/ folders.
#include <QtTest>

#include <QTemporaryDir>

#include "UiTestMain.h"
#include "ui/app/ProgramFiles.h"

using namespace brisvane;

class ProgramFilesTest : public QObject {
  Q_OBJECT
private slots:
  void besideTheProgramOrInstalled();
};

void ProgramFilesTest::besideTheProgramOrInstalled() {
  QTemporaryDir root;
  QVERIFY(root.isValid());
  const QString prefix = root.path(), bin = prefix + QStringLiteral("/bin");
  const QString installedHelp = prefix + QStringLiteral("/share/brisvane/help");
  const QString installedSkins = prefix + QStringLiteral("/libexec/brisvane/brisvane-skins");
  const QString name = QStringLiteral("brisvane-skins");
  QVERIFY(QDir().mkpath(bin));

  // Nothing there: the installed places, so a message names where they belong.
  QCOMPARE(helpFolderOf(bin), installedHelp);
  QCOMPARE(companionProgram(bin, name), installedSkins);

  // Installed below the prefix.
  QVERIFY(QDir().mkpath(installedHelp));
  QVERIFY(QDir().mkpath(QFileInfo(installedSkins).path()));
  QFile companion(installedSkins);
  QVERIFY(companion.open(QIODevice::WriteOnly));
  companion.close();
  QCOMPARE(helpFolderOf(bin), installedHelp);
  QCOMPARE(companionProgram(bin, name), installedSkins);

  // A build folder: beside the program, even with an installed copy around.
  QVERIFY(QDir().mkpath(bin + QStringLiteral("/help")));
  QFile beside(bin + u'/' + name);
  QVERIFY(beside.open(QIODevice::WriteOnly));
  beside.close();
  QCOMPARE(helpFolderOf(bin), bin + QStringLiteral("/help"));
  QCOMPARE(companionProgram(bin, name), bin + u'/' + name);
}

BRISVANE_UI_TEST_MAIN(ProgramFilesTest)
#include "ProgramFilesTest.moc"
