// Skins: the companion program's 60 skins, the engine applying each of
// them without style sheet warnings while the grid keeps its difference
// colours, controls exempt from skins, the per-user skins folder, the
// selector and the start-up notice.
#include <QtTest>

#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QCheckBox>
#include <QComboBox>
#include <QProcess>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "UiTestFiles.h"
#include "UiTestMain.h"
#include "engine/GridLayout.h"
#include "ui/main/GridModel.h"
#include "ui/main/GridView.h"
#include "ui/widgets/MessageSink.h"
#include "ui/settings/Preferences.h"
#include "ui/settings/RegistryStore.h"
#include "ui/settings/SkinsInstall.h"
#include "ui/settings/SkinEngine.h"
#include "ui/settings/SkinFile.h"
#include "ui/settings/SkinsFolder.h"
#include "ui/content/TDiffControl.h"
#include "ui/content/TfrmCompare.h"
#include "ui/main/TfrmMain.h"
#include "ui/settings/TfrmSelectSkin.h"
#include "ui/settings/TfrmSkinMsg.h"

using namespace brisvane;
using uitest::writeFile;

namespace {

// Collects the text of every message above info level while recordWarnings is installed; it is
// cleared before each skin is applied, so a non-empty list names only that skin's warnings.
QStringList warnings;
// Installed as the Qt message handler around the application of one skin; debug and info messages
// are dropped, every other type is kept, and nothing reaches the console while it is installed.
void recordWarnings(QtMsgType type, const QMessageLogContext &, const QString &text) {
  if (type != QtDebugMsg && type != QtInfoMsg)
    warnings << text;
}

// Shows nothing and answers every question with yes, so a main window given this sink never stops
// a test on a message box.
struct QuietSink final : MessageSink {
  void show(MessageKind, const QString &) override {}
  bool ask(MessageKind, const QString &) override { return true; }
};

// Runs the skins companion and waits up to two minutes: -2 if it has not finished by then, -1 if
// it crashed, otherwise its exit code; the tests expect 0 when it writes and 2 when it refuses a
// folder.
int runCompanion(const QStringList &arguments) {
  QProcess p;
  p.start(QStringLiteral(BRISVANE_SKINS_PROGRAM), arguments);
  if (!p.waitForFinished(120000))
    return -2;
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Gives an empty folder under the temp folder: anything there under that name is removed with its
// contents, the folder is made again and left readable, writable and enterable by its owner only,
// so the companion accepts it.
QString privateFolder(const QString &name) {
  const QString path = QDir::tempPath() + u'/' + name;
  QDir(path).removeRecursively();
  QDir().mkpath(path);
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

// Maps palette role names to colours from a skin's text, skipping the Disabled group; where
// several kept entries share a role, the last one in the list wins. A skin without a palette, such
// as 00-default, gives an empty map.
QMap<QString, QColor> paletteOfSkin(const QByteArray &text) {
  QMap<QString, QColor> roles;
  const SkinFile skin = parseSkinFile(text);
  if (skin.palette)
    for (const PaletteEntry &e : *skin.palette)
      if (e.group != QPalette::Disabled)
        roles[paletteRoleName(e.role)] = e.colour;
  return roles;
}

// Modification time in milliseconds; comparing two readings shows whether the companion wrote the
// file again.
qint64 mtimeOf(const QString &path) { return QFileInfo(path).lastModified().toMSecsSinceEpoch(); }

// The best contrast any pixel of an area has with the area's background:
// the colour of the text drawn there (its glyphs' cores), against it.
double textContrast(const QImage &shot, const QRect &area, const QColor &background) {
  // An empty area, or one holding only the background colour, keeps the starting 1, which fails
  // any threshold above 1; one glyph pixel far enough from the background is enough to pass.
  double best = 1;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      best = std::max(best, contrastRatio(shot.pixelColor(x, y), background));
  return best;
}

// Every row of a pane that holds text, and every line number, reads on its
// background: checked on a picture of the pane as it is drawn.
void verifyReadable(TDiffControl *pane, const QString &what) {
  // Row r is taken to start 2 pixels below the top and to be lineHeight tall: with a height of 16,
  // row 3 spans 50 to 65 and is sampled at 58.
  const QImage shot = pane->viewport()->grab().toImage();
  const int gutter = pane->gutterWidth(), height = pane->lineHeight();
  for (int r = 0; r < static_cast<int>(pane->lines().size()); ++r) {
    const int top = 2 + r * height;
    // Only rows with text are checked; the row background is sampled 3 pixels from the right edge,
    // and the scanned area runs from gutter + 2 to 5 pixels short of that edge, so the sample
    // point stays outside it.
    if (!pane->lines().text(static_cast<std::size_t>(r)).empty()) {
      const QColor row = shot.pixelColor(shot.width() - 3, top + height / 2);
      const double ratio = textContrast(shot, QRect(gutter + 2, top, shot.width() - gutter - 6, height), row);
      QVERIFY2(ratio >= kReadableContrast,
               qPrintable(QStringLiteral("%1, row %2 on %3: %4").arg(what).arg(r).arg(row.name()).arg(ratio)));
    }
    // A number of 0 means the row shows no line number, so its gutter has nothing to read;
    // numbered rows compare the number area, from x 2 to 5 pixels short of the gutter's end, with
    // the gutter colour at x 1.
    if (pane->lines().number(static_cast<std::size_t>(r)) != 0) {
      const QColor back = shot.pixelColor(1, top + height / 2);
      const double ratio = textContrast(shot, QRect(2, top, gutter - 6, height), back);
      QVERIFY2(ratio >= kReadableContrast,
               qPrintable(QStringLiteral("%1, number %2 on %3: %4").arg(what).arg(r).arg(back.name()).arg(ratio)));
    }
  }
}

// The controls whose fonts differ between two windows, with both fonts.
QString fontDifferences(const QMap<QString, QString> &a, const QMap<QString, QString> &b) {
  // Empty only when both maps hold the same keys with the same values; a key missing from b shows
  // with nothing after the slash, one missing from a with nothing before it, e.g.
  // "cmdOK:QPushButton: Sans 13px / Sans 13px bold".
  QStringList differences;
  for (auto it = a.begin(); it != a.end(); ++it)
    if (b.value(it.key()) != it.value())
      differences << it.key() + QStringLiteral(": ") + it.value() + QStringLiteral(" / ") + b.value(it.key());
  for (auto it = b.begin(); it != b.end(); ++it)
    if (!a.contains(it.key()))
      differences << it.key() + QStringLiteral(":  / ") + it.value();
  return differences.join(u'\n');
}

// The font every control of a window is drawn with.
QMap<QString, QString> fontsOf(const QWidget *window) {
  // Hidden controls are left out; QFontInfo reports the font actually matched, not the one asked
  // for, so a skin that changes only the requested font is still caught if the drawn font changes.
  QMap<QString, QString> fonts;
  for (const QWidget *w : window->findChildren<QWidget *>()) {
    if (!w->isVisible())
      continue;
    const QFontInfo info(w->font());
    // A control without a name by its class and its parent's name.
    const QString name = w->objectName().isEmpty() ? w->parentWidget()->objectName() + u'/' : w->objectName();
    fonts.insert(name + u':' + QLatin1String(w->metaObject()->className()),
                 QStringLiteral("%1 %2px%3").arg(info.family()).arg(info.pixelSize()).arg(info.bold() ? " bold" : ""));
  }
  return fonts;
}

} // namespace

// The test functions share the skins folder filled in initTestCase, and several write the settings
// store at its default path or set the application style sheet and palette; cleanup removes the
// message handler and clears the style sheet after every function.
class SkinTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void cleanup();

  void companionWritesSixtyReadableDistinctSkins();
  void companionRewritesOnlyWhatChanged();
  void companionNeverLeavesItsFolder();
  void styleSheetsAreScopedToSkinnedWidgets_data();
  void styleSheetsAreScopedToSkinnedWidgets();
  void everySkinAppliesCleanlyAndKeepsTheGridColours();
  void textComparisonReadsUnderEverySkin();
  void switchingSkinsAtRunTimeGivesTheFontsOfAStart();
  void exemptControlsKeepThePlainLook();
  void skinsFolderBelongsToTheUser();
  void selectorOrderAndCaptions();
  void selectingASkinAppliesAndRemembersIt();
  void noticeDontShowBothWays();

private:
  QString skins_; // the per-user skins folder, filled once
};

void SkinTest::initTestCase() {
  // A failure becomes an empty path, which the next check rejects; every later function needs this
  // folder filled with the companion's 60 skins.
  skins_ = prepareSkinsFolder(tempFolder()).valueOr(QString());
  QVERIFY(!skins_.isEmpty());
  QCOMPARE(skins_, QDir::tempPath() + QStringLiteral("/qb_skins")); // TMPDIR is private here
  // -over=all makes the companion write every skin and preview, whatever the folder already holds.
  QCOMPARE(runCompanion({QStringLiteral("-over=all"), skins_}), 0);
}

void SkinTest::cleanup() {
  qInstallMessageHandler(nullptr);
  qApp->setStyleSheet(QString());
}

// Checks the folder filled at the start: 60 skins, each with a 250 by 180 JPEG preview of the same
// base name, all texts and all pictures different from each other, and readable colour pairs in
// every skin but the plain one.
void SkinTest::companionWritesSixtyReadableDistinctSkins() {
  QDir dir(skins_);
  const QStringList skn = dir.entryList({QStringLiteral("*.skn")}, QDir::Files, QDir::Name);
  const QStringList jpg = dir.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
  QCOMPARE(skn.size(), 60);
  QCOMPARE(jpg.size(), 60);
  QVERIFY(skn.contains(QStringLiteral("00-default.skn")));
  // Sets keep one copy of equal contents, so a size of 60 below proves no two skins or previews
  // are byte-for-byte alike.
  QSet<QByteArray> texts, pictures;
  int light = 0, dark = 0, highContrast = 0;
  for (const QString &name : skn) {
    // Drops ".skn": "Paper.skn" gives "Paper", whose preview must be "Paper.jpg".
    const QString base = name.chopped(4);
    QVERIFY2(jpg.contains(base + QStringLiteral(".jpg")), qPrintable(base));
    QFile text(dir.filePath(name)), picture(dir.filePath(base + QStringLiteral(".jpg")));
    QVERIFY(text.open(QIODevice::ReadOnly) && picture.open(QIODevice::ReadOnly));
    const QByteArray skin = text.readAll(), jpeg = picture.readAll();
    texts.insert(skin);
    pictures.insert(jpeg);
    QImage image;
    QVERIFY(image.loadFromData(jpeg, "JPEG"));
    QCOMPARE(image.size(), QSize(250, 180));
    if (name == QLatin1String("00-default.skn")) {
      QVERIFY(parseSkinFile(skin).styleSheet.isEmpty()); // the plain look
      QVERIFY(!parseSkinFile(skin).palette);
      continue;
    }
    // Every text colour reads against its background.
    const QMap<QString, QColor> p = paletteOfSkin(skin);
    // Each pair is a foreground role drawn on a background role; both must be in the skin's
    // palette and reach a contrast of at least 4.5.
    const std::pair<const char *, const char *> pairs[] = {
        {"window-text", "window"}, {"text", "base"},         {"text", "alternate-base"},
        {"button-text", "button"}, {"highlighted-text", "highlight"}, {"tooltip-text", "tooltip-base"},
        {"link", "base"}};
    for (const auto &[fg, bg] : pairs) {
      QVERIFY2(p.contains(QLatin1String(fg)) && p.contains(QLatin1String(bg)), qPrintable(name));
      const double ratio = contrastRatio(p[QLatin1String(fg)], p[QLatin1String(bg)]);
      QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2 on %3 is %4").arg(name, fg, bg).arg(ratio)));
    }
    // A window lightness of 0.5 or more counts as light, below as dark; window text reaching a
    // contrast of 12 on the window also counts the skin as high contrast.
    const double windowLightness = p[QStringLiteral("window")].lightnessF();
    if (contrastRatio(p[QStringLiteral("window-text")], p[QStringLiteral("window")]) >= 12)
      ++highContrast;
    (windowLightness >= 0.5 ? light : dark) += 1;
  }
  QCOMPARE(texts.size(), 60);
  QCOMPARE(pictures.size(), 60);
  // The 59 skins with palettes must include at least 10 light, 10 dark and 3 high-contrast ones.
  QVERIFY(light >= 10 && dark >= 10 && highContrast >= 3);
}

// A run with -over=all over a current folder leaves a preview's time unchanged; a run without it
// restores a removed preview but keeps a user's edit to a skin, and the next -over=all run
// replaces that edit while still leaving the untouched preview alone.
void SkinTest::companionRewritesOnlyWhatChanged() {
  const QString folder = privateFolder(QStringLiteral("rewrite"));
  QCOMPARE(runCompanion({QStringLiteral("-over=all"), folder}), 0);
  const QString skn = folder + QStringLiteral("/Azure Light.skn"), jpg = folder + QStringLiteral("/Paper.jpg");
  const QString untouched = folder + QStringLiteral("/Teal Dark.jpg");
  // Everything current: nothing is written again.
  writeFile(untouched + QStringLiteral(".probe"), 1, 1000); // keeps the listing the same otherwise
  QFile::remove(untouched + QStringLiteral(".probe"));
  const qint64 before = mtimeOf(untouched);
  // The pause makes a rewritten file show a later time than the one read before.
  QTest::qWait(20);
  QCOMPARE(runCompanion({QStringLiteral("-over=all"), folder}), 0);
  QCOMPARE(mtimeOf(untouched), before);

  // A skin edited by the user and a preview removed.
  {
    QFile f(skn);
    QVERIFY(f.open(QIODevice::Append));
    f.write("QPushButton { color: red; }\n");
  }
  // Reads the whole edited skin so later runs can be compared against it byte for byte.
  const QByteArray edited = [&] { QFile f(skn); f.open(QIODevice::ReadOnly); return f.readAll(); }();
  QFile::remove(jpg);
  QCOMPARE(runCompanion({folder}), 0); // without -over=all: only what is missing
  QVERIFY(QFileInfo::exists(jpg));
  QCOMPARE([&] { QFile f(skn); f.open(QIODevice::ReadOnly); return f.readAll(); }(), edited);
  QCOMPARE(runCompanion({QStringLiteral("-over=all"), folder}), 0);
  QVERIFY([&] { QFile f(skn); f.open(QIODevice::ReadOnly); return f.readAll(); }() != edited);
  QCOMPARE(mtimeOf(untouched), before);
}

// Links in the folder pointing outside are replaced by plain files rather than written through;
// the skins folder reader, the listing and the engine refuse a linked skin or a name with "..",
// and the companion refuses a folder open to others or a link in place of the folder.
void SkinTest::companionNeverLeavesItsFolder() {
  const QString folder = privateFolder(QStringLiteral("links"));
  const QString outside = QDir::tempPath() + QStringLiteral("/outside.txt");
  writeFile(outside, 7, 1000);
  QVERIFY(QFile::link(outside, folder + QStringLiteral("/Paper.skn")));
  QVERIFY(QFile::link(outside, folder + QStringLiteral("/Paper.jpg")));
  QCOMPARE(runCompanion({QStringLiteral("-over=all"), folder}), 0);
  // The outside file still holds its 7 bytes, so neither link was written through.
  QCOMPARE(QFileInfo(outside).size(), 7); // the link was replaced, never followed
  QVERIFY(!QFileInfo(folder + QStringLiteral("/Paper.skn")).isSymLink());
  QVERIFY(!QFileInfo(folder + QStringLiteral("/Paper.jpg")).isSymLink());
  // The engine and the selector read no file through a link either.
  QFile::remove(folder + QStringLiteral("/Paper.skn"));
  QVERIFY(QFile::link(outside, folder + QStringLiteral("/Paper.skn")));
  const Result<QByteArray> throughLink = readSkinsFolderFile(folder, QStringLiteral("Paper.skn"));
  QVERIFY(!throughLink);
  // A skin reached through a link is reported as too_many_symbolic_link_levels.
  QVERIFY(throughLink.error().code == std::errc::too_many_symbolic_link_levels);
  QVERIFY(!listSkinsFolder(folder, QStringLiteral(".skn")).contains(QStringLiteral("Paper.skn")));
  QVERIFY(!readSkinsFolderFile(folder, QStringLiteral("../outside.txt")));
  SkinEngine engine;
  QVERIFY(!engine.setSkinFile(folder + QStringLiteral("/Paper.skn")));

  // A folder others can write into, or a link in place of the folder, is refused.
  const QString open = privateFolder(QStringLiteral("shared"));
  // The folder is opened to everyone (0777); the companion must then exit with 2 and write nothing
  // into it.
  QFile::setPermissions(open, QFile::Permissions(0x7777));
  ::chmod(QFile::encodeName(open).constData(), 0777);
  QCOMPARE(runCompanion({QStringLiteral("-over=all"), open}), 2);
  QVERIFY(QDir(open).isEmpty());
  // The link points at the private folder made above, yet it is refused: the folder itself must
  // not be a link.
  const QString linked = QDir::tempPath() + QStringLiteral("/linked-skins");
  QVERIFY(QFile::link(folder, linked));
  QCOMPARE(runCompanion({QStringLiteral("-over=all"), linked}), 2);
  QVERIFY(!readSkinsFolderFile(linked, QStringLiteral("Azure Light.skn")));
  // Reading from the folder others can write into reports NotPrivate.
  QVERIFY(readSkinsFolderFile(open, QStringLiteral("Azure Light.skn")).error().is(Errc::NotPrivate));
}

// Each row pairs a style sheet with its scoped form: "[s]" goes after the last compound selector
// of each selector, before states and sub-controls; a bare state gains "*"; comments go; each rule
// ends with a newline and one blank stands before "{".
void SkinTest::styleSheetsAreScopedToSkinnedWidgets_data() {
  QTest::addColumn<QString>("sheet");
  QTest::addColumn<QString>("scoped");
  // "QPushButton { color: red; }" gives "QPushButton[s] { color: red; }\n", so only widgets
  // matching [s] take the rule.
  QTest::newRow("type") << "QPushButton { color: red; }" << "QPushButton[s] { color: red; }\n";
  QTest::newRow("list and states") << "QPushButton:hover, QToolButton:pressed{color:red}"
                                   << "QPushButton[s]:hover, QToolButton[s]:pressed {color:red}\n";
  QTest::newRow("sub-control") << "QScrollBar::handle:vertical { x: 1 }"
                               << "QScrollBar[s]::handle:vertical { x: 1 }\n";
  QTest::newRow("descendant") << "QComboBox QAbstractItemView { x: 1 }" << "QComboBox QAbstractItemView[s] { x: 1 }\n";
  QTest::newRow("child and id") << "QDialog > QPushButton#cmdOK { x: 1 }"
                                << "QDialog > QPushButton#cmdOK[s] { x: 1 }\n";
  QTest::newRow("universal and bare state") << "* { x: 1 } :disabled { y: 2 }"
                                            << "*[s] { x: 1 }\n*[s]:disabled { y: 2 }\n";
  QTest::newRow("attribute with blank") << "QLabel[text=\"a b\"] { x: 1 }" << "QLabel[text=\"a b\"][s] { x: 1 }\n";
  QTest::newRow("comments") << "/* a { } */ QMenu /* b */ { x: 1 }" << "QMenu[s] { x: 1 }\n";
  QTest::newRow("negated state") << "QComboBox:!editable { x: 1 }" << "QComboBox[s]:!editable { x: 1 }\n";
}

void SkinTest::styleSheetsAreScopedToSkinnedWidgets() {
  QFETCH(QString, sheet);
  QFETCH(QString, scoped);
  QCOMPARE(scopeStyleSheet(sheet, QStringLiteral("[s]")), scoped);
}

// Applies each of the 60 skins to a running main window and checks that no warning is logged, the
// size cell keeps its configured colours, a cell without a difference keeps the plain background,
// and the application palette and style sheet follow the skin.
void SkinTest::everySkinAppliesCleanlyAndKeepsTheGridColours() {
  // Difference colours easy to find in a picture: red on yellow for sizes.
  {
    RegistryStore store(RegistryStore::defaultPath());
    store.writeInteger(kProgramKey, QStringLiteral("SizeColorF"), 0x0000FF);
    store.writeInteger(kProgramKey, QStringLiteral("SizeColorB"), 0x00FFFF);
    // A DontShow of 1 suppresses the start-up notice, which would otherwise block the window
    // created below.
    store.writeInteger(kProgramKey + QStringLiteral("\\TfrmSkinMsg"), QStringLiteral("DontShow"), 1);
    QVERIFY(store.save());
  }
  const QString left = QDir::tempPath() + QStringLiteral("/gl"), right = QDir::tempPath() + QStringLiteral("/gr");
  // Only size.txt differs, by its size; both pairs have the same time, so same.txt is row 0 and
  // size.txt row 1.
  writeFile(left + QStringLiteral("/size.txt"), 100, 1706691908);
  writeFile(right + QStringLiteral("/size.txt"), 200, 1706691908);
  writeFile(left + QStringLiteral("/same.txt"), 50, 1706691908);
  writeFile(right + QStringLiteral("/same.txt"), 50, 1706691908);
  QuietSink sink;
  TfrmMain window;
  window.setMessageSink(&sink);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  window.findChild<QComboBox *>(QStringLiteral("cboDir1"))->setEditText(left);
  window.findChild<QComboBox *>(QStringLiteral("cboDir2"))->setEditText(right);
  QSignalSpy finished(&window, &TfrmMain::comparisonFinished);
  window.runCommands().compare();
  if (window.isRunning())
    QVERIFY(finished.wait(20000));
  GridView *grid = window.grid();
  QCOMPARE(window.gridModel()->index(1, col::LeftName).data().toString(), QStringLiteral("size.txt"));
  const QRect sizeCell = grid->visualRect(window.gridModel()->index(1, col::LeftSize));
  const QRect plainCell = grid->visualRect(window.gridModel()->index(0, col::LeftSize));
  // No selection and no current cell, so the sampled cells show their own colours and not the
  // highlight.
  grid->clearSelection();
  grid->setCurrentIndex({});
  // Taken before any skin, the base colour the grid has under the plain look.
  const QColor plainBase = grid->palette().color(QPalette::Base);

  const QStringList names = QDir(skins_).entryList({QStringLiteral("*.skn")}, QDir::Files, QDir::Name);
  QCOMPARE(names.size(), 60);
  SkinEngine *engine = window.skinEngine();
  for (const QString &name : names) {
    // Warnings are recorded only while the skin is set, switched on and painted; the handler is
    // removed before the checks so their own output reaches the log.
    warnings.clear();
    qInstallMessageHandler(recordWarnings);
    QVERIFY(engine->setSkinFile(skins_ + u'/' + name));
    engine->switchOn();
    const QImage whole = window.grab().toImage(); // polishes and paints every control
    const QImage shot = grid->viewport()->grab().toImage();
    qInstallMessageHandler(nullptr);
    QVERIFY2(warnings.isEmpty(), qPrintable(name + QStringLiteral(": ") + warnings.join(u'\n')));
    QVERIFY(!whole.isNull());
    // The size cell keeps its yellow background and red text.
    QCOMPARE(shot.pixelColor(sizeCell.topLeft() + QPoint(3, 3)), QColor(255, 255, 0));
    bool redText = false;
    // Any one strongly red pixel in the cell, red above 200 with green and blue below 90, counts
    // as the red text.
    for (int x = sizeCell.left(); x <= sizeCell.right() && !redText; ++x)
      for (int y = sizeCell.top(); y <= sizeCell.bottom() && !redText; ++y) {
        const QColor c = shot.pixelColor(x, y);
        redText = c.red() > 200 && c.green() < 90 && c.blue() < 90;
      }
    QVERIFY2(redText, qPrintable(name));
    // Cells without a difference keep the plain background.
    QCOMPARE(shot.pixelColor(plainCell.topLeft() + QPoint(3, 3)), plainBase);
    // Every skin but the plain one sets an application style sheet, and the application's Window
    // colour equals the skin's "window" entry; the plain skin leaves no style sheet.
    if (name != QLatin1String("00-default.skn")) {
      QVERIFY2(!qApp->styleSheet().isEmpty(), qPrintable(name));
      QCOMPARE(QApplication::palette().color(QPalette::Window),
               paletteOfSkin([&] { QFile f(skins_ + u'/' + name); f.open(QIODevice::ReadOnly); return f.readAll(); }())
                   .value(QStringLiteral("window")));
    } else {
      QVERIFY(qApp->styleSheet().isEmpty());
    }
  }
  window.close();
}

// In the two files bravo and charlie change, "new 1" and "new 2" are added and golf is deleted, so
// each kind of row appears; a window opened before any skin and one opened under each skin must
// both stay readable.
void SkinTest::textComparisonReadsUnderEverySkin() {
  const QString a = QDir::tempPath() + QStringLiteral("/ta.txt"), b = QDir::tempPath() + QStringLiteral("/tb.txt");
  // Unchanged, modified, added and deleted lines: every row colour.
  writeFile(a, "alpha\nbravo\ncharlie\ndelta\necho\nfoxtrot\ngolf\nhotel\n");
  writeFile(b, "alpha\nBRAVO\nCHARLIE\ndelta\necho\nnew 1\nnew 2\nfoxtrot\nhotel\n");
  auto open = [&] {
    auto window = std::make_unique<TfrmCompare>(a.toStdString(), b.toStdString());
    window->show();
    return window;
  };
  // True once the comparison is over and the first pane holds lines, within ten seconds.
  auto loaded = [](TfrmCompare *w) {
    return QTest::qWaitFor([w] { return !w->isComparing() && w->pane1()->lines().size() > 0; }, 10000);
  };
  // One window open while the skins change, and one opened under each.
  const auto before = open();
  QVERIFY(loaded(before.get()));
  SkinEngine engine;
  const QStringList names = QDir(skins_).entryList({QStringLiteral("*.skn")}, QDir::Files, QDir::Name);
  QCOMPARE(names.size(), 60);
  for (const QString &name : names) {
    QVERIFY(engine.setSkinFile(skins_ + u'/' + name));
    engine.switchOn();
    const auto after = open();
    QVERIFY(loaded(after.get()));
    for (TfrmCompare *w : {before.get(), after.get()}) {
      w->pane1()->setFocus(); // one gutter in each of its colours
      for (TDiffControl *pane : {w->pane1(), w->pane2()})
        verifyReadable(pane, name + u' ' + pane->objectName() + (w == before.get() ? " (open before)" : ""));
    }
  }
}

// A skin chosen while the program runs must leave every control with the font it gets when the
// program starts with that skin, and no skin may change a font the plain look gives.
void SkinTest::switchingSkinsAtRunTimeGivesTheFontsOfAStart() {
  QuietSink sink;
  // Stores the skin and suppresses the notice, then clears the application style sheet and palette
  // so nothing from an earlier window carries into the new one; a failed save gives no window.
  auto start = [&](const QString &skin) {
    RegistryStore store(RegistryStore::defaultPath());
    store.load();
    store.writeText(kProgramKey, QStringLiteral("Skin"), skin);
    store.writeInteger(kProgramKey + QStringLiteral("\\TfrmSkinMsg"), QStringLiteral("DontShow"), 1);
    if (!store.save())
      return std::unique_ptr<TfrmMain>();
    qApp->setStyleSheet(QString());
    QApplication::setPalette(QApplication::style()->standardPalette());
    auto window = std::make_unique<TfrmMain>();
    window->setMessageSink(&sink);
    window->show();
    return window;
  };
  // Fonts of a fresh start with the skin; the window is destroyed when the lambda returns, and a
  // failed start gives an empty map.
  auto fontsAtStart = [&](const QString &skin) {
    const auto window = start(skin);
    return window && QTest::qWaitForWindowExposed(window.get()) ? fontsOf(window.get()) : QMap<QString, QString>();
  };
  const QString plain = QStringLiteral("00-default.skn"), black = QStringLiteral("High Contrast Black.skn"),
                amber = QStringLiteral("Amber Night.skn");
  // A skin changes no font at all.
  const QMap<QString, QString> plainFonts = fontsAtStart(plain);
  // More than 20 controls proves the start worked: two empty maps would otherwise compare as
  // equal.
  QVERIFY(plainFonts.size() > 20);
  for (const QString &skin : {black, amber}) {
    const QString differences = fontDifferences(plainFonts, fontsAtStart(skin));
    QVERIFY2(differences.isEmpty(), qPrintable(skin + " (plain / skin):\n" + differences));
  }
  for (const auto &[from, to] : {std::pair{plain, black}, std::pair{amber, black}, std::pair{black, plain},
                                 std::pair{black, amber}}) {
    const QMap<QString, QString> expected = fontsAtStart(to);
    const auto window = start(from);
    QVERIFY(window && QTest::qWaitForWindowExposed(window.get()));
    // Chosen while running, as the selector does.
    QVERIFY(window->skinEngine()->setSkinFile(skins_ + u'/' + to));
    window->skinEngine()->switchOn();
    // The short wait and the grab let restyled controls be polished before their fonts are read.
    QTest::qWait(20);
    window->grab();
    const QString differences = fontDifferences(expected, fontsOf(window.get()));
    QVERIFY2(differences.isEmpty(), qPrintable(from + " to " + to + " (at start / while running):\n" + differences));
  }
  // Leaves the plain style sheet and palette for the functions that follow.
  qApp->setStyleSheet(QString());
  QApplication::setPalette(QApplication::style()->standardPalette());
}

// Marking a container exempt also exempts the button inside it, which keeps a pixel-identical
// picture under a skin that changes the look of an unmarked button.
void SkinTest::exemptControlsKeepThePlainLook() {
  QWidget host;
  auto *skinned = new QPushButton(QStringLiteral("skinned"), &host);
  auto *exempt = new QWidget(&host);
  auto *inside = new QPushButton(QStringLiteral("inside"), exempt);
  skinned->setGeometry(0, 0, 80, 30);
  exempt->setGeometry(0, 40, 80, 30);
  inside->setGeometry(0, 0, 80, 30);
  host.resize(100, 80);
  SkinEngine engine;
  SkinEngine::markExempt(exempt);
  host.show();
  QVERIFY(QTest::qWaitForWindowExposed(&host));
  const QImage plainSkinned = skinned->grab().toImage(), plainInside = inside->grab().toImage();
  QVERIFY(engine.setSkinFile(skins_ + QStringLiteral("/High Contrast Black.skn")));
  engine.switchOn();
  QCOMPARE(inside->grab().toImage(), plainInside);
  QVERIFY(skinned->grab().toImage() != plainSkinned);
  QVERIFY(SkinEngine::isExempt(inside) && !SkinEngine::isExempt(skinned));
  // A missing skin file is ignored: the engine keeps the skin it has.
  QVERIFY(!engine.setSkinFile(skins_ + QStringLiteral("/missing.skn")));
  QCOMPARE(engine.skinFile(), skins_ + QStringLiteral("/High Contrast Black.skn"));
}

// A shared sticky temp folder (01777) gets a per-user skins folder named with the effective user
// id, made 0700 and closed to 0700 again if opened; a link in its place is refused with
// not_a_directory, and as root a folder owned by another user is refused too.
void SkinTest::skinsFolderBelongsToTheUser() {
  const QString uid = QString::number(::geteuid());
  // A temporary folder others can write into gets a folder per user.
  const QString shared = privateFolder(QStringLiteral("sharedtmp"));
  ::chmod(QFile::encodeName(shared).constData(), 01777);
  QCOMPARE(skinsFolderPath(shared + u'/'), shared + QStringLiteral("/qb_skins-") + uid);
  const QString made = prepareSkinsFolder(shared + u'/').valueOr(QString());
  QCOMPARE(made, shared + QStringLiteral("/qb_skins-") + uid);
  struct stat st {};
  QCOMPARE(::lstat(QFile::encodeName(made).constData(), &st), 0);
  QCOMPARE(st.st_mode & 0777, 0700u);
  // A folder of ours left open to others is closed again.
  ::chmod(QFile::encodeName(made).constData(), 0777);
  QCOMPARE(prepareSkinsFolder(shared + u'/').valueOr(QString()), made);
  QCOMPARE(::lstat(QFile::encodeName(made).constData(), &st), 0);
  QCOMPARE(st.st_mode & 0777, 0700u);
  // A link planted in its place is refused.
  QVERIFY(QDir(made).removeRecursively());
  QVERIFY(QFile::link(QDir::tempPath(), made));
  const Result<QString> refusedLink = prepareSkinsFolder(shared + u'/');
  QVERIFY(!refusedLink);
  QVERIFY(refusedLink.error().code == std::errc::not_a_directory);
  // The error names the refused path in its local file name encoding.
  QCOMPARE(refusedLink.error().subject, QFile::encodeName(made).toStdString());
  QVERIFY(QFile::remove(made));
  // A folder planted by another user is refused (only root can plant one here).
  if (::geteuid() == 0) {
    QVERIFY(QDir().mkdir(made));
    QCOMPARE(::chown(QFile::encodeName(made).constData(), 65534, 65534), 0);
    const Result<QString> refusedOwner = prepareSkinsFolder(shared + u'/');
    QVERIFY(!refusedOwner);
    QVERIFY(refusedOwner.error().is(Errc::NotPrivate));
    QVERIFY(listSkinsFolder(made, QStringLiteral(".jpg")).isEmpty());
    int installed = 0;
    // The result is read right after the call, so for a refused folder the callback must already
    // have run with -1 when startSkinsInstall returns.
    startSkinsInstall(QStringLiteral(BRISVANE_SKINS_PROGRAM_DIR), shared + u'/', nullptr,
                      [&](int result) { installed = result; });
    QCOMPARE(installed, -1);
  }
}

// Only files directly in the folder ending in ".jpg" in any case are listed, sorted without regard
// to case; notes.txt, the file in sub and the link are left out, and each caption drops the last
// extension only.
void SkinTest::selectorOrderAndCaptions() {
  const QString folder = privateFolder(QStringLiteral("selector"));
  QImage picture(250, 180, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  for (const char *name : {"b.jpg", "A.JPG", "c.Jpg", "x.jpg.jpg", "notes.txt"})
    QVERIFY(picture.save(folder + u'/' + QLatin1String(name), "JPEG"));
  QDir().mkpath(folder + QStringLiteral("/sub"));
  QVERIFY(picture.save(folder + QStringLiteral("/sub/d.jpg"), "JPEG"));
  QVERIFY(QFile::link(folder + QStringLiteral("/b.jpg"), folder + QStringLiteral("/linked.jpg")));

  TfrmSelectSkin selector(folder);
  // The title is expected with a leading blank and the window at 794 by 585.
  QCOMPARE(selector.windowTitle(), QStringLiteral(" Select Skin"));
  QCOMPARE(selector.size(), QSize(794, 585));
  QCOMPARE(selector.previewNames(), (QStringList{"A.JPG", "b.jpg", "c.Jpg", "x.jpg.jpg"}));
  QStringList captions;
  for (int i = 0; i < selector.view()->count(); ++i)
    captions << selector.view()->item(i)->text();
  QCOMPARE(captions, (QStringList{"A", "b", "c", "x.jpg"}));
  QVERIFY(!selector.view()->item(0)->data(Qt::DecorationRole).value<QPixmap>().isNull());

  QSignalSpy chosen(&selector, &TfrmSelectSkin::skinChosen);
  // Nothing is selected yet, so no skin is chosen and no signal is sent.
  selector.chooseSelectedSkin(); // nothing selected: nothing happens
  QCOMPARE(chosen.size(), 0);
  selector.show();
  QVERIFY(QTest::qWaitForWindowExposed(&selector));
  // A click selects the thumbnail and a double click chooses it: rows 0 and 3 give two choices.
  for (int row : {0, 3}) {
    QListWidget *view = selector.view();
    const QRect cell = view->visualItemRect(view->item(row));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  }
  QCOMPARE(chosen.size(), 2);
  QCOMPARE(chosen[0][0].toString(), QStringLiteral("A.skn"));
  // The first ".jpg" becomes ".skn", so "A.JPG" gives "A.skn" and "x.jpg.jpg" gives "x.skn.jpg".
  QCOMPARE(chosen[1][0].toString(), QStringLiteral("x.skn.jpg"));
  // Return chooses the thumbnail selected with the keys.
  QListWidget *view = selector.view();
  view->setFocus();
  // Home selects row 0 and Right moves to row 1, b.jpg, so Return chooses "b.skn".
  QTest::keyClick(view, Qt::Key_Home);
  QTest::keyClick(view, Qt::Key_Right);
  QTest::keyClick(view, Qt::Key_Return);
  QCOMPARE(chosen.size(), 3);
  QCOMPARE(chosen[2][0].toString(), QStringLiteral("b.skn"));
}

// F12 opens the selector as a modal window; the queued lambda runs inside its loop, chooses Gold
// Night, and the engine, the application palette and the stored "Skin" name follow; a new main
// window then applies the stored skin again.
void SkinTest::selectingASkinAppliesAndRemembersIt() {
  QFile::remove(RegistryStore::defaultPath());
  QuietSink sink;
  auto window = std::make_unique<TfrmMain>();
  window->setMessageSink(&sink);
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  bool ran = false;
  // The timer fires once the selector's modal loop is running, so activeModalWidget is the
  // selector; QVERIFY(ran) after the key click proves it was found.
  QTimer::singleShot(0, [&] {
    auto *selector = qobject_cast<TfrmSelectSkin *>(QApplication::activeModalWidget());
    QVERIFY(selector);
    ran = true;
    const int row = static_cast<int>(selector->previewNames().indexOf(QStringLiteral("Gold Night.jpg")));
    QVERIFY(row >= 0);
    selector->view()->setCurrentRow(row);
    selector->chooseSelectedSkin();
  });
  QTest::keyClick(window.get(), Qt::Key_F12);
  QVERIFY(ran);
  QCOMPARE(window->skinEngine()->skinFile(), skins_ + QStringLiteral("/Gold Night.skn"));
  const QColor window1 = QApplication::palette().color(QPalette::Window);
  RegistryStore stored(RegistryStore::defaultPath());
  stored.load();
  // Only the file name is stored, not the folder.
  QCOMPARE(stored.readText(kProgramKey, QStringLiteral("Skin")), QStringLiteral("Gold Night.skn"));
  window->close();
  window.reset();
  // The plain look is restored before the second window, so its palette and style sheet can only
  // come from the stored skin.
  qApp->setStyleSheet(QString());
  QApplication::setPalette(QApplication::style()->standardPalette());

  // The next start applies it again.
  window = std::make_unique<TfrmMain>();
  // The stored skin is read and applied while the window is built, before it is shown.
  QCOMPARE(window->requestedSkinFile(), skins_ + QStringLiteral("/Gold Night.skn"));
  QCOMPARE(QApplication::palette().color(QPalette::Window), window1);
  QVERIFY(!qApp->styleSheet().isEmpty());
  window.reset();
  QApplication::setPalette(QApplication::style()->standardPalette());
}

// showOnce queues a lambda that checks the modal notice, sets the box as asked and clicks OK; it
// is true only if showUnlessSuppressed reports showing and the lambda ran.
void SkinTest::noticeDontShowBothWays() {
  QFile::remove(RegistryStore::defaultPath());
  RegistryStore store(RegistryStore::defaultPath());
  const QString key = kProgramKey + QStringLiteral("\\TfrmSkinMsg");
  auto showOnce = [&](bool tick) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      QWidget *notice = QApplication::activeModalWidget();
      QVERIFY(notice);
      ran = true;
      // Title, box caption and the box lying within the notice are checked on every showing.
      QCOMPARE(notice->windowTitle(), QStringLiteral(" Brisvane"));
      auto *check = notice->findChild<QCheckBox *>(QStringLiteral("DontShow"));
      QVERIFY(check);
      QCOMPARE(check->text(), QStringLiteral("&Don't show this message again"));
      QVERIFY(!check->isChecked());
      QVERIFY(check->geometry().bottom() < notice->height());
      QVERIFY(check->x() > 0 && check->geometry().right() < notice->width());
      check->setChecked(tick);
      QTest::mouseClick(notice->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    TfrmSkinMsg notice;
    const bool shown = showUnlessSuppressed(notice, "TfrmSkinMsg", store, kProgramKey);
    return shown && ran;
  };
  // Missing: shown; left unticked it writes 0 and shows again next time.
  QVERIFY(showOnce(false));
  // A second store reading the file proves showUnlessSuppressed saved the value to disk.
  RegistryStore disk(RegistryStore::defaultPath());
  disk.load();
  QCOMPARE(disk.readInteger(key, QStringLiteral("DontShow")), 0u);
  QVERIFY(showOnce(true));
  disk.load();
  QCOMPARE(disk.readInteger(key, QStringLiteral("DontShow")), 1u);
  // Set: not shown at all.
  TfrmSkinMsg notice;
  // The program key with a trailing backslash still finds the stored 1, so the notice is not
  // shown.
  QVERIFY(!showUnlessSuppressed(notice, "TfrmSkinMsg", store, kProgramKey + u'\\'));
  // A value of another type counts as 0.
  store.writeText(key, QStringLiteral("DontShow"), QStringLiteral("1"));
  // A text "1" in place of the number counts as 0, so the notice is shown again.
  QVERIFY(showOnce(false));
}

BRISVANE_UI_TEST_MAIN(SkinTest)
#include "SkinTest.moc"
