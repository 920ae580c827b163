// Prints listings to PDF through the real printing code and reads them back
// with poppler's pdftotext and pdftoppm: header block on every page, page
// numbers, cut names, totals and where they go, landscape positions,
// colour against underlined marks; our own PDF writer against Qt's engine,
// and jobs that end early.
#include <QtTest>

#include <sys/resource.h>

#include <csignal>

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextLayout>

#include "UiTestMain.h"
#include "engine/WholeFileWriter.h"
#include "reports/ListingPrinter.h"
#include "reports/PdfDocument.h"
#include "reports/PrintedTexts.h"
#include "texts/PrintStatusText.h"
#include "support/GridBuilder.h"

using namespace brisvane;
using namespace Qt::StringLiterals;
using testsupport::FakeFile;

namespace {

const long long kTen = 20240101100000, kNine = 20240101090000;

PrintListingInput inputFor(const ComparisonGrid &grid) {
  PrintListingInput in;
  in.grid = &grid;
  in.filespecText = "*.txt";
  in.filterText = "All Files";
  in.sortText = "Original Order";
  in.leftRoot = "/data/left/";
  in.rightRoot = "/data/right/";
  in.leftTotals = " 3 files; 1,200 bytes;  Selected: 0 files; 0 bytes";
  in.rightTotals = " 4 files; 9,876 bytes;  Selected: 1 files; 5 bytes";
  in.now = LocalDateTime{2024, 3, 7, 15, 4, 0};
  in.colour = true;
  return in;
}

QString run(const QString &program, const QStringList &args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0)
    qWarning() << program << args << p.readAllStandardError();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of each page, laid out as printed.
QStringList pagesOf(const QString &pdf) {
  QString text = run("pdftotext", {"-layout", pdf, "-"});
  text.replace(QChar(0xFB01), "fi").replace(QChar(0xFB02), "fl"); // the font's ligatures
  QStringList pages = text.split('\f');
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
    pages.removeLast();
  return pages;
}

// Left edge in points of the first word equal to `word` on page 1.
double wordLeft(const QString &pdf, const QString &word) {
  const QString html = run("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
  const QRegularExpression re("<word xMin=\"([0-9.]+)\"[^>]*>" + QRegularExpression::escape(word) + "</word>");
  const auto m = re.match(html);
  return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

struct Picture {
  int width = 0, height = 0;
  QByteArray rgb;
  int coloured() const { // pixels whose channels clearly differ
    int n = 0;
    for (int i = 0; i + 2 < rgb.size(); i += 3) {
      const int r = static_cast<unsigned char>(rgb[i]), g = static_cast<unsigned char>(rgb[i + 1]),
                b = static_cast<unsigned char>(rgb[i + 2]);
      n += std::max({r, g, b}) - std::min({r, g, b}) > 60;
    }
    return n;
  }
  bool dark(int x, int y) const {
    const int i = 3 * (y * width + x);
    return static_cast<unsigned char>(rgb[i]) + static_cast<unsigned char>(rgb[i + 1]) +
               static_cast<unsigned char>(rgb[i + 2]) < 3 * 128;
  }
};

// A page rendered at 100 dots per inch (the first unless said).
Picture render(const QString &pdf, const QString &prefix, int page = 1) {
  const QString p = QString::number(page);
  run("pdftoppm", {"-r", "100", "-f", p, "-l", p, "-singlefile", pdf, prefix});
  QFile file(prefix + ".ppm");
  Picture pic;
  if (!file.open(QIODevice::ReadOnly))
    return pic;
  const QByteArray data = file.readAll();
  // "P6\n<w> <h>\n255\n" then the pixels.
  const QList<QByteArray> head = data.left(64).split('\n');
  const QList<QByteArray> size = head.value(1).split(' ');
  pic.width = size.value(0).toInt();
  pic.height = size.value(1).toInt();
  const qsizetype offset = head.value(0).size() + head.value(1).size() + head.value(2).size() + 3;
  pic.rgb = data.mid(offset);
  return pic;
}

// Ink (dark pixels) of `a` with no ink of `b` within a pixel: a glyph or a
// line that moved, went missing or came in addition. A hairline that one
// renderer draws grey counts as ink for the other's black one.
int strayInk(const Picture &a, const Picture &b) {
  if (a.width != b.width || a.height != b.height)
    return -1;
  auto level = [](const Picture &p, int x, int y) {
    const int i = 3 * (y * p.width + x);
    return (static_cast<unsigned char>(p.rgb[i]) + static_cast<unsigned char>(p.rgb[i + 1]) +
            static_cast<unsigned char>(p.rgb[i + 2])) / 3;
  };
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (level(a, x, y) >= 128)
        continue;
      bool near = false;
      for (int v = std::max(0, y - 1); v <= std::min(a.height - 1, y + 1) && !near; ++v)
        for (int u = std::max(0, x - 1); u <= std::min(a.width - 1, x + 1) && !near; ++u)
          near = level(b, u, v) < 240;
      n += !near;
    }
  return n;
}

// What is wrong with the file's cross-reference table, or nothing: each
// object it lists starts where it says, and the trailer counts them all.
QString xrefFault(const QString &pdf) {
  QFile file(pdf);
  if (!file.open(QIODevice::ReadOnly))
    return "unreadable";
  const QByteArray data = file.readAll();
  const qsizetype start = data.lastIndexOf("startxref\n");
  if (start < 0 || !data.endsWith("%%EOF\n"))
    return "no startxref";
  const qsizetype xref = data.mid(start + 10).split('\n').value(0).toLongLong();
  if (!data.mid(xref).startsWith("xref\n0 "))
    return "startxref does not point at the table";
  const QList<QByteArray> lines = data.mid(xref).split('\n');
  const int count = lines.value(1).split(' ').value(1).toInt();
  for (int object = 1; object < count; ++object) {
    const QByteArray entry = lines.value(2 + object);
    const qsizetype offset = entry.left(10).toLongLong();
    if (entry.size() != 19 || !entry.endsWith(" n ") ||
        !data.mid(offset).startsWith(QByteArray::number(object) + " 0 obj\n"))
      return QString("object %1 is not at %2").arg(object).arg(offset);
  }
  if (!data.mid(xref).contains("trailer\n<< /Size " + QByteArray::number(count) + " "))
    return "the trailer's size";
  return {};
}

// Rows of pixels holding a dark horizontal run of at least `length` pixels.
int horizontalRuns(const Picture &pic, int length) {
  int rows = 0;
  for (int y = 0; y < pic.height; ++y) {
    int run = 0, best = 0;
    for (int x = 0; x < pic.width; ++x) {
      run = pic.dark(x, y) ? run + 1 : 0;
      best = std::max(best, run);
    }
    rows += best >= length;
  }
  return rows;
}

} // namespace

class PrintTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> dir_;

  QString pdf(const QString &name) const { return dir_->filePath(name); }

  QString print(const PrintListingInput &in, const QString &name, bool landscape = false,
                std::vector<std::string> *status = nullptr) {
    const QString path = pdf(name);
    const Result<void> printed = printListingToPdf(path.toStdString(), in, landscape, [&](int page) {
      if (status)
        status->push_back(printingStatusText(page));
    });
    if (!printed)
      qWarning() << "printing failed" << path << describe(printed.error()).c_str();
    return path;
  }

private slots:
  // BRISVANE_KEEP_PDF=FOLDER keeps the printed files there for a look.
  void initTestCase() {
    const QString keep = qEnvironmentVariable("BRISVANE_KEEP_PDF");
    dir_ = keep.isEmpty() ? std::make_unique<QTemporaryDir>() : std::make_unique<QTemporaryDir>(keep + "/print-XXXXXX");
    dir_->setAutoRemove(keep.isEmpty());
  }

  void headerOnEveryPageCutNamesAndTotals() {
    std::vector<FakeFile> files;
    const std::string longName = "a-very-long-file-name-that-does-not-fit-the-name-column-at-all.txt";
    files.push_back({1, longName, 5, kTen});
    for (int i = 0; i < 150; ++i) {
      const std::string name = "row" + std::to_string(1000 + i) + ".txt";
      files.push_back({1, name, 1234567, kTen});
      files.push_back({2, name, 1234567, kNine});
    }
    const auto grid = testsupport::buildGrid(files);
    std::vector<std::string> status;
    const QStringList pages = pagesOf(print(inputFor(grid), "long.pdf", false, &status));
    QVERIFY(pages.size() >= 3);
    for (int p = 0; p < pages.size(); ++p) {
      QVERIFY2(pages[p].contains(QRegularExpression("File Specs: \\*\\.txt +Filter: All Files +Sort: Original Order +"
                                                    "03/07/24 +3:04pm +Page " + QString::number(p + 1) + "\\b")),
               qPrintable(pages[p].left(300)));
      QVERIFY(pages[p].contains(QRegularExpression("/data/left/ +/data/right/")));
      QCOMPARE(status[static_cast<std::size_t>(p)], " Printing page " + std::to_string(p + 1));
    }
    QCOMPARE(status.size(), static_cast<std::size_t>(pages.size() + 2));
    QCOMPARE(status.back(), std::string());
    // Every row on some page, in order, each once; both sides on one line.
    const QString all = pages.join('\n');
    QCOMPARE(all.count(QRegularExpression("row1\\d\\d\\d\\.txt +1,234,567 +01/01/24 +10:00:00am +row1\\d\\d\\d\\.txt "
                                          "+1,234,567 +01/01/24 +9:00:00am")),
             150);
    // The long name is cut to the name column, without an ellipsis.
    QVERIFY(all.contains("a-very-long-file-name"));
    QVERIFY(!all.contains(QString::fromStdString(longName)));
    QVERIFY(!all.contains(QChar(0x2026)));
    // Totals: the panel texts up to ";  Sel", at the end of the last page.
    const QString last = pages.last();
    QVERIFY(last.contains(QRegularExpression("3 files; 1,200 bytes +4 files; 9,876 bytes\\s*$")));
    QVERIFY(!all.contains("Selected"));
  }

  void totalsNearTheBottomGoToANewPage() {
    // Rows per page, measured from a long listing.
    std::vector<FakeFile> many;
    for (int i = 0; i < 120; ++i)
      many.push_back({1, "r" + std::to_string(100 + i), 1, kTen});
    const auto big = testsupport::buildGrid(many);
    const int perPage = static_cast<int>(pagesOf(print(inputFor(big), "measure.pdf"))[0].count(QRegularExpression("\\br1\\d\\d\\b")));
    QVERIFY(perPage > 20);

    auto listing = [&](int rows, const QString &name) {
      std::vector<FakeFile> files(many.begin(), many.begin() + rows);
      const auto grid = testsupport::buildGrid(files);
      return pagesOf(print(inputFor(grid), name));
    };
    // One row short of a full page: the last row ends within 0.3 inch of the
    // bottom limit, so the totals start a new page under a fresh header.
    const QStringList nearBottom = listing(perPage - 1, "near.pdf");
    QCOMPARE(nearBottom.size(), 2);
    QVERIFY(nearBottom[1].contains("Page 2"));
    QVERIFY(!nearBottom[1].contains(QRegularExpression("\\br1\\d\\d\\b")));
    QVERIFY(nearBottom[1].contains("3 files; 1,200 bytes"));
    QVERIFY(!nearBottom[0].contains("3 files"));
    // Three rows short: room for the totals on the same page.
    const QStringList roomy = listing(perPage - 3, "roomy.pdf");
    QCOMPARE(roomy.size(), 1);
    QVERIFY(roomy[0].contains("3 files; 1,200 bytes"));

    // An empty grid prints one page: the header and the totals.
    auto empty = testsupport::buildGrid({});
    empty.applyDisplayFilter(DisplayFilter::AllFiles);
    const QStringList one = pagesOf(print(inputFor(empty), "empty.pdf"));
    QCOMPARE(one.size(), 1);
    QVERIFY(one[0].contains("Page 1"));
    QVERIFY(one[0].contains(QRegularExpression("3 files; 1,200 bytes +4 files; 9,876 bytes")));
  }

  void landscapeMovesEveryColumn() {
    const auto grid = testsupport::buildGrid({{1, "leftname", 7, kTen}, {2, "rightname", 8, kTen}});
    const QString portrait = print(inputFor(grid), "portrait.pdf", false);
    const QString landscape = print(inputFor(grid), "landscape.pdf", true);
    // Distances from the left name, in points (72 per inch).
    const double p = wordLeft(portrait, "rightname") - wordLeft(portrait, "leftname");
    const double l = wordLeft(landscape, "rightname") - wordLeft(landscape, "leftname");
    QVERIFY2(std::abs(p - (4.04 - 0.1) * 72) < 1.5, qPrintable(QString::number(p)));
    QVERIFY2(std::abs(l - (5.19 - 0.1) * 72) < 1.5, qPrintable(QString::number(l)));
    const double pDate = wordLeft(portrait, "01/01/24") - wordLeft(portrait, "leftname");
    const double lDate = wordLeft(landscape, "01/01/24") - wordLeft(landscape, "leftname");
    QVERIFY(std::abs(pDate - (2.43 - 0.1) * 72) < 1.5);
    QVERIFY(std::abs(lDate - (3.58 - 0.1) * 72) < 1.5);
  }

  void colourOrUnderlinedMarks() {
    const auto grid = testsupport::buildGrid({{1, "pair.txt", 1000, kTen},
                                              {2, "pair.txt", 2000, kNine},
                                              {1, "other.txt", 3000, kTen},
                                              {2, "other.TXT", 4000, 20230101100000}});
    PrintListingInput in = inputFor(grid);
    const Picture colour = render(print(in, "colour.pdf"), pdf("colour"));
    QVERIFY(colour.width > 0);
    QVERIFY(colour.coloured() > 50);

    in.colour = false;
    const Picture mono = render(print(in, "mono.pdf"), pdf("mono"));
    QCOMPARE(mono.coloured(), 0);

    // Colour printing with black-on-white marks looks like plain text; the
    // monochrome page differs from it by the underlines under the marked cells.
    in.colour = true;
    in.colours = DifferenceColours{0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF};
    const Picture plain = render(print(in, "plain.pdf"), pdf("plain"));
    QCOMPARE(plain.coloured(), 0);
    const int underlineRows = horizontalRuns(mono, 12) - horizontalRuns(plain, 12);
    QVERIFY2(underlineRows >= 2, qPrintable(QString::number(underlineRows)));

    // The colour mode of a printer decides when the preference allows colour.
    QPrinter printer;
    printer.setColorMode(QPrinter::Color);
    QVERIFY(printsInColour(printer, false));
    QVERIFY(!printsInColour(printer, true));
    printer.setColorMode(QPrinter::GrayScale);
    QVERIFY(!printsInColour(printer, false));
  }

  // A job that cannot be written names the file and its reason.
  void failedPdfKeepsTheEarlierFile() {
    const auto grid = testsupport::buildGrid({{1, "a.txt", 5, kTen}});
    const std::string missing = pdf("no/such/folder/x.pdf").toStdString();
    const Result<void> intoNothing = printListingToPdf(missing, inputFor(grid));
    QVERIFY(!intoNothing);
    QVERIFY(intoNothing.error().code == std::errc::no_such_file_or_directory);
    QCOMPARE(intoNothing.error().subject, missing);

    // A folder in place of the file: the job is printed, then cannot be put
    // in place; the folder stays and no temporary is left beside it.
    QVERIFY(QDir().mkpath(pdf("kept/target")));
    QVERIFY(QFile(pdf("kept/target/inside")).open(QIODevice::WriteOnly));
    const std::string blocked = pdf("kept/target").toStdString();
    const Result<void> ontoFolder = printListingToPdf(blocked, inputFor(grid));
    QVERIFY(!ontoFolder);
    QVERIFY(ontoFolder.error().code == std::errc::is_a_directory);
    QCOMPARE(ontoFolder.error().subject, blocked);
    QCOMPARE(QDir(pdf("kept")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("target")});
    QVERIFY(QFileInfo::exists(pdf("kept/target/inside")));
  }

  // A write that fails part way through a long listing (here: a file size
  // limit) ends the job with the system's reason and the path; a job
  // cancelled on its third page ends as cancelled. Either way the earlier
  // file stays as it was and nothing is left beside it.
  void jobEndingEarlyKeepsTheEarlierFile() {
    std::vector<FakeFile> files;
    for (int i = 0; i < 15000; ++i) // more than a megabyte
      files.push_back({1 + i % 2, "midway" + std::to_string(10000 + i) + ".txt", i, kTen});
    const auto grid = testsupport::buildGrid(files);
    const QString path = pdf("midway.pdf");
    {
      QFile earlier(path);
      QVERIFY(earlier.open(QIODevice::WriteOnly));
      earlier.write("earlier");
    }
    rlimit limit{}, was{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &was), 0);
    limit = was;
    limit.rlim_cur = 256 * 1024;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const Result<void> printed = printListingToPdf(path.toStdString(), inputFor(grid));
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!printed);
    QVERIFY(printed.error().code == std::errc::file_too_large);
    QCOMPARE(printed.error().subject, path.toStdString());
    auto earlierKept = [&] {
      QFile earlier(path);
      return earlier.open(QIODevice::ReadOnly) && earlier.readAll() == "earlier" &&
             QDir(dir_->path()).entryList({"*midway*"}, QDir::Files | QDir::Hidden) == QStringList{"midway.pdf"};
    };
    QVERIFY(earlierKept());

    ReportProgress progress;
    PrintListingInput in = inputFor(grid);
    in.progress = &progress;
    int lastPage = 0;
    const Result<void> cancelled = printListingToPdf(path.toStdString(), in, false, [&](int page) {
      lastPage = std::max(lastPage, page);
      if (page == 3)
        progress.cancel = true;
    });
    QVERIFY(!cancelled);
    QVERIFY(cancelled.error().is(Errc::Cancelled));
    QVERIFY(lastPage >= 3 && lastPage < 10);
    QVERIFY(earlierKept());
  }

  // A face without TrueType outlines to embed (a CFF face) is drawn as the
  // outlines of its glyphs: the ink is there, no font is.
  void faceWithoutTrueTypeOutlinesIsDrawn() {
    const QString cff = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
    if (!QFileInfo::exists(cff))
      QSKIP("no CFF face installed");
    const QRawFont face(cff, 150);
    QVERIFY(face.isValid());
    const QString path = pdf("outlines.pdf");
    {
      Result<WholeFileWriter> out = WholeFileWriter::open(path.toStdString());
      QVERIFY(out.ok());
      PdfDocument document(*out, {QSizeF(200, 100), 72.0 / 1200, QPointF(10, 10)}, "test");
      document.beginPage();
      const QList<quint32> glyphs = face.glyphIndexesForString("HH");
      document.glyphs(face, glyphs, {QPointF(0, 0), QPointF(150, 0)}, QPointF(100, 600), Qt::black);
      QVERIFY(document.endPage());
      QVERIFY(document.finish().ok());
      QVERIFY(out->commit().ok());
    }
    QCOMPARE(xrefFault(path), QString());
    QCOMPARE(run("pdffonts", {path}).split('\n').filter(QRegularExpression("\\S")).size(), 2); // the heading only
    const Picture page = render(path, pdf("outlines"));
    int ink = 0;
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x)
        ink += page.dark(x, y);
    QVERIFY2(ink > 20, qPrintable(QString::number(ink)));
  }

  // Texts put together from the character table come out as the font's own
  // shaping lays them out: kerned pairs, ligatures, cut names, other scripts.
  void printedTextsMatchFullShaping_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width"); // inches; 0 = not cut
    const QStringList texts = {"7:11:26am",    "12:04:04pm",   "1,234,567",   "09/13/20",    "RHSA",
                               "AVATAR To. Wy", "office files", "affluent.txt", "d0/sub7/file_123.dat",
                               "x",             "two  spaces",  "trailing ",    "na\u00efve.txt"};
    for (const QString &text : texts) {
      QTest::newRow(qPrintable(text)) << text << 0.0;
      QTest::newRow(qPrintable(text + " cut")) << text << 0.3;
    }
    QTest::newRow("right to left") << QStringLiteral(u"\u0645\u0644\u0641.txt") << 0.0;
  }
  void printedTextsMatchFullShaping() {
    QFETCH(QString, text);
    QFETCH(double, width);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    PrintedTexts texts(font, &printer);
    const qreal limit = width > 0 ? width * printer.logicalDpiX() : 1e9;

    // Qt's layout of the whole line, cut after the last character that starts within the limit.
    QTextLayout layout(text, font, &printer);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    int kept = static_cast<int>(text.size());
    while (kept > 0 && (line.cursorToX(kept) > limit || (kept < text.size() && text[kept - 1].isHighSurrogate())))
      --kept;
    const bool cut = line.horizontalAdvance() > limit;
    QList<quint32> wantGlyphs;
    QList<QPointF> wantPositions;
    if (kept > 0)
      for (const QGlyphRun &run : line.glyphRuns(0, cut ? kept : -1)) {
        wantGlyphs += run.glyphIndexes();
        for (const QPointF &p : run.positions())
          wantPositions << p - QPointF(0, line.ascent());
      }
    const ShapedText got = width > 0 ? texts.cutToWidth(text, limit) : texts.shape(text);
    QList<quint32> gotGlyphs;
    QList<QPointF> gotPositions;
    for (const QGlyphRun &run : got.runs) {
      gotGlyphs += run.glyphIndexes();
      gotPositions += run.positions();
    }
    QCOMPARE(gotGlyphs, wantGlyphs);
    QCOMPARE(gotPositions, wantPositions);
    QCOMPARE(got.width, cut ? line.cursorToX(kept) : line.horizontalAdvance());
  }

  // Our own PDF writer against Qt's engine: the same words in the same
  // places, in colour and underlined, on the first and the last page, for
  // names in every script the fonts have; each file's objects are where its
  // cross-reference table says; fonts are embedded, with text to copy.
  void ownPdfReadsAsQtsEngine_data() {
    QTest::addColumn<bool>("colour");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("fillers");
    QTest::newRow("colour, three pages") << true << false << 140;
    QTest::newRow("underlined, landscape") << false << true << 0;
    QTest::newRow("empty listing") << true << false << -1;
  }
  void ownPdfReadsAsQtsEngine() {
    QFETCH(bool, colour);
    QFETCH(bool, landscape);
    QFETCH(int, fillers);
    std::vector<FakeFile> files;
    const QStringList names = {"report.txt",
                               "AVATAR To. Wy.txt",                        // kerned pairs
                               "office affluent.txt",                      // ligatures
                               u"na\u00efve caf\u00e9 r\u00e9sum\u00e9.txt"_s, // accents
                               u"\u4e2d\u6587\u6587\u4ef6\u540d.txt"_s,        // a fallback face
                               u"\u0645\u0644\u0641 \u0639\u0631\u0628\u064a.txt"_s, // right to left
                               u"\U0001F600 smile \u263A.txt"_s,           // emoji, a symbol
                               "a-very-long-file-name-that-does-not-fit-the-name-column-at-all.txt"};
    for (int i = 0; fillers >= 0 && i < names.size(); ++i) {
      const std::string name = names[i].toStdString();
      files.push_back({1, name, 1000 + i, kTen});
      files.push_back({2, name, i % 2 ? 1000 + i : 2000, i % 3 ? kTen : kNine});
    }
    for (int i = 0; i < fillers; ++i)
      files.push_back({1 + i % 2, "filler" + std::to_string(100 + i) + ".dat", 10 * i, kTen});
    auto grid = testsupport::buildGrid(files);
    grid.applyDisplayFilter(DisplayFilter::AllFiles);
    PrintListingInput in = inputFor(grid);
    in.colour = colour;
    in.ownPdfWriter = false;
    const QString tag = QString(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "-");
    const QString theirs = print(in, tag + "-qt.pdf", landscape);
    in.ownPdfWriter = true;
    const QString ours = print(in, tag + "-own.pdf", landscape);

    QCOMPARE(xrefFault(ours), QString());
    const QStringList want = pagesOf(theirs), got = pagesOf(ours);
    QVERIFY(!want.isEmpty());
    QCOMPARE(got.size(), want.size());
    // The same lines, except that ours gives back a character beyond the
    // basic plane (the emoji) where Qt's engine leaves a gap.
    const QString emoji = u"\U0001F600"_s;
    for (int p = 0; p < want.size(); ++p) {
      const QStringList wantLines = want[p].split('\n'), gotLines = got[p].split('\n');
      QCOMPARE(gotLines.size(), wantLines.size());
      for (int l = 0; l < wantLines.size(); ++l)
        if (gotLines[l].contains(emoji))
          QCOMPARE(QString(gotLines[l]).remove(emoji).simplified(), wantLines[l].simplified());
        else
          QCOMPARE(gotLines[l], wantLines[l]);
    }
    if (fillers >= 0)
      QVERIFY(got.join(' ').contains(names[4]));
    for (const int page : {1, int(want.size())}) {
      const QString p = QString::number(page);
      const Picture a = render(theirs, pdf(tag + "-qt-" + p), page), b = render(ours, pdf(tag + "-own-" + p), page);
      QVERIFY(a.width > 0);
      const int stray = std::max(strayInk(a, b), strayInk(b, a));
      QVERIFY2(stray >= 0 && stray <= 20, qPrintable(QString("page %1: %2 pixels").arg(page).arg(stray)));
      QVERIFY2(std::abs(a.coloured() - b.coloured()) <= a.coloured() / 50 + 20,
               qPrintable(QString("page %1: %2 against %3 coloured").arg(page).arg(b.coloured()).arg(a.coloured())));
    }
    // Every face is embedded with a map back to the characters.
    const QStringList fonts = run("pdffonts", {ours}).split('\n').mid(2).filter(QRegularExpression("\\S"));
    QVERIFY(!fonts.isEmpty());
    for (const QString &font : fonts)
      QVERIFY2(font.contains(QRegularExpression("CID TrueType +Identity-H +yes +yes +yes")), qPrintable(font));
  }

  void totalsLineOfPanelText() {
    QCOMPARE(totalsLine(" 2 files; 10 bytes;  Selected: 0 files; 0 bytes"), std::string(" 2 files; 10 bytes"));
    QCOMPARE(totalsLine(""), std::string());
    QCOMPARE(totalsLine(" no selection part"), std::string());
  }
};

BRISVANE_UI_TEST_MAIN(PrintTest)
#include "PrintTest.moc"
