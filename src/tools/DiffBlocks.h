// The change list of two texts seen as blocks: where each change record
// lies in both texts, and the change list kept current while the texts are
// edited, comparing again only the part around an edit.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "tools/ChangeRecords.h"
#include "tools/HashUnit.h"
#include "tools/TextFile.h"

namespace brisvane {

// A change record by its lines in both texts: A[A, A+ACount) faces
// B[B, B+BCount) (one count is 0 for an added or deleted block).
struct DiffBlock {
  ChangeKind Kind = ChangeKind::Add;
  std::size_t A = 0, ACount = 0, B = 0, BCount = 0;

  bool operator==(const DiffBlock &) const = default;
};

std::vector<DiffBlock> BlocksOf(std::span<const ChangeRecord> changes);

// An edit of one text: `Removed` lines from `First` were replaced by
// `Inserted` lines. Side 0 is text A, side 1 text B.
struct TextEdit {
  int Side = 0;
  std::size_t First = 0, Removed = 0, Inserted = 0;
};

struct EditedChanges {
  std::vector<ChangeRecord> Changes;
  // The part around the edit was too large or too different to compare at
  // once: it stands as one block until the whole texts are compared again.
  bool Rough = false;
};

// The change list between `a` and `b` (already edited) from `before`, the
// list before `edit`. The blocks that touch the edit and the edit itself
// are compared again under `options`; the rest is kept, moved by the lines
// the edit added or removed. Comparing more than `maxLines` lines, or a
// search longer than `maxSteps` iterations, gives a rough result instead.
EditedChanges ChangesAfterEdit(const TextLines &a, const TextLines &b, std::span<const ChangeRecord> before,
                               const TextEdit &edit, LineOptions options, std::size_t maxLines = 200000,
                               int maxSteps = 2000);

} // namespace brisvane
