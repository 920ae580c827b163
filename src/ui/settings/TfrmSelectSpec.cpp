/*
 * Asks for one line of file masks. Select accepts and Cancel rejects. The caller then reads
 * fileSpecification, which returns the text exactly as typed, with no splitting on commas or
 * semicolons.
 */
#include "ui/settings/TfrmSelectSpec.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brisvane {

TfrmSelectSpec::TfrmSelectSpec(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSelectSpec"));
  setWindowTitle(QStringLiteral(" Select by File Specification"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("File specification:"), this));
  fileSpecBox = new QLineEdit(this);
  fileSpecBox->setObjectName(QStringLiteral("txtFilespec"));
  layout->addWidget(fileSpecBox);
  layout->addWidget(new QLabel(
      QStringLiteral("Multiple file specifications may be entered,\nseparated by commas or semicolons."), this));
  auto *buttons = new QHBoxLayout;
  auto *cmdSelect = new QPushButton(QStringLiteral("Select"), this);
  cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
  // As the default button, Select is pressed by Return inside the line edit.
  cmdSelect->setDefault(true);
  auto *cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  buttons->addStretch();
  buttons->addWidget(cmdSelect);
  buttons->addWidget(cmdCancel);
  layout->addLayout(buttons);
  connect(cmdSelect, &QPushButton::clicked, this, &QDialog::accept);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  // At least 300 pixels wide; the height stays at the layout's preferred height.
  setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
  // Centred only over a parent; without one, the dialog keeps its default position.
  if (parent)
    move(parent->geometry().center() - rect().center());
}

QString TfrmSelectSpec::fileSpecification() const { return fileSpecBox->text(); }

} // namespace brisvane
