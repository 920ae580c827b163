/*
 * Shows the program's modal messages as QMessageBox dialogs over the parent window. Each message
 * kind maps to an icon, the text is always plain, and the title is the program name.
 */
#include "ui/widgets/MessageSink.h"

#include <QMessageBox>
#include <QPushButton>

namespace brisvane {

namespace {
QMessageBox::Icon iconOf(MessageKind kind) {
  switch (kind) {
  case MessageKind::Warning: return QMessageBox::Warning;
  case MessageKind::Error: return QMessageBox::Critical;
  case MessageKind::Information: return QMessageBox::Information;
  case MessageKind::Confirmation: return QMessageBox::Question;
  }
  // Reached only for a value outside the four kinds.
  return QMessageBox::NoIcon;
}
} // namespace

// Messages name files: their text is never read as markup.
void MessageBoxSink::show(MessageKind kind, const QString &text) {
  QMessageBox box(iconOf(kind), QStringLiteral("Brisvane"), text, QMessageBox::Ok, parent_);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool MessageBoxSink::ask(MessageKind kind, const QString &text) {
  QMessageBox box(iconOf(kind), QStringLiteral("Brisvane"), text, QMessageBox::Yes | QMessageBox::No,
                  parent_);
  box.setTextFormat(Qt::PlainText);
  return box.exec() == QMessageBox::Yes;
}

int MessageBoxSink::choose(MessageKind kind, const QString &text, const QStringList &buttons) {
  QMessageBox box(iconOf(kind), QStringLiteral("Brisvane"), text, QMessageBox::NoButton, parent_);
  box.setTextFormat(Qt::PlainText);
  QList<QAbstractButton *> made;
  for (int i = 0; i < buttons.size(); ++i) {
    // The last button takes the reject role, so it also answers Escape; every other button
    // accepts.
    const auto role = i == buttons.size() - 1 ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
    made << box.addButton(buttons[i], role);
  }
  if (!made.isEmpty()) {
    box.setDefaultButton(static_cast<QPushButton *>(made.front()));
    // The first button is the default and the last one answers Escape.
    box.setEscapeButton(made.back());
  }
  box.exec();
  const int index = static_cast<int>(made.indexOf(box.clickedButton()));
  // A result that is not one of the added buttons counts as the last one; with no buttons the
  // result is -1.
  return index < 0 ? static_cast<int>(buttons.size()) - 1 : index;
}

} // namespace brisvane
