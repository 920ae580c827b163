// The core of the text comparison: a shortest edit script between two
// sequences of line values, by Myers' O(ND) algorithm in its linear-space
// divide-and-conquer form.
//
// Which of the many shortest scripts is found is fixed exactly, because the
// window and the report show its records: every range first loses its common
// prefix and suffix; each search iteration runs the whole forward pass
// (diagonals in ascending order) before the reverse pass; a diagonal takes
// the furthest of its neighbours, the step from diagonal k-1 on equal values;
// the first overlap found is the middle snake, and the two halves beside it
// are compared the same way, left before right. Insertions and deletions
// reach the record builder in the order of the path, an insertion before the
// deletion at the same position.
//
// The diagonal vectors cover every diagonal of the whole comparison, so the
// search always finishes; only cancelling or a lack of memory stop it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "engine/Result.h"
#include "tools/ChangeRecords.h"

namespace brisvane {

// Called once per search iteration; return false to stop the comparison.
using DiffProgress = std::function<bool()>;

// Feeds the insertions and deletions of the edit script from A to B into
// `builder`, in path order; the caller finishes the builder. Equal values are
// equal lines. Both sequences must hold at least one value. The search uses
// the processor's vector instructions where it has them; `useVector` false
// keeps to the portable code (same result), for tests.
// Fails with Errc::NoLines (a sequence without values), Errc::TooManyLines
// (more than the record fields can index), Errc::OutOfMemory (the vectors
// could not be allocated) or Errc::Cancelled (`progress` asked to stop).
Result<void> FindEditScript(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
                            ChangeRecordBuilder &builder, const DiffProgress &progress, bool useVector = true);

} // namespace brisvane
