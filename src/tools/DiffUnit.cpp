#include "tools/DiffUnit.h"

#include <new>

namespace brisvane {

namespace {

// Turns the marks of deleted and inserted lines into records. Between two
// matched lines, the inserted lines are fed before the deleted ones so that
// they pair up into Modify records from the top of the block.
void buildRecords(const std::vector<std::uint8_t> &changedA, const std::vector<std::uint8_t> &changedB,
                  std::vector<ChangeRecord> &out) {
  ChangeRecordBuilder builder(out);
  const std::size_t n = changedA.size(), m = changedB.size();
  std::size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && !changedA[i] && !changedB[j]) {
      ++i, ++j;
      continue;
    }
    const std::size_t x0 = i, y0 = j;
    while (i < n && changedA[i])
      ++i;
    while (j < m && changedB[j])
      ++j;
    if (i == x0 && j == y0)
      break; // unmatched counts of kept lines: cannot happen for a valid script
    for (std::size_t y = y0; y < j; ++y)
      builder.AddInsertion(static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y));
    for (std::size_t x = x0; x < i; ++x)
      builder.AddDeletion(static_cast<std::int32_t>(x));
  }
  builder.Finish();
}

} // namespace

bool TDiff::CompareSequences(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
  ClearChanges();
  if (a.empty() || b.empty()) {
    status_ = DiffStatus::EmptyInput;
    return false;
  }
  std::vector<std::uint8_t> changedA, changedB;
  status_ = FindChangedLines(a, b, changedA, changedB, OnProgress);
  if (status_ != DiffStatus::Ok)
    return false;
  try {
    buildRecords(changedA, changedB, changes_);
  } catch (const std::bad_alloc &) {
    ClearChanges();
    status_ = DiffStatus::OutOfMemory;
    return false;
  }
  return true;
}

void TDiff::SetFailure(DiffStatus status) {
  ClearChanges();
  status_ = status;
}

void TDiff::ClearChanges() {
  changes_.clear();
  changes_.shrink_to_fit();
}

std::string DiffStatusText(DiffStatus status) {
  switch (status) {
  case DiffStatus::Ok: return {};
  case DiffStatus::EmptyInput: return "A file without lines cannot be compared";
  case DiffStatus::TooLarge: return "The files have too many lines to be compared";
  case DiffStatus::OutOfMemory: return "Not enough memory to compare the files";
  case DiffStatus::Cancelled: return "The comparison was cancelled";
  }
  return {};
}

} // namespace brisvane
