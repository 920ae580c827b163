// The date/time dialog: the time of the matching file or a date and time
// picked here.
#pragma once

#include <QDateTime>
#include <QDialog>

class QDateEdit;
class QLabel;
class QRadioButton;
class QTimeEdit;

namespace brisvane {

class TfrmFileDate final : public QDialog {
  Q_OBJECT
public:
  explicit TfrmFileDate(const QString &scopeText, QWidget *parent = nullptr);
  bool useMatchingFile() const;
  QDateTime chosen() const; // date part of txtDate with the time part of txtTime

private:
  QLabel *lblHeading = nullptr;
  QRadioButton *types_[2] = {};
  QDateEdit *txtDate = nullptr;
  QTimeEdit *txtTime = nullptr;
};

} // namespace brisvane
