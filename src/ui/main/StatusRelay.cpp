/*
 * post stores the newest text of each panel under the mutex and queues at most one deliver call
 * onto the relay's thread. deliver waits out the 40 ms spacing, takes the pending texts and emits
 * panelText for each one it finds. showNow emits at once and drops its panel's pending text, so an
 * older posted text cannot overwrite it later.
 */
#include "ui/main/StatusRelay.h"

#include <QMetaObject>
#include <QTimer>

#include "texts/RunStatusText.h"

namespace brisvane {

namespace {
// Panel 1 of a run's step, when the step changes it.
std::optional<std::string> cancelPanelText(const RunProgress &progress) {
  // Only a start that can be cancelled shows Cancel, and a finish empties the panel. Any other
  // step leaves panel 1 as it is.
  if (progress.phase == RunPhase::Started && progress.cancellable)
    return std::string(" Cancel");
  if (progress.phase == RunPhase::Finished)
    return std::string();
  return std::nullopt;
}
} // namespace

void StatusRelay::post(const RunProgress &progress) {
  post(0, runProgressText(progress));
  if (std::optional<std::string> cancel = cancelPanelText(progress))
    post(1, *cancel);
}

void StatusRelay::showNow(const RunProgress &progress) {
  showNow(0, QString::fromStdString(runProgressText(progress)));
  if (std::optional<std::string> cancel = cancelPanelText(progress))
    showNow(1, QString::fromStdString(*cancel));
}

void StatusRelay::post(int panel, const std::string &text) {
  {
    std::lock_guard lock(mutex_);
    pending_[panel == 0 ? 0 : 1] = text;
    // A delivery is already queued and will take this newer text, so no second one is queued.
    if (queued_)
      return;
    queued_ = true;
  }
  // Queued outside the lock. The call then runs on the relay's own thread, through its event loop.
  QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
}

void StatusRelay::showNow(int panel, const QString &text) {
  {
    std::lock_guard lock(mutex_);
    // queued_ stays set, so a delivery already queued finds nothing for this panel and leaves it
    // alone.
    pending_[panel == 0 ? 0 : 1].reset();
  }
  emit panelText(panel, text);
}

void StatusRelay::deliver() {
  constexpr qint64 kIntervalMs = 40;
  if (sinceDelivery_.isValid() && sinceDelivery_.elapsed() < kIntervalMs) {
    // Too soon, so the delivery is retried after the rest of the interval: 25 ms when 15 ms have
    // passed. queued_ stays true meanwhile, so posts only replace the pending text.
    QTimer::singleShot(kIntervalMs - sinceDelivery_.elapsed(), this, [this] { deliver(); });
    return;
  }
  sinceDelivery_.start();
  std::optional<std::string> texts[2];
  {
    std::lock_guard lock(mutex_);
    texts[0].swap(pending_[0]);
    texts[1].swap(pending_[1]);
    // Cleared together with taking the texts, so a post after this point queues a fresh delivery.
    // The signals are emitted after the lock is released.
    queued_ = false;
  }
  for (int panel = 0; panel < 2; ++panel)
    if (texts[panel])
      emit panelText(panel, QString::fromStdString(*texts[panel]));
}

} // namespace brisvane
