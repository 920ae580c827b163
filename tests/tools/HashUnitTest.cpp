#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "tools/CRC.h"
#include "tools/HashUnit.h"
#include "tools/LocaleLowerCase.h"

using namespace brisvane;

TEST(LineHash, OptionsDecideWhichLinesAreEqual) {
  struct Case {
    const char *a, *b;
    bool ignoreCase, ignoreBlanks, equal;
  } cases[] = {
      {"a b\tc", "abc", false, true, true},
      {" \tabc\t ", "abc", false, true, true},
      {"a b\tc", "abc", false, false, false},
      {"Hello World", "hello world", true, false, true},
      {"Hello World", "hello world", false, false, false},
      {"Hello World", "helloworld", true, true, true},
      {"\xc3\x84", "\xc3\xa4", true, false, false}, // the C locale folds A-Z only
      {"a\fb", "ab", false, true, false},           // only space and TAB are blanks
  };
  for (const Case &c : cases)
    EXPECT_EQ(LineHash(c.a, c.ignoreCase, c.ignoreBlanks) == LineHash(c.b, c.ignoreCase, c.ignoreBlanks),
              c.equal)
        << c.a << " / " << c.b;
  EXPECT_EQ(LineHash("", false, false), 0u);
  EXPECT_EQ(LineHash(" \t ", false, true), 0u);
  EXPECT_EQ(LineHash("123456789", false, false), 0xCBF43926u);
}

TEST(ClassifyLines, EqualTextsShareAClassAndCollisionsDoNot) {
  // "plumless" and "buckeroo" are a known CRC-32 collision.
  ASSERT_EQ(Crc32("plumless", 8), Crc32("buckeroo", 8));
  const TextLines a("plumless\nx\nbuckeroo\n");
  const TextLines b("buckeroo\nX\nplumless\n");
  const LineClasses plain = ClassifyLines(a, b, {});
  EXPECT_EQ(plain.A, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(plain.B, (std::vector<std::uint32_t>{2, 3, 0}));
  EXPECT_EQ(plain.Count, 4u);

  const LineClasses folded = ClassifyLines(TextLines("A b\n"), TextLines("a B\nab\n"), {true, true});
  EXPECT_EQ(folded.A, (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(folded.B, (std::vector<std::uint32_t>{0, 0}));
}

namespace {

// Switches LC_CTYPE for one test and back to the C locale the tests run in.
class UseCharacterLocale {
public:
  explicit UseCharacterLocale(const char *name) : ok_(std::setlocale(LC_CTYPE, name) != nullptr) {}
  ~UseCharacterLocale() { std::setlocale(LC_CTYPE, "C"); }
  bool ok() const { return ok_; }

private:
  bool ok_;
};

} // namespace

TEST(LineHash, IgnoreCaseFoldsLettersTheUtf8LocaleWay) {
  const UseCharacterLocale locale("C.UTF-8");
  if (!locale.ok())
    GTEST_SKIP() << "the C.UTF-8 locale is not installed";
  struct Case {
    const char *a, *b;
    bool equal;
  } cases[] = {
      {"\xc3\x89" "cole \xc3\x84PFEL", "\xc3\xa9" "cole \xc3\xa4pfel", true},  // École ÄPFEL / école äpfel
      {"\xce\xa3\xce\x9f\xce\xa6\xce\x99\xce\x91", "\xcf\x83\xce\xbf\xcf\x86\xce\xb9\xce\xb1", true}, // ΣΟΦΙΑ / σοφια
      {"\xd0\x9c\xd0\x98\xd0\xa0", "\xd0\xbc\xd0\xb8\xd1\x80", true},      // МИР / мир
      {"\xc3\x84", "\xc3\xa4 ", false},                                         // a blank still counts
      {"\xc3\x84 \xc3", "\xc3\xa4 \xc3", true},                              // a cut-off sequence stays as it is
      {"\xc9" "cole", "\xe9" "cole", false},                                      // Latin-1 bytes are not UTF-8
      {"X\xff" "Y", "x\xff" "y", true},                                         // letters around a stray byte
      {"\xc1\x81", "\xc1\xa1", false}, // overlong forms of A and a are bytes, not letters
  };
  for (const Case &c : cases) {
    EXPECT_EQ(LineHash(c.a, true, false) == LineHash(c.b, true, false), c.equal) << c.a << " / " << c.b;
    EXPECT_NE(LineHash(c.a, false, false), LineHash(c.b, false, false)) << c.a << " / " << c.b;
  }
  // Blanks go before the letters are lowered: a blank inside a character's
  // bytes joins them again.
  EXPECT_EQ(LineHash("\xc3 \x84", true, true), LineHash("\xc3\xa4", false, false));

  const LineClasses classes = ClassifyLines(TextLines("\xc3\x89" "cole\nB\n"), TextLines("\xc3\xa9" "cole\nb\n"), {true, false});
  EXPECT_EQ(classes.A, classes.B);
}
