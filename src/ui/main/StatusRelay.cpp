#include "ui/main/StatusRelay.h"

#include <QMetaObject>
#include <QTimer>

namespace brisvane {

void StatusRelay::post(int panel, const std::string &text) {
  {
    std::lock_guard lock(mutex_);
    pending_[panel == 0 ? 0 : 1] = text;
    if (queued_)
      return;
    queued_ = true;
  }
  QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
}

void StatusRelay::showNow(int panel, const QString &text) {
  {
    std::lock_guard lock(mutex_);
    pending_[panel == 0 ? 0 : 1].reset();
  }
  emit panelText(panel, text);
}

void StatusRelay::deliver() {
  constexpr qint64 kIntervalMs = 40;
  if (sinceDelivery_.isValid() && sinceDelivery_.elapsed() < kIntervalMs) {
    QTimer::singleShot(kIntervalMs - sinceDelivery_.elapsed(), this, [this] { deliver(); });
    return;
  }
  sinceDelivery_.start();
  std::optional<std::string> texts[2];
  {
    std::lock_guard lock(mutex_);
    texts[0].swap(pending_[0]);
    texts[1].swap(pending_[1]);
    queued_ = false;
  }
  for (int panel = 0; panel < 2; ++panel)
    if (texts[panel])
      emit panelText(panel, QString::fromStdString(*texts[panel]));
}

} // namespace brisvane
