// " Select by File Specification": asks for the masks whose files get ticked.
#pragma once

#include <QDialog>

class QLineEdit;

namespace brisvane {

class TfrmSelectSpec final : public QDialog {
  Q_OBJECT
public:
  explicit TfrmSelectSpec(QWidget *parent);
  QString fileSpecification() const;

private:
  QLineEdit *fileSpecBox;
};

} // namespace brisvane
