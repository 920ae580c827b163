/*
 * Writes the PDF bytes. Each drawing call appends operators to the current page's content string,
 * and endPage queues that string. A thread started by the constructor takes each queued page,
 * compresses it, writes its content stream and page object, and records each object's byte offset.
 * finish() stops that thread and then writes the catalog, page tree, resources, info and font
 * objects after the pages, followed by the cross-reference table built from the offsets. All file
 * bytes pass through write(), which counts them even after a write has failed and hands them on in
 * 1 MiB blocks.
 */
#include "reports/PdfDocument.h"

#include <QPainterPath>

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <ctime>

#include "reports/PdfFont.h"

namespace brisvane {

namespace {

// Objects 1 to 4; page n (from 0) is objects 5 + 2n (its content) and 6 + 2n.
constexpr int kCatalog = 1, kPageTree = 2, kResources = 3, kInfo = 4, kFirstPage = 5;
constexpr std::size_t kQueuedPages = 16; // drawing waits when the writer is this far behind
// The number of bytes gathered in buffer_ before each call to the file writer.
constexpr std::size_t kWriteBlock = 1 << 20;

// A number with at most two decimals, as short as it goes.
void put(std::string &out, double v) {
  // Rounds to hundredths first, so at most two decimals appear. For example, 1.5 becomes 150 and
  // is written as 1.5, and -1.25 becomes -125 and is written as -1.25. A value that rounds to
  // zero, such as -0.004, is written as 0 with no sign.
  long long hundredths = std::llround(v * 100);
  if (hundredths < 0) {
    out += '-';
    hundredths = -hundredths;
  }
  char text[24];
  auto [end, ec] = std::to_chars(text, text + sizeof text, hundredths / 100);
  out.append(text, end);
  // The second decimal is left out when it is zero, so 2.50 is written as 2.5.
  const long long rest = hundredths % 100;
  if (rest != 0) {
    out += '.';
    out += static_cast<char>('0' + rest / 10);
    if (rest % 10)
      out += static_cast<char>('0' + rest % 10);
  }
}

// Colour components from 0 to 1, as the rg and RG operators take them, with two decimals each.
void putColour(std::string &out, const QColor &c) {
  put(out, c.redF());
  out += ' ';
  put(out, c.greenF());
  out += ' ';
  put(out, c.blueF());
}

// Writes the low 16 bits as four uppercase hex digits, which is the two-byte code an Identity-H
// font reads as the glyph id; glyph 300 gives 012C.
void putGlyph(std::string &out, quint32 glyph) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += kHex[glyph >> 12 & 0xF];
  out += kHex[glyph >> 8 & 0xF];
  out += kHex[glyph >> 4 & 0xF];
  out += kHex[glyph & 0xF];
}

// A PDF text string: ASCII as it is, anything else left out.
std::string pdfString(const std::string &text) {
  std::string out = "(";
  for (const char c : text) {
    // The escape is added before the printable check, and these three characters always pass it.
    if (c == '(' || c == ')' || c == '\\')
      out += '\\';
    if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F)
      out += c;
  }
  return out + ')';
}

} // namespace

PdfDocument::PdfDocument(WholeFileWriter &out, const PdfPageGeometry &geometry, const std::string &title)
    : out_(out), geometry_(geometry), title_(title) {
  // Reserves slots for objects 1 to 4, whose offsets finish() fills in. Page and font objects are
  // pushed after them in object-number order, so object n's offset sits at index n - 1.
  offsets_.assign(kFirstPage - 1, 0);
  // The second line's bytes above 127 mark the file as binary. This line is written on the calling
  // thread before the writer thread exists, so write() is never used by two threads at once.
  write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  // From here until finish() or the destructor joins it, only this thread calls write().
  writer_ = std::thread([this] { writePages(); });
}

PdfDocument::~PdfDocument() {
  {
    const std::lock_guard lock(mutex_);
    // The writer still writes every page already queued before it returns. The buffered tail is
    // not flushed, and no cross-reference table is written.
    closing_ = true;
  }
  changed_.notify_all();
  if (writer_.joinable())
    writer_.join();
}

void PdfDocument::beginPage() {
  // Each page starts from an empty content string with a 64 KiB reserve.
  page_.clear();
  page_.reserve(1 << 16);
  // The cached state matches what a content stream starts with (black fill and stroke), so black
  // needs no operator. A line width of -1 never equals a real width, so each page's first line
  // writes its width.
  fill_ = stroke_ = qRgb(0, 0, 0);
  lineWidth_ = -1;
  // Device units, y down from the drawing's origin.
  const double s = geometry_.pointsPerUnit;
  // q saves the state that endPage's Q restores. The matrix [s 0 0 -s ox H-oy] maps device point
  // (x, y) to (ox + s*x, H - oy - s*y) in points. With s = 0.12, origin (18, 18) and a 792-point
  // page, device (0, 0) lands at (18, 774).
  page_ += "q ";
  put(page_, s);
  page_ += " 0 0 ";
  put(page_, -s);
  page_ += ' ';
  put(page_, geometry_.origin.x());
  page_ += ' ';
  put(page_, geometry_.paper.height() - geometry_.origin.y());
  page_ += " cm\n";
}

int PdfDocument::fontFor(const QRawFont &font) {
  // An exact match, size included, reuses the earlier answer, including -1.
  for (const auto &[known, index] : fontOf_)
    if (known == font)
      return index;
  // The same face at another size or hinting is the same embedded font.
  int index = -1;
  for (const auto &[known, i] : fontOf_)
    if (i >= 0 && known.familyName() == font.familyName() && known.styleName() == font.styleName() &&
        known.weight() == font.weight() && known.style() == font.style())
      index = i;
  // A new embedded font gets the next index, which is used both as its /F name and as its place in
  // the resources.
  if (index < 0 && PdfFont::embeddable(font)) {
    fonts_.push_back(std::make_unique<PdfFont>(font));
    index = static_cast<int>(fonts_.size()) - 1;
  }
  // Every raw font asked for is recorded, so the next request with that font stops at the first
  // loop.
  fontOf_.emplace_back(font, index);
  return index;
}

void PdfDocument::setFill(const QColor &colour) {
  // Skipped when unchanged. Colours are compared by QColor::rgb(), which leaves alpha out.
  if (colour.rgb() == fill_)
    return;
  fill_ = colour.rgb();
  putColour(page_, colour);
  page_ += " rg\n";
}

void PdfDocument::setStroke(const QColor &colour) {
  if (colour.rgb() == stroke_)
    return;
  stroke_ = colour.rgb();
  putColour(page_, colour);
  page_ += " RG\n";
}

void PdfDocument::glyphs(const QRawFont &font, const QList<quint32> &indexes, const QList<QPointF> &positions,
                         QPointF origin, const QColor &colour) {
  // Mismatched lists draw nothing.
  if (indexes.isEmpty() || indexes.size() != positions.size())
    return;
  setFill(colour);
  const int index = fontFor(font);
  if (index < 0) {
    outlines(font, indexes, positions, origin);
    return;
  }
  PdfFont &pdfFont = *fonts_[static_cast<std::size_t>(index)];
  // The raw font's pixel size is in device units, which the page matrix scales to points.
  const double size = font.pixelSize();
  page_ += "BT /F";
  page_ += std::to_string(index);
  page_ += ' ';
  put(page_, size);
  page_ += " Tf";
  // The pen where a viewer puts it, kept to place each glyph where it was shaped.
  double penX = 0, penY = 0;
  bool inArray = false, inHex = false;
  for (qsizetype i = 0; i < indexes.size(); ++i) {
    const double x = origin.x() + positions[i].x(), y = origin.y() + positions[i].y();
    // The text matrix 1 0 0 -1 x y flips y back so glyphs stand upright under the page's flipped
    // matrix, and it puts the pen on the glyph. A change of y beyond 0.005 units closes the open
    // strings and starts a new matrix.
    if (i == 0 || std::abs(y - penY) > 0.005) { // a new baseline
      if (inHex)
        page_ += '>';
      if (inArray)
        page_ += "] TJ";
      page_ += " 1 0 0 -1 ";
      put(page_, x);
      page_ += ' ';
      put(page_, y);
      page_ += " Tm [<";
      penX = x;
      penY = y;
      inArray = inHex = true;
    } else if (const double gap = x - penX; std::abs(gap) > 0.005) {
      // TJ numbers move the pen left by thousandths of the font size, so a gap becomes -gap * 1000
      // / size, rounded to hundredths; at size 40, a gap of 3 units gives -75. The pen then moves
      // by the rounded amount, so it keeps matching the viewer.
      const double adjust = std::round(-gap * 1000 / size * 100) / 100;
      if (inHex)
        page_ += '>';
      put(page_, adjust);
      page_ += '<';
      inHex = true;
      penX -= adjust * size / 1000;
    }
    const quint32 glyph = indexes[i];
    pdfFont.use(glyph);
    putGlyph(page_, glyph);
    // The advance is in thousandths of an em, as /W gives it to the viewer, scaled here to device
    // units.
    penX += pdfFont.advance(glyph) * size / 1000;
  }
  // Closes the last hex string, array and text object; each run opens them at its first glyph.
  page_ += ">] TJ ET\n";
}

// A face that cannot be embedded is drawn as the outlines of its glyphs.
void PdfDocument::outlines(const QRawFont &font, const QList<quint32> &indexes, const QList<QPointF> &positions,
                           QPointF origin) {
  for (qsizetype i = 0; i < indexes.size(); ++i) {
    // Filled with the fill colour already set by glyphs(). Glyphs with no outline, such as a
    // space, are skipped.
    const QPainterPath path = font.pathForGlyph(indexes[i]).translated(origin + positions[i]);
    if (path.isEmpty())
      continue;
    for (int e = 0; e < path.elementCount(); ++e) {
      const QPainterPath::Element el = path.elementAt(e);
      put(page_, el.x);
      page_ += ' ';
      put(page_, el.y);
      if (el.isMoveTo()) {
        // Each move after the first closes the previous subpath.
        if (e > 0)
          page_ += " h ";
        page_ += " m\n";
      } else if (el.isLineTo()) {
        page_ += " l\n";
      } else if (el.type == QPainterPath::CurveToDataElement) {
        // Data elements are consumed by the branch below; a stray one only gets a separator here.
        page_ += ' ';
      } else { // the first control point of a curve, its other two follow
        page_ += ' ';
        // A curve's first control point is followed by its two data elements, which become the c
        // operator's other points; e skips past them.
        const QPainterPath::Element c2 = path.elementAt(e + 1), to = path.elementAt(e + 2);
        put(page_, c2.x);
        page_ += ' ';
        put(page_, c2.y);
        page_ += ' ';
        put(page_, to.x);
        page_ += ' ';
        put(page_, to.y);
        page_ += " c\n";
        e += 2;
      }
    }
    // Closes the last subpath and fills it with the nonzero winding rule.
    page_ += "h f\n";
  }
}

void PdfDocument::fillRect(const QRectF &rect, const QColor &colour) {
  // Drawn in device units under the page matrix.
  setFill(colour);
  put(page_, rect.x());
  page_ += ' ';
  put(page_, rect.y());
  page_ += ' ';
  put(page_, rect.width());
  page_ += ' ';
  put(page_, rect.height());
  page_ += " re f\n";
}

void PdfDocument::line(QPointF from, QPointF to, double width, const QColor &colour) {
  setStroke(colour);
  // The width and the square cap are written only when the width changes.
  if (width != lineWidth_) {
    lineWidth_ = width;
    put(page_, width);
    page_ += " w 2 J\n"; // square ends
  }
  put(page_, from.x());
  page_ += ' ';
  put(page_, from.y());
  page_ += " m ";
  put(page_, to.x());
  page_ += ' ';
  put(page_, to.y());
  page_ += " l S\n";
}

bool PdfDocument::endPage() {
  // Ends the state saved by beginPage's q.
  page_ += "Q\n";
  ++pages_;
  std::unique_lock lock(mutex_);
  // Blocks while kQueuedPages pages are waiting to be written, unless writing has failed; the
  // writer notifies after each page it takes and when it ends.
  changed_.wait(lock, [&] { return queue_.size() < kQueuedPages || failedFlag_; });
  if (failedFlag_)
    return false;
  queue_.push_back(std::move(page_));
  // Reassigning after the move leaves a defined empty string for the next beginPage.
  page_ = std::string();
  lock.unlock();
  // Wakes the writer if it is waiting for a page.
  changed_.notify_all();
  return true;
}

void PdfDocument::write(std::string_view bytes) {
  // Every byte is counted, even when dropped, so offsets keep counting from the start of the file.
  written_ += bytes.size();
  if (!failed_)
    return; // the rest is dropped
  buffer_ += bytes;
  if (buffer_.size() < kWriteBlock)
    return;
  // The first failed write's result stays in failed_. failedFlag_ lets endPage on the drawing
  // thread see the failure.
  failed_ = out_.write(buffer_);
  buffer_.clear();
  if (!failed_) {
    const std::lock_guard lock(mutex_);
    failedFlag_ = true;
  }
}

// The writing thread: each page's content compressed at zlib's fastest
// level, then the page itself, in the order they came. Whatever ends it
// early (out of memory) is the file's error, and drawing stops.
void PdfDocument::writePages() {
  try {
    writeQueuedPages();
  } catch (...) {
    const std::lock_guard lock(mutex_);
    // An earlier write error is kept; the exception becomes the error only if nothing failed
    // before.
    if (failed_)
      failed_ = errorFromException(std::current_exception());
    failedFlag_ = true;
  }
  // Wakes a drawing thread waiting in endPage, however this thread ended.
  changed_.notify_all();
}

void PdfDocument::writeQueuedPages() {
  struct Deflater {
    z_stream z{};
    // A failed deflateInit is thrown as out of memory, which writePages turns into the file's
    // error.
    Deflater() {
      if (deflateInit(&z, Z_BEST_SPEED) != Z_OK)
        throw std::bad_alloc();
    }
    ~Deflater() { deflateEnd(&z); }
  } deflater;
  z_stream &z = deflater.z;
  std::string packed;
  // The MediaBox, in whole points, is the same for every page.
  const std::string paper = "[0 0 " + std::to_string(std::lround(geometry_.paper.width())) + ' ' +
                            std::to_string(std::lround(geometry_.paper.height())) + ']';
  int page = 0;
  for (;;) {
    std::string content;
    {
      std::unique_lock lock(mutex_);
      // Leaves only once closing_ is set and the queue is empty, so every page handed on gets
      // written.
      changed_.wait(lock, [&] { return !queue_.empty() || closing_; });
      if (queue_.empty())
        break;
      content = std::move(queue_.front());
      queue_.pop_front();
    }
    // Freeing room in the queue wakes a drawing thread waiting in endPage.
    changed_.notify_all();
    deflateReset(&z);
    // The output is sized by deflateBound, so one Z_FINISH call compresses the whole page.
    // deflateReset reuses one stream for every page.
    packed.resize(deflateBound(&z, static_cast<uLong>(content.size())));
    z.next_in = reinterpret_cast<Bytef *>(content.data());
    z.avail_in = static_cast<uInt>(content.size());
    z.next_out = reinterpret_cast<Bytef *>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);

    // Page 0 is objects 5 and 6, and page 3 is objects 11 and 12. Their offsets are pushed in the
    // same order.
    const int contentObject = kFirstPage + 2 * page, pageObject = contentObject + 1;
    offsets_.push_back(written_);
    write(std::to_string(contentObject) + " 0 obj\n<< /Filter /FlateDecode /Length " + std::to_string(packed.size()) +
          " >>\nstream\n");
    write(packed);
    write("\nendstream\nendobj\n");
    offsets_.push_back(written_);
    write(std::to_string(pageObject) + " 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox " + paper +
          " /Resources 3 0 R /Contents " + std::to_string(contentObject) + " 0 R >>\nendobj\n");
    ++page;
  }
}

Result<void> PdfDocument::finish() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  // After the join, finish() has the writing thread's fields to itself.
  writer_.join();
  auto object = [&](int number, const std::string &body) {
    // Objects 1 to 4 come after the pages in the file but go into their reserved slots.
    offsets_[static_cast<std::size_t>(number - 1)] = written_;
    write(std::to_string(number) + " 0 obj\n" + body + "\nendobj\n");
  };
  object(kCatalog, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  // Kids lists the page objects 6, 8, 10 and so on.
  for (int p = 0; p < pages_; ++p)
    kids += std::to_string(kFirstPage + 2 * p + 1) + " 0 R ";
  object(kPageTree, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_) + " >>");
  // Font objects follow the last page. With 3 pages, the pages take objects 5 to 10, and font f
  // starts at 11 + f * PdfFont::objects, which is the number pdfObjects is given below.
  const int firstFont = kFirstPage + 2 * pages_;
  std::string fonts;
  for (std::size_t f = 0; f < fonts_.size(); ++f)
    fonts +=
        "/F" + std::to_string(f) + ' ' + std::to_string(firstFont + static_cast<int>(f) * PdfFont::objects) + " 0 R ";
  object(kResources, "<< /ProcSet [/PDF /Text] /Font << " + fonts + ">> >>");
  char date[32];
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The current time in UTC, in the PDF date form D:YYYYMMDDHHMMSSZ.
  std::strftime(date, sizeof date, "D:%Y%m%d%H%M%SZ", &utc);
  object(kInfo,
         "<< /Title " + pdfString(title_) + " /Producer " + pdfString(title_) + " /CreationDate (" + date + ") >>");
  for (std::size_t f = 0; f < fonts_.size(); ++f) {
    const int first = firstFont + static_cast<int>(f) * PdfFont::objects;
    for (const std::string &one : fonts_[f]->pdfObjects(first, static_cast<int>(f))) {
      // Pushed in object order, so index n - 1 stays object n.
      offsets_.push_back(written_);
      write(one);
    }
  }

  const std::uint64_t xref = written_;
  // Entry 0 is the head of the free list, with generation 65535, so the table covers objects 0 to
  // offsets_.size().
  std::string table = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
  char entry[24];
  for (const std::uint64_t offset : offsets_) {
    // Each entry is exactly 20 bytes: a 10-digit offset, generation 0, n, and a two-byte line end.
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
    table += entry;
  }
  table += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
  write(table);
  // The last partial block is written only if nothing failed before. The result is the first
  // failure, or success.
  if (failed_ && !buffer_.empty())
    failed_ = out_.write(buffer_);
  buffer_.clear();
  return failed_;
}

} // namespace brisvane
