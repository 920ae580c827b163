/*
 * Shows the current path and takes a new name. OK calls the handler, which does the rename and
 * reports whether it succeeded. Only a true result clears the field, sets renamed and accepts, so
 * a refused name leaves the dialog open with the typed text still in place.
 */
#include "ui/fileops/TfrmRename.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets/OkCancelRow.h"

namespace brisvane {

TfrmRename::TfrmRename(const QString &oldPath, RenameHandler handler, QWidget *parent)
    : QDialog(parent), handler_(std::move(handler)) {
  setObjectName(QStringLiteral("TfrmRename"));
  setWindowTitle(QStringLiteral(" Rename File"));
  lblOldName = new QLabel(oldPath, this);
  lblOldName->setTextFormat(Qt::PlainText);
  lblOldName->setObjectName(QStringLiteral("lblOldName"));
  lblOldName->setTextFormat(Qt::PlainText);
  txtNewName = new QLineEdit(this);
  txtNewName->setObjectName(QStringLiteral("txtNewName"));
  const OkCancelRow buttons = makeOkCancelRow(this);
  auto *column = new QVBoxLayout(this);
  column->addWidget(new QLabel(QStringLiteral("Current name:"), this));
  column->addWidget(lblOldName);
  column->addSpacing(8);
  column->addWidget(new QLabel(QStringLiteral("New name (cannot include directory path):"), this));
  column->addWidget(txtNewName);
  column->addLayout(buttons.row);
  setMinimumWidth(400);

  // OK goes through applyNewName rather than straight to accept, so a failed rename does not close
  // the dialog.
  connect(buttons.ok, &QPushButton::clicked, this, &TfrmRename::applyNewName);
  // Rejecting clears the typed name, so the field is empty if the dialog is shown again.
  connect(this, &QDialog::rejected, txtNewName, &QLineEdit::clear);
}

void TfrmRename::applyNewName() {
  if (!handler_(txtNewName->text()))
    return;
  txtNewName->clear();
  // The flag is set before accept, so renamed() already returns true when the dialog's exec
  // returns.
  renamed_ = true;
  accept();
}

} // namespace brisvane
