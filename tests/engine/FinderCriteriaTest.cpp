// The finder's building blocks: masks, lists, paths, the criteria tests and
// the local-time cache.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/FindFile.h"
#include "engine/FindFileMatch.h"
#include "engine/LocalTimeCache.h"
#include "engine/MaskMatch.h"
#include "engine/PathForm.h"
#include "support/TempTree.h"

using namespace brisvane;

namespace {

struct MaskCase {
  const char *name;
  const char *mask;
  bool matches;
};

// Each mask case goes through both the FileMask object and the free function matchesFileMask, so
// the two must agree. The table pins the listing rules. "*.*" also matches names without a dot,
// and "*." matches only names without an extension. "?" needs exactly one character. A trailing
// dot in the mask may meet a name with no dot, and the last extension decides, so "notes.txt.bak"
// fails "*.txt".
TEST(FileMaskTest, ListingWildcardRules) {
  const MaskCase cases[] = {
      {"readme", "*", true},          {"readme", "*.*", true},
      {"a.b.c", "*.*", true},         {".hidden", "*", true},
      {"README.TXT", "*.txt", true},  {"notes.txt.bak", "*.txt", false},
      {"a.txt", "?.txt", true},       {"ab.txt", "?.txt", false},
      {".txt", "?.txt", false},       {"Makefile", "*.", true},
      {"a.c", "*.", false},           {"abc", "abc.", true},
      {"abc", "a*c", true},           {"abxc", "a*c", true},
      {"abcd", "a*c", false},         {"aXbXc", "a*b*c", true},
      {"abc", "ABC", true},           {"abd", "abc", false},
      {"data2024.csv", "data*.csv", true}, {"x.csv", "data*.csv", false},
      {"\xC3\xA9t\xC3\xA9.txt", "*.TXT", true}, {"\xE9.txt", "\xE9*", true},
      {"\xC9.txt", "\xE9*", false}, // only A-Z fold
  };
  for (const MaskCase &c : cases) {
    EXPECT_EQ(FileMask(c.mask).matches(c.name), c.matches) << c.name << " vs " << c.mask;
    EXPECT_EQ(matchesFileMask(c.name, c.mask), c.matches) << c.name << " vs " << c.mask;
  }
}

// Splitting on ';' trims blanks, drops empty pieces and keeps the first of repeated pieces. By
// default repeats compare without case, so "*.TXT" goes after "*.txt". Passing false compares
// exactly, so "/d/A" and "/d/a" both stay and only the second "/d/A" goes.
TEST(SplitListTest, DropsBlanksEmptyPiecesAndRepeatsIgnoringCase) {
  EXPECT_EQ(SplitList(" *.txt ;; *.TXT;*.doc ; ;*.txt"),
            (std::vector<std::string>{"*.txt", "*.doc"}));
  EXPECT_EQ(SplitList(""), std::vector<std::string>{});
  EXPECT_EQ(SplitList(";;  ;"), std::vector<std::string>{});
  EXPECT_EQ(SplitList("/d/A;/d/a;/d/A", false), (std::vector<std::string>{"/d/A", "/d/a"}));
}

// Dots and doubled slashes are removed on the text alone. A trailing slash, "." or ".." leaves the
// result ending in '/', ".." above the root stays at "/", and bytes that are not valid text pass
// through unchanged.
TEST(ExpandPathTest, ResolvesDotsLexicallyAgainstTheCurrentFolder) {
  EXPECT_EQ(expandPath("/a/b/../c/./d"), "/a/c/d");
  EXPECT_EQ(expandPath("/a//b/"), "/a/b/");
  EXPECT_EQ(expandPath("/a/b/.."), "/a/");
  EXPECT_EQ(expandPath("/a/."), "/a/");
  EXPECT_EQ(expandPath("/../.."), "/");
  EXPECT_EQ(expandPath("/"), "/");
  EXPECT_EQ(expandPath(""), "");
  EXPECT_EQ(expandPath("/x/\xFF\xFE/y"), "/x/\xFF\xFE/y");

  // Relative paths resolve against the working directory, so the test moves into a fresh subfolder
  // and later restores the saved one; getcwd with a null buffer allocates, hence the free at the
  // end.
  testsupport::TempTree tree;
  tree.dir("sub");
  char *saved = ::getcwd(nullptr, 0);
  ASSERT_EQ(::chdir(tree.path("sub").c_str()), 0);
  // From "sub", ".." gives the temp tree's root, ending in '/', which the checks below build on.
  const std::string root = expandPath(".."); // no symlinks resolved: compare texts
  // "x/../y" collapses to "y" appended to the expanded current folder, which already ends in '/'.
  EXPECT_EQ(expandPath("x/../y"), expandPath(".") + "y");
  EXPECT_EQ(root.back(), '/');
  // With no symlink resolution, "." must be the lexical root text plus "sub/".
  EXPECT_EQ(expandPath("."), root + "sub/");
  ASSERT_EQ(::chdir(saved), 0);
  std::free(saved);
}

// pathPart keeps everything up to and including the last '/', and namePart keeps what follows. A
// bare name has an empty path, a path ending in '/' has an empty name, and these paths have no
// drive part.
TEST(PathPartsTest, SplitsAtTheLastSlash) {
  EXPECT_EQ(pathPart("/a/b/c.txt"), "/a/b/");
  EXPECT_EQ(namePart("/a/b/c.txt"), "c.txt");
  EXPECT_EQ(pathPart("c.txt"), "");
  EXPECT_EQ(namePart("sub/"), "");
  EXPECT_EQ(drivePart("/a/b"), "");
}

// "*" matches any run, including an empty one, and "?" matches one character, with case ignored
// ("ABC" against "a?c"). Characters left over on the name side, or literal ones on the mask side,
// fail the match.
TEST(MatchWildcardTest, StarMatchesRunsAndQuestionOneCharacter) {
  EXPECT_FALSE(MatchWildcard("abc", "a*z")); // a "*" does not end the match early
  EXPECT_TRUE(MatchWildcard("abcz", "a*z"));
  EXPECT_TRUE(MatchWildcard("ABC", "a?c"));
  EXPECT_TRUE(MatchWildcard("abc", "abc?*")); // leftover "?" at the end match nothing
  EXPECT_FALSE(MatchWildcard("abcd", "abc"));
  EXPECT_FALSE(MatchWildcard("ab", "abc"));
  EXPECT_TRUE(MatchWildcard("", "*"));
}

// The cases agree with splitting name and mask at their last dot and matching base and extension
// on their own. For "report.txt.bak" against "*.txt", "bak" meets "txt" and fails. For "a.b.txt"
// against "a.b.*", "a.b" meets "a.b" and passes.
TEST(MatchFileNameTest, BaseAndExtensionMatchSeparately) {
  EXPECT_TRUE(MatchFileName("abc.txt", "abc"));  // mask without extension: any extension
  EXPECT_FALSE(MatchFileName("abc", "abc.txt")); // name without extension
  EXPECT_TRUE(MatchFileName("abc", "abc.*"));
  EXPECT_TRUE(MatchFileName("Report.TXT", "*.txt"));
  EXPECT_FALSE(MatchFileName("report.txt.bak", "*.txt"));
  EXPECT_TRUE(MatchFileName("a.b.txt", "a.b.*"));
}

// Times are day counts whose fraction is the time of day (day + 0.5 is noon, + 0.25 is 6:00), and
// a zero bound is unset. The second argument is the upper bound and the third the lower. A
// whole-number bound compares by date only. A bound below 1 is a time of day only. A bound with
// both parts compares exactly and inclusively.
TEST(InDateRangeTest, DateOnlyTimeOnlyAndFullBounds) {
  const double day = 45000; // some date
  // (23*3600 + 59*60) / 86400 = 86340 / 86400, about 0.9993 of a day.
  const double at2359 = day + (23 * 3600 + 59 * 60) / 86400.0;
  EXPECT_TRUE(InDateRange(at2359, 0, 0));
  EXPECT_TRUE(InDateRange(at2359, 0, day));        // after a date only: same day passes
  EXPECT_TRUE(InDateRange(at2359, day, 0));        // before a date only: same day passes
  EXPECT_FALSE(InDateRange(at2359, day - 1, 0));
  EXPECT_FALSE(InDateRange(at2359, 0, day + 1));
  EXPECT_FALSE(InDateRange(at2359, day + 0.5, 0)); // full bound: noon is earlier
  EXPECT_TRUE(InDateRange(at2359, at2359, at2359));        // inclusive
  EXPECT_TRUE(InDateRange(at2359, 0, 0.5));                // time of day only: after noon
  EXPECT_FALSE(InDateRange(day + 0.25, 0, 0.5));
  EXPECT_TRUE(InDateRange(day + 0.25, 0.5, 0));
}

// The attribute criteria keep a bit mask of file attributes and a set value whose bits are indexed
// by the ff enumerators, and the two convert both ways. A set value holding only the directory
// index gives exactly faDirectory. Readonly plus archive give exactly those two flags.
TEST(AttributeCriteriaTest, SetValueAndMaskConvert) {
  TAttributeCriteria a;
  EXPECT_EQ(a.Mask, 0x27u);
  EXPECT_EQ(a.setValue(), 15);
  a.setFromSetValue(1u << TAttributeCriteria::ffDirectory);
  EXPECT_EQ(a.Mask, faDirectory);
  a.setFromSetValue(31);
  EXPECT_EQ(a.Mask, 0x37u);
  EXPECT_EQ(a.setValue(), 31);
  a.setFromSetValue(1u << TAttributeCriteria::ffReadonly | 1u << TAttributeCriteria::ffArchive);
  EXPECT_EQ(a.Mask, faReadOnly | faArchive);
}

// The byte map folds upper to lower case until case is respected, even with no phrase set.
// searchForm is the phrase lowered under ignore-case and unchanged otherwise. A copy keeps both
// the phrase and the case setting.
TEST(ContentCriteriaTest, SearchFormFollowsPhraseAndCase) {
  TContentCriteria c;
  EXPECT_EQ(c.byteMap()['A'], 'a'); // usable before any phrase is set
  c.setPhrase("Hello World");
  EXPECT_EQ(c.searchForm(), "hello world");
  c.setIgnoreCase(false);
  EXPECT_EQ(c.searchForm(), "Hello World");
  EXPECT_EQ(c.byteMap()['A'], 'A');
  TContentCriteria copy = c;
  EXPECT_EQ(copy.searchForm(), "Hello World");
}

// The fixture writes the contents to "f.bin" in its temp tree, overwriting it on each call, and
// runs FileContainsPhrase with the given options.
class FileContainsPhraseTest : public ::testing::Test {
protected:
  bool contains(const std::string &contents, const std::string &phrase, bool ignoreCase = true,
                bool wholeWord = false) {
    const std::string path = tree.text("f.bin", contents).string();
    TContentCriteria c;
    c.setPhrase(phrase);
    c.setIgnoreCase(ignoreCase);
    c.WholeWord = wholeWord;
    return FileContainsPhrase(path, c);
  }
  testsupport::TempTree tree;
};

// The length-9 constructor keeps the NUL byte in the file, and the search still finds the later
// phrase. After a partial match the scan resumes one byte on, so "hhello" is found inside
// "hhhello".
TEST_F(FileContainsPhraseTest, SmallFiles) {
  EXPECT_TRUE(contains("say Hello there", "hello"));
  EXPECT_FALSE(contains("say Hello there", "hello", /*ignoreCase=*/false));
  EXPECT_FALSE(contains("hell", "hello")); // file shorter than the phrase
  EXPECT_TRUE(contains("hello", "hello"));
  EXPECT_TRUE(contains(std::string("a\0b hello", 9), "hello"));
  EXPECT_TRUE(contains("hhhello", "hhello")); // restart one byte after a mismatch
}

// A whole-word hit needs a non-word byte, or the file's start or end, on both sides. An occurrence
// rejected for that reason does not end the search.
TEST_F(FileContainsPhraseTest, WholeWord) {
  EXPECT_FALSE(contains("the cathedral", "cat", true, true));
  EXPECT_TRUE(contains("the cat.", "cat", true, true));
  EXPECT_TRUE(contains("the cat", "cat", true, true)); // ends the file
  EXPECT_TRUE(contains("cat is here", "cat", true, true));
  EXPECT_FALSE(contains("bobcat", "cat", true, true));
  EXPECT_TRUE(contains("bobcat cat", "cat", true, true)); // a later occurrence counts
  EXPECT_FALSE(contains("caf\xC3\xA9", "caf", true, true)); // UTF-8 letters belong to words
}

// The six-byte phrase is placed around the 61440-byte boundary. At block - 6 it ends just before
// the boundary, at block - 3 and block - 1 it straddles it, and at block it starts on it. Each
// case first checks a plain case-insensitive hit.
TEST_F(FileContainsPhraseTest, PhraseAcrossTheBlockBoundary) {
  constexpr std::size_t block = 61440;
  for (std::size_t start : {block - 6, block - 1, block, block - 3}) {
    std::string data(block * 2 + 100, 'x');
    data.replace(start, 6, "needle");
    EXPECT_TRUE(contains(data, "NEEDLE")) << start;
    // Spaces on both sides make the occurrence a whole word.
    data[start + 6] = ' ';
    data[start - 1] = ' ';
    EXPECT_TRUE(contains(data, "needle", true, true)) << start;
    data[start + 6] = 'y'; // now inside a longer word, found only across the boundary
    EXPECT_FALSE(contains(data, "needle", true, true)) << start;
  }
  // Three full blocks whose last seven bytes are " needle", so the word ends at the end of the
  // file and of the last block.
  std::string tail(block * 3, 'x');
  tail.replace(tail.size() - 7, 7, " needle"); // ends the file exactly at a block end
  EXPECT_TRUE(contains(tail, "needle", true, true));
  // A phrase longer than a block.
  std::string big(block * 3, 'a');
  // The phrase is block + 12 bytes long. Written at block/2, it starts mid-block and ends past the
  // next boundary, so no single block holds it.
  const std::string phrase = "b" + std::string(block + 10, 'a') + "b";
  big.replace(block / 2, phrase.size(), phrase);
  EXPECT_TRUE(contains(big, phrase));
  // With 'c' in front, the phrase occurs nowhere, since the file holds no 'c'.
  EXPECT_FALSE(contains(big, "c" + phrase.substr(1)));
}

// Missing paths, folders and FIFOs all report no match. Opening a FIFO for reading with no writer
// blocks, so the FIFO check also shows the call returns.
TEST_F(FileContainsPhraseTest, NonRegularAndMissingFilesDoNotMatch) {
  TContentCriteria c;
  c.setPhrase("x");
  EXPECT_FALSE(FileContainsPhrase(tree.path("missing"), c));
  EXPECT_FALSE(FileContainsPhrase(tree.path(), c)); // a folder
  const std::string fifo = tree.path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_FALSE(FileContainsPhrase(fifo, c)); // must not block
}

// For each zone, the cache must give the same result as the direct localTime and
// localTimeEvenSeconds. TZ is changed through setenv and tzset, and the earlier value is put back
// at the end.
TEST(LocalTimeCacheTest, AgreesWithLocaltimeAcrossZonesAndTransitions) {
  const char *zones[] = {"UTC", "Europe/Berlin", "America/St_Johns", "Asia/Kathmandu",
                         "Australia/Lord_Howe", "right/Europe/London"};
  const std::string saved = std::getenv("TZ") ? std::getenv("TZ") : "";
  for (const char *zone : zones) {
    setenv("TZ", zone, 1);
    tzset();
    // The cache is made after tzset, so it starts under the zone being tested.
    LocalTimeCache cache;
    // Around 2021's European spring-forward, across decades, and before 1970.
    for (std::time_t t : {std::time_t(1616893200), std::time_t(-2208988800),
                          std::time_t(4102444800), std::time_t(0)}) {
      // Steps of 599 seconds across two hours either side. Since 599 divides no hour, samples land
      // on varied minutes and on both odd and even seconds.
      for (std::time_t d = -7200; d <= 7200; d += 599) {
        const std::time_t s = t + d;
        EXPECT_EQ(cache.localTime(s), localTime(s)) << zone << " " << s;
        EXPECT_EQ(cache.localTimeEvenSeconds(s), localTimeEvenSeconds(s)) << zone << " " << s;
      }
    }
    // A coarse sweep of 37 days and 1234 seconds per step up to 4e9 seconds. ASSERT stops at the
    // first disagreement rather than flooding the output.
    for (std::time_t s = 0; s < 4000000000; s += 86400 * 37 + 1234)
      ASSERT_EQ(cache.localTime(s), localTime(s)) << zone << " " << s;
  }
  setenv("TZ", saved.c_str(), 1);
  tzset();
}

} // namespace
