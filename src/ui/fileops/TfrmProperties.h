// A file-information window: path, type, size, times, permissions, owner,
// group and link target. It stays open on its own beside the main window.
#pragma once

#include <QDialog>

#include <string>

namespace brisvane {

class TfrmProperties final : public QDialog {
  Q_OBJECT
public:
  explicit TfrmProperties(const std::string &path, QWidget *parent = nullptr);
  // The rows as shown ("Path", "/a/b.txt") for tests and copies.
  QList<QPair<QString, QString>> rows() const { return rows_; }

private:
  QList<QPair<QString, QString>> rows_;
};

// "rwxr-x---" with setuid, setgid and sticky shown as ls shows them.
QString permissionText(unsigned mode);

} // namespace brisvane
