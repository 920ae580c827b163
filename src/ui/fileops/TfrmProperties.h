// A file-information window: path, type, size, times, permissions, owner,
// group and link target, of a local file or one on another machine (its
// facts read on that host). It stays open on its own beside the main window.
#pragma once

#include <QDialog>

#include <optional>
#include <string>

#include "remote/RemoteFileFacts.h"

namespace brisvane {

class TfrmProperties final : public QDialog {
  Q_OBJECT
public:
  // A local file, read here.
  explicit TfrmProperties(const std::string &path, QWidget *parent = nullptr);
  // Facts read elsewhere (a file on another machine); none: not found.
  TfrmProperties(const std::string &path, const std::optional<FileFacts> &facts, QWidget *parent = nullptr);
  // The rows as shown ("Path", "/a/b.txt") for tests and copies.
  QList<QPair<QString, QString>> rows() const { return rows_; }

private:
  QList<QPair<QString, QString>> rows_;
};

// "rwxr-x---" with setuid, setgid and sticky shown as ls shows them.
QString permissionText(unsigned mode);

} // namespace brisvane
