// The help: Contents and F1 open the help window on the contents page, a
// topic number opens its page, the window closes with the main window, and
// every link and picture of the pages resolves.
#include <QtTest>

#include <QRegularExpression>
#include <QTextBrowser>

#include "UiTestMain.h"
#include "ui/HelpViewer.h"
#include "ui/RegistryStore.h"
#include "ui/TfrmCompare.h"
#include "ui/TfrmImageView.h"
#include "ui/TfrmMain.h"

using namespace brisvane;

namespace {
// Finds the help window by its visible title among the top-level widgets. Null means no help is
// shown, which the tests use to check closing.
QWidget *helpWindow() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QLatin1String("Brisvane Help"))
      return w;
  return nullptr;
}

// Returns the file name of the page in the browser named helpBrowser, or an empty string when
// there is no window or browser, so the checks fail instead of dereferencing null.
QString shownPage() {
  QWidget *w = helpWindow();
  auto *browser = w ? w->findChild<QTextBrowser *>(QStringLiteral("helpBrowser")) : nullptr;
  return browser ? QFileInfo(browser->source().toLocalFile()).fileName() : QString();
}
} // namespace

class HelpTest : public QObject {
  Q_OBJECT
private slots:
  void contentsAndF1OpenTheIndex();
  void topicsOpenTheirPages();
  void f1InTheContentWindowsOpensTheirTopic();
  void everyLinkResolves();
};

void HelpTest::contentsAndF1OpenTheIndex() {
  TfrmMain window;
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QVERIFY(!helpWindow());
  // Contents1 is the object name of the menu action that opens the contents page.
  window.findChild<QAction *>(QStringLiteral("Contents1"))->trigger();
  QVERIFY(helpWindow());
  QCOMPARE(shownPage(), QStringLiteral("index.html"));
  helpWindow()->close();
  // QTRY_VERIFY keeps the event loop running until the window is gone or the wait times out.
  QTRY_VERIFY(!helpWindow());

  // The main window is activated again so that the F1 key press reaches it after the help window
  // had focus.
  window.activateWindow();
  QTest::keyClick(&window, Qt::Key_F1);
  QVERIFY(helpWindow());
  QCOMPARE(shownPage(), QStringLiteral("index.html"));
  // Closing the main window closes the help window.
  window.close();
  QTRY_VERIFY(!helpWindow());
}

void HelpTest::topicsOpenTheirPages() {
  // showHelpTopic returns the help window, and the next call is compared against it.
  QWidget *first = showHelpTopic(help_topic::ContentTools);
  QCOMPARE(shownPage(), QStringLiteral("content-tools.html"));
  // One help window: a second topic reuses it.
  QCOMPARE(showHelpTopic(help_topic::Specifications), first);
  QCOMPARE(shownPage(), QStringLiteral("specifications.html"));
  // helpPageOf maps a topic number to a page file; this number is expected to give the contents
  // page.
  QCOMPARE(helpPageOf(4711), QStringLiteral("index.html"));
  closeHelpWindow();
  QTRY_VERIFY(!helpWindow());
}

void HelpTest::f1InTheContentWindowsOpensTheirTopic() {
  // QDir::tempPath follows TMPDIR, which the test main points at a private folder, so these files
  // stay there.
  const QString a = QDir::tempPath() + QStringLiteral("/a.txt"), b = QDir::tempPath() + QStringLiteral("/b.txt");
  for (const QString &path : {a, b}) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("one\ntwo\n");
  }
  auto *compare = new TfrmCompare(a.toStdString(), b.toStdString());
  compare->show();
  QVERIFY(QTest::qWaitForWindowExposed(compare));
  // F1 in the compare window must open content-tools.html, the ContentTools page.
  QTest::keyClick(compare, Qt::Key_F1);
  QVERIFY(helpWindow());
  QCOMPARE(shownPage(), QStringLiteral("content-tools.html"));
  closeHelpWindow();
  compare->close();
  QTRY_VERIFY(!helpWindow());

  // The image viewer, given the same paths, must open the same page on F1.
  TfrmImageView viewer(a, b);
  viewer.show();
  QVERIFY(QTest::qWaitForWindowExposed(&viewer));
  QTest::keyClick(&viewer, Qt::Key_F1);
  QCOMPARE(shownPage(), QStringLiteral("content-tools.html"));
  closeHelpWindow();
}

// Works in three passes. First, every link and picture of every page must point to an existing
// file and, where given, a named anchor. Second, every page must be reachable by links from
// index.html. Third, every window topic must have a page.
void HelpTest::everyLinkResolves() {
  const QDir folder(helpFolder());
  const QStringList pages = folder.entryList({QStringLiteral("*.html")}, QDir::Files);
  // Requiring at least ten pages stops the checks from passing over an empty or wrong folder.
  QVERIFY(pages.size() >= 10);
  // Only double-quoted href, src, id and name values are matched.
  static const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
  static const QRegularExpression anchor(QStringLiteral("(?:id|name)=\"([^\"]*)\""));
  QSet<QString> reached{QStringLiteral("index.html")};
  QStringList toVisit{QStringLiteral("index.html")};
  for (const QString &page : pages) {
    QFile f(folder.filePath(page));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    QVERIFY2(html.contains(QStringLiteral("<title>")), qPrintable(page));
    for (const QRegularExpressionMatch &m : link.globalMatch(html)) {
      const QString target = m.captured(1);
      // Web links (http and https) and mail links point outside the folder and are not checked.
      if (target.startsWith(QLatin1String("http")) || target.startsWith(QLatin1String("mailto:")))
        continue;
      // "tools.html#diff" splits into the file tools.html and the fragment diff. "#diff" alone has
      // an empty file and refers to the page itself.
      const QString file = target.section(u'#', 0, 0), fragment = target.section(u'#', 1);
      const QString path = file.isEmpty() ? page : file;
      QVERIFY2(QFileInfo(folder.filePath(path)).isFile(), qPrintable(page + QStringLiteral(" -> ") + target));
      // Pictures must load as images and have no anchors to check.
      if (path.endsWith(QLatin1String(".png")) || path.endsWith(QLatin1String(".jpg"))) {
        QVERIFY2(!QImage(folder.filePath(path)).isNull(), qPrintable(path));
        continue;
      }
      // For each fragment, the target page is read again and its id and name values are collected;
      // the fragment must be among them.
      if (!fragment.isEmpty()) {
        QFile t(folder.filePath(path));
        QVERIFY(t.open(QIODevice::ReadOnly));
        QSet<QString> anchors;
        for (const QRegularExpressionMatch &a : anchor.globalMatch(QString::fromUtf8(t.readAll())))
          anchors.insert(a.captured(1));
        QVERIFY2(anchors.contains(fragment), qPrintable(page + QStringLiteral(" -> ") + target));
      }
    }
  }
  // Every page can be reached from the contents page.
  while (!toVisit.isEmpty()) {
    // Breadth-first walk: only .html files not yet seen are queued, so each page is read once and
    // link cycles end.
    QFile f(folder.filePath(toVisit.takeFirst()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    for (const QRegularExpressionMatch &m : link.globalMatch(QString::fromUtf8(f.readAll()))) {
      const QString file = m.captured(1).section(u'#', 0, 0);
      if (file.endsWith(QLatin1String(".html")) && !reached.contains(file)) {
        reached.insert(file);
        toVisit << file;
      }
    }
  }
  // Any page that the walk did not reach fails with its name.
  for (const QString &page : pages)
    QVERIFY2(reached.contains(page), qPrintable(page));
  // The pages of the windows' topics exist.
  for (int topic : {help_topic::Contents, help_topic::MainWindow, help_topic::Specifications, help_topic::Skins,
                    help_topic::Preferences, help_topic::ContentTools})
    QVERIFY(pages.contains(helpPageOf(topic)));
}

// The macro from UiTestMain.h writes main, which sets up private folders, the offscreen platform
// and fixed locales before these slots run.
BRISVANE_UI_TEST_MAIN(HelpTest)
#include "HelpTest.moc"
