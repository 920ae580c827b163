/*
 * Turns one TrueType face, as Qt reads it, into the PDF objects of an embedded CID font. The
 * constructor reads metrics from the face's tables, scaled to 1000 units per em, then replaces the
 * advances with those layout used at the font's size. used_ marks which glyphs go into the output,
 * and glyph 0 is always marked. pdfObjects then builds the font dictionaries, a width array, a
 * subset font file holding the marked glyphs and their composite parts, and a ToUnicode map, so it
 * has to be called after the last glyph is marked. Glyph ids stay unchanged throughout, so the
 * pages' two-byte codes are glyph ids.
 */
#include "reports/PdfFont.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

namespace brisvane {

namespace {

// Returns 0 outside the table, so a missing or short table reads as zero fields.
std::uint32_t be16(const QByteArray &b, qsizetype at) {
  if (at < 0 || at + 2 > b.size())
    return 0;
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at]) << 8 | static_cast<unsigned char>(b[at + 1]));
}
std::uint32_t be32(const QByteArray &b, qsizetype at) { return be16(b, at) << 16 | be16(b, at + 2); }
// Reinterprets the 16 bits as a two's-complement value.
int signed16(const QByteArray &b, qsizetype at) { return static_cast<std::int16_t>(be16(b, at)); }

// Appends in big-endian order.
void put16(QByteArray &b, std::uint32_t v) {
  b.append(static_cast<char>(v >> 8 & 0xFF));
  b.append(static_cast<char>(v & 0xFF));
}
void put32(QByteArray &b, std::uint32_t v) {
  put16(b, v >> 16);
  put16(b, v & 0xFFFF);
}

// Packs a four-character tag into a number, so ordering by the number orders the tags by their
// bytes.
std::uint32_t tag(const char *t) {
  return static_cast<std::uint32_t>(t[0]) << 24 | static_cast<std::uint32_t>(t[1]) << 16 |
         static_cast<std::uint32_t>(t[2]) << 8 | static_cast<std::uint32_t>(t[3]);
}

// Four decimals with trailing zeros and the point trimmed: 556.0000 gives 556 and 0.5000 gives
// 0.5. -0.00001 prints as -0.0000, trims to -0, and is returned as 0.
std::string number(double v) {
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%.4f", v);
  std::string s(text, static_cast<std::size_t>(n));
  while (!s.empty() && s.back() == '0')
    s.pop_back();
  if (!s.empty() && s.back() == '.')
    s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string hex4(std::uint32_t v) {
  char text[9];
  std::snprintf(text, sizeof text, "%04X", v);
  return text;
}

// A UTF-16BE hex string of one code point.
std::string utf16Hex(char32_t c) {
  if (c < 0x10000)
    return hex4(c);
  // Surrogate pair: for U+1F600, v is F600, which gives D800 + 3D = D83D and DC00 + 200 = DE00.
  const char32_t v = c - 0x10000;
  return hex4(0xD800 + (v >> 10)) + hex4(0xDC00 + (v & 0x3FF));
}

std::string deflated(const QByteArray &data) {
  // Compresses at level 6 in one call into a buffer of compressBound size; on an error the result
  // is empty.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                static_cast<uLong>(data.size()), 6) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

std::string streamObject(int object, const std::string &dict, const std::string &data) {
  // /Length is the byte count of data as given, which is after any compression.
  return std::to_string(object) + " 0 obj\n<<" + dict + " /Length " + std::to_string(data.size()) + ">>\nstream\n" +
         data + "\nendstream\nendobj\n";
}

// A PDF name of the face: its family and style without spaces.
std::string postScriptName(const QRawFont &font) {
  std::string name;
  // Keeps printable ASCII except space and the PDF delimiters. Family "My Face" with style "Bold"
  // gives MyFace-Bold, and a name with nothing left becomes Font.
  for (const QChar c : font.familyName() + QLatin1Char('-') + font.styleName())
    if (c.unicode() > 0x20 && c.unicode() < 0x7F && !QStringLiteral("()<>[]{}/%#").contains(c))
      name += static_cast<char>(c.unicode());
  return name.empty() ? "Font" : name;
}

} // namespace

bool PdfFont::embeddable(const QRawFont &font) {
  // Only faces with TrueType outlines in 'glyf' and 'loca' qualify, because the subset is cut from
  // those tables.
  return font.isValid() && !font.fontTable("glyf").isEmpty() && !font.fontTable("loca").isEmpty() &&
         !font.fontTable("head").isEmpty() && !font.fontTable("maxp").isEmpty();
}

PdfFont::PdfFont(const QRawFont &font) : font_(font) {
  const QByteArray head = font.fontTable("head"), hhea = font.fontTable("hhea"), hmtx = font.fontTable("hmtx"),
                   maxp = font.fontTable("maxp"), os2 = font.fontTable("OS/2"), post = font.fontTable("post");
  // unitsPerEm is at offset 18 of 'head' and is kept at least 1. With 2048 units per em, an
  // advance of 1229 becomes about 600.1 thousandths of an em.
  unitsPerEm_ = std::max<int>(1, static_cast<int>(be16(head, 18)));
  const double scale = 1000.0 / unitsPerEm_;
  // The bounding box xMin, yMin, xMax and yMax at offsets 36 to 42, truncated toward zero after
  // scaling.
  for (int i = 0; i < 4; ++i)
    bbox_[i] = static_cast<int>(signed16(head, 36 + 2 * i) * scale);
  ascent_ = static_cast<int>(signed16(hhea, 4) * scale);
  descent_ = static_cast<int>(signed16(hhea, 6) * scale);
  // sCapHeight exists only from 'OS/2' version 2 onwards; older or missing tables fall back to the
  // ascent.
  capHeight_ = be16(os2, 0) >= 2 ? static_cast<int>(signed16(os2, 88) * scale) : ascent_;
  // Italic when the integer half of the italic angle in 'post' is nonzero. Fixed pitch comes from
  // the isFixedPitch field at offset 12.
  italic_ = signed16(post, 4) != 0;
  fixedPitch_ = be32(post, 12) != 0;

  // numGlyphs comes from 'maxp' and numberOfHMetrics from 'hhea', the latter kept at least 1.
  // Glyphs past the last metric reuse its advance, as 'hmtx' stores them.
  const std::uint32_t glyphs = be16(maxp, 4), metrics = std::max<std::uint32_t>(1, be16(hhea, 34));
  advances_.resize(glyphs);
  used_.assign(glyphs, 0);
  for (std::uint32_t g = 0; g < glyphs; ++g)
    advances_[g] = be16(hmtx, 4 * std::min(g, metrics - 1)) * scale;
  // The advances layout gave the glyphs at this size (in 64ths of a device
  // unit), so that runs need numbers in their TJ arrays only for kerning.
  QList<quint32> all(static_cast<qsizetype>(glyphs));
  for (std::uint32_t g = 0; g < glyphs; ++g)
    all[g] = g;
  const QList<QPointF> laidOut = font.advancesForGlyphIndexes(all);
  // The advances are rounded to four decimals, as number() writes them into /W, so the pen that
  // PdfDocument keeps while placing glyphs agrees with the viewer's. At pixel size 40, a 24-unit
  // advance becomes 600.
  if (laidOut.size() == all.size() && font.pixelSize() > 0)
    for (std::uint32_t g = 0; g < glyphs; ++g)
      advances_[g] = std::round(laidOut[g].x() * 1000 / font.pixelSize() * 1e4) / 1e4; // as /W writes it
  // This keeps glyph 0 in every subset and in the width array.
  if (!used_.empty())
    used_[0] = 1; // .notdef
}

// The face's tables that draw glyphs, with 'glyf' and 'loca' cut down to
// the used glyphs and the parts of composite glyphs.
QByteArray PdfFont::subsetFile() const {
  const QByteArray glyf = font_.fontTable("glyf"), loca = font_.fontTable("loca");
  QByteArray head = font_.fontTable("head");
  // indexToLocFormat: short 'loca' entries store half the offset, hence 2 * be16.
  const bool longOffsets = be16(head, 50) != 0;
  auto offset = [&](std::uint32_t g) { return longOffsets ? be32(loca, 4 * g) : 2 * be16(loca, 2 * g); };

  // Starts from the used glyphs and adds the components of composites until none are new; each
  // glyph is pushed only once.
  std::vector<std::uint8_t> keep = used_;
  std::vector<std::uint32_t> pending;
  for (std::uint32_t g = 0; g < keep.size(); ++g)
    if (keep[g])
      pending.push_back(g);
  while (!pending.empty()) { // the parts of composite glyphs
    const std::uint32_t g = pending.back();
    pending.pop_back();
    const std::uint32_t start = offset(g), end = offset(g + 1);
    // Empty glyphs and simple ones, whose contour count is not negative, have no parts.
    if (end <= start || signed16(glyf, start) >= 0)
      continue;
    // Components begin after the 10-byte glyph header, and each starts with flags and a glyph
    // index.
    qsizetype at = start + 10;
    for (;;) {
      const std::uint32_t flags = be16(glyf, at), part = be16(glyf, at + 2);
      if (part < keep.size() && !keep[part]) {
        keep[part] = 1;
        pending.push_back(part);
      }
      // Skips the arguments (4 bytes with ARG_1_AND_2_ARE_WORDS, else 2) and the transform (2
      // bytes for one scale, 4 for x and y scales, 8 for a 2x2). The loop stops when
      // MORE_COMPONENTS is clear or the glyph's end is reached.
      at += 4 + ((flags & 0x1) ? 4 : 2) + ((flags & 0x8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0);
      if (!(flags & 0x20) || at >= end)
        break;
    }
  }

  QByteArray newGlyf, newLoca;
  // Every glyph id gets a 'loca' entry, with unused ones zero-length, so the ids stay the same as
  // in the full face; each kept glyph is padded to 4 bytes.
  for (std::uint32_t g = 0; g < keep.size(); ++g) {
    put32(newLoca, static_cast<std::uint32_t>(newGlyf.size()));
    const std::uint32_t start = offset(g), end = offset(g + 1);
    if (keep[g] && end > start && end <= static_cast<std::uint32_t>(glyf.size())) {
      newGlyf.append(glyf.constData() + start, end - start);
      while (newGlyf.size() % 4)
        newGlyf.append('\0');
    }
  }
  put32(newLoca, static_cast<std::uint32_t>(newGlyf.size()));
  // The new 'loca' always uses long offsets, so indexToLocFormat is set to 1.
  head[50] = 0; // long offsets
  head[51] = 1;
  head[8] = head[9] = head[10] = head[11] = 0; // the file's checksum adjustment

  std::map<std::uint32_t, QByteArray> tables; // in tag order, as the directory wants
  // Hinting and metric tables are copied whole when present. No 'cmap' is carried, because glyphs
  // are addressed by id.
  for (const char *name : {"cvt ", "fpgm", "hhea", "hmtx", "maxp", "prep", "OS/2"}) {
    const QByteArray table = font_.fontTable(name);
    if (!table.isEmpty())
      tables[tag(name)] = table;
  }
  // Glyph names are not needed to draw: a 'post' table without them.
  QByteArray post = font_.fontTable("post").left(32);
  // Keeps the 32-byte header with its version set to 3.0, a version that carries no glyph names.
  if (post.size() == 32) {
    post[0] = 0, post[1] = 3, post[2] = 0, post[3] = 0;
    tables[tag("post")] = post;
  }
  tables[tag("head")] = head;
  tables[tag("glyf")] = newGlyf;
  tables[tag("loca")] = newLoca;

  const auto count = static_cast<std::uint32_t>(tables.size());
  // Finds the largest power of two not above the table count: for 10 tables, power is 8 and log2
  // is 3, giving searchRange 128 and rangeShift 32.
  std::uint32_t power = 1, log2 = 0;
  while (power * 2 <= count)
    power *= 2, ++log2;
  QByteArray file;
  put32(file, 0x00010000);
  put16(file, count);
  put16(file, power * 16);
  put16(file, log2);
  put16(file, count * 16 - power * 16);
  // Table data begins after the 12-byte header and 16 bytes per directory entry, and each table
  // starts on a 4-byte boundary.
  std::uint32_t at = 12 + 16 * count;
  for (const auto &[name, table] : tables) {
    std::uint32_t sum = 0;
    QByteArray padded = table;
    while (padded.size() % 4)
      padded.append('\0');
    // The checksum is the sum of big-endian 32-bit words over the zero-padded table, wrapping on
    // overflow.
    for (qsizetype i = 0; i < padded.size(); i += 4)
      sum += be32(padded, i);
    put32(file, name);
    put32(file, sum);
    put32(file, at);
    // The directory records the unpadded length.
    put32(file, static_cast<std::uint32_t>(table.size()));
    at += static_cast<std::uint32_t>(padded.size());
  }
  for (const auto &[name, table] : tables) {
    file.append(table);
    while (file.size() % 4)
      file.append('\0');
  }
  return file;
}

// The advances of the used glyphs, runs of neighbouring ids together.
std::string PdfFont::widths() const {
  std::string w = "[";
  // Used glyphs 3, 4, 5 and 9 give [3 [a b c] 9 [d] ]: each run is its first id followed by
  // consecutive widths, and the run's last space is replaced by its ].
  for (std::uint32_t g = 0; g < used_.size();) {
    if (!used_[g]) {
      ++g;
      continue;
    }
    w += std::to_string(g) + " [";
    for (; g < used_.size() && used_[g]; ++g)
      w += number(advances_[g]) + ' ';
    w.back() = ']';
    w += ' ';
  }
  return w + ']';
}

// Each used glyph maps back to the lowest character the face maps to it
// (a ligature's glyph to its ligature character), so text can be copied
// and searched.
std::string PdfFont::toUnicode() const {
  // text[g] holds the character found for glyph g, and stays 0 while none is found.
  std::vector<char32_t> text(used_.size(), 0);
  constexpr char32_t kLast = 0x2FFFF; // the basic, supplementary and ideographic planes
  constexpr char32_t kBlock = 0x1000;
  std::array<QChar, 2 * kBlock> chars;
  std::array<char32_t, 2 * kBlock> codes;
  std::array<quint32, 2 * kBlock> glyphs;
  // Code points up to 0x2FFFF are asked in blocks of 4096, skipping surrogates. The arrays hold
  // twice a block because a supplementary character takes two QChars.
  for (char32_t first = 0; first <= kLast; first += kBlock) {
    int n = 0;
    for (char32_t c = first; c < first + kBlock; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF)
        continue;
      if (c < 0x10000) {
        chars[static_cast<std::size_t>(n)] = QChar(static_cast<char16_t>(c));
      } else {
        chars[static_cast<std::size_t>(n)] = QChar(QChar::highSurrogate(c));
        chars[static_cast<std::size_t>(n) + 1] = QChar(QChar::lowSurrogate(c));
      }
      codes[static_cast<std::size_t>(n)] = c;
      n += c < 0x10000 ? 1 : 2;
    }
    // found starts at the capacity of glyphs and comes back as the number of indexes written.
    int found = static_cast<int>(glyphs.size());
    if (!font_.glyphIndexesForChars(chars.data(), n, glyphs.data(), &found))
      continue;
    // Glyph indexes come one per character, a surrogate pair giving one.
    for (int i = 0, k = 0; i < n && k < found; ++k) {
      const char32_t c = codes[static_cast<std::size_t>(i)];
      const quint32 g = glyphs[static_cast<std::size_t>(k)];
      // Blocks go up in code point, so the first character kept for a glyph is its lowest. Glyph 0
      // and unused glyphs get no entry.
      if (g != 0 && g < text.size() && used_[g] && text[g] == 0)
        text[g] = c;
      i += c < 0x10000 ? 1 : 2;
    }
  }
  std::string map;
  std::vector<std::string> entries;
  for (std::uint32_t g = 1; g < text.size(); ++g)
    if (text[g])
      entries.push_back('<' + hex4(g) + "> <" + utf16Hex(text[g]) + ">\n");
  // Writes at most 100 mappings per bfchar block, the most the CMap format allows in one.
  for (std::size_t i = 0; i < entries.size(); i += 100) {
    const std::size_t n = std::min<std::size_t>(100, entries.size() - i);
    map += std::to_string(n) + " beginbfchar\n";
    for (std::size_t k = i; k < i + n; ++k)
      map += entries[k];
    map += "endbfchar\n";
  }
  // The codespace is two-byte codes, the same as the Identity-H codes in the page content.
  return "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
         "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
         "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
         "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n" +
         map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
}

std::vector<std::string> PdfFont::pdfObjects(int firstObject, int index) const {
  const int type0 = firstObject, cid = firstObject + 1, descriptor = firstObject + 2, file = firstObject + 3,
            cmap = firstObject + 4;
  // The subset tag is built from the font's index in base 26 over the last four letters: index 0
  // gives BVAAAA, 1 gives BVAAAB and 27 gives BVAABB.
  std::string subsetTag = "BVAAAA+";
  for (int i = 5, n = index; i >= 2; --i, n /= 26)
    subsetTag[static_cast<std::size_t>(i)] = static_cast<char>('A' + n % 26);
  const std::string name = '/' + subsetTag + postScriptName(font_);
  auto ref = [](int object) { return ' ' + std::to_string(object) + " 0 R"; };
  std::vector<std::string> out;
  // With Identity-H, each two-byte code is a CID, and /CIDToGIDMap /Identity below makes that CID
  // the glyph id.
  out.push_back(std::to_string(type0) + " 0 obj\n<< /Type /Font /Subtype /Type0 /BaseFont " + name +
                " /Encoding /Identity-H /DescendantFonts [" + ref(cid) + "] /ToUnicode" + ref(cmap) + " >>\nendobj\n");
  // /DW 0 gives unlisted glyphs no width; /W lists only the used glyphs.
  out.push_back(std::to_string(cid) + " 0 obj\n<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
                " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor" +
                ref(descriptor) + " /CIDToGIDMap /Identity /DW 0 /W " + widths() + " >>\nendobj\n");
  // The symbolic flag is always set, with fixed pitch and italic added from the face. ItalicAngle
  // and StemV are written as fixed values.
  const int flags = 4 /* symbolic */ | (fixedPitch_ ? 1 : 0) | (italic_ ? 64 : 0);
  out.push_back(std::to_string(descriptor) + " 0 obj\n<< /Type /FontDescriptor /FontName " + name + " /Flags " +
                std::to_string(flags) + " /FontBBox [" + std::to_string(bbox_[0]) + ' ' + std::to_string(bbox_[1]) +
                ' ' + std::to_string(bbox_[2]) + ' ' + std::to_string(bbox_[3]) + "] /ItalicAngle 0 /Ascent " +
                std::to_string(ascent_) + " /Descent " + std::to_string(descent_) + " /CapHeight " +
                std::to_string(capHeight_) + " /StemV 80 /FontFile2" + ref(file) + " >>\nendobj\n");
  // /Length1 is the uncompressed subset size, while the stream carries the subset deflated.
  const QByteArray subset = subsetFile();
  out.push_back(
      streamObject(file, " /Filter /FlateDecode /Length1 " + std::to_string(subset.size()), deflated(subset)));
  // The ToUnicode map is deflated in the same way as the font file.
  const std::string cmapText = toUnicode();
  out.push_back(streamObject(cmap, " /Filter /FlateDecode",
                             deflated(QByteArray(cmapText.data(), static_cast<qsizetype>(cmapText.size())))));
  return out;
}

} // namespace brisvane
