/*
 * FileWorkState is written by the worker and read on the window's thread. The counters and the
 * cancel flag are atomics, while the current name is a string guarded by a mutex and copied out.
 * FileWorkProgress polls the state every 100 ms and creates the dialog only on the fifth tick, so
 * short work never shows one. Pause hides the dialog and restarts that count when the last pause
 * ends.
 */
#include "ui/commands/FileWorkProgress.h"

#include <QFile>
#include <QLabel>
#include <QProgressDialog>

namespace brisvane {

void FileWorkState::setCurrent(std::string name) {
  std::lock_guard lock(mutex_);
  current_ = std::move(name);
}

// Returns a copy, so the caller holds nothing inside the shared string once the lock is released.
std::string FileWorkState::current() {
  std::lock_guard lock(mutex_);
  return current_;
}

namespace {
constexpr int kTickMs = 100;
constexpr int kTicksBeforeShowing = 5; // half a second
} // namespace

FileWorkProgress::FileWorkProgress(QWidget *window, const QString &title, FileWorkState &state, WorkItems items)
    : window_(window), title_(title), state_(state), items_(items) {
  connect(&timer_, &QTimer::timeout, this, &FileWorkProgress::refresh);
  timer_.start(kTickMs);
}

// dialog_ is a QPointer, so it is deleted only if it still exists; its parent `window_` may
// already have destroyed it.
FileWorkProgress::~FileWorkProgress() {
  if (dialog_)
    delete dialog_.data();
}

// Once the flag is set, refresh stops updating the dialog, so this "Cancelling…" label stays
// visible.
void FileWorkProgress::cancel() {
  state_.cancel = true;
  if (dialog_)
    dialog_->setLabelText(items_ == WorkItems::Folders ? QStringLiteral("Cancelling after the current folder…")
                                                       : QStringLiteral("Cancelling after the current file…"));
}

FileWorkProgress::Pause::Pause(FileWorkProgress *progress) : progress_(progress) {
  if (!progress_)
    return;
  // Pauses are counted, so they can nest: the dialog comes back only when the last one ends.
  ++progress_->paused_;
  if (progress_->dialog_)
    progress_->dialog_->hide();
}

FileWorkProgress::Pause::~Pause() {
  if (progress_ && --progress_->paused_ == 0) {
    progress_->ticks_ = 0; // shown again only if the work goes on for a while
    if (progress_->dialog_)
      progress_->dialog_->show();
  }
}

void FileWorkProgress::refresh() {
  // With 100 ms ticks, the dialog first appears on the fifth tick, about half a second after
  // construction or after the last pause ended.
  if (paused_ > 0 || ++ticks_ < kTicksBeforeShowing)
    return;
  if (!dialog_) {
    // Not modal: the window keeps painting and its commands rest meanwhile.
    dialog_ = new QProgressDialog(window_);
    dialog_->setObjectName(QStringLiteral("FileWorkProgress"));
    dialog_->setWindowTitle(title_);
    dialog_->setWindowModality(Qt::NonModal);
    // With auto close and auto reset off, reaching the maximum neither hides nor resets the dialog
    // while the work finishes.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(0);
    dialog_->setMinimumWidth(420);
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText); // names are never markup
    dialog_->setLabel(label);
    connect(dialog_, &QProgressDialog::canceled, this, &FileWorkProgress::cancel);
    dialog_->show();
  }
  if (state_.cancel)
    return;
  const std::size_t total = state_.total, done = state_.done;
  // The maximum is never below 1: a 0 to 0 range would make the bar a busy indicator.
  dialog_->setMaximum(static_cast<int>(std::max<std::size_t>(total, 1)));
  // The value is clamped to total, in case a done count read just after total has already passed
  // it.
  dialog_->setValue(static_cast<int>(std::min(done, total)));
  const std::string name = state_.current();
  dialog_->setLabelText((items_ == WorkItems::Folders ? QStringLiteral("%1 of %2 folders\n%3")
                                                      : QStringLiteral("%1 of %2 files\n%3"))
                            .arg(done)
                            .arg(total)
                            .arg(QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())))));
}

} // namespace brisvane
