/*
 * Offers a choice between taking the date and time from the matching file and entering one by
 * hand, with both pickers starting at the moment the dialog is built. The caller reads the choice
 * through useMatchingFile and chosen once the dialog is accepted. Nothing here reacts to the radio
 * buttons, so the pickers stay editable whichever option is checked.
 */
#include "ui/fileops/TfrmFileDate.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "ui/widgets/OkCancelRow.h"

namespace brisvane {

TfrmFileDate::TfrmFileDate(const QString &scopeText, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmFileDate"));
  setWindowTitle(QStringLiteral(" Change File Date/Time"));
  // The scope text goes under a fixed first line. Plain text format keeps any markup-like
  // characters in it from being rendered as rich text.
  lblHeading = new QLabel(QStringLiteral("Change date/time for\n") + scopeText, this);
  lblHeading->setObjectName(QStringLiteral("lblHeading"));
  lblHeading->setTextFormat(Qt::PlainText);

  auto *grpType = new QGroupBox(this);
  grpType->setObjectName(QStringLiteral("grpType"));
  auto *types = new QVBoxLayout(grpType);
  types_[0] = new QRadioButton(QStringLiteral("Use date/time of matching file"), grpType);
  types_[1] = new QRadioButton(QStringLiteral("Use date/time below"), grpType);
  for (int i = 0; i < 2; ++i) {
    types_[i]->setObjectName(QStringLiteral("grpType%1").arg(i));
    types->addWidget(types_[i]);
  }
  // The matching-file option starts checked, so useMatchingFile is true unless the user switches.
  types_[0]->setChecked(true);

  const QDateTime now = QDateTime::currentDateTime();
  txtDate = new QDateEdit(now.date(), this);
  txtDate->setObjectName(QStringLiteral("txtDate"));
  txtDate->setCalendarPopup(true);
  txtDate->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
  txtTime = new QTimeEdit(now.time(), this);
  txtTime->setObjectName(QStringLiteral("txtTime"));
  // The long locale time format includes seconds; removing " t" drops the time-zone token from the
  // edited format.
  txtTime->setDisplayFormat(QLocale().timeFormat(QLocale::LongFormat).remove(QStringLiteral(" t")));
  auto *pickers = new QFormLayout;
  pickers->addRow(QStringLiteral("Date"), txtDate);
  pickers->addRow(QStringLiteral("Time"), txtTime);

  const OkCancelRow buttons = makeOkCancelRow(this);

  auto *column = new QVBoxLayout(this);
  column->addWidget(lblHeading);
  column->addWidget(grpType);
  column->addLayout(pickers);
  column->addLayout(buttons.row);
  // OK accepts the dialog.
  connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Reading the first button alone is enough: both buttons have the same parent, so Qt's
// auto-exclusive radio buttons leave exactly one of them checked.
bool TfrmFileDate::useMatchingFile() const { return types_[0]->isChecked(); }

QDateTime TfrmFileDate::chosen() const { return QDateTime(txtDate->date(), txtTime->time()); }

} // namespace brisvane
