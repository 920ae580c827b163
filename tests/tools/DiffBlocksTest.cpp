/*
 * Tests how change records become blocks placed in both texts, and how a change list is patched
 * after one side is edited instead of being recomputed. turnsInto is the checker. It walks the
 * blocks in order and requires the lines between them, and after the last one, to be equal after
 * NormalizeLine, so a list passes only if it really maps A onto B under the options. The random
 * test edits either side repeatedly and feeds each updated list into the next step. Two fixed
 * cases pin the result of taking a block across and the fallback to one rough block.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tools/DiffBlocks.h"
#include "tools/TextCompare.h"

using namespace brisvane;

namespace {

std::string joined(const std::vector<std::string> &lines) {
  // Every line, the last included, gets a '\n'.
  std::string text;
  for (const std::string &l : lines)
    text += l + '\n';
  return text;
}

std::vector<ChangeRecord> compared(const TextLines &a, const TextLines &b, LineOptions options = {}) {
  TDiff engine;
  CompareLoadedFiles(a, b, options, engine);
  return engine.Changes();
}

// True when the records turn `a` into `b`: every line outside them is equal
// under `options`, and the blocks follow each other in both texts.
::testing::AssertionResult turnsInto(const TextLines &a, const TextLines &b, const std::vector<ChangeRecord> &changes,
                                     LineOptions options) {
  std::size_t x = 0, y = 0;
  std::string l, r;
  // Compares the gap from the current x, y up to the given ends and advances x and y past it. The
  // gaps must be the same length and match line by line after normalising. Callers first ensure
  // the ends are not behind x and y, because the subtraction is unsigned.
  const auto equalUpTo = [&](std::size_t aEnd, std::size_t bEnd) {
    if (aEnd - x != bEnd - y)
      return false;
    for (; x < aEnd; ++x, ++y) {
      NormalizeLine(a[x], options, l);
      NormalizeLine(b[y], options, r);
      if (l != r)
        return false;
    }
    return true;
  };
  for (const DiffBlock &k : BlocksOf(changes)) {
    if (k.A < x || k.B < y || !equalUpTo(k.A, k.B))
      return ::testing::AssertionFailure() << "lines before the block at " << k.A << "/" << k.B << " differ";
    // The cursors jump past the block: its ACount lines of A stand against its BCount lines of B.
    x = k.A + k.ACount;
    y = k.B + k.BCount;
  }
  // After the last block, the rest of both texts must match to their ends.
  if (x > a.size() || y > b.size() || !equalUpTo(a.size(), b.size()))
    return ::testing::AssertionFailure() << "the lines after the last block differ";
  return ::testing::AssertionSuccess();
}

} // namespace

TEST(BlocksOf, PlacesEveryRecordInBothTexts) {
  // a b c d e f  ->  a X c d N e   (b modified, N added, f deleted)
  const std::vector<ChangeRecord> changes = {
      {ChangeKind::Modify, 1, 1, 1}, {ChangeKind::Add, 4, 4, 1}, {ChangeKind::Delete, 5, 0, 1}};
  EXPECT_EQ(BlocksOf(changes), (std::vector<DiffBlock>{{ChangeKind::Modify, 1, 1, 1, 1},
                                                       {ChangeKind::Add, 4, 0, 4, 1},
                                                       {ChangeKind::Delete, 5, 1, 6, 0}}));
}

// Random edits of both sides, each followed by the local update: the list
// must always turn one text into the other.
TEST(ChangesAfterEdit, StaysAValidChangeListThroughRandomEdits) {
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    // The options vary by round, and the word list holds "alpha", "Alpha", "al pha" and "". This
    // lets case and blank folding change which lines match.
    const LineOptions options{.IgnoreCase = round % 3 == 1, .IgnoreBlanks = round % 4 == 1};
    std::vector<std::string> words = {"alpha", "Alpha", "al pha", "beta", "gamma", "delta", "", "x"};
    std::vector<std::string> one, two;
    for (int i = 0; i < 60; ++i)
      one.push_back(words[random() % words.size()] + std::to_string(i % 9));
    // Both texts start equal, and the edits below pull them apart.
    two = one;
    TextLines a(joined(one)), b(joined(two));
    std::vector<ChangeRecord> changes = compared(a, b, options);
    for (int step = 0; step < 25; ++step) {
      TextEdit edit;
      edit.Side = static_cast<int>(random() % 2);
      TextLines &text = edit.Side == 0 ? a : b;
      // First may be one past the end, which appends. Removed is clipped so the edit stays inside
      // the text.
      edit.First = random() % (text.size() + 1);
      edit.Removed = std::min<std::size_t>(random() % 4, text.size() - edit.First);
      std::vector<std::string> inserted;
      for (int n = static_cast<int>(random() % 4); n > 0; --n)
        inserted.push_back(words[random() % words.size()]);
      edit.Inserted = inserted.size();
      text.replace(edit.First, edit.Removed, text.makeLines(std::span<const std::string>(inserted)));
      // Each step starts from the list the previous step produced, so any error carries forward
      // and is caught in later steps.
      const EditedChanges updated = ChangesAfterEdit(a, b, changes, edit, options);
      // These small edits must get an exact update, not the rough fallback.
      ASSERT_FALSE(updated.Rough);
      ASSERT_TRUE(turnsInto(a, b, updated.Changes, options)) << "round " << round << " step " << step;
      changes = updated.Changes;
    }
  }
}

TEST(ChangesAfterEdit, TakingABlockAcrossRemovesItAndMovesTheRest) {
  const TextLines a("a\nb\nc\nd\ne\nf\n");
  TextLines b("a\nB\nc\nd\nnew\ne\n");
  const std::vector<ChangeRecord> before = compared(a, b);
  ASSERT_EQ(before.size(), 3u);
  // The modified "b" taken to the right.
  const std::string_view taken[] = {"b"};
  b.replace(1, 1, b.makeLines(taken));
  const EditedChanges after = ChangesAfterEdit(a, b, before, {1, 1, 1, 1}, {});
  EXPECT_EQ(after.Changes, compared(a, b));
  EXPECT_EQ(after.Changes.size(), 2u);
}

TEST(ChangesAfterEdit, ALargeOrVeryDifferentStretchStandsAsOneRoughBlock) {
  std::vector<std::string> one, two;
  for (int i = 0; i < 3000; ++i) {
    one.push_back(std::to_string(i * 7 % 1000));
    two.push_back(std::to_string(i * 13 % 1000));
  }
  // b is one line long. The edit replaces that line with 3000 lines that share little with A.
  const TextLines a(joined(one)), b("start\n");
  TextLines edited(joined(two));
  // Everything of B replaced at once, against an A that is nothing like it.
  const std::vector<ChangeRecord> before = compared(a, b);
  // With these limits the stretch is not redone exactly, so the result is flagged Rough. It must
  // still map A onto the edited text.
  const EditedChanges after = ChangesAfterEdit(a, edited, before, {1, 0, 1, edited.size()}, {}, 200000, 50);
  EXPECT_TRUE(after.Rough);
  EXPECT_TRUE(turnsInto(a, edited, after.Changes, {}));
  // A lower first limit on its own also gives Rough.
  EXPECT_TRUE(ChangesAfterEdit(a, edited, before, {1, 0, 1, edited.size()}, {}, 1000).Rough);
}
