// An editable combo box whose list is the history of earlier values: the
// folder boxes and the box of file masks of the main window.
//
// On Linux letter case makes another folder, so the box never replaces
// typed text by an entry that differs from it: completion is case-sensitive
// and offered in a popup, never inline. `picked` reports a real pick from
// the list (the drop-down list, the arrow keys or the wheel on the closed
// box, an entry of the completion popup); finishing typing (Return, Tab, a
// click elsewhere) never counts as one, even when the text equals an entry.
#pragma once

#include <QComboBox>

namespace brisvane {

class HistoryBox final : public QComboBox {
  Q_OBJECT
public:
  explicit HistoryBox(QWidget *parent = nullptr);

  void showPopup() override;
  void hidePopup() override;

signals:
  void picked(int index);

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;

private:
  bool listOpen_ = false; // the drop-down list is (or was, this event) shown
  bool stepping_ = false; // an arrow key or the wheel is moving through the list
};

} // namespace brisvane
