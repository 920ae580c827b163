/*
 * Shows HTML help pages in a single help window. A topic number is mapped to a file in the help
 * folder through a fixed table. An open window is found among the top-level widgets by its object
 * name and reused; otherwise a new one is made. showHelpTopic, also reached from F1 shortcuts,
 * loads the page, or a notice when the file is missing, and brings the window forward.
 */
#include "ui/HelpViewer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QShortcut>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/ProgramFiles.h"

namespace brisvane {

namespace {

// The object name openHelpWindow searches for, so repeated calls reuse the one open window.
const char kObjectName[] = "frmHelp";

struct TopicPage {
  int topic;
  const char *page;
};
// Maps each topic to its page; the first entry is helpPageOf's fallback, so it must stay the
// contents page.
const TopicPage kPages[] = {
    {help_topic::Contents, "index.html"},
    {help_topic::MainWindow, "main-window.html"},
    {help_topic::Specifications, "specifications.html"},
    {help_topic::Skins, "skins.html"},
    {help_topic::Preferences, "preferences.html"},
    {help_topic::ContentTools, "content-tools.html"},
};

// The help window: a text browser with Back, Forward and Contents. Links to
// other pages open inside it; links to the web or to mail go to the desktop.
class HelpWindow final : public QWidget {
public:
  HelpWindow() {
    setObjectName(QLatin1String(kObjectName));
    setWindowTitle(QStringLiteral("Brisvane Help"));
    // The window deletes itself when closed, and closing it does not end the program.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(720, 560);

    browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("helpBrowser"));
    // External links go to the desktop's handler, while relative page names resolve through the
    // help folder on the search paths.
    browser->setOpenExternalLinks(true);
    browser->setSearchPaths({helpFolder()});

    auto *back = new QToolButton(this);
    back->setText(QStringLiteral("Back"));
    back->setObjectName(QStringLiteral("btnBack"));
    auto *forward = new QToolButton(this);
    forward->setText(QStringLiteral("Forward"));
    forward->setObjectName(QStringLiteral("btnForward"));
    auto *contents = new QToolButton(this);
    contents->setText(QStringLiteral("Contents"));
    contents->setObjectName(QStringLiteral("btnContents"));
    // The buttons start disabled and then follow the browser's history signals.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QToolButton::clicked, browser, &QTextBrowser::backward);
    connect(forward, &QToolButton::clicked, browser, &QTextBrowser::forward);
    connect(contents, &QToolButton::clicked, this, [this] { open(help_topic::Contents); });
    connect(browser, &QTextBrowser::backwardAvailable, back, &QToolButton::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, forward, &QToolButton::setEnabled);

    auto *bar = new QHBoxLayout;
    bar->addWidget(back);
    bar->addWidget(forward);
    bar->addWidget(contents);
    bar->addStretch();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addLayout(bar);
    column->addWidget(browser, 1);
  }

  void open(int topic) {
    const QString file = QDir(helpFolder()).filePath(helpPageOf(topic));
    // Loading a missing file would give a blank page, so a notice naming the escaped path is shown
    // instead.
    if (QFileInfo::exists(file))
      browser->setSource(QUrl::fromLocalFile(file));
    else
      browser->setHtml(QStringLiteral("<h1>Brisvane Help</h1><p>The help pages are not installed: %1 was not found.</p>")
                           .arg(file.toHtmlEscaped()));
  }

  QTextBrowser *browser = nullptr;
};

HelpWindow *openHelpWindow() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String(kObjectName))
      return static_cast<HelpWindow *>(w);
  return nullptr;
}

} // namespace

QString helpFolder() { return helpFolderOf(QCoreApplication::applicationDirPath()); }

// Example: topic 1012 gives "preferences.html", and an unlisted topic such as 1001 gives
// "index.html".
QString helpPageOf(int topic) {
  for (const TopicPage &p : kPages)
    if (p.topic == topic)
      return QLatin1String(p.page);
  return QLatin1String(kPages[0].page);
}

QWidget *showHelpTopic(int topic) {
  HelpWindow *window = openHelpWindow();
  if (!window)
    window = new HelpWindow;
  window->open(topic);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

void closeHelpWindow() {
  // The window is found by its title, as any help viewer would be.
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->isWindow() && w->windowTitle() == QLatin1String("Brisvane Help"))
      w->close();
}

} // namespace brisvane

namespace brisvane {
void addHelpKey(QWidget *window, int topic) {
  // Parented to the window, the shortcut is deleted with it and fires while that window is active.
  auto *key = new QShortcut(QKeySequence(Qt::Key_F1), window);
  key->setObjectName(QStringLiteral("helpKey"));
  QObject::connect(key, &QShortcut::activated, window, [topic] { showHelpTopic(topic); });
}
} // namespace brisvane
