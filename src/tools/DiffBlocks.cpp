/*
 * Turns change records into blocks with positions on both sides, and brings records up to date
 * after an edit without diffing whole texts. ChangesAfterEdit keeps the records before and after
 * the edited stretch, shifting the later ones. It compares only the widened stretch again, through
 * line classes and FindEditScript. When the stretch is too long or the search runs out of steps,
 * it falls back to coarse records.
 */
#include "tools/DiffBlocks.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "tools/MyersDiff.h"

namespace brisvane {

std::vector<DiffBlock> BlocksOf(std::span<const ChangeRecord> changes) {
  std::vector<DiffBlock> blocks;
  blocks.reserve(changes.size());
  // The records must come in ascending, non-overlapping order of X, since x - a is unsigned.
  std::size_t a = 0, b = 0; // next line of A and of B
  for (const ChangeRecord &c : changes) {
    const auto x = static_cast<std::size_t>(c.X), range = static_cast<std::size_t>(c.Range);
    // Unchanged lines advance both sides equally. Example: Delete{2,0,1} then Add{5,4,2} give
    // blocks A 2 (1 line) at B 2, then A 5 at B 4 (2 lines).
    b += x - a; // unchanged lines up to the record
    a = x;
    DiffBlock block{c.Kind, x, 0, b, 0};
    switch (c.Kind) {
    case ChangeKind::Add: block.B = static_cast<std::size_t>(c.Y), block.BCount = range; break;
    // A Delete keeps the running b, because its record's Y is 0 and carries no position.
    case ChangeKind::Delete: block.ACount = range; break;
    case ChangeKind::Modify: block.B = static_cast<std::size_t>(c.Y), block.ACount = block.BCount = range; break;
    }
    blocks.push_back(block);
    a = block.A + block.ACount;
    b = block.B + block.BCount;
  }
  return blocks;
}

namespace {

// Records for A[aLo, aLo+n) against B[bLo, bLo+m) compared as one block.
void roughRecords(std::size_t aLo, std::size_t n, std::size_t bLo, std::size_t m, std::vector<ChangeRecord> &out) {
  // Pairs the common length as Modify and leaves the excess as Add or Delete: n 3 against m 5
  // gives Modify of 3 and Add of 2 at aLo+3, bLo+3.
  const std::size_t common = std::min(n, m);
  const auto i32 = [](std::size_t v) { return static_cast<std::int32_t>(v); };
  if (common > 0)
    out.push_back({ChangeKind::Modify, i32(aLo), i32(bLo), i32(common)});
  if (m > common)
    out.push_back({ChangeKind::Add, i32(aLo + common), i32(bLo + common), i32(m - common)});
  if (n > common)
    out.push_back({ChangeKind::Delete, i32(aLo + common), 0, i32(n - common)});
}

// Compares A[aLo, aHi) with B[bLo, bHi); false when it gave up.
bool compareRegion(const TextLines &a, std::size_t aLo, std::size_t aHi, const TextLines &b, std::size_t bLo,
                   std::size_t bHi, LineOptions options, int maxSteps, std::vector<ChangeRecord> &out) {
  const std::size_t n = aHi - aLo, m = bHi - bLo;
  const auto i32 = [](std::size_t v) { return static_cast<std::int32_t>(v); };
  // When a side is empty, the result is a plain Add or Delete and no search is needed.
  if (n == 0 || m == 0) {
    if (m > 0)
      out.push_back({ChangeKind::Add, i32(aLo), i32(bLo), i32(m)});
    if (n > 0)
      out.push_back({ChangeKind::Delete, i32(aLo), 0, i32(n)});
    return true;
  }
  std::unordered_map<std::string, std::uint32_t> classes;
  std::string key;
  const auto classify = [&](const TextLines &text, std::size_t lo, std::size_t hi) {
    std::vector<std::uint32_t> ids;
    ids.reserve(hi - lo);
    for (std::size_t i = lo; i < hi; ++i) {
      NormalizeLine(text[i], options, key);
      // Lines equal after normalization get the same id on both sides, since the map is shared. A
      // new key takes the next id, the map's size before insertion.
      ids.push_back(classes.try_emplace(key, static_cast<std::uint32_t>(classes.size())).first->second);
    }
    return ids;
  };
  const std::vector<std::uint32_t> ids1 = classify(a, aLo, aHi), ids2 = classify(b, bLo, bHi);
  std::vector<ChangeRecord> local;
  ChangeRecordBuilder builder(local);
  int steps = 0;
  // Each step call counts, and the search may make at most maxSteps of them. Records go to local,
  // so out is untouched when this gives up.
  if (!FindEditScript(ids1, ids2, builder, [&] { return ++steps <= maxSteps; }))
    return false;
  builder.Finish();
  for (ChangeRecord c : local) {
    // Local records are relative to the region, so they are moved to absolute positions. Delete's
    // Y stays 0.
    c.X += i32(aLo);
    if (c.Kind != ChangeKind::Delete)
      c.Y += i32(bLo);
    out.push_back(c);
  }
  return true;
}

} // namespace

EditedChanges ChangesAfterEdit(const TextLines &a, const TextLines &b, std::span<const ChangeRecord> before,
                               const TextEdit &edit, LineOptions options, std::size_t maxLines, int maxSteps) {
  const std::vector<DiffBlock> blocks = BlocksOf(before);
  const bool onA = edit.Side == 0;
  const auto start = [onA](const DiffBlock &k) { return onA ? k.A : k.B; };
  const auto end = [onA](const DiffBlock &k) { return onA ? k.A + k.ACount : k.B + k.BCount; };

  // The edited lines and every block touching them, on the edited side
  // (positions before the edit).
  std::size_t lo = edit.First, hi = edit.First + edit.Removed;
  std::size_t firstIn = blocks.size(), lastIn = 0; // blocks [firstIn, lastIn) are compared again
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    // Blocks that merely touch the stretch (end equal to lo, start equal to hi) are also taken in,
    // and the stretch grows to cover them. The loop stops at the first block past hi, which relies
    // on the blocks being in ascending order.
    if (end(blocks[i]) < lo)
      continue;
    if (start(blocks[i]) > hi)
      break;
    if (firstIn == blocks.size())
      firstIn = i;
    lastIn = i + 1;
    lo = std::min(lo, start(blocks[i]));
    hi = std::max(hi, end(blocks[i]));
  }
  // When no block touches the stretch, the empty range sits at the first block ending at or after
  // lo, so the later records keep their order.
  if (firstIn == blocks.size())
    firstIn = lastIn = static_cast<std::size_t>(
        std::lower_bound(blocks.begin(), blocks.end(), lo, [&](const DiffBlock &k, std::size_t p) { return end(k) < p; }) -
        blocks.begin());

  // The same stretch on the other side: outside the blocks, lines face
  // lines at a fixed offset.
  const auto otherEnd = [onA](const DiffBlock &k) { return onA ? k.B + k.BCount : k.A + k.ACount; };
  std::size_t otherLo = 0, otherHi = 0;
  // The preceding block fixes the offset. Example: its edited-side end 10 and other end 12, with
  // lo 15, give otherLo 17. With no preceding block the offset is 0.
  if (firstIn > 0)
    otherLo = otherEnd(blocks[firstIn - 1]) + (lo - end(blocks[firstIn - 1]));
  else
    otherLo = lo;
  // The last block taken in ends at or before hi, so the distance added is never negative.
  if (lastIn > firstIn)
    otherHi = otherEnd(blocks[lastIn - 1]) + (hi - end(blocks[lastIn - 1]));
  else
    otherHi = otherLo + (hi - lo);

  // Only the edited side's end moves, by the inserted minus the removed lines; the other side is
  // unchanged.
  const std::size_t editedHi = hi - edit.Removed + edit.Inserted;
  const std::size_t aLo = onA ? lo : otherLo, aHi = onA ? editedHi : otherHi;
  const std::size_t bLo = onA ? otherLo : lo, bHi = onA ? otherHi : editedHi;
  // Example: 3 lines inserted and 1 removed shift every later record by 2 on the edited side.
  const auto shift = static_cast<std::int32_t>(static_cast<std::ptrdiff_t>(edit.Inserted) -
                                               static_cast<std::ptrdiff_t>(edit.Removed));

  EditedChanges out;
  out.Changes.reserve(before.size() + 4);
  out.Changes.insert(out.Changes.end(), before.begin(), before.begin() + static_cast<std::ptrdiff_t>(firstIn));
  // The region counts lines of both sides. Beyond maxLines, or when the search gives up, Rough is
  // set and coarse records stand in.
  const bool small = (aHi - aLo) + (bHi - bLo) <= maxLines;
  if (!small || !compareRegion(a, aLo, aHi, b, bLo, bHi, options, maxSteps, out.Changes)) {
    out.Rough = true;
    roughRecords(aLo, aHi - aLo, bLo, bHi - bLo, out.Changes);
  }
  for (std::size_t i = lastIn; i < before.size(); ++i) {
    ChangeRecord c = before[i];
    // Only the edited side's coordinate is shifted, and a Delete's Y stays 0 as its record form
    // needs.
    if (onA)
      c.X += shift;
    else if (c.Kind != ChangeKind::Delete)
      c.Y += shift;
    out.Changes.push_back(c);
  }
  return out;
}

} // namespace brisvane
