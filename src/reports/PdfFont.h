// One TrueType face embedded in a PDF file as a CID font: glyph ids are the
// CIDs (Identity-H), so glyph runs are written as they were shaped. What is
// embedded is the face's own file put together from its tables, with the
// outlines of the glyphs nobody drew left empty (ids stay as they are), so
// a fallback face with tens of thousands of glyphs costs only what is used.
#pragma once

#include <QByteArray>
#include <QRawFont>

#include <cstdint>
#include <string>
#include <vector>

namespace brisvane {

class PdfFont {
public:
  // False when the face has no TrueType outlines (a 'glyf' table) to embed.
  static bool embeddable(const QRawFont &font);

  explicit PdfFont(const QRawFont &font);

  // Glyph advances in thousandths of the em, as the /W array gives them:
  // those of the face at the size it was first drawn in.
  double advance(std::uint32_t glyph) const { return glyph < advances_.size() ? advances_[glyph] : 0; }
  void use(std::uint32_t glyph) {
    if (glyph < used_.size())
      used_[glyph] = 1;
  }

  // The objects of the font, numbered from `firstObject` on, one string
  // each; the Type0 font is the first of them. `objects` is how many.
  static constexpr int objects = 5;
  std::vector<std::string> pdfObjects(int firstObject, int index) const;

private:
  QByteArray subsetFile() const;
  std::string widths() const;
  std::string toUnicode() const;

  QRawFont font_;
  std::vector<double> advances_;
  std::vector<std::uint8_t> used_;
  int unitsPerEm_ = 1000;
  int bbox_[4] = {0, 0, 0, 0};
  int ascent_ = 0, descent_ = 0, capHeight_ = 0;
  bool italic_ = false, fixedPitch_ = false;
};

} // namespace brisvane
