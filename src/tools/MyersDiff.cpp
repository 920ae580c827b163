#include "tools/MyersDiff.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

namespace brisvane {

namespace {

// Line counts above this could overflow the diagonal arithmetic.
constexpr std::size_t MaxLines = std::size_t(1) << 30;

// A diagonal no path reaches: the reverse pass takes the smaller neighbour,
// so this one is never chosen while the other is reachable.
constexpr std::int32_t Unreached = INT32_MAX;

class EditScriptSearch {
public:
  EditScriptSearch(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
                   ChangeRecordBuilder &builder, const DiffProgress &progress)
      : a_(a.data()), b_(b.data()), builder_(builder), progress_(progress) {
    maxD_ = static_cast<std::int32_t>(std::max(a.size(), b.size()));
    // Diagonals -maxD .. maxD, and one slot beyond each end that the reverse
    // pass may look at as a neighbour: no path reaches those.
    const std::size_t slots = 2 * std::size_t(maxD_) + 3;
    forwardStore_.reset(new std::int32_t[slots]);
    reverseStore_.reset(new std::int32_t[slots]);
    vf_ = forwardStore_.get() + maxD_ + 1;
    vr_ = reverseStore_.get() + maxD_ + 1;
    vr_[-maxD_ - 1] = Unreached;
    vr_[maxD_ + 1] = Unreached;
  }

  // False when cancelled.
  bool run(std::int32_t n, std::int32_t m) { return compareRange(0, 0, n, m); }

private:
  // How a range splits at its middle snake.
  struct Split {
    bool SingleLines = false;   // one line each side: one modified line
    std::int32_t LeftX = 0, LeftY = 0;   // end of the left half
    std::int32_t RightX = 0, RightY = 0; // start of the right half
  };
  enum class Search { Found, Cancelled };

  bool compareRange(std::int32_t s1, std::int32_t s2, std::int32_t e1, std::int32_t e2) {
    for (;;) {
      while (s1 < e1 && s2 < e2 && a_[s1] == b_[s2])
        ++s1, ++s2;
      while (s1 < e1 && s2 < e2 && a_[e1 - 1] == b_[e2 - 1])
        --e1, --e2;
      if (s1 == e1) {
        for (std::int32_t y = s2; y < e2; ++y)
          builder_.AddInsertion(s1, y);
        return true;
      }
      if (s2 == e2) {
        for (std::int32_t x = s1; x < e1; ++x)
          builder_.AddDeletion(x);
        return true;
      }
      Split split;
      if (middleSnake(s1, s2, e1, e2, split) == Search::Cancelled)
        return false;
      if (split.SingleLines) {
        builder_.AddInsertion(s1, s2);
        builder_.AddDeletion(s1);
        return true;
      }
      if (!compareRange(s1, s2, split.LeftX, split.LeftY))
        return false;
      // The right half as a loop: the recursion only goes as deep as the
      // chain of left halves, which halve the edit distance each time.
      s1 = split.RightX;
      s2 = split.RightY;
    }
  }

  // Both ranges are non-empty and differ in their first and last lines.
  Search middleSnake(std::int32_t s1, std::int32_t s2, std::int32_t e1, std::int32_t e2, Split &split) {
    const std::uint32_t *const a = a_;
    const std::uint32_t *const b = b_;
    std::int32_t *const vf = vf_;
    std::int32_t *const vr = vr_;
    const std::int32_t delta = (e1 - s1) - (e2 - s2);
    const bool odd = (delta & 1) != 0;
    // y on diagonal k for a given x: y = x - k + base.
    const std::int32_t base = s2 - s1;
    vf[0] = s1;
    vr[delta] = e1;

    for (std::int32_t d = 1; d <= maxD_; ++d) {
      if (progress_ && !progress_())
        return Search::Cancelled;

      for (std::int32_t k = -d; k <= d; k += 2) {
        std::int32_t x = (k == -d || (k < d && vf[k - 1] < vf[k + 1])) ? vf[k + 1] : vf[k - 1] + 1;
        std::int32_t y = x - k + base;
        while (x < e1 && y < e2 && a[x] == b[y])
          ++x, ++y;
        vf[k] = x;
        // A forward path overlapping the reverse one ends inside the range:
        // one beyond it would be longer than a path found at an earlier d.
        if (odd && delta - d < k && k < delta + d && x >= vr[k] && x <= e1 && y <= e2) {
          std::int32_t x0 = x, y0 = y;
          while (x0 > s1 && y0 > s2 && a[x0 - 1] == b[y0 - 1])
            --x0, --y0;
          split.LeftX = x0, split.LeftY = y0;
          split.RightX = x, split.RightY = y;
          return Search::Found;
        }
      }

      const std::int32_t kEnd = std::min(delta + d, maxD_);
      std::int32_t k = delta - d;
      if (k < -maxD_)
        k += (-maxD_ - k + 1) & ~1; // first diagonal of this pass inside the vectors
      for (; k <= kEnd; k += 2) {
        std::int32_t x = (k == delta + d || (k > delta - d && vr[k - 1] < vr[k + 1])) ? vr[k - 1] : vr[k + 1] - 1;
        if (x > e1) { // neither neighbour is reached
          vr[k] = Unreached;
          continue;
        }
        std::int32_t y = x - k + base;
        while (x > s1 && y > s2 && a[x - 1] == b[y - 1])
          --x, --y;
        vr[k] = x;
        if (!odd && -d <= k && k <= d && vf[k] >= x && x >= s1 && y >= s2) {
          if (s1 + 1 == e1 && s2 + 1 == e2) {
            split.SingleLines = true;
          } else {
            split.LeftX = x, split.LeftY = y;
            while (x < e1 && y < e2 && a[x] == b[y])
              ++x, ++y;
            split.RightX = x, split.RightY = y;
          }
          return Search::Found;
        }
      }
    }
    // Cannot happen: a shortest path needs at most (n + m) / 2 iterations
    // from each end, and maxD is at least that.
    return Search::Cancelled;
  }

  const std::uint32_t *a_;
  const std::uint32_t *b_;
  ChangeRecordBuilder &builder_;
  const DiffProgress &progress_;
  std::int32_t maxD_ = 0;
  std::unique_ptr<std::int32_t[]> forwardStore_, reverseStore_;
  std::int32_t *vf_ = nullptr;
  std::int32_t *vr_ = nullptr;
};

} // namespace

DiffStatus FindEditScript(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
                          ChangeRecordBuilder &builder, const DiffProgress &progress) {
  if (a.empty() || b.empty())
    return DiffStatus::EmptyInput;
  if (a.size() >= MaxLines || b.size() >= MaxLines)
    return DiffStatus::TooLarge;
  try {
    EditScriptSearch search(a, b, builder, progress);
    return search.run(static_cast<std::int32_t>(a.size()), static_cast<std::int32_t>(b.size()))
               ? DiffStatus::Ok
               : DiffStatus::Cancelled;
  } catch (const std::bad_alloc &) {
    return DiffStatus::OutOfMemory;
  }
}

} // namespace brisvane
