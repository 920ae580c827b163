// A slow, literal model of the difference engine, kept beside the tests as
// the oracle for exactly which records a comparison gives. The search follows
// the rules step by step (vectors of 2 * maxD + 1 diagonals, the forward pass
// before the reverse pass, recursion on both halves) and checks its own
// footing as it goes: every vector value it reads was written by the current
// search, and every middle snake it accepts lies inside its range.
//
// The records are NOT made the way the engine makes them (pending records
// updated per line). The search only writes down its path; the records are
// then read off each stretch of the path between matched lines, by counting:
// the stretch is a word of insertions (I) and deletions (D); insertions that
// wait before a deletion pair with it into a modified line, insertions left
// over become an Add after the modified lines, deletions without a partner a
// Delete after them. A fault in the engine's record builder therefore shows
// as a difference here instead of being copied.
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
    path_.clear();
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
    if (ok)
      records_ = recordsFromPath(path_);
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

  // One step of the path: line B[y] inserted before A[x], or line A[x]
  // deleted (y is then the path's row, which the record does not carry).
  struct Step {
    bool insertion;
    int x, y;
  };

  void addInsertion(int x, int y) {
    // Between two steps the path can only run along the diagonal.
    const int fromX = path_.empty() ? 0 : endX(path_.back());
    const int fromY = path_.empty() ? 0 : endY(path_.back());
    EXPECT_TRUE(x >= fromX && x - fromX == y - fromY) << "insertion (" << x << ", " << y << ") off the path";
    path_.push_back({true, x, y});
  }
  void addDeletion(int x) {
    // The row follows from where the path stands: a deletion moves along x,
    // a skipped run of matched lines along the diagonal.
    const int fromX = path_.empty() ? 0 : endX(path_.back());
    const int fromY = path_.empty() ? 0 : endY(path_.back());
    EXPECT_GE(x, fromX) << "deletion of line " << x << " behind the path";
    path_.push_back({false, x, fromY + (x - fromX)});
  }

  // Reads the records off the path. Steps arrive in path order; a step that
  // does not start where the previous one ended follows matched lines and
  // begins a new stretch.
  static std::vector<ChangeRecord> recordsFromPath(const std::vector<Step> &path) {
    std::vector<ChangeRecord> out;
    std::size_t i = 0;
    while (i < path.size()) {
      std::size_t j = i + 1;
      for (int x = endX(path[i]), y = endY(path[i]); j < path.size() && path[j].x == x && path[j].y == y; ++j) {
        x = endX(path[j]);
        y = endY(path[j]);
      }
      stretchRecords(path, i, j, out);
      i = j;
    }
    return out;
  }

  static int endX(const Step &s) { return s.insertion ? s.x : s.x + 1; }
  static int endY(const Step &s) { return s.insertion ? s.y + 1 : s.y; }

  // One stretch, as segments of insertions followed by deletions. Insertions
  // not yet paired carry over into the next segment (they stand before the
  // same line of A); modified lines of consecutive segments make one record
  // until an Add or a Delete is written.
  static void stretchRecords(const std::vector<Step> &path, std::size_t from, std::size_t to,
                             std::vector<ChangeRecord> &out) {
    std::optional<ChangeRecord> modified;
    int waiting = 0, waitingY = 0; // insertions not yet paired, and the first one's row
    auto writeModified = [&] {
      if (modified)
        out.push_back(*modified);
      modified.reset();
    };
    std::size_t k = from;
    while (k < to) {
      int inserted = 0, deleted = 0;
      const int x = path[k].x;
      const int firstY = path[k].y;
      while (k < to && path[k].insertion)
        ++inserted, ++k;
      while (k < to && !path[k].insertion)
        ++deleted, ++k;
      if (waiting == 0)
        waitingY = firstY;
      waiting += inserted;
      const int paired = std::min(waiting, deleted);
      if (paired > 0) {
        if (modified && modified->X + modified->Range == x)
          modified->Range += paired;
        else {
          writeModified();
          modified = ChangeRecord{ChangeKind::Modify, x, waitingY, paired};
        }
      }
      waiting -= paired;
      waitingY += paired;
      if (deleted > paired) {
        writeModified();
        out.push_back(ChangeRecord{ChangeKind::Delete, x + paired, 0, deleted - paired});
      }
    }
    writeModified();
    if (waiting > 0)
      out.push_back(ChangeRecord{ChangeKind::Add, endX(path[to - 1]), waitingY, waiting});
  }

  const std::vector<std::uint32_t> *a_ = nullptr;
  const std::vector<std::uint32_t> *b_ = nullptr;
  int maxD_ = 0;
  std::vector<int> vf_, vr_;
  std::vector<int> vfSearch_, vrSearch_; // which search wrote each value
  int search_ = 0;
  std::vector<Step> path_;
  std::vector<ChangeRecord> records_;
};

} // namespace reference
