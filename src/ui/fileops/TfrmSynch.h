// The synchronize dialog: which files to copy and in which direction.
#pragma once

#include <QDialog>

class QGroupBox;
class QRadioButton;

namespace brisvane {

class TfrmSynch final : public QDialog {
  Q_OBJECT
public:
  explicit TfrmSynch(QWidget *parent = nullptr);
  int files() const;     // 0 missing and newer, 1 missing only, 2 newer only
  int direction() const; // 0 left to right, 1 right to left, 2 both

protected:
  void showEvent(QShowEvent *event) override;

private:
  QRadioButton *files_[3] = {}, *directions_[3] = {};
};

} // namespace brisvane
