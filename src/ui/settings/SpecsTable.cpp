/*
 * Encodes the table of saved set-ups to its text format, decodes it back, and loads and saves it
 * through SpecsTable. decodeSpecs keeps every record line that recordOf reads whole and marks the
 * file damaged for any fault. load then copies the damaged bytes with keepDamagedCopy before
 * anything can overwrite them. damagedOnDisk_ carries a copy that could not be written from load
 * to save, which writes the copy first or refuses to replace the file. Text fields pass through
 * appendEscaped and unescaped, and integers through smallInteger.
 */
#include "ui/settings/SpecsTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "ui/settings/SettingsFile.h"

namespace brisvane {

namespace {

constexpr char kHeader[] = "BrisvaneSpecs 1";
constexpr char kHeaderWithExclusions[] = "BrisvaneSpecs 2";

// Bytes from 0x80 up are not escaped, so UTF-8 letters are written as they are.
bool needsEscape(unsigned char c) { return c < 0x20 || c == 0x7F || c == '%'; }

void appendEscaped(QByteArray &out, const QString &text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : text.toUtf8()) {
    const auto c = static_cast<unsigned char>(ch);
    if (needsEscape(c)) {
      out += '%';
      out += kHex[c >> 4];
      // Example: TAB (0x09) becomes "%09" and '%' (0x25) becomes "%25".
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
}

int hexValue(char c) {
  // Only upper-case digits are read, matching what appendEscaped writes, so "%0a" is refused.
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

std::optional<QString> unescaped(const QByteArray &field) {
  QByteArray bytes;
  bytes.reserve(field.size());
  for (qsizetype i = 0; i < field.size(); ++i) {
    const auto c = static_cast<unsigned char>(field[i]);
    if (c == '%') {
      // A '%' without two characters after it, as in a field ending "%2", is refused.
      if (i + 2 >= field.size())
        return std::nullopt;
      const int hi = hexValue(field[i + 1]), lo = hexValue(field[i + 2]);
      if (hi < 0 || lo < 0)
        return std::nullopt;
      bytes += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (needsEscape(c)) {
      return std::nullopt;
    } else {
      bytes += static_cast<char>(c);
    }
  }
  return QString::fromUtf8(bytes);
}

std::optional<qint16> smallInteger(const QByteArray &field) {
  bool ok = false;
  const int v = field.toInt(&ok);
  // Comparing with the re-printed number refuses "+5", "007", " 5" and "-0"; "40000" fails the
  // 16-bit range.
  if (!ok || v < -32768 || v > 32767 || QByteArray::number(v) != field)
    return std::nullopt;
  return static_cast<qint16>(v);
}

bool isFlag(const QByteArray &field) { return field == "0" || field == "1"; }

std::optional<SpecRecord> recordOf(const QByteArray &line, bool withExclusions) {
  const QList<QByteArray> f = line.split('\t');
  // Escaping keeps TABs out of texts, so any other field count means damage: 7 fields for version
  // 1, 9 for version 2.
  if (f.size() != (withExclusions ? 9 : 7) || f[0] != "setup" || !isFlag(f[5]))
    return std::nullopt;
  const auto left = unescaped(f[1]), right = unescaped(f[2]), fileSpec = unescaped(f[4]);
  const auto filter = smallInteger(f[3]), levels = smallInteger(f[6]);
  if (!left || !right || !fileSpec || !filter || !levels)
    return std::nullopt;
  SpecRecord record{*left, *right, *filter, *fileSpec, f[5] == "1", *levels};
  if (withExclusions) {
    const auto exclude = unescaped(f[7]);
    if (!exclude || !isFlag(f[8]))
      return std::nullopt;
    record.exclude = *exclude;
    record.gitignore = f[8] == "1";
  }
  return record;
}

// Why QFile could not open the file (it leaves the system's errno).
Error openError(const QString &path) {
  // EIO is used when the failed open left errno at 0; callers set errno to 0 before opening so an
  // older value is not reported.
  return Error::fromErrno(errno != 0 ? errno : EIO, QFile::encodeName(path).toStdString());
}

} // namespace

QByteArray encodeSpecs(const QList<SpecRecord> &records) {
  const bool withExclusions =
      std::any_of(records.begin(), records.end(), [](const SpecRecord &r) { return r.hasExclusions(); });
  // One record with exclusions makes the whole table version 2; otherwise it stays version 1.
  QByteArray out = withExclusions ? kHeaderWithExclusions : kHeader;
  out += '\n';
  for (const SpecRecord &r : records) {
    out += "setup\t";
    appendEscaped(out, r.leftDir);
    out += '\t';
    appendEscaped(out, r.rightDir);
    out += '\t' + QByteArray::number(r.displayFilter) + '\t';
    appendEscaped(out, r.filespec);
    out += r.inclSub ? "\t1\t" : "\t0\t";
    out += QByteArray::number(r.levels);
    if (withExclusions) {
      out += '\t';
      appendEscaped(out, r.exclude);
      out += r.gitignore ? "\t1" : "\t0";
    }
    out += '\n';
  }
  // An empty table gives the header followed by "end\t0".
  out += "end\t" + QByteArray::number(records.size()) + '\n';
  return out;
}

DecodedSpecs decodeSpecs(const QByteArray &bytes) {
  DecodedSpecs result;
  QList<QByteArray> lines = bytes.split('\n');
  // A complete file ends in LF, so the last piece is empty.
  const bool endsInLf = !lines.isEmpty() && lines.last().isEmpty();
  if (endsInLf)
    lines.removeLast();
  const bool withExclusions = !lines.isEmpty() && lines.first() == kHeaderWithExclusions;
  // Empty input leaves no lines and ends up damaged with no records; in a file without a header
  // line, every line is read as a version 1 record.
  const bool headed = !lines.isEmpty() && (lines.first() == kHeader || withExclusions);
  // Another version's records are not read as this one's.
  if (!headed && !lines.isEmpty() && lines.first().startsWith("BrisvaneSpecs ")) {
    result.damaged = true;
    return result;
  }
  bool closed = false;
  // Every record that reads whole is kept, wherever the damage is; only a
  // last line without its LF may have been cut short, so it is not trusted.
  for (qsizetype i = headed ? 1 : 0; i < lines.size(); ++i) {
    const QByteArray &line = lines[i];
    const bool last = i == lines.size() - 1;
    if (line.startsWith("end\t")) {
      // Each end line overwrites closed, so the file counts as closed only when its last line is
      // an end line, ends in LF and counts exactly the records kept; a count that includes a
      // dropped record does not close it.
      closed = last && endsInLf && line.mid(4) == QByteArray::number(result.records.size());
      continue;
    }
    const auto record = recordOf(line, withExclusions);
    if (record && (!last || endsInLf))
      result.records.append(*record);
    else
      result.damaged = true;
  }
  result.damaged = result.damaged || !headed || !closed;
  return result;
}

QString SpecsTable::defaultPath() {
  QString data = qEnvironmentVariable("XDG_DATA_HOME");
  if (data.isEmpty())
    data = QDir::homePath() + QStringLiteral("/.local/share");
  return data + QStringLiteral("/Holtmere/Brisvane/Specs.dat");
}

std::optional<SpecsDamage> SpecsTable::load() {
  records_.clear();
  damagedOnDisk_ = false;
  damagedCopy_.clear();
  QFile file(path_);
  // A missing file leaves an empty table and nothing to report.
  if (!file.exists())
    return std::nullopt;
  errno = 0;
  if (!file.open(QIODevice::ReadOnly)) {
    // Nothing of it can be read now, so nothing of it may be replaced.
    damagedOnDisk_ = true;
    return SpecsDamage{0, {}, openError(path_)};
  }
  const QByteArray bytes = file.readAll();
  const DecodedSpecs decoded = decodeSpecs(bytes);
  records_ = decoded.records;
  if (!decoded.damaged)
    return std::nullopt;
  // The file as it was is copied at once, before anything can replace it.
  SpecsDamage damage{static_cast<int>(records_.size()), {}, std::nullopt};
  Result<QString> copy = keepDamagedCopy(bytes);
  if (copy) {
    damagedCopy_ = damage.copy = *copy;
  } else {
    // The copy failed here, so save tries it again before replacing the file.
    damagedOnDisk_ = true;
    damage.copyError = copy.error();
  }
  return damage;
}

Result<QString> SpecsTable::keepDamagedCopy(const QByteArray &bytes) const {
  const QString base = path_ + QStringLiteral(".damaged");
  QString target = base;
  // exists does not report a dangling link, so isSymLink is asked too; a name held by a link is
  // skipped, not reused.
  for (int n = 1; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n) {
    // The same damaged file met again (a save that failed since): one copy.
    QFile earlier(target);
    // Example: when Specs.dat.damaged holds other bytes, the next name tried is
    // Specs.dat.damaged.1.
    if (!QFileInfo(target).isSymLink() && earlier.open(QIODevice::ReadOnly) && earlier.readAll() == bytes)
      return target;
    target = base + u'.' + QString::number(n);
  }
  if (Result<void> written = writeSettingsFile(target, bytes); !written)
    return written.error();
  return target;
}

Result<void> SpecsTable::save() {
  // A damaged file that could not be copied at loading is copied now or
  // not replaced.
  if (damagedOnDisk_ && QFileInfo::exists(path_)) {
    QFile file(path_);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
      return openError(path_);
    Result<QString> copy = keepDamagedCopy(file.readAll());
    if (!copy)
      return copy.error();
    damagedCopy_ = *copy;
    // The flag is cleared once the copy exists, so later saves do not copy again.
    damagedOnDisk_ = false;
  }
  return writeSettingsFile(path_, encodeSpecs(records_));
}

} // namespace brisvane
