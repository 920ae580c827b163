/*
 * Builds a right-aligned OK and Cancel row whose buttons are children of the dialog. The layout is
 * returned without a parent, for the caller to add.
 */
#include "ui/widgets/OkCancelRow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace brisvane {

OkCancelRow makeOkCancelRow(QDialog *dialog, const QString &okText, const QString &cancelText) {
  auto *ok = new QPushButton(okText, dialog);
  ok->setObjectName(QStringLiteral("cmdOK"));
  ok->setDefault(true);
  auto *cancel = new QPushButton(cancelText, dialog);
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(cancel);
  // Only Cancel is wired here; OK's click is left to the caller.
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return {row, ok, cancel};
}

} // namespace brisvane
