// The OK and Cancel buttons that end most dialogs, right-aligned in a row.
#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace brisvane {

struct OkCancelRow {
  QHBoxLayout *row;
  QPushButton *ok;     // object name "cmdOK", the default button; its click is the caller's
  QPushButton *cancel; // object name "cmdCancel", rejects the dialog
};

OkCancelRow makeOkCancelRow(QDialog *dialog, const QString &okText = QStringLiteral("OK"),
                            const QString &cancelText = QStringLiteral("Cancel"));

} // namespace brisvane
