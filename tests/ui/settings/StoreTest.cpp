// The per-user store, the stored shapes, the placement and resize rules,
// and the preferences' defaults, without a window.
#include <QtTest>

#include "UiTestMain.h"
#include "ui/main/MainLayout.h"
#include "ui/settings/Preferences.h"
#include "ui/settings/RegistryStore.h"
#include "ui/settings/StoredShapes.h"
#include "ui/settings/WindowPlacement.h"

using namespace brisvane;

class StoreTest : public QObject {
  Q_OBJECT
private slots:
  void storeRoundTripsTypedValuesThroughItsFile();
  void damagedLinesLoseOnlyTheirValue();
  void stringListHasTheStreamingShape();
  void stringListRejectsDamagedValues();
  void placementFollowsTheScreenRules_data();
  void placementFollowsTheScreenRules();
  void resizeRulesGiveTheDesignedNumbers();
  void preferencesTakeDefaultsPerValue();
  void skinFileIsResolvedFromTheSkinValue();
};

// Writes one value of each kind, saves, checks the exact file text, then reloads it in a second
// store so the reads can only succeed through parsing what was saved.
void StoreTest::storeRoundTripsTypedValuesThroughItsFile() {
  const QString path = QDir::tempPath() + QStringLiteral("/roundtrip/Brisvane.reg");
  RegistryStore store(path);
  store.writeInteger(kProgramKey, QStringLiteral("Left"), 200);
  // Quotes and backslashes in text must be escaped on save and unescaped on load for the
  // comparison below to hold.
  store.writeText(kProgramKey, QStringLiteral("Skin"), QStringLiteral("Blue \"x\" \\.skn"));
  store.writeBinary(kProgramKey + QStringLiteral("\\frmMain"), QStringLiteral("MRUList"), emptyCommaText());
  QVERIFY(store.save());

  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  // Integers are saved as eight hex digits, so 200 appears as 000000c8, and keys are saved under
  // the HKEY_CURRENT_USER root.
  QVERIFY(text.contains("[HKEY_CURRENT_USER\\Software\\Holtmere\\Brisvane]\n\"Left\"=dword:000000c8\n"));
  // Binary values are saved as comma-separated hex bytes.
  QVERIFY(text.contains("[HKEY_CURRENT_USER\\Software\\Holtmere\\Brisvane\\frmMain]\n"
                        "\"MRUList\"=hex:07,00,00,00,00,00,00,00\n"));

  RegistryStore again(path);
  again.load();
  // Both the key path and the value name are matched without regard to case.
  QCOMPARE(again.readInteger(QStringLiteral("software\\holtmere\\brisvane"), QStringLiteral("LEFT")), 200u);
  QCOMPARE(again.readText(kProgramKey, QStringLiteral("Skin")), QStringLiteral("Blue \"x\" \\.skn"));
  QCOMPARE(again.readBinary(kProgramKey + QStringLiteral("\\frmMain"), QStringLiteral("MRUList")), emptyCommaText());
  // A value of another type reads as missing.
  QVERIFY(!again.readText(kProgramKey, QStringLiteral("Left")));
  QVERIFY(!again.readInteger(kProgramKey, QStringLiteral("Skin")));
}

void StoreTest::damagedLinesLoseOnlyTheirValue() {
  // An empty path lets the test feed text straight to parse without a file.
  RegistryStore store(QString{});
  // Each damaged line drops only its own value, and later lines still load. The CRLF ending on the
  // section header is accepted.
  store.parse("Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER\\Software\\Holtmere\\Brisvane]\r\n"
              "\"SizeColorF\"=dword:0000ff\n"          // too short
              "\"SizeColorB\"=dword:00ffffff\n"
              "\"Broken\"=hex:0g,00\n"
              "\"Skin\"=\"unterminated\n"
              "garbage line\n"
              "\"NewerColorF\"=dword:000000ff\n"
              "\"Bytes\"=hex:01,02,\\\n  03\n"
              "[HKEY_LOCAL_MACHINE\\Other]\n"
              "\"Left\"=dword:00000001\n");
  // A dword with fewer than eight digits is rejected, not padded.
  QVERIFY(!store.readInteger(kProgramKey, QStringLiteral("SizeColorF")));
  QCOMPARE(store.readInteger(kProgramKey, QStringLiteral("SizeColorB")), 0xffffffu);
  QVERIFY(!store.readBinary(kProgramKey, QStringLiteral("Broken")));
  QVERIFY(!store.readText(kProgramKey, QStringLiteral("Skin")));
  QCOMPARE(store.readInteger(kProgramKey, QStringLiteral("NewerColorF")), 0xffu);
  // A hex line ending in a backslash continues on the next line, and the leading spaces there are
  // skipped.
  QCOMPARE(store.readBinary(kProgramKey, QStringLiteral("Bytes")), QByteArray("\x01\x02\x03", 3));
  // Sections outside the HKEY_CURRENT_USER root are not reachable by a relative key.
  QVERIFY(!store.readInteger(QStringLiteral("Other"), QStringLiteral("Left")));
}

void StoreTest::stringListHasTheStreamingShape() {
  const QByteArray expected = QByteArray::fromHex("0800000001060543" "3A5C415C0608443A5C446174615C00");
  // The encoding must match this byte sequence exactly.
  QCOMPARE(encodeStringList({"C:\\A\\", "D:\\Data\\"}), expected);

  // A 300-byte entry, a UTF-8 path, bytes that are not valid UTF-8 and an empty string must all
  // come back unchanged.
  const std::string longAscii(300, 'x');
  const std::string utf8 = "/home/j\xc3\xbcrgen/";
  const std::string notUtf8 = "/data/\xff\xfe/";
  const QByteArray value = encodeStringList({longAscii, utf8, notUtf8, ""});
  // The long entry is preceded by a marker byte and a four-byte little-endian length, 2c,01,00,00
  // being 300, so the next entry's marker sits at 10 + 300.
  QCOMPARE(static_cast<unsigned char>(value[5]), 0x0Cu);
  QCOMPARE(value.mid(6, 4), QByteArray::fromHex("2c010000"));
  QCOMPARE(static_cast<unsigned char>(value[10 + 300]), 0x14u);
  const auto back = decodeStringList(value);
  QVERIFY(back);
  QCOMPARE(back->size(), 4u);
  QCOMPARE((*back)[0], longAscii);
  QCOMPARE((*back)[1], utf8);
  QCOMPARE((*back)[2], notUtf8);
  QCOMPARE((*back)[3], std::string());

  QCOMPARE(encodeFlag(true), QByteArray::fromHex("0400000001"));
  QCOMPARE(decodeFlag(encodeFlag(true)), std::optional<bool>(true));
}

void StoreTest::stringListRejectsDamagedValues() {
  // Each cut or altered value, and an empty one, must decode to nothing rather than to a partial
  // list.
  const QByteArray good = encodeStringList({"abc"});
  QVERIFY(!decodeStringList(good.left(good.size() - 1)));      // no end marker
  QVERIFY(!decodeStringList(good.left(7)));                    // cut inside an entry
  QVERIFY(!decodeStringList(QByteArray::fromHex("070000000100"))); // another kind
  QVERIFY(!decodeStringList(QByteArray::fromHex("08000000010799")));
  QVERIFY(!decodeStringList(QByteArray()));
}

void StoreTest::placementFollowsTheScreenRules_data() {
  QTest::addColumn<int>("left");
  QTest::addColumn<int>("top");
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::addColumn<QString>("res");
  QTest::addColumn<QSize>("screen");
  QTest::addColumn<QRect>("expected");
  // With nothing stored, the design size 797x512 is centred on 1024x768: (1024 - 797) / 2 = 113
  // and (768 - 512) / 2 = 128.
  QTest::newRow("first run is centred") << -1 << -1 << -1 << -1 << QString() << QSize(1024, 768)
                                        << QRect(113, 128, 797, 512);
  // Saved at 1600x1200, a left of 1500 on a 1024-wide screen becomes 1024 - 800 = 224, and the top
  // of 100 still fits.
  QTest::newRow("smaller screen pulls back") << 1500 << 100 << 800 << 600 << QStringLiteral("1600x1200")
                                             << QSize(1024, 768) << QRect(224, 100, 800, 600);
  // On the same resolution the window may run off the edge but keeps 20 pixels visible: 1024 - 20
  // = 1004 and 768 - 20 = 748.
  QTest::newRow("same screen keeps 20 pixels") << 1010 << 760 << 400 << 300 << QStringLiteral("1024x768")
                                               << QSize(1024, 768) << QRect(1004, 748, 400, 300);
  QTest::newRow("negative becomes 0") << -50 << -8 << 400 << 300 << QStringLiteral("1024x768") << QSize(1024, 768)
                                      << QRect(0, 0, 400, 300);
  // A window wider than the new screen is placed at left 0.
  QTest::newRow("too wide for the new screen") << 10 << 10 << 1200 << 300 << QStringLiteral("1600x1200")
                                               << QSize(1024, 768) << QRect(0, 10, 1200, 300);
  // A stored size without a position is placed at the origin, not centred.
  QTest::newRow("only size stored") << -1 << -1 << 600 << 400 << QString() << QSize(1024, 768)
                                    << QRect(0, 0, 600, 400);
}

void StoreTest::placementFollowsTheScreenRules() {
  QFETCH(int, left);
  QFETCH(int, top);
  QFETCH(int, width);
  QFETCH(int, height);
  QFETCH(QString, res);
  QFETCH(QSize, screen);
  QFETCH(QRect, expected);
  const StoredPlacement stored{left, top, width, height, res};
  // The 797x512 rectangle is the size used when no width or height is stored.
  QCOMPARE(placeWindow(stored, QRect(0, 0, 797, 512), screen), expected);
}

void StoreTest::resizeRulesGiveTheDesignedNumbers() {
  // These are fixed expected numbers for a 1000-pixel width, so any change to a resize rule shows
  // up here.
  const FolderRowLayout f = folderRowLayout(1000);
  QCOMPARE(f.dirWidth, 430);
  QCOMPARE(f.browse1Left, 433);
  QCOMPARE(f.upLevel1Left, 460);
  QCOMPARE(f.dir2Left, 494);
  const TotalsLayout t = totalsLayout(1000);
  QCOMPARE(t.stat1Width, 485);
  QCOMPARE(t.stat2Left, 492);
  QCOMPARE(fixedColumnsWidth(16), 523);
  QCOMPARE(nameColumnWidth(1000, 16), 238);
  const StatusPanelWidths s = statusPanelWidths(1000);
  QCOMPARE(s.panel0, 850);
  QCOMPARE(s.panel1, 80);
  // On a narrower status bar the second panel gets 60 instead of 80.
  QCOMPARE(statusPanelWidths(400).panel1, 60);
}

void StoreTest::preferencesTakeDefaultsPerValue() {
  // An empty store must give the default for every preference.
  RegistryStore store(QString{});
  Preferences p = Preferences::load(store);
  QCOMPARE(colourOf(p.sizeColorF), QColor(0, 128, 0));
  QCOMPARE(colourOf(p.newerColorF), QColor(255, 0, 0));
  QCOMPARE(colourOf(p.olderColorF), QColor(0, 0, 255));
  QCOMPARE(colourOf(p.sizeColorB), QColor(255, 255, 255));
  QVERIFY(!p.hideGridLines && !p.sizeInKB && !p.printMono && !p.hideHTMLGridLines);

  // A text value under an integer name is ignored, so SizeColorF keeps its 0x008000 default.
  store.writeText(kProgramKey, QStringLiteral("SizeColorF"), QStringLiteral("123"));
  store.writeInteger(kProgramKey, QStringLiteral("NewerColorF"), 0x00123456);
  store.writeInteger(kProgramKey, QStringLiteral("SizeInKB"), 7);
  p = Preferences::load(store);
  QCOMPARE(p.sizeColorF, 0x008000u);
  QCOMPARE(p.newerColorF, 0x00123456u);
  // Colours are held with red in the low byte, so 0x123456 gives red 0x56, green 0x34 and blue
  // 0x12.
  QCOMPARE(colourOf(p.newerColorF), QColor(0x56, 0x34, 0x12));
  // Any nonzero integer reads as true.
  QVERIFY(p.sizeInKB);

  // Saving writes true as 1 and replaces the text SizeColorF with the integer default.
  p.writeTo(store);
  QCOMPARE(store.readInteger(kProgramKey, QStringLiteral("SizeInKB")), 1u);
  QCOMPARE(store.readInteger(kProgramKey, QStringLiteral("SizeColorF")), 0x008000u);
}

void StoreTest::skinFileIsResolvedFromTheSkinValue() {
  // A .skn extension is recognised in any case and joined to the skins folder. Any other
  // extension, or an empty value, falls back to 00-default.skn.
  QCOMPARE(skinFileFor(QStringLiteral("Blue.SKN"), QStringLiteral("/t/qb_skins")), QStringLiteral("/t/qb_skins/Blue.SKN"));
  QCOMPARE(skinFileFor(QStringLiteral("Blue.jpg"), QStringLiteral("/t/qb_skins")),
           QStringLiteral("/t/qb_skins/00-default.skn"));
  QCOMPARE(skinFileFor(QString(), QStringLiteral("/t/qb_skins")), QStringLiteral("/t/qb_skins/00-default.skn"));
}

BRISVANE_UI_TEST_MAIN(StoreTest)
#include "StoreTest.moc"
