#include "tools/MyersDiff.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <new>

namespace brisvane {

namespace {

// Line counts above this could overflow the diagonal arithmetic.
constexpr std::size_t MaxLines = std::size_t(1) << 30;

// Maps arbitrary values to classes 0 .. count-1 (already dense input, such as
// line classes, is recognised and kept).
struct DenseClasses {
  std::vector<std::uint32_t> A, B;
  std::uint32_t Count = 0;
};

DenseClasses densify(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
  DenseClasses d;
  std::uint32_t maxValue = 0;
  for (std::uint32_t v : a)
    maxValue = std::max(maxValue, v);
  for (std::uint32_t v : b)
    maxValue = std::max(maxValue, v);
  if (std::uint64_t(maxValue) < 2 * std::uint64_t(a.size() + b.size()) + 1024) {
    d.A.assign(a.begin(), a.end());
    d.B.assign(b.begin(), b.end());
    d.Count = maxValue + 1;
    return d;
  }
  const std::size_t capacity = std::bit_ceil((a.size() + b.size()) * 2 + 16);
  struct Slot {
    std::uint32_t Value;
    std::uint32_t Class; // Count + 1, 0 when empty
  };
  std::vector<Slot> table(capacity, Slot{0, 0});
  auto classOf = [&](std::uint32_t v) {
    for (std::size_t i = (v * 0x9E3779B1u) & (capacity - 1);; i = (i + 1) & (capacity - 1)) {
      if (table[i].Class == 0) {
        table[i] = {v, ++d.Count};
        return d.Count - 1;
      }
      if (table[i].Value == v)
        return table[i].Class - 1;
    }
  };
  d.A.reserve(a.size());
  d.B.reserve(b.size());
  for (std::uint32_t v : a)
    d.A.push_back(classOf(v));
  for (std::uint32_t v : b)
    d.B.push_back(classOf(v));
  return d;
}

// The search over the lines left after setting aside the unmatchable ones.
// Positions are indices into the reduced sequences xv and yv; xIndex and
// yIndex give each one's line number in the original sequence.
class MiddleSnakeSearch {
public:
  MiddleSnakeSearch(std::vector<std::uint32_t> xv, std::vector<std::int32_t> xIndex,
                    std::vector<std::uint32_t> yv, std::vector<std::int32_t> yIndex,
                    std::vector<std::uint8_t> &changedA, std::vector<std::uint8_t> &changedB,
                    const DiffProgress &progress)
      : xv_(std::move(xv)), yv_(std::move(yv)), xIndex_(std::move(xIndex)), yIndex_(std::move(yIndex)),
        changedA_(changedA), changedB_(changedB), progress_(progress) {
    // Diagonals k = x - y run from -(|y|) to |x|, plus one sentinel each side.
    const std::size_t diagonals = xv_.size() + yv_.size() + 3;
    forward_.resize(diagonals);
    backward_.resize(diagonals);
    offset_ = static_cast<std::int32_t>(yv_.size()) + 1;
  }

  // Returns false when cancelled.
  bool run() { return compare(0, static_cast<std::int32_t>(xv_.size()), 0, static_cast<std::int32_t>(yv_.size())); }

private:
  struct Split {
    std::int32_t X, Y;
  };

  std::int32_t &fd(std::int32_t k) { return forward_[k + offset_]; }
  std::int32_t &bd(std::int32_t k) { return backward_[k + offset_]; }

  bool compare(std::int32_t xoff, std::int32_t xlim, std::int32_t yoff, std::int32_t ylim) {
    for (;;) {
      while (xoff < xlim && yoff < ylim && xv_[xoff] == yv_[yoff])
        ++xoff, ++yoff;
      while (xoff < xlim && yoff < ylim && xv_[xlim - 1] == yv_[ylim - 1])
        --xlim, --ylim;
      if (xoff == xlim) {
        for (std::int32_t y = yoff; y < ylim; ++y)
          changedB_[yIndex_[y]] = 1;
        return true;
      }
      if (yoff == ylim) {
        for (std::int32_t x = xoff; x < xlim; ++x)
          changedA_[xIndex_[x]] = 1;
        return true;
      }
      Split split{};
      if (!middleSnake(xoff, xlim, yoff, ylim, split))
        return false;
      if (!compare(xoff, split.X, yoff, split.Y))
        return false;
      xoff = split.X; // the second half as a loop: recursion depth stays
      yoff = split.Y; // logarithmic in the edit distance
    }
  }

  // Finds a point on a shortest path from (xoff, yoff) to (xlim, ylim) that
  // splits its cost in two nearly equal halves.
  bool middleSnake(std::int32_t xoff, std::int32_t xlim, std::int32_t yoff, std::int32_t ylim,
                   Split &split) {
    const std::int32_t dmin = xoff - ylim, dmax = xlim - yoff;
    const std::int32_t fmid = xoff - yoff, bmid = xlim - ylim;
    std::int32_t fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
    const bool odd = ((fmid - bmid) & 1) != 0;
    fd(fmid) = xoff;
    bd(bmid) = xlim;

    for (;;) {
      if (progress_ && !progress_())
        return false;

      // Forward: one more edit on every diagonal in reach.
      if (fmin > dmin)
        fd(--fmin - 1) = -1;
      else
        ++fmin;
      if (fmax < dmax)
        fd(++fmax + 1) = -1;
      else
        --fmax;
      for (std::int32_t d = fmax; d >= fmin; d -= 2) {
        const std::int32_t lo = fd(d - 1), hi = fd(d + 1);
        std::int32_t x = lo < hi ? hi : lo + 1;
        std::int32_t y = x - d;
        while (x < xlim && y < ylim && xv_[x] == yv_[y])
          ++x, ++y;
        fd(d) = x;
        if (odd && bmin <= d && d <= bmax && bd(d) <= x) {
          split = {x, y};
          return true;
        }
      }

      // Backward, the same from the far corner.
      if (bmin > dmin)
        bd(--bmin - 1) = INT32_MAX;
      else
        ++bmin;
      if (bmax < dmax)
        bd(++bmax + 1) = INT32_MAX;
      else
        --bmax;
      for (std::int32_t d = bmax; d >= bmin; d -= 2) {
        const std::int32_t lo = bd(d - 1), hi = bd(d + 1);
        std::int32_t x = lo < hi ? lo : hi - 1;
        std::int32_t y = x - d;
        while (x > xoff && y > yoff && xv_[x - 1] == yv_[y - 1])
          --x, --y;
        bd(d) = x;
        if (!odd && fmin <= d && d <= fmax && x <= fd(d)) {
          split = {x, y};
          return true;
        }
      }
    }
  }

  std::vector<std::uint32_t> xv_, yv_;
  std::vector<std::int32_t> xIndex_, yIndex_;
  std::vector<std::uint8_t> &changedA_;
  std::vector<std::uint8_t> &changedB_;
  const DiffProgress &progress_;
  std::vector<std::int32_t> forward_, backward_;
  std::int32_t offset_ = 0;
};

DiffStatus findChanged(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
                       std::vector<std::uint8_t> &changedA, std::vector<std::uint8_t> &changedB,
                       const DiffProgress &progress) {
  changedA.assign(a.size(), 0);
  changedB.assign(b.size(), 0);

  // The common prefix and suffix belong to some shortest script unchanged.
  std::size_t begin = 0;
  while (begin < a.size() && begin < b.size() && a[begin] == b[begin])
    ++begin;
  std::size_t endA = a.size(), endB = b.size();
  while (endA > begin && endB > begin && a[endA - 1] == b[endB - 1])
    --endA, --endB;

  std::vector<std::uint32_t> xv, yv;
  std::vector<std::int32_t> xIndex, yIndex;
  {
  const DenseClasses classes = densify(a.subspan(begin, endA - begin), b.subspan(begin, endB - begin));
  std::vector<std::uint8_t> inA(classes.Count, 0), inB(classes.Count, 0);
  for (std::uint32_t c : classes.A)
    inA[c] = 1;
  for (std::uint32_t c : classes.B)
    inB[c] = 1;
  for (std::size_t i = 0; i < classes.A.size(); ++i) {
    if (inB[classes.A[i]]) {
      xv.push_back(classes.A[i]);
      xIndex.push_back(static_cast<std::int32_t>(begin + i));
    } else {
      changedA[begin + i] = 1;
    }
  }
  for (std::size_t i = 0; i < classes.B.size(); ++i) {
    if (inA[classes.B[i]]) {
      yv.push_back(classes.B[i]);
      yIndex.push_back(static_cast<std::int32_t>(begin + i));
    } else {
      changedB[begin + i] = 1;
    }
  }
  } // the class vectors are released before the search allocates its own

  MiddleSnakeSearch search(std::move(xv), std::move(xIndex), std::move(yv), std::move(yIndex), changedA,
                           changedB, progress);
  return search.run() ? DiffStatus::Ok : DiffStatus::Cancelled;
}

} // namespace

DiffStatus FindChangedLines(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
                            std::vector<std::uint8_t> &changedA, std::vector<std::uint8_t> &changedB,
                            const DiffProgress &progress) {
  changedA.clear();
  changedB.clear();
  if (a.size() >= MaxLines || b.size() >= MaxLines)
    return DiffStatus::TooLarge;
  try {
    return findChanged(a, b, changedA, changedB, progress);
  } catch (const std::bad_alloc &) {
    changedA.clear();
    changedB.clear();
    return DiffStatus::OutOfMemory;
  }
}

} // namespace brisvane
