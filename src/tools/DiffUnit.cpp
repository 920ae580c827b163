#include "tools/DiffUnit.h"

#include <new>

namespace brisvane {

bool TDiff::CompareSequences(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
  ClearChanges();
  if (a.empty() || b.empty()) {
    status_ = DiffStatus::EmptyInput;
    return false;
  }
  try {
    ChangeRecordBuilder builder(changes_);
    status_ = FindEditScript(a, b, builder, OnProgress);
    if (status_ == DiffStatus::Ok)
      builder.Finish();
  } catch (const std::bad_alloc &) {
    status_ = DiffStatus::OutOfMemory;
  }
  if (status_ != DiffStatus::Ok) {
    ClearChanges();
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
