// A slow, literal model of the difference engine's rules, kept beside the
// tests as the oracle for exactly which records a comparison gives. It
// follows the rules step by step (vectors of 2 * maxD + 1 diagonals, the
// forward pass before the reverse pass, recursion on both halves, the record
// builder with its three pending records) and checks its own footing as it
// goes: every vector value it reads was written by the current search, and
// every middle snake it accepts lies inside its range.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/ChangeRecords.h"

namespace reference {

using brisvane::ChangeKind;
using brisvane::ChangeRecord;

class ReferenceDiff {
public:
  // Returns false, with no records, for an empty sequence or when no middle
  // snake was found.
  bool CompareSequences(const std::vector<std::uint32_t> &a, const std::vector<std::uint32_t> &b) {
    records_.clear();
    add_.reset();
    delete_.reset();
    modify_.reset();
    if (a.empty() || b.empty())
      return false;
    a_ = &a;
    b_ = &b;
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    maxD_ = std::min(std::max(n, m), 1048575);
    vf_.assign(2 * maxD_ + 1, 0);
    vr_.assign(2 * maxD_ + 1, 0);
    vfSearch_.assign(2 * maxD_ + 1, -1);
    vrSearch_.assign(2 * maxD_ + 1, -1);
    search_ = 0;
    const bool ok = compareRange(0, 0, n, m);
    flushAdd();
    flushDelete();
    if (!ok)
      records_.clear();
    return ok;
  }

  const std::vector<ChangeRecord> &Records() const { return records_; }

private:
  std::uint32_t A(int i) const { return a_->at(static_cast<std::size_t>(i)); }
  std::uint32_t B(int i) const { return b_->at(static_cast<std::size_t>(i)); }

  int vf(int k) const {
    const std::size_t i = static_cast<std::size_t>(k + maxD_);
    EXPECT_EQ(vfSearch_.at(i), search_) << "forward value of diagonal " << k << " not written by this search";
    return vf_.at(i);
  }
  // A diagonal outside the vectors is one no path reaches.
  int vr(int k) const {
    if (k < -maxD_ || k > maxD_)
      return INT_MAX;
    const std::size_t i = static_cast<std::size_t>(k + maxD_);
    EXPECT_EQ(vrSearch_.at(i), search_) << "reverse value of diagonal " << k << " not written by this search";
    return vr_.at(i);
  }
  void setVf(int k, int x) {
    vf_.at(static_cast<std::size_t>(k + maxD_)) = x;
    vfSearch_.at(static_cast<std::size_t>(k + maxD_)) = search_;
  }
  void setVr(int k, int x) {
    vr_.at(static_cast<std::size_t>(k + maxD_)) = x;
    vrSearch_.at(static_cast<std::size_t>(k + maxD_)) = search_;
  }

  bool compareRange(int s1, int s2, int e1, int e2) {
    EXPECT_TRUE(0 <= s1 && s1 <= e1 && 0 <= s2 && s2 <= e2) << s1 << " " << s2 << " " << e1 << " " << e2;
    // Common prefix, then common suffix.
    const int n = std::min(e1 - s1, e2 - s2);
    int steps = 0;
    while (steps < n && A(s1) == B(s2)) {
      ++s1, ++s2, ++steps;
    }
    int back = 0;
    while (back < n - steps && A(e1 - 1) == B(e2 - 1)) {
      --e1, --e2, ++back;
    }
    if (s1 == e1) {
      for (int y = s2; y < e2; ++y)
        addInsertion(s1, y);
      return true;
    }
    if (s2 == e2) {
      for (int x = s1; x < e1; ++x)
        addDeletion(x);
      return true;
    }
    const int delta = (e1 - s1) - (e2 - s2);
    const bool odd = delta % 2 != 0;
    ++search_;
    setVf(0, s1);
    setVr(delta, e1);
    for (int d = 1; d <= maxD_; ++d) {
      for (int k = -d; k <= d; k += 2) {
        int x = (k == -d || (k < d && vf(k - 1) < vf(k + 1))) ? vf(k + 1) : vf(k - 1) + 1;
        int y = x - s1 + s2 - k;
        while (x < e1 && y < e2 && A(x) == B(y)) {
          ++x, ++y;
        }
        setVf(k, x);
        if (odd && delta - d < k && k < delta + d && vf(k) >= vr(k)) {
          EXPECT_TRUE(x <= e1 && y <= e2) << "middle snake beyond its range";
          int x0 = x, y0 = y;
          while (x0 > s1 && y0 > s2 && A(x0 - 1) == B(y0 - 1)) {
            --x0, --y0;
          }
          if (!compareRange(s1, s2, x0, y0))
            return false;
          return compareRange(x, y, e1, e2);
        }
      }
      for (int k = delta - d; k <= delta + d; k += 2) {
        if (k < -maxD_)
          continue;
        if (k > maxD_)
          break;
        int x = (k == delta + d || (k > delta - d && vr(k - 1) < vr(k + 1))) ? vr(k - 1) : vr(k + 1) - 1;
        EXPECT_LE(x, e1) << "reverse step from a diagonal no path reaches";
        int y = x - s1 + s2 - k;
        while (x > s1 && y > s2 && A(x - 1) == B(y - 1)) {
          --x, --y;
        }
        setVr(k, x);
        if (!odd && -d <= k && k <= d && vf(k) >= vr(k)) {
          EXPECT_TRUE(x >= s1 && y >= s2) << "middle snake beyond its range";
          if (s1 + 1 == e1 && s2 + 1 == e2) {
            addInsertion(s1, s2);
            addDeletion(s1);
            return true;
          }
          if (!compareRange(s1, s2, x, y))
            return false;
          while (x < e1 && y < e2 && A(x) == B(y)) {
            ++x, ++y;
          }
          return compareRange(x, y, e1, e2);
        }
      }
    }
    return false;
  }

  void addInsertion(int x, int y) {
    if (add_ && x == add_->X && y == add_->Y + add_->Range) {
      ++add_->Range;
    } else if (add_) {
      flushAdd();
      add_ = ChangeRecord{ChangeKind::Add, x, y, 1};
    } else if (delete_) {
      flushDelete();
      add_ = ChangeRecord{ChangeKind::Add, x, y, 1};
    } else {
      add_ = ChangeRecord{ChangeKind::Add, x, y, 1};
    }
  }

  void addDeletion(int x) {
    if (delete_ && x == delete_->X + delete_->Range) {
      ++delete_->Range;
    } else if (delete_) {
      flushDelete();
      delete_ = ChangeRecord{ChangeKind::Delete, x, 0, 1};
    } else if (add_ && x == add_->X) {
      if (modify_ && x == modify_->X + modify_->Range) {
        ++modify_->Range;
      } else {
        flushModify();
        modify_ = ChangeRecord{ChangeKind::Modify, x, add_->Y, 1};
      }
      if (add_->Range == 1) {
        add_.reset();
      } else {
        --add_->Range;
        ++add_->X;
        ++add_->Y;
      }
    } else if (add_) {
      flushAdd();
      delete_ = ChangeRecord{ChangeKind::Delete, x, 0, 1};
    } else {
      delete_ = ChangeRecord{ChangeKind::Delete, x, 0, 1};
    }
  }

  void flushModify() {
    if (modify_)
      records_.push_back(*modify_);
    modify_.reset();
  }
  void flushAdd() {
    flushModify();
    if (add_)
      records_.push_back(*add_);
    add_.reset();
  }
  void flushDelete() {
    flushModify();
    if (delete_)
      records_.push_back(*delete_);
    delete_.reset();
  }

  const std::vector<std::uint32_t> *a_ = nullptr;
  const std::vector<std::uint32_t> *b_ = nullptr;
  int maxD_ = 0;
  std::vector<int> vf_, vr_;
  std::vector<int> vfSearch_, vrSearch_; // which search wrote each value
  int search_ = 0;
  std::vector<ChangeRecord> records_;
  std::optional<ChangeRecord> add_, delete_, modify_;
};

} // namespace reference
