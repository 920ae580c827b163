// What the window tests share: files with a chosen time, and a message sink
// that records what the windows say instead of showing it.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QString>

#include <sys/time.h>

#include <fstream>
#include <string>

#include "ui/widgets/MessageSink.h"

namespace uitest {

constexpr long long kBase = 1706691908; // 2024-01-31 09:05:08 UTC

// Writes `contents` to `path` (making its folders) and sets its time.
inline void writeFile(const QString &path, const std::string &contents, long long mtime = kBase) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  std::ofstream(path.toStdString(), std::ios::binary) << contents;
  const timeval times[2] = {{static_cast<time_t>(mtime), 0}, {static_cast<time_t>(mtime), 0}};
  utimes(QFile::encodeName(path).constData(), times);
}

// A file of `size` bytes of 'x'.
inline void writeFile(const QString &path, int size, long long mtime) {
  writeFile(path, std::string(static_cast<std::size_t>(size), 'x'), mtime);
}

struct RecordingSink final : brisvane::MessageSink {
  QList<QPair<brisvane::MessageKind, QString>> messages;
  bool answer = true; // what every question gets
  int choice = -1;     // the button every choice gets; -1: as answer says
  void show(brisvane::MessageKind kind, const QString &text) override { messages.append({kind, text}); }
  bool ask(brisvane::MessageKind kind, const QString &text) override {
    messages.append({kind, text});
    return answer;
  }
  int choose(brisvane::MessageKind kind, const QString &text, const QStringList &buttons) override {
    if (choice < 0)
      return MessageSink::choose(kind, text, buttons);
    messages.append({kind, text});
    return choice;
  }
  QString last() const { return messages.isEmpty() ? QString() : messages.last().second; }
};

} // namespace uitest
