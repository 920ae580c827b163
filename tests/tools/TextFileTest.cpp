/*
 * Tests the line model of text files: splitting bytes into lines at LF, CRLF and lone CR, loading
 * files and refusing paths that cannot be read, spotting binary files by control bytes near the
 * start, writing unedited text back byte for byte, and replacing line ranges so that new lines
 * take the file's line break and an undo gives back the original. Most tests are tables of cases
 * run in a loop, and each failure prints its input.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/TempTree.h"
#include "tools/TextFile.h"

using namespace brisvane;

namespace {

// Copies every line out of a TextLines into plain strings, so a whole table row can be checked
// with one EXPECT_EQ.
std::vector<std::string> split(std::string_view text) {
  const TextLines lines(text);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lines.size(); ++i)
    out.emplace_back(lines[i]);
  return out;
}

using Lines = std::vector<std::string>;

} // namespace

// The table pins the break rules. A final break adds no empty line. CR followed by LF is one
// break, but LF followed by CR is two, so "a\n\rb" has an empty middle line. Tab and form feed
// stay inside a line. A NUL ends the lines: "ab\ncd\0ef\ngh" gives only "ab" and "cd".
TEST(TextLines, LineEnds) {
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\rc", {"a", "b", "c"}},
      {"a\rb\r", {"a", "b"}},
      {"a\rb\r\nc\rd\n", {"a", "b", "c", "d"}},
      {"a\nb\r\nc\rd", {"a", "b", "c", "d"}},
      {"\n\n", {"", ""}},
      {"\r\n\r", {"", ""}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"x\ty\f z\n", {"x\ty\f z"}},
      {std::string("ab\ncd\0ef\ngh", 11), {"ab", "cd"}},
      {std::string("\0abc", 4), {}},
  };
  // The escaped input is streamed so that a failure shows which text gave the wrong lines.
  for (const Case &c : cases)
    EXPECT_EQ(split(c.text), c.lines) << testing::PrintToString(c.text);
}

// A three-line file with mixed breaks loads as three lines. Then a missing path, a folder and a
// FIFO must each fail, with the error's subject equal to the path that was asked for.
TEST(TextLines, LoadsFilesAndRefusesWhatCannotBeRead) {
  testsupport::TempTree tree;
  const Result<TextLines> loaded = LoadTextFile(tree.text("a.txt", "one\r\ntwo\rthree\n").string());
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->size(), 3u);
  EXPECT_EQ((*loaded)[2], "three");

  // The named pipe exists but is not a regular file; the assert stops the test if it cannot be
  // made.
  ASSERT_EQ(mkfifo(tree.path("fifo").c_str(), 0600), 0);
  for (const std::string &path : {tree.path("missing"), tree.dir("dir").string(), tree.path("fifo")}) {
    const Result<TextLines> failed = LoadTextFile(path);
    ASSERT_FALSE(failed) << path;
    EXPECT_EQ(failed.error().subject, path);
  }
}

// Tab, CR, LF and form feed count as text. Vertical tab, NUL and ESC mark a file binary, while
// bytes from 0x80 up do not. Only the first 2000 bytes are looked at: a 0x01 at offset 1999
// counts, but one at offset 2000 does not.
TEST(IsBinaryFile, ControlBytesInTheFirst2000Bytes) {
  testsupport::TempTree tree;
  struct Case {
    std::string content;
    bool binary;
  } cases[] = {
      {"plain text\r\n\ttabbed\n", false},
      {"form\ffeed", false},
      {"vertical\vtab", true},
      {std::string("nul\0byte", 8), true},
      {"\x1b[escape", true},
      {"high bytes \x80\xff\xc3\xa4", false},
      {std::string(1999, 'a') + '\x01', true},
      {std::string(2000, 'a') + '\x01', false},
      {std::string(2000, 'a') + std::string(1, '\0'), false},
      {"", false},
  };
  // The counter gives each case its own file, f0, f1 and so on, in one tree.
  int n = 0;
  for (const Case &c : cases) {
    const std::string path = tree.text("f" + std::to_string(n++), c.content).string();
    EXPECT_EQ(IsBinaryFile(path), c.binary) << path;
  }
  // A missing file and a device each give an error instead of a yes or no.
  EXPECT_FALSE(IsBinaryFile(tree.path("missing")).ok());
  EXPECT_FALSE(IsBinaryFile("/dev/zero").ok());
}

// Even the bytes after a NUL, which give no lines, must come back from bytes() unchanged, as must
// bytes that are not UTF-8.
TEST(TextLines, WritesBackEveryByteOfAnUneditedFile) {
  const std::string cases[] = {
      "",  "a", "a\n", "a\r\nb\r\n", "a\rb\rc", "a\rb\r", "\r", "a\nb\r", "a\nb\r\nc\rd", "\n\n", "x\xff\xfe y\n\xc3\n",
      std::string("ab\ncd\0ef\ngh", 11), std::string("\0abc", 4),
  };
  for (const std::string &text : cases)
    EXPECT_EQ(TextLines(text).bytes(), text) << testing::PrintToString(text);
}

// Each case replaces count lines from index first, checks the bytes, then puts the removed lines
// back. New lines take the file's first break, so "a\nb\r\nc\n" gets LF. An empty file gets LF,
// and a file with no final break keeps none.
TEST(TextLines, EditedLinesTakeTheFilesLineBreakAndKeepAMissingLastOne) {
  struct Case {
    std::string text;
    std::size_t first, count;
    Lines inserted;
    std::string expected;
  } cases[] = {
      {"a\r\nb\r\nc\r\n", 1, 1, {"B", "B2"}, "a\r\nB\r\nB2\r\nc\r\n"},
      {"a\nb\r\nc\n", 1, 1, {"x"}, "a\nx\nc\n"},          // the first break is the usual one
      {"a\nb", 1, 1, {"x", "y"}, "a\nx\ny"},              // still no final break
      {"a\nb", 2, 0, {"c"}, "a\nb\nc"},                   // appended after an open last line
      {"a\nb", 1, 1, {}, "a"},                             // the new last line loses its break
      {"a\xff\nb\nc", 1, 1, {"\xfe"}, "a\xff\n\xfe\nc"},  // other lines keep their bytes
      {"", 0, 0, {"new"}, "new\n"},
      {"one", 0, 1, {}, ""},
  };
  for (const Case &c : cases) {
    TextLines text(c.text);
    std::vector<TextLine> made = text.makeLines(std::span<const std::string>(c.inserted));
    // replace returns the lines it took out, which are what the undo below puts back.
    const std::vector<TextLine> removed = text.replace(c.first, c.count, made);
    EXPECT_EQ(text.bytes(), c.expected) << testing::PrintToString(c.text);
    // Putting the removed lines back (an undo) gives the file again.
    text.replace(c.first, c.inserted.size(), removed);
    EXPECT_EQ(text.bytes(), c.text) << testing::PrintToString(c.text);
  }
}

// In these cases, high bytes with no valid UTF-8 sequence make the text eight-bit; valid UTF-8
// keeps it non-eight-bit even with one stray byte.
TEST(TextLines, TellsEightBitTextFromUtf8) {
  EXPECT_FALSE(TextLines("plain ascii\n").eightBit());
  EXPECT_FALSE(TextLines("gr\xc3\xbc\xc3\x9f\n").eightBit());
  EXPECT_TRUE(TextLines("caf\xe9 na\xefve\n").eightBit());
  // A stray byte in UTF-8 text leaves it UTF-8.
  EXPECT_FALSE(TextLines("caf\xc3\xa9 \xff\n").eightBit());
}
