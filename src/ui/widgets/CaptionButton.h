// A big tool-bar button that shows its caption above its picture.
#pragma once

#include <QToolButton>

namespace brisvane {

class CaptionButton final : public QToolButton {
  Q_OBJECT
public:
  using QToolButton::QToolButton;

protected:
  void paintEvent(QPaintEvent *event) override;
};

} // namespace brisvane
