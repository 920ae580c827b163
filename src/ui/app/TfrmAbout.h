// " About": product name, version and the maker's links.
#pragma once

#include <QDialog>

namespace brisvane {

class TfrmAbout final : public QDialog {
  Q_OBJECT
public:
  explicit TfrmAbout(QWidget *parent);
};

} // namespace brisvane
