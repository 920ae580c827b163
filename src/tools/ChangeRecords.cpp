/*
 * Merges single-line edits into records by keeping at most one pending Add, Delete and Modify.
 * add_ and delete_ are never pending together. Each flush writes a pending Modify before the
 * record it ends, so paired lines come before the leftovers in out_.
 */
#include "tools/ChangeRecords.h"

namespace brisvane {

void ChangeRecordBuilder::AddInsertion(std::int32_t x, std::int32_t y) {
  // An insertion at the same X whose B line directly follows the pending run only lengthens it.
  if (add_ && x == add_->X && y == add_->Y + add_->Range) {
    ++add_->Range;
    return;
  }
  if (add_)
    FlushAdd();
  else if (delete_)
    FlushDelete();
  add_ = ChangeRecord{ChangeKind::Add, x, y, 1};
}

void ChangeRecordBuilder::AddDeletion(std::int32_t x) {
  if (delete_ && x == delete_->X + delete_->Range) {
    ++delete_->Range;
    return;
  }
  // A deletion that does not continue the pending Delete run, or that follows an Add at another X,
  // first flushes that record.
  if (delete_) {
    FlushDelete();
  } else if (add_ && x == add_->X) {
    // The pending insertion and this deletion make one modified line.
    if (modify_ && x == modify_->X + modify_->Range) {
      ++modify_->Range;
    } else {
      FlushModify();
      // Example: insertions (5,3) and (5,4), then deletions 5 and 6, give Modify{5,3,2}. Each
      // deletion takes the front line of the Add, which moves to X 6, Y 4 and then empties.
      modify_ = ChangeRecord{ChangeKind::Modify, x, add_->Y, 1};
    }
    if (add_->Range == 1) {
      add_.reset();
    } else {
      --add_->Range;
      ++add_->X;
      ++add_->Y;
    }
    return;
  } else if (add_) {
    FlushAdd();
  }
  delete_ = ChangeRecord{ChangeKind::Delete, x, 0, 1};
}

void ChangeRecordBuilder::Finish() {
  FlushAdd();
  FlushDelete();
}

void ChangeRecordBuilder::FlushModify() {
  if (modify_)
    out_.push_back(*modify_);
  modify_.reset();
}

void ChangeRecordBuilder::FlushAdd() {
  FlushModify();
  if (add_)
    out_.push_back(*add_);
  add_.reset();
}

void ChangeRecordBuilder::FlushDelete() {
  FlushModify();
  if (delete_)
    out_.push_back(*delete_);
  delete_.reset();
}

} // namespace brisvane
