// The per-user store: registry keys under the current user with typed
// values (32-bit integer, text, binary), kept in a registry-export text file
// ($XDG_CONFIG_HOME/Holtmere/Brisvane.reg). QtCore only.
//
// Keys are backslash-separated paths below HKEY_CURRENT_USER, such as
// "Software\Holtmere\Brisvane\frmMain"; key and value names compare without
// regard to letter case, as the registry does. Reading a value as another
// type than it was stored with yields nothing.
#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <variant>

#include "engine/Result.h"

namespace brisvane {

class RegistryStore {
public:
  using Value = std::variant<quint32, QString, QByteArray>;

  explicit RegistryStore(QString filePath) : path_(std::move(filePath)) {}
  // $XDG_CONFIG_HOME/Holtmere/Brisvane.reg, with ~/.config when unset.
  static QString defaultPath();

  // Reads the file; a missing file is an empty store. A line that cannot be
  // parsed loses only the value on it.
  void load();
  // Writes the whole store atomically (temporary file, then rename).
  Result<void> save() const;
  const QString &path() const { return path_; }

  bool keyExists(const QString &key) const;
  std::optional<quint32> readInteger(const QString &key, const QString &name) const;
  std::optional<QString> readText(const QString &key, const QString &name) const;
  std::optional<QByteArray> readBinary(const QString &key, const QString &name) const;

  void writeInteger(const QString &key, const QString &name, quint32 value);
  void writeText(const QString &key, const QString &name, const QString &value);
  void writeBinary(const QString &key, const QString &name, const QByteArray &value);
  void createKey(const QString &key);

  // The file's text, as save() writes it.
  QByteArray serialize() const;
  void parse(const QByteArray &text);

private:
  struct FoldedLess {
    bool operator()(const QString &a, const QString &b) const {
      return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    }
  };
  using Values = std::map<QString, Value, FoldedLess>;
  const Value *find(const QString &key, const QString &name) const;
  void write(const QString &key, const QString &name, Value value);

  QString path_;
  std::map<QString, Values, FoldedLess> keys_;
};

} // namespace brisvane
