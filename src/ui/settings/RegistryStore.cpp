/*
 * Keeps per-user settings as typed values in a registry-export text file. parse turns the file's
 * lines into keys_, a map of keys to values that compares names without regard to case, and
 * serialize writes that map back in the same format. load reads the file through parse, and save
 * writes it through writeSettingsFile. Reads and writes act only on the map in memory until save
 * is called.
 */
#include "ui/settings/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include "ui/settings/SettingsFile.h"

namespace brisvane {

namespace {

// Only sections under this root are read, and the root is written before every key.
const QString kRoot = QStringLiteral("HKEY_CURRENT_USER\\");

// A backslash or quote gets a backslash in front, so a\b becomes a\\b. unquote undoes this.
QString escapeText(const QString &text) {
  QString out;
  out.reserve(text.size() + 2);
  for (QChar c : text) {
    if (c == u'\\' || c == u'"')
      out += u'\\';
    out += c;
  }
  return out;
}

// Parses a quoted text starting at `at` (the opening quote); `end` gets the
// position after the closing quote.
std::optional<QString> unquote(const QString &line, qsizetype at, qsizetype &end) {
  if (at >= line.size() || line[at] != u'"')
    return std::nullopt;
  QString out;
  for (qsizetype i = at + 1; i < line.size(); ++i) {
    const QChar c = line[i];
    // A backslash takes the next character literally. A backslash that is the last character of
    // the line is kept as it is.
    if (c == u'\\' && i + 1 < line.size()) {
      out += line[++i];
    } else if (c == u'"') {
      end = i + 1;
      return out;
    } else {
      out += c;
    }
  }
  // Without a closing quote the text is rejected.
  return std::nullopt;
}

// Spaces are removed first. "0a, ff" gives two bytes, and an empty text gives an empty array. A
// piece longer than two digits, such as "100", or an empty piece from a trailing comma rejects the
// whole value.
std::optional<QByteArray> parseHex(QString text) {
  QByteArray out;
  text.remove(u' ');
  if (text.isEmpty())
    return out;
  for (const QString &piece : text.split(u',')) {
    bool ok = false;
    const uint byte = piece.toUInt(&ok, 16);
    if (!ok || piece.size() > 2)
      return std::nullopt;
    out.append(static_cast<char>(byte));
  }
  return out;
}

} // namespace

QString RegistryStore::defaultPath() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty())
    config = QDir::homePath() + QStringLiteral("/.config");
  return config + QStringLiteral("/Holtmere/Brisvane.reg");
}

void RegistryStore::load() {
  // Cleared first, so a reload drops values that are no longer in the file. A file that cannot be
  // opened leaves the store empty.
  keys_.clear();
  QFile file(path_);
  if (file.open(QIODevice::ReadOnly))
    parse(file.readAll());
}

void RegistryStore::parse(const QByteArray &bytes) {
  const QStringList rawLines = QString::fromUtf8(bytes).split(u'\n');
  QString key;
  bool inKey = false;
  QString pending;
  for (QString line : rawLines) {
    // Accepts CRLF line ends as well as LF.
    if (line.endsWith(u'\r'))
      line.chop(1);
    // A hex value may continue on the next line after a trailing backslash.
    if (!pending.isEmpty()) {
      line = pending + line.trimmed();
      pending.clear();
    }
    if (line.startsWith(u'"') && line.contains(QStringLiteral("=hex:")) && line.endsWith(u'\\')) {
      pending = line.chopped(1);
      continue;
    }
    if (line.startsWith(u'[')) {
      // A new header ends the previous section, so the values under a malformed or foreign header
      // are skipped.
      inKey = false;
      if (!line.endsWith(u']'))
        continue;
      const QString path = line.mid(1, line.size() - 2);
      if (!path.startsWith(kRoot, Qt::CaseInsensitive))
        continue;
      key = path.mid(kRoot.size());
      // Creates the key even when it has no values, so empty sections survive a load and save.
      keys_[key];
      inKey = true;
      continue;
    }
    if (!inKey || !line.startsWith(u'"'))
      continue;
    qsizetype end = 0;
    const std::optional<QString> name = unquote(line, 0, end);
    // The closing quote of the name must be followed at once by '='.
    if (!name || end >= line.size() || line[end] != u'=')
      continue;
    const QString data = line.mid(end + 1);
    if (data.startsWith(QStringLiteral("dword:"))) {
      bool ok = false;
      const QString digits = data.mid(6);
      const uint value = digits.toUInt(&ok, 16);
      // Exactly eight hex digits are required. For example, dword:0000000a gives 10. A name that
      // appears twice keeps its last value.
      if (ok && digits.size() == 8)
        keys_[key][*name] = static_cast<quint32>(value);
    } else if (data.startsWith(QStringLiteral("hex:"))) {
      if (auto bin = parseHex(data.mid(4)))
        keys_[key][*name] = *bin;
    } else if (data.startsWith(u'"')) {
      qsizetype textEnd = 0;
      // The quoted text must run to the end of the line.
      if (auto text = unquote(data, 0, textEnd); text && textEnd == data.size())
        keys_[key][*name] = *text;
    }
  }
}

// Keys and names come out in case-insensitive sorted order, not in the order the file had. A dword
// is written as eight lowercase hex digits, and binary data as lowercase comma-separated bytes on
// one line, which parse reads back.
QByteArray RegistryStore::serialize() const {
  QString out = QStringLiteral("Windows Registry Editor Version 5.00\n");
  for (const auto &[key, values] : keys_) {
    out += QStringLiteral("\n[") + kRoot + key + QStringLiteral("]\n");
    for (const auto &[name, value] : values) {
      out += u'"' + escapeText(name) + QStringLiteral("\"=");
      if (const auto *n = std::get_if<quint32>(&value)) {
        out += QStringLiteral("dword:") + QStringLiteral("%1").arg(*n, 8, 16, QChar(u'0'));
      } else if (const auto *t = std::get_if<QString>(&value)) {
        out += u'"' + escapeText(*t) + u'"';
      } else {
        const QByteArray &bin = std::get<QByteArray>(value);
        out += QStringLiteral("hex:") + QString::fromLatin1(bin.toHex(','));
      }
      out += u'\n';
    }
  }
  return out.toUtf8();
}

Result<void> RegistryStore::save() const { return writeSettingsFile(path_, serialize()); }

bool RegistryStore::keyExists(const QString &key) const { return keys_.count(key) != 0; }

// Gives nullptr when either the key or the name is missing.
const RegistryStore::Value *RegistryStore::find(const QString &key, const QString &name) const {
  const auto k = keys_.find(key);
  if (k == keys_.end())
    return nullptr;
  const auto v = k->second.find(name);
  return v == k->second.end() ? nullptr : &v->second;
}

std::optional<quint32> RegistryStore::readInteger(const QString &key, const QString &name) const {
  const Value *v = find(key, name);
  // A value stored as another type reads as nullopt.
  if (const auto *n = v ? std::get_if<quint32>(v) : nullptr)
    return *n;
  return std::nullopt;
}

std::optional<QString> RegistryStore::readText(const QString &key, const QString &name) const {
  const Value *v = find(key, name);
  if (const auto *t = v ? std::get_if<QString>(v) : nullptr)
    return *t;
  return std::nullopt;
}

std::optional<QByteArray> RegistryStore::readBinary(const QString &key, const QString &name) const {
  const Value *v = find(key, name);
  if (const auto *b = v ? std::get_if<QByteArray>(v) : nullptr)
    return *b;
  return std::nullopt;
}

void RegistryStore::write(const QString &key, const QString &name, Value value) {
  // Creates the key if needed and replaces a value of any type under that name. A name that
  // matches an existing entry except in case keeps the spelling it already has.
  keys_[key][name] = std::move(value);
}
void RegistryStore::writeInteger(const QString &key, const QString &name, quint32 value) {
  write(key, name, value);
}
void RegistryStore::writeText(const QString &key, const QString &name, const QString &value) {
  write(key, name, value);
}
void RegistryStore::writeBinary(const QString &key, const QString &name, const QByteArray &value) {
  write(key, name, value);
}
void RegistryStore::createKey(const QString &key) { keys_[key]; }

} // namespace brisvane
