/*
 * Tests the diff engine TDiff on sequences of numbers. Small hand-worked cases fix the exact
 * records. Random pairs and real text pairs require the engine, its portable search and a
 * reference model to give identical records. applyAndCount checks that these records are ordered
 * and in range, and that they are minimal: inserted plus deleted lines equal |A| + |B| - 2 * LCS.
 * Further tests cover empty input, cancellation through OnProgress, how ChangeRecordBuilder pairs
 * insertions with deletions, and line options applied to loaded texts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ReferenceDiff.h"
#include "tools/DiffUnit.h"
#include "tools/TextCompare.h"

using namespace brisvane;

namespace {

using Seq = std::vector<std::uint32_t>;

Seq letters(const std::string &s) {
  // Each character other than a space becomes one element, so "a b c" gives {97, 98, 99}.
  Seq out;
  for (char c : s)
    if (c != ' ')
      out.push_back(static_cast<std::uint32_t>(c));
  return out;
}

std::vector<ChangeRecord> diff(const Seq &a, const Seq &b) {
  TDiff engine;
  // The records are read back one by one after a successful comparison.
  EXPECT_TRUE(engine.CompareSequences(a, b));
  std::vector<ChangeRecord> out;
  for (int i = 0; i < engine.ChangeCount(); ++i)
    out.push_back(engine.GetChange(i));
  return out;
}

// add(x, y, r) inserts r lines of B from y before line x of A. del(x, r) removes r lines of A from
// x, with Y kept at 0. mod(x, y, r) replaces r lines of A at x by r lines of B at y.
ChangeRecord add(int x, int y, int r) { return {ChangeKind::Add, x, y, r}; }
ChangeRecord del(int x, int r) { return {ChangeKind::Delete, x, 0, r}; }
ChangeRecord mod(int x, int y, int r) { return {ChangeKind::Modify, x, y, r}; }

std::size_t lcsLength(const Seq &a, const Seq &b) {
  // row[j] is the LCS length of the first i elements of a and the first j of b. Swapping reuses
  // the previous row, so memory stays at |b| + 1 per row. For example, "abc" against "acb" gives
  // 2.
  std::vector<std::size_t> row(b.size() + 1, 0), prev(b.size() + 1, 0);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::swap(row, prev);
    for (std::size_t j = 1; j <= b.size(); ++j)
      row[j] = a[i - 1] == b[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], row[j - 1]);
  }
  return row[b.size()];
}

// Applies the change list to A, checking every record against the rules
// (ascending, in range, Y where file 2 stands); returns the number of lines
// inserted plus deleted, or -1 if the result is not B.
long applyAndCount(const Seq &a, const Seq &b, const std::vector<ChangeRecord> &changes) {
  Seq result;
  std::size_t pos = 0;
  long edits = 0;
  for (const ChangeRecord &c : changes) {
    EXPECT_GE(c.Range, 1);
    // Records come in ascending order and never start inside the stretch the previous one
    // consumed.
    EXPECT_GE(static_cast<std::size_t>(c.X), pos);
    result.insert(result.end(), a.begin() + pos, a.begin() + c.X);
    if (c.Kind != ChangeKind::Delete) {
      // An Add or Modify must place its B lines exactly where the output has reached so far.
      EXPECT_EQ(static_cast<std::size_t>(c.Y), result.size());
      EXPECT_LE(static_cast<std::size_t>(c.Y + c.Range), b.size());
      result.insert(result.end(), b.begin() + c.Y, b.begin() + c.Y + c.Range);
    } else {
      EXPECT_EQ(c.Y, 0);
    }
    // An Add consumes no lines of A, so pos stays at X. Delete and Modify skip Range lines.
    pos = c.X;
    if (c.Kind != ChangeKind::Add) {
      EXPECT_LE(static_cast<std::size_t>(c.X + c.Range), a.size());
      pos += c.Range;
    }
    // A Modify counts as Range deletions plus Range insertions. For example, "a b c" to "a x c" is
    // mod(1, 1, 1), which costs 2 = 3 + 3 - 2 * 2.
    edits += c.Kind == ChangeKind::Modify ? 2L * c.Range : c.Range;
  }
  // The lines of A after the last record are copied unchanged.
  result.insert(result.end(), a.begin() + std::min(pos, a.size()), a.end());
  return result == b ? edits : -1;
}

// The engine's search without vector instructions.
std::vector<ChangeRecord> portableDiff(const Seq &a, const Seq &b) {
  std::vector<ChangeRecord> out;
  ChangeRecordBuilder builder(out);
  EXPECT_TRUE(FindEditScript(a, b, builder, {}, false).ok());
  // The builder holds pairable insertions and deletions until Finish writes them out.
  builder.Finish();
  return out;
}

std::vector<ChangeRecord> referenceDiff(const Seq &a, const Seq &b) {
  reference::ReferenceDiff model;
  EXPECT_TRUE(model.CompareSequences(a, b));
  return model.Records();
}

Seq randomSeq(std::mt19937 &random, std::size_t length, std::uint32_t alphabet, std::uint32_t scale) {
  Seq s(length);
  for (auto &v : s)
    v = static_cast<std::uint32_t>(random() % alphabet) * scale;
  return s;
}

} // namespace

TEST(TDiff, WorkedExamples) {
  struct Case {
    std::string a, b;
    std::vector<ChangeRecord> expected;
  } cases[] = {
      {"a b c", "a x c", {mod(1, 1, 1)}},
      {"a b", "a b c", {add(2, 2, 1)}},
      {"a b c", "a c", {del(1, 1)}},
      {"p q", "r s", {mod(0, 0, 2)}},
      {"a b", "a b", {}},
      {"x", "y", {mod(0, 0, 1)}},
      {"a", "x y z", {mod(0, 0, 1), add(1, 1, 2)}},
      {"x y z", "a", {mod(0, 0, 1), del(1, 2)}},
      {"a b c d e", "a x y d e z", {mod(1, 1, 2), add(5, 5, 1)}},
      {"a b c", "b c a", {del(0, 1), add(3, 2, 1)}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(diff(letters(c.a), letters(c.b)), c.expected) << c.a << " -> " << c.b;
    EXPECT_EQ(referenceDiff(letters(c.a), letters(c.b)), c.expected) << "reference: " << c.a << " -> " << c.b;
  }
}

TEST(TDiff, EmptyInputGivesFalseWithAReason) {
  TDiff engine;
  // A successful first run leaves records behind, so the checks below show that a failed call
  // clears them.
  EXPECT_TRUE(engine.CompareSequences(letters("a b"), letters("c")));
  EXPECT_GT(engine.ChangeCount(), 0);
  // Either side empty gives false, the NoLines error and no records.
  EXPECT_FALSE(engine.CompareSequences(letters("a"), Seq{}));
  EXPECT_EQ(engine.ChangeCount(), 0);
  ASSERT_FALSE(engine.LastResult());
  EXPECT_TRUE(engine.LastResult().error().is(Errc::NoLines));
  EXPECT_FALSE(engine.CompareSequences(Seq{}, Seq{}));
}

TEST(TDiff, CancelledComparisonReportsItAndLeavesNoRecords) {
  TDiff engine;
  int calls = 0;
  // The callback returns true twice and false on its third call, which cancels the search.
  engine.OnProgress = [&] { return ++calls < 3; };
  std::mt19937 random(5);
  EXPECT_FALSE(engine.CompareSequences(randomSeq(random, 400, 3, 1), randomSeq(random, 400, 3, 1)));
  ASSERT_FALSE(engine.LastResult());
  EXPECT_TRUE(engine.LastResult().error().is(Errc::Cancelled));
  EXPECT_EQ(engine.ChangeCount(), 0);
}

TEST(ChangeRecordBuilder, PairsInsertionsWithFollowingDeletions) {
  std::vector<ChangeRecord> out;
  ChangeRecordBuilder builder(out);
  // Three insertions at 2, deletions of 2 and 3: Modify 2, then Add leftover.
  builder.AddInsertion(2, 2);
  builder.AddInsertion(2, 3);
  builder.AddInsertion(2, 4);
  builder.AddDeletion(2);
  builder.AddDeletion(3);
  // Deletions then an insertion elsewhere stay separate records.
  builder.AddDeletion(7);
  builder.AddDeletion(8);
  builder.AddInsertion(10, 9);
  builder.Finish();
  EXPECT_EQ(out, (std::vector<ChangeRecord>{mod(2, 2, 2), add(4, 4, 1), del(7, 2), add(10, 9, 1)}));
}

// The engine gives exactly the records of the reference model, and those
// turn A into B with as few edits as possible: inserted plus deleted lines =
// |A| + |B| - 2 * LCS. Lengths run from 1 to 40, so very unequal lengths
// (where the reverse search leaves the diagonal vectors) come up too.
TEST(TDiff, RandomPairsGiveTheReferenceRecords) {
  std::mt19937 random(20240601);
  for (int round = 0; round < 6000; ++round) {
    const auto alphabet = static_cast<std::uint32_t>(1 + random() % 6);
    // Large spread values: any values may be compared, not only classes.
    const std::uint32_t scale = round % 2 ? 1 : 0x9E3779B1u;
    const Seq a = randomSeq(random, 1 + random() % 40, alphabet, scale);
    // In two rounds out of three, B starts as a copy of A and then gets up to five random edits,
    // so near-equal pairs are common.
    Seq b = random() % 3 ? a : randomSeq(random, 1 + random() % 40, alphabet, scale);
    for (auto edits = static_cast<int>(random() % 6); edits > 0 && !b.empty(); --edits) {
      const std::size_t at = random() % b.size();
      if (random() % 2)
        b.erase(b.begin() + at);
      else
        b.insert(b.begin() + at, static_cast<std::uint32_t>(random() % (alphabet + 2)) * scale);
    }
    // An empty side is rejected, so an emptied B gets one element back.
    if (b.empty())
      b.push_back(7);
    const std::vector<ChangeRecord> expected = referenceDiff(a, b);
    const long edits = applyAndCount(a, b, expected);
    // First the reference itself must be valid and minimal. Then the engine and the portable
    // search must match it exactly.
    ASSERT_EQ(edits, static_cast<long>(a.size() + b.size() - 2 * lcsLength(a, b)))
        << "reference, round " << round << " " << testing::PrintToString(a) << " -> " << testing::PrintToString(b);
    ASSERT_EQ(diff(a, b), expected) << "round " << round << " " << testing::PrintToString(a) << " -> "
                                    << testing::PrintToString(b);
    ASSERT_EQ(portableDiff(a, b), expected) << "portable, round " << round;
  }
}

TEST(TDiff, LargerRandomPairsGiveTheReferenceRecords) {
  std::mt19937 random(99);
  for (int round = 0; round < 12; ++round) {
    // The alphabet cycles through 2, 20 and 5000 values: a small alphabet gives many equal
    // elements, a large one few.
    const std::uint32_t alphabet = round % 3 == 0 ? 2 : round % 3 == 1 ? 20 : 5000;
    const Seq a = randomSeq(random, 500 + random() % 1500, alphabet, 1);
    Seq b = a;
    // 200 random single insertions or deletions on a copy of A.
    for (int e = 0; e < 200; ++e) {
      const std::size_t at = random() % b.size();
      if (random() % 2)
        b.erase(b.begin() + at);
      else
        b.insert(b.begin() + at, static_cast<std::uint32_t>(random() % alphabet));
    }
    const std::vector<ChangeRecord> expected = referenceDiff(a, b);
    ASSERT_EQ(applyAndCount(a, b, expected), static_cast<long>(a.size() + b.size() - 2 * lcsLength(a, b)))
        << "round " << round;
    ASSERT_EQ(diff(a, b), expected) << "round " << round;
    ASSERT_EQ(portableDiff(a, b), expected) << "portable, round " << round;
  }
}

TEST(CompareLoadedFiles, CollidingLinesAreStillDifferent) {
  TDiff engine;
  ASSERT_TRUE(CompareLoadedFiles(TextLines("same\nplumless\nend\n"), TextLines("same\nbuckeroo\nend\n"), {}, engine));
  EXPECT_EQ(engine.Changes(), (std::vector<ChangeRecord>{mod(1, 1, 1)}));

  // With IgnoreCase and IgnoreBlanks both on, "A  b" matches "a b", so there are no records.
  ASSERT_TRUE(CompareLoadedFiles(TextLines("A  b\nc\n"), TextLines("a b\nc\n"), {true, true}, engine));
  EXPECT_EQ(engine.ChangeCount(), 0);
  // An empty text on one side makes the comparison fail.
  EXPECT_FALSE(CompareLoadedFiles(TextLines(""), TextLines("x"), {}, engine));
}

namespace {

// Two versions of a few real-looking texts: a small Python module, a C file
// whose function moved, and a reflowed README.
struct TextPair {
  const char *name, *before, *after;
};

const TextPair realPairs[] = {
    {"python module", R"(import os
import sys


def read_config(path):
    """Read key=value lines."""
    result = {}
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            key, value = line.split("=", 1)
            result[key] = value
    return result


def main(argv):
    if len(argv) < 2:
        print("usage: tool CONFIG")
        return 2
    config = read_config(argv[1])
    for key in sorted(config):
        print(key, config[key])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
)",
     R"(import os
import sys
from pathlib import Path


def read_config(path, defaults=None):
    """Read key=value lines; later keys win."""
    result = dict(defaults or {})
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith(("#", ";")):
                continue
            if "=" not in line:
                raise ValueError(f"{path}:{number}: no '='")
            key, value = line.split("=", 1)
            result[key.strip()] = value.strip()
    return result


def show(config):
    for key in sorted(config):
        print(f"{key} = {config[key]}")


def main(argv):
    if len(argv) < 2:
        print("usage: tool CONFIG", file=sys.stderr)
        return 2
    config = read_config(Path(argv[1]))
    show(config)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
)"},
    {"c file", R"(#include <stdio.h>
#include <string.h>

static int count_words(const char *s)
{
    int n = 0, in = 0;
    for (; *s; ++s) {
        if (*s == ' ' || *s == '\n') {
            in = 0;
        } else if (!in) {
            in = 1;
            ++n;
        }
    }
    return n;
}

static void usage(void)
{
    fputs("usage: wc TEXT\n", stderr);
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        usage();
        return 1;
    }
    printf("%d\n", count_words(argv[1]));
    return 0;
}
)",
     R"(#include <ctype.h>
#include <stdio.h>

static void usage(void)
{
    fputs("usage: wc TEXT...\n", stderr);
}

/* Words are runs of characters that are not space. */
static int count_words(const char *s)
{
    int n = 0, in = 0;
    for (; *s; ++s) {
        if (isspace((unsigned char)*s)) {
            in = 0;
        } else if (!in) {
            in = 1;
            ++n;
        }
    }
    return n;
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        usage();
        return 1;
    }
    int total = 0;
    for (int i = 1; i < argc; ++i)
        total += count_words(argv[i]);
    printf("%d\n", total);
    return 0;
}
)"},
    {"readme", R"(Tool
====

Compares two folders and shows
what differs between them.

Usage
-----

    tool LEFT RIGHT

Options:

  -r   read subfolders
  -q   quiet

Licence: MIT.
)",
     R"(Tool
====

Compares two folder trees and shows what differs
between them, side by side.

Usage
-----

    tool [OPTIONS] LEFT RIGHT

Options:

  -r   read subfolders
  -s   compare sizes only
  -q   quiet

Licence: MIT.
)"},
};

} // namespace

TEST(TDiff, RealTextPairsGiveTheReferenceRecords) {
  // All four combinations, with IgnoreCase first and IgnoreBlanks second.
  const LineOptions optionSets[] = {{}, {true, false}, {false, true}, {true, true}};
  for (const TextPair &pair : realPairs) {
    // Each pair is run in both directions, since swapping the texts changes which records come
    // out.
    for (const bool reversed : {false, true}) {
      const TextLines one(reversed ? pair.after : pair.before), two(reversed ? pair.before : pair.after);
      for (const LineOptions options : optionSets) {
        // The reference runs on the per-line classes from ClassifyLines, while the engine gets the
        // texts and options. Both must agree.
        const LineClasses classes = ClassifyLines(one, two, options);
        const std::vector<ChangeRecord> expected = referenceDiff(classes.A, classes.B);
        // Every pair differs under every option set, so an empty list would mean the comparison
        // found nothing.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(applyAndCount(classes.A, classes.B, expected),
                  static_cast<long>(classes.A.size() + classes.B.size() - 2 * lcsLength(classes.A, classes.B)))
            << pair.name;
        TDiff engine;
        ASSERT_TRUE(CompareLoadedFiles(one, two, options, engine));
        EXPECT_EQ(engine.Changes(), expected) << pair.name << (reversed ? " reversed" : "");
      }
    }
  }
}
