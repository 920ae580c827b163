/*
 * Builds two three-choice radio groups, one for which files to copy and one for the copy
 * direction, and reports each choice as the index of its checked button. Files start on the first
 * choice and direction on the third, "Both". Each time the dialog is shown, focus goes to the
 * checked files button.
 */
#include "ui/fileops/TfrmSynch.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/widgets/OkCancelRow.h"

namespace brisvane {

namespace {

// Fills buttons with three radio buttons named after the group plus their index, e.g. "grpFiles0".
// checked must be 0, 1 or 2.
QGroupBox *radioGroup(QWidget *parent, const char *name, const QString &caption, const char *const items[3],
                      QRadioButton *buttons[3], int checked) {
  auto *group = new QGroupBox(caption, parent);
  group->setObjectName(QLatin1String(name));
  auto *column = new QVBoxLayout(group);
  for (int i = 0; i < 3; ++i) {
    buttons[i] = new QRadioButton(QString::fromLatin1(items[i]), group);
    buttons[i]->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i));
    column->addWidget(buttons[i]);
  }
  buttons[checked]->setChecked(true);
  return group;
}

// Returns 0 when no button is checked, so callers always get an index from 0 to 2.
int checkedIndex(QRadioButton *const buttons[3]) {
  for (int i = 0; i < 3; ++i)
    if (buttons[i]->isChecked())
      return i;
  return 0;
}

} // namespace

TfrmSynch::TfrmSynch(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmSynch"));
  setWindowTitle(QStringLiteral(" Synchronize Directories"));
  const char *const fileItems[] = {"Missing and newer files", "Missing files only", "Newer files only "};
  const char *const directionItems[] = {"Left to right", "Right to left", "Both"};
  auto *groups = new QHBoxLayout;
  groups->addWidget(radioGroup(this, "grpFiles", QStringLiteral(" Files to Copy "), fileItems, files_, 0));
  // Index 2 makes "Both" the starting direction.
  groups->addWidget(radioGroup(this, "grpDirection", QStringLiteral(" DIrection "), directionItems, directions_, 2));

  const OkCancelRow buttons = makeOkCancelRow(this);
  auto *column = new QVBoxLayout(this);
  column->addLayout(groups);
  column->addLayout(buttons.row);
  connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmSynch::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // The base class handles the show first; then focus moves to whichever files button is checked
  // at that moment.
  files_[checkedIndex(files_)]->setFocus();
}

int TfrmSynch::files() const { return checkedIndex(files_); }
int TfrmSynch::direction() const { return checkedIndex(directions_); }

} // namespace brisvane
