/*
 * Writes a comparison as an HTML page: a style block chosen by the grid-line setting, a bold
 * heading line with the listing's settings and the current time, then one table. The table's first
 * row holds the two roots, and each further row holds each side's name, size, date, time and
 * attribute cells. Every piece of listing text goes through appendHtmlText, which escapes markup
 * characters and replaces bytes that are not valid UTF-8. HtmlRowWriter works out each mark's
 * colour texts once and then builds rows for the ranges of row indexes that writeRowsInOrder hands
 * out. htmlText collects the page in memory, and exportHtmlFile writes it to a file.
 */
#include "reports/HtmlExport.h"

#include "reports/OrderedChunks.h"
#include "reports/ReportFile.h"

namespace brisvane {

namespace {

// Length of the valid UTF-8 sequence at text[i], or 0 when the byte there
// does not start one (overlong forms, surrogates and values past U+10FFFF
// are not valid).
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF; // range of the second byte
  // C0 and C1 could only start overlong two-byte forms, so two-byte sequences start at C2, and
  // leads from F5 up would pass U+10FFFF.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    // E0 needs a second byte of at least A0 to refuse overlong forms, and ED caps it at 9F so the
    // surrogates U+D800 to U+DFFF are refused.
    if (b0 == 0xE0)
      low = 0xA0;
    else if (b0 == 0xED)
      high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    // F0 needs a second byte of at least 90 to refuse overlong forms, and F4 caps it at 8F so no
    // value passes U+10FFFF.
    if (b0 == 0xF0)
      low = 0x90;
    else if (b0 == 0xF4)
      high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid, so only its lead byte is replaced
  // and scanning goes on after it.
  if (i + length > text.size())
    return 0;
  if (byte(i + 1) < low || byte(i + 1) > high)
    return 0;
  // Third and fourth bytes need only be continuation bytes, 80 to BF. For example, E2 82 AC passes
  // with length 3.
  for (std::size_t k = 2; k < length; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
      return 0;
  return length;
}

// These bytes cannot be copied unchecked: the four markup characters always change, and a
// non-ASCII byte must first prove to start a valid sequence.
bool needsWork(unsigned char c) { return c == '&' || c == '<' || c == '>' || c == '"' || c >= 0x80; }

constexpr std::string_view kSpaces6 = "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
// Five empty cells stand for a side without a file, the first at the name cell's 30% width, so
// both halves keep their five columns.
constexpr std::string_view kEmptyHalf = "<TD WIDTH=30%>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>";

struct CellColours {
  std::string background; // empty for the white background
  std::string text;       // empty for black text
};

// A cell's colour texts, worked out once before writing.
CellColours cellColours(std::uint32_t foreground, std::uint32_t background) {
  CellColours c;
  // White background and black text are left empty so that no attribute is written for them.
  if (background != kWhite)
    c.background = colourText(background);
  if (foreground != kBlack)
    c.text = colourText(foreground);
  return c;
}

enum class CellKind { Size, Date, Time };

// Writes table rows of ten cells, five per side, with the colours of the three marks resolved once
// at construction.
class HtmlRowWriter {
public:
  explicit HtmlRowWriter(const DifferenceColours &c)
      : size_(cellColours(c.sizeF, c.sizeB)), newer_(cellColours(c.newerF, c.newerB)),
        older_(cellColours(c.olderF, c.olderB)) {}

  // Sizes are right aligned and dates are indented by two spaces. BGCOLOR and FONT are added only
  // when the mark has a non-default colour, and an unmarked cell gets neither.
  void cell(std::string &out, CellKind kind, CellMark mark, const std::string &text) const {
    // Any other mark, such as None, leaves colours null and the cell plain.
    const CellColours *colours = mark == CellMark::Size    ? &size_
                                 : mark == CellMark::Newer ? &newer_
                                 : mark == CellMark::Older ? &older_
                                                           : nullptr;
    out += kind == CellKind::Size ? "<TD ALIGN=RIGHT" : "<TD";
    if (colours && !colours->background.empty()) {
      out += " BGCOLOR=";
      out += colours->background;
    }
    out += '>';
    if (kind == CellKind::Date)
      out += "&nbsp;&nbsp;";
    if (colours && !colours->text.empty()) {
      out += "<FONT COLOR=";
      out += colours->text;
      out += '>';
      appendHtmlText(out, text);
      out += "</FONT>";
    } else {
      appendHtmlText(out, text);
    }
    out += "</TD>";
  }

  void row(std::string &out, const ReportRow &row) const {
    const SideCellMarks lm = cellMarks(row.marks, Side::Left), rm = cellMarks(row.marks, Side::Right);
    // A side whose name is empty counts as absent and becomes the five empty cells, so every row
    // still has ten columns.
    if (!row.left.name.empty()) {
      out += "<TR><TD WIDTH=30%>";
      appendHtmlText(out, row.left.name);
      out += "</TD>\r\n";
      cell(out, CellKind::Size, lm.size, row.left.size);
      out += "\r\n";
      sideTail(out, row.left, lm);
      out += "<TD>";
      appendHtmlText(out, row.left.attr);
      out += "&nbsp;&nbsp;</TD>\r\n";
    } else {
      out += "<TR>";
      out += kEmptyHalf;
      out += "\r\n";
    }
    if (!row.right.name.empty()) {
      out += "<TD WIDTH=30%>";
      appendHtmlText(out, row.right.name);
      out += "</TD>";
      cell(out, CellKind::Size, rm.size, row.right.size);
      out += "\r\n";
      sideTail(out, row.right, rm);
      out += "<TD>";
      appendHtmlText(out, row.right.attr);
      out += "</TD></TR>\r\n";
    } else {
      out += kEmptyHalf;
      out += "</TR>\r\n";
    }
  }

private:
  // Writes the date and time cells that both sides share, each followed by a line break.
  void sideTail(std::string &out, const ReportSide &side, const SideCellMarks &marks) const {
    cell(out, CellKind::Date, marks.date, side.date);
    out += "\r\n";
    cell(out, CellKind::Time, marks.time, side.time);
    out += "\r\n";
  }

  CellColours size_, newer_, older_;
};

} // namespace

// Copies runs of bytes that need no change with one append each, then emits the replacement for
// the byte that stopped the run. For example, "a<b" appends "a", then "&lt;", then the tail "b".
void appendHtmlText(std::string &out, std::string_view text) {
  std::size_t plain = 0; // start of the bytes not yet copied
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!needsWork(c)) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      // A valid multi-byte sequence is skipped whole and stays in the pending plain run.
      if (const std::size_t n = utf8SequenceLength(text, i)) {
        i += n;
        continue;
      }
    }
    out.append(text.substr(plain, i - plain));
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    default: out += "\xEF\xBF\xBD"; break; // U+FFFD for a byte that is not UTF-8
    }
    // Only the offending byte is replaced, and scanning resumes right after it: C3 followed by 41
    // gives U+FFFD then "A".
    plain = ++i;
  }
  out.append(text.substr(plain));
}

// Escaped text goes straight into out's byte string while markup goes through <<, so both land in
// writing order. The result is false when the rows or the final pacing fail, and the page then
// lacks its closing tags.
bool writeHtml(ReportOutput &out, const HtmlExportInput &in) {
  const DisplayFormat &f = in.format;
  std::string &bytes = out.bytes();
  out << "<HTML>\r\n<HEAD>\r\n"
         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\r\n"
         "<TITLE>Brisvane Listing</TITLE>\r\n<STYLE TYPE=\"text/css\">\r\n";
  // Without grid lines cells only align to the top; with them, collapsed thin solid borders draw
  // the grid.
  if (in.hideGridLines)
    out << "TD {vertical-align: top}\r\n";
  else
    out << "TABLE {border-collapse: collapse}\r\n"
           "TD {vertical-align: top; border-style: solid; border-width: thin}\r\n";
  out << "</STYLE>\r\n</HEAD>\r\n<BODY>\r\n";

  out << "<B>File Specs: ";
  appendHtmlText(bytes, in.filespecText);
  if (!in.excludeText.empty()) {
    out << kSpaces6 << "Exclude: ";
    appendHtmlText(bytes, in.excludeText);
  }
  out << kSpaces6 << "Filter: ";
  appendHtmlText(bytes, in.filterText);
  out << kSpaces6 << "Sort: ";
  appendHtmlText(bytes, in.sortText);
  out << kSpaces6;
  appendHtmlText(bytes, formatDateTime(f.datePattern + " h:mmam/pm", in.now, f));
  out << "</B><P>\r\n";

  out << (in.hideGridLines ? "<TABLE WIDTH=90% CELLPADDING=1 BORDER=0>\r\n" : "<TABLE WIDTH=90% CELLPADDING=3>\r\n");
  // With grid lines hidden, a rule under each root heading separates it from the rows.
  const char *rootEnd = in.hideGridLines ? "</B><HR></TD>" : "</B></TD>";
  out << "<TR><TD COLSPAN=5><B>";
  appendHtmlText(bytes, in.leftRoot);
  out << rootEnd << "<TD COLSPAN=5><B>";
  appendHtmlText(bytes, in.rightRoot);
  out << rootEnd << "</TR>\r\n";

  const HtmlRowWriter writer(in.colours);
  // Each range reads its rows through its own ReportRowReader, and a row the reader cannot give is
  // skipped. Progress still counts the whole range.
  const bool written = writeRowsInOrder(out, in.grid->rowCount(), [&](std::size_t begin, std::size_t end, std::string &chunk) {
    const ReportRowReader rows(*in.grid, f);
    ReportRow row;
    for (std::size_t r = begin; r < end; ++r)
      if (rows.read(r, row))
        writer.row(chunk, row);
    if (in.progress)
      in.progress->addRows(end - begin);
  });
  if (!written)
    return false;
  out << "</TABLE>\r\n</BODY>\r\n</HTML>\r\n";
  return out.pace();
}

std::string htmlText(const HtmlExportInput &input) {
  std::string page;
  // The sink appends each block to page and always accepts it, so the page holds all that
  // writeHtml produced.
  ReportOutput out([&](std::string_view block) {
    page.append(block);
    return true;
  });
  writeHtml(out, input);
  out.finish();
  return page;
}

Result<void> exportHtmlFile(const std::string &path, const HtmlExportInput &input) {
  // exportReportFile supplies the output and the progress, and it receives writeHtml's result.
  return exportReportFile(path, [&](ReportOutput &out) { return writeHtml(out, input); }, input.progress);
}

} // namespace brisvane
