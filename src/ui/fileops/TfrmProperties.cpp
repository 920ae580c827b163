/*
 * Shows a file's facts as label and value rows. The facts are either read locally with lstat and
 * stat or passed in as a FileFacts value. Both constructors end in the second one, which turns the
 * facts into text rows kept in rows_ and then builds one selectable plain-text label per row.
 * Paths and names are bytes and go through file-system decoding, while owner and group names are
 * looked up by id and fall back to the bare number. A missing file gives only the path and a
 * "cannot be found" row.
 */
#include "ui/fileops/TfrmProperties.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

#include "ui/widgets/PlainText.h"

namespace brisvane {

namespace {

// QFile::decodeName turns raw path bytes into text using the file-system encoding.
QString shown(const std::string &bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

// S_ISLNK can only match a mode read without following the link, as ownMode is in localFacts.
QString typeText(mode_t mode) {
  if (S_ISREG(mode)) return QStringLiteral("Regular file");
  if (S_ISDIR(mode)) return QStringLiteral("Folder");
  if (S_ISLNK(mode)) return QStringLiteral("Symbolic link");
  if (S_ISFIFO(mode)) return QStringLiteral("Named pipe (FIFO)");
  if (S_ISSOCK(mode)) return QStringLiteral("Socket");
  if (S_ISCHR(mode)) return QStringLiteral("Character device");
  if (S_ISBLK(mode)) return QStringLiteral("Block device");
  return QStringLiteral("Unknown");
}

// The name of a user or group here; empty when it has none.
std::string userName(uid_t uid) {
  // Any failure of the lookup, including no entry for the id or a buffer too small for it, gives
  // an empty name rather than an error.
  std::vector<char> buffer(16384);
  struct passwd entry {}, *found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return found->pw_name;
  return {};
}

// Works like userName, but for group ids.
std::string groupName(gid_t gid) {
  std::vector<char> buffer(16384);
  struct group entry {}, *found = nullptr;
  if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return found->gr_name;
  return {};
}

} // namespace

// Each of the nine bits from 0400 down to 0001 sets its letter. The special bits then replace the
// owner, group or other execute slot: lower case when execute is also set, upper case when it is
// not. Example: for 04755 the loop gives "rwxr-xr-x", setuid turns position 2 into 's', and the
// result is "rwsr-xr-x (4755)".
QString permissionText(unsigned mode) {
  QString text = QStringLiteral("---------");
  const char letters[] = "rwxrwxrwx";
  for (int i = 0; i < 9; ++i)
    if (mode & (0400u >> i))
      text[i] = QLatin1Char(letters[i]);
  auto special = [&](int at, unsigned bit, char set, char setNoExec) {
    if (mode & bit)
      text[at] = QLatin1Char(text[at] == QLatin1Char('x') ? set : setNoExec);
  };
  special(2, S_ISUID, 's', 'S');
  special(5, S_ISGID, 's', 'S');
  special(8, S_ISVTX, 't', 'T');
  // Only the low twelve bits go into the octal suffix, zero-padded to four digits, so 0644 shows
  // as "(0644)" and the file-type bits never appear.
  return text + QStringLiteral(" (%1)").arg(mode & 07777, 4, 8, QLatin1Char('0'));
}

namespace {

QString timeText(const std::timespec &t) {
  // Nanoseconds are cut down to whole milliseconds, the unit QDateTime is built from here.
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
  // A fixed pattern is used, so the date reads year first whatever the locale.
  return QLocale().toString(when, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Copies only the seconds and nanoseconds fields into a std::timespec.
std::timespec timeOf(const struct timespec &t) { return {t.tv_sec, t.tv_nsec}; }

// The facts of a local file, by lstat and stat.
std::optional<FileFacts> localFacts(const std::string &path) {
  struct stat own {};
  // lstat reads the entry itself without following a final link. Any failure, such as a missing
  // path or no permission, means no facts at all.
  if (::lstat(path.c_str(), &own) != 0)
    return std::nullopt;
  FileFacts facts;
  facts.ownMode = own.st_mode;
  struct stat info = own;
  if (S_ISLNK(own.st_mode)) {
    std::vector<char> target(4096);
    // readlink writes no terminator, so the returned length bounds the copy. A target of 4095
    // bytes or more comes back cut to that length.
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size() - 1);
    if (n >= 0)
      facts.linkTarget.assign(target.data(), static_cast<std::size_t>(n));
    // For a link, stat follows it, so the mode, size, times and owner set below describe the
    // target.
    facts.followed = ::stat(path.c_str(), &info) == 0;
    if (!facts.followed)
      info = own; // a dangling link shows its own data
  }
  facts.mode = info.st_mode;
  facts.size = info.st_size;
  facts.modified = timeOf(info.st_mtim);
  facts.accessed = timeOf(info.st_atim);
  facts.changed = timeOf(info.st_ctim);
  facts.uid = info.st_uid;
  facts.gid = info.st_gid;
  facts.user = userName(info.st_uid);
  facts.group = groupName(info.st_gid);
  return facts;
}

QString idText(const std::string &name, unsigned id) {
  // With no name only the number shows; otherwise the result reads like "root (0)".
  return name.empty() ? QString::number(id) : QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(name)).arg(id);
}

} // namespace

// Delegates with facts read on this machine; a failed lstat passes nullopt, which is shown as not
// found.
TfrmProperties::TfrmProperties(const std::string &path, QWidget *parent)
    : TfrmProperties(path, localFacts(path), parent) {}

TfrmProperties::TfrmProperties(const std::string &path, const std::optional<FileFacts> &facts, QWidget *parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmProperties"));
  // The title uses the text after the last '/', or the whole path when there is no slash. A path
  // ending in '/' leaves the name empty.
  const std::size_t slash = path.find_last_of('/');
  setWindowTitle(plainTitle(shown(slash == std::string::npos ? path : path.substr(slash + 1))) + QStringLiteral(" Properties"));
  setAttribute(Qt::WA_DeleteOnClose);

  rows_ << qMakePair(QStringLiteral("Path"), shown(path));
  if (!facts) {
    rows_ << qMakePair(QStringLiteral("Type"), QStringLiteral("The file cannot be found"));
  } else {
    // The link-target row appears only when the entry itself is a link.
    if (S_ISLNK(facts->ownMode))
      rows_ << qMakePair(QStringLiteral("Link target"), shown(facts->linkTarget));
    // A link whose target could be followed reads like "Symbolic link to regular file".
    rows_ << qMakePair(QStringLiteral("Type"), typeText(facts->ownMode) +
                                                   (facts->followed
                                                        ? QStringLiteral(" to ") + typeText(facts->mode).toLower()
                                                        : QString()));
    rows_ << qMakePair(QStringLiteral("Size"),
                       QLocale().toString(static_cast<qlonglong>(facts->size)) + QStringLiteral(" bytes"));
    rows_ << qMakePair(QStringLiteral("Modified"), timeText(facts->modified));
    rows_ << qMakePair(QStringLiteral("Accessed"), timeText(facts->accessed));
    rows_ << qMakePair(QStringLiteral("Changed"), timeText(facts->changed));
    // Permissions, owner and group come from the followed data, so for a link they describe its
    // target.
    rows_ << qMakePair(QStringLiteral("Permissions"), permissionText(facts->mode));
    rows_ << qMakePair(QStringLiteral("Owner"), idText(facts->user, facts->uid));
    rows_ << qMakePair(QStringLiteral("Group"), idText(facts->group, facts->gid));
  }

  auto *form = new QFormLayout;
  // Labels are created in rows_ order, so rows() lists exactly what is shown, top to bottom.
  for (const auto &[label, value] : rows_) {
    auto *text = new QLabel(value, this);
    // Plain text keeps a file name containing markup from being rendered as rich text.
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setWordWrap(true);
    form->addRow(label + QLatin1Char(':'), text);
  }
  auto *close = new QPushButton(QStringLiteral("Close"), this);
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  auto *column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addWidget(close, 0, Qt::AlignRight);
  setMinimumWidth(420);
}

} // namespace brisvane
