/*
 * Shows messages and yes/no questions as modal message boxes over parent_, with the icon chosen by
 * the message kind.
 */
#include "ui/MessageSink.h"

#include <QMessageBox>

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

void MessageBoxSink::show(MessageKind kind, const QString &text) {
  QMessageBox box(iconOf(kind), QStringLiteral("Brisvane"), text, QMessageBox::Ok, parent_);
  box.exec();
}

bool MessageBoxSink::ask(MessageKind kind, const QString &text) {
  QMessageBox box(iconOf(kind), QStringLiteral("Brisvane"), text, QMessageBox::Yes | QMessageBox::No,
                  parent_);
  // Any outcome other than Yes answers false.
  return box.exec() == QMessageBox::Yes;
}

} // namespace brisvane
