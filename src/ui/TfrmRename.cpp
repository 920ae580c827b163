/*
 * A modal dialog shows the current path and takes a new name. OK passes the typed text to the
 * caller's handler, which does the rename and reports whether it worked. Only on success does the
 * dialog clear the field, set renamed_ and accept. On failure it stays open with the text kept for
 * another try. Cancel rejects, and every rejection clears the field.
 */
#include "ui/TfrmRename.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brisvane {

TfrmRename::TfrmRename(const QString &oldPath, RenameHandler handler, QWidget *parent)
    : QDialog(parent), handler_(std::move(handler)) {
  setObjectName(QStringLiteral("TfrmRename"));
  setWindowTitle(QStringLiteral(" Rename File"));
  // Plain text, so a path holding '<' or '&' is shown literally instead of being read as rich
  // text.
  lblOldName = new QLabel(oldPath, this);
  lblOldName->setObjectName(QStringLiteral("lblOldName"));
  lblOldName->setTextFormat(Qt::PlainText);
  txtNewName = new QLineEdit(this);
  txtNewName->setObjectName(QStringLiteral("txtNewName"));
  auto *ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("cmdOK"));
  // As the default button, OK is triggered by Enter pressed in the line edit.
  ok->setDefault(true);
  auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("cmdCancel"));

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto *column = new QVBoxLayout(this);
  column->addWidget(new QLabel(QStringLiteral("Current name:"), this));
  column->addWidget(lblOldName);
  column->addSpacing(8);
  column->addWidget(new QLabel(QStringLiteral("New name (cannot include directory path):"), this));
  column->addWidget(txtNewName);
  column->addLayout(buttons);
  setMinimumWidth(400);

  connect(ok, &QPushButton::clicked, this, &TfrmRename::cmdOKClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Tied to rejected rather than to Cancel, so closing the window or pressing Escape also leaves
  // the field empty.
  connect(this, &QDialog::rejected, txtNewName, &QLineEdit::clear);
}

void TfrmRename::cmdOKClick() {
  // The handler decides. When it returns false, the dialog stays open with the typed name and
  // renamed_ is left as it was.
  if (!handler_(txtNewName->text()))
    return;
  txtNewName->clear();
  renamed_ = true;
  accept();
}

} // namespace brisvane
