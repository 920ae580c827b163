// The HTML page: fixed markup, the cell forms of marked and unmarked cells,
// the grid-line variants, escaping of outside text and invalid UTF-8.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "reports/HtmlExport.h"
#include "support/GridBuilder.h"
#include "support/TempTree.h"

using namespace brisvane;
using testsupport::FakeFile;

namespace {

// Fills every heading text with fixed values so the expected pages can spell them out; the clock
// 2024-03-07 15:04:00 shows in the heading as "03/07/24 3:04pm". The grid is held by address, so
// it must outlive the returned input.
HtmlExportInput inputFor(const ComparisonGrid &grid) {
  HtmlExportInput in;
  in.grid = &grid;
  in.filespecText = "*.*";
  in.filterText = "All Files";
  in.sortText = "Original Order";
  in.leftRoot = "/data/left/";
  in.rightRoot = "/data/right/";
  in.now = LocalDateTime{2024, 3, 7, 15, 4, 0};
  return in;
}

// Cuts the page at each CR LF and drops the separators. Text after the last CR LF is not returned,
// so "a\r\nb" gives {"a"} and leaves start at 3, not 4.
std::vector<std::string> linesOf(const std::string &page) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = page.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(page.substr(start, end - start));
  // Catches a page whose last line lacks CR LF, which the loop above would otherwise silently
  // drop.
  EXPECT_EQ(start, page.size()) << "the page ends with CR LF";
  return lines;
}

// The lines of the data rows: between the folder row and "</TABLE>".
std::vector<std::string> rowLines(const std::string &page) {
  // Collects the lines after the folder-name row up to, but not including, "</TABLE>". The flag is
  // set after the push, so the folder row itself is left out.
  std::vector<std::string> lines = linesOf(page);
  std::vector<std::string> rows;
  bool inRows = false;
  for (const std::string &line : lines) {
    if (line == "</TABLE>")
      break;
    if (inRows)
      rows.push_back(line);
    // An rfind that starts at position 0 can only match there, so this is a prefix test.
    if (line.rfind("<TR><TD COLSPAN=5>", 0) == 0)
      inRows = true;
  }
  return rows;
}

// Time keys written as date and time digits: kTen shows as 01/01/24 10:00:00am, kNine as an hour
// earlier on the same day, and kDayBefore as 12/31/23 10:00:00am.
const long long kTen = 20240101100000, kNine = 20240101090000, kDayBefore = 20231231100000;

} // namespace

// An empty grid still gets the whole page. The two variants differ only in the style rules, the
// table attributes and the <HR> under each folder name.
TEST(HtmlExport, EmptyGridPagesWithAndWithoutGridLines) {
  auto grid = testsupport::buildGrid({});
  grid.applyDisplayFilter(DisplayFilter::AllFiles); // the grid keeps one empty row
  // The lines both variants share, before the style rules that differ.
  const std::vector<std::string> head = {
      "<HTML>", "<HEAD>", "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">",
      "<TITLE>Brisvane Listing</TITLE>", "<STYLE TYPE=\"text/css\">"};
  // Six &nbsp; separate the heading items, and the heading ends with the date and time taken from
  // now.
  const std::string heading = "<B>File Specs: *.*&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Filter: All Files"
                              "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Sort: Original Order"
                              "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;03/07/24 3:04pm</B><P>";
  // With grid lines: collapsed borders, thin solid cell borders and CELLPADDING=3.
  std::vector<std::string> lined = head;
  lined.insert(lined.end(), {"TABLE {border-collapse: collapse}",
                             "TD {vertical-align: top; border-style: solid; border-width: thin}", "</STYLE>",
                             "</HEAD>", "<BODY>", heading, "<TABLE WIDTH=90% CELLPADDING=3>",
                             "<TR><TD COLSPAN=5><B>/data/left/</B></TD><TD COLSPAN=5><B>/data/right/</B></TD></TR>",
                             "</TABLE>", "</BODY>", "</HTML>"});
  // Without grid lines: no borders, CELLPADDING=1 BORDER=0, and an <HR> under each folder name
  // instead.
  std::vector<std::string> bare = head;
  bare.insert(bare.end(), {"TD {vertical-align: top}", "</STYLE>", "</HEAD>", "<BODY>", heading,
                           "<TABLE WIDTH=90% CELLPADDING=1 BORDER=0>",
                           "<TR><TD COLSPAN=5><B>/data/left/</B><HR></TD><TD COLSPAN=5><B>/data/right/</B><HR></TD></TR>",
                           "</TABLE>", "</BODY>", "</HTML>"});
  HtmlExportInput in = inputFor(grid);
  EXPECT_EQ(linesOf(htmlText(in)), lined);
  // Only this flag changes between the two pages, so any difference comes from it.
  in.hideGridLines = true;
  EXPECT_EQ(linesOf(htmlText(in)), bare);
}

// One traced case: a label for the failure trace, the files from which the grid is built, the
// colours to use and the expected data-row lines.
struct RowCase {
  const char *what;
  std::vector<FakeFile> files;
  DifferenceColours colours;
  std::vector<std::string> lines;
};

TEST(HtmlExport, RowLinesAndCellForms) {
  DifferenceColours blackOnYellow; // size text black, background yellow; newer on light grey
  blackOnYellow.sizeF = 0x000000;
  blackOnYellow.sizeB = 0x00FFFF;
  blackOnYellow.newerB = 0xC0C0C0;
  // Left cells carry a fifth cell with the attribute letters, such as "r" for 0x01; the right side
  // ends with an empty cell. A colour value is written with its low byte first, so 0x00FFFF
  // becomes #FFFF00. With default colours the older time is blue and the newer one red. A side
  // with no file becomes five &nbsp; cells, so one-sided files take separate rows.
  const std::vector<RowCase> cases = {
      {"default colours, sizes differ, equal keys: only the size cells are coloured",
       {{1, "a.txt", 1234, kTen}, {2, "A.TXT", 1235, kTen}},
       {},
       {"<TR><TD WIDTH=30%>a.txt</TD>", "<TD ALIGN=RIGHT><FONT COLOR=#008000>1,234</FONT></TD>",
        "<TD>&nbsp;&nbsp;01/01/24</TD>", "<TD>10:00:00am</TD>", "<TD>&nbsp;&nbsp;</TD>",
        "<TD WIDTH=30%>A.TXT</TD><TD ALIGN=RIGHT><FONT COLOR=#008000>1,235</FONT></TD>",
        "<TD>&nbsp;&nbsp;01/01/24</TD>", "<TD>10:00:00am</TD>", "<TD></TD></TR>"}},
      {"black text is bare, a coloured background is written",
       {{1, "a", 1, kTen}, {2, "a", 2, kTen}},
       blackOnYellow,
       {"<TR><TD WIDTH=30%>a</TD>", "<TD ALIGN=RIGHT BGCOLOR=#FFFF00>1</TD>", "<TD>&nbsp;&nbsp;01/01/24</TD>",
        "<TD>10:00:00am</TD>", "<TD>&nbsp;&nbsp;</TD>", "<TD WIDTH=30%>a</TD><TD ALIGN=RIGHT BGCOLOR=#FFFF00>2</TD>",
        "<TD>&nbsp;&nbsp;01/01/24</TD>", "<TD>10:00:00am</TD>", "<TD></TD></TR>"}},
      {"left newer, same date, times differ: only the time cells",
       {{1, "t", 5, kTen, 0x01}, {2, "t", 5, kNine}},
       {},
       {"<TR><TD WIDTH=30%>t</TD>", "<TD ALIGN=RIGHT>5</TD>", "<TD>&nbsp;&nbsp;01/01/24</TD>",
        "<TD><FONT COLOR=#FF0000>10:00:00am</FONT></TD>", "<TD>r&nbsp;&nbsp;</TD>",
        "<TD WIDTH=30%>t</TD><TD ALIGN=RIGHT>5</TD>", "<TD>&nbsp;&nbsp;01/01/24</TD>",
        "<TD><FONT COLOR=#0000FF>9:00:00am</FONT></TD>", "<TD></TD></TR>"}},
      {"right newer on another day: dates with the newer background, times equal",
       {{1, "d", 5, kDayBefore}, {2, "d", 5, kTen}},
       blackOnYellow,
       {"<TR><TD WIDTH=30%>d</TD>", "<TD ALIGN=RIGHT>5</TD>", "<TD>&nbsp;&nbsp;<FONT COLOR=#0000FF>12/31/23</FONT></TD>",
        "<TD>10:00:00am</TD>", "<TD>&nbsp;&nbsp;</TD>", "<TD WIDTH=30%>d</TD><TD ALIGN=RIGHT>5</TD>",
        "<TD BGCOLOR=#C0C0C0>&nbsp;&nbsp;<FONT COLOR=#FF0000>01/01/24</FONT></TD>", "<TD>10:00:00am</TD>",
        "<TD></TD></TR>"}},
      {"one-sided rows: placeholders, no marks",
       {{1, "left.only", 1, kTen}, {2, "right.only", 2, kNine}},
       {},
       {"<TR><TD WIDTH=30%>left.only</TD>", "<TD ALIGN=RIGHT>1</TD>", "<TD>&nbsp;&nbsp;01/01/24</TD>",
        "<TD>10:00:00am</TD>", "<TD>&nbsp;&nbsp;</TD>",
        "<TD WIDTH=30%>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD></TR>",
        "<TR><TD WIDTH=30%>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>",
        "<TD WIDTH=30%>right.only</TD><TD ALIGN=RIGHT>2</TD>", "<TD>&nbsp;&nbsp;01/01/24</TD>",
        "<TD>9:00:00am</TD>", "<TD></TD></TR>"}},
  };
  for (const RowCase &c : cases) {
    // Tags any failure with the case label, because the loop runs all cases in one test.
    SCOPED_TRACE(c.what);
    const auto grid = testsupport::buildGrid(c.files);
    HtmlExportInput in = inputFor(grid);
    in.colours = c.colours;
    // Only the data rows are compared; the fixed markup is checked by the empty-grid test.
    EXPECT_EQ(rowLines(htmlText(in)), c.lines);
  }
}

// The four markup characters become entities, and valid multi-byte UTF-8 passes unchanged. Each
// byte that cannot start or continue a valid sequence becomes the three-byte replacement
// character. A cut-off sequence, an overlong form and an encoded surrogate therefore give one
// replacement per byte.
TEST(HtmlExport, EscapingAndInvalidUtf8) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"plain.txt", "plain.txt"},
      {"a&b <c> \"d\".txt", "a&amp;b &lt;c&gt; &quot;d&quot;.txt"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"bad\xFF.txt", "bad\xEF\xBF\xBD.txt"},
      {"cut\xE2\x82", "cut\xEF\xBF\xBD\xEF\xBF\xBD"},            // a sequence cut short: each byte
      {"\xC0\xAF overlong", "\xEF\xBF\xBD\xEF\xBF\xBD overlong"}, // overlong '/'
      {"\xED\xA0\x80 surrogate", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD surrogate"},
  };
  for (const Case &c : cases) {
    // A fresh string each time, because appendHtmlText appends to what is already there.
    std::string out;
    appendHtmlText(out, c.in);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

// A page of hostile names read back by an HTML parser: every element is one
// the page's own markup uses, and the names come back as text.
TEST(HtmlExport, HostileNamesInjectNoMarkup) {
  // The same hostile name on both sides makes one pair row, and the last name also carries two
  // invalid bytes.
  const auto grid = testsupport::buildGrid({{1, "<script>alert(1)</script>.txt", 1, kTen},
                                            {2, "<script>alert(1)</script>.txt", 2, kNine},
                                            {1, "a&b\"><img src=x onerror=y>.txt", 3, kTen},
                                            {2, "bad\xFF\xFE<i>.txt", 4, kTen}});
  HtmlExportInput in = inputFor(grid);
  // The folder roots and heading texts are outside text too and must be escaped like the names.
  in.leftRoot = "/tmp/<b>left</b>/";
  in.rightRoot = "/tmp/</TD></TR></TABLE><h1>x/";
  in.filespecText = "<iframe>*.*";
  in.filterText = "All Files";
  in.sortText = "</B>Sort";
  testsupport::TempTree tree;
  const std::string page = tree.path("page.htm");
  // Written to a real file so that a separate process can parse it.
  ASSERT_TRUE(exportHtmlFile(page, in));

  const std::string script = tree.path("parse.py");
  // Decodes strictly and parses with Python's standard HTML parser, which turns entities back into
  // characters. It prints the sorted set of start-tag names, then True or False for each needle
  // found in the joined text.
  std::ofstream(script) << R"(import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags = set()
        self.text = []
    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
    def handle_data(self, data):
        self.text.append(data)
p = P()
p.feed(open(sys.argv[1], 'rb').read().decode('utf-8'))  # strict: the page must be valid UTF-8
print(' '.join(sorted(p.tags)))
text = ''.join(p.text)
for needle in sys.argv[2:]:
    print(needle in text)
)";
  // The needles are single-quoted for the shell. The bad name is expected with two replacement
  // characters, one for each invalid byte.
  const std::string command = "python3 " + script + " " + page +
                              " '<script>alert(1)</script>.txt' 'a&b\"><img src=x onerror=y>.txt'"
                              " 'bad\xEF\xBF\xBD\xEF\xBF\xBD<i>.txt' '/tmp/<b>left</b>/' '<iframe>*.*'";
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe))
    output += buf;
  // A nonzero exit, for example a UTF-8 decode error, fails here and shows the script's output.
  ASSERT_EQ(pclose(pipe), 0) << output;
  // Only the page's own elements appear, with no script, img, iframe, i or h1. Each of the five
  // needles comes back as plain text, so five True lines follow.
  EXPECT_EQ(output, "b body font head html meta p style table td title tr\nTrue\nTrue\nTrue\nTrue\nTrue\n");
}
