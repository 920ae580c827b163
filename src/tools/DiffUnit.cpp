/*
 * Runs the edit-script search over two sequences of line values and keeps the change records the
 * builder writes into changes_, or else an error and an empty list.
 */
#include "tools/DiffUnit.h"

#include <new>
#include <utility>

namespace brisvane {

bool TDiff::CompareSequences(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
  ClearChanges();
  if (a.empty() || b.empty()) {
    last_ = Errc::NoLines;
    return false;
  }
  try {
    ChangeRecordBuilder builder(changes_);
    last_ = FindEditScript(a, b, builder, OnProgress);
    if (last_)
      builder.Finish();
  } catch (const std::bad_alloc &) {
    last_ = Errc::OutOfMemory;
  }
  // Any failure, a caught bad_alloc included, ends with an empty list, whatever the builder had
  // written before it.
  if (!last_) {
    ClearChanges();
    return false;
  }
  return true;
}

void TDiff::SetFailure(Error error) {
  ClearChanges();
  last_ = std::move(error);
}

void TDiff::ClearChanges() {
  changes_.clear();
  changes_.shrink_to_fit();
}

} // namespace brisvane
