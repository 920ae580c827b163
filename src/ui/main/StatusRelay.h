// Carries status texts from the comparison's reading threads to the window.
// Only the newest text of each panel is kept, one delivery is outstanding at
// a time and deliveries are at least 40 ms apart, so the reading threads
// never wait for the window and the window repaints the bar some 25 times a
// second at most.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <mutex>
#include <optional>
#include <string>

#include "engine/RunProgress.h"

namespace brisvane {

class StatusRelay final : public QObject {
  Q_OBJECT
public:
  explicit StatusRelay(QObject *parent = nullptr) : QObject(parent) {}

  // Any thread.
  void post(int panel, const std::string &text);
  // GUI thread: show a text now, replacing any text still on its way.
  void showNow(int panel, const QString &text);

  // A run's progress as the status bar shows it: panel 0 its progress text,
  // panel 1 " Cancel" while a Cancel request can stop it. Any thread / GUI thread.
  void post(const RunProgress &progress);
  void showNow(const RunProgress &progress);

signals:
  void panelText(int panel, const QString &text);

private:
  void deliver();

  std::mutex mutex_;
  std::optional<std::string> pending_[2];
  bool queued_ = false;
  QElapsedTimer sinceDelivery_; // GUI thread only
};

} // namespace brisvane
