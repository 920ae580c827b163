// TDiff: compares two sequences of line values (the line classes of two
// files) and keeps the ordered list of change records between them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/Result.h"

#include "tools/ChangeRecords.h"
#include "tools/MyersDiff.h"

namespace brisvane {

class TDiff {
public:
  // Runs once per search iteration, where a window lets pending events be
  // handled; returning false stops the comparison (Errc::Cancelled).
  DiffProgress OnProgress;

  // Builds the change list that turns A into B with the fewest inserted and
  // deleted lines. Returns true when the list was built; false, with an
  // empty list, when either sequence is empty or the comparison could not
  // finish; LastResult() tells why.
  bool CompareSequences(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b);

  int ChangeCount() const { return static_cast<int>(changes_.size()); }
  // A copy of record `index` (0 .. ChangeCount()-1).
  ChangeRecord GetChange(int index) const { return changes_.at(static_cast<std::size_t>(index)); }
  const std::vector<ChangeRecord> &Changes() const { return changes_; }
  void ClearChanges();

  // Success, or why the last comparison built no list: the errors of
  // FindEditScript, or one given to SetFailure.
  const Result<void> &LastResult() const { return last_; }
  // Records a failure of a step before the comparison (such as preparing
  // its input): empties the change list and keeps the error.
  void SetFailure(Error error);

private:
  std::vector<ChangeRecord> changes_;
  Result<void> last_;
};

} // namespace brisvane
