/*
 * Runs the text comparison window: two TDiffControl panes with a TakeAcrossStrip between them, fed
 * by a comparison worker and edited in place. Loads and comparisons run on a pool thread through
 * request, start and finished. pending_ holds the greatest step asked for meanwhile, and
 * generation_ tells results for edited texts from current ones. Pane edits, undo, redo and taken
 * blocks all pass through replaceLines, which updates the change list and the rows, and through
 * record, which keeps the undo steps. Comparing savedStep_ with currentStepId gives each side's
 * modified state, and each activation reads again any side without unsaved edits.
 */
#include "ui/content/TfrmCompare.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QShowEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "engine/WholeFileWriter.h"
#include "tools/DifferenceReport.h"
#include "tools/PaneRows.h"
#include "tools/UnifiedDiff.h"
#include "ui/widgets/MessageSink.h"
#include "ui/commands/ReportDialogs.h"
#include "ui/settings/SkinEngine.h"
#include "ui/content/TDiffControl.h"
#include "ui/content/TakeAcrossStrip.h"

namespace brisvane {

namespace {

// The legend panels and SetKindColours use the same colours, so each legend cell matches the rows
// it names.
const QColor kAqua(0, 255, 255);
const QColor kYellow(255, 255, 0);
const QColor kLime(0, 255, 0);
const QColor kWhite(255, 255, 255);
// The characters that differ inside a modified line.
const QColor kStrongLime(0, 190, 0);
// arrangePanes sets this height again on every activation.
constexpr int kLegendHeight = 20;

// Decodes a path held as bytes with Qt's local file name encoding; saveAs and the reports turn the
// chosen name back with QFile::encodeName.
QString displayPath(const std::string &path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The minimum width of 1 lets a long path be cut off instead of holding the splitter wider than
// the pane.
QLabel *captionPanel(const char *name, QWidget *parent) {
  auto *panel = new QLabel(parent);
  panel->setObjectName(QLatin1String(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setTextFormat(Qt::PlainText);
  panel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  panel->setMinimumWidth(1);
  return panel;
}

// With auto-fill on, the palette's Window colour becomes the cell's background, behind black text.
QLabel *legendPanel(const char *name, const QString &text, const QColor &colour, QWidget *parent) {
  auto *panel = new QLabel(text, parent);
  panel->setObjectName(QLatin1String(name));
  panel->setAlignment(Qt::AlignCenter);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setAutoFillBackground(true);
  QPalette p = panel->palette();
  p.setColor(QPalette::Window, colour);
  p.setColor(QPalette::WindowText, Qt::black);
  panel->setPalette(p);
  panel->setFixedWidth(90);
  return panel;
}

// Returns an empty string when cancelled. "Text files (*.txt)" gives the default suffix txt, and
// "Patch files (*.patch *.diff);;All files (*)" gives patch. "All files (*)" has no "*.ext", so no
// suffix is added. The chosen folder is remembered for the next dialog.
QString pickSaveFile(QWidget *parent, const QString &title, const QString &filter, const QString &proposed) {
  QFileDialog dialog(parent, title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(filter);
  // The filter's first "*.ext" gives the suffix a bare name gets.
  const QRegularExpressionMatch ext = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
  if (ext.hasMatch())
    dialog.setDefaultSuffix(ext.captured(1));
  dialog.setDirectory(saveDialogFolder());
  dialog.selectFile(proposed);
  if (dialog.exec() != QDialog::Accepted)
    return {};
  rememberSaveFolder(dialog.selectedFiles().value(0));
  return dialog.selectedFiles().value(0);
}

} // namespace

// By default messages go to a message box sink that the window owns, and the save dialog is
// pickSaveFile.
TfrmCompare::TfrmCompare(std::string file1Path, std::string file2Path, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      file1Path_(std::move(file1Path)), file2Path_(std::move(file2Path)),
      ownSink_(std::make_unique<MessageBoxSink>(this)), messages_(ownSink_.get()), savePicker_(pickSaveFile) {
  setObjectName(QStringLiteral("frmCompare"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral(" Text File Comparison"));
  resize(696, 480);
  createControls();
  // The panes' line colours are never restyled by a skin.
  SkinEngine::markExempt(Diff1);
  SkinEngine::markExempt(Diff2);
  // The engine's progress callback answers false once cancel_ is set; request and stopWorker set
  // it.
  engine_.OnProgress = [this] { return !cancel_.load(std::memory_order_relaxed); };
  connect(&watcher_, &QFutureWatcher<CompareOutcome>::finished, this, &TfrmCompare::finished);
}

// closing_ comes first so that finished() and request() do nothing. stopWorker then waits, because
// the worker's task holds `this` and engine_.
TfrmCompare::~TfrmCompare() {
  closing_ = true;
  stopWorker();
}

void TfrmCompare::createControls() {
  // An empty key sequence leaves the action without a shortcut.
  const auto action = [this](QMenu *menu, const char *name, const QString &caption, QKeySequence key = {}) {
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    return a;
  };
  QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
  Save1 = action(file, "Save1", QStringLiteral("&Save"), QKeySequence::Save);
  SaveAs1 = action(file, "SaveAs1", QStringLiteral("Save &As..."));
  Reload1 = action(file, "Reload1", QStringLiteral("&Reload"), QKeySequence(Qt::Key_F5));
  file->addSeparator();
  DifferenceReport1 = action(file, "DifferenceReport1", QStringLiteral("&Difference Report"));
  SaveAsPatch1 = action(file, "SaveAsPatch1", QStringLiteral("Save as &Patch..."));
  file->addSeparator();
  Close1 = action(file, "Close1", QStringLiteral("&Close"));

  QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  Undo1 = action(edit, "Undo1", QStringLiteral("&Undo"), QKeySequence::Undo);
  Redo1 = action(edit, "Redo1", QStringLiteral("&Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y));
  // setShortcuts replaces the single shortcut set by action, so both Ctrl+Y and Ctrl+Shift+Z redo.
  Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  edit->addSeparator();
  Cut1 = action(edit, "Cut1", QStringLiteral("Cu&t"), QKeySequence::Cut);
  Copy1 = action(edit, "Copy1", QStringLiteral("&Copy"), QKeySequence::Copy);
  Paste1 = action(edit, "Paste1", QStringLiteral("&Paste"), QKeySequence::Paste);
  SelectAll1 = action(edit, "SelectAll1", QStringLiteral("Select &All"), QKeySequence::SelectAll);
  edit->addSeparator();
  NextDifference1 = action(edit, "NextDifference1", QStringLiteral("&Next Difference"), QKeySequence(Qt::ALT | Qt::Key_Down));
  PreviousDifference1 =
      action(edit, "PreviousDifference1", QStringLiteral("P&revious Difference"), QKeySequence(Qt::ALT | Qt::Key_Up));
  TakeRight1 = action(edit, "TakeRight1", QStringLiteral("Take to the Ri&ght"), QKeySequence(Qt::ALT | Qt::Key_Right));
  TakeLeft1 = action(edit, "TakeLeft1", QStringLiteral("Take to the &Left"), QKeySequence(Qt::ALT | Qt::Key_Left));

  QMenu *options = menuBar()->addMenu(QStringLiteral("&Options"));
  auto check = [options](const char *name, const QString &caption) {
    QAction *a = options->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setCheckable(true);
    return a;
  };
  mnuIgnoreBlanks = check("mnuIgnoreBlanks", QStringLiteral("Ignore &Blanks"));
  mnuIgnoreCase = check("mnuIgnoreCase", QStringLiteral("Ignore &Case"));
  options->addSeparator();
  mnuShowDifferencesOnly = check("mnuShowDifferencesOnly", QStringLiteral("&Show Differences Only"));

  connect(Save1, &QAction::triggered, this, &TfrmCompare::save);
  connect(SaveAs1, &QAction::triggered, this, &TfrmCompare::saveAs);
  connect(Reload1, &QAction::triggered, this, &TfrmCompare::reload);
  connect(DifferenceReport1, &QAction::triggered, this, &TfrmCompare::saveDifferenceReport);
  connect(SaveAsPatch1, &QAction::triggered, this, &TfrmCompare::saveAsPatch);
  connect(Close1, &QAction::triggered, this, &QWidget::close);
  connect(Undo1, &QAction::triggered, this, &TfrmCompare::undo);
  connect(Redo1, &QAction::triggered, this, &TfrmCompare::redo);
  // Emptying the selection through insertText reaches paneEdited as an ordinary edit, so a cut can
  // be undone.
  connect(Cut1, &QAction::triggered, this, [this] {
    TDiffControl *p = pane(activeSide());
    if (p->hasSelection()) {
      QApplication::clipboard()->setText(p->selectedText());
      p->insertText(QString());
    }
  });
  connect(Copy1, &QAction::triggered, this, [this] {
    if (const QString text = pane(activeSide())->selectedText(); !text.isEmpty())
      QApplication::clipboard()->setText(text);
  });
  connect(Paste1, &QAction::triggered, this,
          [this] { pane(activeSide())->insertText(QApplication::clipboard()->text()); });
  connect(SelectAll1, &QAction::triggered, this, [this] { pane(activeSide())->selectAll(); });
  connect(NextDifference1, &QAction::triggered, this, &TfrmCompare::goToNextDifference);
  connect(PreviousDifference1, &QAction::triggered, this, &TfrmCompare::goToPreviousDifference);
  connect(TakeRight1, &QAction::triggered, this, &TfrmCompare::takeLeftBlockIntoRight);
  connect(TakeLeft1, &QAction::triggered, this, &TfrmCompare::takeRightBlockIntoLeft);
  // A new option shows the comparison from its first line again.
  const auto compareAgain = [this] {
    resetPosition_ = true;
    request(CompareStep::Compare);
  };
  connect(mnuIgnoreBlanks, &QAction::triggered, this, compareAgain);
  connect(mnuIgnoreCase, &QAction::triggered, this, compareAgain);
  // Showing only differences changes the rows but not the change list, so no new comparison is
  // run.
  connect(mnuShowDifferencesOnly, &QAction::triggered, this, [this] { request(CompareStep::BuildPanes); });

  auto *central = new QWidget(this);
  auto *column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  splitter_ = new QSplitter(Qt::Horizontal, central);
  splitter_->setChildrenCollapsible(false);
  // Builds one caption-over-pane column in the splitter. The panes become splitter children 0 and
  // 2 around the strip at 1; only 0 and 2 get a stretch factor, so the strip keeps its width.
  auto half = [this](QLabel *&caption, const char *captionName, TDiffControl *&pane, const char *paneName) {
    auto *box = new QWidget(splitter_);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    caption = captionPanel(captionName, box);
    pane = new TDiffControl(box);
    pane->setObjectName(QLatin1String(paneName));
    layout->addWidget(caption);
    layout->addWidget(pane, 1);
    splitter_->addWidget(box);
  };
  half(pnlFilename1, "pnlFilename1", Diff1, "Diff1");
  // The strip takes its row positions from Diff1; SyncScroll keeps Diff2 at the same top line.
  strip_ = new TakeAcrossStrip(Diff1, splitter_);
  strip_->setObjectName(QStringLiteral("pnlTakeAcross"));
  splitter_->addWidget(strip_);
  half(pnlFilename2, "pnlFilename2", Diff2, "Diff2");
  splitter_->setStretchFactor(0, 1);
  splitter_->setStretchFactor(2, 1);
  column->addWidget(splitter_, 1);

  legend_ = new QWidget(central);
  legend_->setObjectName(QStringLiteral("pnlLegend"));
  auto *legendRow = new QHBoxLayout(legend_);
  legendRow->setContentsMargins(2, 1, 2, 1);
  legendRow->setSpacing(4);
  pnlModified = legendPanel("pnlModified", QStringLiteral("Modified"), kLime, legend_);
  pnlAdded = legendPanel("pnlAdded", QStringLiteral("Added"), kAqua, legend_);
  pnlDeleted = legendPanel("pnlDeleted", QStringLiteral("Deleted"), kYellow, legend_);
  legendRow->addWidget(pnlModified);
  legendRow->addWidget(pnlAdded);
  legendRow->addWidget(pnlDeleted);
  legendRow->addStretch(1);
  legend_->setFixedHeight(kLegendHeight);
  column->addWidget(legend_);
  setCentralWidget(central);
  lblEdited = new QLabel(this);
  lblEdited->setObjectName(QStringLiteral("lblEdited"));
  statusBar()->addPermanentWidget(lblEdited);

  Diff1->setPartner(Diff2, 0);
  Diff2->setPartner(Diff1, 1);
  for (TDiffControl *p : {Diff1, Diff2}) {
    // Every pane edit goes to paneEdited, which applies it to the document and sets the pane's
    // rows and caret again.
    p->onEdit = [this](TDiffControl *from, LineReplacement change) { paneEdited(from, std::move(change)); };
    connect(p, &TDiffControl::scrolled, strip_, qOverload<>(&QWidget::update));
    connect(p, &TDiffControl::refused, this, [this](const QString &why) { statusBar()->showMessage(why, 5000); });
  }
  // syncing_ stops a move of the partner from being mirrored back to the pane that started it.
  connect(Diff1, &TDiffControl::scrolled, this, [this] { SyncScroll(Diff1, Diff2); });
  connect(Diff2, &TDiffControl::scrolled, this, [this] { SyncScroll(Diff2, Diff1); });
  connect(strip_, &TakeAcrossStrip::takeRequested, this, &TfrmCompare::takeBlock);
  // With no steps yet, this empties the label and disables Undo and Redo.
  showModified();
}

// Kind 1 rows are white on the left and aqua on the right, kind 2 rows yellow on the left and
// white on the right, and kind 3 lime on both. The differing characters of kind 3 rows are darker
// lime. This runs again on every activation.
void TfrmCompare::SetKindColours() {
  Diff1->setKindColor(1, kWhite);
  Diff1->setKindColor(2, kYellow);
  Diff1->setKindColor(3, kLime);
  Diff2->setKindColor(1, kAqua);
  Diff2->setKindColor(2, kWhite);
  Diff2->setKindColor(3, kLime);
  Diff1->setStrongColor(3, kStrongLime);
  Diff2->setStrongColor(3, kStrongLime);
}

bool TfrmCompare::event(QEvent *event) {
  const bool handled = QMainWindow::event(event);
  // The base class handles the event first. The activation that arrives while the opening load
  // runs is skipped, because showEvent already asked for that load.
  if (event->type() == QEvent::WindowActivate && !(openingLoad_ && running_))
    arrangePanes();
  return handled;
}

void TfrmCompare::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  // The first showing loads the files even where no activation follows (a
  // desktop without window manager); the activation that usually comes
  // while that first load runs is already served by it.
  if (!shownOnce_) {
    shownOnce_ = true;
    openingLoad_ = true;
    arrangePanes();
  }
}

// asking_ keeps the activation that closing a message box brings from asking again or starting a
// load. With a splitter 840 wide and a strip 40 wide, the sizes are 400, 40 and 400; an odd pixel
// goes to the right pane.
void TfrmCompare::arrangePanes() {
  if (asking_ || closing_)
    return;
  legend_->setFixedHeight(kLegendHeight);
  const int width = splitter_->width() - strip_->width();
  splitter_->setSizes({width / 2, strip_->width(), width - width / 2});
  SetKindColours();
  pnlFilename1->setText(shownName(0));
  pnlFilename2->setText(shownName(1));
  // A file with unsaved edits is kept, unless it changed on disk and the
  // user would rather have that; every other file is read again.
  std::array<bool, 2> keep{isModified(0), isModified(1)};
  for (int side : {0, 1}) {
    const auto s = static_cast<std::size_t>(side);
    if (!keep[s])
      continue;
    const DiskStamp now = stampOf(path(side));
    // askedStamp_ remembers the disk state already asked about, so the question comes only once
    // for each change on disk.
    if (now == loadedStamp_[s] || now == askedStamp_[s])
      continue;
    askedStamp_[s] = now;
    asking_ = true;
    const int choice = messages_->choose(
        MessageKind::Warning,
        QStringLiteral("%1\nhas been changed on disk since it was loaded. Load it again and lose the changes made "
                       "here?")
            .arg(displayPath(path(side))),
        {QStringLiteral("&Load Again"), QStringLiteral("&Keep My Changes")});
    asking_ = false;
    if (choice == 0)
      keep[s] = false;
  }
  // Both sides are kept, so nothing needs to be read.
  if (keep[0] && keep[1])
    return;
  // start() reads these flags once and then resets them.
  keepOnLoad_ = keep;
  request(CompareStep::Load);
}

void TfrmCompare::toggleIgnoreBlanks() { mnuIgnoreBlanks->trigger(); }
void TfrmCompare::toggleIgnoreCase() { mnuIgnoreCase->trigger(); }
void TfrmCompare::toggleDifferencesOnly() { mnuShowDifferencesOnly->trigger(); }

LineOptions TfrmCompare::options() const {
  return {.IgnoreCase = mnuIgnoreCase->isChecked(), .IgnoreBlanks = mnuIgnoreBlanks->isChecked()};
}

// Steps are ordered, and while the worker runs only the greatest step asked for waits in pending_.
// A BuildPanes request while idle is served at once from the window's own change list.
// comparisonDone is queued so that it follows the return, as it would after a worker run.
void TfrmCompare::request(CompareStep step) {
  if (closing_)
    return;
  if (running_) {
    if (!pending_ || *pending_ < step)
      pending_ = step;
    // The running comparison would be replaced at once: stop it.
    if (step >= CompareStep::Compare)
      cancel_ = true;
    return;
  }
  if (step == CompareStep::BuildPanes) {
    // The rows come from the window's own change list, at once.
    if (haveChanges_)
      rebuildRows(false);
    QMetaObject::invokeMethod(this, &TfrmCompare::comparisonDone, Qt::QueuedConnection);
    return;
  }
  start(step);
}

// The request holds the shared texts, so the worker reads them even if the window swaps its own
// pointers. workerTexts_ keeps the raw pointers so that writable() copies a text before editing
// one the worker may be reading. A side is kept on load only if it has a text.
void TfrmCompare::start(CompareStep step) {
  CompareRequest req;
  req.Step = step;
  req.File1Path = file1Path_;
  req.File2Path = file2Path_;
  req.Lines1 = docs_[0];
  req.Lines2 = docs_[1];
  if (step == CompareStep::Load) {
    req.Keep1 = keepOnLoad_[0] && docs_[0];
    req.Keep2 = keepOnLoad_[1] && docs_[1];
    keepOnLoad_ = {false, false};
  }
  req.Options = options();
  req.DifferencesOnly = mnuShowDifferencesOnly->isChecked();
  req.Generation = generation_;
  workerTexts_ = {docs_[0].get(), docs_[1].get()};
  running_ = true;
  runningStep_ = step;
  cancel_ = false;
  setCursor(Qt::WaitCursor);
  DifferenceReport1->setEnabled(false);
  // The task captures `this` and engine_, so the destructor and closeEvent wait for it in
  // stopWorker.
  watcher_.setFuture(QtConcurrent::run([this, req = std::move(req)] { return RunCompareStep(req, engine_); }));
}

// running_ is cleared first so that a step started below can set it again. When closing, the
// outcome is dropped.
void TfrmCompare::finished() {
  if (!running_)
    return;
  running_ = false;
  if (closing_)
    return;
  openingLoad_ = false;
  CompareOutcome outcome = watcher_.result();
  // A load result is shown even when the generation differs, because it replaces the texts.
  if (outcome.Generation != generation_ && outcome.Step != CompareStep::Load) {
    // The texts were edited meanwhile: the result is for texts that are
    // gone. The window's own list stays valid; compare the texts of now.
    if (!pending_ || *pending_ < CompareStep::Compare)
      pending_ = CompareStep::Compare;
  } else {
    showOutcome(outcome);
  }
  // A waiting BuildPanes is served here from the change list. Any other step starts a new run and
  // returns early, leaving the wait cursor and the disabled report for that run's own finish.
  if (pending_) {
    const CompareStep next = *pending_;
    pending_.reset();
    if (next == CompareStep::BuildPanes) {
      if (haveChanges_)
        rebuildRows(false);
    } else {
      start(next);
      return;
    }
  }
  unsetCursor();
  DifferenceReport1->setEnabled(true);
  emit comparisonDone();
}

void TfrmCompare::showOutcome(CompareOutcome &outcome) {
  if (outcome.Step == CompareStep::Load) {
    // A file read with the bytes the side holds (saved from here, or not
    // changed since) keeps the side's text and its undo steps. Other
    // contents replace the side; its undo steps belonged to the text that
    // is gone, and the user is told they were cleared.
    QStringList cleared;
    for (int side : {0, 1}) {
      const auto s = static_cast<std::size_t>(side);
      // The bytes on disk match the side's text, so the text and its undo steps stay and only the
      // stamp is renewed.
      if (side == 0 ? outcome.Unchanged1 : outcome.Unchanged2) {
        loadedStamp_[s] = stampOf(path(side));
        continue;
      }
      std::shared_ptr<TextLines> &loaded = side == 0 ? outcome.Loaded1 : outcome.Loaded2;
      // An empty load result next to a text sent in the request means the side was kept with its
      // edits.
      if (!loaded && (side == 0 ? outcome.Lines1 : outcome.Lines2))
        continue; // kept
      if (hasSteps(side))
        cleared << displayPath(path(side));
      forgetSteps(side);
      docs_[s] = loaded;
      loadedStamp_[s] = stampOf(path(side));
    }
    if (!cleared.isEmpty())
      historyNote_ = QStringLiteral("Read again from disk with other contents; undo history cleared for %1")
                         .arg(cleared.join(QStringLiteral(", ")));
    // Results computed for texts from before this load now count as stale.
    ++generation_;
    showModified();
  }
  // Panes and blocks are cleared, so nothing from the previous texts stays on view.
  if (!outcome.LoadErrors.empty()) {
    // The files on disk are gone or unreadable: show nothing stale.
    forgetChanges();
    Diff1->clear();
    Diff2->clear();
    reportFailure(displayPath(cannotCompareText(outcome.LoadErrors)));
    return;
  }
  if (outcome.Compared && !outcome.Status) {
    const Error &error = outcome.Status.error();
    // A comparison cancelled for a newer request says nothing; the panes
    // stay as they were until that one has run.
    if (error.is(Errc::Cancelled) && pending_) {
      // haveChanges_ goes false, so editingAllowed refuses edits until the newer request shows its
      // result.
      haveChanges_ = false;
      return;
    }
    // No blocks to take or move to: they belonged to other texts.
    forgetChanges();
    const QString text = QString::fromStdString(diffFailureText(error));
    // NoLines only shows a message in the status bar; every other failure also goes through
    // reportFailure, which may open a box.
    if (error.is(Errc::NoLines))
      statusBar()->showMessage(text);
    else
      reportFailure(text);
    return;
  }
  if (!outcome.PanesBuilt)
    return;
  haveChanges_ = true;
  changes_ = std::move(outcome.Changes);
  changesOptions_ = options();
  // A success clears the last failure, so the same failure later opens its box again.
  lastFailure_.clear();
  statusBar()->clearMessage();
  if (!historyNote_.isEmpty())
    statusBar()->showMessage(std::exchange(historyNote_, QString()), 10000);
  // A load from the first line, unless a side with edits was kept; a
  // comparison after an edit where the user is, after an option from the
  // first line.
  const bool keepPosition = outcome.Step == CompareStep::Load
                                ? (docs_[0] && !outcome.Loaded1 && !outcome.Unchanged1) ||
                                      (docs_[1] && !outcome.Loaded2 && !outcome.Unchanged2)
                                : !resetPosition_;
  // The flag is used up here, so only the outcome that follows an option change starts from the
  // first line. For a load, the position stays when a side still shows a kept text with edits.
  resetPosition_ = false;
  for (auto [p, rows, lines] : {std::tuple{Diff1, &outcome.Panes.Rows1, docs_[0].get()},
                                std::tuple{Diff2, &outcome.Panes.Rows2, docs_[1].get()}}) {
    // Between beginUpdate and endUpdate the rows and the gutter width come from the new texts, and
    // the pane shows them once.
    p->beginUpdate();
    p->setLines(std::move(*rows));
    p->setMaxLineNum(static_cast<std::uint32_t>(lines->size()));
    p->setInlineOptions(changesOptions_);
    p->endUpdate();
    if (!keepPosition)
      p->setTopLine(0);
  }
  blockRows_ = std::move(outcome.Panes.BlockRows);
  blocks_ = BlocksOf(changes_);
  // The current block keeps its index where it still exists; with no blocks left it becomes -1.
  currentBlock_ = std::min(currentBlock_, static_cast<int>(blocks_.size()) - 1);
  showCurrentBlock(false);
}

// Drops the change list and everything built from it. haveChanges_ false also turns off editing
// and taking until a comparison succeeds.
void TfrmCompare::forgetChanges() {
  haveChanges_ = false;
  changes_.clear();
  blocks_.clear();
  blockRows_.clear();
  currentBlock_ = -1;
  strip_->setBlocks({});
  Diff1->setCurrentBlock(-1, 0);
  Diff2->setCurrentBlock(-1, 0);
}

// The status bar gets the text on one line. The box is queued, so it opens after the current
// handler returns, for example after the activation that brought the failure.
void TfrmCompare::reportFailure(const QString &text) {
  statusBar()->showMessage(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
  // Every activation reads the files again; a failure is shown in a box
  // once, not again on the activation that closing the box brings.
  if (text == lastFailure_)
    return;
  lastFailure_ = text;
  QMetaObject::invokeMethod(
      this, [this, text] { messages_->show(MessageKind::Error, text); }, Qt::QueuedConnection);
}

// Copies both the top line and the horizontal offset. setTopLine does not raise scrolled(), so the
// partner's move comes back here only through syncing_'s guard.
void TfrmCompare::SyncScroll(TDiffControl *from, TDiffControl *to) {
  if (syncing_)
    return;
  syncing_ = true;
  to->setTopLine(from->topLine());
  to->setHorzOffset(from->horzOffset());
  syncing_ = false;
}

// --- Editing ---------------------------------------------------------------

bool TfrmCompare::editingAllowed() const {
  // Edits need the rows of the texts shown; a load replaces the texts, so
  // edits made meanwhile would be lost.
  return docs_[0] && docs_[1] && haveChanges_ && !(running_ && runningStep_ == CompareStep::Load);
}

// Only the first edit during a run makes the copy. After it, docs_ no longer points at the
// worker's text, so later edits change the copy in place.
TextLines &TfrmCompare::writable(int side) {
  std::shared_ptr<TextLines> &doc = docs_[static_cast<std::size_t>(side)];
  // The worker may be reading this text: edit a copy (the copy shares the
  // lines' bytes, only the list of lines is copied).
  if (running_ && doc.get() == workerTexts_[static_cast<std::size_t>(side)])
    doc = std::make_shared<TextLines>(*doc);
  return *doc;
}

// Without focus on either pane, menu commands act on the side edited last; replaceLines sets
// lastSide_.
int TfrmCompare::activeSide() const {
  if (Diff1->hasFocus())
    return 0;
  if (Diff2->hasFocus())
    return 1;
  return lastSide_;
}

void TfrmCompare::paneEdited(TDiffControl *from, LineReplacement edit) {
  if (!editingAllowed())
    return;
  const int side = from == Diff1 ? 0 : 1;
  TextLines &doc = writable(side);
  // If one line ending in CRLF is replaced by two, the second new line takes the CRLF. For a pure
  // insert (Count 0) every ending comes from makeLines.
  std::vector<TextLine> lines = doc.makeLines(std::span<const std::string>(edit.Lines));
  // The line end that survives the edit keeps its own terminator.
  if (edit.Count > 0 && !lines.empty())
    lines.back().Ending = doc.line(edit.First + edit.Count - 1).Ending;
  UndoStep step = replaceLines(side, edit.First, edit.Count, std::move(lines));
  // The caret is read before setCaret moves it, and setCaret runs after replaceLines has set the
  // pane's rows again.
  step.CaretBefore = from->caret();
  step.CaretAfter = edit.CaretAfter;
  step.Typing = edit.Typing;
  from->setCaret(edit.CaretAfter);
  record(std::move(step));
}

// Removed lines come from doc.replace. Inserted lines are read back from the document, so undo and
// redo reuse the lines as stored, endings included.
TfrmCompare::UndoStep TfrmCompare::replaceLines(int side, std::size_t first, std::size_t count,
                                                std::vector<TextLine> lines) {
  lastSide_ = side;
  TextLines &doc = writable(side);
  const std::size_t inserted = lines.size();
  UndoStep step;
  step.Side = side;
  step.First = first;
  step.Removed = doc.replace(first, count, std::move(lines));
  for (std::size_t i = 0; i < inserted; ++i)
    step.Inserted.push_back(doc.line(first + i));
  // Any result the worker is computing for the old text now counts as stale in finished().
  ++generation_;
  // Typing one character replaces one line with one line. If the change list comes back equal,
  // only the pane's text source is swapped; otherwise both panes are rebuilt at their positions.
  EditedChanges updated =
      ChangesAfterEdit(*docs_[0], *docs_[1], changes_, {side, first, count, inserted}, changesOptions_);
  // Typing inside a line usually leaves every row where it was: then the
  // pane only shows the new text. Otherwise the rows are made again from
  // the change list, which costs one step per change record, not per line.
  const bool sameRows = count == inserted && updated.Changes == changes_;
  changes_ = std::move(updated.Changes);
  // A rough list is refined on the worker.
  if (updated.Rough)
    request(CompareStep::Compare);
  if (sameRows)
    pane(side)->setSource(docs_[static_cast<std::size_t>(side)]);
  else
    rebuildRows(true);
  return step;
}

void TfrmCompare::record(UndoStep step) {
  // steps_ is cut back to the steps done, so the redo steps are gone.
  steps_.resize(stepsDone_); // a new edit ends the redo steps
  UndoStep *last = steps_.empty() ? nullptr : &steps_.back();
  // Characters typed one after another on one line are one step.
  if (step.Typing && last && last->Typing && last->Side == step.Side && last->First == step.First &&
      last->Inserted.size() == 1 && step.Removed.size() == 1 && step.Inserted.size() == 1 &&
      last->CaretAfter == step.CaretBefore) {
    // The merged step keeps the older Removed line, the text before the typing began, and takes
    // the newest Inserted line. Its new Id makes a save taken partway through the typing no longer
    // match, so the side shows as changed again.
    last->Inserted = std::move(step.Inserted);
    last->CaretAfter = step.CaretAfter;
    last->Id = nextStepId_++;
  } else {
    step.Id = nextStepId_++;
    steps_.push_back(std::move(step));
  }
  stepsDone_ = steps_.size();
  showModified();
}

void TfrmCompare::applyStep(const UndoStep &step, bool undo) {
  if (!editingAllowed())
    return;
  // Undo replaces the Inserted lines with the Removed ones, and redo does the reverse. The reverse
  // step that replaceLines returns is dropped, since the recorded step serves both ways.
  replaceLines(step.Side, step.First, undo ? step.Inserted.size() : step.Removed.size(),
               undo ? step.Removed : step.Inserted);
  TDiffControl *edited = pane(step.Side);
  if (!step.NoCaret) {
    edited->setCaret(undo ? step.CaretBefore : step.CaretAfter);
  } else if (const int row = edited->rowOfLine(std::min(step.First, docs_[static_cast<std::size_t>(step.Side)]->size() - 1));
             row >= 0 && (row < edited->topLine() || row >= edited->topLine() + edited->visibleRows())) {
    // For a step with no caret, such as a block taken while the target had none, both panes scroll
    // so that the edited line sits a quarter of a screen below the top.
    const int top = std::max(0, row - edited->visibleRows() / 4);
    Diff1->setTopLine(top);
    Diff2->setTopLine(top);
    strip_->update();
  }
  showModified();
}

void TfrmCompare::undo() {
  // stepsDone_ counts the steps applied: undo takes back steps_[stepsDone_ - 1], and redo applies
  // steps_[stepsDone_].
  if (stepsDone_ == 0 || !editingAllowed())
    return;
  --stepsDone_;
  applyStep(steps_[stepsDone_], true);
}

void TfrmCompare::redo() {
  if (stepsDone_ == steps_.size() || !editingAllowed())
    return;
  applyStep(steps_[stepsDone_++], false);
}

// The Id of the last applied step of that side, or 0 if none. If a save followed step 5,
// savedStep_ is 5; undoing it makes the side modified, and redoing it makes it clean again.
std::uint64_t TfrmCompare::currentStepId(int side) const {
  for (std::size_t i = stepsDone_; i-- > 0;)
    if (steps_[i].Side == side)
      return steps_[i].Id;
  return 0;
}

bool TfrmCompare::isModified(int side) const {
  return currentStepId(side) != savedStep_[static_cast<std::size_t>(side)];
}

bool TfrmCompare::hasSteps(int side) const {
  return std::any_of(steps_.begin(), steps_.end(), [side](const UndoStep &step) { return step.Side == side; });
}

void TfrmCompare::forgetSteps(int side) {
  // Steps of one side never touch the other, so the rest stay valid.
  std::vector<UndoStep> kept;
  // stepsDone_ is counted again among the kept steps: with steps L, R, L and two done, only R
  // stays, and it counts as done.
  std::size_t done = 0;
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    if (steps_[i].Side == side)
      continue;
    if (i < stepsDone_)
      ++done;
    kept.push_back(std::move(steps_[i]));
  }
  steps_ = std::move(kept);
  stepsDone_ = done;
  // With none of its steps left, currentStepId gives 0 for the side, so it counts as unmodified.
  savedStep_[static_cast<std::size_t>(side)] = 0;
}

void TfrmCompare::showModified() {
  const bool left = isModified(0), right = isModified(1);
  lblEdited->setText(left && right ? QStringLiteral("Both files changed")
                     : left        ? QStringLiteral("Left file changed")
                     : right       ? QStringLiteral("Right file changed")
                                   : QString());
  Undo1->setEnabled(stepsDone_ > 0);
  Redo1->setEnabled(stepsDone_ < steps_.size());
}

// Rows come from the window's change list on this thread. Each pane keeps its horizontal offset,
// and keeps its top line only when keepPosition is set.
void TfrmCompare::rebuildRows(bool keepPosition) {
  if (!docs_[0] || !docs_[1])
    return;
  PaneLines panes = BuildPaneLines(docs_[0], docs_[1], changes_, mnuShowDifferencesOnly->isChecked());
  for (auto [p, rows, lines] : {std::tuple{Diff1, &panes.Rows1, docs_[0].get()},
                                std::tuple{Diff2, &panes.Rows2, docs_[1].get()}}) {
    const int top = p->topLine(), horz = p->horzOffset();
    p->beginUpdate();
    p->setLines(std::move(*rows));
    p->setMaxLineNum(static_cast<std::uint32_t>(lines->size()));
    p->setInlineOptions(changesOptions_);
    p->endUpdate();
    p->setTopLine(keepPosition ? top : 0);
    p->setHorzOffset(horz);
  }
  blockRows_ = std::move(panes.BlockRows);
  blocks_ = BlocksOf(changes_);
  currentBlock_ = std::min(currentBlock_, static_cast<int>(blocks_.size()) - 1);
  showCurrentBlock(false);
}

void TfrmCompare::showCurrentBlock(bool scroll) {
  std::vector<TakeAcrossStrip::Block> strip;
  strip.reserve(blocks_.size());
  // A block takes as many rows as its longer side.
  const auto rowsOf = [&](std::size_t i) {
    return static_cast<int>(std::max(blocks_[i].ACount, blocks_[i].BCount));
  };
  const auto kindOf = [](ChangeKind kind) {
    return static_cast<int>(kind == ChangeKind::Add      ? LineKind::Added
                            : kind == ChangeKind::Delete ? LineKind::Deleted
                                                         : LineKind::Modified);
  };
  // The strip gets a block only where both the block list and the row list have an entry for it.
  for (std::size_t i = 0; i < blocks_.size() && i < blockRows_.size(); ++i)
    strip.push_back({static_cast<int>(blockRows_[i]), rowsOf(i), kindOf(blocks_[i].Kind)});
  strip_->setBlocks(std::move(strip));
  strip_->setCurrent(currentBlock_);
  if (currentBlock_ < 0 || static_cast<std::size_t>(currentBlock_) >= blockRows_.size()) {
    Diff1->setCurrentBlock(-1, 0);
    Diff2->setCurrentBlock(-1, 0);
    return;
  }
  const auto i = static_cast<std::size_t>(currentBlock_);
  const int row = static_cast<int>(blockRows_[i]), rows = rowsOf(i);
  Diff1->setCurrentBlock(row, rows);
  Diff2->setCurrentBlock(row, rows);
  if (scroll) {
    const int visible = Diff1->visibleRows();
    const int top = Diff1->topLine();
    // The view moves when the block starts above it, or when its rows run past the bottom (up to
    // one screen of them). With 40 rows visible and the block at row 100, the new top is 90.
    if (row < top || row + std::min(rows, visible) > top + visible) {
      const int wanted = std::max(0, row - visible / 4);
      Diff1->setTopLine(wanted);
      Diff2->setTopLine(wanted);
      strip_->update();
    }
  }
}

// A linear search through the blocks; returns -1 for rows outside any block, including row -1.
int TfrmCompare::blockAtRow(int row) const {
  for (std::size_t i = 0; i < blockRows_.size() && i < blocks_.size(); ++i) {
    const int first = static_cast<int>(blockRows_[i]);
    const int rows = static_cast<int>(std::max(blocks_[i].ACount, blocks_[i].BCount));
    if (row >= first && row < first + rows)
      return static_cast<int>(i);
  }
  return -1;
}

int TfrmCompare::navigationRow(bool forward) const {
  // From the current block, else from the caret, else from the view.
  if (currentBlock_ >= 0)
    return static_cast<int>(blockRows_[static_cast<std::size_t>(currentBlock_)]);
  const TDiffControl *p = pane(activeSide());
  if (p->hasCaret() && p->rowOfLine(p->caret().Line) >= 0)
    return p->rowOfLine(p->caret().Line);
  // Going forward from the view, top - 1 lets a block that starts on the top row count as the next
  // one; going back, the search starts one row past the last visible row.
  return forward ? p->topLine() - 1 : p->topLine() + p->visibleRows();
}

void TfrmCompare::goToNextDifference() {
  const int from = navigationRow(true);
  // The first block that starts after `from`; past the last block nothing changes.
  for (std::size_t i = 0; i < blockRows_.size(); ++i) {
    if (static_cast<int>(blockRows_[i]) > from) {
      currentBlock_ = static_cast<int>(i);
      showCurrentBlock(true);
      return;
    }
  }
}

void TfrmCompare::goToPreviousDifference() {
  const int from = navigationRow(false);
  // Searches from the end for the last block that starts before `from`.
  for (std::size_t i = blockRows_.size(); i-- > 0;) {
    if (static_cast<int>(blockRows_[i]) < from) {
      currentBlock_ = static_cast<int>(i);
      showCurrentBlock(true);
      return;
    }
  }
}

void TfrmCompare::takeRightBlockIntoLeft() {
  int block = currentBlock_;
  // With no current block, the block under the caret is used. A caret line with no row gives -1
  // and nothing is taken.
  if (block < 0 && pane(activeSide())->hasCaret())
    block = blockAtRow(pane(activeSide())->rowOfLine(pane(activeSide())->caret().Line));
  if (block >= 0)
    takeBlock(block, false);
}

void TfrmCompare::takeLeftBlockIntoRight() {
  int block = currentBlock_;
  if (block < 0 && pane(activeSide())->hasCaret())
    block = blockAtRow(pane(activeSide())->rowOfLine(pane(activeSide())->caret().Line));
  if (block >= 0)
    takeBlock(block, true);
}

void TfrmCompare::takeBlock(int block, bool toRight) {
  if (!editingAllowed() || !haveChanges_ || block < 0 || block >= static_cast<int>(blocks_.size()))
    return;
  // The block is copied because replaceLines builds blocks_ again.
  const DiffBlock k = blocks_[static_cast<std::size_t>(block)];
  const int target = toRight ? 1 : 0;
  const TextLines &source = *docs_[toRight ? 0 : 1];
  const std::size_t from = toRight ? k.A : k.B, count = toRight ? k.ACount : k.BCount;
  std::vector<std::string_view> texts;
  texts.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    texts.push_back(source[from + i]);
  TextLines &doc = writable(target);
  std::vector<TextLine> lines = doc.makeLines(texts);
  const std::size_t first = toRight ? k.B : k.A, replaced = toRight ? k.BCount : k.ACount;
  const TextPosition caret = pane(target)->caret();
  const bool noCaret = !pane(target)->hasCaret();
  UndoStep step = replaceLines(target, first, replaced, std::move(lines));
  // The target's caret stays where it was, both for undo and for redo. NoCaret makes applyStep
  // scroll to the edit instead of placing a caret.
  step.CaretBefore = step.CaretAfter = caret;
  step.NoCaret = noCaret;
  record(std::move(step));
  // The next block becomes the current one.
  currentBlock_ = std::min(block, static_cast<int>(blocks_.size()) - 1);
  showCurrentBlock(true);
}

// --- Files -------------------------------------------------------------------

TfrmCompare::DiskStamp TfrmCompare::stampOf(const std::string &path) {
  // A file that cannot be stat'ed gives the empty stamp, so two failed looks at a missing file
  // compare equal. The time is in nanoseconds: 10 s and 5 ns give 10000000005.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return {};
  return {st.st_dev, st.st_ino, st.st_size, static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

// The sides show files copied from another machine; copyOf_ holds the original names, and saving a
// copy back over its own path is refused.
void TfrmCompare::markCopies(const std::string &left, const std::string &right) {
  copyOf_ = {left, right};
  pnlFilename1->setText(shownName(0));
  pnlFilename2->setText(shownName(1));
  setWindowTitle(QStringLiteral(" Text File Comparison - copies of files on another machine"));
}

QString TfrmCompare::shownName(int side) {
  const std::string &copyOf = copyOf_[static_cast<std::size_t>(side)];
  return copyOf.empty() ? displayPath(path(side)) : displayPath(copyOf) + QStringLiteral(" (a copy)");
}

bool TfrmCompare::saveSide(int side, const std::string &target) {
  const auto s = static_cast<std::size_t>(side);
  if (!docs_[s])
    return false;
  // Saving to any other path is allowed; that path then becomes the side's file and the copy mark
  // goes.
  if (!copyOf_[s].empty() && target == path(side)) {
    messages_->show(MessageKind::Error,
                    QStringLiteral("%1 is on another machine and is shown from a copy: saving it back is not "
                                   "available. Use Save As to keep your edits in a file of your own")
                        .arg(displayPath(copyOf_[s])));
    return false;
  }
  if (const Result<void> written = writeWholeFile(target, docs_[s]->bytes()); !written) {
    messages_->show(MessageKind::Error, QStringLiteral("%1 could not be saved: %2")
                                            .arg(displayPath(target), QString::fromStdString(written.error().code.message())));
    return false;
  }
  if (target != path(side)) {
    path(side) = target;
    copyOf_[s].clear();
    (side == 0 ? pnlFilename1 : pnlFilename2)->setText(displayPath(target));
  }
  // The side counts as saved at its current step. The new stamp keeps the next activation from
  // asking about the window's own write.
  savedStep_[s] = currentStepId(side);
  loadedStamp_[s] = stampOf(target);
  showModified();
  return true;
}

void TfrmCompare::save() {
  const int side = activeSide();
  // A side without changes is not written.
  if (isModified(side))
    saveSide(side, path(side));
}

void TfrmCompare::saveAs() {
  const int side = activeSide();
  if (!docs_[static_cast<std::size_t>(side)])
    return;
  const QString target = savePicker_(this, QStringLiteral("Save As"), QStringLiteral("All files (*)"),
                                     displayPath(path(side)));
  // The name is turned back into bytes with the local encoding, matching how displayPath decoded
  // it.
  if (!target.isEmpty())
    saveSide(side, QFile::encodeName(target).toStdString());
}

// `question` gets the changed paths, one per line, in place of %1. The answers are 0 save, 1
// discard and 2 cancel. It returns false on cancel or when a save fails, which leaves the window
// open and the edits in place.
bool TfrmCompare::settleEdits(const QString &question) {
  if (!isModified(0) && !isModified(1))
    return true;
  QStringList names;
  for (int side : {0, 1})
    if (isModified(side))
      names << displayPath(path(side));
  asking_ = true;
  const int choice = messages_->choose(MessageKind::Confirmation, question.arg(names.join(QLatin1Char('\n'))),
                                       {QStringLiteral("&Save"), QStringLiteral("&Discard"), QStringLiteral("Cancel")});
  asking_ = false;
  if (choice == 2)
    return false;
  if (choice == 0)
    for (int side : {0, 1})
      if (isModified(side) && !saveSide(side, path(side)))
        return false;
  return true;
}

void TfrmCompare::reload() {
  if (!settleEdits(QStringLiteral("Save the changes to\n%1\nbefore the files are loaded again?")))
    return;
  // Reload starts over: the undo steps go whatever is read.
  forgetSteps(0);
  forgetSteps(1);
  showModified();
  keepOnLoad_ = {false, false};
  request(CompareStep::Load);
}

void TfrmCompare::saveDifferenceReport() {
  // The report is also disabled while the worker runs; a report made then would use a change list
  // that is about to be replaced.
  if (running_)
    return;
  const QString path = savePicker_(this, QStringLiteral("Save Difference Report As"),
                                   QStringLiteral("Text files (*.txt)"),
                                   displayPath(DifferenceReportFileName(file1Path_)));
  if (path.isEmpty())
    return;
  const TextLines none;
  const std::string text =
      DifferenceReportText(file1Path_, file2Path_, docs_[0] ? *docs_[0] : none, docs_[1] ? *docs_[1] : none,
                           haveChanges_ ? std::span<const ChangeRecord>(changes_) : std::span<const ChangeRecord>());
  if (const Result<void> written = writeWholeFile(QFile::encodeName(path).toStdString(), text); !written) {
    messages_->show(MessageKind::Error, QStringLiteral("The difference report could not be written to %1: %2")
                                            .arg(path, QString::fromStdString(written.error().code.message())));
  }
}

void TfrmCompare::saveAsPatch() {
  if (!docs_[0] || !docs_[1])
    return;
  // patch refuses an empty patch ("only garbage"): nothing is written.
  if (docs_[0]->sameBytes(*docs_[1])) {
    messages_->show(MessageKind::Information,
                    QStringLiteral("The two files are the same byte for byte: there is no difference to save as a patch."));
    return;
  }
  // The proposed name is the part after the last '/'. Without a slash, rfind gives npos, and npos
  // + 1 wraps to 0, so the whole path is used.
  const std::string name = file1Path_.substr(file1Path_.rfind('/') + 1);
  const QString target = savePicker_(this, QStringLiteral("Save as Patch"),
                                     QStringLiteral("Patch files (*.patch *.diff);;All files (*)"),
                                     displayPath(name + ".patch"));
  if (target.isEmpty())
    return;
  const auto [label1, label2] = PatchLabels(file1Path_, file2Path_);
  setCursor(Qt::WaitCursor);
  // The patch is made on this thread, with a wait cursor meanwhile.
  Result<std::string> patch = UnifiedDiffText(label1, label2, *docs_[0], *docs_[1]);
  unsetCursor();
  // A failure to make the patch is passed on as the write's error, so one message covers both
  // cases.
  Result<void> written = patch ? writeWholeFile(QFile::encodeName(target).toStdString(), *patch)
                               : Result<void>(std::move(patch).error());
  if (!written)
    messages_->show(MessageKind::Error, QStringLiteral("The patch could not be written to %1: %2")
                                            .arg(target, QString::fromStdString(describe(written.error()))));
}

void TfrmCompare::closeEvent(QCloseEvent *event) {
  // Once closing_ is set the question is skipped. An ignored close keeps the window, and, with
  // WA_DeleteOnClose, keeps it from being deleted.
  if (!closing_ && !settleEdits(QStringLiteral("Save the changes to\n%1?"))) {
    event->ignore();
    return;
  }
  closing_ = true;
  stopWorker();
  event->accept();
}

// Sets cancel_ for the engine's progress callback and blocks until the running task returns;
// without a task it returns at once.
void TfrmCompare::stopWorker() {
  cancel_ = true;
  watcher_.waitForFinished();
}

} // namespace brisvane
