/*
 * Tests the unified diff writer in two ways. It checks the exact text for a small pair of files,
 * including hunk headers, context lines and the marker for a missing final newline. It also runs a
 * round trip through the system patch tool, which must turn each left file into its right file
 * byte for byte. PatchLabels, which turns two absolute paths into the labels written after --- and
 * +++, is checked too. The round trip is skipped when patch is not installed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempTree.h"
#include "tools/UnifiedDiff.h"

using namespace brisvane;

namespace {

// Reads in binary mode so that CR bytes survive for the byte-for-byte comparison.
std::string readAll(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string numbered(int count, int changed = -1, const char *ending = "\n") {
  std::string text;
  for (int i = 1; i <= count; ++i)
    text += (i == changed ? "CHANGED " : "line ") + std::to_string(i) + ending;
  return text;
}

} // namespace

TEST(UnifiedDiff, WritesHunksAsDiffDoes) {
  const TextLines a("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\n");
  const TextLines b("a\nB\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\nn");
  const Result<std::string> text = UnifiedDiffText("left/x", "right/x", a, b, 3);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "--- left/x\n+++ right/x\n"
                   "@@ -1,5 +1,5 @@\n a\n-b\n+B\n c\n d\n e\n"
                   "@@ -11,3 +11,4 @@\n k\n l\n m\n+n\n\\ No newline at end of file\n");
  // Equal inputs give an empty string, not headers alone.
  EXPECT_EQ(*UnifiedDiffText("l", "r", a, a), "");
  using Labels = std::pair<std::string, std::string>;
  // The shared leading folders are cut: /data/ in the first two cases, and only the root slash
  // when one side is /dev/null, which itself stays as it is.
  EXPECT_EQ(PatchLabels("/data/left/src/a.c", "/data/right/src/a.c"), Labels("left/src/a.c", "right/src/a.c"));
  EXPECT_EQ(PatchLabels("/data/a.c", "/data/b.c"), Labels("a.c", "b.c"));
  EXPECT_EQ(PatchLabels("/dev/null", "/data/new.c"), Labels("/dev/null", "data/new.c"));
  EXPECT_EQ(PatchLabels("/data/old.c", "/dev/null"), Labels("data/old.c", "/dev/null"));
}

// The real `patch -p0` applies the written text to the left file and must
// give the right file byte for byte.
TEST(UnifiedDiff, PatchTurnsTheLeftFileIntoTheRightOne) {
  // command -v returns non-zero when patch is absent, and the test is then skipped rather than
  // failed.
  if (std::system("command -v patch >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "patch is not installed";
  struct Pair {
    const char *name;
    std::string left, right;
    std::string file = "f.txt";
  } pairs[] = {
      {"modified", numbered(50), numbered(50, 20)},
      {"crlf", numbered(30, -1, "\r\n"), numbered(30, 7, "\r\n") + "extra\r\n"},
      {"endings", "a\nb\nc\n", "a\r\nb\nc\n"},
      {"no final break", "one\ntwo\nthree", "one\nTWO\nthree"},
      {"break added", "one\ntwo", "one\ntwo\n"},
      {"break removed", "one\ntwo\n", "one\ntwo"},
      {"invalid utf-8", "caf\xe9\nna\xefve\nplain\n", "caf\xe9\nna\xc3\xafve\nplain\n"},
      {"from empty", "", "new\nlines\n"},
      {"to empty", "old\nlines\n", ""},
      {"scattered", numbered(200, 3) + "tail\n", numbered(200, 150) + "tail\nmore\n"},
      // patch splits lines at LF only: lone CRs must come back as they were.
      {"lone cr", numbered(30, -1, "\r"), numbered(30, 12, "\r") + "extra\r"},
      {"lone cr, no final break", "a\rb\rc", "a\rB\rc"},
      {"cr to lf", "a\rb\rc\r", "a\nb\nc\n"},
      {"mixed", "one\r\ntwo\rthree\nfour\r\rfive\n", "one\r\ntwo\nthree\rfour\r\rFIVE\n\r"},
      {"crlf, no final break", "x\r\ny\r\nz", "x\r\nY\r\nz\r\n"},
      {"ends in cr", "a\nb\r", "a\nb"},
      {"text after a nul", std::string("a\nb\0c\nd\n", 9), std::string("a\nB\0c\nd\n", 9)},
      {"blanks and quotes in the name", "a\n", "b\n", "my \"notes\"\tv2.txt"},
  };
  for (const Pair &p : pairs) {
    // A fresh tree for each pair keeps one pair's files out of the next.
    testsupport::TempTree tree;
    const std::string left = tree.text("left/" + p.file, p.left).string();
    const std::string right = tree.text("right/" + p.file, p.right).string();
    // The files sit under left/ and right/ of one tree, so the labels come out as left/f.txt and
    // right/f.txt.
    const auto [label1, label2] = PatchLabels(left, right);
    const Result<std::string> patch = UnifiedDiffText(label1, label2, TextLines(p.left), TextLines(p.right));
    ASSERT_TRUE(patch) << p.name;
    // A copy of the left file alone, where the labels lead patch.
    const std::string work = tree.dir("work/left").parent_path().string();
    tree.text("work/left/" + p.file, p.left);
    tree.text("f.patch", *patch);
    // -p0 keeps the label's path whole, -s silences patch, and --no-backup-if-mismatch stops
    // backup files. The paths are single-quoted for the shell.
    const std::string command = "cd '" + work + "' && patch -p0 -s --no-backup-if-mismatch < '" +
                                tree.path("f.patch") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << p.name << "\n" << *patch;
    // This is checked on its own so that an empty result can be told apart from a missing file.
    EXPECT_TRUE(std::filesystem::exists(work + "/left/" + p.file)) << p.name;
    EXPECT_EQ(readAll(work + "/left/" + p.file), p.right) << p.name;
  }
}
