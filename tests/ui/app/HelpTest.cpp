// The help: Contents and F1 open the help window on the contents page, F1
// in every window opens that window's topic (also over a modal window,
// where the help stays usable), a topic number opens its page, the window
// closes with the main window, every link and picture of the pages
// resolves, and every key of the main window is on the keys page.
#include <QtTest>

#include <QRegularExpression>
#include <QTextBrowser>

#include <QMessageBox>
#include <QToolButton>

#include <functional>

#include "UiTestFiles.h"
#include "UiTestMain.h"
#include "ui/app/HelpViewer.h"
#include "ui/settings/Preferences.h"
#include "ui/settings/RegistryStore.h"
#include "ui/settings/SpecsTable.h"
#include "ui/app/TfrmAbout.h"
#include "ui/fileops/TfrmAnywhere.h"
#include "ui/content/TfrmCompare.h"
#include "ui/fileops/TfrmEmptyDir.h"
#include "ui/fileops/TfrmFileDate.h"
#include "ui/fileops/TfrmFindFile.h"
#include "ui/content/TfrmImageView.h"
#include "ui/main/TfrmMain.h"
#include "ui/settings/TfrmPreferences.h"
#include "ui/fileops/TfrmProperties.h"
#include "ui/fileops/TfrmRename.h"
#include "ui/settings/TfrmSelectSkin.h"
#include "ui/settings/TfrmSelectSpec.h"
#include "ui/settings/TfrmSkinMsg.h"
#include "ui/settings/TfrmSpecs.h"
#include "ui/fileops/TfrmSynch.h"
#include "ui/content/TfrmVersion.h"

using namespace brisvane;

namespace {
// Finds the help window as a visible top-level widget titled "Brisvane Help"; the tests treat a
// nullptr result as "the help is closed", so a hidden help window counts as closed too.
QWidget *helpWindow() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QLatin1String("Brisvane Help"))
      return w;
  return nullptr;
}

// Gives only the file name of the help browser's source, such as "index.html", and drops the
// folder and any fragment; it returns an empty string when there is no help window or it has no
// child named helpBrowser.
QString shownPage() {
  QWidget *w = helpWindow();
  auto *browser = w ? w->findChild<QTextBrowser *>(QStringLiteral("helpBrowser")) : nullptr;
  return browser ? QFileInfo(browser->source().toLocalFile()).fileName() : QString();
}

// The page and place shown: "page.html" or "page.html#place".
QString shownTopic() {
  // Looks the browser up again instead of calling shownPage alone, because only the browser's
  // source URL carries the fragment.
  QWidget *w = helpWindow();
  auto *browser = w ? w->findChild<QTextBrowser *>(QStringLiteral("helpBrowser")) : nullptr;
  if (!browser)
    return {};
  // Example: a source ending in content-tools.html#version has the fragment "version", so the
  // result is "content-tools.html#version". A source with no fragment gives the bare page name,
  // with no trailing '#'.
  const QString fragment = browser->source().fragment();
  return shownPage() + (fragment.isEmpty() ? QString() : u'#' + fragment);
}

using WindowMaker = std::function<QWidget *(QWidget *main)>;
} // namespace

// QtTest runs these private slots in the order they are declared. Every test that opens the help
// also closes it and waits for it to go, so the next test starts with no help window.
class HelpTest : public QObject {
  Q_OBJECT
private slots:
  void contentsAndF1OpenTheIndex();
  void topicsOpenTheirPages();
  void f1InEveryWindowOpensItsTopic_data();
  void f1InEveryWindowOpensItsTopic();
  void helpOverAModalWindowCanBeUsed();
  void everyLinkResolves();
  void everyKeyIsOnTheKeysPage();
};

void HelpTest::contentsAndF1OpenTheIndex() {
  TfrmMain window;
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QVERIFY(!helpWindow());
  // The Contents menu entry is found by its object name and triggered directly, with no menu
  // opened.
  window.findChild<QAction *>(QStringLiteral("Contents1"))->trigger();
  QVERIFY(helpWindow());
  QCOMPARE(shownPage(), QStringLiteral("index.html"));
  // QTRY_VERIFY keeps processing events until the condition holds, so it covers a close that takes
  // effect only later.
  helpWindow()->close();
  QTRY_VERIFY(!helpWindow());

  // The main window is made active first so the F1 click reaches it as a key press on the active
  // window.
  window.activateWindow();
  QTest::keyClick(&window, Qt::Key_F1);
  QVERIFY(helpWindow());
  QCOMPARE(shownPage(), QStringLiteral("index.html"));
  // Closing the main window closes the help window.
  window.close();
  QTRY_VERIFY(!helpWindow());
}

void HelpTest::topicsOpenTheirPages() {
  QWidget *first = showHelpTopic(help_topic::ContentTools);
  QCOMPARE(shownPage(), QStringLiteral("content-tools.html"));
  // One help window: a second topic reuses it.
  QCOMPARE(showHelpTopic(help_topic::Specifications), first);
  QCOMPARE(shownPage(), QStringLiteral("specifications.html"));
  // helpPageOf gives index.html for this number as well, just as it does for the contents topic.
  QCOMPARE(helpPageOf(4711), QStringLiteral("index.html"));
  closeHelpWindow();
  QTRY_VERIFY(!helpWindow());
}

void HelpTest::f1InEveryWindowOpensItsTopic_data() {
  // Two small files that differ only in their second line, so each comparison window has something
  // to show.
  const QString a = QDir::tempPath() + QStringLiteral("/a.txt"), b = QDir::tempPath() + QStringLiteral("/b.txt");
  uitest::writeFile(a, "one\ntwo\n");
  uitest::writeFile(b, "one\nthree\n");
  // These objects are static because the makers that use them run later, in the test function,
  // after this data function has returned; a static is reached without a capture.
  static SpecsTable specs(QDir::tempPath() + QStringLiteral("/Specs.dat"));
  static Preferences prefs;
  static uitest::RecordingSink sink;
  QTest::addColumn<WindowMaker>("make");
  QTest::addColumn<QString>("topic");
  // Each row pairs a function that builds the window to test, given the main window, with the
  // topic that F1 is expected to show over it.
  auto row = [](const char *name, WindowMaker make, const char *topic) {
    QTest::newRow(name) << make << QString::fromLatin1(topic);
  };
  row("main window", [](QWidget *main) { return main; }, "index.html");
  // Captured by value ([=]), because the local paths a and b no longer exist when the maker runs.
  row("text comparison", [=](QWidget *) { return new TfrmCompare(a.toStdString(), b.toStdString()); },
      "content-tools.html");
  row("image viewer", [=](QWidget *) { return new TfrmImageView(a, b); }, "content-tools.html");
  row("version", [](QWidget *m) { return new TfrmVersion(QStringLiteral("File: x"), m); }, "content-tools.html#version");
  row("copy anywhere", [](QWidget *m) { return new TfrmAnywhere(m); }, "file-operations.html#anywhere");
  row("synchronize", [](QWidget *m) { return new TfrmSynch(m); }, "synchronize.html");
  row("file dates", [](QWidget *m) { return new TfrmFileDate(QStringLiteral("x"), m); }, "file-operations.html#dates");
  row("rename", [=](QWidget *m) { return new TfrmRename(a, {}, m); }, "file-operations.html#rename");
  row("properties", [=](QWidget *m) { return new TfrmProperties(a.toStdString(), m); },
      "file-operations.html#properties");
  row("empty folders", [](QWidget *m) { return new TfrmEmptyDir(false, "/tmp/", {}, {}, &sink, m); },
      "file-operations.html#empty-folders");
  row("select by file mask", [](QWidget *m) { return new TfrmSelectSpec(m); }, "selections.html");
  row("find file", [](QWidget *m) { return new TfrmFindFile(true, m); }, "find-file.html");
  row("saved set-ups", [](QWidget *m) { return new TfrmSpecs(specs, {}, {}, sink, m); }, "specifications.html");
  row("preferences", [](QWidget *m) { return new TfrmPreferences(prefs, {}, m); }, "preferences.html");
  row("select skin", [](QWidget *m) { return new TfrmSelectSkin(QDir::tempPath(), m); }, "skins.html");
  row("skin notice", [](QWidget *m) { return new TfrmSkinMsg(m); }, "skins.html");
  row("about", [](QWidget *m) { return new TfrmAbout(m); }, "index.html");
  // A message box has the topic of the window it belongs to.
  row("message box over the text comparison", [=](QWidget *) {
    // The comparison window is shown before the box is made, so the box has a visible owner whose
    // topic it takes. The test function deletes that owner as well.
    auto *compare = new TfrmCompare(a.toStdString(), b.toStdString());
    compare->show();
    return new QMessageBox(QMessageBox::Information, QStringLiteral("Brisvane"), QStringLiteral("x"), QMessageBox::Ok,
                           compare);
  }, "content-tools.html");
}

void HelpTest::f1InEveryWindowOpensItsTopic() {
  QFETCH(WindowMaker, make);
  QFETCH(QString, topic);
  TfrmMain main;
  main.show();
  QVERIFY(QTest::qWaitForWindowExposed(&main));
  // The main-window row hands back &main itself, so window may be the main window; the cleanup at
  // the end checks for that.
  QWidget *window = make(&main);
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window));
  // Makes the new window the active one, so F1 is handled for it and not for the main window
  // behind it.
  QApplication::setActiveWindow(window);
  // The key goes to the widget that has focus when there is one, as a real key press would;
  // otherwise it goes to the window itself.
  QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_F1);
  QVERIFY(helpWindow());
  QCOMPARE(shownTopic(), topic);
  closeHelpWindow();
  QTRY_VERIFY(!helpWindow());
  // The window is deleted before its owner. A QWidget deletes its children, so deleting the owner
  // first and then the box would delete the box twice.
  if (window != &main) {
    QWidget *owner = window->parentWidget();
    delete window;
    if (owner && owner != &main)
      delete owner;
  }
}

void HelpTest::helpOverAModalWindowCanBeUsed() {
  // The image viewer is modal and stays on top: the help opened from it
  // belongs to it, so it is not blocked and its buttons answer.
  TfrmMain main;
  main.show();
  QVERIFY(QTest::qWaitForWindowExposed(&main));
  QString before, after;
  bool ran = false;
  // exec() below runs its own event loop, so this zero-delay timer fires inside it while the
  // viewer is the active modal widget. A QVERIFY failing in here only leaves the lambda, so `ran`
  // records that the checks were reached.
  QTimer::singleShot(0, [&] {
    auto *viewer = qobject_cast<TfrmImageView *>(QApplication::activeModalWidget());
    QVERIFY(viewer);
    ran = true;
    QTest::keyClick(viewer, Qt::Key_F1);
    QWidget *help = helpWindow();
    QVERIFY(help);
    before = shownPage();
    // Clicks the help window's contents button while the modal viewer is still open; `after` shows
    // whether the click got through.
    QTest::mouseClick(help->findChild<QToolButton *>(QStringLiteral("btnContents")), Qt::LeftButton);
    after = shownPage();
    // Closing the viewer ends exec(), so the rest of the test function runs after the timer's work
    // is done.
    viewer->reject();
  });
  TfrmImageView viewer(QString(), QString(), &main);
  viewer.exec();
  QVERIFY(ran);
  QCOMPARE(before, QStringLiteral("content-tools.html"));
  QCOMPARE(after, QStringLiteral("index.html"));
  // The help outlives the window it was opened from.
  QVERIFY(helpWindow());
  closeHelpWindow();
  QTRY_VERIFY(!helpWindow());
}

void HelpTest::everyLinkResolves() {
  const QDir folder(helpFolder());
  const QStringList pages = folder.entryList({QStringLiteral("*.html")}, QDir::Files);
  QVERIFY(pages.size() >= 10);
  // Captures every href or src value in a page. The anchor pattern captures every id or name
  // value, which are the places a fragment may point to.
  static const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
  static const QRegularExpression anchor(QStringLiteral("(?:id|name)=\"([^\"]*)\""));
  // The reachability walk below starts from the contents page, so that page counts as reached from
  // the start.
  QSet<QString> reached{QStringLiteral("index.html")};
  QStringList toVisit{QStringLiteral("index.html")};
  for (const QString &page : pages) {
    QFile f(folder.filePath(page));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    QVERIFY2(html.contains(QStringLiteral("<title>")), qPrintable(page));
    for (const QRegularExpressionMatch &m : link.globalMatch(html)) {
      const QString target = m.captured(1);
      // Web and mail links are not checked; only files in the help folder are.
      if (target.startsWith(QLatin1String("http")) || target.startsWith(QLatin1String("mailto:")))
        continue;
      // Example: "keys.html#grid" gives file "keys.html" and fragment "grid". "#top" gives an
      // empty file, so the link is checked against the page that contains it.
      const QString file = target.section(u'#', 0, 0), fragment = target.section(u'#', 1);
      const QString path = file.isEmpty() ? page : file;
      QVERIFY2(QFileInfo(folder.filePath(path)).isFile(), qPrintable(page + QStringLiteral(" -> ") + target));
      // A picture must load as an image, not merely exist; it has no places, so any fragment it
      // has is not checked.
      if (path.endsWith(QLatin1String(".png")) || path.endsWith(QLatin1String(".jpg"))) {
        QVERIFY2(!QImage(folder.filePath(path)).isNull(), qPrintable(path));
        continue;
      }
      if (!fragment.isEmpty()) {
        QFile t(folder.filePath(path));
        QVERIFY(t.open(QIODevice::ReadOnly));
        QSet<QString> anchors;
        // The target page is read again for each link that has a fragment, and all of its id and
        // name values are collected.
        for (const QRegularExpressionMatch &a : anchor.globalMatch(QString::fromUtf8(t.readAll())))
          anchors.insert(a.captured(1));
        QVERIFY2(anchors.contains(fragment), qPrintable(page + QStringLiteral(" -> ") + target));
      }
    }
  }
  // Every page can be reached from the contents page.
  while (!toVisit.isEmpty()) {
    QFile f(folder.filePath(toVisit.takeFirst()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    for (const QRegularExpressionMatch &m : link.globalMatch(QString::fromUtf8(f.readAll()))) {
      // A link that only has a fragment gives an empty file name, which does not end with .html
      // and is skipped.
      const QString file = m.captured(1).section(u'#', 0, 0);
      if (file.endsWith(QLatin1String(".html")) && !reached.contains(file)) {
        reached.insert(file);
        toVisit << file;
      }
    }
  }
  for (const QString &page : pages)
    QVERIFY2(reached.contains(page), qPrintable(page));
  // The page, and the place on it, of every topic exists.
  for (int topic = help_topic::MainWindow; topic < help_topic::MainWindow + 100; ++topic) {
    const QString page = helpPageOf(topic);
    if (page == helpPageOf(help_topic::Contents))
      continue;
    const QString file = page.section(u'#', 0, 0), place = page.section(u'#', 1);
    QVERIFY2(pages.contains(file), qPrintable(page));
    if (place.isEmpty())
      continue;
    QFile t(folder.filePath(file));
    QVERIFY(t.open(QIODevice::ReadOnly));
    // The place must appear as an id attribute on its page; a name attribute does not count here.
    QVERIFY2(QString::fromUtf8(t.readAll()).contains("id=\"" + place + '"'), qPrintable(page));
  }
}

void HelpTest::everyKeyIsOnTheKeysPage() {
  QFile f(QDir(helpFolder()).filePath(QStringLiteral("keys.html")));
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QString page = QString::fromUtf8(f.readAll());
  TfrmMain main;
  int keys = 0;
  // Every action that is a child of the main window and has a shortcut counts, including actions
  // that are in no menu.
  for (QAction *action : main.findChildren<QAction *>()) {
    const QKeySequence key = action->shortcut();
    if (key.isEmpty())
      continue;
    ++keys;
    // PortableText writes the key the same way on every platform (for example "Ctrl+O"), and that
    // is the spelling searched for in the page.
    QVERIFY2(page.contains(key.toString(QKeySequence::PortableText)),
             qPrintable(action->objectName() + ": " + key.toString()));
  }
  QVERIFY(keys >= 20); // the menus' and the grid menu's
}

BRISVANE_UI_TEST_MAIN(HelpTest)
#include "HelpTest.moc"
