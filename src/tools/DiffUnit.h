// TDiff: compares two sequences of line values (the line classes of two
// files) and keeps the ordered list of change records between them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/ChangeRecords.h"
#include "tools/MyersDiff.h"

namespace brisvane {

class TDiff {
public:
  // Runs once per search iteration, where a window lets pending events be
  // handled; returning false stops the comparison (status Cancelled).
  DiffProgress OnProgress;

  // Builds the change list that turns A into B with the fewest inserted and
  // deleted lines. Returns true when the list was built; false, with an
  // empty list, when either sequence is empty or the comparison could not
  // finish; Status() tells which.
  bool CompareSequences(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b);

  int ChangeCount() const { return static_cast<int>(changes_.size()); }
  // A copy of record `index` (0 .. ChangeCount()-1).
  ChangeRecord GetChange(int index) const { return changes_.at(static_cast<std::size_t>(index)); }
  const std::vector<ChangeRecord> &Changes() const { return changes_; }
  void ClearChanges();

  DiffStatus Status() const { return status_; }
  // Records a failure of a step before the comparison (such as preparing
  // its input): empties the change list and sets the status.
  void SetFailure(DiffStatus status);

private:
  std::vector<ChangeRecord> changes_;
  DiffStatus status_ = DiffStatus::Ok;
};

// The text a window shows for a comparison that did not produce a change
// list; empty for DiffStatus::Ok.
std::string DiffStatusText(DiffStatus status);

} // namespace brisvane
