/*
 * Checks the side-by-side panes and the text report built from the change records of a real
 * comparison. compare() runs the TDiff engine through CompareLoadedFiles. BuildPanes and
 * DifferenceReportText then read those records against the line counts or the lines of both files.
 * show() writes each row as its one-based line number, or "-" for a placeholder whose Number is 0,
 * followed by its kind: in these expectations, 0 for unchanged, 1 added, 2 deleted and 3 modified.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/DifferenceReport.h"
#include "tools/PaneRows.h"
#include "tools/TextCompare.h"

using namespace brisvane;

namespace {

// "number:kind" per row, placeholders as "-:kind", for compact expectations.
std::string show(const std::vector<PaneRow> &rows) {
  std::string s;
  for (const PaneRow &r : rows) {
    if (!s.empty())
      s += ' ';
    s += (r.Number ? std::to_string(r.Number) : "-") + ":" + std::to_string(int(r.Kind));
  }
  return s;
}

struct Compared {
  TextLines one, two;
  std::vector<ChangeRecord> changes;
};

Compared compare(const std::string &a, const std::string &b) {
  Compared c{TextLines(a), TextLines(b), {}};
  TDiff engine;
  EXPECT_TRUE(CompareLoadedFiles(c.one, c.two, {}, engine));
  c.changes = engine.Changes();
  return c;
}

// file 1: a b c d e f g h     file 2: a X Y Z d e new f h
// -> Modify b c (with X Y), Add Z, Add new before f, Delete g.
const char *const File1 = "a\nb\nc\nd\ne\nf\ng\nh\n";
const char *const File2 = "a\nX\nY\nZ\nd\ne\nnew\nf\nh\n";

} // namespace

TEST(BuildPanes, AllRowsAndDifferencesOnly) {
  const Compared c = compare(File1, File2);
  // Records count lines from zero: Modify at X 1, Y 1 with range 2 covers b and c against X and Y,
  // and Delete carries Y 0. Rows count from one, so g at X 6 is row 7.
  ASSERT_EQ(c.changes, (std::vector<ChangeRecord>{{ChangeKind::Modify, 1, 1, 2},
                                                  {ChangeKind::Add, 3, 3, 1},
                                                  {ChangeKind::Add, 5, 6, 1},
                                                  {ChangeKind::Delete, 6, 0, 1}}));
  const PaneRows all = BuildPanes(c.one.size(), c.two.size(), c.changes, false);
  // An added line leaves a placeholder row on the left and a deleted line leaves one on the right,
  // so both panes have ten rows.
  EXPECT_EQ(show(all.Left), "1:0 2:3 3:3 -:1 4:0 5:0 -:1 6:0 7:2 8:0");
  EXPECT_EQ(show(all.Right), "1:0 2:3 3:3 4:1 5:0 6:0 7:1 8:0 -:2 9:0");

  const PaneRows only = BuildPanes(c.one.size(), c.two.size(), c.changes, true);
  // With differences only, unchanged rows are dropped but the placeholders stay, keeping the panes
  // aligned.
  EXPECT_EQ(show(only.Left), "2:3 3:3 -:1 -:1 7:2");
  EXPECT_EQ(show(only.Right), "2:3 3:3 4:1 7:1 -:2");
}

TEST(BuildPanes, IdenticalFilesAndTrailingAdditions) {
  EXPECT_EQ(show(BuildPanes(2, 2, {}, false).Left), "1:0 2:0");
  EXPECT_TRUE(BuildPanes(2, 2, {}, true).Left.empty());
  const Compared c = compare("a\nb\n", "a\nb\nc\nd\n");
  const PaneRows rows = BuildPanes(c.one.size(), c.two.size(), c.changes, false);
  EXPECT_EQ(show(rows.Left), "1:0 2:0 -:1 -:1");
  EXPECT_EQ(show(rows.Right), "1:0 2:0 3:1 4:1");
}

TEST(DifferenceReport, ListsEveryChangedLine) {
  const Compared c = compare(File1, File2);
  // Each changed line gets file, line and text, followed by a blank line. A modified line appears
  // as its file 1 and file 2 entries, an added line from file 2 only, and a deleted line from file
  // 1 only; every line ends in CRLF.
  EXPECT_EQ(DifferenceReportText("/l/one.txt", "/r/two.txt", c.one, c.two, c.changes),
            "Difference Report\r\n"
            "File 1: /l/one.txt\r\n"
            "File 2: /r/two.txt\r\n"
            "\r\n"
            "File   Line\r\n"
            "   1      2  b\r\n"
            "   2      2  X\r\n"
            "\r\n"
            "   1      3  c\r\n"
            "   2      3  Y\r\n"
            "\r\n"
            "   2      4  Z\r\n"
            "\r\n"
            "   2      7  new\r\n"
            "\r\n"
            "   1      7  g\r\n"
            "\r\n");
  EXPECT_EQ(DifferenceReportText("a", "b", c.one, c.one, {}), "Difference Report\r\nFile 1: a\r\nFile 2: b\r\n\r\nFile   Line\r\n");
}

TEST(DifferenceReport, WideLineNumbersAndFileName) {
  std::string many;
  for (int i = 0; i < 1234567; ++i)
    many += "l\n";
  const Compared c = compare(many, many + "tail\n");
  const std::string report = DifferenceReportText("a", "b", c.one, c.two, c.changes);
  // A seven-digit line number is written whole, one space after the file number, rather than kept
  // to the usual width.
  EXPECT_NE(report.find("\r\n   2 1234568  tail\r\n\r\n"), std::string::npos);
  // Only the last path component is kept, with .txt appended after its own extension.
  EXPECT_EQ(DifferenceReportFileName("/home/u/left/notes.txt"), "Difference Report for notes.txt.txt");
}
