#include "ui/widgets/HistoryBox.h"

#include <QCompleter>
#include <QKeyEvent>
#include <QTimer>

namespace brisvane {

HistoryBox::HistoryBox(QWidget *parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  // When typing ends the combo box looks the text up in its list with the
  // completer's case rule; a case-sensitive completer keeps it exact.
  auto *completer = new QCompleter(model(), this);
  completer->setCaseSensitivity(Qt::CaseSensitive);
  completer->setCompletionMode(QCompleter::PopupCompletion);
  setCompleter(completer);
  // Return and focus-out also report `activated` when the text equals an
  // entry; only activations while the list is open or stepped through count.
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (listOpen_ || stepping_)
      emit picked(index);
  });
  connect(completer, qOverload<const QString &>(&QCompleter::activated), this, [this](const QString &text) {
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
      emit picked(index);
  });
}

void HistoryBox::showPopup() {
  listOpen_ = true;
  QComboBox::showPopup();
}

void HistoryBox::hidePopup() {
  QComboBox::hidePopup();
  // A pick from the list hides it first and reports `activated` right after.
  QTimer::singleShot(0, this, [this] { listOpen_ = false; });
}

void HistoryBox::keyPressEvent(QKeyEvent *event) {
  const bool noModifier = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  switch (event->key()) {
  case Qt::Key_Up:
  case Qt::Key_Down:
  case Qt::Key_PageUp:
  case Qt::Key_PageDown:
    stepping_ = noModifier;
    break;
  default:
    break;
  }
  QComboBox::keyPressEvent(event);
  stepping_ = false;
}

void HistoryBox::wheelEvent(QWheelEvent *event) {
  stepping_ = true;
  QComboBox::wheelEvent(event);
  stepping_ = false;
}

} // namespace brisvane
