#include "ui/commands/ReportJob.h"

#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/resource.h>
#include <unistd.h>

namespace brisvane {

namespace {
constexpr int kTickMs = 100;
constexpr int kTicksBeforeShowing = 3; // short reports come and go without a dialog
// The report's thread yields to the window's thread when both want a core:
// on a busy machine the window otherwise waits behind the report for tens
// of milliseconds at each repaint.
constexpr int kWorkerNice = 5;
} // namespace

ReportJob *ReportJob::start(QWidget *window, const QString &title, std::size_t rowCount, Work work, Done done) {
  auto *job = new ReportJob(window, title, rowCount, std::move(done));
  connect(&job->watcher_, &QFutureWatcher<Result<void>>::finished, job, &ReportJob::end);
  // A thread of the job's own: a raised nice value cannot be lowered again
  // without privileges, so the thread ends with the job.
  job->worker_.setMaxThreadCount(1);
  job->worker_.setExpiryTimeout(0);
  job->watcher_.setFuture(QtConcurrent::run(&job->worker_, [work = std::move(work), progress = &job->progress_]() -> Result<void> {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWorkerNice); // the thread's own nice value (Linux)
    // Nothing unwinds out of the worker: whatever escapes the report is its error.
    try {
      return work(*progress);
    } catch (...) {
      return errorFromException(std::current_exception());
    }
  }));
  return job;
}

ReportJob::ReportJob(QWidget *window, const QString &title, std::size_t rowCount, Done done)
    : QObject(window), window_(window), title_(title), rowCount_(rowCount), done_(std::move(done)) {
  connect(&timer_, &QTimer::timeout, this, &ReportJob::refresh);
  timer_.start(kTickMs);
}

ReportJob::~ReportJob() {
  // A window that goes away first stops the report before its state does.
  if (!ended_) {
    progress_.cancel = true;
    watcher_.waitForFinished();
  }
  if (dialog_)
    delete dialog_.data();
}

void ReportJob::cancel() {
  progress_.cancel = true;
  if (dialog_)
    dialog_->setLabelText(QStringLiteral("Cancelling…"));
}

void ReportJob::refresh() {
  if (++ticks_ < kTicksBeforeShowing || progress_.cancelled())
    return;
  if (!dialog_) {
    // Not modal: the window keeps painting and its commands rest meanwhile.
    dialog_ = new QProgressDialog(window_);
    dialog_->setObjectName(QStringLiteral("ReportProgress"));
    dialog_->setWindowTitle(title_);
    dialog_->setWindowModality(Qt::NonModal);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(0);
    dialog_->setMinimumWidth(360);
    dialog_->setMaximum(static_cast<int>(std::max<std::size_t>(rowCount_, 1)));
    connect(dialog_, &QProgressDialog::canceled, this, &ReportJob::cancel);
    dialog_->show();
  }
  const std::size_t done = std::min(progress_.rowsDone.load(), rowCount_);
  dialog_->setValue(static_cast<int>(done));
  QString label = QStringLiteral("%1 of %2 rows").arg(done).arg(rowCount_);
  if (const int page = progress_.page; page > 0)
    label += QStringLiteral("\nPage %1").arg(page);
  dialog_->setLabelText(label);
}

void ReportJob::end() {
  ended_ = true;
  timer_.stop();
  if (dialog_)
    dialog_->hide();
  const Result<void> outcome = watcher_.future().takeResult();
  const Done done = std::move(done_);
  deleteLater();
  done(outcome);
}

} // namespace brisvane
