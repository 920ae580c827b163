/*
 * Checks DiffInsideLine, which takes two lines and the blank and case options and returns, for
 * each side, the byte ranges that differ. marked() turns those ranges into bracketed text, so each
 * expectation reads like the line itself. The cases show differences marked at word and at
 * character level, lines too unrelated to mark anything, and blanks or case left unmarked under
 * the options. The long-line test shows the coarse fallback: one range from the first to the last
 * difference.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/InlineDiff.h"

using namespace brisvane;

namespace {

// The marked parts of a line, for reading: "[count]".
std::string marked(std::string_view line, const std::vector<ByteRange> &ranges) {
  // Ranges must come sorted and apart, and at is the end of the last range copied. For "int count
  // = 1;" with the range {4, 9}, this gives "int " + "[count]" + " = 1;".
  std::string out;
  std::uint32_t at = 0;
  for (const ByteRange &r : ranges) {
    out.append(line.substr(at, r.Begin - at));
    out += '[';
    out.append(line.substr(r.Begin, r.End - r.Begin));
    out += ']';
    at = r.End;
  }
  out.append(line.substr(at));
  return out;
}

} // namespace

TEST(DiffInsideLine, MarksWhatDiffers) {
  struct Case {
    std::string left, right;
    LineOptions options;
    std::string leftMarked, rightMarked;
  } cases[] = {
      {"int count = 1;", "int total = 1;", {}, "int [count] = 1;", "int [total] = 1;"},
      {"lineCount1 += x", "lineCount2 += x", {}, "lineCount[1] += x", "lineCount[2] += x"},
      {"a b c", "a c", {}, "a [b ]c", "a c"},
      {"f(x)", "f(x, y)", {}, "f(x)", "f(x[, y])"},
      {"length", "height", {}, "length", "height"}, // unrelated: nothing marked
      {"out.clear();", "std::string scratch;", {}, "out.clear();", "std::string scratch;"},
      {"same", "same", {}, "same", "same"},
      {"", "new text", {}, "", "new text"},
      {"a longer line", "a longer line, continued", {}, "a longer line", "a longer line[, continued]"},
      {"Grüße aus Köln", "Grüße aus Bonn", {}, "Grüße aus [Köl]n", "Grüße aus [Bon]n"},
      {"x\xff y", "x\xfe y", {}, "x[\xff] y", "x[\xfe] y"},
      // Blanks and case are left alone under the options.
      {"a  =  b;", "a = c;", {.IgnoreBlanks = true}, "a  =  [b];", "a = [c];"},
      {"if (x) go", "if(x)  stop", {.IgnoreBlanks = true}, "if (x) [go]", "if(x)  [stop]"},
      {"x = a b", "x = c d", {.IgnoreBlanks = true}, "x = [a] [b]", "x = [c] [d]"},
      {"Return Value;", "return value + 1;", {.IgnoreCase = true}, "Return Value;", "return value[ + 1];"},
      {"Return Value;", "return value;", {}, "[R]eturn [V]alue;", "[r]eturn [v]alue;"},
      {"APFEL x", "apfel y", {.IgnoreCase = true}, "APFEL [x]", "apfel [y]"},
      {"A  B", "a b", {.IgnoreCase = true, .IgnoreBlanks = true}, "A  B", "a b"},
  };
  for (const Case &c : cases) {
    // Both sides come back from one call, and an empty range list leaves a line as it is in
    // marked().
    const InlineChanges changes = DiffInsideLine(c.left, c.right, c.options);
    EXPECT_EQ(marked(c.left, changes.Left), c.leftMarked) << c.left << " | " << c.right;
    EXPECT_EQ(marked(c.right, changes.Right), c.rightMarked) << c.left << " | " << c.right;
  }
}

TEST(DiffInsideLine, VeryLongLinesStayQuickAndMarkTheDifferingMiddle) {
  // Too many words to compare one by one: what lies between the first and
  // the last difference is marked.
  std::string left, right;
  for (int i = 0; i < 20000; ++i) {
    left += "w" + std::to_string(i) + " ";
    right += (i == 10000 ? std::string("CHANGED") : "w" + std::to_string(i)) + " ";
  }
  left += "end";
  right += "END";
  const InlineChanges changes = DiffInsideLine(left, right, {});
  ASSERT_EQ(changes.Left.size(), 1u);
  EXPECT_EQ(changes.Left[0].Begin, left.find("w10000"));
  // The final "end" against "END" differs up to the last byte, so the single range runs to the end
  // of the line; on the right only the start is checked.
  EXPECT_EQ(changes.Left[0].End, left.size());
  ASSERT_EQ(changes.Right.size(), 1u);
  EXPECT_EQ(changes.Right[0].Begin, right.find("CHANGED"));
}
