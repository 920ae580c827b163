/*
 * Implements the help window. A fixed table maps topics to page files, and another maps window
 * classes to topics. showHelpTopic reuses the top-level widget that carries the help object name,
 * or creates one, then loads the page and ties the window to any open modal dialog. An
 * application-wide event filter turns plain F1 into showHelpTopic for the pressed window's topic,
 * except in the help window itself. closeHelpWindow finds the window by its title instead of its
 * object name.
 */
#include "ui/app/HelpViewer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <cstring>

#include "ui/app/ProgramFiles.h"

namespace brisvane {

namespace {

// The constructor sets this name, and openHelpWindow and the F1 filter look the window up by it,
// so all three must stay in step.
const char kObjectName[] = "frmHelp";

struct TopicPage {
  int topic;
  const char *page;
};
// A page may carry "#place". open tests only the file part on disk and sets the rest as the URL
// fragment. helpPageOf returns the first entry, index.html, for any topic not listed.
const TopicPage kPages[] = {
    {help_topic::Contents, "index.html"},
    {help_topic::MainWindow, "main-window.html"},
    {help_topic::Comparing, "comparing.html"},
    {help_topic::Grid, "grid.html"},
    {help_topic::Selections, "selections.html"},
    {help_topic::FileOperations, "file-operations.html"},
    {help_topic::CopyAnywhere, "file-operations.html#anywhere"},
    {help_topic::Synchronize, "synchronize.html"},
    {help_topic::FileDates, "file-operations.html#dates"},
    {help_topic::RenameFile, "file-operations.html#rename"},
    {help_topic::FileProperties, "file-operations.html#properties"},
    {help_topic::EmptyFolders, "file-operations.html#empty-folders"},
    {help_topic::Specifications, "specifications.html"},
    {help_topic::Skins, "skins.html"},
    {help_topic::Preferences, "preferences.html"},
    {help_topic::Reports, "reports.html"},
    {help_topic::FindFile, "find-file.html"},
    {help_topic::Keys, "keys.html"},
    {help_topic::Files, "files.html"},
    {help_topic::CommandLine, "command-line.html"},
    {help_topic::Messages, "messages.html"},
    {help_topic::VersionInfo, "content-tools.html#version"},
    {help_topic::ContentTools, "content-tools.html"},
};

// The topic of each window of the program, by its class.
struct WindowTopic {
  const char *className;
  int topic;
};
// Compared with metaObject()->className(), which includes the namespace, so entries must be fully
// qualified. The name reported is that of the most derived class declaring Q_OBJECT.
const WindowTopic kWindowTopics[] = {
    {"brisvane::TfrmMain", help_topic::Contents},
    {"brisvane::TfrmCompare", help_topic::ContentTools},
    {"brisvane::TfrmImageView", help_topic::ContentTools},
    {"brisvane::TfrmVersion", help_topic::VersionInfo},
    {"brisvane::TfrmAnywhere", help_topic::CopyAnywhere},
    {"brisvane::TfrmSynch", help_topic::Synchronize},
    {"brisvane::TfrmFileDate", help_topic::FileDates},
    {"brisvane::TfrmRename", help_topic::RenameFile},
    {"brisvane::TfrmProperties", help_topic::FileProperties},
    {"brisvane::TfrmEmptyDir", help_topic::EmptyFolders},
    {"brisvane::TfrmSelectSpec", help_topic::Selections},
    {"brisvane::TfrmFindFile", help_topic::FindFile},
    {"brisvane::TfrmSpecs", help_topic::Specifications},
    {"brisvane::TfrmPreferences", help_topic::Preferences},
    {"brisvane::TfrmSelectSkin", help_topic::Skins},
    {"brisvane::TfrmSkinMsg", help_topic::Skins},
    {"brisvane::TfrmAbout", help_topic::Contents},
};

// The help window: a text browser with Back, Forward and Contents. Links to
// other pages open inside it; links to the web or to mail go to the desktop.
class HelpWindow final : public QWidget {
public:
  HelpWindow() {
    setObjectName(QLatin1String(kObjectName));
    setWindowTitle(QStringLiteral("Brisvane Help"));
    // Deleted on close, so the next showHelpTopic builds a new one. Without WA_QuitOnClose this
    // window is ignored when Qt decides whether the last window has closed, so an open help window
    // does not keep the program running.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(720, 560);

    browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("helpBrowser"));
    // Web and mail links are handed to the desktop. Relative links resolve through the help folder
    // given as the search path.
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
    // Both buttons start disabled and are enabled by the browser's history signals connected
    // below.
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
    const QString page = helpPageOf(topic);
    // For "file-operations.html#rename", section 0 is the file and section 1 is "rename". A page
    // without '#' yields an empty fragment.
    const QString file = QDir(helpFolder()).filePath(page.section(u'#', 0, 0));
    if (QFileInfo::exists(file)) {
      QUrl url = QUrl::fromLocalFile(file);
      url.setFragment(page.section(u'#', 1));
      browser->setSource(url);
    }
    else
      browser->setHtml(QStringLiteral("<h1>Brisvane Help</h1><p>The help pages are not installed: %1 was not found.</p>")
                           .arg(file.toHtmlEscaped()));
  }

  QTextBrowser *browser = nullptr;
};

// F1 anywhere in the application: the key reaches this filter when no
// shortcut of the window took it.
class HelpKeyFilter final : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
      return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Only F1 with no modifier opens help; the keypad flag is masked out first. Shift+F1 and the
    // like pass on untouched.
    if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
      return false;
    const QWidget *window = static_cast<QWidget *>(watched)->window();
    if (window->objectName() == QLatin1String(kObjectName))
      return false; // the help window has no help of its own
    showHelpTopic(helpTopicOf(window));
    // Returning true consumes the key, so the widget that had focus never sees it.
    return true;
  }
};

// Returns the first top-level widget with the help object name, or null when none is open. A
// closed help window has already been deleted because of WA_DeleteOnClose.
HelpWindow *openHelpWindow() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String(kObjectName))
      return static_cast<HelpWindow *>(w);
  return nullptr;
}

} // namespace

QString helpFolder() { return helpFolderOf(QCoreApplication::applicationDirPath()); }

QString helpPageOf(int topic) {
  for (const TopicPage &p : kPages)
    if (p.topic == topic)
      return QLatin1String(p.page);
  // Unknown topics, including Contents itself, get the contents page.
  return QLatin1String(kPages[0].page);
}

int helpTopicOf(const QWidget *window) {
  // Walks from the window to the window of its parent widget, and on upward. A message box
  // parented to TfrmRename is not listed itself, so its parent's window gives RenameFile. A window
  // with no listed class anywhere up the chain gives Contents.
  for (const QWidget *w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
    const char *name = w->metaObject()->className();
    for (const WindowTopic &t : kWindowTopics)
      if (std::strcmp(t.className, name) == 0)
        return t.topic;
  }
  return help_topic::Contents;
}

QWidget *showHelpTopic(int topic) {
  HelpWindow *window = openHelpWindow();
  if (!window)
    window = new HelpWindow;
  window->open(topic);
  // A modal window blocks every window that is not its own, and one that
  // stays on top hides them: while one is open the help belongs to it, so
  // that it can be read and used over it.
  QWidget *modal = QApplication::activeModalWidget();
  // winId creates the native window, so windowHandle is not null even for a help window that has
  // never been shown.
  window->winId();
  // The owner is the modal window, or none when no modal is open or the modal is the help window
  // itself.
  QWindow *owner = modal && modal != window ? modal->windowHandle() : nullptr;
  if (QWindow *handle = window->windowHandle(); handle && handle->transientParent() != owner) {
    const bool visible = window->isVisible();
    if (visible)
      window->hide(); // the system learns of the owner when it is shown
    // The owner is only set when it differs, because a visible window must be hidden and shown
    // again for the change to take effect.
    handle->setTransientParent(owner);
  }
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

void installHelpKey() {
  // The QPointer becomes null if the filter is deleted along with its application, so a later call
  // can install a new one. Nothing is installed before an application exists.
  static QPointer<HelpKeyFilter> filter;
  if (filter || !qApp)
    return;
  filter = new HelpKeyFilter(qApp);
  qApp->installEventFilter(filter);
}

} // namespace brisvane
