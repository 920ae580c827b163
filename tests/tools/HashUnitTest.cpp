#include <gtest/gtest.h>

#include "tools/CRC.h"
#include "tools/HashUnit.h"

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
      {"\xc3\x84", "\xc3\xa4", true, false, false}, // bytes above 0x7F are not folded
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
