#include "ui/content/TfrmCompare.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "engine/WholeFileWriter.h"
#include "tools/DifferenceReport.h"
#include "ui/widgets/MessageSink.h"
#include "ui/commands/ReportDialogs.h"
#include "ui/settings/SkinEngine.h"
#include "ui/content/TDiffControl.h"

namespace brisvane {

namespace {

const QColor kAqua(0, 255, 255);
const QColor kYellow(255, 255, 0);
const QColor kLime(0, 255, 0);
const QColor kWhite(255, 255, 255);
constexpr int kLegendHeight = 20;

QString displayPath(const std::string &path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

QLabel *captionPanel(const char *name, QWidget *parent) {
  auto *panel = new QLabel(parent);
  panel->setObjectName(QLatin1String(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setTextFormat(Qt::PlainText);
  panel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  panel->setMinimumWidth(1);
  return panel;
}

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

QString pickSaveFile(QWidget *parent, const QString &title, const QString &filter, const QString &proposed) {
  QFileDialog dialog(parent, title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(filter);
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  dialog.setDirectory(saveDialogFolder());
  dialog.selectFile(proposed);
  if (dialog.exec() != QDialog::Accepted)
    return {};
  rememberSaveFolder(dialog.selectedFiles().value(0));
  return dialog.selectedFiles().value(0);
}

} // namespace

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
  engine_.OnProgress = [this] { return !cancel_.load(std::memory_order_relaxed); };
  connect(&watcher_, &QFutureWatcher<CompareOutcome>::finished, this, &TfrmCompare::finished);
}

TfrmCompare::~TfrmCompare() {
  closing_ = true;
  stopWorker();
}

void TfrmCompare::createControls() {
  QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
  DifferenceReport1 = file->addAction(QStringLiteral("&Difference Report"));
  DifferenceReport1->setObjectName(QStringLiteral("DifferenceReport1"));
  file->addSeparator();
  Close1 = file->addAction(QStringLiteral("&Close"));
  Close1->setObjectName(QStringLiteral("Close1"));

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

  connect(DifferenceReport1, &QAction::triggered, this, &TfrmCompare::DifferenceReport1Click);
  connect(Close1, &QAction::triggered, this, &QWidget::close);
  connect(mnuIgnoreBlanks, &QAction::triggered, this, [this] { request(CompareStep::Compare); });
  connect(mnuIgnoreCase, &QAction::triggered, this, [this] { request(CompareStep::Compare); });
  connect(mnuShowDifferencesOnly, &QAction::triggered, this, [this] { request(CompareStep::BuildPanes); });

  auto *central = new QWidget(this);
  auto *column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  splitter_ = new QSplitter(Qt::Horizontal, central);
  splitter_->setChildrenCollapsible(false);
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
  half(pnlFilename2, "pnlFilename2", Diff2, "Diff2");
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

  connect(Diff1, &TDiffControl::scrolled, this, [this] { SyncScroll(Diff1, Diff2); });
  connect(Diff2, &TDiffControl::scrolled, this, [this] { SyncScroll(Diff2, Diff1); });
}

void TfrmCompare::SetKindColours() {
  Diff1->setKindColor(1, kWhite);
  Diff1->setKindColor(2, kYellow);
  Diff1->setKindColor(3, kLime);
  Diff2->setKindColor(1, kAqua);
  Diff2->setKindColor(2, kWhite);
  Diff2->setKindColor(3, kLime);
}

bool TfrmCompare::event(QEvent *event) {
  const bool handled = QMainWindow::event(event);
  if (event->type() == QEvent::WindowActivate && !(openingLoad_ && running_))
    FormActivate();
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
    FormActivate();
  }
}

void TfrmCompare::FormActivate() {
  legend_->setFixedHeight(kLegendHeight);
  const int width = splitter_->width();
  splitter_->setSizes({width / 2, width - width / 2});
  SetKindColours();
  pnlFilename1->setText(displayPath(file1Path_));
  pnlFilename2->setText(displayPath(file2Path_));
  request(CompareStep::Load);
}

void TfrmCompare::mnuIgnoreBlanksClick() { mnuIgnoreBlanks->trigger(); }
void TfrmCompare::mnuIgnoreCaseClick() { mnuIgnoreCase->trigger(); }
void TfrmCompare::mnuShowDifferencesOnlyClick() { mnuShowDifferencesOnly->trigger(); }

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
  if (step == CompareStep::BuildPanes && !haveChanges_)
    return;
  start(step);
}

void TfrmCompare::start(CompareStep step) {
  CompareRequest req;
  req.Step = step;
  req.File1Path = file1Path_;
  req.File2Path = file2Path_;
  req.Lines1 = lines1_;
  req.Lines2 = lines2_;
  req.Options.IgnoreBlanks = mnuIgnoreBlanks->isChecked();
  req.Options.IgnoreCase = mnuIgnoreCase->isChecked();
  req.DifferencesOnly = mnuShowDifferencesOnly->isChecked();
  running_ = true;
  cancel_ = false;
  setCursor(Qt::WaitCursor);
  DifferenceReport1->setEnabled(false);
  watcher_.setFuture(QtConcurrent::run([this, req = std::move(req)] { return RunCompareStep(req, engine_); }));
}

void TfrmCompare::finished() {
  if (!running_)
    return;
  running_ = false;
  if (closing_)
    return;
  openingLoad_ = false;
  CompareOutcome outcome = watcher_.result();
  showOutcome(outcome);
  if (pending_) {
    const CompareStep next = *pending_;
    pending_.reset();
    if (next != CompareStep::BuildPanes || haveChanges_) {
      start(next);
      return;
    }
  }
  unsetCursor();
  DifferenceReport1->setEnabled(true);
  emit comparisonDone();
}

void TfrmCompare::showOutcome(CompareOutcome &outcome) {
  if (!outcome.LoadErrors.empty()) {
    // The files on disk are gone or unreadable: show nothing stale.
    lines1_.reset();
    lines2_.reset();
    haveChanges_ = false;
    Diff1->clear();
    Diff2->clear();
    reportFailure(displayPath(cannotCompareText(outcome.LoadErrors)));
    return;
  }
  lines1_ = outcome.Lines1;
  lines2_ = outcome.Lines2;
  if (outcome.Compared && !outcome.Status) {
    haveChanges_ = false;
    const Error &error = outcome.Status.error();
    // A comparison cancelled for a newer request says nothing; the panes
    // stay as they were until that one has run.
    if (error.is(Errc::Cancelled) && pending_)
      return;
    const QString text = QString::fromStdString(diffFailureText(error));
    if (error.is(Errc::NoLines))
      statusBar()->showMessage(text);
    else
      reportFailure(text);
    return;
  }
  if (outcome.Compared)
    haveChanges_ = true;
  if (!outcome.PanesBuilt)
    return;
  lastFailure_.clear();
  statusBar()->clearMessage();
  for (auto [pane, rows, lines] : {std::tuple{Diff1, &outcome.Rows1, lines1_.get()},
                                   std::tuple{Diff2, &outcome.Rows2, lines2_.get()}}) {
    pane->beginUpdate();
    pane->setLines(std::move(*rows));
    pane->setMaxLineNum(static_cast<std::uint32_t>(lines->size()));
    pane->endUpdate();
    pane->setTopLine(0);
  }
}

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

void TfrmCompare::SyncScroll(TDiffControl *from, TDiffControl *to) {
  if (syncing_)
    return;
  syncing_ = true;
  to->setTopLine(from->topLine());
  to->setHorzOffset(from->horzOffset());
  syncing_ = false;
}

void TfrmCompare::DifferenceReport1Click() {
  if (running_)
    return;
  const QString path = savePicker_(this, QStringLiteral("Save Difference Report As"),
                                   QStringLiteral("Text files (*.txt)"),
                                   displayPath(DifferenceReportFileName(file1Path_)));
  if (path.isEmpty())
    return;
  const TextLines none;
  const std::string text =
      DifferenceReportText(file1Path_, file2Path_, lines1_ ? *lines1_ : none, lines2_ ? *lines2_ : none,
                           haveChanges_ ? std::span<const ChangeRecord>(engine_.Changes())
                                        : std::span<const ChangeRecord>());
  if (const Result<void> written = writeWholeFile(QFile::encodeName(path).toStdString(), text); !written) {
    messages_->show(MessageKind::Error, QStringLiteral("The difference report could not be written to %1: %2")
                                            .arg(path, QString::fromStdString(written.error().code.message())));
  }
}

void TfrmCompare::closeEvent(QCloseEvent *event) {
  closing_ = true;
  stopWorker();
  event->accept();
}

void TfrmCompare::stopWorker() {
  cancel_ = true;
  watcher_.waitForFinished();
}

} // namespace brisvane
