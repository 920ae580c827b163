// brisvane-skins: writes the provided skins into a skins folder, each as a
// ".skn" file and its ".jpg" preview.
//
//   brisvane-skins [-over=all] FOLDER
//
// Without -over=all only missing files are written. With it, every skin
// whose file differs from the provided one, or whose preview is missing or
// older than its skin file, is written again; files already current are
// left alone, so a start with a filled folder costs a few milliseconds.
// The folder must be a private folder of the user (never a link).
// Exit status: 0 done, 1 some file could not be written, 2 bad arguments or
// a folder that is refused.
#include <QApplication>
#include <QStringList>

#include <cstdio>

#include "skins/SkinCatalog.h"
#include "skins/SkinPreview.h"
#include "ui/settings/SkinFile.h"
#include "ui/settings/SkinsFolder.h"

using namespace brisvane;

namespace {

struct Work {
  SkinText skin;
  bool writeSkin = false;
  bool writePreview = false;
};

QList<Work> workFor(const QString &folder, bool overwrite) {
  QList<Work> work;
  for (SkinText &skin : providedSkins()) {
    const QString skn = skin.baseName + QStringLiteral(".skn"), jpg = skin.baseName + QStringLiteral(".jpg");
    const auto existing = readSkinsFolderFile(folder, skn);
    const auto sknTime = skinsFolderFileTime(folder, skn);
    const auto jpgTime = skinsFolderFileTime(folder, jpg);
    Work w{std::move(skin)};
    w.writeSkin = !existing || (overwrite && *existing != w.skin.text);
    w.writePreview = w.writeSkin || !jpgTime || (overwrite && sknTime && *jpgTime < *sknTime);
    if (w.writeSkin || w.writePreview)
      work.append(std::move(w));
  }
  return work;
}

} // namespace

int main(int argc, char **argv) {
  bool overwrite = false;
  QString folder;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QLatin1String("-over=all"))
      overwrite = true;
    else if (folder.isEmpty() && !arg.startsWith(u'-'))
      folder = arg;
    else {
      std::fprintf(stderr, "usage: brisvane-skins [-over=all] FOLDER\n");
      return 2;
    }
  }
  if (folder.isEmpty()) {
    std::fprintf(stderr, "usage: brisvane-skins [-over=all] FOLDER\n");
    return 2;
  }
  if (!isPrivateFolder(folder)) {
    std::fprintf(stderr, "brisvane-skins: %s is not a private folder of this user\n", qPrintable(folder));
    return 2;
  }

  const QList<Work> work = workFor(folder, overwrite);
  if (work.isEmpty())
    return 0;

  // Only now is a (windowless) application needed, to render the previews.
  // Its notes about the missing display are of no use to anyone: the exit
  // status says how it went.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
      std::fprintf(stderr, "brisvane-skins: %s\n", qPrintable(text));
  });
  QApplication app(argc, argv);
  int status = 0;
  for (const Work &w : work) {
    const QString skn = w.skin.baseName + QStringLiteral(".skn"), jpg = w.skin.baseName + QStringLiteral(".jpg");
    if (w.writeSkin && !writeSkinsFolderFile(folder, skn, w.skin.text))
      status = 1;
    if (w.writePreview && !writeSkinsFolderFile(folder, jpg, renderSkinPreview(parseSkinFile(w.skin.text))))
      status = 1;
  }
  if (status != 0)
    std::fprintf(stderr, "brisvane-skins: some files could not be written in %s\n", qPrintable(folder));
  return status;
}
