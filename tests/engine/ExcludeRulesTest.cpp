// Exclusion rules: git's documented ignore examples, and the Exclude box's
// own reading of '/' and letter case.
#include <gtest/gtest.h>

#include "engine/ExcludeRules.h"
#include "engine/PathGlob.h"

using namespace brisvane;

namespace {

// One table row: the rule text, a path relative to the root, whether that path is a folder, and
// the verdict expected for it; the rule text may hold several rules separated by '\n'.
struct Case {
  const char *gitignore;
  const char *path;
  // This flag is how a trailing-slash rule tells a folder from a file of the same name: "frotz/"
  // excludes the folder frotz but gives None for a file called frotz.
  bool isFolder;
  RuleVerdict expected;
};

// None means no rule matched at all, which differs from Included; only a "!" rule that matches
// last yields Included.
constexpr RuleVerdict X = RuleVerdict::Excluded, I = RuleVerdict::Included, N = RuleVerdict::None;

// Each row builds its rules afresh, so rows never affect one another.
TEST(ExcludeRulesTest, GitDocumentationExamples) {
  const Case cases[] = {
      {"hello.*", "hello.c", false, X},
      {"hello.*", "a/hello.txt", true, X},
      {"hello.*", "hello", false, N},
      // A trailing slash: folders only, at any depth.
      {"frotz/", "frotz", true, X},
      {"frotz/", "a/frotz", true, X},
      {"frotz/", "frotz", false, N},
      // A slash elsewhere anchors the rule to the file's folder.
      {"doc/frotz/", "doc/frotz", true, X},
      {"doc/frotz/", "a/doc/frotz", true, N},
      {"doc/frotz", "doc/frotz", false, X},
      {"/doc/frotz", "doc/frotz", false, X},
      {"/*.c", "cat-file.c", false, X},
      {"/*.c", "mozilla-sha1/sha1.c", false, N},
      {"foo/*", "foo/test.json", false, X},
      {"foo/*", "foo/bar", true, X},
      {"foo/*", "foo/bar/hello.c", false, N},
      {"**/foo", "foo", false, X},
      {"**/foo", "x/y/foo", true, X},
      {"**/foo/bar", "x/foo/bar", false, X},
      {"**/foo/bar", "foo/bar", false, X},
      {"abc/**", "abc/x/y", false, X},
      {"abc/**", "abc", true, N},
      {"a/**/b", "a/b", false, X},
      {"a/**/b", "a/x/b", false, X},
      {"a/**/b", "a/x/y/b", false, X},
      {"a/**/b", "a/x/y/c", false, N},
      // Last match wins; "!" takes back in.
      {"*.log\n!important.log", "important.log", false, I},
      {"!important.log\n*.log", "important.log", false, X},
      {"/*\n!/foo\n/foo/*\n!/foo/bar", "foo", true, I},
      {"/*\n!/foo\n/foo/*\n!/foo/bar", "foo/bar", true, I},
      {"/*\n!/foo\n/foo/*\n!/foo/bar", "foo/baz", true, X},
      {"/*\n!/foo\n/foo/*\n!/foo/bar", "other", false, X},
      // Comments, escapes, blanks, sets, letter case.
      {"# comment", "# comment", false, N},
      {"\\#hash", "#hash", false, X},
      {"\\!important!.txt", "!important!.txt", false, X},
      {"trail.txt   ", "trail.txt", false, X},
      {"space\\ ", "space ", false, X},
      {"file[0-9].[ch]", "file7.h", false, X},
      {"file[!0-9].c", "file7.c", false, N},
      {"f?o", "fxo", false, X},
      {"f?o", "f/o", false, N},
      {"*.O", "x.o", false, N},
  };
  // The streamed rule text and path identify which row failed.
  for (const Case &c : cases)
    EXPECT_EQ(ExcludeRules::fromGitignore(c.gitignore).verdict(c.path, c.isFolder), c.expected)
        << c.gitignore << " / " << c.path;
}

TEST(ExcludeRulesTest, BoxRulesTieAnySlashToTheRootAndIgnoreCase) {
  // excludeRulesOf splits on ';' and trims blanks, and the empty piece between ";;" adds nothing,
  // so four rules remain.
  const ExcludeRules rules = ExcludeRules::fromList(excludeRulesOf(" build/ ; *.o;;docs/*.tmp ;Node_Modules"));
  EXPECT_EQ(rules.verdict("build", true), X);
  // A gitignore "frotz/" matches at any depth, but in the box any '/' anchors the rule, so
  // "build/" matches only at the root.
  EXPECT_EQ(rules.verdict("src/build", true), N); // path rules start at the root
  EXPECT_EQ(rules.verdict("build", false), N);
  // Box rules ignore letter case, so "*.o" matches "X.O", whereas the gitignore rule "*.O" left
  // "x.o" unmatched.
  EXPECT_EQ(rules.verdict("a/b/X.O", false), X);
  EXPECT_EQ(rules.verdict("docs/a.tmp", false), X);
  EXPECT_EQ(rules.verdict("docs/sub/a.tmp", false), N);
  // A rule without '/' matches the name at any depth, here in any case.
  EXPECT_EQ(rules.verdict("x/node_modules", true), X);
  // Input made only of blanks and separators gives no rules at all.
  EXPECT_TRUE(ExcludeRules::fromList(excludeRulesOf(" ; ")).empty());
}

TEST(PathGlobTest, StarsStayInsideOnePart) {
  EXPECT_TRUE(pathGlobMatches("*", "abc"));
  EXPECT_FALSE(pathGlobMatches("*", "a/b"));
  EXPECT_TRUE(pathGlobMatches("a*b*c", "aXbYbc"));
  EXPECT_FALSE(pathGlobMatches("x**y", "x/a/y")); // "**" not a whole part: one star
  // A ']' right after '[' is a member of the set, not its end.
  EXPECT_TRUE(pathGlobMatches("[]]", "]"));
  EXPECT_TRUE(pathGlobMatches("[abc", "[abc")); // an unclosed set is literal
  // The third argument, true here, lets "A*" match "abc" despite the case.
  EXPECT_TRUE(pathGlobMatches("A*", "abc", true));
}

} // namespace
